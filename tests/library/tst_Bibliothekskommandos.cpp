/*
 * Runs the built program as a child process and judges the library commands by exit code, standard
 * output and standard error. run starts it with the library in QUIRA8_LIBRARY and a --home folder,
 * feeds standard input and collects a Lauf. initTestCase builds a 100-series template library once
 * and keeps what list, search and report print for it. beschaedigt copies that template, then
 * damages, locks or write-protects each copy and compares the output with the kept texts. Rows
 * from pgBackends run against a SQLite file or the PostgreSQL test server in m_pg, which some
 * tests stop and start again.
 */
#include "AlsNobody.h"
#include "Bibliothek.h"
#include "Bibliothekskommandos.h"
#include "Englisch.h"
#include "MesText.h"
#include "PgTestServer.h"
#include "Reihendaten.h"
#include "TestHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The library from the command line, run as the program: --library-add, --library-list,
// --report @ID.
class tst_Bibliothekskommandos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void beschaedigt_data();
    void beschaedigt();
    void hinzufuegenUndAuflisten_data() { pgBackends(); }
    void hinzufuegenUndAuflisten();
    void nichtLesbareDatei();
    void keineMessreihe_data();
    void keineMessreihe();
    void ordnerUndStandardeingabe();
    void fortschrittFuerDasTerminal();
    void suche_data() { pgBackends(); }
    void suche();
    void berichtWieDatei_data();
    void berichtWieDatei();
    void unbekannteId_data();
    void unbekannteId();
    void schlechteBibliothek();
    void aufruf_data();
    void aufruf();
    void zweiSchreiber_data() { pgBackends(); }
    void zweiSchreiber();
    void angehaltenerServer();
    void serverEndetWaehrendAdd();
    void jedeListeIdBerichtet_data() { pgBackends(); }
    void jedeListeIdBerichtet();
    void pflege_data() { pgBackends(); }
    void pflege();
    void passwortAufDerKommandozeile();

private:
    // Result of one child process; code stays -1 when run gives up waiting.
    struct Lauf {
        int code = -1;
        QString out, err;
    };
    Lauf run(const QStringList &args, const QString &bibliothek = QString(),
             const QByteArray &eingabe = QByteArray(), const QString &home = QString());
    // Path of a named file in the series fixture folder fixed at build time.
    static QString fixture(const char *name)
    {
        return QStringLiteral(QUIRA_SERIES_FIXTURES "/") + QLatin1String(name);
    }
    TestHome m_home;
    PgTestServer m_pg;
    NobodyKopie m_nobody;
    // The binary run starts; empty falls back to QUIRA8_BINARY.
    QString m_programm;
    // A library of 100 series that every row of the damage table copies; what the intact
    // one prints for each of the commands.
    QTemporaryDir m_vorlage;
    QHash<QString, QString> m_intakt;
};

namespace {
// The series of the damage table: Kunde "Kunde NNN", Titel "Reihe NNN".
QByteArray reihe(int i)
{
    // The number is zero-padded to three digits, so series 7 reads "Kunde 007" and "Reihe 007"
    // with first reading 7,5 µm. The padding keeps "Reihe 050" unique for seiteVon and lets the
    // search "reihe 0" match 001 to 099 but not 100.
    return Win1252::encode(QStringLiteral("Kunde  :Kunde %1\r\nTitel  :Reihe %1\r\nLos-Nr.:L\r\n"
                                          "Prüfer :P\r\nDatum  :03.04.25\r\nFirma  :F\r\n"
                                          "Min.Toleranz:\r\nMax.Toleranz:\r\n\r\n\r\n"
                                          "1: %2,5 µm  FE\r\n2: 12,5 µm  FE\r\n\r\n")
                               .arg(i, 3, 10, QLatin1Char('0'))
                               .arg(i));
}

bool schreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile f(pfad);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The commands of the damage table, with the ID the report asks for.
QStringList befehl(const QString &name, int reportId, const QString &neueDatei)
{
    if (name == QLatin1String("list"))
        return {QStringLiteral("--library-list")};
    if (name == QLatin1String("search"))
        return {QStringLiteral("--library-list"), QStringLiteral("--search"),
                QStringLiteral("reihe 0")};
    if (name == QLatin1String("report"))
        return {QStringLiteral("--report"), QStringLiteral("@%1").arg(reportId)};
    if (name == QLatin1String("add"))
        return {QStringLiteral("--library-add"), neueDatei};
    // Any other name, "check" among them, runs --library-check.
    return {QStringLiteral("--library-check")};
}
} // namespace

