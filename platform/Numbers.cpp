#include "Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Parses sign, digits and one separator from pos; returns the number of characters taken
// (0 when there are no digits) and the value.
qsizetype scan(QStringView text, qsizetype pos, double &value)
{
    // Every number is parsed on the hot path of an evaluation: an ordinary one goes through a
    // stack buffer in one pass. Only a longer digit run takes the heap, and is read whole.
    char stack[64];
    qsizetype n = 0;
    qsizetype i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        if (negative)
            stack[n++] = '-';
        ++i;
    }
    const qsizetype start = i;
    bool digits = false, separator = false;
    // The digits as a whole number and the places after the separator: up to 15 digits that
    // number and its power of ten are exact doubles, and one division of them rounds as
    // reading the text does.
    qint64 ganz = 0;
    int ziffern = 0, nachkomma = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        char ch;
        if (isDigit(c)) {
            digits = true;
            ch = static_cast<char>(c.unicode());
            if (++ziffern <= 15)
                ganz = ganz * 10 + (ch - '0');
            if (separator)
                ++nachkomma;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
            separator = true;
            ch = '.';
        } else {
            break;
        }
        if (n < qsizetype(sizeof stack))
            stack[n] = ch;
        ++n;
    }
    if (!digits) {
        value = 0;
        return 0;
    }

    if (ziffern <= 15) {
        static constexpr double kZehner[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        value = double(ganz) / kZehner[nachkomma];
        if (negative)
            value = -value;
        return i - pos;
    }

    const char *buf = stack;
    std::string heap;
    if (n > qsizetype(sizeof stack)) {
        heap.reserve(static_cast<size_t>(n));
        if (negative)
            heap.push_back('-');
        for (qsizetype q = start; q < i; ++q)
            heap.push_back(isDigit(text[q]) ? static_cast<char>(text[q].unicode()) : '.');
        buf = heap.data();
    }
    if (std::from_chars(buf, buf + n, value).ec != std::errc()) {
        // Beyond the range of a double: a whole part with a digit other than 0 is too large,
        // anything else too small to tell from zero.
        const char *q = buf + (negative ? 1 : 0);
        while (q != buf + n && *q == '0')
            ++q;
        value = q != buf + n && *q != '.' ? HUGE_VAL : 0.0;
        if (negative)
            value = -value;
    }
    return i - pos;
}

// A value to at most 15 significant digits: d[0..m-1] (the rest are zeros), the power of
// ten of d[0], and the sign.
struct Significant {
    char d[17];
    int m = 0;
    int exponent = 0;
    bool negative = false;
    char at(int idx) const { return idx >= 0 && idx < m ? d[idx] : '0'; }
};

