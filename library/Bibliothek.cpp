#include "Bibliothek.h"

#include "Bibliotheksdatei.h"
#include "Bibliothekspflege.h"
#include "ProgramFolder.h"
#include "Prozesskennung.h"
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

namespace {
using Art = Bibliotheksfehler::Art;
constexpr int kVersuche = 5;

QString pruefsumme(const QByteArray &mes)
{
    return Bibliothekspflege::pruefsumme(mes);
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

QVariant oderNull(const QString &t)
{
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

// The columns of a list row, in the order lesenEintrag reads them.
const char *const kSpalten =
    "id, gespeichert, geaendert, kunde, titel, losnr, pruefer, datum, firma, tolmin, tolmax, "
    "einheit, einheit_mm, anzahl, mittel, minimum, maximum, stdabw, mittel_text, min_text, "
    "max_text, stdabw_text, herkunft, herkunft_detail, dateipfad, urteil, journal_offen, "
    "journal_pid, journal_rechner, journal_boot, journal_start, messdatum";

// Sorting by a column of the window: only these names reach the SQL.
QString sortSpalte(const QString &name)
{
    static const QStringList erlaubt = {
        QStringLiteral("gespeichert"), QStringLiteral("kunde"),          QStringLiteral("titel"),
        QStringLiteral("losnr"),       QStringLiteral("pruefer"),        QStringLiteral("anzahl"),
        QStringLiteral("einheit"),     QStringLiteral("mittel"),         QStringLiteral("minimum"),
        QStringLiteral("maximum"),     QStringLiteral("urteil"),         QStringLiteral("datum"),
        QStringLiteral("id"),          QStringLiteral("herkunft_detail")};
    // No date sorts first on both systems (they differ on where NULL goes).
    if (name == QLatin1String("messdatum"))
        return QStringLiteral("COALESCE(messdatum, '')");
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
    Bibliotheksdatei::entfernen(m_verbindung);
    m_offen = false;
    m_nurLesen = false;
}

QString Bibliothek::ohneBibliothekWeiter()
{
    return QStringLiteral("Das Programm arbeitet ohne Bibliothek weiter; Messreihen lassen sich "
                          "weiter als Dateien öffnen und speichern.");
}

QString Bibliothek::meldung() const
{
    const bool server = m_dialekt.art() == SqlDialekt::Art::PostgreSQL;
    const QString wo = (server ? QStringLiteral("Die Bibliothek auf dem Server „%1“")
                               : QStringLiteral("Die Bibliothek „%1“"))
                           .arg(m_name);
    if (m_art == Art::Beschaedigt)
        return wo + QStringLiteral(" ist beschädigt; sie wird weder gelesen noch beschrieben.\n") +
               Bibliotheksfehler::wiederherstellen(m_dialekt.art());
    return wo + QStringLiteral(" kann nicht verwendet werden: ") + m_fehler;
}

std::optional<qint64> Bibliothek::pruefen()
{
    if (!bereit())
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
    const Bibliothekspflege::Ergebnis e = Bibliothekspflege::pruefen(db, m_dialekt.art());
    if (e.art != Art::Keiner) {
        fehlerSetzen(e.art, e.code);
        return std::nullopt;
    }
    return e.reihen;
}

std::optional<qint64> Bibliothek::sichern(const QString &ziel)
{
    if (!bereit())
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
    const Bibliothekspflege::Ergebnis e = Bibliothekspflege::sichern(db, m_dialekt.art(), ziel);
    if (e.art != Art::Keiner) {
        fehlerSetzen(e.art, e.code);
        if (!e.grund.isEmpty())
            m_fehler = e.grund;
        return std::nullopt;
    }
    return e.reihen;
}

bool Bibliothek::oeffnen(const QString &ort, Zugriff zugriff)
{
    schliessen();
    m_fehler.clear();
    m_art = Art::Keiner;
    m_getrennt = false;
    m_beschaedigt = false;
    m_passwort.clear();
    m_zugriff = zugriff;
    QString pfad = ort;
    if (istServer(ort))
        return oeffnenServer(ort);
    if (ort.startsWith(QLatin1String("sqlite://")))
        pfad = ort.mid(9);
    else if (ort.startsWith(QLatin1String("sqlite:")))
        pfad = ort.mid(7);
    return dateiOeffnen(pfad, zugriff);
}

bool Bibliothek::dateiOeffnen(const QString &pfad, Zugriff zugriff)
{
    m_dialekt = SqlDialekt(SqlDialekt::Art::SQLite);
    m_name = QDir::toNativeSeparators(QFileInfo(pfad).absoluteFilePath());
    const auto ablehnen = [this](Art art, const QString &grund) {
        schliessen();
        m_art = art == Art::Keiner ? Art::Sonstiger : art;
        m_fehler = grund;
        m_fehler = meldung();
        return false;
    };
    Bibliotheksdatei::Ergebnis datei = Bibliotheksdatei::oeffnen(pfad, m_verbindung);
    if (!datei.offen)
        return ablehnen(datei.art, datei.grund);
    m_offen = true;
    m_nurLesen = datei.nurLesen;
    if (zugriff == Zugriff::Schreiben && !m_nurLesen) {
        // The library must take a write now: a file that only reads (mounted read-only) opens
        // for reading; one another program keeps locked is refused here, not at the first
        // reading of a run.
        const Art probe = Bibliotheksdatei::schreibprobe(m_verbindung);
        if (probe == Art::Nurlesen) {
            datei = Bibliotheksdatei::nurLesendOeffnen(pfad, m_verbindung);
            if (!datei.offen)
                return ablehnen(datei.art, datei.grund);
            m_nurLesen = true;
        } else if (probe != Art::Keiner) {
            return ablehnen(probe, Bibliotheksfehler::grund(probe, m_dialekt.art()));
        } else {
            // Nothing is written into a damaged library: every page is looked at first.
            const Art pruefung = Bibliotheksdatei::schnellpruefung(m_verbindung);
            if (pruefung != Art::Keiner)
                return ablehnen(pruefung, Bibliotheksfehler::grund(pruefung, m_dialekt.art()));
            m_geprueft = true;
        }
    }
    if (!schemaPruefen()) {
        const Art art = m_art;
        const QString f = m_fehler;
        return ablehnen(art, f);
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
        if (m_art == Art::Keiner)
            m_art = Art::Sonstiger;
        m_fehler = ohnePasswort(grund);
        m_fehler = meldung();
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
        if (grund.isEmpty() && !db.open()) {
            m_art = Bibliotheksfehler::einordnen(m_dialekt.art(), db.lastError());
            grund = verbindungsfehler(db.lastError());
        }
        if (grund.isEmpty())
            m_dialekt.einrichten(db, kWartenMs, grund);
    }
    // Refused once the handle above is gone: the connection is removed then.
    if (!grund.isEmpty())
        return ablehnen(grund);
    m_offen = true;
    if (!schemaPruefen()) {
        const QString f = m_fehler;
        return ablehnen(f);
    }
    // Whether the user may write is known now, not at the first reading of a run: one who
    // may only read browses the library.
    {
        QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
        if (!q.exec(QStringLiteral("SELECT has_table_privilege('reihen', 'SELECT') AND "
                                   "has_table_privilege('journal', 'SELECT'), "
                                   "has_table_privilege('reihen', 'INSERT, UPDATE, DELETE') AND "
                                   "has_table_privilege('journal', 'INSERT, UPDATE, DELETE')")) ||
            !weiter(q)) {
            if (!fehlgeschlagen())
                fehlerSetzen(Art::Sonstiger);
            grund = m_fehler;
        } else if (!q.value(0).toBool()) {
            m_art = Art::KeineRechte;
            grund = Bibliotheksfehler::grund(m_art, m_dialekt.art());
        } else {
            m_nurLesen = !q.value(1).toBool();
        }
    }
    if (!grund.isEmpty())
        return ablehnen(grund);
    return true;
}

QString Bibliothek::verbindungsfehler(const QSqlError &e) const
{
    const Art art = Bibliotheksfehler::einordnen(m_dialekt.art(), e);
    return Bibliotheksfehler::grund(art == Art::Keiner ? Art::Sonstiger : art, m_dialekt.art(),
                                    kVerbindenS, e.nativeErrorCode());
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
        // The connection broke during the work and the server refuses a new one: it was
        // stopped (that it refuses is the consequence, not the news).
        const bool verloren = m_getrennt || m_art == Art::ServerBeendet || m_art == Art::Getrennt;
        const Art art = Bibliotheksfehler::einordnen(m_dialekt.art(), db.lastError());
        fehlerSetzen(verloren && art == Art::Abgewiesen ? Art::ServerBeendet : art,
                     db.lastError().nativeErrorCode());
        m_getrennt = true;
        return false;
    }
    QString nichts;
    m_dialekt.einrichten(db, kWartenMs, nichts);
    m_getrennt = false;
    return true;
}

bool Bibliothek::bereit()
{
    neuerAufruf();
    if (!m_offen) {
        fehlerSetzen(Art::Sonstiger);
        m_fehler = QStringLiteral("sie ist nicht geöffnet.");
        return false;
    }
    return !m_getrennt || wiederverbinden();
}

void Bibliothek::neuerAufruf()
{
    m_art = Art::Keiner;
    m_voll = false;
    m_besetzt = false;
}

bool Bibliothek::weiter(QSqlQuery &q)
{
    if (q.next())
        return true;
    // The end of the rows, or a page that could not be read: a damaged file, a lost
    // connection. The rows read so far are not all there are.
    if (q.lastError().isValid())
        fehlschlag(q);
    return false;
}

bool Bibliothek::schemaPruefen()
{
    neuerAufruf();
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    QStringList tabellen;
    if (!ausfuehren(q, m_dialekt.tabellen()))
        return false;
    while (weiter(q))
        tabellen.append(q.value(0).toString());
    if (fehlgeschlagen())
        return false;
    int version = 0;
    if (tabellen.contains(QStringLiteral("schema_version"))) {
        if (!ausfuehren(q, QStringLiteral("SELECT MAX(version) FROM schema_version")) ||
            !weiter(q)) {
            if (!fehlgeschlagen())
                fehlerSetzen(Art::Beschaedigt);
            return false;
        }
        version = q.value(0).toInt();
        // An open statement holds a read snapshot; SQLite would then refuse the migration's
        // write lock at once, without waiting, while another instance writes.
        q.finish();
    } else if (!tabellen.isEmpty() && !tabellen.contains(QStringLiteral("reihen"))) {
        m_art = Art::Sonstiger;
        m_fehler = QStringLiteral("die Datenbank enthält fremde Tabellen und ist keine "
                                  "Bibliothek dieses Programms.");
        return false;
    }
    m_schema = version;
    if (version > kSchemaVersion) {
        m_art = Art::Sonstiger;
        m_fehler = QStringLiteral("sie stammt von einer neueren Programmversion (Schema %1, "
                                  "dieses Programm kennt bis %2).")
                       .arg(version)
                       .arg(kSchemaVersion);
        return false;
    }
    if (version == kSchemaVersion)
        return true;
    if (m_nurLesen) {
        m_art = Art::Nurlesen;
        m_fehler = version == 0 ? QStringLiteral("sie ist leer und schreibgeschützt.")
                                : QStringLiteral("sie stammt von einer älteren Programmversion "
                                                 "und ist schreibgeschützt; dieses Programm "
                                                 "liest sie erst, nachdem es sie einmal mit "
                                                 "Schreibrecht geöffnet und umgestellt hat.");
        return false;
    }
    // A migration writes: never into a damaged file.
    if (version > 0 && m_dialekt.art() == SqlDialekt::Art::SQLite && !m_geprueft) {
        if (const Art a = Bibliotheksdatei::schnellpruefung(m_verbindung); a != Art::Keiner) {
            fehlerSetzen(a);
            return false;
        }
        m_geprueft = true;
    }
    return migrieren(version);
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
        // 2 -> 3: one row per file and content, kept by the database; the measurement date;
        // who a journal belongs to beyond its process id. A library that holds the same file
        // with the same bytes more than once already keeps every row: the oldest stays that
        // file's entry, the later ones are marked as its doubles (they keep their IDs, path
        // and everything else, and can be deleted in the window).
        {QStringLiteral("ALTER TABLE reihen ADD COLUMN doppelt INTEGER NOT NULL DEFAULT 0"),
         QStringLiteral("ALTER TABLE reihen ADD COLUMN messdatum VARCHAR(10)"),
         QStringLiteral("ALTER TABLE reihen ADD COLUMN journal_boot VARCHAR(40)"),
         QStringLiteral("ALTER TABLE reihen ADD COLUMN journal_start BIGINT"),
         QStringLiteral("UPDATE reihen SET doppelt = 1 WHERE dateipfad IS NOT NULL AND EXISTS "
                        "(SELECT 1 FROM reihen a WHERE a.dateipfad = reihen.dateipfad AND "
                        "a.pruefsumme = reihen.pruefsumme AND a.id < reihen.id)"),
         QStringLiteral("CREATE UNIQUE INDEX reihen_datei ON reihen (dateipfad, pruefsumme) "
                        "WHERE doppelt = 0"),
         QStringLiteral("CREATE INDEX reihen_messdatum ON reihen (messdatum, id)")},
    };
    for (int v = von; v < kSchemaVersion; ++v) {
        const bool ok = transaktion([&](QSqlDatabase &db) {
            QSqlQuery q(db);
            // Another instance may have taken this step meanwhile: look again under the lock.
            if (const QString sperre = m_dialekt.schemaSperre(); !sperre.isEmpty())
                if (!q.exec(sperre))
                    return fehlschlag(q);
            QStringList tabellen;
            if (!q.exec(m_dialekt.tabellen()))
                return fehlschlag(q);
            while (weiter(q))
                tabellen.append(q.value(0).toString());
            if (fehlgeschlagen())
                return false;
            if (tabellen.contains(QStringLiteral("schema_version"))) {
                if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) ||
                    !weiter(q))
                    return fehlgeschlagen() ? false : fehlschlag(q);
                if (q.value(0).toInt() > v)
                    return true;
            }
            for (const QString &sql : schritte.at(v))
                if (!q.exec(sql))
                    return fehlschlag(q);
            if (v == 2 && !messdatenNachtragen(db))
                return false;
            q.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
            q.addBindValue(v + 1);
            return ausfuehren(q);
        });
        if (!ok)
            return false;
    }
    return true;
}

