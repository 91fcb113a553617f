#include "Prozesskennung.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

// Whether the process that left a journal still runs: its id alone is not enough, since an id
// is given again once its process has ended, and every id again after a reboot.
class tst_Prozesskennung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eigene();
    void laeuft_data();
    void laeuft();
};

void tst_Prozesskennung::eigene()
{
    const Prozesskennung ich = Prozesskennung::eigene();
    QCOMPARE(ich.pid, QCoreApplication::applicationPid());
    QCOMPARE(ich.bootId.size(), 36); // a UUID
    QVERIFY(ich.startzeit > 0);
    QCOMPARE(Prozesskennung::startzeitVon(ich.pid), ich.startzeit);
    QVERIFY(ich.laeuft());
}

void tst_Prozesskennung::laeuft_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<bool>("laeuft");
    QTest::newRow("dieser Prozess") << "eigen" << true;
    QTest::newRow("beendeter Prozess") << "beendet" << false;
    QTest::newRow("Rechner neu gestartet") << "neustart" << false;
    QTest::newRow("Nummer an späteren Prozess vergeben") << "spaeter" << false;
    QTest::newRow("Prozess 1 ganz") << "init" << true;
    // Journals of an older program version know only the id.
    QTest::newRow("nur die Nummer, läuft") << "nurpid" << true;
    QTest::newRow("nur die Nummer, beendet") << "nurpidBeendet" << false;
}

void tst_Prozesskennung::laeuft()
{
    QFETCH(QString, art);
    QFETCH(bool, laeuft);
    Prozesskennung k = Prozesskennung::eigene();
    if (art == QLatin1String("beendet") || art == QLatin1String("nurpidBeendet")) {
        QProcess p;
        p.start(QStringLiteral("true"), {});
        QVERIFY(p.waitForStarted());
        k.pid = p.processId();
        QVERIFY(p.waitForFinished());
        QVERIFY(k.pid > 0);
        if (art == QLatin1String("nurpidBeendet")) {
            k.bootId.clear();
            k.startzeit = 0;
        }
    } else if (art == QLatin1String("neustart")) {
        k.bootId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    } else if (art == QLatin1String("spaeter")) {
        // This id, but the process that had it began earlier than the one that has it now.
        k.startzeit -= 1;
    } else if (art == QLatin1String("init")) {
        k.pid = 1;
        k.startzeit = Prozesskennung::startzeitVon(1).value_or(0);
        QVERIFY(k.startzeit > 0);
    } else if (art == QLatin1String("nurpid")) {
        k.pid = 1;
        k.bootId.clear();
        k.startzeit = 0;
    }
    QCOMPARE(k.laeuft(), laeuft);
}

QTEST_GUILESS_MAIN(tst_Prozesskennung)
#include "tst_Prozesskennung.moc"
