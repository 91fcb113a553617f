#include "Quira.h"

#include "Berichtsexport.h"
#include "Bibliothek.h"
#include "Bibliotheksanschluss.h"
#include "Bibliotheksfenster.h"
#include "ChildWindow.h"
#include "ComPortAuswahl.h"
#include "ComboPort1.h"
#include "Datentransfer.h"
#include "Diagramme.h"
#include "Drucken.h"
#include "Exportinhalt.h"
#include "Hilfefenster.h"
#include "Kalibriertransfer.h"
#include "Kontexthilfe.h"
#include "Laufprotokoll.h"
#include "LinuxSystemquelle.h"
#include "MDIMain.h"
#include "Messreihe.h"
#include "MesswertlisteWidget.h"
#include "Normfenster.h"
#include "Online1.h"
#include "OnlineMessung.h"
#include "STMessung.h"
#include "Speicherverwaltung.h"
#include "Start1.h"
#include "StatistikWidget.h"
#include "Texteingabe1Dialog.h"
#include "UCHTEST.h"
#include "WordForm1.h"
#include "frmBar.h"
#include "frmInfo1.h"
#include "frmLine.h"
#include "frmZentraCal1.h"

#include <QAction>
#include <QApplication>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {
template <typename T> T *owned(std::unique_ptr<T> &holder)
{
    holder = std::make_unique<T>();
    return holder.get();
}
} // namespace

Quira::Quira(DialogService *dialogService, Clipboard *clipboardService, Desktop *desktopService)
    : dialogs(dialogService ? *dialogService : *owned(m_qtDialogs)),
      clipboard(clipboardService ? *clipboardService : *owned(m_qtClipboard)),
      desktop(desktopService ? *desktopService : *owned(m_qtDesktop)),
      m_main(std::make_unique<MDIMain>(state))
{
    if (m_qtDialogs)
        m_qtDialogs->setParent(m_main.get());
    wireDiagramme();
    wireSeries();
    wireSerial();
    wireReports();
    wireCalibration();
    wireOnline();
    wireHelp();
    wireTransfer();
    wireNorm();
    m_schliessenNachEnde = new QTimer(m_main.get());
    m_schliessenNachEnde->setInterval(50);
    QObject::connect(m_schliessenNachEnde, &QTimer::timeout, m_main.get(), [this] {
        for (const LaufendeArbeit &a : std::as_const(m_arbeiten))
            if (a.laeuft())
                return;
        m_schliessenNachEnde->stop();
        m_main->close();
    });
    m_main->addEndCheck([this] { return endeErlaubt(); });
}

// The series: value list and statistics windows, the header dialog, the file entries, and
// the save question when the child windows are closed.
void Quira::wireSeries()
{
    MDIMain &m = *m_main;
    m_reihe = std::make_unique<Messreihe>(state, m, dialogs, clipboard, m_diagramme.get());
    m.setChildWidget(m.stat1, new MesswertlisteWidget(*m_reihe));
    m.setChildWidget(m.statistic1, new StatistikWidget(*m_reihe));
    m_texteingabe = std::make_unique<Texteingabe1Dialog>(*m_reihe, m_main.get());
    m_texteingabe->hide();
    m.addCloseFormWindow(m_texteingabe.get());

    m.setHandler(QStringLiteral("mnuOpen"), [this] {
        m_reihe->mnuOpen_Click();
        // The file's texts and the evaluation's are gone; their memory goes back too.
        Speicherverwaltung::freigeben();
    });
    m.setHandler(QStringLiteral("mnuSpeichern"), [this] { m_reihe->mnuSpeichern_Click(); });
    m.setHandler(QStringLiteral("mnuFormular"), [this] {
        m_texteingabe->show();
        m_texteingabe->raise();
        m_texteingabe->activateWindow();
    });
    m.setHandler(QStringLiteral("ToolTipsChanged"), [this] { m_reihe->aktualisiereAnzeigen(); });
    m.setBeforeUnloadHook([this] { return m_reihe->beforeCloseValueList(); });
    m.setUnloadHook([this] { m_diagramme->Form_Unload(); });
}

