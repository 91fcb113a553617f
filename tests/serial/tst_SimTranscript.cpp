#include "SimTranscript.h"

#include <QTest>

namespace {
SimTranscript::Entry entry(double ms, SimTranscript::Kind kind, const QByteArray &bytes = {})
{
    SimTranscript::Entry e;
    e.us = qint64(ms * 1000);
    e.kind = kind;
    e.bytes = bytes;
    return e;
}
} // namespace

class tst_SimTranscript : public QObject {
    Q_OBJECT
private:
    using K = SimTranscript::Kind;

    // Opened at 10 ms at 9600 baud, 1200 from 12 ms, "T4" in two pieces, the answer, a
    // second "T4", closed.
    static SimTranscript sample()
    {
        SimTranscript t;
        SimTranscript::Entry open = entry(10, K::Opened);
        open.line = {9600, 'n', 8, 1};
        t.append(open);
        SimTranscript::Entry line = entry(12, K::Line);
        line.line = {1200, 'n', 8, 2};
        t.append(line);
        t.append(entry(3010, K::FromProgram, "xT"));
        t.append(entry(3011.5, K::FromProgram, "4"));
        t.append(entry(3100, K::ToProgram, "12.5\r\n"));
        t.append(entry(3200, K::ToProgram, "End\r\n"));
        t.append(entry(3300, K::Trigger, "senden"));
        t.append(entry(4000, K::FromProgram, "T4"));
        t.append(entry(5000, K::Closed));
        return t;
    }

private Q_SLOTS:
    void timesOfBytes()
    {
        const SimTranscript t = sample();
        QCOMPARE(t.bytes(K::FromProgram), QByteArray("xT4T4"));
        QCOMPARE(t.bytes(K::ToProgram), QByteArray("12.5\r\nEnd\r\n"));
        // A request split over two reads began with the first piece and was complete with
        // the second.
        QCOMPARE(t.startOf(K::FromProgram, "T4"), 3010.0);
        QCOMPARE(t.endOf(K::FromProgram, "T4"), 3011.5);
        QCOMPARE(t.startOf(K::FromProgram, "T4", 2), 4000.0);
        QCOMPARE(t.startOf(K::FromProgram, "T4", 3), -1.0);
        QCOMPARE(t.startOf(K::ToProgram, "End"), 3200.0);
        QCOMPARE(t.startOf(K::ToProgram, "T4"), -1.0);
        // The answer followed the request, the request the opening by 3000 ms.
        QVERIFY(t.startOf(K::ToProgram, "12.5") >= t.endOf(K::FromProgram, "T4"));
        QVERIFY(t.startOf(K::FromProgram, "T4") - t.timeOf(K::Opened) >= 3000);
    }

    void eventsAndLine()
    {
        const SimTranscript t = sample();
        QCOMPARE(t.timeOf(K::Opened), 10.0);
        QCOMPARE(t.timeOf(K::Closed), 5000.0);
        QCOMPARE(t.timeOf(K::Opened, 2), -1.0);
        QCOMPARE(t.count(K::FromProgram), 3);
        QCOMPARE(t.lineAt(11).baud, 9600);
        QCOMPARE(t.lineAt(3010).text(), QStringLiteral("1200,n,8,2"));
        QCOMPARE(t.lineAt(5), LineSettings{});
    }

    void dump()
    {
        const QStringList lines = sample().dump().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[0], QStringLiteral("     10.000 ms  open       9600,n,8,1"));
        // Bytes of one direction close together read as one line.
        QCOMPARE(lines[2], QStringLiteral("   3010.000 ms  program    \"xT4\""));
        QCOMPARE(lines[3], QStringLiteral("   3100.000 ms  instrument \"12.5\\r\\n\""));
        QCOMPARE(lines[5], QStringLiteral("   3300.000 ms  trigger    \"senden\""));
        QCOMPARE(lines[7], QStringLiteral("   5000.000 ms  close"));
    }

    // A long session keeps the newer half once the limit is passed.
    void limit()
    {
        SimTranscript t;
        t.setLimit(1024);
        for (int i = 0; i < 100; ++i)
            t.append(entry(i, K::ToProgram, QByteArray(100, char('a' + i % 26))));
        QVERIFY(t.dropped() > 0);
        QVERIFY(t.bytes(K::ToProgram).size() <= 1024);
        QCOMPARE(t.entries().last().ms(), 99.0);
        QVERIFY(t.dump().startsWith(QStringLiteral("(")));
    }
};

QTEST_GUILESS_MAIN(tst_SimTranscript)
#include "tst_SimTranscript.moc"