void tst_Bibliothekskommandos::initTestCase()
{
    m_programm = m_nobody.programm(QStringLiteral(QUIRA8_BINARY));
    // Readable by "nobody", who runs the rows about read-only libraries when we are root.
    QFile::setPermissions(m_vorlage.path(), QFile::permissions(m_vorlage.path()) |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther);
    QStringList dateien;
    // Files r001.mes to r100.mes, all added to the template in a single --library-add run.
    for (int i = 1; i <= 100; ++i) {
        dateien.append(
            m_vorlage.filePath(QStringLiteral("r%1.mes").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(schreiben(dateien.last(), reihe(i)));
    }
    const QString bib = m_vorlage.filePath(QStringLiteral("b.sqlite"));
    const Lauf add = run(QStringList{QStringLiteral("--library-add")} + dateien, bib);
    QCOMPARE(add.code, 0);
    QFile::setPermissions(bib, QFile::permissions(bib) | QFileDevice::ReadOther);
    for (const char *name : {"list", "search", "report"}) {
        // report asks for @50, the series the "Mitte" rows damage.
        const Lauf l = run(befehl(QLatin1String(name), 50, QString()), bib);
        QCOMPARE(l.code, 0);
        QVERIFY(!l.out.isEmpty());
        m_intakt.insert(QLatin1String(name), l.out);
    }
    // One line per stored series: 100 for the list, and 99 for "reihe 0", which matches Reihe 001
    // to 099 but not Reihe 100.
    QCOMPARE(m_intakt.value(QStringLiteral("list")).count(QLatin1Char('\n')), 100);
    QCOMPARE(m_intakt.value(QStringLiteral("search")).count(QLatin1Char('\n')), 99);
}

void tst_Bibliothekskommandos::beschaedigt_data()
{
    QTest::addColumn<QString>("schaden");
    QTest::addColumn<QString>("befehl");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("meldung"); // in the message on standard error; empty: none
    // Eight kinds of damage times five commands make 40 rows. The read-only rows expect exit 0 and
    // silence for list, search, report and check; only add fails with 1, saying "gesperrt" for the
    // locked file and "schreibgeschützt" for the other two.
    const QStringList befehle = {QStringLiteral("list"), QStringLiteral("search"),
                                 QStringLiteral("report"), QStringLiteral("add"),
                                 QStringLiteral("check")};
    // Garbage on the first page (after the name SQLite begins with), over four pages in the
    // middle (among them the one of series 50), from the last series to the end; the file
    // cut to half its length: said to be damaged by every command, nothing written.
    for (const char *schaden : {"Kopfseite", "Mitte", "Ende", "abgeschnitten"})
        for (const QString &b : befehle)
            QTest::addRow("%s: %s", schaden, qPrintable(b))
                << QString::fromLatin1(schaden) << b << 1 << QStringLiteral("beschädigt");
    // The library path is a folder: every command fails, saying it is no ordinary file.
    for (const QString &b : befehle)
        QTest::addRow("Ordner: %s", qPrintable(b))
            << QStringLiteral("Ordner") << b << 1 << QStringLiteral("keine gewöhnliche Datei");
    // Read, not written: a file or a folder without the right to write, and a file another
    // program holds locked for writing (readers are never blocked).
    for (const char *schaden : {"Datei 0444", "Ordner 0555", "gesperrt"})
        for (const QString &b : befehle)
            QTest::addRow("%s: %s", schaden, qPrintable(b))
                << QString::fromLatin1(schaden) << b << (b == QLatin1String("add") ? 1 : 0)
                << (b != QLatin1String("add")              ? QString()
                    : QLatin1String(schaden) == "gesperrt" ? QStringLiteral("gesperrt")
                                                           : QStringLiteral("schreibgeschützt"));
}

void tst_Bibliothekskommandos::beschaedigt()
{
    QFETCH(QString, schaden);
    QFETCH(QString, befehl);
    QFETCH(int, code);
    QFETCH(QString, meldung);
    // Root may write a read-only file: every row runs as an ordinary user.
    ALS_NOBODY();
    TestHome home;
    const QString ordner = home.file(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(ordner));
    const QString bib = ordner + QStringLiteral("/b.sqlite");
    const QString neu = home.file(QStringLiteral("neu.mes"));
    QVERIFY(schreiben(neu, reihe(101)));
    // Each row starts from the template's bytes, damages them in memory and writes the result
    // once.
    QByteArray bytes = TestHome::readFile(m_vorlage.filePath(QStringLiteral("b.sqlite")));
    QVERIFY(bytes.startsWith("SQLite format 3"));
    const qsizetype seite = 4096;
    // Index of the 4096-byte page that holds the first occurrence of text; a missing text gives -1
    // / 4096 = 0, which the s > 1 checks reject.
    const auto seiteVon = [&bytes](const char *text) { return bytes.indexOf(text) / 4096; };
    // Overwrites bytes [von, bis), clamped to the buffer's end, with a pattern computed from each
    // byte's offset.
    const auto muell = [&bytes](qsizetype von, qsizetype bis) {
        for (qsizetype i = von; i < bis && i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) & 0xff);
    };
    int reportId = 50;
    if (schaden == QLatin1String("Kopfseite")) {
        // Bytes 16 to 4095: the rest of the first page after the 16-byte header string.
        muell(16, seite);
    } else if (schaden == QLatin1String("Mitte")) {
        const qsizetype s = seiteVon("Reihe 050");
        QVERIFY(s > 1);
        // Four pages, from the one before the page of "Reihe 050" to two after it; with s = 10
        // that is bytes 36864 to 53247.
        muell((s - 1) * seite, (s + 3) * seite);
    } else if (schaden == QLatin1String("Ende")) {
        // The report asks for series 100, the last one, which lies in the damaged tail.
        reportId = 100;
        // At least the last four pages are overwritten: with a 30-page file and "Reihe 100" on
        // page 28, min(28, 26) = 26 garbles pages 26 to 29.
        const qsizetype s = qMin<qsizetype>(seiteVon("Reihe 100"), bytes.size() / seite - 4);
        QVERIFY(s > 1);
        muell(s * seite, bytes.size());
    } else if (schaden == QLatin1String("abgeschnitten")) {
        reportId = 100;
        // Half the file, rounded down, is kept; the report asks for series 100 here too.
        bytes.truncate(bytes.size() / 2);
    }
    // For "Ordner" the library path becomes a directory and no file is written.
    if (schaden == QLatin1String("Ordner"))
        QVERIFY(QDir().mkpath(bib));
    else
        QVERIFY(schreiben(bib, bytes));
    if (schaden == QLatin1String("Datei 0444"))
        QVERIFY(QFile::setPermissions(bib, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
    // Gives the folder its owner write bit back on every exit, so the "Ordner 0555" row does not
    // leave a folder whose files cannot be removed.
    const auto beschreibbar = qScopeGuard([&ordner] {
        QFile::setPermissions(ordner, QFile::permissions(ordner) | QFileDevice::WriteOwner);
    });
    if (schaden == QLatin1String("Ordner 0555"))
        QVERIFY(QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Another program holds the write lock for as long as the command runs.
    const QString sperre = QStringLiteral("sperre");
    if (schaden == QLatin1String("gesperrt")) {
        // The test's own connection opens the copy, and BEGIN EXCLUSIVE takes SQLite's exclusive
        // lock, which lasts while the program runs because nothing commits it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sperre);
        db.setDatabaseName(bib);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE sperre (x INTEGER)")));
    }
    // Rolls back and closes the lock connection; the QSqlDatabase handle lives only in the inner
    // block, so none is left when removeDatabase runs, which would otherwise warn that the
    // connection is still in use.
    const auto entsperren = qScopeGuard([&] {
        if (!QSqlDatabase::contains(sperre))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(sperre);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(sperre);
    });
    // A folder has no bytes to compare, so vorher stays empty for that row.
    const QByteArray vorher = QFileInfo(bib).isFile() ? TestHome::readFile(bib) : QByteArray();

    // ::befehl names the namespace-level function, hidden here by the QString befehl fetched
    // above.
    const Lauf l = run(::befehl(befehl, reportId, neu), bib, {}, home.path());
    QCOMPARE(l.code, code);
    if (meldung.isEmpty()) {
        QCOMPARE(l.err, QString());
        // check prints a count instead of a text kept by initTestCase, so its output is matched on
        // its own.
        if (befehl == QLatin1String("check"))
            QVERIFY2(l.out.contains(QStringLiteral("in Ordnung (100 Messreihen")),
                     qPrintable(l.out));
        else
            QCOMPARE(l.out, m_intakt.value(befehl));
    } else {
        // Never part of a list, never an ID of a series not stored.
        QCOMPARE(l.out, QString());
        // The message must name the path with native separators, and the beschädigt rows must also
        // point to --library-backup.
        QVERIFY2(l.err.contains(meldung), qPrintable(l.err));
        QVERIFY2(l.err.contains(QDir::toNativeSeparators(bib)), qPrintable(l.err));
        if (meldung == QLatin1String("beschädigt"))
            QVERIFY2(l.err.contains(QStringLiteral("--library-backup")), qPrintable(l.err));
        QVERIFY2(!l.err.contains(QStringLiteral("ohne Bibliothek")), qPrintable(l.err));
        QVERIFY2(englischImText(l.err).isEmpty(), qPrintable(l.err));
    }
    // Compared for every row where the library is a file, except the locked one, which the test's
    // own connection held open for writing.
    if (schaden != QLatin1String("gesperrt") && QFileInfo(bib).isFile())
        QCOMPARE(TestHome::readFile(bib), vorher); // nothing written into it
}

tst_Bibliothekskommandos::Lauf tst_Bibliothekskommandos::run(const QStringList &args,
                                                             const QString &bibliothek,
                                                             const QByteArray &eingabe,
                                                             const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No password file from the caller's environment, no display, and xcb as the platform: the
    // commands run with no screen to reach.
    env.remove(QStringLiteral("PGPASSFILE"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An empty bibliothek removes QUIRA8_LIBRARY, so a value from the caller's environment cannot
    // leak in.
    if (bibliothek.isEmpty())
        env.remove(QStringLiteral("QUIRA8_LIBRARY"));
    else
        env.insert(QStringLiteral("QUIRA8_LIBRARY"), bibliothek);
    p.setProcessEnvironment(env);
    // --home goes after the test's own arguments, defaulting to m_home.
    p.start(m_programm.isEmpty() ? QStringLiteral(QUIRA8_BINARY) : m_programm,
            args + QStringList{QStringLiteral("--home"), home.isEmpty() ? m_home.path() : home});
    // Input is written and the channel closed before waiting, so a program reading "-" from
    // standard input sees its end.
    p.write(eingabe);
    p.closeWriteChannel();
    Lauf l;
    // After 60 s without an exit the Lauf comes back with code -1 and empty texts.
    if (!p.waitForFinished(60000))
        return l;
    l.code = p.exitCode();
    l.out = QString::fromUtf8(p.readAllStandardOutput());
    l.err = QString::fromUtf8(p.readAllStandardError());
    return l;
}

void tst_Bibliothekskommandos::hinzufuegenUndAuflisten()
{
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(bib, m_pg, backend, m_home.file(QStringLiteral("liste.sqlite")));
    const Lauf add = run({QStringLiteral("--library-add"), fixture("kopf_aus_dialog.mes"),
                          fixture("einheit_mm.mes")},
                         bib);
    // Each stored file prints one line "ID<tab>path", in argument order, and nothing goes to
    // standard error.
    QCOMPARE(add.code, 0);
    QCOMPARE(add.err, QString());
    const QStringList zeilen = add.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(zeilen.size(), 2);
    QCOMPARE(zeilen.at(0), QStringLiteral("1\t") + fixture("kopf_aus_dialog.mes"));
    QCOMPARE(zeilen.at(1), QStringLiteral("2\t") + fixture("einheit_mm.mes"));
    // The same unchanged file again keeps its ID.
    const Lauf wieder = run({QStringLiteral("--library-add"), fixture("einheit_mm.mes")}, bib);
    QCOMPARE(wieder.out, QStringLiteral("2\t") + fixture("einheit_mm.mes") + QLatin1Char('\n'));

    const Lauf liste = run({QStringLiteral("--library-list")}, bib);
    QCOMPARE(liste.code, 0);
    const QStringList l = liste.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(l.size(), 2);
    const QStringList f = l.at(0).split(QLatin1Char('\t'));
    // Nine tab-separated fields: 0 ID, 1 ISO date and time, 2 customer, 3 title, 4 lot, 6 unit, 7
    // mean with a decimal comma, 8 measurement date; field 5 is not checked here.
    QCOMPARE(f.size(), 9);
    QCOMPARE(f.at(0), QStringLiteral("1"));
    QVERIFY(QDateTime::fromString(f.at(1), Qt::ISODate).isValid());
    QCOMPARE(f.at(2), QStringLiteral("Müller GmbH"));
    QCOMPARE(f.at(3), QStringLiteral("Lack"));
    QCOMPARE(f.at(4), QStringLiteral("L-7"));
    QCOMPARE(f.at(6), QStringLiteral("µm"));
    QVERIFY(f.at(7).contains(QLatin1Char(',')));
    QCOMPARE(f.at(8), QStringLiteral("2026-02-01")); // the header's "Datum", measured
    QCOMPARE(l.at(1).split(QLatin1Char('\t')).at(6), QStringLiteral("mm"));
    QCOMPARE(l.at(1).split(QLatin1Char('\t')).at(8), QString()); // no date in the header
}

void tst_Bibliothekskommandos::nichtLesbareDatei()
{
    const QString bib = m_home.file(QStringLiteral("fehlt.sqlite"));
    const QString fehlt = m_home.file(QStringLiteral("gibtsnicht.mes"));
    // A missing file and a device around one good file: the good one is stored as ID 1, the other
    // two are named in German quotes, and the exit code is 1.
    const Lauf add = run({QStringLiteral("--library-add"), fehlt, fixture("kopf_aus_dialog.mes"),
                          QStringLiteral("/dev/zero")},
                         bib);
    QCOMPARE(add.code, 1);
    QCOMPARE(add.out, QStringLiteral("1\t") + fixture("kopf_aus_dialog.mes") + QLatin1Char('\n'));
    QVERIFY2(add.err.contains(QStringLiteral("„%1“").arg(fehlt)), qPrintable(add.err));
    QVERIFY(add.err.contains(QStringLiteral("„/dev/zero“")));
}

// Files that are no series are not stored: each is named with its reason (exit 1), the good
// one beside it still goes in. Unreadable ones give the reason --report gives.
void tst_Bibliothekskommandos::keineMessreihe_data()
{
    // Each row gives a kind of bad file and the reason its refusal must contain.
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("grund");
    QTest::newRow("leer") << "leer"
                          << "sie ist leer";
    QTest::newRow("Text ohne Messwerte") << "text"
                                         << "sie enthält keine Messwerte";
    QTest::newRow("nur Kopf") << "kopf"
                              << "sie enthält keine Messwerte";
    QTest::newRow("ein Messwert") << "eins"
                                  << "die Auswertung meldet „Die Einlesedaten sind ungültig!“";
    // Read as the evaluation reads it, the whole file is one line: one bogus reading.
    QTest::newRow("nur LF") << "lf"
                            << "ihre Zeilen enden nur mit LF statt mit CR LF";
    QTest::newRow("fehlt") << "fehlt"
                           << "es gibt sie nicht";
    QTest::newRow("Gerät") << "/dev/zero"
                           << "sie ist keine gewöhnliche Datei, sondern ein Gerät";
    QTest::newRow("Pipe") << "fifo"
                          << "sie ist keine gewöhnliche Datei, sondern eine Pipe";
    QTest::newRow("zu groß") << "gross"
                             << "sie ist zu groß (mehr als 32 MB)";
    QTest::newRow("keine Leserechte") << "0000"
                                      << "es fehlt die Berechtigung, sie zu lesen";
}

void tst_Bibliothekskommandos::keineMessreihe()
{
    QFETCH(QString, art);
    QFETCH(QString, grund);
    TestHome home;
    QString pfad = home.file(QStringLiteral("x.mes"));
    // Shadows the namespace function of the same name; its QVERIFY returns from the lambda only,
    // while a failure still marks the test failed.
    const auto schreiben = [&](const QByteArray &bytes) {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // gut holds three readings and is the good series stored beside each bad file.
    QByteArray gut = mesMit(QStringLiteral("Kunde"), QStringLiteral("Titel"),
                            {QStringLiteral("11"), QStringLiteral("13"), QStringLiteral("12")});
    // Each art writes x.mes in its own way; "fifo" makes a named pipe with no writer, and opening
    // it to read would block, so it must be refused by its type; an art starting with "/" uses
    // that path instead of x.mes.
    if (art == QLatin1String("leer"))
        schreiben(QByteArray());
    else if (art == QLatin1String("text"))
        schreiben("Das ist eine Notiz,\r\nkeine Messdatei.\r\n");
    else if (art == QLatin1String("kopf"))
        schreiben(mesMit(QStringLiteral("Kunde"), QStringLiteral("Titel"), {}));
    else if (art == QLatin1String("eins"))
        schreiben(mesMit(QStringLiteral("Kunde"), QStringLiteral("Titel"), {QStringLiteral("11")}));
    else if (art == QLatin1String("lf"))
        schreiben(QByteArray(gut).replace("\r\n", "\n"));
    else if (art == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(pfad).constData(), 0600), 0);
    else if (art == QLatin1String("gross")) {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 33 × 1024 × 1024 = 34603008 bytes, above the 32 MB limit the reason names.
        QVERIFY(f.resize(33 * 1024 * 1024)); // sparse
    } else if (art == QLatin1String("0000")) {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        schreiben(gut);
        QVERIFY(QFile::setPermissions(pfad, {}));
    } else if (art.startsWith(QLatin1Char('/')))
        pfad = art;
    const QString bib = home.file(QStringLiteral("bib.sqlite"));
    const QString gutPfad = home.file(QStringLiteral("gut.mes"));
    {
        QFile f(gutPfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gut);
    }
    // The bad file comes first and the good one second; the good one still takes ID 1.
    const Lauf add = run({QStringLiteral("--library-add"), pfad, gutPfad}, bib);
    QCOMPARE(add.code, 1);
    QCOMPARE(add.out, QStringLiteral("1\t") + gutPfad + QLatin1Char('\n'));
    QVERIFY2(
        add.err.startsWith(
            QStringLiteral("Die Datei „%1“ wird nicht in die Bibliothek übernommen: ").arg(pfad)),
        qPrintable(add.err));
    QVERIFY2(add.err.contains(grund), qPrintable(add.err));
    // Exactly one line on standard error: the refusal sentence and nothing more.
    QCOMPARE(add.err.count(QLatin1Char('\n')), 1);
    const Lauf liste = run({QStringLiteral("--library-list")}, bib);
    // The library holds only the good series.
    QCOMPARE(liste.out.count(QLatin1Char('\n')), 1);
}

// A folder stands for its .mes files, subfolders too; "-" for the paths on standard input,
// however many (more than a command line takes).
void tst_Bibliothekskommandos::ordnerUndStandardeingabe()
{
    TestHome home;
    const QString ordner = home.file(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(ordner + QStringLiteral("/2019/Mai")));
    QStringList pfade;
    const auto schreiben = [&](const QString &name, const QByteArray &bytes) {
        const QString pfad = QDir(ordner).filePath(name);
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        pfade.append(pfad);
    };
    // Three series at three folder levels, one with an upper-case extension, plus a .txt file that
    // must be passed over.
    for (const char *name : {"a.mes", "2019/b.mes", "2019/Mai/C.MES"})
        schreiben(QString::fromLatin1(name), mesMit(QString::fromLatin1(name), QStringLiteral("T"),
                                                    {QStringLiteral("1"), QStringLiteral("2")}));
    schreiben(QStringLiteral("2019/notiz.txt"), "keine Messdatei\r\n");
    const QString bib = home.file(QStringLiteral("bib.sqlite"));
    const Lauf add = run({QStringLiteral("--library-add"), ordner}, bib);
    QCOMPARE(add.code, 0);
    // The .txt file causes no error. The order follows byte order: "2019/…" comes before "a.mes"
    // ('2' < 'a') and "Mai/C.MES" before "b.mes" ('M' < 'b'), so IDs 1 to 3 go to C, b and a.
    QCOMPARE(add.err, QString());
    // Sorted as paths (upper case first): C.MES, b.mes, a.mes.
    QCOMPARE(add.out, QStringLiteral("1\t%1\n2\t%2\n3\t%3\n").arg(pfade[2], pfade[1], pfade[0]));

    // From standard input: one path a line, CR LF too, empty lines left out.
    const QString neu = home.file(QStringLiteral("neu.mes"));
    {
        QFile f(neu);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mesMit(QStringLiteral("Neu"), QStringLiteral("T"),
                       {QStringLiteral("3"), QStringLiteral("4")}));
    }
    // a.mes again, an empty line, neu.mes ended by CR LF, and a missing file on the last line with
    // no newline.
    const QByteArray eingabe = QFile::encodeName(pfade[0]) + "\n\n" + QFile::encodeName(neu) +
                               "\r\n" + QFile::encodeName(home.file(QStringLiteral("fehlt.mes")));
    const Lauf stdin = run({QStringLiteral("--library-add"), QStringLiteral("-")}, bib, eingabe);
    QCOMPARE(stdin.code, 1);
    // a.mes keeps its ID 3, neu.mes gets 4, and the missing file makes the exit code 1.
    QCOMPARE(stdin.out, QStringLiteral("3\t%1\n4\t%2\n").arg(pfade[0], neu));
    QVERIFY2(stdin.err.contains(QStringLiteral("es gibt sie nicht")), qPrintable(stdin.err));
    // No progress line when standard error is no terminal.
    QVERIFY(!stdin.err.contains(QLatin1Char('\r')));
}

// On a terminal a progress line, rewritten in place; a message clears it first.
void tst_Bibliothekskommandos::fortschrittFuerDasTerminal()
{
    TestHome home;
    // Opened directly: hinzufuegen is called in this process, writing to QTextStreams and reading
    // its paths from a buffer.
    Bibliothek b;
    QVERIFY(b.oeffnen(home.file(QStringLiteral("bib.sqlite"))));
    QByteArray pfade;
    for (int i = 0; i < 3; ++i) {
        const QString pfad = home.file(QStringLiteral("r%1.mes").arg(i));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // r1.mes is empty and refused; r0 and r2 are stored, hence two lines on out.
        f.write(i == 1 ? QByteArray()
                       : mesMit(QStringLiteral("K"), QStringLiteral("T"),
                                {QStringLiteral("1"), QStringLiteral("2")}));
        pfade += QFile::encodeName(pfad) + '\n';
    }
    QBuffer eingabe(&pfade);
    QVERIFY(eingabe.open(QIODevice::ReadOnly));
    QString out, err;
    QTextStream o(&out), e(&err);
    // With true as its last argument hinzufuegen writes the terminal progress checked below,
    // although err is no terminal.
    QCOMPARE(Bibliothekskommandos::hinzufuegen(b, {QStringLiteral("-")}, o, e, &eingabe, true), 1);
    QCOMPARE(out.count(QLatin1Char('\n')), 2);
    // "\r" returns to the line start and ESC [K clears the line, so each progress state overwrites
    // the one before; the first says 0 of 3 files.
    QVERIFY2(err.startsWith(QStringLiteral("\r\x1b[KBibliothek: 0 von 3 Dateien, 0 nicht "
                                           "übernommen")),
             qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("\r\x1b[KDie Datei „%1“ wird nicht")
                              .arg(home.file(QStringLiteral("r1.mes")))),
             qPrintable(err));
    // The final state, written after the message, counts 3 of 3 with one not taken and closes the
    // line.
    QVERIFY2(err.endsWith(QStringLiteral("\r\x1b[KBibliothek: 3 von 3 Dateien, 1 nicht "
                                         "übernommen\n")),
             qPrintable(err));
}

void tst_Bibliothekskommandos::suche()
{
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(bib, m_pg, backend, m_home.file(QStringLiteral("suche.sqlite")));
    QCOMPARE(run({QStringLiteral("--library-add"), fixture("kopf_aus_dialog.mes"),
                  fixture("nur_messwerte.mes")},
                 bib)
                 .code,
             0);
    // The lower-case "müller" matches a header field of the first fixture only.
    const Lauf l = run(
        {QStringLiteral("--library-list"), QStringLiteral("--search"), QStringLiteral("müller")},
        bib);
    QCOMPARE(l.code, 0);
    QCOMPARE(l.out.count(QLatin1Char('\n')), 1);
    QVERIFY(l.out.startsWith(QStringLiteral("1\t")));
    // Quotes and SQL keywords are taken as search text: a term that would match every row if it
    // became part of the query finds nothing.
    QCOMPARE(run({QStringLiteral("--library-list"), QStringLiteral("--search"),
                  QStringLiteral("' OR 1=1 --")},
                 bib)
                 .out,
             QString());
}

void tst_Bibliothekskommandos::berichtWieDatei_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QStringList>("zusatz");
    for (const char *backend : {"sqlite", "postgresql"}) {
        // Adds a row named "backend: name" and fills its backend column; the caller appends the
        // other two columns.
        const auto zeile = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        zeile("Bericht") << fixture("kopf_aus_dialog.mes") << QStringList();
        zeile("unit_mm") << fixture("einheit_mm.mes") << QStringList();
        // Met (exit 0): 10, 25,5 and 8 µm all at or above 8.
        zeile("Norm") << fixture("kopf_aus_dialog.mes")
                      << QStringList{QStringLiteral("--norm"), QStringLiteral("imo"),
                                     QStringLiteral("--soll"), QStringLiteral("8")};
        // The CSV rows give a placeholder that berichtWieDatei replaces with a real output path.
        zeile("CSV") << fixture("kopf_aus_dialog.mes")
                     << QStringList{QStringLiteral("--csv"), QStringLiteral("AUS.csv")};
    }
}

void tst_Bibliothekskommandos::berichtWieDatei()
{
    QFETCH(QString, datei);
    QFETCH(QStringList, zusatz);
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(bib, m_pg, backend, m_home.file(QStringLiteral("bericht.sqlite")));
    const Lauf add = run({QStringLiteral("--library-add"), datei}, bib);
    QCOMPARE(add.code, 0);
    // The ID is the first tab field of the add output.
    const QString id = add.out.section(QLatin1Char('\t'), 0, 0);
    QStringList ausDatei = zusatz, ausBibliothek = zusatz;
    // CSV rows swap the AUS.csv placeholder for two separate output files, so the report from the
    // file and the report from @ID can be compared byte by byte; a stale file from an earlier row
    // could hide a missing one.
    const int csv = zusatz.indexOf(QStringLiteral("AUS.csv"));
    if (csv >= 0) {
        ausDatei[csv] = m_home.file(QStringLiteral("datei.csv"));
        ausBibliothek[csv] = m_home.file(QStringLiteral("bibliothek.csv"));
        // None left from an earlier row.
        QFile::remove(ausDatei[csv]);
        QFile::remove(ausBibliothek[csv]);
    }
    const Lauf a = run(QStringList{QStringLiteral("--report"), datei} + ausDatei, bib);
    const Lauf b =
        run(QStringList{QStringLiteral("--report"), QLatin1Char('@') + id} + ausBibliothek, bib);
    QCOMPARE(a.code, 0);
    QCOMPARE(b.code, 0);
    // The report for @ID prints exactly what the report for the file prints.
    QCOMPARE(b.out, a.out);
    QCOMPARE(a.err, QString());
    QCOMPARE(b.err, QString());
    if (csv >= 0) {
        // Both tables hold the series as the file gives it.
        const QByteArray tabelle =
            TestHome::readFile(QStringLiteral(QUIRA_KOMMANDOZEILE_FIXTURES "/kopf_aus_dialog.csv"));
        // The reference table holds reading 1 as 10,0, so the comparisons below check real
        // content.
        QVERIFY(tabelle.contains("1;10,0;"));
        QCOMPARE(TestHome::readFile(ausDatei[csv]), tabelle);
        QCOMPARE(TestHome::readFile(ausBibliothek[csv]), tabelle);
    } else {
        // Without CSV the report must list its readings, which start with "1: ".
        QVERIFY(a.out.contains(QStringLiteral("\n1: ")));
    }
}

void tst_Bibliothekskommandos::unbekannteId_data()
{
    QTest::addColumn<QString>("verweis");
    // An unknown number, a non-number and a bare "@": each is a reference not in the library.
    QTest::newRow("keine solche") << QStringLiteral("@999");
    QTest::newRow("keine Zahl") << QStringLiteral("@abc");
    QTest::newRow("leer") << QStringLiteral("@");
}

void tst_Bibliothekskommandos::unbekannteId()
{
    QFETCH(QString, verweis);
    const Lauf l =
        run({QStringLiteral("--report"), verweis}, m_home.file(QStringLiteral("leer.sqlite")));
    // Exit 1, no report, and the message quotes the reference as it was given.
    QCOMPARE(l.code, 1);
    QCOMPARE(l.out, QString());
    QVERIFY2(l.err.contains(QStringLiteral("„%1“ ist nicht in der Bibliothek").arg(verweis)),
             qPrintable(l.err));
}

void tst_Bibliothekskommandos::schlechteBibliothek()
{
    const QString kaputt = m_home.file(QStringLiteral("kaputt.sqlite"));
    {
        QFile f(kaputt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("das ist keine Datenbank\n");
    }
    for (const QStringList &args :
         {QStringList{QStringLiteral("--library-list")},
          QStringList{QStringLiteral("--library-add"), fixture("kopf_aus_dialog.mes")},
          QStringList{QStringLiteral("--report"), QStringLiteral("@1")}}) {
        // Passed with --library here; run without a library argument leaves QUIRA8_LIBRARY unset.
        const Lauf l = run(args + QStringList{QStringLiteral("--library"), kaputt});
        QCOMPARE(l.code, 1);
        QVERIFY2(l.err.contains(kaputt), qPrintable(l.err));
        // A command ends here: nothing goes on without the library.
        QVERIFY2(!l.err.contains(QStringLiteral("ohne Bibliothek")), qPrintable(l.err));
        // The text file keeps its exact bytes: no command turns it into a database.
        QCOMPARE(TestHome::readFile(kaputt), QByteArray("das ist keine Datenbank\n"));
    }
}

void tst_Bibliothekskommandos::aufruf_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row is a call the program rejects as wrong usage: exit 2 and the usage text.
    QTest::newRow("add ohne Datei") << QStringList{QStringLiteral("--library-add")};
    QTest::newRow("list mit Datei")
        << QStringList{QStringLiteral("--library-list"), QStringLiteral("x.mes")};
    QTest::newRow("beides") << QStringList{
        QStringLiteral("--library-list"), QStringLiteral("--library-add"), QStringLiteral("x.mes")};
    QTest::newRow("search ohne list")
        << QStringList{QStringLiteral("--report"), fixture("kopf_aus_dialog.mes"),
                       QStringLiteral("--search"), QStringLiteral("x")};
}

void tst_Bibliothekskommandos::aufruf()
{
    QFETCH(QStringList, args);
    const Lauf l = run(args, m_home.file(QStringLiteral("aufruf.sqlite")));
    QCOMPARE(l.code, 2);
    QVERIFY(l.err.contains(QStringLiteral("Aufruf:")));
}

void tst_Bibliothekskommandos::zweiSchreiber()
{
    QFETCH(QString, backend);
    TestHome home;
    PG_BIBLIOTHEK(bib, m_pg, backend, home.file(QStringLiteral("zwei.sqlite")));
    // Two instances, each with 40 series of its own, into one library (empty at first, so
    // both create the schema at the same moment too).
    constexpr int kJe = 40;
    // Files r<w>_<i>.mes with customer "Schreiber w"; each process gets its own 40.
    QStringList dateien[2];
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kJe; ++i) {
            const QString pfad = home.file(QStringLiteral("r%1_%2.mes").arg(w).arg(i));
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(mesMit(QStringLiteral("Schreiber %1").arg(w), QStringLiteral("Reihe %1").arg(i),
                           {QStringLiteral("%1,5").arg(10 + i), QStringLiteral("9")}));
            dateien[w].append(pfad);
        }
    // Both processes are started before either is waited for, so they run at the same time.
    QProcess p[2];
    for (int w = 0; w < 2; ++w) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIRA8_LIBRARY"), bib);
        // The library reaches both processes through the environment, with the offscreen platform.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p[w].setProcessEnvironment(env);
        p[w].start(QStringLiteral(QUIRA8_BINARY),
                   QStringList{QStringLiteral("--library-add")} + dateien[w] +
                       QStringList{QStringLiteral("--home"), m_home.path()});
    }
    QSet<QString> ids;
    for (int w = 0; w < 2; ++w) {
        // Each process gets up to two minutes; its standard error is shown if its exit code is not
        // 0.
        QVERIFY(p[w].waitForFinished(120000));
        const QString err = QString::fromUtf8(p[w].readAllStandardError());
        QVERIFY2(p[w].exitCode() == 0, qPrintable(err));
        const QStringList zeilen = QString::fromUtf8(p[w].readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(zeilen.size(), kJe);
        for (const QString &z : zeilen)
            ids.insert(z.section(QLatin1Char('\t'), 0, 0));
    }
    // 80 distinct IDs: no ID was handed to both writers.
    QCOMPARE(ids.size(), 2 * kJe);
    const Lauf liste = run({QStringLiteral("--library-list")}, bib);
    QCOMPARE(liste.code, 0);
    QCOMPARE(liste.out.count(QLatin1Char('\n')), 2 * kJe);
}

void tst_Bibliothekskommandos::angehaltenerServer()
{
    // PostgreSQL only; bib is a server address whose last path part is the database name.
    PG_BIBLIOTHEK(bib, m_pg, QStringLiteral("postgresql"), QString());
    QCOMPARE(run({QStringLiteral("--library-add"), fixture("kopf_aus_dialog.mes")}, bib).code, 0);
    // With the server stopped, every command has to fail by itself within 15 s.
    QVERIFY2(m_pg.anhalten(), qPrintable(m_pg.fehler()));
    const QString db = bib.section(QLatin1Char('/'), -1);
    for (const QStringList &args :
         {QStringList{QStringLiteral("--library-list")},
          QStringList{QStringLiteral("--library-add"), fixture("einheit_mm.mes")},
          QStringList{QStringLiteral("--report"), QStringLiteral("@1")}}) {
        QElapsedTimer t;
        t.start();
        const Lauf l = run(args, bib);
        QVERIFY(t.elapsed() < 15000);
        QCOMPARE(l.code, 1);
        QCOMPARE(l.out, QString());
        // The message names the server as host:port/database and says it cannot be reached.
        for (const QString &teil :
             {QStringLiteral("Server „127.0.0.1:%1/%2“").arg(m_pg.port()).arg(db),
              QStringLiteral("nicht erreichbar")})
            QVERIFY2(l.err.contains(teil), qPrintable(l.err));
        // The password appears neither as it is nor percent-encoded.
        QVERIFY(!l.err.contains(QLatin1String(PgTestServer::kPasswort)));
        QVERIFY(!l.err.contains(QUrl::toPercentEncoding(QLatin1String(PgTestServer::kPasswort))));
    }
    // After the restart the one series stored before the stop is listed again.
    QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
    const Lauf l = run({QStringLiteral("--library-list")}, bib);
    QCOMPARE(l.code, 0);
    QCOMPARE(l.out.count(QLatin1Char('\n')), 1);
}

void tst_Bibliothekskommandos::serverEndetWaehrendAdd()
{
    PG_BIBLIOTHEK(bib, m_pg, QStringLiteral("postgresql"), QString());
    TestHome home;
    QStringList dateien;
    // 400 series, so the run is still going when the server stops.
    for (int i = 1; i <= 400; ++i) {
        dateien.append(home.file(QStringLiteral("r%1.mes").arg(i)));
        QVERIFY(schreiben(dateien.last(), reihe(i)));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUIRA8_LIBRARY"), bib);
    p.setProcessEnvironment(env);
    p.start(m_programm, QStringList{QStringLiteral("--library-add")} + dateien +
                            QStringList{QStringLiteral("--home"), home.path()});
    // Stopped once the first series are in.
    QVERIFY(p.waitForStarted(30000));
    // Polls until the program has printed an ID line or ended; it must still be running, so the
    // stop hits it mid-run.
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.state() != QProcess::Running, 60000);
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY2(m_pg.anhalten(), qPrintable(m_pg.fehler()));
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The server is restarted before the checks, since a failed QCOMPARE returns at once and would
    // leave it stopped for the tests that follow.
    QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
    QCOMPARE(p.exitCode(), 1);
    // Fewer than 400 IDs: not every file was reported as stored.
    QVERIFY(out.count(QLatin1Char('\n')) < 400);
    // One German sentence about the server, no notice of the server's own, no word of Qt's.
    QVERIFY2(err.contains(QStringLiteral("Server")) && err.contains(QStringLiteral("beendet")),
             qPrintable(err));
    QVERIFY2(englischImText(err).isEmpty(), qPrintable(err));
    // The library is named in exactly one sentence.
    QCOMPARE(err.count(QStringLiteral("Die Bibliothek")), 1);
    QVERIFY2(!err.contains(QStringLiteral("ohne Bibliothek")), qPrintable(err));
}

void tst_Bibliothekskommandos::jedeListeIdBerichtet()
{
    QFETCH(QString, backend);
    TestHome home;
    PG_BIBLIOTHEK(bib, m_pg, backend, home.file(QStringLiteral("b.sqlite")));
    // A header with customer "Abgebrochen" and the date 09.10.2026; werte are three readings.
    const QString kopf = QStringLiteral("Kunde  :Abgebrochen\r\nTitel  :\r\nLos-Nr.:\r\n"
                                        "Prüfer :\r\nDatum  :09.10.2026\r\nFirma  :\r\n"
                                        "Min.Toleranz:\r\nMax.Toleranz:\r\n\r\n\r\n");
    const QStringList werte = {QStringLiteral("1: 12,5 µm  FE"), QStringLiteral("2: 13,5 µm  FE"),
                               QStringLiteral("3: 15,5 µm  FE")};
    {
        // A run cut off before the program started again, and an empty series.
        Bibliothek b;
        QVERIFY2(b.oeffnen(bib), qPrintable(b.fehler()));
        // A journal is started and given the three readings, then a journal_pid is set on it
        // through SQL.
        const auto id = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, kopf, false);
        QVERIFY(b.journalErsetzen(*id, werte));
        QSqlQuery q(QSqlDatabase::database(b.verbindung()));
        // At this point the journal is the only row, so only it changes.
        QVERIFY(q.exec(QStringLiteral("UPDATE reihen SET journal_pid = 999999999")));
        // An empty series stored as if from a file whose path is leer.mes.
        QVERIFY(b.einfuegen(Reihendaten::ausMes(QByteArray()), Bibliothek::herkunftDatei(), {},
                            home.file(QStringLiteral("leer.mes"))));
    }
    // The files the two IDs must report like: the journal's text as Reihendaten builds it, and an
    // empty file.
    QVERIFY(schreiben(home.file(QStringLiteral("Messreihe.mes")),
                      Reihendaten::ausEintraegen(kopf, false, werte).mes));
    QVERIFY(schreiben(home.file(QStringLiteral("leer.mes")), QByteArray()));
    const Lauf liste = run({QStringLiteral("--library-list")}, bib);
    QCOMPARE(liste.code, 0);
    const QStringList zeilen = liste.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(zeilen.size(), 2);
    // The journal with its readings' count, unit and mean, and the date of its header.
    const QStringList j = zeilen.at(0).split(QLatin1Char('\t'));
    QCOMPARE(j.at(2), QStringLiteral("Abgebrochen"));
    // From field 5: three readings, unit µm, mean (12,5 + 13,5 + 15,5) / 3 = 13,833…, shown as
    // 13,83, and 09.10.2026 as 2026-10-09.
    QCOMPARE(j.mid(5), (QStringList{QStringLiteral("3"), QStringLiteral("µm"),
                                    QStringLiteral("13,83"), QStringLiteral("2026-10-09")}));
    // Each ID reports as its file does.
    for (const QString &zeile : zeilen) {
        const QString id = zeile.section(QLatin1Char('\t'), 0, 0);
        // The journal's line reports like Messreihe.mes, the other ID like leer.mes.
        const QString datei =
            home.file(id == j.at(0) ? QStringLiteral("Messreihe.mes") : QStringLiteral("leer.mes"));
        const Lauf ausBib = run({QStringLiteral("--report"), QLatin1Char('@') + id}, bib);
        const Lauf ausDatei = run({QStringLiteral("--report"), datei}, bib);
        QVERIFY2(!ausBib.err.contains(QStringLiteral("nicht in der Bibliothek")),
                 qPrintable(ausBib.err));
        // Output, errors and exit code equal whatever the file gives, a failure included.
        QCOMPARE(ausBib.out, ausDatei.out);
        QCOMPARE(ausBib.err, ausDatei.err);
        QCOMPARE(ausBib.code, ausDatei.code);
    }
}

void tst_Bibliothekskommandos::pflege()
{
    QFETCH(QString, backend);
    TestHome home;
    PG_BIBLIOTHEK(bib, m_pg, backend, home.file(QStringLiteral("b.sqlite")));
    // Two series from the template, so check and backup both count 2.
    QCOMPARE(run({QStringLiteral("--library-add"), m_vorlage.filePath(QStringLiteral("r001.mes")),
                  m_vorlage.filePath(QStringLiteral("r002.mes"))},
                 bib)
                 .code,
             0);
    const Lauf check = run({QStringLiteral("--library-check")}, bib);
    QCOMPARE(check.code, 0);
    QCOMPARE(check.err, QString());
    QVERIFY2(check.out.contains(QStringLiteral("in Ordnung (2 Messreihen geprüft)")),
             qPrintable(check.out));
    const QString kopie = home.file(QStringLiteral("kopie.sqlite"));
    const Lauf backup = run({QStringLiteral("--library-backup"), kopie}, bib);
    // With PostgreSQL the backup is refused with a pointer to pg_dump, and no file is made.
    if (backend == QLatin1String("postgresql")) {
        // The server's own tool does that.
        QCOMPARE(backup.code, 1);
        QCOMPARE(backup.out, QString());
        QVERIFY2(backup.err.contains(QStringLiteral("pg_dump")), qPrintable(backup.err));
        QVERIFY(!QFileInfo::exists(kopie));
        return;
    }
    // With SQLite the backup succeeds and counts the two series.
    QCOMPARE(backup.code, 0);
    QCOMPARE(backup.err, QString());
    QVERIFY2(backup.out.contains(QStringLiteral("(2 Messreihen)")), qPrintable(backup.out));
    // The copy is a library of its own with the same series.
    QCOMPARE(run({QStringLiteral("--library-list")}, kopie).out,
             run({QStringLiteral("--library-list")}, bib).out);
    // Never over a file.
    const Lauf nochmal = run({QStringLiteral("--library-backup"), kopie}, bib);
    // A second backup onto the now existing copy fails and says it overwrites no file.
    QCOMPARE(nochmal.code, 1);
    QVERIFY2(nochmal.err.contains(QStringLiteral("überschreibt keine Datei")),
             qPrintable(nochmal.err));
}

// A password in --library can be read in the process list by every user: said once, with
// the way out. A malformed address shows nothing of it.
void tst_Bibliothekskommandos::passwortAufDerKommandozeile()
{
    PG_BIBLIOTHEK(bib, m_pg, QStringLiteral("postgresql"), QString());
    // Counts the warning sentence on standard error.
    const auto warnungen = [](const Lauf &l) {
        return l.err.count(QStringLiteral("in der Prozessliste sichtbar"));
    };
    // The address with its password passed by --library gives exactly one warning, naming
    // ~/.pgpass and PGPASSFILE.
    const Lauf mit = run({QStringLiteral("--library-list"), QStringLiteral("--library"), bib});
    QCOMPARE(mit.code, 0);
    QCOMPARE(warnungen(mit), 1);
    for (const char *teil : {"~/.pgpass", "PGPASSFILE"})
        QVERIFY2(mit.err.contains(QLatin1String(teil)), qPrintable(mit.err));
    // Without a password, or from the environment (not in the process list): no word.
    const QString ohne = m_pg.url(bib.section(QLatin1Char('/'), -1), false);
    QCOMPARE(warnungen(run({QStringLiteral("--library-list"), QStringLiteral("--library"), ohne})),
             0);
    // Through QUIRA8_LIBRARY the password is not on the command line: standard error stays empty.
    QCOMPARE(run({QStringLiteral("--library-list")}, bib).err, QString());

    const Lauf kaputt =
        run({QStringLiteral("--library-list"), QStringLiteral("--library"),
             QStringLiteral("postgresql://quira:ab/Streng-Geheim@127.0.0.1:1/archiv")});
    // The malformed address fails with exit 1, still warns once, and is shown only up to the user
    // name, cut with an ellipsis.
    QCOMPARE(kaputt.code, 1);
    QCOMPARE(warnungen(kaputt), 1);
    QVERIFY2(kaputt.err.contains(QStringLiteral("„postgresql://quira…“")), qPrintable(kaputt.err));
    // None of the password's parts, nor the host or the database name, appear in the message.
    for (const char *teil : {"Streng", "Geheim", "127.0.0.1", "archiv"})
        QVERIFY2(!kaputt.err.contains(QLatin1String(teil)), qPrintable(kaputt.err));
}

QTEST_GUILESS_MAIN(tst_Bibliothekskommandos)
#include "tst_Bibliothekskommandos.moc"
