/*
 * Sorts database driver errors into the Art classes and turns each class into a German clause for
 * the user. einordnen picks the path by dialect: SQLite errors are sorted first by their numeric
 * primary code, then by words in the error text; PostgreSQL errors by their five-character code,
 * and by phrases of the client library's text only when that code is empty. grund and
 * wiederherstellen give the text shown to the user, and serverWeg groups the classes that mean a
 * server went away.
 */
#include "Bibliotheksfehler.h"

#include <QSqlError>

namespace {
using Art = Bibliotheksfehler::Art;

// A code that is not a number, or a number the switch does not name, falls through to the checks
// on the English error text below.
Art sqliteArt(const QSqlError &fehler)
{
    bool zahl = false;
    // With extended codes the low byte is the primary one.
    const int code = fehler.nativeErrorCode().toInt(&zahl) & 0xff;
    // An extended code such as 1032 (0x408) keeps only its low byte, 8, and so gives Nurlesen;
    // zahl is false for an empty or non-numeric code, and then the masked value is ignored.
    if (zahl)
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return Art::Gesperrt;
        case 8: // SQLITE_READONLY
            return Art::Nurlesen;
        case 10: // SQLITE_IOERR
            return Art::Datentraeger;
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return Art::Beschaedigt;
        case 13: // SQLITE_FULL
            return Art::Voll;
        // A file that cannot be opened is sorted with the read-only ones, not with Sonstiger.
        case 14: // SQLITE_CANTOPEN
            return Art::Nurlesen;
        case 19: // SQLITE_CONSTRAINT
            return Art::Doppelt;
        default:
            break;
        }
    // The order of the text checks decides mixed texts: one that holds both "locked" and
    // "readonly" is Gesperrt, because the lock check comes first.
    const QString text = fehler.text();
    if (Bibliotheksfehler::gesperrtText(text))
        return Art::Gesperrt;
    if (text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database")))
        return Art::Beschaedigt;
    if (text.contains(QLatin1String("readonly")))
        return Art::Nurlesen;
    // Any text holding "full" anywhere, in lower case, counts as Voll.
    if (text.contains(QLatin1String("full")))
        return Art::Voll;
    return Art::Sonstiger;
}

// The first match wins, so the exact code 53100 is tested before the prefix checks. A prefix test
// sorts a whole class of codes: "08006" starts with "08" and gives Getrennt.
Art pgArt(const QSqlError &fehler)
{
    const QString code = fehler.nativeErrorCode();
    const auto beginnt = [&code](const char *s) { return code.startsWith(QLatin1String(s)); };
    if (code == QLatin1String("53100"))
        return Art::Voll;
    if (beginnt("57P0"))
        return Art::ServerBeendet;
    if (beginnt("08"))
        return Art::Getrennt;
    if (beginnt("28"))
        return Art::Anmeldung;
    if (code == QLatin1String("3D000"))
        return Art::KeineDatenbank;
    if (code == QLatin1String("25006"))
        return Art::Nurlesen;
    if (code == QLatin1String("42501"))
        return Art::KeineRechte;
    if (beginnt("XX00"))
        return Art::Beschaedigt;
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") ||
        code == QLatin1String("55P03"))
        return Art::Gesperrt;
    if (code == QLatin1String("23505"))
        return Art::Doppelt;
    // Any code the checks above did not match is Sonstiger, so the text is read only when the
    // driver gave no code at all.
    if (!code.isEmpty())
        return Art::Sonstiger;
    // libpq's own errors carry no code: only their text says what happened.
    const QString text = fehler.text();
    // Unlike the SQLite checks, these phrases match in any case.
    const auto hat = [&text](const char *s) {
        return text.contains(QLatin1String(s), Qt::CaseInsensitive);
    };
    // The phrases are tried in this order, so a text naming both a password and a timeout gives
    // Anmeldung.
    if (hat("password") || hat("authentication") || hat("role \"") || hat("pg_hba.conf"))
        return Art::Anmeldung;
    if (hat("database \"") && hat("does not exist"))
        return Art::KeineDatenbank;
    if (hat("connection refused"))
        return Art::Abgewiesen;
    if (hat("timeout expired") || hat("timed out"))
        return Art::Zeitueberschreitung;
    if (hat("could not translate host name") || hat("name or service not known") ||
        hat("temporary failure in name resolution"))
        return Art::RechnerUnbekannt;
    if (hat("no route to host") || hat("network is unreachable") || hat("host is unreachable"))
        return Art::Unerreichbar;
    if (hat("shutting down") || hat("starting up") || hat("terminating connection") ||
        hat("in recovery mode"))
        return Art::ServerBeendet;
    // Any other error of the client library itself: a connection that broke.
    return Art::Getrennt;
}
} // namespace

// An invalid QSqlError, meaning no error, is Keiner. Every dialect other than SQLite is sorted as
// PostgreSQL.
Bibliotheksfehler::Art Bibliotheksfehler::einordnen(SqlDialekt::Art dialekt,
                                                    const QSqlError &fehler)
{
    if (!fehler.isValid())
        return Art::Keiner;
    return dialekt == SqlDialekt::Art::SQLite ? sqliteArt(fehler) : pgArt(fehler);
}

