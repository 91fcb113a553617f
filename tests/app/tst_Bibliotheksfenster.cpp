#include "AlsNobody.h"
#include "AbgeschnitteneTexte.h"
#include "Bibliothek.h"
#include "BibliotheksModell.h"
#include "Bibliotheksanschluss.h"
#include "Bibliotheksfenster.h"
#include "Bildschirmrand.h"
#include "MDIMain.h"
#include "MesText.h"
#include "PgTestServer.h"
#include "ProgramFolder.h"
#include "Quira.h"
#include "Reihendaten.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "Trendansicht.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

class tst_Bibliotheksfenster : public QObject {
    Q_OBJECT
    struct Aufbau {
        TestHome home;
        ScriptedDialogService dialoge;
        Bibliothek bib;
        std::unique_ptr<Quira> quira;
        QList<qint64> ids;
        // ort: a server, or the name of a file in the test's own folder.
        explicit Aufbau(const QString &ort = QStringLiteral("bibliothek.sqlite"))
        {
            ProgramFolder::init(home.path());
            if (!bib.oeffnen(Bibliothek::istServer(ort) ? ort : home.file(ort)))
                qFatal("%s", qPrintable(bib.fehler()));
            const QList<QByteArray> reihen = {
                mesMit(QStringLiteral("Meier"), QStringLiteral("Halle"),
                       {QStringLiteral("12,5"), QStringLiteral("14,5")}),
                mesMit(QStringLiteral("Zander"), QStringLiteral("Brücke"),
                       {QStringLiteral("15"), QStringLiteral("17")}),
                mesMit(QStringLiteral("Meier AG"), QStringLiteral("Tor"),
                       {QStringLiteral("1,5"), QStringLiteral("2,5")}, QStringLiteral("mils")),
            };
            for (const QByteArray &m : reihen)
                ids.append(*bib.einfuegen(Reihendaten::ausMes(m), Bibliothek::herkunftImport(),
                                          QStringLiteral("VRX-ST II"), QString()));
            quira = std::make_unique<Quira>(&dialoge);
            quira->bibliothekAnschliessen(bib);
            quira->main().resize(1280, 800);
            quira->main().run(QStringLiteral("mnuBibliothek"));
        }
        Bibliotheksfenster &fenster() { return *quira->bibliotheksfenster(); }
        int zeilen() { return fenster().modell().rowCount(); }
        void waehlen(const QList<int> &zeilen)
        {
            QTableView *t = fenster().tabelle();
            t->clearSelection();
            for (int z : zeilen)
                t->selectionModel()->select(t->model()->index(z, 0), QItemSelectionModel::Select |
                                                                         QItemSelectionModel::Rows);
        }
    };
    PgTestServer m_pg;

private Q_SLOTS:
    void oeffnetMitAllen_data() { pgBackends(); }
    void oeffnetMitAllen();
    void filtern_data();
    void filtern();
    void sortieren();
    void herkunft_data();
    void herkunft();
    void oeffnenErsetztReihe();
    void loeschenFragtErst();
    void exportInOrdner();
    void trend_data() { pgBackends(); }
    void trend();
    void ordnerImportieren();
    void messdatum();
    void nurLesen();
    void beschaedigtGesagt();
    void spaltenImBild_data();
    void spaltenImBild();
};

void tst_Bibliotheksfenster::oeffnetMitAllen()
{
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(ort, m_pg, backend, QStringLiteral("bibliothek.sqlite"));
    Aufbau a(ort);
    // The caption names the library, a server without its password.
    QVERIFY(a.fenster().windowTitle().contains(a.bib.name()));
    QVERIFY(!a.fenster().windowTitle().contains(QLatin1String(PgTestServer::kPasswort)));
    QVERIFY(a.quira->bibliotheksfenster());
    QVERIFY(a.fenster().isVisible());
    QCOMPARE(a.zeilen(), 3);
    const BibliotheksModell &m = a.fenster().modell();
    QCOMPARE(m.data(m.index(0, BibliotheksModell::Kunde), Qt::DisplayRole).toString(),
             QStringLiteral("Meier"));
    QCOMPARE(m.data(m.index(0, BibliotheksModell::Mittel), Qt::DisplayRole).toString(),
             QStringLiteral("13,50"));
    QCOMPARE(m.data(m.index(2, BibliotheksModell::Einheit), Qt::DisplayRole).toString(),
             QStringLiteral("mils"));
    QCOMPARE(a.fenster().einheitfeld()->count(), 3); // alle, mils, µm
    if (const QByteArray ordner = qgetenv("QUIRA_TEST_PNG"); !ordner.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(ordner));
        a.fenster().grab().save(QString::fromLocal8Bit(ordner) + QStringLiteral("/bibliothek.png"));
    }
}