// Serial link and port choice: the port map, the port file at start-up (a new folder got one
// from Programmstart), the menu entry "Schnittstelle wählen", the link closed when the
// program ends.
void Quira::wireSerial()
{
    MSComm1().setPortMap(PortMap::fromProgramFolder());
    m_portAuswahl =
        std::make_unique<ComPortAuswahl>(state, MSComm1(), dialogs, [this](const QString &caption) {
            m_main->setProgrammtitel(caption);
        });
    MDIMain &m = *m_main;
    m.setHandler(QStringLiteral("Lese_ComPort"), [this] { m_portAuswahl->Lese_ComPort(); });
    m.setHandler(QStringLiteral("mnuInterface1"), [this] {
        ComboPort1::mnuInterface1_Click(*m_portAuswahl, state, MSComm1(), m_main.get());
    });
    m.setEndHook([this] { MSComm1().setPortOpen(false); });
}

// Line and bar diagram: their windows, the colour entries and the bitmap entries.
void Quira::wireDiagramme()
{
    m_diagramme = std::make_unique<Diagramme>(state, dialogs, *m_main);
    MDIMain &m = *m_main;
    m.setChildWidget(m.frmLine, m_diagramme->lineWindow());
    m.setChildWidget(m.frmBar, m_diagramme->barWindow());
    // A colour entry acts only on the diagrams while a child window is the active one; the
    // menu can be enabled without one (unlocking enables it), and the graphs may be hidden.
    for (int i = 0; i < 6; ++i)
        m.setHandler(QStringLiteral("mnuColorSub") + QString::number(i), [this, i] {
            if (m_main->activeChild())
                m_diagramme->mnuColorSub_Click(i);
        });
    m.setHandler(QStringLiteral("mnuFileSavePictureLine"),
                 [this] { m_diagramme->mnuFileSavePictureLine_Click(); });
    m.setHandler(QStringLiteral("mnuFileSavePictureBar"),
                 [this] { m_diagramme->mnuFileSavePictureBar_Click(); });
    QObject::connect(m_diagramme.get(), &Diagramme::lineSwitchChecked, m_main.get(), [this] {
        if (QAction *a = m_main->action(QStringLiteral("mnuLineSwitch")))
            a->setChecked(true);
    });
}

