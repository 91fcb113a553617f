/*
 * Checks how Bibliothek opens a library file it may not write, cannot open, or finds damaged.
 * anlegen builds a three-series library through Bibliothek itself, and ueberschreiben patches
 * bytes of a file in place. Each test then changes permissions or content and opens the file
 * again. The read-only and damage tests keep the file's bytes from just before opening and compare
 * them at the end, so any write by the library fails them. The permission tests run as an ordinary
 * user, and a scope guard gives the folder its owner write bit back when the test ends.
 */
#include "AlsNobody.h"
#include "Bibliothek.h"
#include "Bibliotheksdatei.h"
#include "MesText.h"
#include "ProgramFolder.h"
#include "Reihendaten.h"
#include "TestHome.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
// A library of three series at pfad, closed again (no -wal file left).
void anlegen(const QString &pfad, QList<qint64> &ids)
{
    Bibliothek b;
    QVERIFY2(b.oeffnen(pfad), qPrintable(b.fehler()));
    for (int i = 0; i < 3; ++i) {
        // Series i gets the customer "Kunde i" and the readings "(i + 7),5" and "2": for i = 0, 1,
        // 2 that is 7,5, 8,5 and 9,5, each with 2, which nurLesen later finds by search and by
        // mean.
        const auto id = b.einfuegen(
            Reihendaten::ausMes(mesMit(QStringLiteral("Kunde %1").arg(i), QStringLiteral("T"),
                                       {QStringLiteral("%1,5").arg(i + 7), QStringLiteral("2")})),
            Bibliothek::herkunftImport(), {}, {});
        // QVERIFY returns only from this helper on failure; the calling test is already marked
        // failed, though its own code goes on.
        QVERIFY(id);
        ids.append(*id);
    }
}

// Replaces the first occurrence of alt in the file at pfad with neu, writing over it in place;
// with neu as long as alt the file keeps its size and layout.
void ueberschreiben(const QString &pfad, const QByteArray &alt, const QByteArray &neu)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype i = bytes.indexOf(alt);
    // The check fails both when alt is missing (-1) and when it sits at offset 0.
    QVERIFY(i > 0);
    QVERIFY(f.seek(i));
    f.write(neu);
}
} // namespace

// Opening a library file: one its user may not write is read, never written; a damaged one
// is said, never read in part and never written.
class tst_Bibliotheksdatei : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // init runs before each test function, so in every one a warning matching QSql or "still in
    // use", such as one for a connection removed while queries still hold it, fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QSql|still in use"))); }
    void nurLesen_data();
    void nurLesen();
    void nichtZuOeffnen_data();
    void nichtZuOeffnen();
    void beschaedigt_data();
    void beschaedigt();
};

// Three cases: only the file at 0444, only its folder at 0555, or both; nurLesen reads the column
// to decide which of its two permission changes to make.
void tst_Bibliotheksdatei::nurLesen_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("Datei 0444") << "datei";
    QTest::newRow("Ordner 0555") << "ordner";
    QTest::newRow("Datei und Ordner") << "beides";
}