// Digits and power of ten of "d.ddd…e±x" as to_chars writes it in scientific form.
void mantissa(const char *p, Significant &s)
{
    s.m = 0;
    s.d[s.m++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e'; ++p)
            s.d[s.m++] = *p;
    const bool minus = p[1] == '-';
    int e = 0;
    for (p += 2; *p >= '0' && *p <= '9'; ++p)
        e = e * 10 + (*p - '0');
    s.exponent = minus ? -e : e;
}

Significant significantUncached(double value)
{
    Significant s;
    s.negative = std::signbit(value);
    const double a = std::fabs(value);
    // From the shortest form that reads back as the value, which is cheap to get: with at
    // most 15 digits it is the 15-digit form itself (any such decimal survives the trip
    // through a double). A longer one rounds to the same 15 digits as the value itself,
    // unless it ends in a 5 right after them: no shorter or nearer decimal lies between it
    // and the value, so only then can the two fall on different sides of a half.
    char sci[40];
    *std::to_chars(sci, sci + sizeof sci - 1, a, std::chars_format::scientific).ptr = 0;
    mantissa(sci, s);
    // (Subnormal values hold fewer digits than that and take the exact way too.)
    if ((s.m == 16 && s.d[15] == '5') || (a != 0 && a < std::numeric_limits<double>::min())) {
        *std::to_chars(sci, sci + sizeof sci - 1, a, std::chars_format::scientific, 14).ptr = 0;
        mantissa(sci, s);
    } else if (s.m > 15) {
        const bool up = s.d[15] >= '5';
        s.m = 15;
        if (up) {
            int i = 14;
            for (; i >= 0 && s.d[i] == '9'; --i)
                s.d[i] = '0';
            if (i >= 0) {
                ++s.d[i];
            } else {
                s.d[0] = '1';
                ++s.exponent;
            }
        }
    }
    while (s.m > 1 && s.d[s.m - 1] == '0')
        --s.m;
    return s;
}

// Readings have a few decimals: a value that is exactly the nearest double to r / 10^k, r
// a whole number of at most 15 digits, has those digits as its 15-digit form (two decimals
// of 15 digits never share a double). Found by integer arithmetic, without the general
// conversion; false when the value is not of that kind.
bool significantKurz(double value, Significant &s)
{
    static constexpr double kZehner[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double a = std::fabs(value);
    if (!(a >= 1e-6) || !(a < 1e15))
        return false;
    for (int k = 0; k < 7; ++k) {
        const double r = std::nearbyint(a * kZehner[k]);
        if (r >= 1e15)
            return false;
        // Division of two exact doubles rounds correctly: equal means r / 10^k reads as a.
        if (r < 1 || r / kZehner[k] != a)
            continue;
        char ziffern[24];
        const char *ende = std::to_chars(ziffern, ziffern + sizeof ziffern, qint64(r)).ptr;
        const int stellen = int(ende - ziffern);
        s.negative = std::signbit(value);
        s.exponent = stellen - 1 - k;
        s.m = stellen;
        std::memcpy(s.d, ziffern, size_t(stellen));
        while (s.m > 1 && s.d[s.m - 1] == '0')
            --s.m;
        return true;
    }
    return false;
}

// A value read from a line is mostly formatted twice in a row (shortest form, then with
// its decimals): the decomposition of the last value is kept.
Significant significant(double value)
{
    thread_local double letzterWert = 0;
    thread_local Significant letzte = significantUncached(0.0);
    if (std::memcmp(&value, &letzterWert, sizeof value) != 0) {
        if (!significantKurz(value, letzte))
            letzte = significantUncached(value);
        letzterWert = value;
    }
    return letzte;
}

// The number that digits × 10^hoch reads as, when one exact operation gives it: at most 15
// digits (exact in a double) and a power of ten up to 22 (exact too); a single operation on
// exact operands rounds correctly, as reading the text does. False otherwise.
bool zifferWert(const char *ziffern, int anzahl, int hoch, bool negativ, double &wert)
{
    static constexpr double kZehner[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (anzahl > 15 || hoch > 22 || hoch < -22)
        return false;
    qint64 r = 0;
    for (int i = 0; i < anzahl; ++i)
        r = r * 10 + (ziffern[i] - '0');
    wert = hoch >= 0 ? double(r) * kZehner[hoch] : double(r) / kZehner[-hoch];
    if (negativ)
        wert = -wert;
    return true;
}

// Assigns Latin-1 text, keeping out's buffer where it can.
void setzen(QString &out, const char *text, qsizetype n)
{
    out.resize(n);
    QChar *p = out.data();
    for (qsizetype i = 0; i < n; ++i)
        p[i] = QLatin1Char(text[i]);
}
} // namespace

double Numbers::read(QStringView text, qsizetype *end)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    double v = 0;
    const qsizetype taken = scan(text, i, v);
    if (end)
        *end = taken ? i + taken : 0;
    return v;
}

bool Numbers::isNumeric(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    double v = 0;
    const qsizetype taken = scan(text, i, v);
    if (taken == 0)
        return false;
    i += taken;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i == text.size();
}

QString Numbers::format(double value, int decimals)
{
    QString out;
    format(value, decimals, out);
    return out;
}

double Numbers::format(double value, int decimals, QString &out)
{
    if (!std::isfinite(value)) {
        out = QString::number(value);
        return read(out);
    }
    decimals = qBound(0, decimals, 20);
    // Halves are judged on the value's 15-digit decimal form, the form it is shown and read
    // in: a mean of 4571.05 held as 4571.0499999999993 rounds up.
    const Significant s = significant(value);
    const auto digitAt = [&s](int power) { return s.at(s.exponent - power); };

    // Whole digits and the kept decimals in one run, with room for a carry in front.
    char digits[400];
    int n = 1;
    digits[0] = '0';
    for (int power = std::max(s.exponent, 0); power >= -decimals; --power)
        digits[n++] = digitAt(power);
    if (digitAt(-decimals - 1) >= '5') {
        int i = n - 1;
        for (; digits[i] == '9'; --i)
            digits[i] = '0';
        ++digits[i];
    }
    const int first = digits[0] == '0' ? 1 : 0;
    const int whole = n - decimals;

    char text[404];
    char *p = text;
    const bool zero = std::all_of(digits + first, digits + n, [](char c) { return c == '0'; });
    if (s.negative && !zero)
        *p++ = '-';
    p = std::copy(digits + first, digits + whole, p);
    if (decimals > 0) {
        *p++ = ',';
        p = std::copy(digits + whole, digits + whole + decimals, p);
    }
    setzen(out, text, p - text);
    double wert = 0;
    if (zifferWert(digits + first, n - first, -decimals, s.negative && !zero, wert))
        return wert;
    return read(out);
}

QString Numbers::shortest(double value)
{
    QString out;
    shortest(value, out);
    return out;
}

double Numbers::shortest(double value, QString &out)
{
    if (!std::isfinite(value)) {
        out = QString::number(value);
        return read(out);
    }
    if (value == 0) {
        setzen(out, "0", 1);
        return 0;
    }
    // Plain digits, never an exponent: every reader of the program takes the text back as
    // the same value, and "1e-05" would read as 1.
    const Significant s = significant(value);
    char buf[400];
    char *p = buf;
    if (s.negative)
        *p++ = '-';
    if (s.exponent >= 0) {
        for (int idx = 0; idx <= s.exponent; ++idx)
            *p++ = s.at(idx);
        if (s.m - 1 > s.exponent) {
            *p++ = ',';
            for (int idx = s.exponent + 1; idx < s.m; ++idx)
                *p++ = s.d[idx];
        }
    } else {
        *p++ = '0';
        *p++ = ',';
        for (int z = 1; z < -s.exponent; ++z)
            *p++ = '0';
        for (int idx = 0; idx < s.m; ++idx)
            *p++ = s.d[idx];
    }
    setzen(out, buf, p - buf);
    double wert = 0;
    if (zifferWert(s.d, s.m, s.exponent - (s.m - 1), s.negative, wert))
        return wert;
    return read(out);
}

qint64 Numbers::roundEven(double value)
{
    // Text from a file or a gauge may hold any number of digits; converting a double beyond
    // the 64-bit range is undefined, so such a value is held at the nearest edge.
    constexpr double kGrenze = 9223372036854775808.0; // 2^63, exact in a double
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value);
    if (r >= kGrenze)
        return std::numeric_limits<qint64>::max();
    if (r < -kGrenze)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}
