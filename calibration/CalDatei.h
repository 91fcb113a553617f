#pragma once

#include <QByteArray>
#include <QString>

#include <array>

class QIODevice;

// The calibration file (.cal), Windows-1252, every line ending in CR LF:
//   1-3  master name, master number, date, as entered
//   4    twelve spaces
//   5-8  items 32 to 35 of the first record; line 8 as " 1234 " (a minus sign for the blank
//        when negative)
//   9-12 the same for the second record, only when the gauge has one
class CalDatei {
public:
    // A calibration file has twelve short lines; anything far larger is no such file.
    static constexpr qint64 kMaxBytes = 64 * 1024;
    // What a value line may hold: what the gauge keeps in such an item.
    static constexpr qint32 kMin = 0;
    static constexpr qint32 kMax = 65535;

    struct Inhalt {
        QString master, nummer, datum;
        std::array<qint32, 4> erster{}; // items 32 to 35 of the first record
        bool mitZweitem = false;
        std::array<qint32, 4> zweiter{};
    };

    static QByteArray bytes(const Inhalt &inhalt);
    // False when not everything was written.
    static bool schreiben(QIODevice *dev, const Inhalt &inhalt);
    // Reads the device and checks all of it before anything is taken: at least eight lines,
    // lines 5 to 8 whole numbers of 0 to 65535, and, when line 9 is not blank, lines 9 to 12
    // likewise. Lines end at CR LF, CR or LF. False with a German text naming the line.
    static bool lesen(QIODevice *dev, Inhalt &inhalt, QString &fehler);
};
