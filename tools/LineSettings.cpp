#include "LineSettings.h"

#include <QStringList>

#include <termios.h>

namespace {
struct Speed {
    speed_t code;
    int baud;
};
constexpr Speed kSpeeds[] = {
    {B50, 50},         {B75, 75},         {B110, 110},         {B134, 134},       {B150, 150},
    {B200, 200},       {B300, 300},       {B600, 600},         {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},     {B4800, 4800},     {B9600, 9600},       {B19200, 19200},   {B38400, 38400},
    {B57600, 57600},   {B115200, 115200}, {B230400, 230400},   {B460800, 460800}, {B500000, 500000},
    {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000},
};
} // namespace

bool LineSettings::parse(const QString &text, LineSettings &out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return false;
    const QString p = parts[1].trimmed().toLower();
    if (p.size() != 1 || !QStringLiteral("neoms").contains(p))
        return false;
    s.parity = p[0].toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    s.stopBits = parts[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return false;
    out = s;
    return true;
}

QString LineSettings::text() const
{
    const auto field = [](int v) { return v ? QString::number(v) : QStringLiteral("*"); };
    return QStringLiteral("%1,%2,%3,%4")
        .arg(field(baud), parity ? QString(QLatin1Char(parity)) : QStringLiteral("*"),
             field(dataBits), field(stopBits));
}

LineSettings LineSettings::fromTermios(const termios &tio)
{
    LineSettings s;
    const speed_t speed = ::cfgetospeed(&tio);
    for (const Speed &sp : kSpeeds)
        if (sp.code == speed)
            s.baud = sp.baud;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB))
        s.parity = 'n';
    else if (tio.c_cflag & CMSPAR)
        s.parity = (tio.c_cflag & PARODD) ? 'm' : 's';
    else
        s.parity = (tio.c_cflag & PARODD) ? 'o' : 'e';
    s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    return s;
}

int LineSettings::bitsPerCharacter() const
{
    return 1 + (dataBits ? dataBits : 8) + (parity && parity != 'n' ? 1 : 0) +
           (stopBits ? stopBits : 1);
}

bool LineSettings::accepts(const LineSettings &applied) const
{
    return (baud == 0 || applied.baud == baud) && (stopBits == 0 || applied.stopBits == stopBits);
}
