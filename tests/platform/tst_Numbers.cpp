/*
 * Data-driven tests for Numbers, which turns measured values into text with a decimal comma and
 * reads such text back. read is checked for where it stops, which separators it accepts, and how
 * it handles overflow, underflow and negative zero. isNumeric is checked for accepting only whole
 * texts. format and shortest are checked for their rounding and for the double they return, which
 * must equal reading their own text. A sweep of 480000 values k / 10^d ties shortest and format to
 * read, and roundEven is checked for ties to even and for clamping to the qint64 range.
 */
#include "Numbers.h"

#include <QTest>

#include <cmath>
#include <limits>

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
    void shortestReadsBack_data();
    void shortestReadsBack();
    void readingDigits_data();
    void readingDigits();
    void roundEven_data();
    void roundEven();
};

// Each row gives the input text, the expected double and the index just past the last character
// read; end 0 with value 0 marks text where no number starts, as in the empty, letter-only and
// sign-only rows.
void tst_Numbers::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("end");
    QTest::newRow("point") << "12.5" << 12.5 << 4;
    QTest::newRow("comma") << "12,5" << 12.5 << 4;
    // Three leading blanks plus "7.25" give end 7; the blank before the unit is not consumed.
    QTest::newRow("leading blanks") << "   7.25 µm" << 7.25 << 7;
    QTest::newRow("stops at letter") << "3.2kA/m" << 3.2 << 3;
    // A number takes only one separator, so reading stops before the second point, at index 3.
    QTest::newRow("second separator stops") << "1.2.3" << 1.2 << 3;
    QTest::newRow("negative") << " -4,5" << -4.5 << 5;
    QTest::newRow("no number") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    QTest::newRow("sign only") << "-" << 0.0 << 0;
    // This needs its own row because -0.0 == 0.0 is true; only the signbit check in read() tells
    // the two apart.
    QTest::newRow("negative zero") << "-0,0" << -0.0 << 4;
    QTest::newRow("leading separator") << ",5" << 0.5 << 2;
    QTest::newRow("trailing separator") << "12." << 12.0 << 3;
    // Any length is read whole, not cut where a buffer ends.
    QTest::newRow("70 digits") << QString(70, QLatin1Char('9')) << 1e70 << 70;
    QTest::newRow("100 leading zeros")
        << QString(100, QLatin1Char('0')) + QStringLiteral("12.5 µm") << 12.5 << 104;
    // "0,", 70 zeros and "125" make 75 characters; the first non-zero digit stands in the 71st
    // decimal place, hence 1.25e-71.
    QTest::newRow("long fraction")
        << QStringLiteral("0,") + QString(70, QLatin1Char('0')) + QStringLiteral("125") << 1.25e-71
        << 75;
    // Up to 15 digits the number is put together from its digits; it must be the very
    // double the library reads, also where the decimal lies between two doubles.
    QTest::newRow("0.1") << "0.1" << 0.1 << 3;
    QTest::newRow("1.005") << "1.005" << 1.005 << 5;
    QTest::newRow("15 digits") << "123456789.012345" << 123456789.012345 << 16;
    QTest::newRow("15 decimals") << "0.999999999999999" << 0.999999999999999 << 17;
    QTest::newRow("16 digits") << "1234567890.123457" << 1234567890.123457 << 17;
    QTest::newRow("16 digits, leading zeros") << "0.000000000000001" << 1e-15 << 17;
    // About 1e400 exceeds every finite double, so the result is HUGE_VAL with the sign kept, yet
    // all 400 digits are still consumed.
    QTest::newRow("beyond any double") << QString(400, QLatin1Char('9')) << HUGE_VAL << 400;
    QTest::newRow("negative beyond any double")
        << QStringLiteral("-") + QString(400, QLatin1Char('9')) << -HUGE_VAL << 401;
    // The 1 sits in the 401st decimal place, below the smallest subnormal double, so the value is
    // 0.0 while the end index still covers all 403 characters.
    QTest::newRow("too small to tell from zero")
        << QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1") << 0.0
        << 403;
}

