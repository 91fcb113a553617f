#pragma once

#include "Bibliotheksfehler.h"

#include <QString>

class QSqlDatabase;

// Looking after a library as a whole: checking it for damage and copying it while other
// instances go on using it. Works on an open connection; Bibliothek says what was found.
class Bibliothekspflege {
public:
    struct Ergebnis {
        Bibliotheksfehler::Art art = Bibliotheksfehler::Art::Keiner;
        QString code;  // the driver's code of an unexpected error
        QString grund; // German, when the reason is none of the library's (the copy's file)
        qint64 reihen = 0;
    };

    // A file: SQLite's check of every page and index, and of the journal's references. Then
    // (a file and a server) each stored series' bytes against their checksum, which also
    // reads every one of them. Art Beschaedigt when anything does not hold.
    static Ergebnis pruefen(QSqlDatabase &db, SqlDialekt::Art dialekt);

    // A file: a consistent copy as of one moment (VACUUM INTO, a read transaction, so writers
    // go on meanwhile) into ziel, a new file; written under another name and renamed once it
    // is complete and on the disk, never over an existing file. A server: refused with the
    // advice to use pg_dump.
    static Ergebnis sichern(QSqlDatabase &db, SqlDialekt::Art dialekt, const QString &ziel);

    // The checksum kept with every stored series' bytes.
    static QString pruefsumme(const QByteArray &mes);
};
