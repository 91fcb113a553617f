#include "Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Parses sign, digits and one separator from pos; returns the number of characters taken
// (0 when there are no digits) and the value.
qsizetype scan(QStringView text, qsizetype pos, double &value)
{
    // Every number is parsed on the hot path of an evaluation: a stack buffer and
    // from_chars, no allocation. Longer digit runs than fit are cut (beyond double precision).
    char buf[64];
    int n = 0;
    qsizetype i = pos;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        if (text[i] == QLatin1Char('-'))
            buf[n++] = '-';
        ++i;
    }
    bool digits = false, separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (n < int(sizeof buf) - 1)
                buf[n++] = static_cast<char>(c.unicode());
            else if (!separator)
                ++n; // a whole part too long to hold: reads as infinity below
            digits = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
            if (n < int(sizeof buf) - 1)
                buf[n++] = '.';
            separator = true;
        } else {
            break;
        }
    }
    if (!digits) {
        value = 0;
        return 0;
    }
    if (n > int(sizeof buf) - 1) {
        value = buf[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return i - pos;
    }
    if (std::from_chars(buf, buf + n, value).ec != std::errc())
        value = buf[0] == '-' ? -HUGE_VAL : HUGE_VAL; // out of range
    return i - pos;
}
} // namespace

double Numbers::read(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    double v = 0;
    scan(text, i, v);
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
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = qBound(0, decimals, 20);
    // The shortest text that reads back as the value is its decimal form: 2.675 stays 2.675.
    char text[400];
    const char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char *dot = std::find(p, end, '.');
    const char *frac = dot == end ? end : dot + 1;

    // Whole digits and the kept decimals in one run, with room for a carry in front.
    char digits[400];
    int n = 1;
    digits[0] = '0';
    for (const char *q = p; q != dot; ++q)
        digits[n++] = *q;
    for (int i = 0; i < decimals; ++i)
        digits[n++] = frac + i < end ? frac[i] : '0';
    if (frac + decimals < end && frac[decimals] >= '5') {
        int i = n - 1;
        for (; digits[i] == '9'; --i)
            digits[i] = '0';
        ++digits[i];
    }
    const int first = digits[0] == '0' ? 1 : 0;
    const int whole = n - decimals;

    QString out;
    out.reserve(n + 2);
    const bool zero = std::all_of(digits + first, digits + n, [](char c) { return c == '0'; });
    if (negative && !zero)
        out.append(QLatin1Char('-'));
    out.append(QLatin1String(digits + first, whole - first));
    if (decimals > 0)
        out.append(QLatin1Char(',')).append(QLatin1String(digits + whole, decimals));
    return out;
}

QString Numbers::shortest(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // %.15g: once per value of every evaluation, so to_chars rather than QString::number.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    for (char *p = buf; p != res.ptr; ++p)
        if (*p == '.')
            *p = ',';
    return QString::fromLatin1(buf, res.ptr - buf);
}

qint64 Numbers::roundEven(double value)
{
    return static_cast<qint64>(std::nearbyint(value));
}
