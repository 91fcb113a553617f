#pragma once

#include <QString>
#include <optional>

// The address of a library on a PostgreSQL server:
// postgresql://[BENUTZER[:PASSWORT]@]RECHNER[:PORT]/DATENBANK (postgres:// too), read
// strictly. "/", "?", "#" and "@" in a user name or password must be percent-encoded; an
// address that has them unencoded is refused as a whole, since no reading of it could tell
// where the password ends, and a message about it shows nothing after the user name.
class Serveradresse {
public:
    static constexpr int kStandardPort = 5432;

    QString benutzer, passwort, rechner, datenbank;
    int port = kStandardPort;

    static bool istServer(const QString &ort);
    // The parts of a server address; none when it is malformed.
    static std::optional<Serveradresse> lesen(const QString &ort);
    // What of an address may be shown in any case: the scheme and the user name.
    static QString sichtbarerTeil(const QString &ort);
    // Why a malformed address is refused, in German, ending with the right form.
    static QString fehlerhaftGrund();
    // The address holds a password (also when it is malformed: the text before its last "@"
    // has a ":" after the user name).
    static bool mitPasswort(const QString &ort);
    // Said once on standard error when a password came on the command line.
    static QString prozesslistenWarnung();

    // "RECHNER:PORT/DATENBANK", as messages name the library.
    QString name() const;
};
