#include "MesDatei.h"

#include "Win1252.h"

#include <QIODevice>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

MesDatei::Inhalt MesDatei::lesen(QIODevice *dev)
{
    Inhalt in;
    if (!dev)
        return in;
    int h = 0;
    QString line;
    while (Win1252::readLine(*dev, line)) {
        if (line == QLatin1String("unit_mm")) {
            in.einheitMM = true;
            // A marker as the very last line is followed by nothing.
            if (!Win1252::readLine(*dev, line))
                line.clear();
        }
        if (h == 0 && line.left(8) == QLatin1String("Kunde  :")) {
            in.felder[0] = line.mid(8, 20);
            in.kopftext += line + kCrLf;
            h = 1;
            QString next;
            while (h < 9 && Win1252::readLine(*dev, next)) {
                in.kopftext += next + kCrLf;
                ++h;
                if (h >= 2 && h <= 6)
                    in.felder[h - 1] = next.mid(8, 20);
                else if (h == 7)
                    in.tolmin = next.mid(13, 4);
                else if (h == 8)
                    in.tolmax = next.mid(13, 4);
                line = next;
            }
        }
        if (!line.isEmpty())
            in.datenpuffer += line + QLatin1Char(' ') + kCrLf;
    }
    return in;
}

QByteArray MesDatei::bytes(bool einheitMM, const QString &kopftext, const QString &datenpuffer)
{
    QString text;
    if (einheitMM)
        text += QStringLiteral("unit_mm") + kCrLf + kCrLf;
    text += kopftext + kCrLf + kCrLf + kCrLf;
    text += datenpuffer + kCrLf;
    return Win1252::encode(text);
}

bool MesDatei::schreiben(QIODevice *dev, bool einheitMM, const QString &kopftext,
                         const QString &datenpuffer)
{
    if (!dev)
        return false;
    const QByteArray data = bytes(einheitMM, kopftext, datenpuffer);
    return dev->write(data) == data.size();
}
