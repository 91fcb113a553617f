#include "Bibliothek.h"
#include "Bibliothekskommandos.h"
#include "MesText.h"
#include "PgTestServer.h"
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
    void passwortAufDerKommandozeile();

private:
    struct Lauf {
        int code = -1;
        QString out, err;
    };
    Lauf run(const QStringList &args, const QString &bibliothek = QString(),
             const QByteArray &eingabe = QByteArray());
    static QString fixture(const char *name)
    {
        return QStringLiteral(QUIRA_SERIES_FIXTURES "/") + QLatin1String(name);
    }
    TestHome m_home;
    PgTestServer m_pg;
};

tst_Bibliothekskommandos::Lauf tst_Bibliothekskommandos::run(const QStringList &args,
                                                             const QString &bibliothek,
                                                             const QByteArray &eingabe)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSFILE"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (bibliothek.isEmpty())
        env.remove(QStringLiteral("QUIRA8_LIBRARY"));
    else
        env.insert(QStringLiteral("QUIRA8_LIBRARY"), bibliothek);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUIRA8_BINARY),
            args + QStringList{QStringLiteral("--home"), m_home.path()});
    p.write(eingabe);
    p.closeWriteChannel();
    Lauf l;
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
    QCOMPARE(f.size(), 8);
    QCOMPARE(f.at(0), QStringLiteral("1"));
    QVERIFY(QDateTime::fromString(f.at(1), Qt::ISODate).isValid());
    QCOMPARE(f.at(2), QStringLiteral("Müller GmbH"));
    QCOMPARE(f.at(3), QStringLiteral("Lack"));
    QCOMPARE(f.at(4), QStringLiteral("L-7"));
    QCOMPARE(f.at(6), QStringLiteral("µm"));
    QVERIFY(f.at(7).contains(QLatin1Char(',')));
    QCOMPARE(l.at(1).split(QLatin1Char('\t')).at(6), QStringLiteral("mm"));
}

