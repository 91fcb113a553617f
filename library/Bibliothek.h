#pragma once

#include "Bibliotheksfehler.h"
#include "SqlDialekt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class Reihendaten;

// The series library: every series the program has had, in one database (SQLite by
// default; the SQL is kept portable, what differs is in SqlDialekt). QtCore and QtSql only.
//
// Opening checks the file before anything is written to it: a file that is no database, a
// damaged one, a library of a newer program version or a locked file is refused with a
// German message naming it. One its user may not write opens for reading only. Writes are
// short transactions that wait for another instance holding the lock (busy timeout,
// retries). Every read checks for errors after its last row: a damaged library is said,
// never read in part, and nothing is written into it once that is known.
class Bibliothek {
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr int kWartenMs = 5000;
    // Between two tries to open a library another instance holds just then.
    static constexpr int kNochmalMs = 20;
    // Seconds to wait for a server before it counts as unreachable.
    static constexpr int kVerbindenS = 5;
    static constexpr int kFremdVerwaistS = 12 * 3600;

    // One stored series as the list and the window show it.
    struct Eintrag {
        qint64 id = 0;
        QString gespeichert, geaendert; // ISO 8601, UTC
        QString felder[6];              // Kunde, Titel, Los-Nr., Prüfer, Datum, Firma
        QString tolmin, tolmax, einheit;
        bool einheitMM = false;
        qint64 anzahl = 0;
        double mittel = 0, minimum = 0, maximum = 0, stdabw = 0;
        QString mittelText, minText, maxText, stdabwText;
        QString herkunft, herkunftDetail, dateipfad, urteil;
        bool journalOffen = false;
        qint64 journalPid = 0;
        QString journalRechner;
        QString journalBoot;     // the boot id of the machine the run was on
        qint64 journalStart = 0; // when the run's process began (clock ticks after the boot)
        QString messdatum;       // the header's "Datum" as an ISO date; empty: not a date
    };

    // Where the series came from.
    static QString herkunftDatei() { return QStringLiteral("Datei"); }
    static QString herkunftImport() { return QStringLiteral("Import"); }
    static QString herkunftOnline() { return QStringLiteral("Online-Messung"); }
    static QString herkunftST() { return QStringLiteral("ST-Anzeige"); }

    struct Suche {
        QString text;     // in any header field, case ignored
        QString von, bis; // stored on or after / before (ISO dates, inclusive), empty: open
        bool nachMessdatum = false; // von and bis are about the measurement date instead
        QString einheit;            // empty: all
        QString sortierung = QStringLiteral("gespeichert"); // a column of the list
        bool absteigend = false;
        // Only what --library-list prints (ID, stored, Kunde, Titel, Los-Nr., count, unit,
        // mean, measurement date): much less to read for a long list.
        bool kurz = false;
    };

    // What the opening is for: a reader (list, report, check, copy) is not refused a library
    // another program keeps locked for writing, and is spared the check of every page.
    enum class Zugriff { Lesen, Schreiben };

    Bibliothek();
    ~Bibliothek();
    Bibliothek(const Bibliothek &) = delete;
    Bibliothek &operator=(const Bibliothek &) = delete;

    // The library the program uses: --library, else $QUIRA8_LIBRARY, else bibliothek.sqlite
    // in the program folder. Accepts a path, sqlite:PATH / sqlite://PATH or a server as
    // postgresql://USER[:PASSWORD]@HOST[:PORT]/DB (postgres:// too).
    static QString standardOrt(const QString &option = QString());
    static bool istServer(const QString &ort);

    // Opens (and creates or migrates) the library; false with fehler() set to a German
    // message naming it. For writing, a library file is checked page by page first (a
    // damaged one is refused), a server for the user's right to write.
    bool oeffnen(const QString &ort, Zugriff zugriff = Zugriff::Schreiben);
    bool offen() const { return m_offen; }
    // Open for reading only (the file, its folder or the user may not write): every write
    // fails with fehlerart() Nurlesen.
    bool nurLesen() const { return m_nurLesen; }
    // What the window gives the program to say after a failed opening.
    static QString ohneBibliothekWeiter();
    // Open and (for a server) the connection alive as far as the last statement knows.
    bool erreichbar() const;
    // A server: a new connection after the old one was lost; false (fehler() says why) while
    // the server cannot be reached. Every call does this by itself when needed.
    bool wiederverbinden();
    void schliessen();
    QString fehler() const { return m_fehler; }
    // The class of the last failure (Keiner after a call that succeeded).
    Bibliotheksfehler::Art fehlerart() const { return m_art; }
    // The last call failed; reads return nothing then, never part of what they should.
    bool fehlgeschlagen() const { return m_art != Bibliotheksfehler::Art::Keiner; }
    // A failure of a call after opening, in a German message naming the library (a damaged
    // one with how to restore it).
    QString meldung() const;
    // The name the messages use (the file; a server without its password).
    QString name() const { return m_name; }
    const SqlDialekt &dialekt() const { return m_dialekt; }
    // The connection, for tests that set the database up in a particular way.
    QString verbindung() const { return m_verbindung; }

    // Stores a new series; its ID, or none (fehler() says why). A file's series is stored
    // once per content: when the same file with the same bytes is in already (also when
    // another instance stores it at the same moment) that one's ID comes back, and neu, if
    // given, says false.
    std::optional<qint64> einfuegen(const Reihendaten &d, const QString &herkunft,
                                    const QString &detail, const QString &dateipfad,
                                    bool *neu = nullptr);
    // Replaces what is stored of a series (the stored time stays, the changed time moves).
    bool aktualisieren(qint64 id, const Reihendaten &d, const QString &dateipfad);
    bool setUrteil(qint64 id, const QString &urteil);
    bool loeschen(qint64 id);

