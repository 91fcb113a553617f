#pragma once

#include "SqlDialekt.h"

#include <QString>

class QSqlError;

// What went wrong with the library, in the classes a user can act on, each said in one
// German sentence. The database's own texts (English, and naming things only a developer
// knows) are only looked at to find the class, never shown.
class Bibliotheksfehler {
public:
    enum class Art {
        Keiner,
        Nurlesen,      // the file, its folder or the user's rights allow no writing
        Beschaedigt,   // the file (or the server's data) is damaged
        Voll,          // the disk or the database's size limit is full
        Datentraeger,  // the disk reports a read or write error
        Gesperrt,      // another program holds the lock longer than we wait
        Doppelt,       // a key the database keeps unique (handled where it can arise)
        ServerBeendet, // the server went away during the work and does not answer again
        Getrennt,      // the connection broke, for no reason the server gave
        Abgewiesen,    // nothing listens at the server's address and port
        Zeitueberschreitung,
        RechnerUnbekannt, // the host name cannot be resolved
        Unerreichbar,     // no route to the host
        Anmeldung,        // user or password refused
        KeineDatenbank,   // the server has no such database
        KeineRechte,      // the user may not read or write the library's tables
        Sonstiger,
    };

    // The class of an error the driver reported.
    static Art einordnen(SqlDialekt::Art dialekt, const QSqlError &fehler);
    // The class of the text of an error a step of opening found before any statement.
    static bool gesperrtText(const QString &text);
    // The reason as a clause to follow "…: " (begins in lower case, ends with a full stop).
    // A server's reasons name it by its address; code is the driver's code of an unknown error.
    static QString grund(Art art, SqlDialekt::Art dialekt, int verbindenS = 0,
                         const QString &code = QString());
    // How a damaged library is restored: a file from its last copy, a server with pg_dump.
    static QString wiederherstellen(SqlDialekt::Art dialekt);

    // A server that was there and is gone: the work can go on once it answers again.
    static bool serverWeg(Art art);
};
