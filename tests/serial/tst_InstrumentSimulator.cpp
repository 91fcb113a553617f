#include "InstrumentSimulator.h"
#include "MSComm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_InstrumentSimulator : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString linkPath() const { return m_dir.filePath(QStringLiteral("com3")); }
    void openLink(MSComm &link)
    {
        PortMap map;
        map.setDevice(3, linkPath());
        link.setPortMap(map);
        QVERIFY(link.setCommPort(3));
        QVERIFY(link.setPortOpen(true));
    }
    // Reads until n bytes came; counts the reads that brought something.
    static QByteArray readBytes(MSComm &link, int n, int *reads = nullptr)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < 20000) {
            QCoreApplication::processEvents();
            link.WarteAufEmpfang(5);
            const QByteArray piece = link.InputBytes();
            if (!piece.isEmpty() && reads)
                ++*reads;
            got += piece;
        }
        return got;
    }

private Q_SLOTS:
    void linkAndConnection()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(linkPath()));
        QVERIFY(QFileInfo(linkPath()).isSymLink());
        QCOMPARE(QFileInfo(linkPath()).symLinkTarget(), sim.slavePath());
        QCOMPARE(sim.portPath(), linkPath());
        QVERIFY(!sim.programConnected());
        {
            MSComm link;
            openLink(link);
            QVERIFY(sim.waitForProgramConnected(true, 5000));
        }
        QVERIFY(sim.waitForProgramConnected(false, 5000));
        sim.vanish();
        QVERIFY(!QFileInfo::exists(linkPath()));
        QVERIFY(!QFileInfo(linkPath()).isSymLink());
    }

    void answersScriptedRequests()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(linkPath()));
        sim.respond("$lima0i$\r\n", "  1:   12.5 \xB5m\r\nEnd\r\n");
        MSComm link;
        openLink(link);
        link.Output(QStringLiteral("$lima0i$\r\n"));
        QCOMPARE(readBytes(link, 20), QByteArray("  1:   12.5 \xB5m\r\nEnd\r\n"));
        QCOMPARE(sim.received(), QByteArray("$lima0i$\r\n"));
        // A rule for one answer fires once.
        link.Output(QStringLiteral("$lima0i$\r\n"));
        QVERIFY(sim.waitForReceived("$lima0i$\r\n$lima0i$\r\n", 5000));
        QTest::qWait(100);
        QCOMPARE(link.InBufferCount(), 0);
    }

    void splitsTextAcrossReads()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(linkPath()));
        // Long gaps: only a stall of the reader of twice the gap would merge all pieces.
        sim.setSplit(2, 700);
        MSComm link;
        openLink(link);
        int reads = 0;
        sim.send("EndEnd");
        QCOMPARE(readBytes(link, 6, &reads), QByteArray("EndEnd"));
        QVERIFY2(reads >= 2, qPrintable(QString::number(reads)));
    }

    // Pacing never sends faster than asked: 240 bytes at 2400 bytes per second take at
    // least about 0.1 s.
    void pacingLimitsTheRate()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(linkPath()));
        QCOMPARE(InstrumentSimulator::bytesPerSecond(1200), 120);
        QCOMPARE(InstrumentSimulator::bytesPerSecond(1200, 11), 109);
        sim.setPacing(2400);
        MSComm link;
        openLink(link);
        QVERIFY(sim.waitForProgramConnected(true, 5000));
        QElapsedTimer t;
        t.start();
        sim.send(QByteArray(240, 'x'));
        QCOMPARE(readBytes(link, 240).size(), 240);
        QVERIFY2(t.elapsed() >= 80, qPrintable(QString::number(t.elapsed())));
    }

    void noiseHoldsNulsAndHighBytes()
    {
        const QByteArray n = InstrumentSimulator::noise(200, 7);
        QCOMPARE(n.size(), 200);
        QVERIFY(n.contains('\0'));
        QVERIFY(std::any_of(n.begin(), n.end(), [](char c) { return quint8(c) >= 127; }));
        QCOMPARE(InstrumentSimulator::noise(200, 7), n); // the same for the same seed

        InstrumentSimulator sim;
        QVERIFY(sim.open(linkPath()));
        MSComm link;
        openLink(link);
        sim.send(n);
        QCOMPARE(readBytes(link, 200), n);
    }

    void outputWaitsForTheProgram()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(linkPath()));
        sim.send("early");
        QCOMPARE(sim.pendingBytes(), 5);
        MSComm link;
        openLink(link);
        QCOMPARE(readBytes(link, 5), QByteArray("early"));
        QVERIFY(sim.waitUntilSent(1000));
    }
};

QTEST_GUILESS_MAIN(tst_InstrumentSimulator)
#include "tst_InstrumentSimulator.moc"
