#include "OnlineMessung.h"

#include "DiagrammZeichner.h"
#include "DialogService.h"
#include "EscState.h"
#include "MSComm.h"
#include "Messreihe.h"
#include "Numbers.h"
#include "OnlineAnzeige.h"
#include "Programmzustand.h"
#include "Shell.h"
#include "Verbindungsmodus.h"
#include "Warte.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

bool feldEinheit(const QString &einheit)
{
    return einheit == QLatin1String("mT") || einheit == QLatin1String("kA/m");
}

// Nothing but blanks and line ends: no reading, however the line was cut into reads.
bool leer(const QString &zeile)
{
    for (const QChar c : zeile)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}
} // namespace

OnlineMessung::OnlineMessung(Programmzustand &zustand, Messreihe &reihe, Shell &shell,
                             DialogService &dialoge, MSComm &link, OnlineAnzeige &anzeige,
                             DiagrammZeichner *zeichner)
    : m_z(zustand), m_reihe(reihe), m_shell(shell), m_dialoge(dialoge), m_link(link),
      m_anzeige(anzeige), m_zeichner(zeichner)
{
}

QString OnlineMessung::Einstellungen(Modus modus)
{
    return modus == Modus::NiloGauge ? QStringLiteral("1200,n,8,1") : QStringLiteral("38400,n,8,1");
}

QString OnlineMessung::Anzeigewert(double zahl, const QString &einheit)
{
    QString text;
    if (feldEinheit(einheit)) {
        if (zahl < 100)
            text = Numbers::format(zahl, 2);
        else if (zahl < 1000)
            text = Numbers::format(zahl, 1);
        else
            text = Numbers::shortest(zahl);
    } else {
        text = zahl < 1000 ? Numbers::format(zahl, 1) : Numbers::shortest(zahl);
    }
    const qsizetype komma = text.indexOf(QLatin1Char(','));
    if (komma < 0)
        return text;
    return text.left(komma) + QLatin1Char('.') + text.mid(komma + 1, 2);
}

QString OnlineMessung::Messwerttext(const QString &zeile)
{
    // Positions count from 1, as the instruments' manuals give them.
    qsizetype p = zeile.indexOf(QLatin1String("FE")) + 1;
    if (p <= 11) {
        p = zeile.indexOf(QLatin1String("Fe")) + 1;
        if (p <= 11)
            p = 11;
    }
    if (zeile.contains(QLatin1String("mils")) || zeile.contains(QLatin1String("MILS")))
        return zeile.mid(qMax<qsizetype>(p, 13) - 12);
    return zeile.mid(p - 11);
}

bool OnlineMessung::unterFeldmesserGrenze(const QString &zeile, const QString &einheit)
{
    // The instruments write a decimal point; a comma ends the number.
    const qsizetype komma = zeile.indexOf(QLatin1Char(','));
    const double wert =
        std::fabs(Numbers::read(komma < 0 ? QStringView(zeile) : QStringView(zeile).left(komma)));
    return wert < (feldEinheit(einheit) ? 0.1 : 1.0);
}

// ---- start ----

bool OnlineMessung::portOeffnen()
{
    if (m_link.setPortOpen(true))
        return true;
    portFehlerMelden();
    m_shell.MenueFrei();
    return false;
}

