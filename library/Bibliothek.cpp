#include "Bibliothek.h"

#include "ProgramFolder.h"
#include "Reihendaten.h"
#include "Serveradresse.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// Tries again every kNochmalMs while another instance holds the library, at most kWartenMs.
template <typename Versuch, typename Gesperrt>
bool solangeGesperrt(Versuch versuch, Gesperrt gesperrt)
{
    const QDeadlineTimer frist(Bibliothek::kWartenMs);
    bool gelungen = versuch();
    while (!gelungen && gesperrt() && !frist.hasExpired()) {
        QThread::msleep(Bibliothek::kNochmalMs);
        gelungen = versuch();
    }
    return gelungen;
}
constexpr int kVersuche = 5;

QString pruefsumme(const QByteArray &mes)
{
    return QString::fromLatin1(QCryptographicHash::hash(mes, QCryptographicHash::Sha256).toHex());
}

QString suchtext(const QString (&felder)[6])
{
    QStringList t;
    for (const QString &f : felder)
        t.append(f.trimmed().toLower());
    return t.join(QChar(0x1f));
}

QString rechner()
{
    return QSysInfo::machineHostName();
}

bool prozessLebt(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The columns of a list row, in the order lesenEintrag reads them.
const char *const kSpalten =
    "id, gespeichert, geaendert, kunde, titel, losnr, pruefer, datum, firma, tolmin, tolmax, "
    "einheit, einheit_mm, anzahl, mittel, minimum, maximum, stdabw, mittel_text, min_text, "
    "max_text, stdabw_text, herkunft, herkunft_detail, dateipfad, urteil, journal_offen, "
    "journal_pid, journal_rechner";

// Sorting by a column of the window: only these names reach the SQL.
QString sortSpalte(const QString &name)
{
    static const QStringList erlaubt = {
        QStringLiteral("gespeichert"), QStringLiteral("kunde"),          QStringLiteral("titel"),
        QStringLiteral("losnr"),       QStringLiteral("pruefer"),        QStringLiteral("anzahl"),
        QStringLiteral("einheit"),     QStringLiteral("mittel"),         QStringLiteral("minimum"),
        QStringLiteral("maximum"),     QStringLiteral("urteil"),         QStringLiteral("datum"),
        QStringLiteral("id"),          QStringLiteral("herkunft_detail")};
    return erlaubt.contains(name) ? name : QStringLiteral("gespeichert");
}
} // namespace

Bibliothek::Bibliothek()
    : m_verbindung(QStringLiteral("bibliothek-") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Bibliothek::~Bibliothek()
{
    schliessen();
}

QString Bibliothek::jetzt()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString Bibliothek::standardOrt(const QString &option)
{
    if (!option.isEmpty())
        return option;
    const QString env = qEnvironmentVariable("QUIRA8_LIBRARY");
    if (!env.isEmpty())
        return env;
    return ProgramFolder::file(QStringLiteral("bibliothek.sqlite"));
}

void Bibliothek::schliessen()
{
    if (QSqlDatabase::contains(m_verbindung)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_verbindung);
    }
    m_offen = false;
}

bool Bibliothek::oeffnen(const QString &ort)
{
    schliessen();
    m_fehler.clear();
    m_getrennt = false;
    m_passwort.clear();
    QString pfad = ort;
    if (istServer(ort))
        return oeffnenServer(ort);
    if (ort.startsWith(QLatin1String("sqlite://")))
        pfad = ort.mid(9);
    else if (ort.startsWith(QLatin1String("sqlite:")))
        pfad = ort.mid(7);
    m_dialekt = SqlDialekt(SqlDialekt::Art::SQLite);
    m_name = QDir::toNativeSeparators(QFileInfo(pfad).absoluteFilePath());
    const auto ablehnen = [this](const QString &grund) {
        m_fehler = QStringLiteral("Die Bibliothek „%1“ kann nicht verwendet werden: %2\nDas "
                                  "Programm arbeitet ohne Bibliothek weiter; Messreihen lassen "
                                  "sich weiter als Dateien öffnen und speichern.")
                       .arg(m_name, grund);
        schliessen();
        return false;
    };

    const QFileInfo info(pfad);
    if (info.exists() && !info.isFile())
        return ablehnen(QStringLiteral("sie ist keine gewöhnliche Datei."));
    if (info.exists() && !info.isWritable())
        return ablehnen(QStringLiteral("die Datei ist schreibgeschützt."));
    if (!info.exists() && !QFileInfo(info.absolutePath()).isWritable())
        return ablehnen(QStringLiteral("der Ordner ist schreibgeschützt oder fehlt."));
    // SQLite would take any file it opens for an empty database only once it writes; a file
    // that is not one must be refused before, and left as it is.
    if (info.exists() && info.size() > 0) {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly))
            return ablehnen(QStringLiteral("die Datei kann nicht gelesen werden."));
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return ablehnen(QStringLiteral("die Datei ist keine Bibliothek (keine "
                                           "SQLite-Datenbank)."));
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialekt.treiber(), m_verbindung);
        if (!db.isValid())
            return ablehnen(QStringLiteral("der SQLite-Treiber von Qt fehlt (Paket "
                                           "libqt6sql6-sqlite)."));
        db.setDatabaseName(pfad);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kWartenMs));
        if (!db.open())
            return ablehnen(db.lastError().text());
        // Switching a library to WAL can meet another instance doing the same, and SQLite
        // answers that at once with "locked" instead of waiting: it is tried again then.
        const auto gesperrt = [](const QString &grund) {
            return grund.contains(QLatin1String("locked")) || grund.contains(QLatin1String("busy"));
        };
        QString grund;
        const bool eingerichtet = solangeGesperrt(
            [&] {
                grund.clear();
                return m_dialekt.einrichten(db, kWartenMs, grund);
            },
            [&] { return gesperrt(grund); });
        if (!eingerichtet) {
            if (gesperrt(grund))
                return ablehnen(QStringLiteral("sie ist von einem anderen Programm gesperrt."));
            if (grund.contains(QLatin1String("not a database")))
                return ablehnen(QStringLiteral("die Datei ist keine Bibliothek (keine "
                                               "SQLite-Datenbank)."));
            return ablehnen(grund);
        }
    }
    m_offen = true;
    if (!schemaPruefen()) {
        const QString f = m_fehler;
        return ablehnen(f);
    }
    // The library must take a write now: a file that only reads (mounted read-only) or that
    // another program keeps locked is refused here, not at the first reading of a run.
    {
        QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
        const bool begonnen = solangeGesperrt([&] { return q.exec(m_dialekt.schreibBeginn()); },
                                              [&] { return m_dialekt.besetzt(q.lastError()); });
        if (!begonnen) {
            const QString grund = q.lastError().text();
            if (m_dialekt.besetzt(q.lastError()))
                return ablehnen(QStringLiteral("sie ist von einem anderen Programm gesperrt."));
            if (grund.contains(QLatin1String("readonly")))
                return ablehnen(QStringLiteral("die Datei ist schreibgeschützt."));
            return ablehnen(grund);
        }
        q.exec(QStringLiteral("ROLLBACK"));
    }
    return true;
}

