#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Bibliothek;
class QIODevice;
class QTemporaryDir;
class QTextStream;

// The library from the command line: --library-add, --library-list and the series behind
// --report @ID. Output is UTF-8 with LF line ends.
class Bibliothekskommandos {
public:
    // Stores each file; one line per stored file: its ID, a tab, the path as given. A folder
    // stands for its .mes files and those of its subfolders, "-" for the paths on eingabe
    // (one a line). A file that cannot be read, or is no series (see uebernehmen), is named
    // on err with the reason and makes the result 1; the others are stored. A file stored
    // before and unchanged since keeps its ID. With fortschritt a progress line on err,
    // rewritten in place (for a terminal). When the library fails (read only, damaged,
    // full, gone) it says so once and stops with 1.
    static int hinzufuegen(Bibliothek &bibliothek, const QStringList &dateien, QTextStream &out,
                           QTextStream &err, QIODevice *eingabe = nullptr,
                           bool fortschritt = false);
    // One file into the library (an unchanged file stored before keeps its ID); none, with
    // a German message in fehler naming the file and the reason, when it cannot be read or
    // stored, or is no series: empty, no readings, fewer than two ("Die Einlesedaten sind
    // ungültig!"), or lines ending in LF alone (they would be read as one line, one bogus
    // reading).
    static std::optional<qint64> uebernehmen(Bibliothek &bibliothek, const QString &datei,
                                             QString &fehler);
    // The .mes files of a folder and its subfolders, sorted (links to folders not followed).
    static QStringList mesDateien(const QString &ordner);
    // One line per series, oldest first: ID, stored at (ISO 8601), Kunde, Titel, Los-Nr.,
    // count, unit, mean, measurement date (ISO, empty when the header has none),
    // tab-separated. Tabs and line ends inside a field become blanks. A run still open (or
    // cut off) shows the readings its journal holds.
    static int auflisten(Bibliothek &bibliothek, const QString &suche, QTextStream &out,
                         QTextStream &err);
    // --library-check: 0 and a line on out when the library is sound, else 1 and why on err.
    static int pruefen(Bibliothek &bibliothek, QTextStream &out, QTextStream &err);
    // --library-backup FILE: a consistent copy of a library file into a new file.
    static int sichern(Bibliothek &bibliothek, const QString &ziel, QTextStream &out,
                       QTextStream &err);
    // What is said once when series cannot go into a library that only reads.
    static QString nurLesenHinweis(const Bibliothek &bibliothek);
    // "@ID": the stored series written as a file of its original name into ordner, for the
    // report to read as it would read that file. Empty (with a message on err) when there is
    // no such series.
    static QString alsDatei(Bibliothek &bibliothek, const QString &verweis,
                            const QTemporaryDir &ordner, QTextStream &err);
};
