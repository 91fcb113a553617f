#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Files, the port file and serial text are Windows-1252: one byte is one character.
class Win1252 {
public:
    static QString decode(const QByteArray &bytes);
    static QChar decodeByte(unsigned char byte);
    // Characters outside Windows-1252 become '?'.
    static QByteArray encode(const QString &text);

    // Splits text into lines the way the program reads files: a line ends at CR or CR LF,
    // a lone LF stays part of the line. A last line without end counts when not empty.
    static QStringList splitLines(const QString &text);
    // Reads one such line from the device; false at the end of the data.
    static bool readLine(QIODevice &dev, QString &line);
};