bool Bibliothek::istServer(const QString &ort)
{
    return Serveradresse::istServer(ort);
}

QString Bibliothek::ohnePasswort(QString text) const
{
    // libpq never repeats the password; this is the second line of defence.
    if (m_passwort.size() >= 4)
        text.replace(m_passwort, QStringLiteral("***"));
    return text;
}

bool Bibliothek::oeffnenServer(const QString &ort)
{
    m_dialekt = SqlDialekt(SqlDialekt::Art::PostgreSQL);
    const std::optional<Serveradresse> adresse = Serveradresse::lesen(ort);
    // Of a malformed address nothing after the user name is shown: where its password ends
    // cannot be told.
    m_name = adresse ? adresse->name() : Serveradresse::sichtbarerTeil(ort) + QStringLiteral("…");
    m_passwort = adresse ? adresse->passwort : QString();
    const auto ablehnen = [this](const QString &grund) {
        m_fehler = QStringLiteral("Die Bibliothek auf dem Server „%1“ kann nicht verwendet werden: "
                                  "%2\nDas Programm arbeitet ohne Bibliothek weiter; Messreihen "
                                  "lassen sich weiter als Dateien öffnen und speichern.")
                       .arg(m_name, ohnePasswort(grund));
        schliessen();
        return false;
    };
    if (!adresse)
        return ablehnen(Serveradresse::fehlerhaftGrund());
    QString grund;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialekt.treiber(), m_verbindung);
        if (!db.isValid())
            grund = QStringLiteral("der PostgreSQL-Treiber von Qt fehlt (Paket libqt6sql6-psql).");
        db.setHostName(adresse->rechner);
        db.setPort(adresse->port);
        db.setDatabaseName(adresse->datenbank);
        db.setUserName(adresse->benutzer);
        // Without a password in the address libpq looks into ~/.pgpass (or $PGPASSFILE): an
        // empty one passed on would defeat that.
        if (!m_passwort.isEmpty())
            db.setPassword(m_passwort);
        // An unreachable server is reported within seconds, not after the system's TCP
        // timeout; a connection that dies during work likewise.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;tcp_user_timeout=%2;"
                                            "keepalives_idle=10;keepalives_interval=5;"
                                            "keepalives_count=2;application_name=quira8")
                                 .arg(kVerbindenS)
                                 .arg(kVerbindenS * 2000));
        if (grund.isEmpty() && !db.open())
            grund = verbindungsfehler(db.lastError());
    }
    // Refused once the handle above is gone: the connection is removed then.
    if (!grund.isEmpty())
        return ablehnen(grund);
    m_offen = true;
    if (!schemaPruefen()) {
        const QString f = m_fehler;
        return ablehnen(f);
    }
    // The user may write: refused now, not at the first reading of a run.
    {
        QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
        if (!q.exec(QStringLiteral("SELECT has_table_privilege('reihen', 'INSERT, UPDATE, "
                                   "DELETE') AND has_table_privilege('journal', 'INSERT, "
                                   "UPDATE, DELETE')")) ||
            !q.next())
            grund = q.lastError().text();
        else if (!q.value(0).toBool())
            grund = QStringLiteral("der Benutzer darf in ihr nicht schreiben.");
    }
    if (!grund.isEmpty())
        return ablehnen(grund);
    return true;
}

QString Bibliothek::verbindungsfehler(const QSqlError &e) const
{
    const QString text = e.text();
    const auto hat = [&text](const char *s) {
        return text.contains(QLatin1String(s), Qt::CaseInsensitive);
    };
    if (hat("password") || hat("authentication") || hat("role \""))
        return QStringLiteral("die Anmeldung wurde abgelehnt (Benutzer und Passwort in der Adresse "
                              "oder in ~/.pgpass prüfen).");
    if (hat("database \"") && hat("does not exist"))
        return QStringLiteral("die Datenbank gibt es auf dem Server nicht.");
    if (hat("could not connect") || hat("connection refused") || hat("timeout") ||
        hat("could not translate") || hat("no route") || hat("unreachable") ||
        hat("connection to server"))
        return QStringLiteral("der Server ist nicht erreichbar (keine Verbindung innerhalb von %1 "
                              "Sekunden).")
            .arg(kVerbindenS);
    return ohnePasswort(text);
}

