#include "Bibliothek.h"
#include "MesText.h"
#include "PgTestServer.h"
#include "ProgramFolder.h"
#include "Reihendaten.h"
#include "TestHome.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <thread>

namespace {
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(QUIRA_SERIES_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 toterProzess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

// Takes an open library back to the schema the first version of the program left.
void aufVersion1(const Bibliothek &b)
{
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    for (const char *sql : {"DROP INDEX reihen_kennung", "ALTER TABLE reihen DROP COLUMN kennung",
                            "ALTER TABLE reihen DROP COLUMN fortsetzung",
                            "DELETE FROM schema_version WHERE version > 1"})
        QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
}
} // namespace

// A test with a "backend" column runs against a file and against the private server, each
// row on a library of its own.
#define ORT_FUER(ort, backend)                                                                     \
    TestHome home;                                                                                 \
    PG_BIBLIOTHEK(ort, m_pg, backend, home.file(QStringLiteral("b.sqlite")))
#define BIBLIOTHEK_ORT(ort)                                                                        \
    QFETCH(QString, backend);                                                                      \
    ORT_FUER(ort, backend)

class tst_Bibliothek : public QObject {
    Q_OBJECT
    PgTestServer m_pg;

private Q_SLOTS:
    void neueBibliothekMitSchemaUndWal();
    void speichernLesenAktualisieren_data() { pgBackends(); }
    void speichernLesenAktualisieren();
    void gleicheDateiNurEinmal_data() { pgBackends(); }
    void gleicheDateiNurEinmal();
    void liste_data();
    void liste();
    void feindlicheTexte_data() { pgBackends(); }
    void feindlicheTexte();
    void schlechteDatei_data();
    void schlechteDatei();
    void gesperrt();
    void zweiInstanzen_data() { pgBackends(); }
    void zweiInstanzen();
    void journal_data() { pgBackends(); }
    void journal();
    void verwaisteJournale_data() { pgBackends(); }
    void verwaisteJournale();
    void vollerDatentraeger();
    void standardOrt();
    void migrationVonVersion1_data() { pgBackends(); }
    void migrationVonVersion1();
    void migrationWartetAufAnderenSchreiber();
    void uebernehmenAus_data() { pgBackends(); }
    void uebernehmenAus();
    void serverNeu();
    void serverAdresse_data();
    void serverAdresse();
    void serverSchemaGleichzeitig();
    void serverWeg();
};

void tst_Bibliothek::neueBibliothekMitSchemaUndWal()
{
    TestHome home;
    const QString pfad = home.file(QStringLiteral("bibliothek.sqlite"));
    {
        Bibliothek b;
        QVERIFY2(b.oeffnen(pfad), qPrintable(b.fehler()));
        QSqlQuery q(QSqlDatabase::database(b.verbindung()));
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("SELECT version FROM schema_version ORDER BY version")));
        for (int v = 1; v <= Bibliothek::kSchemaVersion; ++v) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), v);
        }
        QVERIFY(!q.next());
        QVERIFY(b.einfuegen(Reihendaten::ausMes(fixture("kopf_aus_dialog.mes")),
                            Bibliothek::herkunftDatei(), QString(), QStringLiteral("/x.mes")));
    }
    // Opened again: no second migration, the series is still there.
    Bibliothek b;
    QVERIFY2(b.oeffnen(QStringLiteral("sqlite://") + pfad), qPrintable(b.fehler()));
    QCOMPARE(b.anzahl(), 1);
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM schema_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), Bibliothek::kSchemaVersion);
}

void tst_Bibliothek::speichernLesenAktualisieren()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const QByteArray mes = fixture("kopf_aus_dialog.mes");
    QVERIFY(!mes.isEmpty());
    const auto id = b.einfuegen(Reihendaten::ausMes(mes), Bibliothek::herkunftDatei(),
                                QStringLiteral("/daten/a.mes"), QStringLiteral("/daten/a.mes"));
    QVERIFY(id);
    QCOMPARE(b.mes(*id), mes);
    const auto e = b.eintrag(*id);
    QVERIFY(e);
    QCOMPARE(e->felder[0], QStringLiteral("Müller GmbH"));
    QCOMPARE(e->felder[3], QStringLiteral("Jürgen"));
    QCOMPARE(e->tolmin, QStringLiteral("10.5"));
    QCOMPARE(e->einheit, QStringLiteral("µm"));
    QVERIFY(e->anzahl > 0);
    QVERIFY(!e->mittelText.isEmpty());
    QCOMPARE(e->herkunft, QStringLiteral("Datei"));
    QCOMPARE(e->dateipfad, QStringLiteral("/daten/a.mes"));
    QVERIFY(QDateTime::fromString(e->gespeichert, Qt::ISODate).isValid());

    const QByteArray neu = mesMit(QStringLiteral("Neu"), QStringLiteral("T"),
                                  {QStringLiteral("1,5"), QStringLiteral("2,5")});
    QVERIFY(b.aktualisieren(*id, Reihendaten::ausMes(neu), QString()));
    const auto n = b.eintrag(*id);
    QCOMPARE(n->felder[0], QStringLiteral("Neu"));
    QCOMPARE(n->anzahl, 2);
    QCOMPARE(n->mittelText, QStringLiteral("2,00"));
    QCOMPARE(n->gespeichert, e->gespeichert);
    QCOMPARE(n->dateipfad, QStringLiteral("/daten/a.mes")); // kept when none is given
    QCOMPARE(b.mes(*id), neu);
    QVERIFY(!b.aktualisieren(*id + 100, Reihendaten::ausMes(neu), QString()));
    QVERIFY(b.loeschen(*id));
    QVERIFY(!b.eintrag(*id));
    QVERIFY(b.mes(*id).isEmpty());
}

