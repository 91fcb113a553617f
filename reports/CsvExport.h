#pragma once

#include <QString>

class Exportinhalt;
class QIODevice;

// The series as a table for spreadsheets: UTF-8 with a byte-order mark, semicolons, decimal
// comma and CR LF, so LibreOffice Calc and Excel with German settings open it by double-click.
// The header fields and the statistics stand in a small block above the table, then an empty
// row, then one row per value: Nr;Wert;Einheit;Substrat;Toleranz.
class CsvExport {
public:
    // False when the device refuses a write.
    static bool schreiben(QIODevice *out, const Exportinhalt &inhalt);
    // A field as the table holds it: quoted, quotes doubled, when it holds a semicolon, a
    // quote or a line break.
    static QString feld(const QString &text);
};
