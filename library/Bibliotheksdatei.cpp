#include "Bibliotheksdatei.h"

#include "Bibliothek.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <unistd.h>

namespace {
using Art = Bibliotheksfehler::Art;

bool schreibbar(const QString &pfad)
{
    // access() also says EROFS for a read-only mount, which the permission bits do not show.
    return ::access(QFile::encodeName(pfad).constData(), W_OK) == 0;
}

Bibliotheksdatei::Ergebnis abgelehnt(Art art, const QString &grund)
{
    Bibliotheksdatei::Ergebnis e;
    e.art = art;
    e.grund = grund;
    return e;
}

// Tries again every kNochmalMs while another instance holds the library, at most kWartenMs.
template <typename Versuch> bool solangeGesperrt(Versuch versuch, QString &grund)
{
    const QDeadlineTimer frist(Bibliothek::kWartenMs);
    grund.clear();
    bool gelungen = versuch();
    while (!gelungen && Bibliotheksfehler::gesperrtText(grund) && !frist.hasExpired()) {
        QThread::msleep(Bibliothek::kNochmalMs);
        grund.clear();
        gelungen = versuch();
    }
    return gelungen;
}

Bibliotheksdatei::Ergebnis verbinden(const QString &pfad, const QString &verbindung, bool nurLesen)
{
    const SqlDialekt dialekt(SqlDialekt::Art::SQLite);
    QString grund;
    Art art = Art::Keiner;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialekt.treiber(), verbindung);
        if (!db.isValid()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(verbindung);
            return abgelehnt(Art::Sonstiger, QStringLiteral("der SQLite-Treiber von Qt fehlt "
                                                            "(Paket libqt6sql6-sqlite)."));
        }
        QString optionen = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Bibliothek::kWartenMs);
        if (nurLesen) {
            optionen += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
            // Reading a WAL library needs its -shm file, made by the first reader. In a
            // folder nobody may write, with no -wal file left, nobody can change the file
            // either: it is then read as it stands, without the shared memory.
            QString uri = QUrl::fromLocalFile(pfad).toString(QUrl::FullyEncoded);
            if (!schreibbar(QFileInfo(pfad).absolutePath()) &&
                !QFileInfo::exists(pfad + QStringLiteral("-wal")))
                uri += QStringLiteral("?immutable=1");
            db.setDatabaseName(uri);
        } else {
            db.setDatabaseName(pfad);
        }
        db.setConnectOptions(optionen);
        if (!db.open()) {
            art = Bibliotheksfehler::einordnen(dialekt.art(), db.lastError());
            grund =
                Bibliotheksfehler::grund(art, dialekt.art(), 0, db.lastError().nativeErrorCode());
        } else {
            // Switching a library to WAL can meet another instance doing the same, and
            // SQLite answers that at once with "locked" instead of waiting: tried again then.
            QString text;
            const bool eingerichtet = solangeGesperrt(
                [&] { return dialekt.einrichten(db, Bibliothek::kWartenMs, text, nurLesen); },
                text);
            if (!eingerichtet) {
                // The file began as a database (checked before): "not a database" now means
                // the rest of its header is damaged.
                if (Bibliotheksfehler::gesperrtText(text))
                    art = Art::Gesperrt;
                else if (text.contains(QLatin1String("not a database")) ||
                         text.contains(QLatin1String("malformed")))
                    art = Art::Beschaedigt;
                else if (text.contains(QLatin1String("readonly")))
                    art = Art::Nurlesen;
                else
                    art = Art::Sonstiger;
                grund = Bibliotheksfehler::grund(art, dialekt.art());
            }
        }
    }
    if (art != Art::Keiner) {
        Bibliotheksdatei::entfernen(verbindung);
        return abgelehnt(art, grund);
    }
    Bibliotheksdatei::Ergebnis e;
    e.offen = true;
    e.nurLesen = nurLesen;
    return e;
}
} // namespace

void Bibliotheksdatei::entfernen(const QString &verbindung)
{
    if (!QSqlDatabase::contains(verbindung))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(verbindung, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(verbindung);
}

Bibliotheksdatei::Ergebnis Bibliotheksdatei::oeffnen(const QString &pfad, const QString &verbindung)
{
    const QFileInfo info(pfad);
    if (info.exists() && !info.isFile())
        return abgelehnt(Art::Sonstiger, QStringLiteral("sie ist keine gewöhnliche Datei."));
    const bool ordnerSchreibbar = schreibbar(info.absolutePath());
    if (!info.exists()) {
        if (!QFileInfo(info.absolutePath()).isDir())
            return abgelehnt(Art::Sonstiger, QStringLiteral("ihr Ordner fehlt."));
        if (!ordnerSchreibbar)
            return abgelehnt(Art::Nurlesen, QStringLiteral("es gibt sie nicht, und ihr Ordner ist "
                                                           "schreibgeschützt."));
    }
    if (info.exists() && ::access(QFile::encodeName(pfad).constData(), R_OK) != 0)
        return abgelehnt(Art::KeineRechte, QStringLiteral("die Datei kann nicht gelesen werden "
                                                          "(keine Leserechte)."));
    // SQLite would take any file it opens for an empty database only once it writes; a file
    // that is not one must be refused before, and left as it is.
    if (info.exists() && info.size() > 0) {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly))
            return abgelehnt(Art::KeineRechte, QStringLiteral("die Datei kann nicht gelesen "
                                                              "werden (keine Leserechte)."));
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return abgelehnt(Art::Sonstiger, QStringLiteral("die Datei ist keine Bibliothek "
                                                            "(keine SQLite-Datenbank)."));
    }
    // A library in a folder nobody may write, or one its user may not write, is read only:
    // the -wal file a writer needs cannot be made.
    if (info.exists() && (!ordnerSchreibbar || !schreibbar(pfad)))
        return verbinden(pfad, verbindung, true);
    return verbinden(pfad, verbindung, false);
}

Bibliotheksdatei::Ergebnis Bibliotheksdatei::nurLesendOeffnen(const QString &pfad,
                                                              const QString &verbindung)
{
    entfernen(verbindung);
    return verbinden(pfad, verbindung, true);
}

Bibliotheksfehler::Art Bibliotheksdatei::schreibprobe(const QString &verbindung)
{
    QSqlQuery q(QSqlDatabase::database(verbindung, false));
    QString text;
    const bool begonnen = solangeGesperrt(
        [&] {
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                return true;
            text = q.lastError().text();
            return false;
        },
        text);
    if (begonnen) {
        q.exec(QStringLiteral("ROLLBACK"));
        return Art::Keiner;
    }
    const Art art = Bibliotheksfehler::einordnen(SqlDialekt::Art::SQLite, q.lastError());
    return art == Art::Keiner ? Art::Sonstiger : art;
}

Bibliotheksfehler::Art Bibliotheksdatei::schnellpruefung(const QString &verbindung)
{
    QSqlQuery q(QSqlDatabase::database(verbindung, false));
    q.setForwardOnly(true);
    // One finding is enough to know: "ok" is the only answer of a sound file.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next()) {
        const Art art = Bibliotheksfehler::einordnen(SqlDialekt::Art::SQLite, q.lastError());
        return art == Art::Keiner ? Art::Beschaedigt : art;
    }
    return q.value(0).toString() == QLatin1String("ok") ? Art::Keiner : Art::Beschaedigt;
}