void tst_Bibliothek::gleicheDateiNurEinmal()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const QByteArray a = mesMit(QStringLiteral("K"), QStringLiteral("T"), {QStringLiteral("1")});
    const QByteArray c = mesMit(QStringLiteral("K"), QStringLiteral("T"), {QStringLiteral("2")});
    const auto id = b.einfuegen(Reihendaten::ausMes(a), Bibliothek::herkunftDatei(),
                                QStringLiteral("/a.mes"), QStringLiteral("/a.mes"));
    QCOMPARE(b.gleicheDatei(QStringLiteral("/a.mes"), a), id);
    QVERIFY(!b.gleicheDatei(QStringLiteral("/a.mes"), c));
    QVERIFY(!b.gleicheDatei(QStringLiteral("/b.mes"), a));
    QCOMPARE(b.ausDatei(QStringLiteral("/a.mes")), id);
}

void tst_Bibliothek::liste_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QList<int>>("erwartet"); // indexes of the stored series, in order

    for (const char *backend : {"sqlite", "postgresql"}) {
        const auto zeile = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        zeile("alle, älteste zuerst") << QString() << QString() << QList<int>{0, 1, 2, 3};
        zeile("Kunde") << QStringLiteral("meier") << QString() << QList<int>{0, 2};
        zeile("Umlaut ohne Groß/klein") << QStringLiteral("MÜLLER") << QString() << QList<int>{1};
        zeile("Titel") << QStringLiteral("brücke") << QString() << QList<int>{1, 2};
        zeile("Prozent ist kein Platzhalter")
            << QStringLiteral("50%") << QString() << QList<int>{3};
        zeile("Unterstrich ist kein Platzhalter")
            << QStringLiteral("a_b") << QString() << QList<int>{};
        zeile("Einheit") << QString() << QStringLiteral("mils") << QList<int>{2};
        zeile("Text und Einheit") << QStringLiteral("meier") << QStringLiteral("µm")
                                  << QList<int>{0};
        zeile("nichts") << QStringLiteral("xyz") << QString() << QList<int>{};
    }
}

void tst_Bibliothek::liste()
{
    QFETCH(QString, text);
    QFETCH(QString, einheit);
    QFETCH(QList<int>, erwartet);
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const QList<QByteArray> reihen = {
        mesMit(QStringLiteral("Meier"), QStringLiteral("Halle"), {QStringLiteral("1")}),
        mesMit(QStringLiteral("Müller"), QStringLiteral("Brücke A"), {QStringLiteral("2")}),
        mesMit(QStringLiteral("Meier AG"), QStringLiteral("Brücke B"), {QStringLiteral("3")},
               QStringLiteral("mils")),
        mesMit(QStringLiteral("Rabatt 50%"), QStringLiteral("aXb"), {QStringLiteral("4")}),
    };
    QList<qint64> ids;
    for (const QByteArray &m : reihen)
        ids.append(*b.einfuegen(Reihendaten::ausMes(m), Bibliothek::herkunftImport(),
                                QStringLiteral("&1 ARDA-GAUGE FE-K / FN-K"), QString()));
    Bibliothek::Suche s;
    s.text = text;
    s.einheit = einheit;
    QList<qint64> soll;
    for (int i : erwartet)
        soll.append(ids.at(i));
    QList<qint64> ist;
    for (const Bibliothek::Eintrag &e : b.liste(s))
        ist.append(e.id);
    QCOMPARE(ist, soll);
    QCOMPARE(b.ids(s), soll);

    // Dates: everything is stored today.
    const QString heute = QDate::currentDate().toString(Qt::ISODate);
    s.von = heute;
    s.bis = heute;
    QCOMPARE(b.ids(s), soll);
    s.von = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    s.bis.clear();
    QVERIFY(b.ids(s).isEmpty());
}