void tst_Bibliotheksfenster::filtern_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<int>("zeilen");
    for (const char *backend : {"sqlite", "postgresql"}) {
        const auto zeile = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        zeile("Kunde") << "meier" << QString() << 2;
        zeile("Titel mit Umlaut") << QStringLiteral("BRÜCKE") << QString() << 1;
        zeile("Prüfer") << QStringLiteral("jürg") << QString() << 3;
        zeile("Einheit") << QString() << "mils" << 1;
        zeile("beides") << "meier" << QStringLiteral("µm") << 1;
        zeile("nichts") << "xyz" << QString() << 0;
    }
}

void tst_Bibliotheksfenster::filtern()
{
    QFETCH(QString, text);
    QFETCH(QString, einheit);
    QFETCH(int, zeilen);
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(ort, m_pg, backend, QStringLiteral("bibliothek.sqlite"));
    Aufbau a(ort);
    // As you type: every key filters (insert() for the keys QTest cannot type).
    for (const QChar c : text)
        a.fenster().suchfeld()->insert(QString(c));
    if (!einheit.isEmpty())
        a.fenster().einheitfeld()->setCurrentIndex(a.fenster().einheitfeld()->findData(einheit));
    QCOMPARE(a.zeilen(), zeilen);
    // Measured (the header's "Datum" of all three): on 01.02.2026.
    QCOMPARE(a.fenster().datumArtFeld()->currentData().toBool(), true);
    a.fenster().vonFeld()->setDate(QDate(2026, 2, 2));
    QCOMPARE(a.zeilen(), 0);
    a.fenster().bisFeld()->setDate(QDate(2026, 2, 1));
    a.fenster().vonFeld()->setDate(QDate(2026, 2, 1));
    QCOMPARE(a.zeilen(), zeilen);
    // Stored: nothing is stored tomorrow, all of them today.
    a.fenster().datumArtFeld()->setCurrentIndex(a.fenster().datumArtFeld()->findData(false));
    a.fenster().bisFeld()->setDate(QDate(2000, 1, 1)); // open
    a.fenster().vonFeld()->setDate(QDate::currentDate().addDays(1));
    QCOMPARE(a.zeilen(), 0);
    a.fenster().vonFeld()->setDate(QDate::currentDate());
    QCOMPARE(a.zeilen(), zeilen);
}

void tst_Bibliotheksfenster::sortieren()
{
    Aufbau a;
    a.fenster().tabelle()->sortByColumn(BibliotheksModell::Kunde, Qt::DescendingOrder);
    QCOMPARE(a.fenster().modell().id(0), a.ids.at(1)); // Zander
    a.fenster().tabelle()->sortByColumn(BibliotheksModell::Mittel, Qt::AscendingOrder);
    QCOMPARE(a.fenster().modell().id(0), a.ids.at(2)); // 2,00 mils
}

void tst_Bibliotheksfenster::herkunft_data()
{
    QTest::addColumn<QString>("herkunft");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("anzeige");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("Datei") << Bibliothek::herkunftDatei() << "/archiv/2019/a.mes"
                           << "/archiv/2019/a.mes"
                           << "a.mes"
                           << "/archiv/2019/a.mes";
    QTest::newRow("Import") << Bibliothek::herkunftImport() << "VRX-ST II"
                            << ""
                            << "Import: VRX-ST II"
                            << "Import: VRX-ST II";
    QTest::newRow("Online, dann gespeichert")
        << Bibliothek::herkunftOnline() << "ARDA-GAUGE FE-K / FN-K"
        << "/mes/lauf.mes"
        << "Online-Messung: ARDA-GAUGE FE-K / FN-K (lauf.mes)"
        << "Online-Messung: ARDA-GAUGE FE-K / FN-K\n/mes/lauf.mes";
    QTest::newRow("ST-Anzeige") << Bibliothek::herkunftST() << ""
                                << ""
                                << "ST-Anzeige"
                                << "ST-Anzeige";
}

