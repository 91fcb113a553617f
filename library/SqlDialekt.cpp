#include "SqlDialekt.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {
void stumm(void *, const char *) {}
} // namespace

QString SqlDialekt::treiber() const
{
    return m_art == Art::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString SqlDialekt::schluesselSpalte() const
{
    return m_art == Art::SQLite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                : QStringLiteral("BIGSERIAL PRIMARY KEY");
}

QString SqlDialekt::bytesTyp() const
{
    return m_art == Art::SQLite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
}

QString SqlDialekt::schreibBeginn() const
{
    return m_art == Art::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

bool SqlDialekt::einrichten(QSqlDatabase &db, int wartenMs, QString &fehler, bool nurLesen) const
{
    if (m_art != Art::SQLite) {
        // libpq prints what the server says outside a statement ("terminating connection
        // due to ...") on standard error itself; what went wrong reaches the program as the
        // error of the next statement and is said there, in German.
        const QVariant h = db.driver()->handle();
        if (h.isValid() &&
            (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
            if (PGconn *c = *static_cast<PGconn *const *>(h.constData()))
                PQsetNoticeProcessor(c, &stumm, nullptr);
        return true;
    }
    QSqlQuery q(db);
    // The busy timeout first: switching to WAL itself may have to wait for another instance.
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(wartenMs))) {
        fehler = q.lastError().text();
        return false;
    }
    if (nurLesen) {
        // Reads the header: a file whose first page is damaged says so here.
        if (!q.exec(QStringLiteral("PRAGMA schema_version")) || !q.next()) {
            fehler = q.lastError().text();
            return false;
        }
        return true;
    }
    // WAL: readers never block the writer. synchronous FULL: a commit is on the disk before
    // it returns, so a reading journaled survives a power cut too (one flush per reading;
    // a reading takes far longer than that).
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !q.next()) {
        fehler = q.lastError().text();
        return false;
    }
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        fehler = QStringLiteral("WAL-Modus nicht möglich (%1)").arg(q.value(0).toString());
        return false;
    }
    q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return true;
}

QString SqlDialekt::neueId() const
{
    return m_art == Art::SQLite ? QString() : QStringLiteral(" RETURNING id");
}

QString SqlDialekt::tabellen() const
{
    return m_art == Art::SQLite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                 "'table'")
                                : QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                 "WHERE table_schema = current_schema()");
}

QString SqlDialekt::schemaSperre() const
{
    // A fixed key of this program's own (ASCII "QUIRA8").
    return m_art == Art::SQLite ? QString()
                                : QStringLiteral("SELECT pg_advisory_xact_lock(81857082656568)");
}