bool Bibliothek::messdatenNachtragen(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, datum FROM reihen WHERE datum IS NOT NULL")))
        return fehlschlag(q);
    QList<QPair<qint64, QString>> daten;
    while (weiter(q))
        if (const QString iso = Reihendaten::messdatumAus(q.value(1).toString()); !iso.isEmpty())
            daten.append({q.value(0).toLongLong(), iso});
    if (fehlgeschlagen())
        return false;
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE reihen SET messdatum = ? WHERE id = ?"));
    for (const auto &[id, iso] : std::as_const(daten)) {
        u.addBindValue(iso);
        u.addBindValue(id);
        if (!ausfuehren(u))
            return false;
    }
    return true;
}

bool Bibliothek::fehlschlag(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    Art art = Bibliotheksfehler::einordnen(m_dialekt.art(), e);
    // Qt refuses a statement on a connection the server has dropped without an error of its
    // own ("database not open").
    if (art == Art::Keiner && !QSqlDatabase::database(m_verbindung, false).isOpen())
        art = m_dialekt.art() == SqlDialekt::Art::PostgreSQL ? Art::Getrennt : Art::Sonstiger;
    fehlerSetzen(art == Art::Keiner ? Art::Sonstiger : art, e.nativeErrorCode());
    return false;
}