// Printing and the exports: the four print entries, the Word entry with its preview window,
// the PDF report and the CSV table, and the tool-bar buttons that run them by name.
void Quira::wireReports()
{
    MDIMain &m = *m_main;
    m_drucken = std::make_unique<Drucken>(state, dialogs, *m_diagramme,
                                          [this] { return m_main->activeChild() != nullptr; });
    m.setHandler(QStringLiteral("mnuFilePrint"), [this] { m_drucken->mnuFilePrint_Click(); });
    m.setHandler(QStringLiteral("mnuLinePrint"), [this] { m_drucken->mnuLinePrint_Click(); });
    m.setHandler(QStringLiteral("mnuBarPrint"), [this] { m_drucken->mnuBarPrint_Click(); });
    m.setHandler(QStringLiteral("mnuFilePrintFullPage"),
                 [this] { m_drucken->mnuFilePrintFullPage_Click(); });

    m_wordForm = new WordForm1(*m_reihe, dialogs, clipboard, desktop, m_main.get());
    m_wordForm->hide();
    m.setLayoutWindow(QStringLiteral("WordForm1"), m_wordForm);
    m.setHandler(QStringLiteral("mnuWord"), [this] { m_wordForm->mnuWord_Click(); });

    m_export = std::make_unique<Berichtsexport>(state, dialogs, m_diagramme.get());
    // Once a standard has been chosen in its window, the PDF carries its verdict if the user
    // says so when saving.
    m_export->setZusatzabschnitte([this](const Programmzustand &z) {
        QList<PdfBericht::Abschnitt> abschnitte;
        if (m_normImBericht && m_normfenster)
            if (const auto eingaben = m_normfenster->gewaehlt())
                abschnitte.append(normAbschnitt(z, *eingaben));
        return abschnitte;
    });
    m.setHandler(QStringLiteral("mnuPdf"), [this] {
        m_normImBericht = false;
        const auto eingaben = m_normfenster ? m_normfenster->gewaehlt() : std::nullopt;
        if (eingaben && Exportinhalt::reiheGeladen(state)) {
            const Normbewertung::Ergebnis e = Normbewertung::bewerten(state, *eingaben);
            const QString frage =
                QStringLiteral("Die Bewertung nach %1 in den Bericht aufnehmen?\n\n%2\n%3\n\n"
                               "Ja: mit Bewertung   Nein: ohne Bewertung")
                    .arg(Normbewertung::name(e.eingaben.norm),
                         Normbewertung::angaben(e.eingaben, e.einheit),
                         e.bewertet ? QStringLiteral("Ergebnis: ") + Normbewertung::ergebnisText(e)
                                    : QStringLiteral("Keine Bewertung: ") + e.grund);
            const auto antwort =
                dialogs.message(frage, QStringLiteral("BERICHT"), DialogService::Icon::Question,
                                DialogService::Buttons::YesNoCancel);
            if (antwort == DialogService::Answer::Cancel)
                return;
            m_normImBericht = antwort == DialogService::Answer::Yes;
        }
        m_export->mnuPdf_Click();
        m_normImBericht = false;
    });
    m.setHandler(QStringLiteral("mnuCsv"), [this] { m_export->mnuCsv_Click(); });
}

// Calibration transfer: "&1 ZENTRA-GAUGE ST Kalibrierdaten speichern unter.. " and "&2
// Kalibrierdaten zum ZENTRA-GAUGE ST senden " with their dialog.
void Quira::wireCalibration()
{
    m_uchtest = std::make_unique<UCHTEST>(MSComm1(), *m_main);
    m_kalibrierung =
        std::make_unique<Kalibriertransfer>(MSComm1(), state, *m_main, dialogs, *m_uchtest);
    m_zentraCal1 = new frmZentraCal1(*m_kalibrierung, m_main.get());
    m_zentraCal1->hide();
    m_kalibrierung->setFenster(m_zentraCal1);
    MDIMain &m = *m_main;
    m.setHandler(QStringLiteral("mnuCalMem"), [this] { m_kalibrierung->mnuCalMem_Click(); });
    m.setHandler(QStringLiteral("mnuCalTrans"), [this] { m_kalibrierung->mnuCalTrans_Click(); });
    // No end of the program while a transfer runs: the end closes the port first.
    m.addEndCheck([this] { return m_kalibrierung->beendenErlaubt(); });
}

// Online measurement: the online window, placed by the layout and hidden with the child
// windows, the five entries of "&Online-Messung" that run a loop (the four start operations
// also sit on Toolbar2, which runs them by these names) and the ZENTRA-GAUGE ST display.
void Quira::wireOnline()
{
    MDIMain &m = *m_main;
    m_online1 = new Online1(state, m_main.get());
    m_online1->hide();
    m.setLayoutWindow(QStringLiteral("Online1"), m_online1);
    m_online = std::make_unique<OnlineMessung>(state, *m_reihe, m, dialogs, MSComm1(), *m_online1,
                                               m_diagramme.get());
    m_online->setAuswahl([this] {
        const auto *liste = qobject_cast<MesswertlisteWidget *>(m_main->stat1->widget());
        return liste ? liste->selectedRow() : -1;
    });
    const std::pair<const char *, void (OnlineMessung::*)()> laeufe[] = {
        {"mnuOnlineAG_Online", &OnlineMessung::mnuOnlineAG_Online_Click},
        {"mnuOnlineZG_Master", &OnlineMessung::mnuOnlineZG_Master_Click},
        {"mnuOnlineNiloFN", &OnlineMessung::mnuOnlineNiloFN_Click},
        {"mnuOnlineFN", &OnlineMessung::mnuOnlineFN_Click},
        {"mnuOnlineFL900", &OnlineMessung::mnuOnlineFL900_Click},
    };
    for (const auto &[name, start] : laeufe)
        m.setHandler(QString::fromLatin1(name), [this, name = QString::fromLatin1(name), start] {
            imVorgang(Bibliothek::herkunftOnline(), name, true,
                      [this, start] { (m_online.get()->*start)(); });
        });
    m.setHandler(QStringLiteral("mnuMeldungen"), [this] { m_online1->protokoll()->zeigen(); });
    m_st =
        std::make_unique<STMessung>(state, *m_reihe, m, dialogs, MSComm1(), *m_online1, *m_online);
    m.setHandler(QStringLiteral("mnuDisplay"), [this] {
        imVorgang(Bibliothek::herkunftST(), QStringLiteral("mnuDisplay"), true,
                  [this] { m_st->mnuDisplay_Click(); });
    });
}