// The window shows where each series came from; the tooltip has the whole path.
void tst_Bibliotheksfenster::herkunft()
{
    QFETCH(QString, herkunft);
    QFETCH(QString, detail);
    QFETCH(QString, datei);
    QFETCH(QString, anzeige);
    QFETCH(QString, tooltip);
    Aufbau a;
    const auto id =
        a.bib.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("Neu"), QStringLiteral("x"),
                                                   {QStringLiteral("1"), QStringLiteral("2")})),
                        herkunft, detail, datei);
    QVERIFY(id);
    a.fenster().aktualisieren();
    const BibliotheksModell &m = a.fenster().modell();
    QCOMPARE(m.headerData(BibliotheksModell::Herkunft, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Herkunft"));
    int zeile = 0;
    while (zeile < m.rowCount() && m.id(zeile) != *id)
        ++zeile;
    QCOMPARE(m.data(m.index(zeile, BibliotheksModell::Herkunft), Qt::DisplayRole).toString(),
             anzeige);
    QCOMPARE(m.data(m.index(zeile, BibliotheksModell::Kunde), Qt::ToolTipRole).toString(), tooltip);
    if (const QByteArray ordner = qgetenv("QUIRA_TEST_PNG"); !ordner.isEmpty() && zeile == 3)
        a.fenster().grab().save(QString::fromLocal8Bit(ordner) +
                                QStringLiteral("/bibliothek-herkunft-%1.png").arg(herkunft));
    // The first three came from an import: sorted by origin the file comes first.
    a.fenster().tabelle()->sortByColumn(BibliotheksModell::Herkunft, Qt::AscendingOrder);
    if (herkunft == Bibliothek::herkunftDatei())
        QCOMPARE(m.id(0), *id);
}

void tst_Bibliotheksfenster::oeffnenErsetztReihe()
{
    Aufbau a;
    a.quira->state.Ungespeichert = true;
    a.waehlen({1});
    // The current series is unsaved: the save question first; cancelling keeps it.
    a.dialoge.answers.enqueue(
        DialogService::Answer::Yes); // save? yes, then the dialog is cancelled
    a.fenster().oeffnen();
    QCOMPARE(a.quira->state.StatAnzahl, 0);
    QVERIFY(a.quira->state.Ungespeichert);
    a.dialoge.answers.enqueue(DialogService::Answer::No);
    a.fenster().oeffnen();
    QCOMPARE(a.quira->state.StatAnzahl, 2);
    QCOMPARE(a.quira->state.txtEingabe1, QStringLiteral("Zander"));
    QCOMPARE(a.quira->bibliotheksanschluss()->aktuelleId(), a.ids.at(1));
    QVERIFY(!a.fenster().isVisible());
    QCOMPARE(a.bib.anzahl(), 3); // opening does not store it again
}

void tst_Bibliotheksfenster::loeschenFragtErst()
{
    Aufbau a;
    a.waehlen({0, 2});
    a.dialoge.answers.enqueue(DialogService::Answer::No);
    a.fenster().loeschen();
    QCOMPARE(a.bib.anzahl(), 3);
    QCOMPARE(a.dialoge.calls.last().title, QStringLiteral("LÖSCHEN"));
    QVERIFY(a.dialoge.calls.last().text.contains(QStringLiteral("2 ausgewählten")));
    a.waehlen({0, 2});
    a.dialoge.answers.enqueue(DialogService::Answer::Yes);
    a.fenster().loeschen();
    QCOMPARE(a.bib.anzahl(), 1);
    QCOMPARE(a.zeilen(), 1);
    QCOMPARE(a.fenster().modell().id(0), a.ids.at(1));
}

void tst_Bibliotheksfenster::exportInOrdner()
{
    Aufbau a;
    const QString ordner = a.home.file(QStringLiteral("export"));
    QVERIFY(QDir().mkpath(ordner));
    a.waehlen({0, 1});
    a.dialoge.files.enqueue(ordner);
    a.fenster().exportieren(false);
    QCOMPARE(QDir(ordner).entryList(QDir::Files),
             (QStringList{QStringLiteral("Messreihe.csv"),
                          QStringLiteral("Messreihe_%1.csv").arg(a.ids.at(1))}));
    QVERIFY(a.dialoge.calls.last().text.contains(QStringLiteral("2 von 2")));
    const QByteArray csv =
        TestHome::readFile(QDir(ordner).filePath(QStringLiteral("Messreihe.csv")));
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.contains("Meier"));
    // Again into the same folder: nothing is overwritten.
    a.dialoge.files.enqueue(ordner);
    a.fenster().exportieren(false);
    QCOMPARE(QDir(ordner).entryList(QDir::Files).size(), 3);
    QVERIFY(a.dialoge.calls.last().text.contains(QStringLiteral("nicht überschrieben")));
    // PDF
    a.waehlen({2});
    a.dialoge.files.enqueue(ordner);
    a.fenster().exportieren(true);
    QVERIFY(QFile::exists(QDir(ordner).filePath(QStringLiteral("Messreihe.pdf"))));
}