void Bibliothek::fehlerSetzen(Art art, const QString &code)
{
    m_art = art;
    m_voll = art == Art::Voll;
    m_besetzt = art == Art::Gesperrt || art == Art::Doppelt;
    if (Bibliotheksfehler::serverWeg(art))
        m_getrennt = true;
    if (art == Art::Beschaedigt)
        m_beschaedigt = true;
    m_fehler = Bibliotheksfehler::grund(art, m_dialekt.art(), kVerbindenS, code);
}

bool Bibliothek::ausfuehren(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        return fehlschlag(q);
    return ausfuehren(q);
}

bool Bibliothek::ausfuehren(QSqlQuery &q)
{
    if (q.exec())
        return true;
    fehlschlag(q);
    // A read outside a transaction on a connection the server dropped (it restarted since):
    // once more on a new one. Inside a transaction the transaction decides.
    if (!m_getrennt || m_inTransaktion)
        return false;
    const QString sql = q.lastQuery();
    const QVariantList werte = q.boundValues();
    const bool vorwaerts = q.isForwardOnly();
    if (!wiederverbinden())
        return false;
    neuerAufruf();
    q = QSqlQuery(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(vorwaerts);
    if (!q.prepare(sql))
        return fehlschlag(q);
    for (qsizetype i = 0; i < werte.size(); ++i)
        q.bindValue(int(i), werte.at(i));
    return q.exec() || fehlschlag(q);
}

template <typename F> bool Bibliothek::transaktion(F &&f)
{
    if (!bereit())
        return false;
    // Nothing goes into a library that only reads, nor into a damaged one.
    if (m_nurLesen || m_beschaedigt) {
        fehlerSetzen(m_beschaedigt ? Art::Beschaedigt : Art::Nurlesen);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_verbindung, false);
    bool neuVerbunden = false;
    m_inTransaktion = true;
    const auto ende = qScopeGuard([this] { m_inTransaktion = false; });
    // The busy timeout waits for a lock already: tries after one that ran out would only
    // make the user wait several times as long.
    const QDeadlineTimer frist(kWartenMs);
    for (int versuch = 1;; ++versuch) {
        neuerAufruf();
        QSqlQuery q(db);
        if (!q.exec(m_dialekt.schreibBeginn())) {
            fehlschlag(q);
            if (m_art == Art::Gesperrt && versuch < kVersuche && !frist.hasExpired()) {
                QThread::msleep(20 * versuch);
                continue;
            }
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
            fehlschlag(q);
            return false;
        }
        const QString fehler = m_fehler;
        const Art art = m_art == Art::Keiner ? Art::Sonstiger : m_art;
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        fehlerSetzen(art);
        m_fehler = fehler;
        // Nothing was committed: the whole transaction again on a new connection.
        if (m_getrennt && !neuVerbunden) {
            neuVerbunden = true;
            if (wiederverbinden())
                continue;
            return false;
        }
        // Another writer got there first (a lock, a key it just took): once more.
        if (!((art == Art::Gesperrt || art == Art::Doppelt) && versuch < kVersuche &&
              !frist.hasExpired()))
            return false;
        QThread::msleep(20 * versuch);
    }
}

std::optional<qint64> Bibliothek::neueId(QSqlQuery &q)
{
    if (m_dialekt.neueId().isEmpty())
        return q.lastInsertId().toLongLong();
    if (!weiter(q)) {
        if (!fehlgeschlagen())
            fehlerSetzen(Art::Sonstiger);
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
    q.bindValue(QStringLiteral(":messdatum"), oderNull(d.messdatum));
}

std::optional<qint64> Bibliothek::gleicheDateiIn(QSqlDatabase &db, const QString &dateipfad,
                                                 const QString &summe)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id FROM reihen WHERE dateipfad = ? AND pruefsumme = ? AND "
                             "doppelt = 0"));
    q.addBindValue(dateipfad);
    q.addBindValue(summe);
    if (!ausfuehren(q) || !weiter(q))
        return std::nullopt;
    return q.value(0).toLongLong();
}