// The ten entries of "Daten-&Transfer von..": imports in the transfer window Start1.
void Quira::wireTransfer()
{
    MDIMain &m = *m_main;
    m_transfer =
        std::make_unique<Datentransfer>(state, *m_reihe, m, dialogs, MSComm1(), *m_main->start1());
    Datentransfer *t = m_transfer.get();
    const std::pair<const char *, void (Datentransfer::*)()> eintraege[] = {
        {"mnuAG", &Datentransfer::mnuAG_Click},
        {"mnuMaster", &Datentransfer::mnuMaster_Click},
        {"mnuNilo_Cable", &Datentransfer::mnuNilo_Cable_Click},
        {"mnuNilo_Radio", &Datentransfer::mnuNilo_Radio_Click},
        {"mnuZentraFN", &Datentransfer::mnuZentraFN_Click},
        {"mnuZentraST", &Datentransfer::mnuZentraST_Click},
        {"mnuVRX_2", &Datentransfer::mnuVRX_2_Click},
        {"mnuFLX", &Datentransfer::mnuFLX_Click},
        {"mnuFL40", &Datentransfer::mnuFL40_Click},
        {"mnuFL900", &Datentransfer::mnuFL900_Click},
    };
    for (const auto &[name, handler] : eintraege)
        m.setHandler(QString::fromLatin1(name), [this, t, name = QString::fromLatin1(name),
                                                 handler] {
            imVorgang(Bibliothek::herkunftImport(), name, false, [t, handler] { (t->*handler)(); });
        });
    // Ending the program in the middle would lose what came so far: it is evaluated first.
    addLaufendeArbeit(
        QStringLiteral("Eine Datenübertragung vom Gerät läuft noch."), [t] { return t->laeuft(); },
        [t] { t->anhalten(); });
}

void Quira::addLaufendeArbeit(const QString &text, std::function<bool()> laeuft,
                              std::function<void()> anhalten)
{
    m_arbeiten.append({text, std::move(laeuft), std::move(anhalten)});
}

bool Quira::endeErlaubt()
{
    for (const LaufendeArbeit &a : std::as_const(m_arbeiten)) {
        if (!a.laeuft())
            continue;
        if (!a.anhalten) {
            dialogs.message(a.text + QStringLiteral("\nDas Programm kann erst beendet werden, "
                                                    "wenn sie abgeschlossen ist."),
                            QString(), DialogService::Icon::Exclamation,
                            DialogService::Buttons::Ok);
            return false;
        }
        if (m_schliessenNachEnde->isActive())
            return false; // asked already: the program ends once the operation has
        if (dialogs.message(a.text + QStringLiteral("\nSoll sie beendet und das Programm danach "
                                                    "geschlossen werden? Was bis jetzt "
                                                    "empfangen wurde, bleibt erhalten."),
                            QStringLiteral("BEENDEN"), DialogService::Icon::Question,
                            DialogService::Buttons::YesNo) == DialogService::Answer::Yes) {
            a.anhalten();
            m_schliessenNachEnde->start();
        }
        return false;
    }
    return true;
}