// A case-sensitive substring test, so "database is locked" matches but "Locked" does not.
// Bibliotheksdatei uses it to decide whether to try an open or a write again.
bool Bibliotheksfehler::gesperrtText(const QString &text)
{
    return text.contains(QLatin1String("locked")) || text.contains(QLatin1String("busy"));
}

// Only these six classes say the server may come back. Nurlesen, Anmeldung and every other class
// give false.
bool Bibliotheksfehler::serverWeg(Art art)
{
    switch (art) {
    case Art::ServerBeendet:
    case Art::Getrennt:
    case Art::Abgewiesen:
    case Art::Zeitueberschreitung:
    case Art::RechnerUnbekannt:
    case Art::Unerreichbar:
        return true;
    default:
        return false;
    }
}

QString Bibliotheksfehler::wiederherstellen(SqlDialekt::Art dialekt)
{
    if (dialekt == SqlDialekt::Art::SQLite)
        return QStringLiteral("So stellen Sie sie wieder her: alle Programme schließen, die sie "
                              "verwenden, die beschädigte Datei beiseitelegen und die letzte "
                              "Sicherung (angelegt mit „quira8 --library-backup DATEI“) an ihre "
                              "Stelle kopieren; „quira8 --library-check“ prüft sie danach.");
    return QStringLiteral("So stellen Sie sie wieder her: die Datenbank auf dem Server mit "
                          "pg_restore aus der letzten Sicherung (angelegt mit pg_dump) neu "
                          "anlegen; „quira8 --library-check“ prüft sie danach.");
}

// verbindenS is read only for Zeitueberschreitung and code only for Sonstiger. Keiner gives an
// empty string, and Sonstiger with code "1" gives "unerwarteter Fehler der Datenbank (Code 1)."
QString Bibliotheksfehler::grund(Art art, SqlDialekt::Art dialekt, int verbindenS,
                                 const QString &code)
{
    // The dialect changes only the Nurlesen text; every other class has one text for both.
    const bool datei = dialekt == SqlDialekt::Art::SQLite;
    switch (art) {
    case Art::Keiner:
        return QString();
    case Art::Nurlesen:
        return datei ? QStringLiteral("sie ist schreibgeschützt.")
                     : QStringLiteral("sie ist schreibgeschützt (der Benutzer darf in ihr nur "
                                      "lesen, oder der Server nimmt nur Lesezugriffe an).");
    case Art::Beschaedigt:
        return QStringLiteral("sie ist beschädigt.");
    case Art::Voll:
        return QStringLiteral("der Datenträger ist voll.");
    case Art::Datentraeger:
        return QStringLiteral("der Datenträger meldet einen Lese- oder Schreibfehler.");
    case Art::Gesperrt:
        return QStringLiteral("sie ist von einem anderen Programm gesperrt.");
    case Art::Doppelt:
        return QStringLiteral("die Messreihe ist dort schon gespeichert.");
    case Art::ServerBeendet:
        return QStringLiteral("der Server wurde beendet und ist seitdem nicht erreichbar.");
    case Art::Getrennt:
        return QStringLiteral("die Verbindung zum Server ist abgebrochen: der Server wurde "
                              "beendet oder ist im Netz nicht mehr erreichbar.");
    case Art::Abgewiesen:
        return QStringLiteral("der Server ist nicht erreichbar: er lehnt die Verbindung ab (an "
                              "dieser Adresse und diesem Port läuft kein PostgreSQL).");
    case Art::Zeitueberschreitung:
        return QStringLiteral("der Server ist nicht erreichbar: keine Antwort innerhalb von %1 "
                              "Sekunden.")
            .arg(verbindenS);
    case Art::RechnerUnbekannt:
        return QStringLiteral("der Server ist nicht erreichbar: den Rechnernamen gibt es im Netz "
                              "nicht.");
    case Art::Unerreichbar:
        return QStringLiteral("der Server ist nicht erreichbar: kein Weg im Netz zu diesem "
                              "Rechner.");
    case Art::Anmeldung:
        return QStringLiteral("die Anmeldung wurde abgelehnt (Benutzer und Passwort in der Adresse "
                              "oder in ~/.pgpass prüfen).");
    case Art::KeineDatenbank:
        return QStringLiteral("die Datenbank gibt es auf dem Server nicht.");
    case Art::KeineRechte:
        return QStringLiteral("der Benutzer darf sie nicht lesen oder nicht beschreiben.");
    case Art::Sonstiger:
        break;
    }
    // Sonstiger breaks out of the switch and ends here, with the driver's code when one was given.
    return code.isEmpty()
               ? QStringLiteral("unerwarteter Fehler der Datenbank.")
               : QStringLiteral("unerwarteter Fehler der Datenbank (Code %1).").arg(code);
}
