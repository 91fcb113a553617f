#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "PrintStreamInstrument.h"
#include "SimInstrument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

class tst_PrintStreamInstrument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printoutBytes()
    {
        SimOptions o;
        o.lines = {QStringLiteral("  1:    12.5 µm  FE"), QStringLiteral("Mean: 12.5")};
        QCOMPARE(PrintStreamInstrument(o).printout(),
                 QByteArray("  1:    12.5 \xB5m  FE\r\nMean: 12.5\r\nEnd\r\n"));
        QVERIFY(PrintStreamInstrument(SimOptions{}).printout().endsWith("End\r\n"));
    }

    void registryKnowsIt()
    {
        const auto *e = SimInstrumentRegistry::find(QStringLiteral("print-stream"));
        QVERIFY(e);
        QCOMPARE(e->defaultBaud, 1200);
        QVERIFY(!SimInstrumentRegistry::find(QStringLiteral("nothing")));
    }

    // Each opening of the port gets one printout at 1200 baud.
    void printsWhenThePortOpens()
    {
        QTemporaryDir dir;
        SimOptions o;
        o.delayMs = 0;
        o.lines = {QStringLiteral("  1:    12.5 µm  FE"), QStringLiteral("  2:    13.0 µm  FE")};
        InstrumentSimulator sim;
        sim.setPacing(InstrumentSimulator::bytesPerSecond(1200));
        sim.setInstrument(std::make_unique<PrintStreamInstrument>(o));
        QVERIFY(sim.open(dir.filePath(QStringLiteral("com5"))));
        MSComm link;
        PortMap map;
        map.setDevice(5, sim.portPath());
        link.setPortMap(map);
        QVERIFY(link.setCommPort(5));
        QVERIFY(link.setSettings(QStringLiteral("1200,n,8,1")));
        const QString expected =
            QStringLiteral("  1:    12.5 µm  FE\r\n  2:    13.0 µm  FE\r\nEnd\r\n");
        for (int round = 0; round < 2; ++round) {
            QVERIFY(link.setPortOpen(true));
            QString got;
            QElapsedTimer t;
            t.start();
            while (!got.contains(QStringLiteral("End\r\n")) && t.elapsed() < 20000) {
                QCoreApplication::processEvents();
                link.WarteAufEmpfang(10);
                got += link.Input();
            }
            QCOMPARE(got, expected);
            link.setPortOpen(false);
            QVERIFY(sim.waitForProgramConnected(false, 5000));
        }
    }
};

QTEST_GUILESS_MAIN(tst_PrintStreamInstrument)
#include "tst_PrintStreamInstrument.moc"
