#include "Win1252.h"

#include <QHash>
#include <QIODevice>

#include <cstring>

namespace {
// 0x80..0x9F differ from Latin-1; 0 marks the five undefined bytes (kept as C1 controls).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const QHash<char16_t, unsigned char> &reverseHigh()
{
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int i = 0; i < 32; ++i)
            if (kHigh[i])
                t.insert(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}
} // namespace

QChar Win1252::decodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80])
        return QChar(kHigh[byte - 0x80]);
    return QChar(byte);
}

QString Win1252::decode(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (char c : bytes)
        *p++ = decodeByte(static_cast<unsigned char>(c));
    return out;
}

QByteArray Win1252::encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *p = out.data();
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u <= 0x9F && !kHigh[u - 0x80])) {
            *p++ = static_cast<char>(u);
        } else {
            *p++ = static_cast<char>(reverseHigh().value(u, '?'));
        }
    }
    return out;
}

QStringList Win1252::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool Win1252::readLine(QIODevice &dev, QString &line)
{
    // In blocks rather than byte by byte: a file may hold one line of many megabytes.
    QByteArray bytes;
    bool any = false;
    char block[4096];
    for (;;) {
        const qint64 got = dev.peek(block, sizeof block);
        if (got <= 0)
            break;
        any = true;
        const char *cr = static_cast<const char *>(std::memchr(block, '\r', size_t(got)));
        if (!cr) {
            bytes.append(block, qsizetype(got));
            dev.skip(got);
            continue;
        }
        bytes.append(block, cr - block);
        dev.skip(cr - block + 1);
        char next;
        if (dev.peek(&next, 1) == 1 && next == '\n')
            dev.skip(1);
        line = decode(bytes);
        return true;
    }
    line = decode(bytes);
    return any;
}