void OnlineMessung::portFehlerMelden(QString grund)
{
    if (grund.isEmpty())
        grund = m_link.Fehlertext();
    if (grund.isEmpty())
        grund = QStringLiteral("Die Schnittstelle COM%1 (%2) kann nicht geöffnet werden.")
                    .arg(m_link.CommPort())
                    .arg(m_link.deviceName());
    m_dialoge.message(grund + QStringLiteral("\nDie Online-Messung wird nicht gestartet."),
                      QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
}

void OnlineMessung::starten(Modus modus)
{
    if (m_laeuft)
        return;
    // A run replaces the series: an unsaved one is offered for saving first.
    if (!m_reihe.Reihe_sichern()) {
        m_shell.MenueFrei();
        return;
    }
    Programmzustand &z = m_z;
    z.GeraeteAuswahl = modus == Modus::ArdaGauge ? 255 : 0;
    z.EinheitMM = false;
    if (modus == Modus::FL900)
        z.FeldmesserFilter = true;
    const auto modusZuruecksetzen = [&z, modus] {
        if (modus == Modus::ArdaGauge)
            z.GeraeteAuswahl = 0;
        if (modus == Modus::FL900)
            z.FeldmesserFilter = false;
    };

    Verbindungsmodus::ComPort_Textmodus(m_link, z);
    if (!m_link.PortOpen() && !portOeffnen()) {
        modusZuruecksetzen();
        return;
    }
    // A port that does not take the mode's settings would garble every reading.
    if (const QString grund = Verbindungsmodus::Einstellungen_setzen(m_link, Einstellungen(modus));
        !grund.isEmpty()) {
        m_link.setPortOpen(false);
        portFehlerMelden(grund);
        m_shell.MenueFrei();
        modusZuruecksetzen();
        return;
    }
    m_shell.Open_Form();
    m_shell.MenueGesperrt();
    m_link.setRTSEnable(true);
    m_link.setDTREnable(true);
    Warte(kAnlaufMs);
    m_link.setInputMode(MSComm::InputModeKind::Text);
    mnuOnlineFN_Click();
    modusZuruecksetzen();
}

void OnlineMessung::mnuOnlineFN_Click()
{
    if (m_laeuft)
        return;
    if (!m_reihe.Reihe_sichern()) {
        m_shell.MenueFrei();
        return;
    }
    if (!m_link.PortOpen() && !portOeffnen())
        return;
    // Started from its own menu entry nothing else locks the menus; no second operation may
    // begin while the loop yields.
    m_shell.MenueGesperrt();
    m_laeuft = true;
    laufBeginnen();
    beenden(lauf());
    m_laeuft = false;
}

// ---- the loop ----

void OnlineMessung::laufBeginnen(int hilfethema)
{
    Programmzustand &z = m_z;
    m_anzeige.setHilfethema(hilfethema);
    z.MessNr = 1;
    z.OnlineAktiv = true;
    z.OnlineStop = false;
    m_reihe.Reset_Statistic();
    // A new series: whatever file the last one came from, this one has none yet.
    z.stat1MessToolTip.clear();
    z.zeige_statToolTip.clear();
    m_laufText.clear();
    m_anzeige.hinweiseLeeren();
    m_reihe.setLaufhinweise([this](const QString &text) { m_anzeige.hinweis(text); });
    m_anzeige.zeigen();
    z.OnlineAktiv = true;
    m_empfang.beginnen(z.GeraeteAuswahl == 255);
    // The menus stay locked to the end of the run, whatever runs in its yields.
    m_shell.Sperre_halten(true);
    // An Esc pressed before the run (to close a message) does not end it.
    EscState::instance().pressedSinceLastQuery();
}

bool OnlineMessung::stopp()
{
    return EscState::instance().query() || m_z.OnlineStop;
}

OnlineMessung::Ende OnlineMessung::lauf()
{
    for (;;) {
        if (stopp())
            return Ende::Stop;
        if (m_link.Verbindung_verloren()) {
            // What arrived before the adapter went is still taken.
            for (const QString &zeile : m_empfang.aufnehmen(m_link.InputBytes()))
                zeileVerarbeiten(zeile);
            return Ende::Verloren;
        }
        if (!m_link.PortOpen())
            return Ende::Geschlossen; // the program ends and has closed the link
        const QStringList zeilen = m_empfang.aufnehmen(m_link.InputBytes());
        if (m_empfang.ueberlangGemeldet())
            ueberlangMelden();
        m_shell.yield();
        laufZustandHalten();
        if (zeilen.isEmpty()) {
            m_link.WarteAufEmpfang(kWarteMs);
            continue;
        }
        for (const QString &zeile : zeilen) {
            if (stopp())
                return Ende::Stop;
            zeileVerarbeiten(zeile);
        }
    }
}

void OnlineMessung::laufZustandHalten()
{
    Programmzustand &z = m_z;
    // Closing the child windows discards the list: the run goes on with a new series.
    // Deleting or inserting a value in the list evaluates the series again, which frees the
    // menus and ends the online state: both are restored, so no second operation starts
    // inside this one and the line diagram gets no tolerance lines between readings.
    if (z.ListenPos > 0 && z.stat1Mess.isEmpty()) {
        m_reihe.Reset_Statistic();
        m_laufText.clear();
    }
    if (!z.OnlineAktiv) {
        z.OnlineAktiv = true;
        laufTextAusListe();
    }
    m_shell.MenueGesperrt();
}

void OnlineMessung::zeileVerarbeiten(const QString &zeile)
{
    Programmzustand &z = m_z;
    QString puffer = zeile;
    z.Rohzeile = puffer;
    z.Einheit_erkennen();
    z.Rohzeile.clear();
    if (z.FeldmesserFilter && unterFeldmesserGrenze(puffer, z.Einheit))
        puffer.clear();
    if (puffer.contains(QLatin1String("del")))
        loeschmeldung();
    else if (!leer(puffer))
        messwertEintragen(Messwerttext(puffer));
    nachZeile();
}

bool OnlineMessung::messwertEintragen(const QString &rohText, const QString &anzeigeText)
{
    Programmzustand &z = m_z;
    const qint64 nummer = z.MessNr;
    z.Rohzeile = QString::number(z.MessNr + 1) + QLatin1Char(':') + rohText;
    z.ListenEintrag.clear();
    m_reihe.Zeile_auswerten();
    if (z.ListenEintrag.isEmpty()) {
        // The line was numbered but gave no value: its number goes to the next reading.
        z.MessNr = nummer;
        return false;
    }
    m_anzeige.zeigen();
    m_reihe.listenEintragSetzen(z.ListenPos, z.ListenEintrag, true);
    m_laufText.append(z.ListenEintrag).append(kCrLf);
    // The reading exists nowhere else: ending the program or closing the windows during
    // the run must ask to save it.
    z.Ungespeichert = true;
    m_reihe.statistikAnzeigen();
    berichtSetzen();
    // Set once: the display fits its font to every text it is given, and an emptied display
    // in between would never be seen, as nothing is drawn before the new value.
    m_anzeige.setWert(anzeigeText.isNull() ? Anzeigewert(z.MesswertZahl, z.Einheit) : anzeigeText);
    m_anzeige.setEinheit(z.Einheit);
    if (z.ListenPos > 0 && m_zeichner)
        m_zeichner->Zeichne_Toleranz();
    // Raised before the yield: an evaluation in it (a value deleted in the list, O.K. in the
    // header dialog) sets ListenPos to the entries it wrote, and a raise after it would
    // leave an empty entry before the next reading, which ends the list for saving.
    ++z.ListenPos;
    m_shell.yield();
    return true;
}

void OnlineMessung::berichtSetzen()
{
    m_reihe.berichtSetzen(m_reihe.bericht(m_laufText));
}

void OnlineMessung::laufTextAusListe()
{
    m_laufText.clear();
    for (const QString &eintrag : std::as_const(m_z.stat1Mess)) {
        if (eintrag.isEmpty())
            break;
        m_laufText.append(eintrag).append(kCrLf);
    }
}

void OnlineMessung::loeschmeldung()
{
    Programmzustand &z = m_z;
    const int zeile = m_auswahl ? m_auswahl() : -1;
    // Without a selected entry the message deletes nothing.
    if (zeile < 0 || zeile >= z.stat1Mess.size() || z.stat1Mess.at(zeile).isEmpty())
        return;
    m_reihe.setInsertEnabled(true);
    z.KopieWert = z.stat1Mess.at(zeile);
    m_reihe.listenEintragSetzen(zeile, QStringLiteral("DELETE !"));
    m_reihe.stat1_Refresh();
    m_reihe.Reset_Statistic();
    m_reihe.Auswerten();
    // The evaluation unlocks the menus when it ends; the run still goes on.
    m_shell.MenueGesperrt();
    z.OnlineAktiv = true;
    z.Ungespeichert = true;
    m_anzeige.setWert(QString());
    laufTextAusListe();
}

void OnlineMessung::nachZeile()
{
    m_anzeige.zeigen();
    m_shell.yield();
}

void OnlineMessung::escLoslassenAbwarten()
{
    QElapsedTimer losgelassen;
    losgelassen.start();
    while (EscState::instance().isDown() && losgelassen.elapsed() < kEscLoslassenMs) {
        m_shell.yield();
        QThread::msleep(5);
    }
}

void OnlineMessung::laufHinweiseEnden()
{
    m_reihe.setLaufhinweise({});
}

void OnlineMessung::ueberlangMelden()
{
    m_reihe.hinweisen(
        QStringLiteral("Das Gerät sendet Text ohne Zeilenende (CR): eine Zeile ist länger als "
                       "%1 KB. Dieser Text wird verworfen, bis wieder ein Zeilenende kommt oder "
                       "das Gerät eine Pause macht; die Messung läuft weiter.\nBitte prüfen "
                       "Sie, ob am Gerät das Zeilenende CR eingestellt ist.")
            .arg(Zeilenempfang::kMaxZeile / 1024));
}

void OnlineMessung::verbindungVerlorenMelden()
{
    m_dialoge.message(m_link.Fehlertext() + QStringLiteral("\nDie Online-Messung wurde beendet."),
                      QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
}

void OnlineMessung::speichernAnbieten()
{
    if (m_z.ListenPos <= 0)
        return;
    if (m_dialoge.message(QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"),
                          QStringLiteral("SPEICHERN"), DialogService::Icon::Question,
                          DialogService::Buttons::YesNo) == DialogService::Answer::Yes)
        m_reihe.mnuSpeichern_Click();
}

void OnlineMessung::beenden(Ende ende)
{
    Programmzustand &z = m_z;
    escLoslassenAbwarten();
    laufHinweiseEnden();
    m_anzeige.verbergen();
    m_shell.Sperre_halten(false);
    m_shell.MenueFrei();
    m_link.setRTSEnable(false);
    m_link.setDTREnable(false);
    m_link.setPortOpen(false);
    z.Einheit.clear();
    z.OnlineAktiv = false;
    // A run that left no reading leaves nothing to save; at the program's end the question
    // has been answered already.
    if (ende != Ende::Geschlossen && z.ListenPos > 0)
        z.Ungespeichert = true;
    m_anzeige.setHilfethema(kHilfethema);
    if (ende == Ende::Verloren)
        verbindungVerlorenMelden();
    // When the program ends it has asked already.
    if (ende != Ende::Geschlossen)
        speichernAnbieten();
}