bool Bibliothek::erreichbar() const
{
    return m_offen && !m_getrennt;
}

bool Bibliothek::wiederverbinden()
{
    if (!m_offen)
        return false;
    if (m_dialekt.art() != SqlDialekt::Art::PostgreSQL)
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
    db.close();
    if (!db.open()) {
        m_getrennt = true;
        m_fehler = QStringLiteral("Verbindung zum Server unterbrochen: %1")
                       .arg(verbindungsfehler(db.lastError()));
        return false;
    }
    m_getrennt = false;
    return true;
}

bool Bibliothek::bereit()
{
    if (!m_offen)
        return false;
    return !m_getrennt || wiederverbinden();
}

bool Bibliothek::schemaPruefen()
{
    QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
    QSqlQuery q(db);
    int version = 0;
    if (db.tables().contains(QStringLiteral("schema_version"))) {
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next()) {
            m_fehler = q.lastError().text();
            return false;
        }
        version = q.value(0).toInt();
        // An open statement holds a read snapshot; SQLite would then refuse the migration's
        // write lock at once, without waiting, while another instance writes.
        q.finish();
    } else if (!db.tables().isEmpty() && !db.tables().contains(QStringLiteral("reihen"))) {
        m_fehler = QStringLiteral("die Datenbank enthält fremde Tabellen und ist keine "
                                  "Bibliothek dieses Programms.");
        return false;
    }
    if (db.lastError().isValid() && version == 0 && !db.tables().isEmpty()) {
        m_fehler = db.lastError().text();
        return false;
    }
    if (version > kSchemaVersion) {
        m_fehler = QStringLiteral("sie stammt von einer neueren Programmversion (Schema %1, "
                                  "dieses Programm kennt bis %2).")
                       .arg(version)
                       .arg(kSchemaVersion);
        return false;
    }
    if (version < kSchemaVersion && !migrieren(version)) {
        if (m_voll)
            m_fehler = QStringLiteral("der Datenträger ist voll.");
        else if (m_fehler.contains(QLatin1String("locked")))
            m_fehler = QStringLiteral("sie ist von einem anderen Programm gesperrt.");
        return false;
    }
    return true;
}

bool Bibliothek::migrieren(int von)
{
    // Each step brings the schema from version i to i + 1; a library of any earlier
    // version is brought up to date step by step, each step one transaction.
    const QString schluessel = m_dialekt.schluesselSpalte();
    const QString bytes = m_dialekt.bytesTyp();
    const QList<QStringList> schritte = {
        // 0 -> 1: the first schema.
        {QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
         QStringLiteral(
             "CREATE TABLE reihen (id %1, gespeichert VARCHAR(32) NOT NULL, geaendert "
             "VARCHAR(32) NOT NULL, kunde TEXT, titel TEXT, losnr TEXT, pruefer TEXT, datum "
             "TEXT, firma TEXT, tolmin TEXT, tolmax TEXT, einheit TEXT, einheit_mm INTEGER NOT "
             "NULL DEFAULT 0, anzahl INTEGER NOT NULL DEFAULT 0, mittel DOUBLE PRECISION, "
             "minimum DOUBLE PRECISION, maximum DOUBLE PRECISION, stdabw DOUBLE PRECISION, "
             "mittel_text TEXT, min_text TEXT, max_text TEXT, stdabw_text TEXT, herkunft TEXT, "
             "herkunft_detail TEXT, dateipfad TEXT, pruefsumme VARCHAR(64), urteil TEXT, "
             "suchtext TEXT, journal_offen INTEGER NOT NULL DEFAULT 0, journal_pid BIGINT, "
             "journal_rechner TEXT, kopftext TEXT, mes %2)")
             .arg(schluessel, bytes),
         QStringLiteral("CREATE TABLE journal (reihe_id BIGINT NOT NULL REFERENCES reihen(id) "
                        "ON DELETE CASCADE, pos INTEGER NOT NULL, eintrag TEXT NOT NULL, "
                        "PRIMARY KEY (reihe_id, pos))"),
         QStringLiteral("CREATE INDEX reihen_gespeichert ON reihen (gespeichert, id)"),
         QStringLiteral("CREATE INDEX reihen_dateipfad ON reihen (dateipfad)"),
         QStringLiteral("CREATE INDEX reihen_journal ON reihen (journal_offen)"),
         QStringLiteral("CREATE INDEX reihen_einheit ON reihen (einheit)")},
        // 1 -> 2: moving series from a local stand-in to a server: the key a series keeps,
        // the server series a local journal continues.
        {QStringLiteral("ALTER TABLE reihen ADD COLUMN kennung VARCHAR(40)"),
         QStringLiteral("ALTER TABLE reihen ADD COLUMN fortsetzung BIGINT"),
         QStringLiteral("CREATE UNIQUE INDEX reihen_kennung ON reihen (kennung)")},
    };
    for (int v = von; v < kSchemaVersion; ++v) {
        const bool ok = transaktion([&](QSqlDatabase &db) {
            QSqlQuery q(db);
            // Another instance may have taken this step meanwhile: look again under the lock.
            if (const QString sperre = m_dialekt.schemaSperre(); !sperre.isEmpty())
                if (!q.exec(sperre))
                    return fehlschlag(q, QStringLiteral("Schema"));
            if (db.tables().contains(QStringLiteral("schema_version"))) {
                if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next())
                    return fehlschlag(q, QStringLiteral("Schema"));
                if (q.value(0).toInt() > v)
                    return true;
            }
            for (const QString &sql : schritte.at(v))
                if (!q.exec(sql))
                    return fehlschlag(q, QStringLiteral("Schema"));
            q.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
            q.addBindValue(v + 1);
            return ausfuehren(q);
        });
        if (!ok)
            return false;
    }
    return true;
}