void tst_Numbers::read()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, end);
    // It starts at -1 so that a call which never writes it cannot pass a row whose end is 0.
    qsizetype after = -1;
    // Exactly: a fuzzy comparison takes every tiny number for zero.
    const double v = Numbers::read(text, &after);
    // On failure the message shows the value to 17 significant digits, which is enough to tell any
    // two doubles apart.
    QVERIFY2(v == value, qPrintable(QString::number(v, 'g', 17)));
    QCOMPARE(after, qsizetype(end));
    QVERIFY(Numbers::read(text) == value);
    QCOMPARE(std::signbit(v), std::signbit(value));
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

// Rows give value, decimals and the expected text: a decimal comma, zeros padded to the given
// count, and halves rounded away from zero.
void tst_Numbers::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("one decimal") << 12.5 << 1 << "12,5";
    QTest::newRow("pads") << 10.0 << 2 << "10,00";
    // 2.675 is held slightly below 2.675, yet at 15 significant digits it is exactly half, so it
    // rounds up to 2,68 as decimal arithmetic would.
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
    // The half is judged on 15 significant digits: the mean of 4571.2 and 4570.9 is held as
    // 4571.0499999999993 and shown as 4571.05.
    QTest::newRow("15 digits decide the half") << 4571.0499999999993 << 1 << "4571,1";
    QTest::newRow("mean 4571.05") << (4571.2 + 4570.9) / 2 << 1 << "4571,1";
    QTest::newRow("negative 15 digits") << -4571.0499999999993 << 1 << "-4571,1";
    // Only 15 significant digits are kept: 123456789012345678 rounds to 123456789012346, and the
    // remaining places are written as zeros.
    QTest::newRow("beyond 15 digits") << 123456789012345678.0 << 2 << "123456789012346000,00";
    QTest::newRow("tiny") << 1e-300 << 2 << "0,00";
    QTest::newRow("0.005") << 0.005 << 2 << "0,01";
}

void tst_Numbers::format()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Numbers::format(value, decimals), text);
    // Into a string that held a longer text before; the number returned is the text's.
    QString out = QStringLiteral("früherer, längerer Text");
    const double wert = Numbers::format(value, decimals, out);
    QCOMPARE(out, text);
    // The returned double must be exactly what the produced text reads as, not the unrounded
    // input.
    QCOMPARE(wert, Numbers::read(text));
}

void tst_Numbers::shortest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 0.42 << "0,42";
    QTest::newRow("whole") << 1250.0 << "1250";
    QTest::newRow("400") << 400.0 << "400";
    // 0.1 + 0.2 is held as 0.30000000000000004; at 15 significant digits that is
    // 0.300000000000000, trimmed to 0,3.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0,3";
    QTest::newRow("negative") << -12.5 << "-12,5";
    QTest::newRow("15 digits") << 1234.56789012345678 << "1234,56789012346";
    QTest::newRow("large") << 1e15 << "1000000000000000";
    QTest::newRow("small") << 0.00005 << "0,00005";
    QTest::newRow("0.00001") << 0.00001 << "0,00001";
    QTest::newRow("1.5e20") << 1.5e20 << "150000000000000000000";
    QTest::newRow("tiny with digits") << 1.2345e-7 << "0,00000012345";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    // The 18 significant digits are rounded at the 15th: ...12345|678 becomes ...12346.
    QTest::newRow("rounds to 15 digits") << 0.000123456789012345678 << "0,000123456789012346";
}

// Each value has at most 15 significant digits, so its shortest text must read back to the very
// same double; each row is named by its value at 17 digits.
void tst_Numbers::shortestReadsBack_data()
{
    QTest::addColumn<double>("value");
    for (double v : {0.00001, 1e-5 * 3, 1.25e-12, 123.456e-10, 0.1, 99999999999999.9, 1e15, 1e22,
                     4.5e100, 6.02214076e23, 1.7976931348623e308, 2.2250738585072e-308})
        QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
}

void tst_Numbers::shortestReadsBack()
{
    QFETCH(double, value);
    const QString text = Numbers::shortest(value);
    QVERIFY2(!text.contains(QLatin1Char('e')), qPrintable(text));
    QCOMPARE(Numbers::read(text), value);
    QVERIFY(Numbers::isNumeric(text));
}

