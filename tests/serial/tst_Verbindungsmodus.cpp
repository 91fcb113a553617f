#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "Programmzustand.h"
#include "Verbindungsmodus.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class tst_Verbindungsmodus : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    PortMap map() const
    {
        // Both ports point into the test's folder; nothing waits behind com4.
        PortMap m;
        m.setDevice(3, m_dir.filePath(QStringLiteral("com3")));
        m.setDevice(4, m_dir.filePath(QStringLiteral("com4")));
        return m;
    }

private Q_SLOTS:
    // The text reset leaves the port as it was and sets every reception property, whatever
    // the byte link left behind.
    void textmodusAfterBinaermodus()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com3"))));
        MSComm link;
        link.setPortMap(map());
        QVERIFY(link.setCommPort(3));
        QVERIFY(Verbindungsmodus::ComPort_Binaermodus(link));
        QVERIFY(link.PortOpen());
        QCOMPARE(link.Settings(), QStringLiteral("9600,n,8,1"));
        QCOMPARE(link.InputMode(), MSComm::InputModeKind::Binary);
        QCOMPARE(link.InputLen(), 1);
        QCOMPARE(link.RThreshold(), 0);
        QCOMPARE(link.SThreshold(), 0);
        QVERIFY(!link.NullDiscard());

        Programmzustand z;
        z.Rohzeile = QStringLiteral("1: 12.5 ym ");
        Verbindungsmodus::ComPort_Textmodus(link, z);
        QVERIFY(link.PortOpen());
        QCOMPARE(link.InputMode(), MSComm::InputModeKind::Text);
        QCOMPARE(link.InputLen(), 0);
        QCOMPARE(link.RThreshold(), 1);
        QCOMPARE(link.SThreshold(), 25);
        QVERIFY(link.NullDiscard());
        QVERIFY(!link.EOFEnable());
        QVERIFY(z.Rohzeile.isEmpty());
    }

    // The byte link empties what waited before it; a missing device is reported, not opened.
    void binaermodusEmptiesAndReportsMissingPort()
    {
        InstrumentSimulator sim;
        QVERIFY(sim.open(m_dir.filePath(QStringLiteral("com3"))));
        MSComm link;
        link.setPortMap(map());
        QVERIFY(link.setCommPort(3));
        QVERIFY(link.setPortOpen(true));
        QVERIFY(sim.waitForProgramConnected(true, 10000));
        sim.send("noise");
        QTRY_VERIFY_WITH_TIMEOUT(link.InBufferCount() == 5, 10000);
        QVERIFY(Verbindungsmodus::ComPort_Binaermodus(link));
        QCOMPARE(link.InBufferCount(), 0);
        link.setPortOpen(false);

        QVERIFY(link.setCommPort(4));
        QVERIFY(!Verbindungsmodus::ComPort_Binaermodus(link));
        QVERIFY(!link.PortOpen());
        QVERIFY(!link.Fehlertext().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Verbindungsmodus)
#include "tst_Verbindungsmodus.moc"
