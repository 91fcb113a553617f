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
    void oeffnenErsetztReihe();
    void loeschenFragtErst();
    void exportInOrdner();
    void trend_data() { pgBackends(); }
    void trend();
    void ordnerImportieren();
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
    // Dates: nothing is stored tomorrow.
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
    schreiben(QStringLiteral("a.mes"),
              mesMit(QStringLiteral("Archiv A"), QStringLiteral("x"), {QStringLiteral("1")}));
    schreiben(QStringLiteral("2025/b.mes"),
              mesMit(QStringLiteral("Archiv B"), QStringLiteral("x"), {QStringLiteral("2")}));
    schreiben(QStringLiteral("notiz.txt"), "keine Messdatei");
    a.dialoge.files.enqueue(ordner);
    a.fenster().ordnerImportieren();
    QCOMPARE(a.bib.anzahl(), 5);
    QCOMPARE(a.zeilen(), 5);
    QVERIFY(a.dialoge.calls.last().text.startsWith(QStringLiteral("2 Messreihen neu")));
    // Again: nothing twice.
    a.dialoge.files.enqueue(ordner);
    a.fenster().ordnerImportieren();
    QCOMPARE(a.bib.anzahl(), 5);
    QVERIFY(a.dialoge.calls.last().text.contains(QStringLiteral("2 waren schon")));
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