std::optional<qint64> Bibliothek::einfuegen(const Reihendaten &d, const QString &herkunft,
                                            const QString &detail, const QString &dateipfad,
                                            bool *neu)
{
    std::optional<qint64> id;
    bool eingefuegt = false;
    const QString summe = pruefsumme(d.mes);
    const bool datei = !dateipfad.isEmpty();
    const bool ok = transaktion([&](QSqlDatabase &db) {
        eingefuegt = false;
        // The same file with the same bytes is in already; the key the database keeps
        // unique makes sure of it when another instance stores it at this very moment.
        if (datei) {
            id = gleicheDateiIn(db, dateipfad, summe);
            if (id || fehlgeschlagen())
                return id.has_value();
        }
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral(
                "INSERT INTO reihen (gespeichert, geaendert, kunde, titel, losnr, pruefer, datum, "
                "firma, tolmin, tolmax, einheit, einheit_mm, anzahl, mittel, minimum, maximum, "
                "stdabw, mittel_text, min_text, max_text, stdabw_text, herkunft, herkunft_detail, "
                "dateipfad, pruefsumme, kopftext, mes, suchtext, messdatum) VALUES (:gespeichert, "
                ":geaendert, :kunde, :titel, :losnr, :pruefer, :datum, :firma, :tolmin, :tolmax, "
                ":einheit, :einheit_mm, :anzahl, :mittel, :minimum, :maximum, :stdabw, "
                ":mittel_text, :min_text, :max_text, :stdabw_text, :herkunft, :herkunft_detail, "
                ":dateipfad, :pruefsumme, :kopftext, :mes, :suchtext, :messdatum) ON CONFLICT DO "
                "NOTHING") +
            m_dialekt.neueId());
        const QString t = jetzt();
        q.bindValue(QStringLiteral(":gespeichert"), t);
        q.bindValue(QStringLiteral(":geaendert"), t);
        bindeDaten(q, d);
        q.bindValue(QStringLiteral(":herkunft"), herkunft);
        q.bindValue(QStringLiteral(":herkunft_detail"), detail);
        q.bindValue(QStringLiteral(":dateipfad"), oderNull(dateipfad));
        if (!ausfuehren(q))
            return false;
        const bool angelegt = m_dialekt.neueId().isEmpty() ? q.numRowsAffected() == 1 : weiter(q);
        if (!angelegt) {
            if (fehlgeschlagen())
                return false;
            // Another instance stored the file just now (its transaction ended while this
            // insert waited for it).
            q.finish();
            id = datei ? gleicheDateiIn(db, dateipfad, summe) : std::nullopt;
            if (!id && !fehlgeschlagen())
                fehlerSetzen(Art::Doppelt);
            return id.has_value();
        }
        eingefuegt = true;
        if (m_dialekt.neueId().isEmpty()) {
            id = q.lastInsertId().toLongLong();
        } else {
            id = q.value(0).toLongLong();
        }
        return true;
    });
    if (neu)
        *neu = ok && eingefuegt;
    if (!ok)
        return std::nullopt;
    return id;
}

