#pragma once

#include "Bibliotheksfehler.h"

#include <QString>

// Opening the library's SQLite file, before anything is written to it: a file that is not
// a database is refused as it is (SQLite would take it for an empty one at its first
// write). A file its user may not write (its rights, its folder's, a read-only mount) opens
// for reading only; so does one that refuses the first write.
class Bibliotheksdatei {
public:
    struct Ergebnis {
        bool offen = false;
        bool nurLesen = false;
        Bibliotheksfehler::Art art = Bibliotheksfehler::Art::Keiner;
        QString grund; // German, when it is not open
    };

    // Adds the connection `verbindung` on pfad and opens it (WAL, waiting for locks); when
    // that fails the connection is removed again.
    static Ergebnis oeffnen(const QString &pfad, const QString &verbindung);

    // The library (the connection) takes a write transaction now; on a file that only
    // reads, art is Nurlesen, on one held by another program Gesperrt.
    static Bibliotheksfehler::Art schreibprobe(const QString &verbindung);

    // Reopens the connection for reading only.
    static Ergebnis nurLesendOeffnen(const QString &pfad, const QString &verbindung);

    // SQLite's quick check of every page: Keiner when the file is sound.
    static Bibliotheksfehler::Art schnellpruefung(const QString &verbindung);

    // Closes and removes the connection (every query on it must be gone).
    static void entfernen(const QString &verbindung);
};