    std::optional<Eintrag> eintrag(qint64 id);
    // Several at once (the rows the window shows), in no particular order.
    QList<Eintrag> eintraege(const QList<qint64> &ids);
    // The series as its .mes file; empty when there is no such series (or it is empty). A
    // journal gives the readings it holds. A file whose bytes no longer match their
    // checksum is damaged: nothing, fehlerart() Beschaedigt.
    QByteArray mes(qint64 id);
    // The series last stored from this file with exactly these bytes.
    std::optional<qint64> gleicheDatei(const QString &dateipfad, const QByteArray &mes);
    // The newest series stored from this file, whatever its content.
    std::optional<qint64> ausDatei(const QString &dateipfad);
    QList<Eintrag> liste(const Suche &suche);
    QList<Eintrag> liste() { return liste(Suche{}); }
    // Only the IDs, in the order of the search (the window fetches rows as it shows them).
    QList<qint64> ids(const Suche &suche);
    qint64 anzahl();
    QStringList einheiten();

    // The journal of a run: each reading committed as it is taken.
    // A new series whose journal is open, owned by this process.
    std::optional<qint64> journalBeginnen(const QString &herkunft, const QString &detail,
                                          const QString &kopftext, bool einheitMM);
    // Entry line at position pos (0-based) of the value list.
    bool journalEintrag(qint64 id, qint64 pos, const QString &eintrag);
    // The whole value list anew (after a delete message).
    bool journalErsetzen(qint64 id, const QStringList &eintraege);
    QStringList journalEintraege(qint64 id);
    // The header block the journal began with.
    QString kopftext(qint64 id);
    // The series is complete: stored with its file text, the journal closed.
    bool journalAbschliessen(qint64 id, const Reihendaten &d);
    // Series whose journal was left open by a program that no longer runs: on this machine
    // its process is gone (or the machine was started since, or its id belongs to a process
    // begun later); of another machine it has not changed for kFremdVerwaistS.
    QList<Eintrag> verwaisteJournale();

    // A local stand-in for a server that went away: this journal continues the server's
    // series serverId (0: none began there).
    bool setFortsetzung(qint64 id, qint64 serverId);
    // Moves the series of the stand-in `lokal` here, each in a transaction of its own and
    // then removed from `lokal`: complete ones and journals of programs no longer running
    // (completed from their readings). A series keeps a key of its own while it moves, so a
    // move cut off between the two commits is found again, never stored twice; a series that
    // continues one begun here replaces that one. The IDs moved: local -> here. Stops at the
    // first failure (fehler() says why); what is left stays in `lokal`.
    QList<QPair<qint64, qint64>> uebernehmenAus(Bibliothek &lokal);

    // The last error was a full disk (or full database).
    bool letzterFehlerVoll() const { return m_voll; }

    static QString jetzt();

    // Checks the whole library for damage (every page of a file, every series' bytes): the
    // number of series, or none (fehlerart() Beschaedigt when it is damaged).
    std::optional<qint64> pruefen();
    // A consistent copy of a library file into the new file ziel while others go on using
    // it: the number of series it holds, or none (fehler() says why; a server says pg_dump).
    std::optional<qint64> sichern(const QString &ziel);

private:
    // One column of one stored series; name is one of ours, never text from outside.
    QVariant spalte(qint64 id, const char *name);
    bool oeffnenServer(const QString &ort);
    QString verbindungsfehler(const QSqlError &e) const;
    QString ohnePasswort(QString text) const;
    // Open, and the connection renewed if it was lost.
    bool bereit();
    std::optional<qint64> neueId(QSqlQuery &q);
    // Within a transaction: the row that is this file's entry for these bytes.
    std::optional<qint64> gleicheDateiIn(QSqlDatabase &db, const QString &dateipfad,
                                         const QString &summe);
    bool schemaPruefen();
    bool migrieren(int von);
    bool ausfuehren(QSqlQuery &q);
    bool ausfuehren(QSqlQuery &q, const QString &sql);
    // The measurement dates of the rows an older schema stored without them.
    bool messdatenNachtragen(QSqlDatabase &db);
    // Runs f in a write transaction, trying again while another writer holds the lock.
    template <typename F> bool transaktion(F &&f);
    bool fehlschlag(const QSqlQuery &q);
    void fehlerSetzen(Bibliotheksfehler::Art art, const QString &code = QString());
    // A call begins: the failure of the one before is forgotten.
    void neuerAufruf();
    // The next row; false at the end and after an error (then recorded).
    bool weiter(QSqlQuery &q);
    // An open journal's unit, count and statistics from the readings it holds.
    void journalStand(Eintrag &e);
    bool dateiOeffnen(const QString &pfad, Zugriff zugriff);
    void bindeDaten(QSqlQuery &q, const Reihendaten &d);
    QString bedingung(const Suche &s, QList<QVariant> &werte) const;
    Eintrag lesenEintrag(const QSqlQuery &q) const;

    SqlDialekt m_dialekt;
    QString m_verbindung;
    QString m_name;
    QString m_fehler;
    bool m_offen = false;
    bool m_nurLesen = false;
    bool m_beschaedigt = false;
    bool m_geprueft = false; // every page checked since opening
    Zugriff m_zugriff = Zugriff::Schreiben;
    int m_schema = 0;
    Bibliotheksfehler::Art m_art = Bibliotheksfehler::Art::Keiner;
    bool m_voll = false;
    bool m_besetzt = false;
    bool m_getrennt = false;
    bool m_inTransaktion = false;
    QString m_passwort; // kept for reconnecting and for keeping it out of messages only
};