void tst_Bibliothek::feindlicheTexte()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const QString boese = QStringLiteral("x'); DROP TABLE reihen; --");
    const auto id = b.einfuegen(Reihendaten::ausMes(mesMit(boese.left(20), QStringLiteral("\"%_\\"),
                                                           {QStringLiteral("1")})),
                                Bibliothek::herkunftDatei(), boese, boese);
    QVERIFY(id);
    QCOMPARE(b.anzahl(), 1);
    QCOMPARE(b.eintrag(*id)->felder[0], boese.left(20));
    QCOMPARE(b.eintrag(*id)->dateipfad, boese);
    Bibliothek::Suche s;
    s.text = QStringLiteral("'); drop");
    QCOMPARE(b.ids(s), QList<qint64>{*id});
    s.text = QStringLiteral("\\");
    QCOMPARE(b.ids(s), QList<qint64>{*id});
    s.sortierung = QStringLiteral("kunde; DROP TABLE reihen");
    QCOMPARE(b.ids(s), QList<qint64>{*id});
    QCOMPARE(b.anzahl(), 1);
}

void tst_Bibliothek::schlechteDatei_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund");
    QTest::newRow("keine Datenbank") << "text"
                                     << "keine Bibliothek";
    QTest::newRow("neueres Schema") << "neuer"
                                    << "neueren Programmversion";
    QTest::newRow("schreibgeschützt") << "nurlesen"
                                      << "schreibgeschützt";
    QTest::newRow("Ordner") << "ordner"
                            << "keine gewöhnliche Datei";
    QTest::newRow("fremde Datenbank") << "fremd"
                                      << "fremde Tabellen";
}

void tst_Bibliothek::schlechteDatei()
{
    QFETCH(QString, art);
    QFETCH(QString, grund);
    TestHome home;
    const QString pfad = home.file(QStringLiteral("bibliothek.sqlite"));
    if (art == QLatin1String("text")) {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Kunde  :kein SQLite\r\n1: 12,5 µm\r\n");
    } else if (art == QLatin1String("ordner")) {
        QVERIFY(QDir().mkdir(pfad));
    } else {
        {
            Bibliothek b;
            QVERIFY(b.oeffnen(pfad));
            QSqlQuery q(QSqlDatabase::database(b.verbindung()));
            if (art == QLatin1String("neuer"))
                QVERIFY(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (99)")));
            if (art == QLatin1String("fremd")) {
                QVERIFY(q.exec(QStringLiteral("DROP TABLE journal")));
                QVERIFY(q.exec(QStringLiteral("DROP TABLE reihen")));
                QVERIFY(q.exec(QStringLiteral("DROP TABLE schema_version")));
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE kunden (name TEXT)")));
            }
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        if (art == QLatin1String("nurlesen"))
            QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    }
    const QByteArray vorher = QFileInfo(pfad).isFile() ? TestHome::readFile(pfad) : QByteArray();
    Bibliothek b;
    if (art == QLatin1String("nurlesen") && QFileInfo(pfad).isWritable())
        QSKIP("running as root: a read-only file is still writable");
    QVERIFY(!b.oeffnen(pfad));
    QVERIFY(!b.offen());
    QVERIFY2(b.fehler().contains(QDir::toNativeSeparators(pfad)), qPrintable(b.fehler()));
    QVERIFY2(b.fehler().contains(grund), qPrintable(b.fehler()));
    QVERIFY(b.fehler().contains(QStringLiteral("ohne Bibliothek weiter")));
    if (QFileInfo(pfad).isFile())
        QCOMPARE(TestHome::readFile(pfad), vorher);
    // Without the library every call fails quietly.
    QVERIFY(!b.einfuegen(Reihendaten(), Bibliothek::herkunftDatei(), {}, {}));
    QVERIFY(b.liste().isEmpty());
}

void tst_Bibliothek::gesperrt()
{
    TestHome home;
    const QString pfad = home.file(QStringLiteral("b.sqlite"));
    Bibliothek a;
    QVERIFY(a.oeffnen(pfad));
    // Another program holds the write lock for longer than the busy timeout.
    QSqlDatabase fremd =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fremd"));
    fremd.setDatabaseName(pfad);
    QVERIFY(fremd.open());
    {
        QSqlQuery q(fremd);
        QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE sperre (x INTEGER)")));
    }
    QElapsedTimer t;
    t.start();
    QVERIFY(!a.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("K"), QStringLiteral("T"),
                                                    {QStringLiteral("1")})),
                         Bibliothek::herkunftDatei(), {}, {}));
    QVERIFY(t.elapsed() >= Bibliothek::kWartenMs - 500); // it waited before giving up
    Bibliothek b;
    QVERIFY(!b.oeffnen(pfad));
    QVERIFY2(b.fehler().contains(QStringLiteral("gesperrt")), qPrintable(b.fehler()));
    {
        QSqlQuery q(fremd);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    fremd.close();
    fremd = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fremd"));
    QVERIFY(a.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("K"), QStringLiteral("T"),
                                                   {QStringLiteral("1")})),
                        Bibliothek::herkunftDatei(), {}, {}));
}

