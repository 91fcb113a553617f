#pragma once

#include <QString>

class QSqlDatabase;

// The little SQL that differs between the database systems the library runs on. Everything
// else the library sends is plain SQL both understand, with bound parameters only.
class SqlDialekt {
public:
    enum class Art { SQLite, PostgreSQL };

    explicit SqlDialekt(Art art = Art::SQLite) : m_art(art) {}

    Art art() const { return m_art; }
    // The Qt SQL driver.
    QString treiber() const;
    // Column type of a generated key.
    QString schluesselSpalte() const;
    // Column type of raw bytes.
    QString bytesTyp() const;
    // Starts a write transaction: with SQLite it takes the write lock at once, so two
    // writers wait on the busy timeout instead of failing half way.
    QString schreibBeginn() const;
    // Settings of a fresh connection (journal mode, wait for locks; a server's notices kept
    // off the terminal); false when refused. A connection that only reads leaves the journal
    // mode as the file has it.
    bool einrichten(QSqlDatabase &db, int wartenMs, QString &fehler, bool nurLesen = false) const;
    // Appended to an INSERT into reihen: the new ID comes back as the statement's row (the
    // server's sequence; another connection's insert cannot interfere).
    QString neueId() const;
    // The names of the tables of the library's schema, one per row.
    QString tabellen() const;
    // First statement of a schema step: two instances starting on an empty database at once
    // take turns (SQLite's write transaction serialises already).
    QString schemaSperre() const;

private:
    Art m_art;
};
