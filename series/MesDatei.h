#pragma once

#include <QString>

class QIODevice;

// The .mes file: optional "unit_mm" marker, the header block, value lines. Windows-1252,
// lines end in CR LF.
class MesDatei {
public:
    // Far more than a full series ever takes (10000 values and a header are under 1 MB);
    // a larger file is no measurement file and is not read.
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;

    struct Inhalt {
        bool einheitMM = false;
        // Header block lines as read, each with CR LF (empty without a header).
        QString kopftext;
        // Customer, title, lot number, inspector, date, company; lower and upper tolerance.
        QString felder[6];
        QString tolmin, tolmax;
        // Every other non-empty line followed by one blank and CR LF.
        QString datenpuffer;
    };

    // Reads the whole device. A line ends at CR or CR LF. A second header block is read
    // as ordinary lines.
    static Inhalt lesen(QIODevice *dev);
    // The bytes of a file: marker, header block and three line ends, the value lines, one
    // more line end.
    static QByteArray bytes(bool einheitMM, const QString &kopftext, const QString &datenpuffer);
    // Writes bytes() to the device; false when not all of it was written.
    static bool schreiben(QIODevice *dev, bool einheitMM, const QString &kopftext,
                          const QString &datenpuffer);
};