void tst_Bibliothek::zweiInstanzen()
{
    BIBLIOTHEK_ORT(pfad);
    Bibliothek a, b, c;
    QVERIFY(a.oeffnen(pfad));
    QVERIFY(b.oeffnen(pfad));
    QVERIFY(c.oeffnen(pfad));
    const Reihendaten d = Reihendaten::ausMes(
        mesMit(QStringLiteral("K"), QStringLiteral("T"), {QStringLiteral("1")}));
    // One holds a read transaction open (the window listing) while both write.
    QSqlQuery leser(QSqlDatabase::database(c.verbindung()));
    QVERIFY(leser.exec(QStringLiteral("BEGIN")));
    QVERIFY(leser.exec(QStringLiteral("SELECT COUNT(*) FROM reihen")) && leser.next());
    for (int i = 0; i < 40; ++i) {
        QVERIFY2(a.einfuegen(d, Bibliothek::herkunftDatei(), {}, {}), qPrintable(a.fehler()));
        if (i == 20)
            QVERIFY(leser.exec(QStringLiteral("COMMIT")));
        QVERIFY2(b.einfuegen(d, Bibliothek::herkunftDatei(), {}, {}), qPrintable(b.fehler()));
    }
    QCOMPARE(a.anzahl(), 80);
    QCOMPARE(b.anzahl(), 80);
}

void tst_Bibliothek::journal()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const auto id =
        b.journalBeginnen(Bibliothek::herkunftOnline(), QStringLiteral("ARDA-GAUGE FE-K / FN-K"),
                          QStringLiteral("Kunde  :K\r\n"), false);
    QVERIFY(id);
    QVERIFY(b.journalEintrag(*id, 0, QStringLiteral("1: 12,5 µm  FE")));
    QVERIFY(b.journalEintrag(*id, 1, QStringLiteral("2: 13,5 µm  FE")));
    QVERIFY(b.journalEintrag(*id, 1, QStringLiteral("2: 14,5 µm  FE"))); // written again
    QCOMPARE(b.journalEintraege(*id),
             (QStringList{QStringLiteral("1: 12,5 µm  FE"), QStringLiteral("2: 14,5 µm  FE")}));
    QCOMPARE(b.eintrag(*id)->anzahl, 2);
    QVERIFY(b.eintrag(*id)->journalOffen);
    QCOMPARE(b.kopftext(*id), QStringLiteral("Kunde  :K\r\n"));
    QVERIFY(b.journalErsetzen(*id, {QStringLiteral("1: 14,5 µm  FE")}));
    QCOMPARE(b.journalEintraege(*id), QStringList{QStringLiteral("1: 14,5 µm  FE")});
    // A run of this very process is no orphan.
    QVERIFY(b.verwaisteJournale().isEmpty());

    const Reihendaten d = Reihendaten::ausEintraegen(QString(), false, b.journalEintraege(*id));
    QVERIFY(b.journalAbschliessen(*id, d));
    const auto e = b.eintrag(*id);
    QVERIFY(!e->journalOffen);
    QCOMPARE(e->anzahl, 1);
    QCOMPARE(e->einheit, QStringLiteral("µm"));
    QCOMPARE(e->herkunft, QStringLiteral("Online-Messung"));
    QVERIFY(b.journalEintraege(*id).isEmpty());
    QCOMPARE(b.mes(*id), d.mes);
}

void tst_Bibliothek::verwaisteJournale()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const auto tot = b.journalBeginnen(Bibliothek::herkunftST(), {}, {}, true);
    const auto lebt = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    const auto fremd = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    const auto fremdAktiv = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = ? WHERE id = ?"));
    q.addBindValue(toterProzess());
    q.addBindValue(*tot);
    QVERIFY(q.exec());
    // Another instance running on this machine (pid 1 always runs).
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = 1 WHERE id = ?"));
    q.addBindValue(*lebt);
    QVERIFY(q.exec());
    // Another machine's: not changed for a day, and one that moved a minute ago (its run
    // may still be going on there).
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = ?, journal_rechner = 'anderer', "
                             "geaendert = ? WHERE id = ?"));
    q.addBindValue(toterProzess());
    q.addBindValue(QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate));
    q.addBindValue(*fremd);
    QVERIFY(q.exec());
    q.addBindValue(toterProzess());
    q.addBindValue(QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate));
    q.addBindValue(*fremdAktiv);
    QVERIFY(q.exec());
    const auto v = b.verwaisteJournale();
    QCOMPARE(v.size(), 2);
    QCOMPARE(v.at(0).id, *tot);
    QVERIFY(v.at(0).einheitMM);
    QCOMPARE(v.at(1).id, *fremd);
}