void tst_Bibliotheksdatei::nurLesen()
{
    QFETCH(QString, art);
    // Root may write anything: this runs as an ordinary user.
    ALS_NOBODY();
    TestHome home;
    ProgramFolder::init(home.path());
    const QString ordner = home.file(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(ordner));
    const QString pfad = ordner + QStringLiteral("/b.sqlite");
    QList<qint64> ids;
    anlegen(pfad, ids);
    // Restores the owner's write bit on the folder on every exit, a failed check included, so the
    // files in it can be removed again.
    const auto schreibbar = qScopeGuard([&] {
        QFile::setPermissions(ordner, QFile::permissions(ordner) | QFileDevice::WriteOwner);
    });
    const auto nurLesbar = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Every row but "ordner" makes the file read-only; every row but "datei" makes the folder
    // read-only while keeping its execute bits, so the file inside can still be reached.
    if (art != QLatin1String("ordner"))
        QVERIFY(QFile::setPermissions(pfad, nurLesbar));
    if (art != QLatin1String("datei"))
        QVERIFY(QFile::setPermissions(ordner, nurLesbar | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeGroup | QFileDevice::ExeOther));
    const QByteArray vorher = TestHome::readFile(pfad);
    // Both access modes are tried: a request to write must still open the file, only read-only, as
    // the nurLesen check demands.
    for (const Bibliothek::Zugriff zugriff :
         {Bibliothek::Zugriff::Schreiben, Bibliothek::Zugriff::Lesen}) {
        Bibliothek b;
        QVERIFY2(b.oeffnen(pfad, zugriff), qPrintable(b.fehler()));
        QVERIFY(b.nurLesen());
        // Everything is there to browse, search and report.
        QCOMPARE(b.ids(Bibliothek::Suche{}), ids);
        Bibliothek::Suche s;
        // The lower-case term finds "Kunde 1" and neither of the other two, so the search ignores
        // case here.
        s.text = QStringLiteral("kunde 1");
        QCOMPARE(b.ids(s), QList<qint64>{ids.at(1)});
        // Series 2 holds 9,5 and 2: (9,5 + 2) / 2 = 5,75, the mean as text with a decimal comma.
        QCOMPARE(b.eintrag(ids.at(2))->mittelText, QStringLiteral("5,75"));
        QVERIFY(!b.mes(ids.at(0)).isEmpty());
        // pruefen yields 3 here, one for each stored series.
        QCOMPARE(b.pruefen(), 3);
        // Nothing goes in, nothing changes.
        QVERIFY(!b.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("neu"), QStringLiteral("T"),
                                                        {QStringLiteral("1")})),
                             Bibliothek::herkunftDatei(), {}, {}));
        // The refused insert sets fehlerart to Nurlesen and a message that says the file is
        // write-protected; the count of series stays at three.
        QCOMPARE(b.fehlerart(), Bibliotheksfehler::Art::Nurlesen);
        QVERIFY2(b.meldung().contains(QStringLiteral("schreibgeschützt")), qPrintable(b.meldung()));
        QVERIFY(!b.loeschen(ids.at(0)));
        QVERIFY(!b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false));
        QVERIFY(!b.setUrteil(ids.at(0), QStringLiteral("i.O.")));
        QCOMPARE(b.anzahl(), 3);
    }
    // The bytes after both opens equal those before: nothing reached the file.
    QCOMPARE(TestHome::readFile(pfad), vorher);
}

void tst_Bibliotheksdatei::nichtZuOeffnen_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund");
    // Each row pairs a way to make the file unopenable with a phrase the error message must
    // contain.
    QTest::newRow("älteres Schema, schreibgeschützt") << "alt"
                                                      << "älteren Programmversion";
    QTest::newRow("leer, schreibgeschützt") << "leer"
                                            << "leer und schreibgeschützt";
    QTest::newRow("fehlt, Ordner schreibgeschützt") << "fehlt"
                                                    << "Ordner ist schreibgeschützt";
    QTest::newRow("nicht lesbar") << "unlesbar"
                                  << "keine Leserechte";
}