bool Bibliothek::aktualisieren(qint64 id, const Reihendaten &d, const QString &dateipfad)
{
    return transaktion([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // A file whose content is another row's already: this one becomes its double, so
        // the key stays unique (and the other row stays the file's entry).
        q.prepare(QStringLiteral(
            "UPDATE reihen SET geaendert = :geaendert, kunde = :kunde, titel = :titel, losnr = "
            ":losnr, pruefer = :pruefer, datum = :datum, firma = :firma, tolmin = :tolmin, "
            "tolmax = :tolmax, einheit = :einheit, einheit_mm = :einheit_mm, anzahl = :anzahl, "
            "mittel = :mittel, minimum = :minimum, maximum = :maximum, stdabw = :stdabw, "
            "mittel_text = :mittel_text, min_text = :min_text, max_text = :max_text, "
            "stdabw_text = :stdabw_text, pruefsumme = :pruefsumme, kopftext = :kopftext, mes = "
            ":mes, suchtext = :suchtext, messdatum = :messdatum, dateipfad = COALESCE(:dateipfad, "
            "dateipfad), doppelt = CASE WHEN EXISTS (SELECT 1 FROM reihen a WHERE a.id <> :id2 "
            "AND a.doppelt = 0 AND a.dateipfad = COALESCE(:dateipfad2, reihen.dateipfad) AND "
            "a.pruefsumme = :pruefsumme2) THEN 1 ELSE 0 END WHERE id = :id"));
        q.bindValue(QStringLiteral(":geaendert"), jetzt());
        bindeDaten(q, d);
        q.bindValue(QStringLiteral(":dateipfad"), oderNull(dateipfad));
        q.bindValue(QStringLiteral(":dateipfad2"), oderNull(dateipfad));
        q.bindValue(QStringLiteral(":pruefsumme2"), pruefsumme(d.mes));
        q.bindValue(QStringLiteral(":id"), id);
        q.bindValue(QStringLiteral(":id2"), id);
        if (!ausfuehren(q))
            return false;
        if (q.numRowsAffected() != 1) {
            fehlerSetzen(Art::Sonstiger);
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
    e.journalBoot = q.value(i++).toString();
    e.journalStart = q.value(i++).toLongLong();
    e.messdatum = q.value(i++).toString();
    return e;
}

void Bibliothek::journalStand(Eintrag &e)
{
    if (!e.journalOffen)
        return;
    // The readings it holds so far, evaluated as the series they will be.
    const QString kopf = kopftext(e.id);
    const bool mm = spalte(e.id, "einheit_mm").toInt() != 0;
    const QStringList eintraege = fehlgeschlagen() ? QStringList() : journalEintraege(e.id);
    if (fehlgeschlagen())
        return;
    const Reihendaten d = Reihendaten::ausEintraegen(kopf, mm, eintraege);
    e.einheitMM = mm;
    e.einheit = d.einheit;
    e.anzahl = d.anzahl;
    e.mittel = d.mittel;
    e.minimum = d.minimum;
    e.maximum = d.maximum;
    e.stdabw = d.stdabw;
    e.mittelText = d.mittelText;
    e.minText = d.minText;
    e.maxText = d.maxText;
    e.stdabwText = d.stdabwText;
    for (int i = 0; i < 6; ++i)
        e.felder[i] = d.felder[i];
    e.messdatum = d.messdatum;
}

std::optional<Bibliothek::Eintrag> Bibliothek::eintrag(qint64 id)
{
    if (!bereit())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM reihen WHERE id = ?").arg(QLatin1String(kSpalten)));
    q.addBindValue(id);
    if (!ausfuehren(q) || !weiter(q))
        return std::nullopt;
    Eintrag e = lesenEintrag(q);
    q.finish();
    journalStand(e);
    if (fehlgeschlagen())
        return std::nullopt;
    return e;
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
    while (weiter(q))
        ergebnis.append(lesenEintrag(q));
    q.finish();
    for (Eintrag &e : ergebnis)
        if (!fehlgeschlagen())
            journalStand(e);
    if (fehlgeschlagen())
        ergebnis.clear();
    return ergebnis;
}

QVariant Bibliothek::spalte(qint64 id, const char *name)
{
    if (!bereit())
        return {};
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT %1 FROM reihen WHERE id = ?").arg(QLatin1String(name)));
    q.addBindValue(id);
    if (!ausfuehren(q) || !weiter(q))
        return {};
    return q.value(0);
}

QByteArray Bibliothek::mes(qint64 id)
{
    if (!bereit())
        return {};
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT journal_offen, mes, pruefsumme, kopftext, einheit_mm FROM "
                             "reihen WHERE id = ?"));
    q.addBindValue(id);
    if (!ausfuehren(q) || !weiter(q))
        return {};
    if (q.value(0).toInt() != 0) {
        const QString kopf = q.value(3).toString();
        const bool mm = q.value(4).toInt() != 0;
        q.finish();
        const QStringList eintraege = journalEintraege(id);
        if (fehlgeschlagen())
            return {};
        return Reihendaten::ausEintraegen(kopf, mm, eintraege).mes;
    }
    const QByteArray mes = q.value(1).toByteArray();
    // Bytes that read without an error may still be damaged: they must be the ones stored.
    const QString summe = q.value(2).toString();
    if (!summe.isEmpty() && summe != pruefsumme(mes)) {
        fehlerSetzen(Art::Beschaedigt);
        return {};
    }
    return mes;
}

std::optional<qint64> Bibliothek::gleicheDatei(const QString &dateipfad, const QByteArray &mes)
{
    if (!bereit())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT id FROM reihen WHERE dateipfad = ? AND pruefsumme = ? "
                             "ORDER BY doppelt, id"));
    q.addBindValue(dateipfad);
    q.addBindValue(pruefsumme(mes));
    if (!ausfuehren(q) || !weiter(q))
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
    if (!ausfuehren(q) || !weiter(q))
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
    if (s.nachMessdatum) {
        // A day as the header gives it, with no time zone to it.
        for (const auto &[datum, vergleich] : {std::pair{s.von, ">="}, std::pair{s.bis, "<="}})
            if (const QDate d = QDate::fromString(datum, Qt::ISODate); d.isValid()) {
                teile.append(QStringLiteral("messdatum %1 ?").arg(QLatin1String(vergleich)));
                werte.append(d.toString(Qt::ISODate));
            }
    } else {
        if (const QString von = grenze(s.von, false); !von.isEmpty()) {
            teile.append(QStringLiteral("gespeichert >= ?"));
            werte.append(von);
        }
        if (const QString bis = grenze(s.bis, true); !bis.isEmpty()) {
            teile.append(QStringLiteral("gespeichert < ?"));
            werte.append(bis);
        }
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
                                                        "anzahl, einheit, mittel_text, "
                                                        "messdatum, journal_offen")
                                       : QLatin1String(kSpalten);
    q.prepare(QStringLiteral("SELECT %1 FROM reihen").arg(spalten) + bedingung(suche, werte));
    for (const QVariant &w : std::as_const(werte))
        q.addBindValue(w);
    if (!ausfuehren(q))
        return ergebnis;
    while (weiter(q)) {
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
        e.messdatum = q.value(8).toString();
        e.journalOffen = q.value(9).toInt() != 0;
        ergebnis.append(e);
    }
    q.finish();
    // Never part of the list: a row that could not be read fails all of it.
    for (Eintrag &e : ergebnis)
        if (!fehlgeschlagen())
            journalStand(e);
    if (fehlgeschlagen())
        ergebnis.clear();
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
    while (weiter(q))
        ergebnis.append(q.value(0).toLongLong());
    if (fehlgeschlagen())
        ergebnis.clear();
    return ergebnis;
}