void tst_Bibliothek::vollerDatentraeger()
{
    TestHome home;
    Bibliothek b;
    QVERIFY(b.oeffnen(home.file(QStringLiteral("b.sqlite"))));
    const auto id = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    QVERIFY(id);
    QVERIFY(b.journalEintrag(*id, 0, QStringLiteral("1: 1 µm")));
    // The database may not grow any more: as a full disk would.
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int seiten = q.value(0).toInt();
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(seiten)));
    bool gescheitert = false;
    for (int i = 1; i < 2000 && !gescheitert; ++i)
        gescheitert = !b.journalEintrag(
            *id, i, QStringLiteral("%1: %2 µm").arg(i + 1).arg(QString(200, QLatin1Char('9'))));
    QVERIFY(gescheitert);
    QVERIFY2(b.letzterFehlerVoll(), qPrintable(b.fehler()));
    // What was committed before is intact and readable.
    QVERIFY(b.journalEintraege(*id).size() >= 1);
    QCOMPARE(b.journalEintraege(*id).first(), QStringLiteral("1: 1 µm"));
}

void tst_Bibliothek::standardOrt()
{
    TestHome home;
    ProgramFolder::init(home.path());
    qunsetenv("QUIRA8_LIBRARY");
    QCOMPARE(Bibliothek::standardOrt(), home.file(QStringLiteral("bibliothek.sqlite")));
    qputenv("QUIRA8_LIBRARY", "/tmp/andere.sqlite");
    QCOMPARE(Bibliothek::standardOrt(), QStringLiteral("/tmp/andere.sqlite"));
    QCOMPARE(Bibliothek::standardOrt(QStringLiteral("/x/y.sqlite")), QStringLiteral("/x/y.sqlite"));
    qunsetenv("QUIRA8_LIBRARY");
    Bibliothek b;
    QVERIFY(!b.oeffnen(QStringLiteral("postgresql://ich:geheim@server.invalid:5432/qs")));
    QVERIFY2(b.fehler().contains(QStringLiteral("server.invalid:5432/qs")), qPrintable(b.fehler()));
    QVERIFY(!b.fehler().contains(QStringLiteral("geheim")));
}

void tst_Bibliothek::migrationVonVersion1()
{
    BIBLIOTHEK_ORT(ort);
    qint64 id = 0;
    {
        // A library as the first version of the program left it.
        Bibliothek b;
        QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
        id = b.einfuegen(Reihendaten::ausMes(fixture("kopf_aus_dialog.mes")),
                         Bibliothek::herkunftDatei(), {}, QStringLiteral("/v1.mes"))
                 .value_or(0);
        aufVersion1(b);
    }
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    QCOMPARE(b.eintrag(id)->dateipfad, QStringLiteral("/v1.mes"));
    QCOMPARE(b.mes(id), fixture("kopf_aus_dialog.mes"));
    QVERIFY(b.setFortsetzung(id, 7));
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("SELECT MAX(version), COUNT(*) FROM schema_version")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), Bibliothek::kSchemaVersion);
    QCOMPARE(q.value(1).toInt(), Bibliothek::kSchemaVersion);
}

void tst_Bibliothek::migrationWartetAufAnderenSchreiber()
{
    TestHome home;
    const QString pfad = home.file(QStringLiteral("b.sqlite"));
    {
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        aufVersion1(b);
    }
    // Another instance writes for a moment, longer than the retries after a busy answer
    // but well within the busy timeout: the migration must wait for it, not give up.
    QSemaphore gehalten;
    bool gesperrt = false;
    std::thread anderer([&] {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anderer"));
            db.setDatabaseName(pfad);
            QSqlQuery q(db);
            gesperrt = db.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            gehalten.release();
            if (gesperrt) {
                QThread::msleep(600);
                q.exec(QStringLiteral("COMMIT"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("anderer"));
    });
    gehalten.acquire();
    Bibliothek b;
    const bool offen = gesperrt && b.oeffnen(pfad);
    anderer.join();
    QVERIFY(gesperrt);
    QVERIFY2(offen, qPrintable(b.fehler()));
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), Bibliothek::kSchemaVersion);
}