bool Bibliothek::fehlschlag(const QSqlQuery &q, const QString &was)
{
    const QSqlError e = q.lastError();
    m_voll = m_dialekt.voll(e);
    m_besetzt = m_dialekt.besetzt(e);
    if (m_dialekt.getrennt(e)) {
        m_getrennt = true;
        m_fehler = QStringLiteral("Verbindung zum Server unterbrochen");
        return false;
    }
    m_fehler = ohnePasswort(was.isEmpty() ? e.text() : was + QStringLiteral(": ") + e.text());
    return false;
}

bool Bibliothek::ausfuehren(QSqlQuery &q)
{
    if (q.exec())
        return true;
    fehlschlag(q, QString());
    // A read outside a transaction on a connection the server dropped (it restarted since):
    // once more on a new one. Inside a transaction the transaction decides.
    if (!m_getrennt || m_inTransaktion)
        return false;
    const QString sql = q.lastQuery();
    const QVariantList werte = q.boundValues();
    const bool vorwaerts = q.isForwardOnly();
    if (!wiederverbinden())
        return false;
    q = QSqlQuery(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(vorwaerts);
    if (!q.prepare(sql))
        return fehlschlag(q, QString());
    for (qsizetype i = 0; i < werte.size(); ++i)
        q.bindValue(int(i), werte.at(i));
    return q.exec() || fehlschlag(q, QString());
}

template <typename F> bool Bibliothek::transaktion(F &&f)
{
    if (!m_offen) {
        m_fehler = QStringLiteral("Die Bibliothek ist nicht geöffnet.");
        return false;
    }
    if (!bereit())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
    bool neuVerbunden = false;
    m_inTransaktion = true;
    const auto ende = qScopeGuard([this] { m_inTransaktion = false; });
    for (int versuch = 1;; ++versuch) {
        m_voll = false;
        m_besetzt = false;
        QSqlQuery q(db);
        if (!q.exec(m_dialekt.schreibBeginn())) {
            if (m_dialekt.besetzt(q.lastError()) && versuch < kVersuche) {
                QThread::msleep(20 * versuch);
                continue;
            }
            fehlschlag(q, QString());
            // The server restarted since the last statement: once more on a new connection.
            if (m_getrennt && !neuVerbunden) {
                neuVerbunden = true;
                if (wiederverbinden())
                    continue;
            }
            return false;
        }
        if (f(db)) {
            if (q.exec(QStringLiteral("COMMIT")))
                return true;
            // A commit that got no answer may have happened: never tried again.
            fehlschlag(q, QString());
            return false;
        }
        const QString fehler = m_fehler;
        const bool voll = m_voll;
        const bool besetzt = m_besetzt;
        const bool getrennt = m_getrennt;
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        m_fehler = fehler;
        m_voll = voll;
        m_getrennt = getrennt;
        // Nothing was committed: the whole transaction again on a new connection.
        if (getrennt && !neuVerbunden) {
            neuVerbunden = true;
            if (wiederverbinden())
                continue;
            return false;
        }
        if (!((besetzt || m_fehler.contains(QLatin1String("locked"))) && versuch < kVersuche))
            return false;
        QThread::msleep(20 * versuch);
    }
}

std::optional<qint64> Bibliothek::neueId(QSqlQuery &q)
{
    if (m_dialekt.neueId().isEmpty())
        return q.lastInsertId().toLongLong();
    if (!q.next()) {
        m_fehler = QStringLiteral("Der Server hat keine neue ID geliefert.");
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

void Bibliothek::bindeDaten(QSqlQuery &q, const Reihendaten &d)
{
    q.bindValue(QStringLiteral(":kunde"), d.felder[0]);
    q.bindValue(QStringLiteral(":titel"), d.felder[1]);
    q.bindValue(QStringLiteral(":losnr"), d.felder[2]);
    q.bindValue(QStringLiteral(":pruefer"), d.felder[3]);
    q.bindValue(QStringLiteral(":datum"), d.felder[4]);
    q.bindValue(QStringLiteral(":firma"), d.felder[5]);
    q.bindValue(QStringLiteral(":tolmin"), d.tolmin);
    q.bindValue(QStringLiteral(":tolmax"), d.tolmax);
    q.bindValue(QStringLiteral(":einheit"), d.einheit);
    q.bindValue(QStringLiteral(":einheit_mm"), d.einheitMM ? 1 : 0);
    q.bindValue(QStringLiteral(":anzahl"), d.anzahl);
    q.bindValue(QStringLiteral(":mittel"), d.mittel);
    q.bindValue(QStringLiteral(":minimum"), d.minimum);
    q.bindValue(QStringLiteral(":maximum"), d.maximum);
    q.bindValue(QStringLiteral(":stdabw"), d.stdabw);
    q.bindValue(QStringLiteral(":mittel_text"), d.mittelText);
    q.bindValue(QStringLiteral(":min_text"), d.minText);
    q.bindValue(QStringLiteral(":max_text"), d.maxText);
    q.bindValue(QStringLiteral(":stdabw_text"), d.stdabwText);
    q.bindValue(QStringLiteral(":pruefsumme"), pruefsumme(d.mes));
    q.bindValue(QStringLiteral(":kopftext"), d.kopftext);
    q.bindValue(QStringLiteral(":mes"), d.mes);
    q.bindValue(QStringLiteral(":suchtext"), suchtext(d.felder));
}

std::optional<qint64> Bibliothek::einfuegen(const Reihendaten &d, const QString &herkunft,
                                            const QString &detail, const QString &dateipfad)
{
    std::optional<qint64> id;
    const bool ok = transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral(
                "INSERT INTO reihen (gespeichert, geaendert, kunde, titel, losnr, pruefer, datum, "
                "firma, tolmin, tolmax, einheit, einheit_mm, anzahl, mittel, minimum, maximum, "
                "stdabw, mittel_text, min_text, max_text, stdabw_text, herkunft, herkunft_detail, "
                "dateipfad, pruefsumme, kopftext, mes, suchtext) VALUES (:gespeichert, :geaendert, "
                ":kunde, :titel, :losnr, :pruefer, :datum, :firma, :tolmin, :tolmax, :einheit, "
                ":einheit_mm, :anzahl, :mittel, :minimum, :maximum, :stdabw, :mittel_text, "
                ":min_text, :max_text, :stdabw_text, :herkunft, :herkunft_detail, :dateipfad, "
                ":pruefsumme, :kopftext, :mes, :suchtext)") +
            m_dialekt.neueId());
        const QString t = jetzt();
        q.bindValue(QStringLiteral(":gespeichert"), t);
        q.bindValue(QStringLiteral(":geaendert"), t);
        bindeDaten(q, d);
        q.bindValue(QStringLiteral(":herkunft"), herkunft);
        q.bindValue(QStringLiteral(":herkunft_detail"), detail);
        q.bindValue(QStringLiteral(":dateipfad"), dateipfad);
        if (!ausfuehren(q))
            return false;
        id = neueId(q);
        return id.has_value();
    });
    if (!ok)
        return std::nullopt;
    return id;
}