// "Bewertung nach &Norm...": the acceptance window, which follows the series while shown.
void Quira::wireNorm()
{
    m_normfenster = new Normfenster(*m_reihe, m_main.get());
    m_normfenster->hide();
    m_main->setHandler(QStringLiteral("mnuNorm"), [this] {
        m_normfenster->show();
        m_normfenster->raise();
        m_normfenster->activateWindow();
    });
}

PdfBericht::Abschnitt Quira::normAbschnitt(const Programmzustand &zustand,
                                           const Normbewertung::Eingaben &eingaben)
{
    const Normbewertung::Ergebnis e = Normbewertung::bewerten(zustand, eingaben);
    const Normbewertung::Eingaben &in = e.eingaben;
    // The inspection record on the report's first page.
    PdfBericht::Pruefblatt b;
    b.titel = QStringLiteral("Bewertung nach ") + Normbewertung::name(in.norm);
    b.angaben << Normbewertung::angaben(in, e.einheit);
    QString anzahl = QStringLiteral("Messwerte: %1").arg(e.anzahl);
    if (e.bewertet && in.norm == Normbewertung::Norm::Sspc)
        anzahl += QStringLiteral("   Messpunkte: %1   Flächen: %2%3")
                      .arg(e.messpunkte.size())
                      .arg(e.flaechen.size() - (e.restPunkte ? 1 : 0))
                      .arg(e.restPunkte ? QStringLiteral(" (+1 unvollständig)") : QString());
    b.angaben << anzahl;
    for (const Normbewertung::Kriterium &k : e.kriterien) {
        b.tabelle.append(
            {k.text, k.wertText, k.grenzeText,
             k.erfuellt ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt")});
        b.erfuellt.append(k.erfuellt);
    }
    b.einzelne = Normbewertung::gruppenZeilen(e);
    const Normbewertung::Tabelle punkte = Normbewertung::punkteTabelle(e);
    b.punkteKopf = punkte.kopf;
    b.punkte = punkte.zeilen;
    b.punkteErfuellt = punkte.erfuellt;
    for (const QString &h : e.hinweise)
        b.hinweise << QStringLiteral("Hinweis: ") + h;
    for (const QString &w : e.warnungen)
        b.hinweise << QStringLiteral("Warnung: ") + w;
    b.ergebnis = e.bewertet ? QStringLiteral("Ergebnis: ") + Normbewertung::ergebnisText(e)
                            : QStringLiteral("Keine Bewertung: ") + e.grund;
    b.ergebnisOk = e.bewertet && e.erfuellt;
    b.werte = e.beurteilt;
    b.einheit = e.einheit;
    b.werteName = e.bewertet && in.rauheitUm != 0 ? QStringLiteral("Messwerte − Rauheitskorrektur")
                                                  : QStringLiteral("Messwerte");
    if (Normbewertung::istSchichtdicke(e.einheit) && in.soll > 0 && std::isfinite(in.soll)) {
        const bool sspc = in.norm == Normbewertung::Norm::Sspc;
        b.linien.append({sspc ? QStringLiteral("Mindestdicke") : QStringLiteral("NDFT"), in.soll});
        if (in.max && std::isfinite(*in.max))
            b.linien.append({sspc ? QStringLiteral("Höchstdicke")
                             : in.norm == Normbewertung::Norm::ImoPspc
                                 ? QStringLiteral("Höchstschichtdicke")
                                 : QStringLiteral("max. DFT"),
                             *in.max});
    }
    return {QStringLiteral("Bewertung nach Norm"), Normbewertung::zeilen(e), true, b};
}

// Help: "&Bedienungsanleitung" and F1 open the manual, "&Info" the about box with the system
// information. Opening "&Hilfe" alone opens nothing: there is no help file to set.
void Quira::wireHelp()
{
    MDIMain &m = *m_main;
    m_hilfe = new Hilfefenster(desktop, dialogs, m_main.get());
    m_hilfe->hide();
    m.setHandler(QStringLiteral("mnuHelp1"), [this] { m_hilfe->zeigeStartseite(); });

    m_systemquelle = std::make_unique<LinuxSystemquelle>([this] { return int(state.ComPortNr); });
    m_info1 = new frmInfo1(desktop, dialogs, clipboard, *m_systemquelle, m_main.get());
    m_info1->hide();
    m.setHandler(QStringLiteral("mnuInfo"), [this] {
        m_info1->Form_Load();
        m_info1->show();
        m_info1->raise();
        m_info1->activateWindow();
    });

    // Windows that carry no topic of their own open the section of their menu entry.
    m_texteingabe->setProperty("helpTopic", 15);
    m.frmLine->setProperty("helpTopic", 20);
    m.frmBar->setProperty("helpTopic", 3);
    m_wordForm->setProperty("helpTopic", 27);

    m_kontexthilfe = new Kontexthilfe(
        [this](int thema) {
            if (thema > 0)
                m_hilfe->zeigeThema(thema);
            else
                m_hilfe->zeigeStartseite();
        },
        m_main.get());
    // During a transfer F1 anywhere opens the section of the prompt.
    m_kontexthilfe->addKontext(m.start1()->WarnText2);
    m_kontexthilfe->ausnehmen(m_hilfe);
    qApp->installEventFilter(m_kontexthilfe);
}

void Quira::bibliothekAnschliessen(Bibliothek &bibliothek)
{
    m_anschluss = std::make_unique<Bibliotheksanschluss>(bibliothek, *m_reihe, *m_main, dialogs);
    // Once a standard has been chosen, a saved series carries its verdict in the library.
    QObject::connect(m_reihe.get(), &Messreihe::gespeichert, m_anschluss.get(), [this] {
        const auto eingaben = m_normfenster ? m_normfenster->gewaehlt() : std::nullopt;
        if (!eingaben || !m_anschluss->aktuelleId())
            return;
        const Normbewertung::Ergebnis e = Normbewertung::bewerten(state, *eingaben);
        if (e.bewertet)
            m_anschluss->bibliothek().setUrteil(
                m_anschluss->aktuelleId(),
                Normbewertung::name(eingaben->norm) +
                    (e.erfuellt ? QStringLiteral(": erfüllt") : QStringLiteral(": nicht erfüllt")));
    });
    m_main->setHandler(QStringLiteral("mnuBibliothek"), [this] {
        if (!m_bibliotheksfenster) {
            m_bibliotheksfenster = new Bibliotheksfenster(*m_anschluss, dialogs, m_main.get());
            m_bibliotheksfenster->hide();
        } else {
            m_bibliotheksfenster->aktualisieren();
        }
        m_bibliotheksfenster->show();
        m_bibliotheksfenster->raise();
        m_bibliotheksfenster->activateWindow();
    });
}

void Quira::imVorgang(const QString &herkunft, const QString &eintrag, bool journal,
                      const std::function<void()> &vorgang)
{
    if (!m_anschluss) {
        vorgang();
        Speicherverwaltung::freigeben();
        return;
    }
    // The library names the entry as the menu shows it.
    QString detail = eintrag;
    if (const QAction *a = m_main->action(eintrag))
        detail = a->text().remove(QLatin1Char('&')).trimmed();
    m_anschluss->vorgangBeginnen(herkunft, detail, journal);
    vorgang();
    m_anschluss->vorgangBeenden();
    // The received text and the evaluation's are gone; their memory goes back too.
    Speicherverwaltung::freigeben();
}

MSComm &Quira::MSComm1()
{
    return m_main->start1()->MSComm1;
}

Quira::~Quira()
{
    m_anschluss.reset();
    // The windows refer to the series and the diagrams: close them first.
    m_texteingabe.reset();
    m_main.reset();
}

void Quira::Begin(double startDisplayMs)
{
    m_main->Begin(startDisplayMs);
}