void tst_Bibliothek::uebernehmenAus()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek ziel;
    QVERIFY2(ziel.oeffnen(ort), qPrintable(ziel.fehler()));
    Bibliothek lokal;
    QVERIFY(lokal.oeffnen(home.file(QStringLiteral("ausstand.sqlite"))));
    // A run began on the server, went on locally when the server was away.
    const auto begonnen =
        ziel.journalBeginnen(Bibliothek::herkunftOnline(), QStringLiteral("FE"), QString(), false);
    QVERIFY(ziel.journalEintrag(*begonnen, 0, QStringLiteral("1: 1,5 µm  FE")));
    const auto fortgesetzt =
        lokal.journalBeginnen(Bibliothek::herkunftOnline(), QStringLiteral("FE"), QString(), false);
    QVERIFY(lokal.setFortsetzung(*fortgesetzt, *begonnen));
    const QStringList werte = {QStringLiteral("1: 1,5 µm  FE"), QStringLiteral("2: 2,5 µm  FE"),
                               QStringLiteral("3: 3,5 µm  FE")};
    QVERIFY(lokal.journalErsetzen(*fortgesetzt, werte));
    const Reihendaten voll = Reihendaten::ausEintraegen(QString(), false, werte);
    QVERIFY(lokal.journalAbschliessen(*fortgesetzt, voll));
    // A whole run while the server was away; one still being taken (stays).
    const auto ganz = lokal.journalBeginnen(Bibliothek::herkunftST(), {}, {}, true);
    QVERIFY(lokal.journalEintrag(*ganz, 0, QStringLiteral("1: 0,10 mm")));
    QVERIFY(lokal.journalAbschliessen(
        *ganz, Reihendaten::ausEintraegen({}, true, {QStringLiteral("1: 0,10 mm")})));
    const auto laeuft = lokal.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    QVERIFY(lokal.journalEintrag(*laeuft, 0, QStringLiteral("1: 9 µm")));
    // A move cut off after the server's commit: the next one must not store it again.
    const auto v = ziel.uebernehmenAus(lokal);
    QCOMPARE(v.size(), 2);
    QCOMPARE(v.at(0), qMakePair(*fortgesetzt, *begonnen));
    const qint64 neu = v.at(1).second;
    QVERIFY(neu != *begonnen);
    QCOMPARE(ziel.anzahl(), 2);
    const auto e = ziel.eintrag(*begonnen);
    QVERIFY(!e->journalOffen);
    QCOMPARE(e->anzahl, 3);
    QCOMPARE(ziel.mes(*begonnen), voll.mes);
    QVERIFY(ziel.journalEintraege(*begonnen).isEmpty());
    QVERIFY(ziel.eintrag(neu)->einheitMM);
    QCOMPARE(ziel.eintrag(neu)->herkunft, Bibliothek::herkunftST());
    QCOMPARE(lokal.ids(Bibliothek::Suche{}), QList<qint64>{*laeuft});
    QVERIFY(ziel.uebernehmenAus(lokal).isEmpty());
    QCOMPARE(ziel.anzahl(), 2);

    // Cut off between the commits: the local copy is still there with its key.
    const auto nochmal = lokal.einfuegen(voll, Bibliothek::herkunftImport(), {}, {});
    QVERIFY(ziel.uebernehmenAus(lokal).size() == 1);
    QSqlQuery q(QSqlDatabase::database(ziel.verbindung()));
    QVERIFY(q.exec(QStringLiteral(
                "SELECT kennung FROM reihen WHERE kennung IS NOT NULL ORDER BY id DESC")) &&
            q.next());
    const QString kennung = q.value(0).toString();
    const auto rest = lokal.einfuegen(voll, Bibliothek::herkunftImport(), {}, {});
    QSqlQuery l(QSqlDatabase::database(lokal.verbindung()));
    l.prepare(QStringLiteral("UPDATE reihen SET kennung = ? WHERE id = ?"));
    l.addBindValue(kennung);
    l.addBindValue(*rest);
    QVERIFY(l.exec());
    QCOMPARE(ziel.anzahl(), 3);
    QCOMPARE(ziel.uebernehmenAus(lokal).size(), 1);
    QCOMPARE(ziel.anzahl(), 3);
    QVERIFY(!lokal.eintrag(*rest));
    Q_UNUSED(nochmal);
}

