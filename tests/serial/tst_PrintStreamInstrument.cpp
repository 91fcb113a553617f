#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "PrintStreamInstrument.h"
#include "SimInstrumentRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

class tst_PrintStreamInstrument : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    void openLink(MSComm &link, const InstrumentSimulator &sim, const QString &settings)
    {
        PortMap map;
        map.setDevice(5, sim.portPath());
        link.setPortMap(map);
        QVERIFY(link.setCommPort(5));
        QVERIFY(link.setSettings(settings));
        QVERIFY(link.setPortOpen(true));
    }
    // Reads until n bytes came.
    static QByteArray readBytes(MSComm &link, qsizetype n)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < 20000) {
            QCoreApplication::processEvents();
            link.WarteAufEmpfang(10);
            got += link.InputBytes();
        }
        return got;
    }
    static SimOptions twoLines()
    {
        SimOptions o;
        o.delayMs = 0;
        o.lines = {QStringLiteral("  1:    12.5 µm  FE"), QStringLiteral("  2:    13.0 µm  FE")};
        return o;
    }

private Q_SLOTS:
    void printoutBytes()
    {
        SimOptions o;
        o.lines = {QStringLiteral("  1:    12.5 µm  FE"), QStringLiteral("Mean: 12.5")};
        QCOMPARE(PrintStreamInstrument(o).printout(),
                 QByteArray("  1:    12.5 \xB5m  FE\r\nMean: 12.5\r\nEnd\r\n"));
        QVERIFY(PrintStreamInstrument(SimOptions{}).printout().endsWith("End\r\n"));
    }

    void line_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<QString>("line");
        QTest::newRow("its own") << 0 << 0 << 0 << "1200,n,8,1";
        QTest::newRow("7-bit printer port") << 0 << 7 << 2 << "1200,n,7,2";
        QTest::newRow("faster") << 9600 << 0 << 0 << "9600,n,8,1";
    }
    void line()
    {
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(QString, line);
        SimOptions o;
        o.baud = baud;
        o.dataBits = dataBits;
        o.stopBits = stopBits;
        QCOMPARE(PrintStreamInstrument(o).line().text(), line);
    }

    void registryKnowsIt()
    {
        const auto *e = SimInstrumentRegistry::find(QStringLiteral("print-stream"));
        QVERIFY(e);
        QCOMPARE(e->create(SimOptions{})->line().text(), QStringLiteral("1200,n,8,1"));
        QVERIFY(SimInstrumentRegistry::find(QStringLiteral("script")));
        QVERIFY(!SimInstrumentRegistry::find(QStringLiteral("nothing")));
    }

    // Each opening of the port gets one printout at 1200 baud.
    void printsWhenThePortOpens()
    {
        InstrumentSimulator sim;
        sim.setInstrument(std::make_unique<PrintStreamInstrument>(twoLines()));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com5"))));
        MSComm link;
        const QByteArray expected = "  1:    12.5 \xB5m  FE\r\n  2:    13.0 \xB5m  FE\r\nEnd\r\n";
        for (int round = 0; round < 2; ++round) {
            openLink(link, sim, QStringLiteral("1200,n,8,1"));
            QCOMPARE(readBytes(link, expected.size()), expected);
            link.setPortOpen(false);
            QVERIFY(sim.waitForProgramConnected(false, 5000));
        }
    }

    // Started on the instrument's key only: nothing at the opening, one printout per key.
    void printsOnTheKey()
    {
        SimOptions o = twoLines();
        o.startOnOpen = false;
        PrintStreamInstrument reference(o);
        InstrumentSimulator sim;
        sim.setInstrument(std::make_unique<PrintStreamInstrument>(o));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com5"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("1200,n,8,1"));
        QVERIFY(sim.waitForProgramConnected(true, 5000));
        sim.trigger();
        QCOMPARE(readBytes(link, reference.printout().size()), reference.printout());
        const SimTranscript t = sim.transcript();
        QCOMPARE(t.bytes(SimTranscript::Kind::ToProgram), reference.printout());
        QVERIFY(t.startOf(SimTranscript::Kind::ToProgram, "  1:") >=
                t.timeOf(SimTranscript::Kind::Trigger));
    }

    // The program listening at 9600 baud to the 1200-baud printer gets no text.
    void garbledAtTheWrongBaudRate()
    {
        PrintStreamInstrument reference(twoLines());
        InstrumentSimulator sim;
        sim.setInstrument(std::make_unique<PrintStreamInstrument>(twoLines()));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com5"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("9600,n,8,1"));
        const QByteArray got = readBytes(link, reference.printout().size());
        QCOMPARE(got, InstrumentSimulator::garble(reference.printout()));
        QVERIFY(!got.contains("End"));
    }

    // The FLX-ST style printer: 7 data bits, 2 stop bits; the micro sign arrives as its low
    // seven bits.
    void sevenBitPrinter()
    {
        SimOptions o = twoLines();
        o.dataBits = 7;
        o.stopBits = 2;
        InstrumentSimulator sim;
        sim.setInstrument(std::make_unique<PrintStreamInstrument>(o));
        QCOMPARE(sim.dataBits(), 7);
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com5"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("1200,n,7,2"));
        const QByteArray expected = "  1:    12.5 5m  FE\r\n  2:    13.0 5m  FE\r\nEnd\r\n";
        QCOMPARE(readBytes(link, expected.size()), expected);
    }
};

QTEST_GUILESS_MAIN(tst_PrintStreamInstrument)
#include "tst_PrintStreamInstrument.moc"
