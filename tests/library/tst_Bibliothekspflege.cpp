#include "Bibliothek.h"
#include "Englisch.h"
#include "MesText.h"
#include "PgTestServer.h"
#include "ProgramFolder.h"
#include "Reihendaten.h"
#include "TestHome.h"

#include <QtTest>

#include <atomic>
#include <thread>

// A library checked as a whole, and copied while other instances go on writing to it.
class tst_Bibliothekspflege : public QObject {
    Q_OBJECT
    PgTestServer m_pg;
    TestHome m_home;

private Q_SLOTS:
    void initTestCase() { ProgramFolder::init(m_home.path()); }
    void pruefen_data() { pgBackends(); }
    void pruefen();
    void sichernWaehrendGeschrieben();
    void sichernNichtUeber_data();
    void sichernNichtUeber();
    void serverSichertPgDump();
};

void tst_Bibliothekspflege::pruefen()
{
    QFETCH(QString, backend);
    TestHome home;
    PG_BIBLIOTHEK(ort, m_pg, backend, home.file(QStringLiteral("b.sqlite")));
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort), qPrintable(b.fehler()));
    QCOMPARE(b.pruefen(), 0);
    for (int i = 0; i < 5; ++i)
        QVERIFY(b.einfuegen(Reihendaten::ausMes(mesMit(QStringLiteral("K%1").arg(i),
                                                       QStringLiteral("T"), {QStringLiteral("1")})),
                            Bibliothek::herkunftImport(), {}, {}));
    // A run going on: its journal holds no file yet.
    const auto j = b.journalBeginnen(Bibliothek::herkunftOnline(), {}, {}, false);
    QVERIFY(b.journalEintrag(*j, 0, QStringLiteral("1: 1,5 µm  FE")));
    QCOMPARE(b.pruefen(), 6);
    QVERIFY(!b.fehlgeschlagen());
}

void tst_Bibliothekspflege::sichernWaehrendGeschrieben()
{
    TestHome home;
    const QString pfad = home.file(QStringLiteral("b.sqlite"));
    const Reihendaten d = Reihendaten::ausMes(
        mesMit(QStringLiteral("K"), QString(500, QLatin1Char('t')), {QStringLiteral("1")}));
    {
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        for (int i = 0; i < 200; ++i)
            QVERIFY(b.einfuegen(d, Bibliothek::herkunftImport(), {}, {}));
    }
    // Another instance stores series one after the other all the while.
    std::atomic<bool> ende{false};
    std::atomic<int> gespeichert{0};
    std::thread schreiber([&] {
        Bibliothek b;
        if (!b.oeffnen(pfad))
            return;
        while (!ende && gespeichert < 5000)
            if (b.einfuegen(d, Bibliothek::herkunftImport(), {}, {}))
                ++gespeichert;
    });
    while (gespeichert < 20)
        QThread::yieldCurrentThread();
    Bibliothek b;
    QVERIFY(b.oeffnen(pfad, Bibliothek::Zugriff::Lesen));
    const QString ziel = home.file(QStringLiteral("sicherung/b-kopie.sqlite"));
    QVERIFY(QDir().mkpath(home.file(QStringLiteral("sicherung"))));
    const std::optional<qint64> kopiert = b.sichern(ziel);
    ende = true;
    schreiber.join();
    QVERIFY2(kopiert, qPrintable(b.fehler()));
    // One moment of the library: its first series, without a gap, and sound.
    Bibliothek kopie;
    QVERIFY2(kopie.oeffnen(ziel, Bibliothek::Zugriff::Lesen), qPrintable(kopie.fehler()));
    const QList<qint64> ids = kopie.ids(Bibliothek::Suche{});
    QCOMPARE(ids.size(), *kopiert);
    QCOMPARE(ids, b.ids(Bibliothek::Suche{}).mid(0, ids.size()));
    QVERIFY(ids.size() >= 220);
    QCOMPARE(kopie.pruefen(), *kopiert);
    kopie.schliessen();
    // Written under another name first: none of it is left.
    QCOMPARE(QDir(home.file(QStringLiteral("sicherung"))).entryList(QDir::Files),
             QStringList{QStringLiteral("b-kopie.sqlite")});
}

void tst_Bibliothekspflege::sichernNichtUeber_data()
{
    QTest::addColumn<QString>("ziel");
    QTest::addColumn<QString>("grund");
    QTest::newRow("gibt es schon") << "da.sqlite"
                                   << "überschreibt keine Datei";
    QTest::newRow("die Bibliothek selbst") << "b.sqlite"
                                           << "überschreibt keine Datei";
    QTest::newRow("Ordner fehlt") << "fehlt/b.sqlite"
                                  << "kann nicht geschrieben werden";
}

void tst_Bibliothekspflege::sichernNichtUeber()
{
    QFETCH(QString, ziel);
    QFETCH(QString, grund);
    TestHome home;
    Bibliothek b;
    QVERIFY(b.oeffnen(home.file(QStringLiteral("b.sqlite"))));
    QVERIFY(b.einfuegen(Reihendaten(), Bibliothek::herkunftImport(), {}, {}));
    {
        QFile f(home.file(QStringLiteral("da.sqlite")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Sicherung von gestern");
    }
    const QByteArray vorher = TestHome::readFile(home.file(ziel));
    QVERIFY(!b.sichern(home.file(ziel)));
    QVERIFY2(b.fehler().contains(grund), qPrintable(b.fehler()));
    QCOMPARE(TestHome::readFile(home.file(ziel)), vorher);
    QCOMPARE(b.anzahl(), 1);
}

void tst_Bibliothekspflege::serverSichertPgDump()
{
    TestHome home;
    PG_BIBLIOTHEK(ort, m_pg, QStringLiteral("postgresql"), QString());
    Bibliothek b;
    QVERIFY2(b.oeffnen(ort, Bibliothek::Zugriff::Lesen), qPrintable(b.fehler()));
    QVERIFY(!b.sichern(home.file(QStringLiteral("kopie.sqlite"))));
    QVERIFY2(b.fehler().contains(QStringLiteral("pg_dump")), qPrintable(b.fehler()));
    QVERIFY(englischImText(b.fehler()).isEmpty());
    QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("kopie.sqlite"))));
}

QTEST_GUILESS_MAIN(tst_Bibliothekspflege)
#include "tst_Bibliothekspflege.moc"