void tst_Bibliothek::serverNeu()
{
    ORT_FUER(url, QStringLiteral("postgresql"));
    qint64 id = 0;
    {
        Bibliothek b;
        QVERIFY2(b.oeffnen(url), qPrintable(b.fehler()));
        QCOMPARE(b.dialekt().art(), SqlDialekt::Art::PostgreSQL);
        QVERIFY(!b.name().contains(QLatin1String(PgTestServer::kPasswort)));
        QCOMPARE(b.name(),
                 QStringLiteral("127.0.0.1:%1/%2").arg(m_pg.port()).arg(url.section('/', -1)));
        const QByteArray mes = fixture("kopf_aus_dialog.mes");
        id = b.einfuegen(Reihendaten::ausMes(mes), Bibliothek::herkunftDatei(), QString(),
                         QStringLiteral("/x.mes"))
                 .value_or(0);
        QVERIFY(id > 0);
        // Raw bytes come back as they went in (BYTEA), umlauts in the header (UTF-8).
        QCOMPARE(b.mes(id), mes);
        QCOMPARE(b.eintrag(id)->felder[0], QStringLiteral("Müller GmbH"));
    }
    // Opened again: no second migration, the series is still there.
    Bibliothek b;
    QVERIFY2(b.oeffnen(url), qPrintable(b.fehler()));
    QCOMPARE(b.anzahl(), 1);
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), MAX(version) FROM schema_version")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), Bibliothek::kSchemaVersion);
    QCOMPARE(q.value(1).toInt(), Bibliothek::kSchemaVersion);
    // The IDs come from the server's sequence: a deleted one is not given again.
    QVERIFY(b.loeschen(id));
    const auto neu = b.einfuegen(Reihendaten(), Bibliothek::herkunftDatei(), {}, {});
    QVERIFY(neu && *neu > id);
}

void tst_Bibliothek::serverAdresse_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund"); // empty: opens
    QTest::newRow("Passwort in der Adresse") << "passwort"
                                             << "";
    QTest::newRow("postgres://") << "postgres"
                                 << "";
    QTest::newRow("Passwort aus .pgpass") << "pgpass"
                                          << "";
    QTest::newRow("ohne Passwort") << "ohne"
                                   << "Anmeldung wurde abgelehnt";
    QTest::newRow("falsches Passwort") << "falsch"
                                       << "Anmeldung wurde abgelehnt";
    QTest::newRow("unbekannte Datenbank") << "keinedb"
                                          << "gibt es auf dem Server nicht";
    QTest::newRow("kein Server") << "port"
                                 << "nicht erreichbar";
    QTest::newRow("unvollständig") << "leer"
                                   << "unvollständig";
    // Unencoded, they end the user part early: nothing after the user name may be shown.
    QTest::newRow("/ im Passwort") << "/"
                                   << "fehlerhaft";
    QTest::newRow("# im Passwort") << "#"
                                   << "fehlerhaft";
}

void tst_Bibliothek::serverAdresse()
{
    QFETCH(QString, art);
    QFETCH(QString, grund);
    ORT_FUER(url, QStringLiteral("postgresql"));
    const QString db = url.section(QLatin1Char('/'), -1);
    const QString port = QString::number(m_pg.port());
    QString ort = url;
    const QString ohne = m_pg.url(db, false);
    const QString falsch = QStringLiteral("Falsch-Geheim-42");
    const QString pgpass = home.file(QStringLiteral("pgpass"));
    {
        // libpq's format: ':' and '\' escaped.
        QString pw = QString::fromLatin1(PgTestServer::kPasswort);
        pw.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char(':'), QLatin1String("\\:"));
        QFile f(pgpass);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("127.0.0.1:%1:*:quira:%2\n").arg(port, pw).toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qputenv("PGPASSFILE", QFile::encodeName(home.file(QStringLiteral("fehlt"))));
    if (art == QLatin1String("postgres"))
        ort = QStringLiteral("postgres://") + url.mid(int(qstrlen("postgresql://")));
    else if (art == QLatin1String("pgpass")) {
        qputenv("PGPASSFILE", QFile::encodeName(pgpass));
        ort = ohne;
    } else if (art == QLatin1String("ohne"))
        ort = ohne;
    else if (art == QLatin1String("falsch"))
        ort = QStringLiteral("postgresql://quira:%1@127.0.0.1:%2/%3").arg(falsch, port, db);
    else if (art == QLatin1String("keinedb"))
        ort = m_pg.url(QStringLiteral("gibtsnicht"));
    else if (art == QLatin1String("port"))
        ort = QStringLiteral("postgresql://quira:%1@127.0.0.1:1/%2").arg(falsch, db);
    else if (art == QLatin1String("leer"))
        ort = QStringLiteral("postgresql://quira:%1@127.0.0.1:%2/").arg(falsch, port);
    else if (art.size() == 1)
        ort =
            QStringLiteral("postgresql://quira:ab%1%2@127.0.0.1:%3/%4").arg(art, falsch, port, db);
    Bibliothek b;
    QElapsedTimer t;
    t.start();
    const bool ok = b.oeffnen(ort);
    qunsetenv("PGPASSFILE");
    QVERIFY(t.elapsed() < 10000);
    if (grund.isEmpty()) {
        QVERIFY2(ok, qPrintable(b.fehler()));
        QVERIFY(b.einfuegen(Reihendaten(), Bibliothek::herkunftDatei(), {}, {}));
        return;
    }
    QVERIFY(!ok);
    QVERIFY2(b.fehler().contains(grund), qPrintable(b.fehler()));
    QVERIFY2(b.fehler().contains(QStringLiteral("ohne Bibliothek weiter")), qPrintable(b.fehler()));
    if (art == QLatin1String("leer") || art.size() == 1) {
        // A malformed address: the scheme and the user name, nothing after them.
        QVERIFY2(b.fehler().contains(QStringLiteral("„postgresql://quira…“")),
                 qPrintable(b.fehler()));
        for (const QString &teil :
             {QStringLiteral("Falsch"), QStringLiteral("Geheim"), QStringLiteral("127.0.0.1"), db})
            QVERIFY2(!b.fehler().contains(teil), qPrintable(b.fehler()));
    } else {
        QVERIFY2(b.fehler().contains(QStringLiteral("127.0.0.1")), qPrintable(b.fehler()));
        QVERIFY2(b.fehler().contains(art == QLatin1String("keinedb") ? QStringLiteral("gibtsnicht")
                                                                     : db),
                 qPrintable(b.fehler()));
    }
    for (const QString &geheim : {QString::fromLatin1(PgTestServer::kPasswort), falsch})
        QVERIFY2(!b.fehler().contains(geheim) &&
                     !b.fehler().contains(QUrl::toPercentEncoding(geheim)),
                 qPrintable(b.fehler()));
}

