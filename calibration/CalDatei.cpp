#include "CalDatei.h"

#include "UCHTEST.h"
#include "Win1252.h"

#include <QIODevice>
#include <QStringList>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A field is one line of the file: a line end typed or pasted into it would shift every
// line after it.
QString einzeilig(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void werte(QString &text, const std::array<qint32, 4> &w)
{
    for (int i = 0; i < 3; ++i)
        text += QString::number(w[i]) + kCrLf;
    // Item 35 as a number is written with room for the sign before and a blank after.
    text += (w[3] < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(qAbs(w[3])) +
            QStringLiteral(" ") + kCrLf;
}

QString gezeigt(const QString &zeile)
{
    return zeile.size() > 30 ? zeile.left(30) + QStringLiteral("…") : zeile;
}

bool block(const QStringList &zeilen, int erste, std::array<qint32, 4> &w, QString &fehler)
{
    for (int i = 0; i < 4; ++i) {
        const int nr = erste + i; // 1-based
        if (nr > zeilen.size()) {
            fehler = QStringLiteral("Zeile %1 fehlt: zum zweiten Kalibriersatz gehören die "
                                    "Zeilen 9 bis 12.")
                         .arg(nr);
            return false;
        }
        if (!UCHTEST::zahlLesen(zeilen.at(nr - 1), CalDatei::kMin, CalDatei::kMax, w[i])) {
            fehler = QStringLiteral("Zeile %1 („%2“) ist keine ganze Zahl von %3 bis %4.")
                         .arg(nr)
                         .arg(gezeigt(zeilen.at(nr - 1)))
                         .arg(CalDatei::kMin)
                         .arg(CalDatei::kMax);
            return false;
        }
    }
    return true;
}
} // namespace

QByteArray CalDatei::bytes(const Inhalt &inhalt)
{
    QString text = einzeilig(inhalt.master) + kCrLf + einzeilig(inhalt.nummer) + kCrLf +
                   einzeilig(inhalt.datum) + kCrLf + QString(12, QLatin1Char(' ')) + kCrLf;
    werte(text, inhalt.erster);
    if (inhalt.mitZweitem)
        werte(text, inhalt.zweiter);
    return Win1252::encode(text);
}

bool CalDatei::schreiben(QIODevice *dev, const Inhalt &inhalt)
{
    const QByteArray b = bytes(inhalt);
    return dev->write(b) == b.size();
}

bool CalDatei::lesen(QIODevice *dev, Inhalt &inhalt, QString &fehler)
{
    const QByteArray b = dev->read(kMaxBytes + 1);
    if (b.size() > kMaxBytes) {
        fehler = QStringLiteral("Die Datei ist zu groß für eine Kalibrier-Datei (mehr als %1 KB).")
                     .arg(kMaxBytes / 1024);
        return false;
    }
    QString text = Win1252::decode(b);
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList zeilen = text.split(QLatin1Char('\n'));
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    if (zeilen.size() < 8) {
        fehler = QStringLiteral("Die Datei hat %1 Zeilen; eine Kalibrier-Datei hat mindestens 8.")
                     .arg(zeilen.size());
        return false;
    }
    Inhalt neu;
    neu.master = zeilen.at(0);
    neu.nummer = zeilen.at(1);
    neu.datum = zeilen.at(2);
    if (!block(zeilen, 5, neu.erster, fehler))
        return false;
    neu.mitZweitem = zeilen.size() >= 9 && !zeilen.at(8).trimmed().isEmpty();
    if (neu.mitZweitem && !block(zeilen, 9, neu.zweiter, fehler))
        return false;
    inhalt = neu;
    return true;
}