void tst_Bibliothekskommandos::nichtLesbareDatei()
{
    const QString bib = m_home.file(QStringLiteral("fehlt.sqlite"));
    const QString fehlt = m_home.file(QStringLiteral("gibtsnicht.mes"));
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
    const auto schreiben = [&](const QByteArray &bytes) {
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    QByteArray gut = mesMit(QStringLiteral("Kunde"), QStringLiteral("Titel"),
                            {QStringLiteral("11"), QStringLiteral("13"), QStringLiteral("12")});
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
    const Lauf add = run({QStringLiteral("--library-add"), pfad, gutPfad}, bib);
    QCOMPARE(add.code, 1);
    QCOMPARE(add.out, QStringLiteral("1\t") + gutPfad + QLatin1Char('\n'));
    QVERIFY2(
        add.err.startsWith(
            QStringLiteral("Die Datei „%1“ wird nicht in die Bibliothek übernommen: ").arg(pfad)),
        qPrintable(add.err));
    QVERIFY2(add.err.contains(grund), qPrintable(add.err));
    QCOMPARE(add.err.count(QLatin1Char('\n')), 1);
    const Lauf liste = run({QStringLiteral("--library-list")}, bib);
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
    for (const char *name : {"a.mes", "2019/b.mes", "2019/Mai/C.MES"})
        schreiben(QString::fromLatin1(name), mesMit(QString::fromLatin1(name), QStringLiteral("T"),
                                                    {QStringLiteral("1"), QStringLiteral("2")}));
    schreiben(QStringLiteral("2019/notiz.txt"), "keine Messdatei\r\n");
    const QString bib = home.file(QStringLiteral("bib.sqlite"));
    const Lauf add = run({QStringLiteral("--library-add"), ordner}, bib);
    QCOMPARE(add.code, 0);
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
    const QByteArray eingabe = QFile::encodeName(pfade[0]) + "\n\n" + QFile::encodeName(neu) +
                               "\r\n" + QFile::encodeName(home.file(QStringLiteral("fehlt.mes")));
    const Lauf stdin = run({QStringLiteral("--library-add"), QStringLiteral("-")}, bib, eingabe);
    QCOMPARE(stdin.code, 1);
    QCOMPARE(stdin.out, QStringLiteral("3\t%1\n4\t%2\n").arg(pfade[0], neu));
    QVERIFY2(stdin.err.contains(QStringLiteral("es gibt sie nicht")), qPrintable(stdin.err));
    // No progress line when standard error is no terminal.
    QVERIFY(!stdin.err.contains(QLatin1Char('\r')));
}

// On a terminal a progress line, rewritten in place; a message clears it first.
void tst_Bibliothekskommandos::fortschrittFuerDasTerminal()
{
    TestHome home;
    Bibliothek b;
    QVERIFY(b.oeffnen(home.file(QStringLiteral("bib.sqlite"))));
    QByteArray pfade;
    for (int i = 0; i < 3; ++i) {
        const QString pfad = home.file(QStringLiteral("r%1.mes").arg(i));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(i == 1 ? QByteArray()
                       : mesMit(QStringLiteral("K"), QStringLiteral("T"),
                                {QStringLiteral("1"), QStringLiteral("2")}));
        pfade += QFile::encodeName(pfad) + '\n';
    }
    QBuffer eingabe(&pfade);
    QVERIFY(eingabe.open(QIODevice::ReadOnly));
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(Bibliothekskommandos::hinzufuegen(b, {QStringLiteral("-")}, o, e, &eingabe, true), 1);
    QCOMPARE(out.count(QLatin1Char('\n')), 2);
    QVERIFY2(err.startsWith(QStringLiteral("\r\x1b[KBibliothek: 0 von 3 Dateien, 0 nicht "
                                           "übernommen")),
             qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("\r\x1b[KDie Datei „%1“ wird nicht")
                              .arg(home.file(QStringLiteral("r1.mes")))),
             qPrintable(err));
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
    const Lauf l = run(
        {QStringLiteral("--library-list"), QStringLiteral("--search"), QStringLiteral("müller")},
        bib);
    QCOMPARE(l.code, 0);
    QCOMPARE(l.out.count(QLatin1Char('\n')), 1);
    QVERIFY(l.out.startsWith(QStringLiteral("1\t")));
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
        const auto zeile = [backend](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", backend, name) << QString::fromLatin1(backend);
        };
        zeile("Bericht") << fixture("kopf_aus_dialog.mes") << QStringList();
        zeile("unit_mm") << fixture("einheit_mm.mes") << QStringList();
        zeile("Norm") << fixture("kopf_aus_dialog.mes")
                      << QStringList{QStringLiteral("--norm"), QStringLiteral("imo"),
                                     QStringLiteral("--soll"), QStringLiteral("10")};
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
    const QString id = add.out.section(QLatin1Char('\t'), 0, 0);
    QStringList ausDatei = zusatz, ausBibliothek = zusatz;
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
    QCOMPARE(b.out, a.out);
    QCOMPARE(a.err, QString());
    QCOMPARE(b.err, QString());
    if (csv >= 0) {
        // Both tables hold the series as the file gives it.
        const QByteArray tabelle =
            TestHome::readFile(QStringLiteral(QUIRA_KOMMANDOZEILE_FIXTURES "/kopf_aus_dialog.csv"));
        QVERIFY(tabelle.contains("1;10,0;"));
        QCOMPARE(TestHome::readFile(ausDatei[csv]), tabelle);
        QCOMPARE(TestHome::readFile(ausBibliothek[csv]), tabelle);
    } else {
        QVERIFY(a.out.contains(QStringLiteral("\n1: ")));
    }
}

void tst_Bibliothekskommandos::unbekannteId_data()
{
    QTest::addColumn<QString>("verweis");
    QTest::newRow("keine solche") << QStringLiteral("@999");
    QTest::newRow("keine Zahl") << QStringLiteral("@abc");
    QTest::newRow("leer") << QStringLiteral("@");
}

void tst_Bibliothekskommandos::unbekannteId()
{
    QFETCH(QString, verweis);
    const Lauf l =
        run({QStringLiteral("--report"), verweis}, m_home.file(QStringLiteral("leer.sqlite")));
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
        const Lauf l = run(args + QStringList{QStringLiteral("--library"), kaputt});
        QCOMPARE(l.code, 1);
        QVERIFY2(l.err.contains(kaputt), qPrintable(l.err));
        QCOMPARE(TestHome::readFile(kaputt), QByteArray("das ist keine Datenbank\n"));
    }
}

