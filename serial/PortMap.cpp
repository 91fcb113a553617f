#include "PortMap.h"

#include "ProgramFolder.h"
#include "RegularFile.h"
#include "Win1252.h"

#include <QBuffer>
#include <QRegularExpression>

PortMap::PortMap()
{
    for (int n = kFirst; n <= kLast; ++n)
        m_devices[n] = defaultDevice(n);
}

PortMap PortMap::fromProgramFolder()
{
    PortMap map;
    // A few lines a port; anything that is no regular file or far too large for that is
    // passed over as an unreadable file is, and the defaults stay.
    QByteArray bytes;
    if (RegularFile::readAll(ProgramFolder::file(QStringLiteral("ports.conf")), 1024 * 1024,
                             bytes) == RegularFile::Status::Ok) {
        QBuffer f(&bytes);
        f.open(QIODevice::ReadOnly);
        map.read(f);
    }
    return map;
}

void PortMap::read(QIODevice &dev)
{
    static const QRegularExpression line(QStringLiteral("^\\s*COM\\s*(\\d+)\\s*=\\s*(.*?)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QStringList lines =
        Win1252::decode(dev.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &text : lines) {
        if (text.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const auto m = line.match(text);
        if (!m.hasMatch() || m.captured(2).isEmpty())
            continue;
        setDevice(m.captured(1).toInt(), m.captured(2));
    }
}

QString PortMap::device(int n) const
{
    return n >= kFirst && n <= kLast ? m_devices[n] : QString();
}

void PortMap::setDevice(int n, const QString &path)
{
    if (n >= kFirst && n <= kLast)
        m_devices[n] = path;
}

QString PortMap::defaultDevice(int n)
{
    if (n >= 1 && n <= 4)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    if (n >= 5 && n <= 12)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 5);
    if (n >= 13 && n <= 16)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 13);
    return QString();
}
