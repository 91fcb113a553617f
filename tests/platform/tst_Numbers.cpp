#include "Numbers.h"

#include <QTest>
#include <cmath>

class tst_Numbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void isNumeric_data();
    void isNumeric();
    void format_data();
    void format();
    void shortest_data();
    void shortest();
    void roundEven_data();
    void roundEven();
};

void tst_Numbers::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "12.5" << 12.5;
    QTest::newRow("comma") << "12,5" << 12.5;
    QTest::newRow("leading blanks") << "   7.25 µm" << 7.25;
    QTest::newRow("stops at letter") << "3.2kA/m" << 3.2;
    QTest::newRow("second separator stops") << "1.2.3" << 1.2;
    QTest::newRow("negative") << " -4,5" << -4.5;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("leading separator") << ",5" << 0.5;
    QTest::newRow("trailing separator") << "12." << 12.0;
    QTest::newRow("digits beyond any double") << QString(70, QLatin1Char('9')) << HUGE_VAL;
}

void tst_Numbers::read()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(Numbers::read(text), value);
}

void tst_Numbers::isNumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("plain") << "20" << true;
    QTest::newRow("comma") << "10,5" << true;
    QTest::newRow("point blanks") << " 12.5 " << true;
    QTest::newRow("signed") << "-3" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("trailing text") << "12a" << false;
    QTest::newRow("two numbers") << "1 2" << false;
    QTest::newRow("sign only") << "+" << false;
}

void tst_Numbers::isNumeric()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(Numbers::isNumeric(text), numeric);
}

void tst_Numbers::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("one decimal") << 12.5 << 1 << "12,5";
    QTest::newRow("pads") << 10.0 << 2 << "10,00";
    QTest::newRow("half up decimal form") << 2.675 << 2 << "2,68";
    QTest::newRow("half away negative") << -2.675 << 2 << "-2,68";
    QTest::newRow("0.05 to 0.1") << 0.05 << 1 << "0,1";
    QTest::newRow("1.005") << 1.005 << 2 << "1,01";
    QTest::newRow("carry") << 9.996 << 2 << "10,00";
    QTest::newRow("below half") << 1.234 << 2 << "1,23";
    QTest::newRow("negative to zero") << -0.001 << 2 << "0,00";
    QTest::newRow("zero") << 0.0 << 1 << "0,0";
    QTest::newRow("std dev") << 7.0710678118654755 << 2 << "7,07";
    QTest::newRow("no decimals half") << 0.5 << 0 << "1";
    QTest::newRow("carry into new digit") << 9.96 << 1 << "10,0";
    QTest::newRow("large") << 123456.789 << 2 << "123456,79";
    QTest::newRow("huge") << 1e20 << 2 << "100000000000000000000,00";
}

void tst_Numbers::format()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Numbers::format(value, decimals), text);
}

void tst_Numbers::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 0.42 << "0,42";
    QTest::newRow("whole") << 1250.0 << "1250";
    QTest::newRow("400") << 400.0 << "400";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0,3";
    QTest::newRow("negative") << -12.5 << "-12,5";
    QTest::newRow("15 digits") << 1234.56789012345678 << "1234,56789012346";
    QTest::newRow("large") << 1e15 << "1e+15";
    QTest::newRow("small") << 0.00005 << "5e-05";
}

void tst_Numbers::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Numbers::shortest(value), text);
}

void tst_Numbers::roundEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("12.5") << 12.5 << qint64(12);
    QTest::newRow("13.5") << 13.5 << qint64(14);
    QTest::newRow("12.51") << 12.51 << qint64(13);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("0.4") << 0.4 << qint64(0);
}

void tst_Numbers::roundEven()
{
    QFETCH(double, value);
    QFETCH(qint64, whole);
    QCOMPARE(Numbers::roundEven(value), whole);
}

QTEST_GUILESS_MAIN(tst_Numbers)
#include "tst_Numbers.moc"
