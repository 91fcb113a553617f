#include "Bibliothek.h"
#include "PgTestServer.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// The library from the command line, run as the program: --library-add, --library-list,
// --report @ID.
class tst_Bibliothekskommandos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hinzufuegenUndAuflisten_data() { pgBackends(); }
    void hinzufuegenUndAuflisten();
    void nichtLesbareDatei();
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

private:
    struct Lauf {
        int code = -1;
        QString out, err;
    };
    Lauf run(const QStringList &args, const QString &bibliothek = QString());
    static QString fixture(const char *name)
    {
        return QStringLiteral(QUIRA_SERIES_FIXTURES "/") + QLatin1String(name);
    }
    TestHome m_home;
    PgTestServer m_pg;
};

tst_Bibliothekskommandos::Lauf tst_Bibliothekskommandos::run(const QStringList &args,
                                                             const QString &bibliothek)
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
        // Met (exit 0): 10, 25,5 and 8 µm all at or above 8.
        zeile("Norm") << fixture("kopf_aus_dialog.mes")
                      << QStringList{QStringLiteral("--norm"), QStringLiteral("imo"),
                                     QStringLiteral("--soll"), QStringLiteral("8")};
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
    }
    const Lauf a = run(QStringList{QStringLiteral("--report"), datei} + ausDatei, bib);
    const Lauf b =
        run(QStringList{QStringLiteral("--report"), QLatin1Char('@') + id} + ausBibliothek, bib);
    QCOMPARE(a.code, 0);
    QCOMPARE(b.code, 0);
    QCOMPARE(b.out, a.out);
    QCOMPARE(b.err, a.err);
    if (csv >= 0)
        QCOMPARE(TestHome::readFile(ausBibliothek[csv]), TestHome::readFile(ausDatei[csv]));
    else
        QVERIFY(!a.out.isEmpty());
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
            f.write(Win1252::encode(QStringLiteral("Kunde  :Schreiber %1\r\nTitel  :Reihe %2\r\n"
                                                   "\r\n1: %3,5 µm  FE\r\n\r\n")
                                        .arg(w)
                                        .arg(i)
                                        .arg(10 + i)));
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

QTEST_GUILESS_MAIN(tst_Bibliothekskommandos)
#include "tst_Bibliothekskommandos.moc"