void tst_Numbers::shortest()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Numbers::shortest(value), text);
    QString out = QStringLiteral("früherer, längerer Text");
    const double wert = Numbers::shortest(value, out);
    QCOMPARE(out, text);
    QCOMPARE(wert, Numbers::read(text));
}

// Readings have a few decimals, and their digits are found by a short way: every k / 10^d
// over wide ranges is written with exactly its digits, and both forms give back the number
// their text reads as.
void tst_Numbers::readingDigits_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("step");
    // Decimals run from 0 to 7, each over k from 0 in steps of 1 and over k from 99999999000 in
    // steps of 7919. Each row covers 30000 values, so the large range stays near 1e11, well within
    // 15 significant digits.
    for (int d = 0; d <= 7; ++d) {
        QTest::addRow("%d decimals, small", d) << d << qint64(0) << qint64(1);
        QTest::addRow("%d decimals, large", d) << d << qint64(99999999000) << qint64(7919);
    }
}

void tst_Numbers::readingDigits()
{
    QFETCH(int, decimals);
    QFETCH(qint64, from);
    QFETCH(qint64, step);
    // out is reused across every iteration and call, so each call must replace its whole content.
    QString out;
    for (qint64 i = 0; i < 30000; ++i) {
        const qint64 k = from + i * step;
        const double v = double(k) / std::pow(10.0, decimals);
        // The expected text from the digits of k: the decimal comma, no trailing zeros.
        QString erwartet = QString::number(k).rightJustified(decimals + 1, QLatin1Char('0'));
        // The padding puts a 0 before the comma: k = 5 with 3 decimals gives "0005", then "0,005".
        // k = 1200 gives "1,200", trimmed to "1,2", and k = 1000 gives "1".
        if (decimals > 0) {
            erwartet.insert(erwartet.size() - decimals, QLatin1Char(','));
            while (erwartet.endsWith(QLatin1Char('0')))
                erwartet.chop(1);
            if (erwartet.endsWith(QLatin1Char(',')))
                erwartet.chop(1);
        }
        const double wert = Numbers::shortest(v, out);
        if (out != erwartet || wert != v)
            QFAIL(qPrintable(QStringLiteral("%1: %2 (%3), erwartet %4")
                                 .arg(k)
                                 .arg(out)
                                 .arg(wert, 0, 'g', 17)
                                 .arg(erwartet)));
        // For 1 and 2 decimals, the value format returns must equal reading its own text, and
        // writing into out must match the plain overload.
        for (int stellen : {1, 2}) {
            const double f = Numbers::format(v, stellen, out);
            if (f != Numbers::read(out) || out != Numbers::format(v, stellen))
                QFAIL(qPrintable(
                    QStringLiteral("%1 mit %2 Stellen: %3").arg(k).arg(stellen).arg(out)));
        }
    }
}

// roundEven rounds halves to the even neighbour and limits the result to the qint64 range; NaN
// gives 0.
void tst_Numbers::roundEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("12.5") << 12.5 << qint64(12);
    QTest::newRow("13.5") << 13.5 << qint64(14);
    QTest::newRow("12.51") << 12.51 << qint64(13);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("0.4") << 0.4 << qint64(0);
    // Beyond the 64-bit range every caller gets the nearest value it can hold (a .mes line
    // " 4: 3333333333333333333333 MM" reaches here through the millimetre rule).
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    QTest::newRow("3.3e21") << 3333333333333333333333.0 << kMax;
    QTest::newRow("-3.3e21") << -3333333333333333333333.0 << kMin;
    QTest::newRow("2^63") << 9223372036854775808.0 << kMax;
    QTest::newRow("-2^63") << -9223372036854775808.0 << kMin;
    // 2^63 - 1024 is the largest double below 2^63 and fits in qint64, so it comes back exactly
    // rather than clamped.
    QTest::newRow("below 2^63") << 9223372036854774784.0 << qint64(9223372036854774784);
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kMax;
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << kMin;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
}

void tst_Numbers::roundEven()
{
    QFETCH(double, value);
    QFETCH(qint64, whole);
    QCOMPARE(Numbers::roundEven(value), whole);
}

QTEST_GUILESS_MAIN(tst_Numbers)
#include "tst_Numbers.moc"
