#include "Bibliothek.h"
#include "MesText.h"
#include "PgTestServer.h"
#include "ProgramFolder.h"
#include "Prozesskennung.h"
#include "Reihendaten.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// Takes an open library back to the schema of version 2 of the program.
void aufVersion2(const Bibliothek &b)
{
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    for (const char *sql :
         {"DROP INDEX reihen_datei", "DROP INDEX reihen_messdatum",
          "ALTER TABLE reihen DROP COLUMN doppelt", "ALTER TABLE reihen DROP COLUMN messdatum",
          "ALTER TABLE reihen DROP COLUMN journal_boot",
          "ALTER TABLE reihen DROP COLUMN journal_start",
          "DELETE FROM schema_version WHERE version > 2"})
        QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
}

// ... and of the first version.
void aufVersion1(const Bibliothek &b)
{
    aufVersion2(b);
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    for (const char *sql : {"DROP INDEX reihen_kennung", "ALTER TABLE reihen DROP COLUMN kennung",
                            "ALTER TABLE reihen DROP COLUMN fortsetzung",
                            "DELETE FROM schema_version WHERE version > 1"})
        QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
}

QByteArray mesVom(const QString &datum, const QString &kunde)
{
    return Win1252::encode(QStringLiteral("Kunde  :%1\r\nTitel  :T\r\nLos-Nr.:L\r\n"
                                          "Prüfer :P\r\nDatum  :%2\r\nFirma  :F\r\n"
                                          "Min.Toleranz:\r\nMax.Toleranz:\r\n\r\n\r\n"
                                          "1: 1,5 µm  FE\r\n2: 2,5 µm  FE\r\n\r\n")
                               .arg(kunde, datum));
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
    // Connections are closed before they are removed: Qt never warns of one in use.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QSql|still in use"))); }
    void neueBibliothekMitSchemaUndWal();
    void speichernLesenAktualisieren_data() { pgBackends(); }
    void speichernLesenAktualisieren();
    void gleicheDateiNurEinmal_data() { pgBackends(); }
    void gleicheDateiNurEinmal();
    void gleichzeitigNurEinmal_data() { pgBackends(); }
    void gleichzeitigNurEinmal();
    void messdatum_data() { pgBackends(); }
    void messdatum();
    void migrationMitDoppelten_data() { pgBackends(); }
    void migrationMitDoppelten();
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
    void serverNurLesen();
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
    bool neu = false;
    const auto id = b.einfuegen(Reihendaten::ausMes(a), Bibliothek::herkunftDatei(),
                                QStringLiteral("/a.mes"), QStringLiteral("/a.mes"), &neu);
    QVERIFY(neu);
    QCOMPARE(b.gleicheDatei(QStringLiteral("/a.mes"), a), id);
    QVERIFY(!b.gleicheDatei(QStringLiteral("/a.mes"), c));
    QVERIFY(!b.gleicheDatei(QStringLiteral("/b.mes"), a));
    QCOMPARE(b.ausDatei(QStringLiteral("/a.mes")), id);
    // Stored again: the same row. Another content of the file, or series with no file (two
    // imports of the same readings), are rows of their own.
    QCOMPARE(b.einfuegen(Reihendaten::ausMes(a), Bibliothek::herkunftDatei(),
                         QStringLiteral("/a.mes"), QStringLiteral("/a.mes"), &neu),
             id);
    QVERIFY(!neu);
    QVERIFY(b.einfuegen(Reihendaten::ausMes(c), Bibliothek::herkunftDatei(),
                        QStringLiteral("/a.mes"), QStringLiteral("/a.mes"), &neu) != id);
    QVERIFY(neu);
    for (int i = 0; i < 2; ++i)
        QVERIFY(b.einfuegen(Reihendaten::ausMes(a), Bibliothek::herkunftImport(), {}, {}, &neu) &&
                neu);
    QCOMPARE(b.anzahl(), 4);
    // The database itself keeps the key: a second row of the file and content is refused.
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO reihen (gespeichert, geaendert, dateipfad, "
                                   "pruefsumme) SELECT gespeichert, geaendert, dateipfad, "
                                   "pruefsumme FROM reihen WHERE dateipfad = '/a.mes'")));
    QCOMPARE(b.anzahl(), 4);
    // A save that makes another row's file and content: the row becomes its double.
    const auto b2 = b.einfuegen(Reihendaten::ausMes(c), Bibliothek::herkunftDatei(),
                                QStringLiteral("/b.mes"), QStringLiteral("/b.mes"));
    QVERIFY2(b.aktualisieren(*b2, Reihendaten::ausMes(a), QStringLiteral("/a.mes")),
             qPrintable(b.fehler()));
    QCOMPARE(b.gleicheDatei(QStringLiteral("/a.mes"), a), id);
    QCOMPARE(b.mes(*b2), a);
}