qint64 Bibliothek::anzahl()
{
    if (!bereit())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_verbindung, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM reihen"));
    if (!ausfuehren(q) || !weiter(q))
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
    while (weiter(q))
        e.append(q.value(0).toString());
    if (fehlgeschlagen())
        e.clear();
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
                "einheit_mm, anzahl, journal_offen, journal_pid, journal_rechner, journal_boot, "
                "journal_start, suchtext) VALUES (?, ?, ?, ?, ?, ?, 0, 1, ?, ?, ?, ?, '')") +
            m_dialekt.neueId());
        const QString t = jetzt();
        const Prozesskennung ich = Prozesskennung::eigene();
        q.addBindValue(t);
        q.addBindValue(t);
        q.addBindValue(herkunft);
        q.addBindValue(detail);
        q.addBindValue(kopftext);
        q.addBindValue(einheitMM ? 1 : 0);
        q.addBindValue(ich.pid);
        q.addBindValue(rechner());
        q.addBindValue(oderNull(ich.bootId));
        q.addBindValue(ich.startzeit > 0 ? QVariant(ich.startzeit)
                                         : QVariant(QMetaType::fromType<qint64>()));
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
    while (weiter(q))
        e.append(q.value(0).toString());
    if (fehlgeschlagen())
        e.clear();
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
    while (weiter(q)) {
        const Eintrag e = lesenEintrag(q);
        // A run of another instance on this machine is still going on: the same process,
        // neither the machine started since nor the id given to another process since.
        if (e.journalRechner == rechner() &&
            Prozesskennung{e.journalBoot, e.journalPid, e.journalStart}.laeuft())
            continue;
        // One of another machine (a shared library) cannot be asked: it may still be going
        // on unless it has not moved for long.
        if (e.journalRechner != rechner() && e.geaendert > grenze)
            continue;
        ergebnis.append(e);
    }
    if (fehlgeschlagen())
        ergebnis.clear();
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
            if (weiter(q)) {
                serverId = q.value(0).toLongLong();
                return true; // moved before, the local copy was left over
            }
            if (fehlgeschlagen())
                return false;
            if (fortsetzung > 0) {
                q.prepare(QStringLiteral("SELECT id FROM reihen WHERE id = ?"));
                q.addBindValue(fortsetzung);
                if (!ausfuehren(q))
                    return false;
                if (weiter(q))
                    serverId = fortsetzung;
                if (fehlgeschlagen())
                    return false;
            }
            const QString spalten = QStringLiteral(
                "kunde = :kunde, titel = :titel, losnr = :losnr, pruefer = :pruefer, datum = "
                ":datum, firma = :firma, tolmin = :tolmin, tolmax = :tolmax, einheit = "
                ":einheit, einheit_mm = :einheit_mm, anzahl = :anzahl, mittel = :mittel, "
                "minimum = :minimum, maximum = :maximum, stdabw = :stdabw, mittel_text = "
                ":mittel_text, min_text = :min_text, max_text = :max_text, stdabw_text = "
                ":stdabw_text, pruefsumme = :pruefsumme, kopftext = :kopftext, mes = :mes, "
                "suchtext = :suchtext, messdatum = :messdatum");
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
                        "minimum, maximum, stdabw, mittel_text, min_text, max_text, "
                        "stdabw_text, pruefsumme, kopftext, mes, suchtext, messdatum, herkunft, "
                        "herkunft_detail, dateipfad, urteil, kennung) VALUES (:gespeichert, "
                        ":geaendert, :kunde, :titel, :losnr, :pruefer, :datum, :firma, :tolmin, "
                        ":tolmax, :einheit, :einheit_mm, :anzahl, :mittel, :minimum, :maximum, "
                        ":stdabw, :mittel_text, :min_text, :max_text, :stdabw_text, "
                        ":pruefsumme, :kopftext, :mes, :suchtext, :messdatum, :herkunft, "
                        ":herkunft_detail, :dateipfad, :urteil, :kennung) ON CONFLICT DO "
                        "NOTHING") +
                    m_dialekt.neueId());
                q.bindValue(QStringLiteral(":gespeichert"), e->gespeichert);
                q.bindValue(QStringLiteral(":herkunft"), e->herkunft);
                q.bindValue(QStringLiteral(":herkunft_detail"), e->herkunftDetail);
            }
            bindeDaten(q, d);
            q.bindValue(QStringLiteral(":geaendert"), e->geaendert);
            q.bindValue(QStringLiteral(":kennung"), kennung);
            q.bindValue(QStringLiteral(":dateipfad"), oderNull(e->dateipfad));
            q.bindValue(QStringLiteral(":urteil"), oderNull(e->urteil));
            if (!ausfuehren(q))
                return false;
            if (serverId) {
                q.prepare(QStringLiteral("DELETE FROM journal WHERE reihe_id = ?"));
                q.addBindValue(serverId);
                return ausfuehren(q);
            }
            const bool angelegt =
                m_dialekt.neueId().isEmpty() ? q.numRowsAffected() == 1 : weiter(q);
            if (fehlgeschlagen())
                return false;
            if (angelegt) {
                serverId = m_dialekt.neueId().isEmpty() ? q.lastInsertId().toLongLong()
                                                        : q.value(0).toLongLong();
                return true;
            }
            // The same file with the same bytes is here already: that is this series.
            q.finish();
            const auto da = e->dateipfad.isEmpty()
                                ? std::nullopt
                                : gleicheDateiIn(db, e->dateipfad, pruefsumme(d.mes));
            serverId = da.value_or(0);
            if (!da && !fehlgeschlagen())
                fehlerSetzen(Art::Doppelt);
            return da.has_value();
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