void tst_Bibliothekskommandos::aufruf_data()
{
    QTest::addColumn<QStringList>("args");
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
    QProcess p[2];
    for (int w = 0; w < 2; ++w) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIRA8_LIBRARY"), bib);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p[w].setProcessEnvironment(env);
        p[w].start(QStringLiteral(QUIRA8_BINARY),
                   QStringList{QStringLiteral("--library-add")} + dateien[w] +
                       QStringList{QStringLiteral("--home"), m_home.path()});
    }
    QSet<QString> ids;
    for (int w = 0; w < 2; ++w) {
        QVERIFY(p[w].waitForFinished(120000));
        const QString err = QString::fromUtf8(p[w].readAllStandardError());
        QVERIFY2(p[w].exitCode() == 0, qPrintable(err));
        const QStringList zeilen = QString::fromUtf8(p[w].readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(zeilen.size(), kJe);
        for (const QString &z : zeilen)
            ids.insert(z.section(QLatin1Char('\t'), 0, 0));
    }
    QCOMPARE(ids.size(), 2 * kJe);
    const Lauf liste = run({QStringLiteral("--library-list")}, bib);
    QCOMPARE(liste.code, 0);
    QCOMPARE(liste.out.count(QLatin1Char('\n')), 2 * kJe);
}

void tst_Bibliothekskommandos::angehaltenerServer()
{
    PG_BIBLIOTHEK(bib, m_pg, QStringLiteral("postgresql"), QString());
    QCOMPARE(run({QStringLiteral("--library-add"), fixture("kopf_aus_dialog.mes")}, bib).code, 0);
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
        for (const QString &teil :
             {QStringLiteral("Server „127.0.0.1:%1/%2“").arg(m_pg.port()).arg(db),
              QStringLiteral("nicht erreichbar")})
            QVERIFY2(l.err.contains(teil), qPrintable(l.err));
        QVERIFY(!l.err.contains(QLatin1String(PgTestServer::kPasswort)));
        QVERIFY(!l.err.contains(QUrl::toPercentEncoding(QLatin1String(PgTestServer::kPasswort))));
    }
    QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
    const Lauf l = run({QStringLiteral("--library-list")}, bib);
    QCOMPARE(l.code, 0);
    QCOMPARE(l.out.count(QLatin1Char('\n')), 1);
}

// A password in --library can be read in the process list by every user: said once, with
// the way out. A malformed address shows nothing of it.
void tst_Bibliothekskommandos::passwortAufDerKommandozeile()
{
    PG_BIBLIOTHEK(bib, m_pg, QStringLiteral("postgresql"), QString());
    const auto warnungen = [](const Lauf &l) {
        return l.err.count(QStringLiteral("in der Prozessliste sichtbar"));
    };
    const Lauf mit = run({QStringLiteral("--library-list"), QStringLiteral("--library"), bib});
    QCOMPARE(mit.code, 0);
    QCOMPARE(warnungen(mit), 1);
    for (const char *teil : {"~/.pgpass", "PGPASSFILE"})
        QVERIFY2(mit.err.contains(QLatin1String(teil)), qPrintable(mit.err));
    // Without a password, or from the environment (not in the process list): no word.
    const QString ohne = m_pg.url(bib.section(QLatin1Char('/'), -1), false);
    QCOMPARE(warnungen(run({QStringLiteral("--library-list"), QStringLiteral("--library"), ohne})),
             0);
    QCOMPARE(run({QStringLiteral("--library-list")}, bib).err, QString());

    const Lauf kaputt =
        run({QStringLiteral("--library-list"), QStringLiteral("--library"),
             QStringLiteral("postgresql://quira:ab/Streng-Geheim@127.0.0.1:1/archiv")});
    QCOMPARE(kaputt.code, 1);
    QCOMPARE(warnungen(kaputt), 1);
    QVERIFY2(kaputt.err.contains(QStringLiteral("„postgresql://quira…“")), qPrintable(kaputt.err));
    for (const char *teil : {"Streng", "Geheim", "127.0.0.1", "archiv"})
        QVERIFY2(!kaputt.err.contains(QLatin1String(teil)), qPrintable(kaputt.err));
}

QTEST_GUILESS_MAIN(tst_Bibliothekskommandos)
#include "tst_Bibliothekskommandos.moc"