void tst_Bibliotheksdatei::nichtZuOeffnen()
{
    QFETCH(QString, art);
    QFETCH(QString, grund);
    ALS_NOBODY();
    TestHome home;
    ProgramFolder::init(home.path());
    const QString ordner = home.file(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(ordner));
    const QString pfad = ordner + QStringLiteral("/b.sqlite");
    // alt: a normal library whose row for the current schema version is deleted, so the file looks
    // like one of an older schema that, read-only, cannot be brought up to date.
    if (art == QLatin1String("alt")) {
        QList<qint64> ids;
        anlegen(pfad, ids);
        // This b ends with the block, before the permissions change below.
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        QSqlQuery q(QSqlDatabase::database(b.verbindung()));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM schema_version WHERE version = %1")
                           .arg(Bibliothek::kSchemaVersion)));
    } else if (art != QLatin1String("fehlt")) {
        // leer and unlesbar: opening with WriteOnly creates a zero-byte file.
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto schreibbar = qScopeGuard([&] {
        QFile::setPermissions(ordner, QFile::permissions(ordner) | QFileDevice::WriteOwner);
    });
    // fehlt: no file and a folder of owner read and execute only, so nothing can be created there;
    // the other rows make the file owner-read-only, or give it no permission at all for unlesbar.
    if (art == QLatin1String("fehlt"))
        QVERIFY(QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    else
        QVERIFY(
            QFile::setPermissions(pfad, art == QLatin1String("unlesbar")
                                            ? QFileDevice::Permissions()
                                            : QFileDevice::Permissions(QFileDevice::ReadOwner)));
    Bibliothek b;
    QVERIFY(!b.oeffnen(pfad, Bibliothek::Zugriff::Lesen));
    QVERIFY2(b.fehler().contains(grund), qPrintable(b.fehler()));
    // The message names the path with native separators.
    QVERIFY2(b.fehler().contains(QDir::toNativeSeparators(pfad)), qPrintable(b.fehler()));
    // For fehlt no -wal file may appear next to the path.
    QVERIFY(!QFileInfo::exists(pfad + QStringLiteral("-wal")) || art != QLatin1String("fehlt"));
}

void tst_Bibliotheksdatei::beschaedigt_data()
{
    QTest::addColumn<QString>("art");
    QTest::newRow("vier Seiten Müll") << "seiten";
    QTest::newRow("ein Byte einer Messreihe") << "byte";
}

void tst_Bibliotheksdatei::beschaedigt()
{
    QFETCH(QString, art);
    TestHome home;
    ProgramFolder::init(home.path());
    const QString pfad = home.file(QStringLiteral("b.sqlite"));
    QList<qint64> ids;
    {
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        // Forty series with 1000-character titles spread the data over many pages, so damage can
        // be aimed at the middle of the file or at a single series.
        for (int i = 0; i < 40; ++i)
            ids.append(
                *b.einfuegen(Reihendaten::ausMes(mesMit(
                                 QStringLiteral("Kunde %1").arg(i), QString(1000, QLatin1Char('x')),
                                 {QStringLiteral("%1,5").arg(i + 1), QStringLiteral("2")})),
                             Bibliothek::herkunftImport(), {}, {}));
    }
    if (art == QLatin1String("seiten")) {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Seeks to a page boundary near half the file: with 40 pages of 4096 bytes, 40 / 2 = 20,
        // so bytes 81920 to 98303, four pages, are overwritten.
        QVERIFY(f.seek((f.size() / 4096 / 2) * 4096));
        f.write(QByteArray(4 * 4096, '\x7f'));
    } else {
        // A reading of series 31 changed where it is kept: every page is still sound.
        ueberschreiben(pfad, Win1252::encode(QStringLiteral("1: 31,5 µm")),
                       Win1252::encode(QStringLiteral("1: 38,5 µm")));
    }
    // Read after the damage, so the final comparison shows that the library itself wrote nothing.
    const QByteArray vorher = TestHome::readFile(pfad);
    Bibliothek b;
    if (art == QLatin1String("seiten")) {
        // Never written: refused for writing, the pages checked first.
        QVERIFY(!b.oeffnen(pfad));
        // Opening to write fails and names the file damaged.
        QVERIFY2(b.fehler().contains(QStringLiteral("beschädigt")), qPrintable(b.fehler()));
        // Read: the list fails as a whole.
        QVERIFY2(b.oeffnen(pfad, Bibliothek::Zugriff::Lesen), qPrintable(b.fehler()));
        // The damaged pages make the whole list fail rather than return the rows around them.
        QVERIFY(b.liste().isEmpty());
        QCOMPARE(b.fehlerart(), Bibliotheksfehler::Art::Beschaedigt);
        // The rows the window shows, fetched together: all or none.
        QVERIFY(b.eintraege(ids).isEmpty());
        QCOMPARE(b.fehlerart(), Bibliotheksfehler::Art::Beschaedigt);
    } else {
        QVERIFY2(b.oeffnen(pfad), qPrintable(b.fehler()));
        // The ID list still matches, since only one reading changed.
        QCOMPARE(b.ids(Bibliothek::Suche{}), ids); // the rows themselves read
        // Index 30 was stored with the reading "31,5" (i + 1 = 31); the patch has the same length,
        // so only this series' content differs, and only it reads empty with Beschaedigt, while
        // index 29 ("30,5") still reads.
        QVERIFY(b.mes(ids.at(30)).isEmpty());
        QCOMPARE(b.fehlerart(), Bibliotheksfehler::Art::Beschaedigt);
        QVERIFY(!b.mes(ids.at(29)).isEmpty());
        // Once found, nothing is written into it any more.
        QVERIFY(!b.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("neu"), QStringLiteral("T"),
                                                        {QStringLiteral("1")})),
                             Bibliothek::herkunftDatei(), {}, {}));
    }
    // Both kinds of damage end with the same error kind and a message pointing to
    // --library-backup.
    QCOMPARE(b.fehlerart(), Bibliotheksfehler::Art::Beschaedigt);
    QVERIFY2(b.meldung().contains(QStringLiteral("ist beschädigt")), qPrintable(b.meldung()));
    QVERIFY2(b.meldung().contains(QStringLiteral("--library-backup")), qPrintable(b.meldung()));
    // Once the damage is known, pruefen reports failure for both kinds.
    QVERIFY(!b.pruefen());
    // schliessen comes before the last read, so the comparison also covers whatever closing does.
    b.schliessen();
    QCOMPARE(TestHome::readFile(pfad), vorher);
}

QTEST_GUILESS_MAIN(tst_Bibliotheksdatei)
#include "tst_Bibliotheksdatei.moc"
