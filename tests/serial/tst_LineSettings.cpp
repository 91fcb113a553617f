#include "LineSettings.h"

#include <QTest>

#include <termios.h>

class tst_LineSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseAndText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::newRow("38400,n,8,1") << "38400,n,8,1" << true << "38400,n,8,1";
        QTest::newRow("1200,n,7,2") << "1200,n,7,2" << true << "1200,n,7,2";
        QTest::newRow("blanks, upper case") << " 9600 , E , 7 , 1 " << true << "9600,e,7,1";
        QTest::newRow("1.5 stop bits") << "1200,n,8,1.5" << false << "";
        QTest::newRow("9 data bits") << "1200,n,9,1" << false << "";
        QTest::newRow("parity x") << "1200,x,8,1" << false << "";
        QTest::newRow("three fields") << "1200,n,8" << false << "";
    }
    void parseAndText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        LineSettings s;
        QCOMPARE(LineSettings::parse(text, s), ok);
        if (ok)
            QCOMPARE(s.text(), stored);
        else
            QCOMPARE(s, LineSettings{});
        QCOMPARE(LineSettings{}.text(), QStringLiteral("*,*,*,*"));
    }

    void fromTermios()
    {
        termios tio{};
        ::cfmakeraw(&tio);
        ::cfsetospeed(&tio, B1200);
        tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | CSTOPB | PARENB | PARODD;
        QCOMPARE(LineSettings::fromTermios(tio).text(), QStringLiteral("1200,o,7,2"));
        ::cfsetospeed(&tio, B38400);
        tio.c_cflag = (tio.c_cflag & ~(CSIZE | CSTOPB | PARENB | PARODD)) | CS8;
        QCOMPARE(LineSettings::fromTermios(tio).text(), QStringLiteral("38400,n,8,1"));
    }

    // The instrument's side compares what a pseudo-terminal keeps: baud rate and stop bits.
    void accepts_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<bool>("fits");
        QTest::newRow("same") << "1200,n,7,2"
                              << "1200,n,7,2" << true;
        QTest::newRow("other baud") << "1200,n,8,1"
                                    << "9600,n,8,1" << false;
        QTest::newRow("other stop bits") << "1200,n,7,2"
                                         << "1200,n,7,1" << false;
        QTest::newRow("data bits not compared") << "1200,n,7,2"
                                                << "1200,n,8,2" << true;
        QTest::newRow("parity not compared") << "1200,e,8,1"
                                             << "1200,n,8,1" << true;
    }
    void accepts()
    {
        QFETCH(QString, expected);
        QFETCH(QString, applied);
        QFETCH(bool, fits);
        LineSettings e, a;
        QVERIFY(LineSettings::parse(expected, e));
        QVERIFY(LineSettings::parse(applied, a));
        QCOMPARE(e.accepts(a), fits);
        QVERIFY(LineSettings{}.accepts(a)); // no expectation takes anything
        QCOMPARE(e.bitsPerCharacter(), 1 + e.dataBits + (e.parity == 'n' ? 0 : 1) + e.stopBits);
    }
};

QTEST_GUILESS_MAIN(tst_LineSettings)
#include "tst_LineSettings.moc"