void tst_Bibliotheksfenster::trend()
{
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(ort, m_pg, backend, QStringLiteral("bibliothek.sqlite"));
    Aufbau a(ort);
    a.waehlen({0, 1});
    a.fenster().trendZeigen();
    QVERIFY(a.fenster().trend());
    QCOMPARE(a.fenster().trend()->punkte(), 2);
    a.fenster().trend()->resize(800, 500);
    if (const QByteArray ordner = qgetenv("QUIRA_TEST_PNG"); !ordner.isEmpty())
        a.fenster().trend()->grab().save(QString::fromLocal8Bit(ordner) +
                                         QStringLiteral("/trend.png"));

    // A field series cannot stand on a thickness axis: a message, no trend.
    QVERIFY(
        a.bib.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("Feld"), QStringLiteral("Magnet"),
                                                   {QStringLiteral("3"), QStringLiteral("4")},
                                                   QStringLiteral("kA/m"))),
                        Bibliothek::herkunftImport(), QStringLiteral("FL-40"), QString()));
    a.fenster().aktualisieren();
    QList<int> zeilen{0};
    const BibliotheksModell &m = a.fenster().modell();
    for (int z = 0; z < a.zeilen(); ++z)
        if (m.data(m.index(z, BibliotheksModell::Einheit), Qt::DisplayRole) ==
            QStringLiteral("kA/m"))
            zeilen.append(z);
    QCOMPARE(zeilen.size(), 2);
    a.waehlen(zeilen);
    a.dialoge.calls.clear();
    a.fenster().trendZeigen();
    QCOMPARE(a.dialoge.messages().size(), 1);
    QVERIFY(a.dialoge.messages().first().contains(QStringLiteral("kA/m")));
    QVERIFY(!a.fenster().trend()->isVisible());
}

void tst_Bibliotheksfenster::ordnerImportieren()
{
    Aufbau a;
    const QString ordner = a.home.file(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(ordner + QStringLiteral("/2025")));
    const auto schreiben = [&](const QString &name, const QByteArray &inhalt) {
        QFile f(QDir(ordner).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    };
    schreiben(QStringLiteral("a.mes"), mesMit(QStringLiteral("Archiv A"), QStringLiteral("x"),
                                              {QStringLiteral("1"), QStringLiteral("2")}));
    schreiben(QStringLiteral("2025/b.MES"), mesMit(QStringLiteral("Archiv B"), QStringLiteral("x"),
                                                   {QStringLiteral("2"), QStringLiteral("3")}));
    schreiben(QStringLiteral("notiz.txt"), "keine Messdatei");
    // No series: named with the reason, not stored.
    schreiben(QStringLiteral("2025/linux.mes"), mesMit(QStringLiteral("LF"), QStringLiteral("x"),
                                                       {QStringLiteral("2"), QStringLiteral("3")})
                                                    .replace("\r\n", "\n"));
    schreiben(QStringLiteral("leer.mes"), QByteArray());
    a.dialoge.files.enqueue(ordner);
    a.fenster().ordnerImportieren();
    QCOMPARE(a.bib.anzahl(), 5);
    QCOMPARE(a.zeilen(), 5);
    const QString text = a.dialoge.calls.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("2 Messreihen neu")), qPrintable(text));
    for (const QString &teil :
         {QStringLiteral("„%1/2025/linux.mes“ wird nicht in die Bibliothek übernommen: ihre "
                         "Zeilen enden nur mit LF")
              .arg(ordner),
          QStringLiteral("„%1/leer.mes“ wird nicht in die Bibliothek übernommen: sie ist leer")
              .arg(ordner)})
        QVERIFY2(text.contains(teil), qPrintable(text));
    QCOMPARE(a.dialoge.calls.last().icon, DialogService::Icon::Exclamation);
    // Again: nothing twice.
    a.dialoge.files.enqueue(ordner);
    a.fenster().ordnerImportieren();
    QCOMPARE(a.bib.anzahl(), 5);
    QVERIFY(a.dialoge.calls.last().text.contains(QStringLiteral("2 waren schon")));
}