void tst_Bibliothek::serverSchemaGleichzeitig()
{
    ORT_FUER(url, QStringLiteral("postgresql"));
    // Several instances start on the empty database at the same moment.
    constexpr int kAnzahl = 4;
    bool ok[kAnzahl] = {};
    QString fehler[kAnzahl];
    std::vector<std::thread> faeden;
    for (int i = 0; i < kAnzahl; ++i)
        faeden.emplace_back([&, i] {
            Bibliothek b;
            ok[i] =
                b.oeffnen(url) && b.einfuegen(Reihendaten(), Bibliothek::herkunftDatei(), {}, {});
            fehler[i] = b.fehler();
        });
    for (std::thread &f : faeden)
        f.join();
    for (int i = 0; i < kAnzahl; ++i)
        QVERIFY2(ok[i], qPrintable(fehler[i]));
    Bibliothek b;
    QVERIFY(b.oeffnen(url));
    QCOMPARE(b.anzahl(), kAnzahl);
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM schema_version")) && q.next());
    QCOMPARE(q.value(0).toInt(), Bibliothek::kSchemaVersion);
}

void tst_Bibliothek::serverWeg()
{
    ORT_FUER(url, QStringLiteral("postgresql"));
    Bibliothek b;
    QVERIFY2(b.oeffnen(url), qPrintable(b.fehler()));
    const Reihendaten d = Reihendaten::ausMes(
        mesMit(QStringLiteral("K"), QStringLiteral("T"), {QStringLiteral("1")}));
    QVERIFY(b.einfuegen(d, Bibliothek::herkunftDatei(), {}, {}));
    const auto id = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    QVERIFY(id);
    QVERIFY(b.journalEintrag(*id, 0, QStringLiteral("1: 1 µm")));

    QVERIFY2(m_pg.anhalten(), qPrintable(m_pg.fehler()));
    QElapsedTimer t;
    t.start();
    QVERIFY(!b.journalEintrag(*id, 1, QStringLiteral("2: 2 µm")));
    QVERIFY(!b.einfuegen(d, Bibliothek::herkunftDatei(), {}, {}));
    QVERIFY(b.liste().isEmpty());
    QVERIFY(t.elapsed() < 15000);
    QVERIFY(b.offen());
    QVERIFY(!b.erreichbar());
    QVERIFY2(b.fehler().contains(QStringLiteral("nicht erreichbar")), qPrintable(b.fehler()));
    QVERIFY(!b.fehler().contains(QLatin1String(PgTestServer::kPasswort)));

    // Back: the next call connects anew by itself.
    QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
    QVERIFY2(b.journalEintrag(*id, 1, QStringLiteral("2: 2 µm")), qPrintable(b.fehler()));
    QVERIFY(b.erreichbar());
    QCOMPARE(b.journalEintraege(*id),
             (QStringList{QStringLiteral("1: 1 µm"), QStringLiteral("2: 2 µm")}));
    QVERIFY(b.einfuegen(d, Bibliothek::herkunftDatei(), {}, {}));
    QCOMPARE(b.anzahl(), 3);
}

QTEST_GUILESS_MAIN(tst_Bibliothek)
#include "tst_Bibliothek.moc"