bool Bibliothek::aktualisieren(qint64 id, const Reihendaten &d, const QString &dateipfad)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "UPDATE reihen SET geaendert = :geaendert, kunde = :kunde, titel = :titel, losnr = "
            ":losnr, pruefer = :pruefer, datum = :datum, firma = :firma, tolmin = :tolmin, "
            "tolmax = :tolmax, einheit = :einheit, einheit_mm = :einheit_mm, anzahl = :anzahl, "
            "mittel = :mittel, minimum = :minimum, maximum = :maximum, stdabw = :stdabw, "
            "mittel_text = :mittel_text, min_text = :min_text, max_text = :max_text, "
            "stdabw_text = :stdabw_text, pruefsumme = :pruefsumme, kopftext = :kopftext, mes = "
            ":mes, suchtext = :suchtext, dateipfad = COALESCE(:dateipfad, dateipfad) WHERE id = "
            ":id"));
        q.bindValue(QStringLiteral(":geaendert"), jetzt());
        bindeDaten(q, d);
        q.bindValue(QStringLiteral(":dateipfad"),
                    dateipfad.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : dateipfad);
        q.bindValue(QStringLiteral(":id"), id);
        if (!ausfuehren(q))
            return false;
        if (q.numRowsAffected() != 1) {
            m_fehler =
                QStringLiteral("Die Messreihe %1 ist nicht (mehr) in der Bibliothek.").arg(id);
            return false;
        }
        return true;
    });
}

bool Bibliothek::setUrteil(qint64 id, const QString &urteil)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE reihen SET urteil = ? WHERE id = ?"));
        q.addBindValue(urteil);
        q.addBindValue(id);
        return ausfuehren(q);
    });
}

bool Bibliothek::loeschen(qint64 id)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM journal WHERE reihe_id = ?"));
        q.addBindValue(id);
        if (!ausfuehren(q))
            return false;
        q.prepare(QStringLiteral("DELETE FROM reihen WHERE id = ?"));
        q.addBindValue(id);
        return ausfuehren(q);
    });
}

Bibliothek::Eintrag Bibliothek::lesenEintrag(const QSqlQuery &q) const
{
    Eintrag e;
    int i = 0;
    e.id = q.value(i++).toLongLong();
    e.gespeichert = q.value(i++).toString();
    e.geaendert = q.value(i++).toString();
    for (QString &f : e.felder)
        f = q.value(i++).toString();
    e.tolmin = q.value(i++).toString();
    e.tolmax = q.value(i++).toString();
    e.einheit = q.value(i++).toString();
    e.einheitMM = q.value(i++).toInt() != 0;
    e.anzahl = q.value(i++).toLongLong();
    e.mittel = q.value(i++).toDouble();
    e.minimum = q.value(i++).toDouble();
    e.maximum = q.value(i++).toDouble();
    e.stdabw = q.value(i++).toDouble();
    e.mittelText = q.value(i++).toString();
    e.minText = q.value(i++).toString();
    e.maxText = q.value(i++).toString();
    e.stdabwText = q.value(i++).toString();
    e.herkunft = q.value(i++).toString();
    e.herkunftDetail = q.value(i++).toString();
    e.dateipfad = q.value(i++).toString();
    e.urteil = q.value(i++).toString();
    e.journalOffen = q.value(i++).toInt() != 0;
    e.journalPid = q.value(i++).toLongLong();
    e.journalRechner = q.value(i++).toString();
    return e;
}