void tst_Bibliotheksfenster::messdatum()
{
    Aufbau a;
    // An archive added today: measured on other days, one header with no date.
    const auto mes = [](const QString &datum, const QString &kunde) {
        return Win1252::encode(QStringLiteral("Kunde  :%1\r\nTitel  :T\r\nLos-Nr.:L\r\n"
                                              "Prüfer :P\r\nDatum  :%2\r\nFirma  :F\r\n"
                                              "Min.Toleranz:\r\nMax.Toleranz:\r\n\r\n\r\n"
                                              "1: 1,5 µm  FE\r\n2: 2,5 µm  FE\r\n\r\n")
                                   .arg(kunde, datum));
    };
    const qint64 alt = *a.bib.einfuegen(
        Reihendaten::ausMes(mes(QStringLiteral("07.05.19"), QStringLiteral("Archiv 2019"))),
        Bibliothek::herkunftDatei(), {}, QStringLiteral("/a.mes"));
    a.bib.einfuegen(Reihendaten::ausMes(mes(QStringLiteral("ohne"), QStringLiteral("Archiv ?"))),
                    Bibliothek::herkunftDatei(), {}, QStringLiteral("/b.mes"));
    a.fenster().aktualisieren();
    a.fenster().suchfeld()->setText(QStringLiteral("archiv"));
    QCOMPARE(a.zeilen(), 2);
    const BibliotheksModell &m = a.fenster().modell();
    QCOMPARE(m.headerData(BibliotheksModell::Messdatum, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Gemessen"));
    QCOMPARE(m.data(m.index(0, BibliotheksModell::Messdatum), Qt::DisplayRole).toString(),
             QStringLiteral("07.05.2019"));
    QCOMPARE(m.data(m.index(1, BibliotheksModell::Messdatum), Qt::DisplayRole).toString(),
             QString());
    a.fenster().suchfeld()->clear();
    a.fenster().tabelle()->sortByColumn(BibliotheksModell::Messdatum, Qt::DescendingOrder);
    QCOMPARE(a.fenster().modell().id(0), a.ids.at(2)); // 01.02.2026, the last added of them
    QCOMPARE(a.fenster().modell().id(3), alt);
    a.fenster().vonFeld()->setDate(QDate(2019, 1, 1));
    a.fenster().bisFeld()->setDate(QDate(2019, 12, 31));
    QCOMPARE(a.zeilen(), 1);
    QCOMPARE(a.fenster().modell().id(0), alt);
}

void tst_Bibliotheksfenster::nurLesen()
{
    // Root may write anything: this runs as an ordinary user.
    ALS_NOBODY();
    TestHome home;
    ProgramFolder::init(home.path());
    const QString pfad = home.file(QStringLiteral("archiv.sqlite"));
    {
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        QVERIFY(b.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("Meier"), QStringLiteral("T"),
                                                       {QStringLiteral("1"), QStringLiteral("2")})),
                            Bibliothek::herkunftImport(), {}, {}));
    }
    QVERIFY(QFile::setPermissions(pfad, QFileDevice::ReadOwner));
    ScriptedDialogService dialoge;
    Bibliothek bib;
    QVERIFY(bib.oeffnen(pfad));
    Quira quira(&dialoge);
    quira.bibliothekAnschliessen(bib);
    quira.main().run(QStringLiteral("mnuBibliothek"));
    Bibliotheksfenster &f = *quira.bibliotheksfenster();
    QVERIFY2(f.windowTitle().endsWith(QStringLiteral("(schreibgeschützt)")),
             qPrintable(f.windowTitle()));
    QCOMPARE(f.modell().rowCount(), 1);
    f.tabelle()->selectRow(0);
    // Browsed, opened and exported; nothing deleted or taken in.
    for (const QPushButton *b : f.findChildren<QPushButton *>()) {
        const bool schreibt = b->text().startsWith(QStringLiteral("&Löschen")) ||
                              b->text().startsWith(QStringLiteral("Ordner &importieren"));
        QVERIFY2(b->isEnabled() != schreibt, qPrintable(b->text()));
    }
}

