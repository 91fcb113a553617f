#include "Bibliothekspflege.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <unistd.h>

namespace {
using Art = Bibliotheksfehler::Art;

Bibliothekspflege::Ergebnis fehler(SqlDialekt::Art dialekt, const QSqlQuery &q)
{
    Bibliothekspflege::Ergebnis e;
    e.art = Bibliotheksfehler::einordnen(dialekt, q.lastError());
    if (e.art == Art::Keiner)
        e.art = Art::Sonstiger;
    e.code = q.lastError().nativeErrorCode();
    return e;
}

Bibliothekspflege::Ergebnis beschaedigt()
{
    Bibliothekspflege::Ergebnis e;
    e.art = Art::Beschaedigt;
    return e;
}

// A check that answers "ok" in its one row when there is nothing to report (integrity_check)
// or no row at all (foreign_key_check).
bool pragmaOhneBefund(QSqlQuery &q, const QString &pragma, bool okZeile, bool &lesbar)
{
    lesbar = q.exec(pragma);
    if (!lesbar)
        return false;
    bool ohne = true;
    int zeilen = 0;
    while (q.next()) {
        ++zeilen;
        if (!okZeile || q.value(0).toString() != QLatin1String("ok"))
            ohne = false;
    }
    if (q.lastError().isValid()) {
        lesbar = false;
        return false;
    }
    return ohne && (!okZeile || zeilen == 1);
}
} // namespace

QString Bibliothekspflege::pruefsumme(const QByteArray &mes)
{
    return QString::fromLatin1(QCryptographicHash::hash(mes, QCryptographicHash::Sha256).toHex());
}

Bibliothekspflege::Ergebnis Bibliothekspflege::pruefen(QSqlDatabase &db, SqlDialekt::Art dialekt)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (dialekt == SqlDialekt::Art::SQLite) {
        bool lesbar = false;
        for (const auto &[pragma, okZeile] :
             {std::pair{QStringLiteral("PRAGMA integrity_check"), true},
              std::pair{QStringLiteral("PRAGMA foreign_key_check"), false}}) {
            if (!pragmaOhneBefund(q, pragma, okZeile, lesbar)) {
                if (!lesbar &&
                    Bibliotheksfehler::einordnen(dialekt, q.lastError()) != Art::Beschaedigt)
                    return fehler(dialekt, q);
                return beschaedigt();
            }
        }
    }
    // Every stored series, read whole (a server reads damaged pages only when asked for
    // them) and compared with what was stored.
    if (!q.exec(QStringLiteral("SELECT pruefsumme, mes, journal_offen FROM reihen")))
        return fehler(dialekt, q);
    Ergebnis e;
    while (q.next()) {
        ++e.reihen;
        const QString summe = q.value(0).toString();
        if (q.value(2).toInt() == 0 && !summe.isEmpty() &&
            summe != pruefsumme(q.value(1).toByteArray()))
            return beschaedigt();
    }
    if (q.lastError().isValid())
        return fehler(dialekt, q);
    return e;
}

Bibliothekspflege::Ergebnis Bibliothekspflege::sichern(QSqlDatabase &db, SqlDialekt::Art dialekt,
                                                       const QString &ziel)
{
    Ergebnis e;
    if (dialekt != SqlDialekt::Art::SQLite) {
        e.art = Art::Sonstiger;
        e.grund = QStringLiteral("eine Bibliothek auf einem PostgreSQL-Server sichert pg_dump, "
                                 "das Werkzeug des Servers (zum Beispiel „pg_dump -Fc -h RECHNER "
                                 "-U BENUTZER DATENBANK > DATEI“, zurück mit pg_restore).");
        return e;
    }
    const QFileInfo info(ziel);
    const auto zielFehler = [&e](const QString &grund) {
        e.art = Art::Sonstiger;
        e.grund = grund;
        return e;
    };
    if (info.exists() || info.isSymLink())
        return zielFehler(QStringLiteral("„%1“ gibt es schon; eine Sicherung überschreibt keine "
                                         "Datei.")
                              .arg(QDir::toNativeSeparators(ziel)));
    // Written under a name of its own in the same folder, so the rename is atomic: under
    // the name asked for there is a whole copy or none.
    QTemporaryFile teil(info.absoluteFilePath() + QStringLiteral(".XXXXXX.teil"));
    if (!teil.open())
        return zielFehler(QStringLiteral("in den Ordner „%1“ kann nicht geschrieben werden.")
                              .arg(QDir::toNativeSeparators(info.absolutePath())));
    teil.close();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(teil.fileName());
    if (!q.exec()) {
        const Ergebnis f = fehler(dialekt, q);
        // The copy's disk, not the library's.
        if (f.art == Art::Voll || f.art == Art::Datentraeger || f.art == Art::Nurlesen)
            return zielFehler(Bibliotheksfehler::grund(f.art, dialekt) +
                              QStringLiteral(" (Ziel „%1“)").arg(QDir::toNativeSeparators(ziel)));
        return f;
    }
    {
        QFile kopie(teil.fileName());
        if (!kopie.open(QIODevice::ReadWrite) || ::fsync(kopie.handle()) != 0)
            return zielFehler(Bibliotheksfehler::grund(Art::Datentraeger, dialekt));
    }
    if (!QFile::rename(teil.fileName(), ziel))
        return zielFehler(
            QStringLiteral("„%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(ziel)));
    teil.setAutoRemove(false);
    // The copy is read back once: its pages and how many series it holds.
    const QString name = QStringLiteral("sicherung-") + QUuid::createUuid().toString();
    bool gelesen = false;
    {
        QSqlDatabase kopie = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        kopie.setDatabaseName(ziel);
        kopie.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (kopie.open()) {
            QSqlQuery n(kopie);
            gelesen = n.exec(QStringLiteral("PRAGMA quick_check(1)")) && n.next() &&
                      n.value(0).toString() == QLatin1String("ok") &&
                      n.exec(QStringLiteral("SELECT COUNT(*) FROM reihen")) && n.next();
            if (gelesen)
                e.reihen = n.value(0).toLongLong();
        }
        kopie.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!gelesen)
        return zielFehler(QStringLiteral("die Sicherung „%1“ lässt sich nicht lesen.")
                              .arg(QDir::toNativeSeparators(ziel)));
    return e;
}