std::optional<Bibliothek::Eintrag> Bibliothek::eintrag(qint64 id)
{
    if (!bereit())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM reihen WHERE id = ?").arg(QLatin1String(kSpalten)));
    q.addBindValue(id);
    if (!ausfuehren(q) || !q.next())
        return std::nullopt;
    return lesenEintrag(q);
}

QList<Bibliothek::Eintrag> Bibliothek::eintraege(const QList<qint64> &ids)
{
    QList<Eintrag> ergebnis;
    if (ids.isEmpty() || !bereit())
        return ergebnis;
    QStringList platzhalter;
    for (qsizetype i = 0; i < ids.size(); ++i)
        platzhalter.append(QStringLiteral("?"));
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM reihen WHERE id IN (%2)")
                  .arg(QLatin1String(kSpalten), platzhalter.join(QLatin1Char(','))));
    for (qint64 id : ids)
        q.addBindValue(id);
    if (!ausfuehren(q))
        return ergebnis;
    while (q.next())
        ergebnis.append(lesenEintrag(q));
    return ergebnis;
}

QVariant Bibliothek::spalte(qint64 id, const char *name)
{
    if (!bereit())
        return {};
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT %1 FROM reihen WHERE id = ?").arg(QLatin1String(name)));
    q.addBindValue(id);
    if (!ausfuehren(q) || !q.next())
        return {};
    return q.value(0);
}

QByteArray Bibliothek::mes(qint64 id)
{
    return spalte(id, "mes").toByteArray();
}

std::optional<qint64> Bibliothek::gleicheDatei(const QString &dateipfad, const QByteArray &mes)
{
    if (!bereit())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT id FROM reihen WHERE dateipfad = ? AND pruefsumme = ? "
                             "ORDER BY id DESC"));
    q.addBindValue(dateipfad);
    q.addBindValue(pruefsumme(mes));
    if (!ausfuehren(q) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<qint64> Bibliothek::ausDatei(const QString &dateipfad)
{
    if (!bereit())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT id FROM reihen WHERE dateipfad = ? ORDER BY id DESC"));
    q.addBindValue(dateipfad);
    if (!ausfuehren(q) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

QString Bibliothek::bedingung(const Suche &s, QList<QVariant> &werte) const
{
    QStringList teile;
    if (!s.text.trimmed().isEmpty()) {
        QString muster = s.text.trimmed().toLower();
        muster.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        muster.replace(QLatin1Char('%'), QLatin1String("\\%"));
        muster.replace(QLatin1Char('_'), QLatin1String("\\_"));
        teile.append(QStringLiteral("suchtext LIKE ? ESCAPE '\\'"));
        werte.append(QLatin1Char('%') + muster + QLatin1Char('%'));
    }
    const auto grenze = [](const QString &datum, bool ende) {
        const QDate d = QDate::fromString(datum, Qt::ISODate);
        if (!d.isValid())
            return QString();
        const QDateTime t = ende ? QDateTime(d.addDays(1), QTime(0, 0)) : QDateTime(d, QTime(0, 0));
        return t.toUTC().toString(Qt::ISODate);
    };
    if (const QString von = grenze(s.von, false); !von.isEmpty()) {
        teile.append(QStringLiteral("gespeichert >= ?"));
        werte.append(von);
    }
    if (const QString bis = grenze(s.bis, true); !bis.isEmpty()) {
        teile.append(QStringLiteral("gespeichert < ?"));
        werte.append(bis);
    }
    if (!s.einheit.isEmpty()) {
        teile.append(QStringLiteral("einheit = ?"));
        werte.append(s.einheit);
    }
    QString sql;
    if (!teile.isEmpty())
        sql = QStringLiteral(" WHERE ") + teile.join(QLatin1String(" AND "));
    const QString richtung = s.absteigend ? QStringLiteral(" DESC") : QString();
    sql += QStringLiteral(" ORDER BY ") + sortSpalte(s.sortierung) + richtung +
           QStringLiteral(", id") + richtung;
    return sql;
}

QList<Bibliothek::Eintrag> Bibliothek::liste(const Suche &suche)
{
    QList<Eintrag> ergebnis;
    if (!bereit())
        return ergebnis;
    QList<QVariant> werte;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    const QString spalten = suche.kurz ? QStringLiteral("id, gespeichert, kunde, titel, losnr, "
                                                        "anzahl, einheit, mittel_text")
                                       : QLatin1String(kSpalten);
    q.prepare(QStringLiteral("SELECT %1 FROM reihen").arg(spalten) + bedingung(suche, werte));
    for (const QVariant &w : std::as_const(werte))
        q.addBindValue(w);
    if (!ausfuehren(q))
        return ergebnis;
    while (q.next()) {
        if (!suche.kurz) {
            ergebnis.append(lesenEintrag(q));
            continue;
        }
        Eintrag e;
        e.id = q.value(0).toLongLong();
        e.gespeichert = q.value(1).toString();
        e.felder[0] = q.value(2).toString();
        e.felder[1] = q.value(3).toString();
        e.felder[2] = q.value(4).toString();
        e.anzahl = q.value(5).toLongLong();
        e.einheit = q.value(6).toString();
        e.mittelText = q.value(7).toString();
        ergebnis.append(e);
    }
    return ergebnis;
}

QList<qint64> Bibliothek::ids(const Suche &suche)
{
    QList<qint64> ergebnis;
    if (!bereit())
        return ergebnis;
    QList<QVariant> werte;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM reihen") + bedingung(suche, werte));
    for (const QVariant &w : std::as_const(werte))
        q.addBindValue(w);
    if (!ausfuehren(q))
        return ergebnis;
    while (q.next())
        ergebnis.append(q.value(0).toLongLong());
    return ergebnis;
}

qint64 Bibliothek::anzahl()
{
    if (!bereit())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM reihen"));
    if (!ausfuehren(q) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

QStringList Bibliothek::einheiten()
{
    QStringList e;
    if (!bereit())
        return e;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT DISTINCT einheit FROM reihen WHERE einheit <> '' ORDER BY "
                             "einheit"));
    if (!ausfuehren(q))
        return e;
    while (q.next())
        e.append(q.value(0).toString());
    return e;
}

std::optional<qint64> Bibliothek::journalBeginnen(const QString &herkunft, const QString &detail,
                                                  const QString &kopftext, bool einheitMM)
{
    std::optional<qint64> id;
    const bool ok = transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral(
                "INSERT INTO reihen (gespeichert, geaendert, herkunft, herkunft_detail, kopftext, "
                "einheit_mm, anzahl, journal_offen, journal_pid, journal_rechner, suchtext) VALUES "
                "(?, ?, ?, ?, ?, ?, 0, 1, ?, ?, '')") +
            m_dialekt.neueId());
        const QString t = jetzt();
        q.addBindValue(t);
        q.addBindValue(t);
        q.addBindValue(herkunft);
        q.addBindValue(detail);
        q.addBindValue(kopftext);
        q.addBindValue(einheitMM ? 1 : 0);
        q.addBindValue(QCoreApplication::applicationPid());
        q.addBindValue(rechner());
        if (!ausfuehren(q))
            return false;
        id = neueId(q);
        return id.has_value();
    });
    if (!ok)
        return std::nullopt;
    return id;
}

