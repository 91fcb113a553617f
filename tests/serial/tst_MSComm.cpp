#include "InstrumentSimulator.h"
#include "MSComm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <sys/ioctl.h>
#include <termios.h>

namespace {
// Every port points into the test's folder, so no device of the machine is touched.
PortMap mapInto(const QTemporaryDir &dir)
{
    PortMap map;
    for (int n = PortMap::kFirst; n <= PortMap::kLast; ++n)
        map.setDevice(n, dir.filePath(QStringLiteral("com%1").arg(n)));
    return map;
}

// Modem lines and error counters as a test sets them; a pseudo-terminal has neither.
class ScriptedLineState : public LineStateReader {
public:
    std::atomic<int> bits{TIOCM_CTS};
    std::atomic<qint64> errors{0};
    std::atomic<int> polls{0};
    bool hasCounters = true;

    bool modemLines(int, int &out) override
    {
        out = bits;
        ++polls;
        return true;
    }
    bool lineErrors(int, qint64 &out) override
    {
        out = errors;
        return hasCounters;
    }
};
} // namespace

class tst_MSComm : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<InstrumentSimulator> m_sim;
    std::unique_ptr<MSComm> m_link;

    // Waits until n bytes wait in the link's buffer.
    bool waitForCount(int n)
    {
        QElapsedTimer t;
        t.start();
        while (m_link->InBufferCount() < n && t.elapsed() < 10000) {
            QCoreApplication::processEvents();
            m_link->WarteAufEmpfang(10);
        }
        return m_link->InBufferCount() == n;
    }

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<InstrumentSimulator>();
        QVERIFY2(m_sim->open(m_dir.filePath(QStringLiteral("com3"))),
                 qPrintable(m_sim->errorString()));
        m_link = std::make_unique<MSComm>();
        m_link->setPortMap(mapInto(m_dir));
        QVERIFY(m_link->setCommPort(3));
    }
    void cleanup()
    {
        m_link.reset();
        m_sim.reset();
    }

    void settingsParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("dataBits");
        QTest::newRow("38400,n,8,1") << "38400,n,8,1" << true << "38400,n,8,1" << 8;
        QTest::newRow("1200,n,7,2") << "1200,n,7,2" << true << "1200,n,7,2" << 7;
        QTest::newRow("upper case, blanks") << "9600, E ,7,1" << true << "9600,e,7,1" << 7;
        QTest::newRow("1.5 stop bits") << "1200,o,5,1.5" << true << "1200,o,5,1.5" << 5;
        QTest::newRow("parity unknown") << "9600,x,8,1" << false << "9600,n,8,1" << 8;
        QTest::newRow("9 data bits") << "9600,n,9,1" << false << "9600,n,8,1" << 8;
        QTest::newRow("3 stop bits") << "9600,n,8,3" << false << "9600,n,8,1" << 8;
        QTest::newRow("baud 0") << "0,n,8,1" << false << "9600,n,8,1" << 8;
        QTest::newRow("three fields") << "9600,n,8" << false << "9600,n,8,1" << 8;
        QTest::newRow("empty") << "" << false << "9600,n,8,1" << 8;
    }
    void settingsParsed()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        QFETCH(int, dataBits);
        QCOMPARE(m_link->setSettings(text), ok);
        QCOMPARE(m_link->Settings(), stored);
        QCOMPARE(m_link->dataBits(), dataBits);
        QCOMPARE(m_link->Fehler() == MSComm::LinkError::InvalidSettings, !ok);
        if (!ok)
            QVERIFY(m_link->Fehlertext().contains(QStringLiteral("Ungültige")));
    }

    void settingsAppliedWhileOpen()
    {
        QVERIFY(m_link->setSettings(QStringLiteral("38400,n,8,1")));
        QVERIFY(m_link->setPortOpen(true));
        termios tio{};
        QCOMPARE(::tcgetattr(int(m_link->nativeHandle()), &tio), 0);
        QCOMPARE(::cfgetospeed(&tio), speed_t(B38400));
        QVERIFY(!(tio.c_cflag & CSTOPB));

        QVERIFY(m_link->setSettings(QStringLiteral("1200,n,7,2")));
        QCOMPARE(::tcgetattr(int(m_link->nativeHandle()), &tio), 0);
        QCOMPARE(::cfgetospeed(&tio), speed_t(B1200));
        QVERIFY(tio.c_cflag & CSTOPB);
        // A pseudo-terminal keeps 8 data bits; the request is remembered and the link goes on.
        QCOMPARE(m_link->dataBits(), 7);
        QCOMPARE(m_link->Settings(), QStringLiteral("1200,n,7,2"));
        QVERIFY(m_link->Abgelehnt().contains(QStringLiteral("Datenbits")));
        QVERIFY(m_link->PortOpen());
        m_link->Output(QStringLiteral("ok"));
        QVERIFY(m_sim->waitForReceived("ok", 5000));
    }

    void modemLinesRemembered()
    {
        QVERIFY(m_link->setPortOpen(true));
        m_link->setRTSEnable(true);
        m_link->setDTREnable(true);
        QVERIFY(m_link->RTSEnable());
        QVERIFY(m_link->DTREnable());
        QVERIFY(m_link->Abgelehnt().contains(QStringLiteral("RTS")));
        QVERIFY(m_link->Abgelehnt().contains(QStringLiteral("DTR")));
        QVERIFY(m_link->PortOpen());
        QCOMPARE(m_link->Fehler(), MSComm::LinkError::None);
    }

    // A USB adapter without line-error counters still reports its modem lines: a change of
    // DSR is the modem-line event there; line errors are not counted.
    void modemLineEvents_data()
    {
        QTest::addColumn<bool>("hasCounters");
        QTest::addColumn<bool>("lineChanges");
        QTest::addColumn<bool>("errorsChange");
        QTest::addColumn<MSComm::Event>("expected");
        QTest::newRow("no counters, DSR") << false << true << false << MSComm::Event::ModemLine;
        QTest::newRow("no counters, errors") << false << false << true << MSComm::Event::None;
        QTest::newRow("counters, DSR") << true << true << false << MSComm::Event::ModemLine;
        QTest::newRow("counters, errors") << true << false << true << MSComm::Event::LineError;
        QTest::newRow("counters, both") << true << true << true << MSComm::Event::LineError;
    }
    void modemLineEvents()
    {
        QFETCH(bool, hasCounters);
        QFETCH(bool, lineChanges);
        QFETCH(bool, errorsChange);
        QFETCH(MSComm::Event, expected);
        auto reader = std::make_unique<ScriptedLineState>();
        ScriptedLineState *lines = reader.get();
        lines->hasCounters = hasCounters;
        m_link->setLineStateReader(std::move(reader));
        QVERIFY(m_link->setPortOpen(true));
        QTRY_VERIFY_WITH_TIMEOUT((m_link->CommEvent(), lines->polls > 0), 10000);
        if (lineChanges)
            lines->bits = TIOCM_CTS | TIOCM_DSR;
        if (errorsChange)
            lines->errors = 3;
        // Two more polls: the change has surely been looked at.
        const int seen = lines->polls;
        QTRY_VERIFY_WITH_TIMEOUT((m_link->CommEvent(), lines->polls >= seen + 2), 10000);
        QCOMPARE(m_link->CommEvent(), expected);
    }

    void portNumberAndOpening()
    {
        QVERIFY(!m_link->setCommPort(0));
        QVERIFY(!m_link->setCommPort(17));
        QCOMPARE(m_link->CommPort(), 3);
        QVERIFY(m_link->setPortOpen(true));
        QVERIFY(!m_link->setCommPort(4)); // not while open
        QCOMPARE(m_link->CommPort(), 3);
        QVERIFY(m_link->setPortOpen(false));
        QVERIFY(!m_link->PortOpen());

        QVERIFY(m_link->setCommPort(4)); // nothing behind COM4
        QVERIFY(!m_link->setPortOpen(true));
        QCOMPARE(m_link->Fehler(), MSComm::LinkError::NotFound);
        QVERIFY(m_link->Fehlertext().contains(QStringLiteral("COM4")));
        QVERIFY(!m_link->PortOpen());
    }

    void textAndBinaryInput()
    {
        QVERIFY(m_link->setPortOpen(true));
        const QByteArray bytes("A\x80\xB5Z\x7F\xFF", 6);
        m_sim->send(bytes);
        QVERIFY(waitForCount(6));
        QCOMPARE(m_link->Input(), QStringLiteral("A€µZ\x7F\u00FF"));

        m_link->setInputMode(MSComm::InputModeKind::Binary);
        m_sim->send(bytes);
        QVERIFY(waitForCount(6));
        const QString binary = m_link->Input();
        QCOMPARE(binary.size(), 6);
        QCOMPARE(binary.at(1).unicode(), ushort(0x80));
        m_sim->send(bytes);
        QVERIFY(waitForCount(6));
        QCOMPARE(m_link->InputBytes(), bytes);
    }

    void inputLen_data()
    {
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("first");
        QTest::newRow("0: all") << 0 << 30;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("18") << 18 << 18;
        QTest::newRow("40: fewer wait") << 40 << 30;
    }
    void inputLen()
    {
        QFETCH(int, len);
        QFETCH(int, first);
        QVERIFY(m_link->setPortOpen(true));
        const QByteArray text = "0123456789abcdefghijKLMNOPQRST";
        m_sim->send(text);
        QVERIFY(waitForCount(30));
        m_link->setInputLen(len);
        const QString a = m_link->Input();
        QCOMPARE(a, QString::fromLatin1(text.left(first)));
        QCOMPARE(m_link->InBufferCount(), 30 - first);
        const QString b = m_link->Input();
        QCOMPARE(a + b, QString::fromLatin1(text.left(a.size() + b.size())));
        m_link->setInputLen(0);
        QCOMPARE(a + b + m_link->Input(), QString::fromLatin1(text));
        QCOMPARE(m_link->Input(), QString()); // nothing waits: empty at once
    }

    void nullDiscard_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("on") << true << QByteArray("12.5\r\n");
        QTest::newRow("off") << false << QByteArray("1\0002.5\r\n\0", 8);
    }
    void nullDiscard()
    {
        QFETCH(bool, discard);
        QFETCH(QByteArray, expected);
        m_link->setNullDiscard(discard);
        QVERIFY(m_link->setPortOpen(true));
        m_sim->send(QByteArray("1\0002.5\r\n\0", 8));
        QVERIFY(waitForCount(int(expected.size())));
        m_sim->send("#");
        QVERIFY(waitForCount(int(expected.size()) + 1));
        QCOMPARE(m_link->InputBytes(), expected + "#");
    }

    // The receive event follows the threshold, stays until the next event, gives way to the
    // send event after a write and returns once the threshold is reached again.
    void commEventFollowsThresholds()
    {
        QVERIFY(m_link->setPortOpen(true));
        m_link->setRThreshold(25);
        m_link->setSThreshold(25);
        QCOMPARE(m_link->CommEvent(), MSComm::Event::None);
        m_sim->send(QByteArray(24, 'a'));
        QVERIFY(waitForCount(24));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::None);
        m_sim->send("b");
        QVERIFY(waitForCount(25));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::Receive);
        QCOMPARE(m_link->Input().size(), 25);
        QCOMPARE(m_link->CommEvent(), MSComm::Event::Receive); // kept with an empty buffer

        m_link->Output(QStringLiteral("$lima0i$\r\n"));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::Send);
        m_sim->send(QByteArray(10, 'c'));
        QVERIFY(waitForCount(10));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::Send);
        m_sim->send(QByteArray(15, 'd'));
        QVERIFY(waitForCount(25));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::Receive);
        QVERIFY(m_sim->waitForReceived("$lima0i$\r\n", 5000));
    }

    void noEventsWithoutThresholds()
    {
        QVERIFY(m_link->setPortOpen(true));
        m_sim->send(QByteArray(40, 'a'));
        QVERIFY(waitForCount(40));
        m_link->Output(QStringLiteral("x"));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::None);
    }

    // A fixed wait does not yield; what came meanwhile still counts as waiting, so that
    // emptying loops ("read, wait 200 ms, look again") see it.
    void countSeesBytesWithoutYielding()
    {
        QVERIFY(m_link->setPortOpen(true));
        QVERIFY(m_sim->waitForProgramConnected(true, 5000));
        m_sim->send(QByteArray("G\0\xFF", 3));
        QVERIFY(m_sim->waitUntilSent(5000));
        QElapsedTimer t;
        t.start();
        while (m_link->InBufferCount() < 3 && t.elapsed() < 10000)
            QThread::msleep(5);
        QCOMPARE(m_link->InBufferCount(), 3);
        QCOMPARE(m_link->InputBytes(), QByteArray("G\0\xFF", 3));
    }

    // Each opening starts with an empty receive buffer and no event.
    void reopenedPortStartsEmpty()
    {
        m_link->setRThreshold(1);
        QVERIFY(m_link->setPortOpen(true));
        m_sim->send("left over");
        QVERIFY(waitForCount(9));
        QCOMPARE(m_link->CommEvent(), MSComm::Event::Receive);
        QVERIFY(m_link->setPortOpen(false));
        QVERIFY(m_link->setPortOpen(true));
        QCOMPARE(m_link->InBufferCount(), 0);
        QCOMPARE(m_link->Input(), QString());
        QCOMPARE(m_link->CommEvent(), MSComm::Event::None);
    }

    void emptyingBuffersKeepsCommandJustWritten()
    {
        QVERIFY(m_link->setSettings(QStringLiteral("1200,n,8,1")));
        QVERIFY(m_link->setPortOpen(true));
        m_sim->send("old text");
        QVERIFY(waitForCount(8));
        m_link->setInBufferCount(0);
        QCOMPARE(m_link->InBufferCount(), 0);
        QCOMPARE(m_link->Input(), QString());

        const QByteArray closing("$lima1\n\r");
        m_link->Output(QString::fromLatin1(closing));
        m_link->setOutBufferCount(0);
        QCOMPARE(m_link->OutBufferCount(), 0);
        m_link->setPortOpen(false);
        QVERIFY(m_sim->waitForReceived(closing, 5000));
        QCOMPARE(m_sim->received(), closing);
    }

    void lastCommandLeavesBeforeClose()
    {
        QVERIFY(m_link->setPortOpen(true));
        const QByteArray big(3000, 'x');
        m_link->OutputBytes(big + "T4");
        m_link->setPortOpen(false);
        QVERIFY(m_sim->waitForReceived("T4", 5000));
        QCOMPARE(m_sim->received().size(), big.size() + 2);
    }

    // 20000 bytes at 38400 baud arrive complete and in order while the loop yields and
    // reads whatever is waiting, the way the receive loop does.
    void streamAt38400CompleteAndInOrder()
    {
        QByteArray stream;
        for (int i = 0; i < 20000; ++i)
            stream.append(char(1 + i % 251));
        QVERIFY(m_link->setSettings(QStringLiteral("38400,n,8,1")));
        QVERIFY(m_link->setPortOpen(true));
        m_link->setRThreshold(25);
        m_sim->setPacing(InstrumentSimulator::bytesPerSecond(38400));
        m_sim->send(stream);
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < stream.size() && t.elapsed() < 60000) {
            QCoreApplication::processEvents();
            if (m_link->CommEvent() != MSComm::Event::Receive) {
                m_link->WarteAufEmpfang(10);
                continue;
            }
            const QByteArray piece = m_link->InputBytes();
            if (piece.isEmpty())
                m_link->WarteAufEmpfang(10);
            got += piece;
        }
        QCOMPARE(got.size(), stream.size());
        QVERIFY(got == stream);
    }

    void unpluggedAdapterEndsTheLink()
    {
        QSignalSpy lost(m_link.get(), &MSComm::verbindungVerloren);
        QVERIFY(m_link->setPortOpen(true));
        m_sim->send("12.5 \xB5m\r\n");
        QVERIFY(waitForCount(9));
        m_sim->vanish();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QCoreApplication::processEvents();
                m_link->WarteAufEmpfang(10);
                return m_link->Verbindung_verloren();
            }(),
            10000);
        QVERIFY(!m_link->PortOpen());
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        QVERIFY(m_link->Fehlertext().contains(QStringLiteral("unterbrochen")));
        QCOMPARE(m_link->Input(), QStringLiteral("12.5 µm\r\n")); // what arrived is kept
        m_link->Output(QStringLiteral("x"));                      // harmless once closed
        m_link->setOutBufferCount(0);
        QVERIFY(m_link->setPortOpen(false));
    }
};

QTEST_GUILESS_MAIN(tst_MSComm)
#include "tst_MSComm.moc"
