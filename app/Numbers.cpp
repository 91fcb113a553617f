#include "Numbers.h"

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
    // The shortest text that reads back as the value is its decimal form: 2.675 stays 2.675.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.erase(0, 1);
    std::string intPart = s, frac;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        intPart = s.substr(0, dot);
        frac = s.substr(dot + 1);
    }
    const bool roundUp = frac.size() > static_cast<size_t>(decimals) && frac[decimals] >= '5';
    frac.resize(decimals, '0');
    std::string digits = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    std::string out = digits.substr(0, digits.size() - decimals);
    if (decimals > 0)
        out += ',' + digits.substr(digits.size() - decimals);
    const bool zero = out.find_first_not_of("0,") == std::string::npos;
    if (negative && !zero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.c_str());
}

QString Numbers::shortest(double value)
{
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

qint64 Numbers::roundEven(double value)
{
    return static_cast<qint64>(std::nearbyint(value));
}