bool Bibliothek::journalEintrag(qint64 id, qint64 pos, const QString &eintrag)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO journal (reihe_id, pos, eintrag) VALUES (?, ?, ?) "
                                 "ON CONFLICT (reihe_id, pos) DO UPDATE SET eintrag = "
                                 "excluded.eintrag"));
        q.addBindValue(id);
        q.addBindValue(pos);
        q.addBindValue(eintrag);
        if (!ausfuehren(q))
            return false;
        q.prepare(QStringLiteral("UPDATE reihen SET anzahl = ?, geaendert = ? WHERE id = ?"));
        q.addBindValue(pos + 1);
        q.addBindValue(jetzt());
        q.addBindValue(id);
        return ausfuehren(q);
    });
}

bool Bibliothek::journalErsetzen(qint64 id, const QStringList &eintraege)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM journal WHERE reihe_id = ?"));
        q.addBindValue(id);
        if (!ausfuehren(q))
            return false;
        q.prepare(QStringLiteral("INSERT INTO journal (reihe_id, pos, eintrag) VALUES (?, ?, ?)"));
        for (qsizetype i = 0; i < eintraege.size(); ++i) {
            q.addBindValue(id);
            q.addBindValue(i);
            q.addBindValue(eintraege.at(i));
            if (!ausfuehren(q))
                return false;
        }
        q.prepare(QStringLiteral("UPDATE reihen SET anzahl = ?, geaendert = ? WHERE id = ?"));
        q.addBindValue(eintraege.size());
        q.addBindValue(jetzt());
        q.addBindValue(id);
        return ausfuehren(q);
    });
}

QStringList Bibliothek::journalEintraege(qint64 id)
{
    QStringList e;
    if (!bereit())
        return e;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT eintrag FROM journal WHERE reihe_id = ? ORDER BY pos"));
    q.addBindValue(id);
    if (!ausfuehren(q))
        return e;
    while (q.next())
        e.append(q.value(0).toString());
    return e;
}

QString Bibliothek::kopftext(qint64 id)
{
    return spalte(id, "kopftext").toString();
}

bool Bibliothek::journalAbschliessen(qint64 id, const Reihendaten &d)
{
    if (!aktualisieren(id, d, QString()))
        return false;
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE reihen SET journal_offen = 0 WHERE id = ?"));
        q.addBindValue(id);
        if (!ausfuehren(q))
            return false;
        q.prepare(QStringLiteral("DELETE FROM journal WHERE reihe_id = ?"));
        q.addBindValue(id);
        return ausfuehren(q);
    });
}

QList<Bibliothek::Eintrag> Bibliothek::verwaisteJournale()
{
    QList<Eintrag> ergebnis;
    if (!bereit())
        return ergebnis;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM reihen WHERE journal_offen = 1 ORDER BY id")
                  .arg(QLatin1String(kSpalten)));
    const QString grenze =
        QDateTime::currentDateTimeUtc().addSecs(-kFremdVerwaistS).toString(Qt::ISODate);
    if (!ausfuehren(q))
        return ergebnis;
    while (q.next()) {
        const Eintrag e = lesenEintrag(q);
        // A run of another instance on this machine is still going on.
        if (e.journalRechner == rechner() && prozessLebt(e.journalPid))
            continue;
        // One of another machine (a shared library) cannot be asked: it may still be going
        // on unless it has not moved for long.
        if (e.journalRechner != rechner() && e.geaendert > grenze)
            continue;
        ergebnis.append(e);
    }
    return ergebnis;
}

bool Bibliothek::setFortsetzung(qint64 id, qint64 serverId)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE reihen SET fortsetzung = ? WHERE id = ?"));
        q.addBindValue(serverId > 0 ? QVariant(serverId) : QVariant(QMetaType::fromType<qint64>()));
        q.addBindValue(id);
        return ausfuehren(q);
    });
}