void tst_Bibliothek::gleichzeitigNurEinmal()
{
    BIBLIOTHEK_ORT(ort);
    {
        Bibliothek b; // the schema first, so the racers race on the row alone
        QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    }
    // Several instances store the same file at the same moment, many times over.
    constexpr int kInstanzen = 4;
    constexpr int kDateien = 25;
    QList<Reihendaten> daten;
    for (int i = 0; i < kDateien; ++i)
        daten.append(Reihendaten::ausMes(
            mesMit(QStringLiteral("K%1").arg(i), QStringLiteral("T"), {QStringLiteral("1")})));
    QList<qint64> ids[kInstanzen];
    QString fehler[kInstanzen];
    std::atomic<int> bereit{0};
    std::vector<std::thread> faeden;
    for (int t = 0; t < kInstanzen; ++t)
        faeden.emplace_back([&, t] {
            Bibliothek b;
            if (!b.oeffnen(ort)) {
                fehler[t] = b.fehler();
                ++bereit;
                return;
            }
            ++bereit;
            while (bereit < kInstanzen)
                std::this_thread::yield();
            for (int i = 0; i < kDateien; ++i) {
                const auto id = b.einfuegen(daten.at(i), Bibliothek::herkunftDatei(),
                                            QStringLiteral("/archiv/%1.mes").arg(i),
                                            QStringLiteral("/archiv/%1.mes").arg(i));
                if (!id) {
                    fehler[t] = b.fehler();
                    return;
                }
                ids[t].append(*id);
            }
        });
    for (std::thread &f : faeden)
        f.join();
    for (int t = 0; t < kInstanzen; ++t) {
        QVERIFY2(fehler[t].isEmpty(), qPrintable(fehler[t]));
        QCOMPARE(ids[t], ids[0]); // every instance got the one row of each file
    }
    Bibliothek b;
    QVERIFY(b.oeffnen(ort));
    QCOMPARE(b.anzahl(), kDateien);
}

void tst_Bibliothek::messdatum()
{
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    // Stored in this order, measured in another; one header has no date.
    const QStringList daten = {QStringLiteral("15.06.2021"), QStringLiteral("03.04.19"),
                               QStringLiteral("keins"), QStringLiteral("1.12.2025")};
    QList<qint64> ids;
    for (const QString &d : daten)
        ids.append(*b.einfuegen(Reihendaten::ausMes(mesVom(d, QStringLiteral("K"))),
                                Bibliothek::herkunftImport(), {}, {}));
    QCOMPARE(b.eintrag(ids.at(0))->messdatum, QStringLiteral("2021-06-15"));
    QCOMPARE(b.eintrag(ids.at(2))->messdatum, QString());
    Bibliothek::Suche s;
    s.sortierung = QStringLiteral("messdatum");
    // No date first, on both systems.
    QCOMPARE(b.ids(s), (QList<qint64>{ids.at(2), ids.at(1), ids.at(0), ids.at(3)}));
    s.absteigend = true;
    QCOMPARE(b.ids(s), (QList<qint64>{ids.at(3), ids.at(0), ids.at(1), ids.at(2)}));
    s.absteigend = false;
    s.nachMessdatum = true;
    s.von = QStringLiteral("2019-04-03"); // inclusive on both ends
    s.bis = QStringLiteral("2021-06-15");
    QCOMPARE(b.ids(s), (QList<qint64>{ids.at(1), ids.at(0)}));
    s.von = QStringLiteral("2021-01-01");
    s.bis.clear();
    QCOMPARE(b.ids(s), (QList<qint64>{ids.at(0), ids.at(3)}));
    // The stored time is today for all of them.
    s.nachMessdatum = false;
    s.von = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(b.ids(s).size(), 4);
    // The list reads it with the rest.
    Bibliothek::Suche kurz;
    kurz.kurz = true;
    QCOMPARE(b.liste(kurz).at(1).messdatum, QStringLiteral("2019-04-03"));
}

