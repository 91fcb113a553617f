#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "OnlineInstrument.h"
#include "SimInstrumentRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using Art = OnlineInstrument::Art;
using K = SimTranscript::Kind;

// The simulated gauges in their online mode: what they send, when and at which settings.
class tst_OnlineInstrument : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    void openLink(MSComm &link, const InstrumentSimulator &sim, const QString &settings)
    {
        PortMap map;
        map.setDevice(6, sim.portPath());
        link.setPortMap(map);
        QVERIFY(link.setCommPort(6));
        QVERIFY(link.setSettings(settings));
        QVERIFY(link.setPortOpen(true));
    }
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
    static SimOptions tasten()
    {
        SimOptions o;
        o.startOnOpen = false;
        return o;
    }

private Q_SLOTS:
    void lineAndName_data()
    {
        QTest::addColumn<Art>("art");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("ARDA-GAUGE") << Art::ArdaGauge << "arda-gauge-online"
                                    << "38400,n,8,1";
        QTest::newRow("Prime-Master") << Art::ZentraMaster << "zentra-master-online"
                                      << "38400,n,8,1";
        QTest::newRow("NILO-GAUGE") << Art::NiloGauge << "nilo-gauge-online"
                                    << "1200,n,8,1";
        QTest::newRow("ZENTRA-GAUGE FE") << Art::ZentraFN << "zentra-fn-online"
                                         << "1200,n,8,1";
        QTest::newRow("FL-900") << Art::FL900 << "fl900-online"
                                << "38400,n,8,1";
    }
    // Each mode is in quira8-sim's list with the settings the program must apply.
    void lineAndName()
    {
        QFETCH(Art, art);
        QFETCH(QString, name);
        QFETCH(QString, line);
        QCOMPARE(OnlineInstrument::name(art), name);
        const auto *e = SimInstrumentRegistry::find(name);
        QVERIFY(e);
        const std::unique_ptr<SimInstrument> made = e->create(SimOptions{});
        auto *online = dynamic_cast<OnlineInstrument *>(made.get());
        QVERIFY(online);
        QCOMPARE(online->art(), art);
        QCOMPARE(made->line().text(), line);
        QVERIFY(!online->zeilen().isEmpty());
    }

    // Between them the sample readings hold every unit, the start signal, a delete message
    // and FL-900 readings on both sides of its filter limits.
    void samplesCoverUnitsAndMessages()
    {
        QStringList alle;
        for (Art a : {Art::ArdaGauge, Art::ZentraMaster, Art::NiloGauge, Art::ZentraFN, Art::FL900})
            alle += OnlineInstrument::beispielZeilen(a);
        const QString text = alle.join(QLatin1Char('\n'));
        for (const char *token : {"µm", "ym", "mils", "mm", "MM", "A/cm", "kA/m", "mT", "Oe", " G",
                                  "$s$", "del", "NFE", "0.05 mT", "0.1 mT", "0.9 A/cm", "1.0 A/cm"})
            QVERIFY2(text.contains(QString::fromUtf8(token)), token);
    }

    void bytesOfALine()
    {
        QCOMPARE(OnlineInstrument::bytes(QStringLiteral("  12.5 µm  FE")),
                 QByteArray("  12.5 \xB5m  FE\r"));
    }

    // Keys: the plain one sends the next reading, a named one its name as a line.
    void keysSendReadings()
    {
        InstrumentSimulator sim;
        SimOptions o = tasten();
        o.lines = {QStringLiteral("  1.0 ym"), QStringLiteral("  2.0 ym")};
        sim.setInstrument(std::make_unique<OnlineInstrument>(Art::NiloGauge, o));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com6"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("1200,n,8,1"));
        QVERIFY(sim.waitForProgramConnected(true, 5000));
        sim.trigger();
        sim.trigger(QStringLiteral("del"));
        sim.trigger();
        sim.trigger();
        const QByteArray expected = "  1.0 ym\rdel\r  2.0 ym\r  1.0 ym\r";
        QCOMPARE(readBytes(link, expected.size()), expected);
    }

    // The ARDA-GAUGE: text, its carriage return and a lone second one, each a piece of its own
    // some ms after the one before.
    void ardaGaugeSendsLoneCarriageReturns()
    {
        InstrumentSimulator sim;
        sim.setInstrument(std::make_unique<OnlineInstrument>(Art::ArdaGauge, tasten()));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com6"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("38400,n,8,1"));
        QVERIFY(sim.waitForProgramConnected(true, 5000));
        sim.trigger(QStringLiteral("  12.5 µm  FE"));
        sim.trigger(QStringLiteral("  13.0 µm  FE"));
        const QByteArray expected = "  12.5 \xB5m  FE\r\r  13.0 \xB5m  FE\r\r";
        QCOMPARE(readBytes(link, expected.size()), expected);
        const SimTranscript t = sim.transcript();
        QList<double> crs;
        double text = -1;
        for (const SimTranscript::Entry &e : t.entries()) {
            if (e.kind != K::ToProgram)
                continue;
            if (e.bytes == "\r")
                crs << e.ms();
            else if (text < 0)
                text = e.ms();
        }
        QCOMPARE(crs.size(), 4);
        QVERIFY(crs[0] - text >= OnlineInstrument::kPauseMs - 5);
        QVERIFY(crs[1] - crs[0] >= OnlineInstrument::kPauseMs - 5);
        QCOMPARE(t.bytes(K::ToProgram), expected);
    }

    // Measuring at its pace from the opening: the list once (--once), then nothing; the
    // closing of the port stops it.
    void readingsAtItsPace()
    {
        InstrumentSimulator sim;
        SimOptions o;
        o.delayMs = 30;
        o.repeat = false;
        o.lines = {QStringLiteral("  1.0 mT"), QStringLiteral("  2.0 mT"),
                   QStringLiteral("  3.0 mT")};
        sim.setInstrument(std::make_unique<OnlineInstrument>(Art::FL900, o));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com6"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("38400,n,8,1"));
        const QByteArray expected = "  1.0 mT\r  2.0 mT\r  3.0 mT\r";
        QCOMPARE(readBytes(link, expected.size()), expected);
        const SimTranscript t = sim.transcript();
        QVERIFY(t.startOf(K::ToProgram, "  2.0") - t.startOf(K::ToProgram, "  1.0") >= 25);
        QVERIFY(t.startOf(K::ToProgram, "  3.0") - t.startOf(K::ToProgram, "  2.0") >= 25);
        QTest::qWait(150);
        QCOMPARE(link.InBufferCount(), 0);
    }

    void closingStopsThePace()
    {
        InstrumentSimulator sim;
        SimOptions o;
        o.delayMs = 40;
        sim.setInstrument(std::make_unique<OnlineInstrument>(Art::ZentraFN, o));
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com6"))));
        MSComm link;
        openLink(link, sim, QStringLiteral("1200,n,8,1"));
        QVERIFY(sim.waitForTranscript(
            [](const SimTranscript &t) { return t.count(K::ToProgram) > 0; }, 10000));
        link.setPortOpen(false);
        QVERIFY(sim.waitForProgramConnected(false, 5000));
        const int before = sim.transcript().count(K::ToProgram);
        QTest::qWait(200);
        QCOMPARE(sim.transcript().count(K::ToProgram), before);
    }
};

QTEST_GUILESS_MAIN(tst_OnlineInstrument)
#include "tst_OnlineInstrument.moc"