QList<QPair<qint64, qint64>> Bibliothek::uebernehmenAus(Bibliothek &lokal)
{
    QList<QPair<qint64, qint64>> verschoben;
    if (!lokal.offen() || !bereit())
        return verschoben;
    QList<qint64> kandidaten;
    for (const Eintrag &e : lokal.liste())
        if (!e.journalOffen)
            kandidaten.append(e.id);
    for (const Eintrag &e : lokal.verwaisteJournale())
        kandidaten.append(e.id);
    for (qint64 lokalId : std::as_const(kandidaten)) {
        const auto e = lokal.eintrag(lokalId);
        if (!e)
            continue;
        // The key first, committed where the series is: a move that is cut off later finds it.
        QString kennung = lokal.spalte(lokalId, "kennung").toString();
        if (kennung.isEmpty()) {
            kennung = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const bool ok = lokal.transaktion([&](QSqlDatabase &db) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("UPDATE reihen SET kennung = ? WHERE id = ?"));
                q.addBindValue(kennung);
                q.addBindValue(lokalId);
                return lokal.ausfuehren(q);
            });
            if (!ok) {
                m_fehler = lokal.fehler();
                return verschoben;
            }
        }
        const qint64 fortsetzung = lokal.spalte(lokalId, "fortsetzung").toLongLong();
        const Reihendaten d =
            e->journalOffen ? Reihendaten::ausEintraegen(lokal.kopftext(lokalId), e->einheitMM,
                                                         lokal.journalEintraege(lokalId))
                            : Reihendaten::ausMes(lokal.mes(lokalId));
        qint64 serverId = 0;
        const bool ok = transaktion([&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT id FROM reihen WHERE kennung = ?"));
            q.addBindValue(kennung);
            if (!ausfuehren(q))
                return false;
            if (q.next()) {
                serverId = q.value(0).toLongLong();
                return true; // moved before, the local copy was left over
            }
            if (fortsetzung > 0) {
                q.prepare(QStringLiteral("SELECT id FROM reihen WHERE id = ?"));
                q.addBindValue(fortsetzung);
                if (!ausfuehren(q))
                    return false;
                if (q.next())
                    serverId = fortsetzung;
            }
            const QString spalten = QStringLiteral(
                "kunde = :kunde, titel = :titel, losnr = :losnr, pruefer = :pruefer, datum = "
                ":datum, firma = :firma, tolmin = :tolmin, tolmax = :tolmax, einheit = "
                ":einheit, einheit_mm = :einheit_mm, anzahl = :anzahl, mittel = :mittel, "
                "minimum = :minimum, maximum = :maximum, stdabw = :stdabw, mittel_text = "
                ":mittel_text, min_text = :min_text, max_text = :max_text, stdabw_text = "
                ":stdabw_text, pruefsumme = :pruefsumme, kopftext = :kopftext, mes = :mes, "
                "suchtext = :suchtext");
            if (serverId) {
                // The run began here: its series is the whole run now, its journal closed.
                q.prepare(QStringLiteral("UPDATE reihen SET %1, geaendert = :geaendert, kennung "
                                         "= :kennung, journal_offen = 0, dateipfad = "
                                         "COALESCE(dateipfad, :dateipfad), urteil = "
                                         "COALESCE(:urteil, urteil) WHERE id = :id")
                              .arg(spalten));
                q.bindValue(QStringLiteral(":id"), serverId);
            } else {
                q.prepare(
                    QStringLiteral(
                        "INSERT INTO reihen (gespeichert, geaendert, kunde, titel, losnr, pruefer, "
                        "datum, firma, tolmin, tolmax, einheit, einheit_mm, anzahl, mittel, "
                        "minimum, "
                        "maximum, stdabw, mittel_text, min_text, max_text, stdabw_text, "
                        "pruefsumme, "
                        "kopftext, mes, suchtext, herkunft, herkunft_detail, dateipfad, urteil, "
                        "kennung) VALUES (:gespeichert, :geaendert, :kunde, :titel, :losnr, "
                        ":pruefer, "
                        ":datum, :firma, :tolmin, :tolmax, :einheit, :einheit_mm, :anzahl, "
                        ":mittel, "
                        ":minimum, :maximum, :stdabw, :mittel_text, :min_text, :max_text, "
                        ":stdabw_text, :pruefsumme, :kopftext, :mes, :suchtext, :herkunft, "
                        ":herkunft_detail, :dateipfad, :urteil, :kennung)") +
                    m_dialekt.neueId());
                q.bindValue(QStringLiteral(":gespeichert"), e->gespeichert);
                q.bindValue(QStringLiteral(":herkunft"), e->herkunft);
                q.bindValue(QStringLiteral(":herkunft_detail"), e->herkunftDetail);
            }
            bindeDaten(q, d);
            q.bindValue(QStringLiteral(":geaendert"), e->geaendert);
            q.bindValue(QStringLiteral(":kennung"), kennung);
            const auto oderNull = [](const QString &t) {
                return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
            };
            q.bindValue(QStringLiteral(":dateipfad"), oderNull(e->dateipfad));
            q.bindValue(QStringLiteral(":urteil"), oderNull(e->urteil));
            if (!ausfuehren(q))
                return false;
            if (serverId) {
                q.prepare(QStringLiteral("DELETE FROM journal WHERE reihe_id = ?"));
                q.addBindValue(serverId);
                return ausfuehren(q);
            }
            const auto id = neueId(q);
            serverId = id.value_or(0);
            return id.has_value();
        });
        if (!ok)
            return verschoben;
        if (!lokal.loeschen(lokalId)) {
            m_fehler = lokal.fehler();
            return verschoben;
        }
        verschoben.append({lokalId, serverId});
    }
    return verschoben;
}