void tst_Bibliotheksfenster::beschaedigtGesagt()
{
    TestHome home;
    ProgramFolder::init(home.path());
    const QString pfad = home.file(QStringLiteral("b.sqlite"));
    {
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        for (int i = 0; i < 20; ++i)
            QVERIFY(b.einfuegen(
                Reihendaten::ausMes(mesMit(QStringLiteral("K%1").arg(i),
                                           QString(1500, QLatin1Char('t')), {QStringLiteral("1")})),
                Bibliothek::herkunftImport(), {}, {}));
    }
    {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek((f.size() / 4096 / 2) * 4096));
        f.write(QByteArray(4 * 4096, '\x7f'));
    }
    // Opened for reading (for writing it would have been refused at once): the rows the
    // table fetches cannot be read.
    ScriptedDialogService dialoge;
    Bibliothek bib;
    QVERIFY(bib.oeffnen(pfad, Bibliothek::Zugriff::Lesen));
    Quira quira(&dialoge);
    quira.bibliothekAnschliessen(bib);
    quira.main().run(QStringLiteral("mnuBibliothek"));
    BibliotheksModell &m = quira.bibliotheksfenster()->modell();
    for (int z = 0; z < m.rowCount(); z += BibliotheksModell::kSeite)
        m.data(m.index(z, BibliotheksModell::Kunde), Qt::DisplayRole);
    m.data(m.index(m.rowCount() - 1, BibliotheksModell::Kunde), Qt::DisplayRole);
    QTRY_COMPARE(dialoge.messages().size(), 1);
    QVERIFY2(dialoge.messages().at(0).contains(QStringLiteral("ist beschädigt")),
             qPrintable(dialoge.messages().at(0)));
    // Said once, however often rows are asked for.
    quira.bibliotheksfenster()->aktualisieren();
    m.data(m.index(0, BibliotheksModell::Kunde), Qt::DisplayRole);
    QTest::qWait(0);
    QCOMPARE(dialoge.messages().size(), 1);
}

void tst_Bibliotheksfenster::spaltenImBild_data()
{
    QTest::addColumn<QRect>("bildschirm"); // less a task bar
    QTest::addColumn<bool>("alles");       // every column at its full width
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 728) << false;
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 960) << true;
}

// At its size on the screen every column is in view, the last one too; customer and title
// keep room for a name.
void tst_Bibliotheksfenster::spaltenImBild()
{
    QFETCH(QRect, bildschirm);
    QFETCH(bool, alles);
    Aufbau a;
    Bibliotheksfenster &f = a.fenster();
    f.resize(f.sizeHint().boundedTo(Bildschirmrand::platz(bildschirm)));
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCoreApplication::processEvents();
    QTableView *t = f.tabelle();
    QHeaderView *kopf = t->horizontalHeader();
    const int letzte = BibliotheksModell::SpaltenAnzahl - 1;
    QVERIFY2(kopf->sectionViewportPosition(letzte) + kopf->sectionSize(letzte) <=
                 t->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 > %3")
                            .arg(kopf->sectionViewportPosition(letzte))
                            .arg(kopf->sectionSize(letzte))
                            .arg(t->viewport()->width())));
    QVERIFY(!t->horizontalScrollBar()->isVisible());
    const int name = t->fontMetrics().horizontalAdvance(QStringLiteral("Meier Stahlbau"));
    QVERIFY2(kopf->sectionSize(BibliotheksModell::Kunde) >= name,
             qPrintable(QStringLiteral("%1 %2 %3")
                            .arg(kopf->sectionSize(BibliotheksModell::Kunde))
                            .arg(name)
                            .arg(f.width())));
    QVERIFY(kopf->sectionSize(BibliotheksModell::Titel) >= name);
    // Headings show whole; on the larger screen the widest verdict too.
    for (int i = 0; i <= letzte; ++i) {
        const QString text = t->model()->headerData(i, Qt::Horizontal).toString();
        QVERIFY2(kopf->sectionSize(i) >= kopf->fontMetrics().horizontalAdvance(text),
                 qPrintable(text));
    }
    if (alles)
        QVERIFY(
            kopf->sectionSize(BibliotheksModell::Urteil) >=
            t->fontMetrics().horizontalAdvance(QStringLiteral("IMO PSPC 90/10: nicht erfüllt")));
    AbgeschnitteneTexte::savePng(&f, QStringLiteral("Bibliothek-") + QTest::currentDataTag());
}

QTEST_MAIN(tst_Bibliotheksfenster)
#include "tst_Bibliotheksfenster.moc"