void tst_Bibliothek::migrationMitDoppelten()
{
    BIBLIOTHEK_ORT(ort);
    const QByteArray a = mesVom(QStringLiteral("02.03.2020"), QStringLiteral("A"));
    const QByteArray c = mesVom(QStringLiteral("02.03.2020"), QStringLiteral("C"));
    QList<qint64> ids;
    {
        // A library of version 2, which stored one file at once from two instances twice
        // over, and the same file with another content once.
        Bibliothek b;
        QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
        aufVersion2(b);
        QSqlQuery q(QSqlDatabase::database(b.verbindung()));
        for (const QByteArray &m : {a, a, c, a}) {
            q.prepare(QStringLiteral("INSERT INTO reihen (gespeichert, geaendert, kunde, datum, "
                                     "dateipfad, pruefsumme, mes, urteil) VALUES ('t', 't', ?, "
                                     "'02.03.2020', '/a.mes', ?, ?, ?)"));
            const Reihendaten d = Reihendaten::ausMes(m);
            q.addBindValue(d.felder[0]);
            q.addBindValue(QString::fromLatin1(
                QCryptographicHash::hash(m, QCryptographicHash::Sha256).toHex()));
            q.addBindValue(m);
            q.addBindValue(QStringLiteral("Urteil %1").arg(ids.size()));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            ids.append(q.lastInsertId().toLongLong());
        }
        if (b.dialekt().art() == SqlDialekt::Art::PostgreSQL) {
            QVERIFY(q.exec(QStringLiteral("SELECT id FROM reihen ORDER BY id")));
            ids.clear();
            while (q.next())
                ids.append(q.value(0).toLongLong());
        }
    }
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    // Every row stays, with its ID and all it holds; the oldest is the file's entry.
    QCOMPARE(b.ids(Bibliothek::Suche{}), ids);
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(b.eintrag(ids.at(i))->urteil, QStringLiteral("Urteil %1").arg(i));
    QCOMPARE(b.gleicheDatei(QStringLiteral("/a.mes"), a), ids.at(0));
    QCOMPARE(b.gleicheDatei(QStringLiteral("/a.mes"), c), ids.at(2));
    QCOMPARE(b.einfuegen(Reihendaten::ausMes(a), Bibliothek::herkunftDatei(),
                         QStringLiteral("/a.mes"), QStringLiteral("/a.mes")),
             ids.at(0));
    QCOMPARE(b.anzahl(), 4);
    // The measurement date of the rows stored before it was kept.
    QCOMPARE(b.eintrag(ids.at(3))->messdatum, QStringLiteral("2020-03-02"));
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY(q.exec(QStringLiteral("SELECT id FROM reihen WHERE doppelt = 1 ORDER BY id")));
    QList<qint64> doppelt;
    while (q.next())
        doppelt.append(q.value(0).toLongLong());
    QCOMPARE(doppelt, (QList<qint64>{ids.at(1), ids.at(3)}));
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
    QTest::newRow("Kopf beschädigt") << "kopf"
                                     << "beschädigt";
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
        if (art == QLatin1String("kopf")) {
            // The magic string stays, the rest of the first page is garbage.
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(16));
            f.write(QByteArray(4096 - 16, '\x5a'));
        }
    }
    const QByteArray vorher = QFileInfo(pfad).isFile() ? TestHome::readFile(pfad) : QByteArray();
    Bibliothek b;
    QVERIFY(!b.oeffnen(pfad));
    QVERIFY(!b.offen());
    QVERIFY2(b.fehler().contains(QDir::toNativeSeparators(pfad)), qPrintable(b.fehler()));
    QVERIFY2(b.fehler().contains(grund), qPrintable(b.fehler()));
    // Going on without it is the window's to say: a command ends here.
    QVERIFY(!b.fehler().contains(QStringLiteral("ohne Bibliothek weiter")));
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
    const QString kKopf = QStringLiteral("Kunde  :K\r\nTitel  :\r\nLos-Nr.:\r\nPrüfer :\r\n"
                                         "Datum  :\r\nFirma  :\r\nMin.Toleranz:\r\n"
                                         "Max.Toleranz:\r\n\r\n\r\n");
    BIBLIOTHEK_ORT(ort);
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    const auto id = b.journalBeginnen(Bibliothek::herkunftOnline(),
                                      QStringLiteral("ARDA-GAUGE FE-K / FN-K"), kKopf, false);
    QVERIFY(id);
    QVERIFY(b.journalEintrag(*id, 0, QStringLiteral("1: 12,5 µm  FE")));
    QVERIFY(b.journalEintrag(*id, 1, QStringLiteral("2: 13,5 µm  FE")));
    QVERIFY(b.journalEintrag(*id, 1, QStringLiteral("2: 14,5 µm  FE"))); // written again
    QCOMPARE(b.journalEintraege(*id),
             (QStringList{QStringLiteral("1: 12,5 µm  FE"), QStringLiteral("2: 14,5 µm  FE")}));
    QCOMPARE(b.eintrag(*id)->anzahl, 2);
    QVERIFY(b.eintrag(*id)->journalOffen);
    QCOMPARE(b.kopftext(*id), kKopf);
    QVERIFY(b.journalErsetzen(*id, {QStringLiteral("1: 14,5 µm  FE")}));
    QCOMPARE(b.journalEintraege(*id), QStringList{QStringLiteral("1: 14,5 µm  FE")});
    // A run of this very process is no orphan.
    QVERIFY(b.verwaisteJournale().isEmpty());
    // Listed and read as the series its readings make so far.
    const Reihendaten bisher =
        Reihendaten::ausEintraegen(kKopf, false, {QStringLiteral("1: 14,5 µm  FE")});
    Bibliothek::Suche kurz;
    kurz.kurz = true;
    const Bibliothek::Eintrag l = b.liste(kurz).value(0);
    QCOMPARE(l.id, *id);
    QCOMPARE(l.einheit, QStringLiteral("µm"));
    QCOMPARE(l.mittelText, bisher.mittelText);
    QCOMPARE(l.felder[0], QStringLiteral("K"));
    QCOMPARE(b.eintrag(*id)->mittelText, bisher.mittelText);
    QCOMPARE(b.mes(*id), bisher.mes);

    const Reihendaten d = Reihendaten::ausEintraegen(QString(), false, b.journalEintraege(*id));
    QVERIFY(b.journalAbschliessen(*id, d));
    const auto e = b.eintrag(*id);
    QVERIFY(!e->journalOffen);
    QCOMPARE(e->anzahl, 1);
    QCOMPARE(e->einheit, QStringLiteral("µm"));
    QCOMPARE(e->herkunft, QStringLiteral("Online-Messung"));
    QVERIFY(b.journalEintraege(*id).isEmpty());
    QCOMPARE(b.mes(*id), d.mes);

    // An empty series is there too, with an empty file.
    const auto leer = b.einfuegen(Reihendaten::ausMes(QByteArray()), Bibliothek::herkunftDatei(),
                                  {}, QStringLiteral("/leer.mes"));
    QVERIFY(leer);
    QVERIFY(b.eintrag(*leer));
    QVERIFY(b.mes(*leer).isEmpty());
    QVERIFY(!b.fehlgeschlagen());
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
    const auto neustart = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    const auto spaeter = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    const auto alt = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = ? WHERE id = ?"));
    q.addBindValue(toterProzess());
    q.addBindValue(*tot);
    QVERIFY(q.exec());
    // Another instance running on this machine (pid 1 always runs).
    const qint64 start1 = Prozesskennung::startzeitVon(1).value_or(0);
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = 1, journal_start = ? WHERE id = ?"));
    q.addBindValue(start1);
    q.addBindValue(*lebt);
    QVERIFY(q.exec());
    // A run cut off by a power cut: its process id runs again, in a process of the new boot
    // (or of this one, but begun after the run's).
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = 1, journal_start = ?, journal_boot "
                             "= '00000000-0000-0000-0000-000000000000' WHERE id = ?"));
    q.addBindValue(start1);
    q.addBindValue(*neustart);
    QVERIFY(q.exec());
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = 1, journal_start = ? WHERE id = ?"));
    q.addBindValue(start1 + 1);
    q.addBindValue(*spaeter);
    QVERIFY(q.exec());
    // One of an older version knows only its process id: a running one is not cut off.
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = 1, journal_start = NULL, "
                             "journal_boot = NULL WHERE id = ?"));
    q.addBindValue(*alt);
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
    QList<qint64> ids;
    for (const Bibliothek::Eintrag &e : v)
        ids.append(e.id);
    QCOMPARE(ids, (QList<qint64>{*tot, *fremd, *neustart, *spaeter}));
    QVERIFY(v.at(0).einheitMM);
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
    // Said in German, not in SQLite's words ("database or disk is full").
    QCOMPARE(b.fehler(), QStringLiteral("der Datenträger ist voll."));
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
    // Refused at once: nothing about waiting for an answer.
    QTest::newRow("kein Server") << "port"
                                 << "lehnt die Verbindung ab";
    QTest::newRow("keine Antwort") << "stumm"
                                   << "keine Antwort innerhalb von 5 Sekunden";
    QTest::newRow("Rechnername unbekannt") << "name"
                                           << "den Rechnernamen gibt es im Netz nicht";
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
    else if (art == QLatin1String("name"))
        ort = QStringLiteral("postgresql://quira:%1@qs-server.invalid/%2").arg(falsch, db);
    // A port that takes the connection and never answers, as a hung server would.
    const int stumm = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto zu = qScopeGuard([stumm] { ::close(stumm); });
    if (art == QLatin1String("stumm")) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        QVERIFY(::bind(stumm, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
                ::listen(stumm, 4) == 0 &&
                ::getsockname(stumm, reinterpret_cast<sockaddr *>(&a), &n) == 0);
        ort = QStringLiteral("postgresql://quira:%1@127.0.0.1:%2/%3")
                  .arg(falsch)
                  .arg(ntohs(a.sin_port))
                  .arg(db);
    } else if (art == QLatin1String("leer"))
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
    if (art != QLatin1String("stumm"))
        QVERIFY2(!b.fehler().contains(QStringLiteral("Sekunden")), qPrintable(b.fehler()));
    QVERIFY2(!b.fehler().contains(QStringLiteral("ohne Bibliothek weiter")),
             qPrintable(b.fehler()));
    if (art == QLatin1String("leer") || art.size() == 1) {
        // A malformed address: the scheme and the user name, nothing after them.
        QVERIFY2(b.fehler().contains(QStringLiteral("„postgresql://quira…“")),
                 qPrintable(b.fehler()));
        for (const QString &teil :
             {QStringLiteral("Falsch"), QStringLiteral("Geheim"), QStringLiteral("127.0.0.1"), db})
            QVERIFY2(!b.fehler().contains(teil), qPrintable(b.fehler()));
    } else if (art == QLatin1String("name")) {
        QVERIFY2(b.fehler().contains(QStringLiteral("qs-server.invalid")), qPrintable(b.fehler()));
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

void tst_Bibliothek::serverNurLesen()
{
    ORT_FUER(url, QStringLiteral("postgresql"));
    Bibliothek b;
    QVERIFY2(b.oeffnen(url), qPrintable(b.fehler()));
    const auto id = b.einfuegen(Reihendaten::ausMes(fixture("kopf_aus_dialog.mes")),
                                Bibliothek::herkunftDatei(), {}, QStringLiteral("/x.mes"));
    QVERIFY(id);
    // A colleague who may only read.
    QSqlQuery q(QSqlDatabase::database(b.verbindung()));
    QVERIFY2(q.exec(QStringLiteral("CREATE ROLE leser LOGIN PASSWORD 'Nur-Lesen-1'")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("GRANT SELECT ON reihen, journal, schema_version TO leser")));
    Bibliothek l;
    QVERIFY2(l.oeffnen(QStringLiteral("postgresql://leser:Nur-Lesen-1@127.0.0.1:%1/%2")
                           .arg(m_pg.port())
                           .arg(url.section(QLatin1Char('/'), -1))),
             qPrintable(l.fehler()));
    QVERIFY(l.nurLesen());
    QCOMPARE(l.ids(Bibliothek::Suche{}), QList<qint64>{*id});
    QCOMPARE(l.mes(*id), fixture("kopf_aus_dialog.mes"));
    QVERIFY(!l.einfuegen(Reihendaten(), Bibliothek::herkunftDatei(), {}, {}));
    QCOMPARE(l.fehlerart(), Bibliotheksfehler::Art::Nurlesen);
    QVERIFY2(l.fehler().contains(QStringLiteral("schreibgeschützt")), qPrintable(l.fehler()));
    QCOMPARE(b.anzahl(), 1);
}

QTEST_GUILESS_MAIN(tst_Bibliothek)
#include "tst_Bibliothek.moc"
