#include "SimRule.h"

#include <QTest>

class tst_SimRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What each of the first six occurrences gets; "-" for nothing.
    void replies_data()
    {
        QTest::addColumn<SimRule>("rule");
        QTest::addColumn<QByteArrayList>("expected");
        const auto rule = [] { return SimRule::onRequest("Q"); };
        QTest::newRow("once") << rule().send("a") << QByteArrayList{"a", "-", "-", "-", "-", "-"};
        QTest::newRow("every") << rule().send("a").every()
                               << QByteArrayList{"a", "a", "a", "a", "a", "a"};
        QTest::newRow("in turn") << rule().send("1").send("1").send("0").every()
                                 << QByteArrayList{"1", "1", "0", "1", "1", "0"};
        QTest::newRow("from the third, twice")
            << rule().send("w").from(3).times(2) << QByteArrayList{"-", "-", "w", "w", "-", "-"};
        QTest::newRow("withhold the second")
            << rule().send("ack").every().withhold(2)
            << QByteArrayList{"ack", "-", "ack", "ack", "ack", "ack"};
        QTest::newRow("cut every one") << rule().send("End\r\n").every().cut(0, 2)
                                       << QByteArrayList{"En", "En", "En", "En", "En", "En"};
        QTest::newRow("corrupt the first byte of the first")
            << rule().send("AB").every().corrupt(1, 0)
            << QByteArrayList{"\xBE"
                              "B",
                              "AB",
                              "AB",
                              "AB",
                              "AB",
                              "AB"};
        QTest::newRow("corrupt beyond the end")
            << rule().send("AB").corrupt(1, 5) << QByteArrayList{"AB", "-", "-", "-", "-", "-"};
        QTest::newRow("no answer") << rule() << QByteArrayList{"-", "-", "-", "-", "-", "-"};
    }
    void replies()
    {
        QFETCH(SimRule, rule);
        QFETCH(QByteArrayList, expected);
        QByteArrayList got;
        for (int n = 1; n <= 6; ++n) {
            const auto reply = rule.replyTo(n);
            got << (reply ? reply->bytes : QByteArray("-"));
        }
        QCOMPARE(got, expected);
    }

    void delays()
    {
        const SimRule rule = SimRule::onRequest("T4").send("x").every().delay(300).late(2, 1000);
        QCOMPARE(rule.replyTo(1)->delayMs, 300);
        QCOMPARE(rule.replyTo(2)->delayMs, 1300);
        QCOMPARE(rule.replyTo(3)->delayMs, 300);
    }

    void kinds()
    {
        QCOMPARE(SimRule::onOpen().on, SimRule::On::Open);
        const SimRule t = SimRule::onTrigger(QStringLiteral("senden"));
        QCOMPARE(t.on, SimRule::On::Trigger);
        QCOMPARE(t.trigger, QStringLiteral("senden"));
        QVERIFY(!SimRule::onRequest("x").holdUntil);
        QCOMPARE(SimRule::onRequest("x").holdFor().holdUntil, std::optional<QString>(QString()));
    }
};

QTEST_GUILESS_MAIN(tst_SimRule)
#include "tst_SimRule.moc"
