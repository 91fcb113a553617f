#include "Serveradresse.h"

#include <QByteArray>

namespace {
const char *const kSchemata[] = {"postgresql://", "postgres://"};

// Length of the scheme with "://" (0: no server address).
qsizetype schemaLaenge(const QString &ort)
{
    for (const char *s : kSchemata)
        if (ort.startsWith(QLatin1String(s), Qt::CaseInsensitive))
            return qsizetype(qstrlen(s));
    return 0;
}

bool hex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// One part percent-decoded (UTF-8); none when it holds a blank, a control character, one of
// the characters that may not stand unencoded there, or a "%" without two hex digits.
std::optional<QString> dekodieren(const QString &teil, QLatin1StringView verboten)
{
    for (qsizetype i = 0; i < teil.size(); ++i) {
        const QChar c = teil.at(i);
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || verboten.contains(c))
            return std::nullopt;
        if (c == QLatin1Char('%')) {
            if (i + 2 >= teil.size() || !hex(teil.at(i + 1)) || !hex(teil.at(i + 2)))
                return std::nullopt;
            i += 2;
        }
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(teil.toUtf8()));
}
} // namespace

bool Serveradresse::istServer(const QString &ort)
{
    return schemaLaenge(ort) > 0;
}

std::optional<Serveradresse> Serveradresse::lesen(const QString &ort)
{
    const qsizetype schema = schemaLaenge(ort);
    if (schema == 0)
        return std::nullopt;
    const QString rest = ort.mid(schema);
    // Options after "?" are not taken: refused rather than left out unnoticed.
    if (rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('#')))
        return std::nullopt;
    const qsizetype schraeg = rest.indexOf(QLatin1Char('/'));
    if (schraeg < 0)
        return std::nullopt;
    const QString autoritaet = rest.left(schraeg);
    if (autoritaet.count(QLatin1Char('@')) > 1)
        return std::nullopt;

    Serveradresse a;
    QString rechnerTeil = autoritaet;
    if (const qsizetype at = autoritaet.indexOf(QLatin1Char('@')); at >= 0) {
        const QString nutzer = autoritaet.left(at);
        rechnerTeil = autoritaet.mid(at + 1);
        const qsizetype dp = nutzer.indexOf(QLatin1Char(':'));
        const auto name =
            dekodieren(nutzer.left(dp < 0 ? nutzer.size() : dp), QLatin1StringView("[]"));
        if (!name)
            return std::nullopt;
        a.benutzer = *name;
        if (dp >= 0) {
            const auto pw = dekodieren(nutzer.mid(dp + 1), QLatin1StringView("[]"));
            if (!pw)
                return std::nullopt;
            a.passwort = *pw;
        }
    }

    QString rechner, portText;
    bool mitPort = false;
    if (rechnerTeil.startsWith(QLatin1Char('['))) {
        const qsizetype zu = rechnerTeil.indexOf(QLatin1Char(']'));
        if (zu < 0)
            return std::nullopt;
        rechner = rechnerTeil.mid(1, zu - 1);
        for (const QChar c : rechner)
            if (!hex(c) && c != QLatin1Char(':') && c != QLatin1Char('.'))
                return std::nullopt;
        const QString danach = rechnerTeil.mid(zu + 1);
        if (!danach.isEmpty()) {
            if (!danach.startsWith(QLatin1Char(':')))
                return std::nullopt;
            mitPort = true;
            portText = danach.mid(1);
        }
    } else {
        const qsizetype dp = rechnerTeil.indexOf(QLatin1Char(':'));
        const auto r =
            dekodieren(rechnerTeil.left(dp < 0 ? rechnerTeil.size() : dp), QLatin1StringView("[]"));
        if (!r)
            return std::nullopt;
        rechner = *r;
        if (dp >= 0) {
            mitPort = true;
            portText = rechnerTeil.mid(dp + 1);
        }
    }
    if (rechner.isEmpty())
        return std::nullopt;
    a.rechner = rechner;
    if (mitPort) {
        bool zahl = false;
        const int port = portText.toInt(&zahl);
        for (const QChar c : portText)
            if (!c.isDigit() || c.unicode() > 0x7f)
                zahl = false;
        if (!zahl || port < 1 || port > 65535)
            return std::nullopt;
        a.port = port;
    }

    // An "@" here is what is left of a password with an unencoded "/".
    const auto db = dekodieren(rest.mid(schraeg + 1), QLatin1StringView("/@"));
    if (!db || db->isEmpty())
        return std::nullopt;
    a.datenbank = *db;
    return a;
}

QString Serveradresse::sichtbarerTeil(const QString &ort)
{
    const qsizetype schema = schemaLaenge(ort);
    qsizetype ende = schema;
    while (ende < ort.size() && !QStringView(u":@/?#").contains(ort.at(ende)))
        ++ende;
    return ort.left(ende);
}

QString Serveradresse::fehlerhaftGrund()
{
    return QStringLiteral(
        "die Adresse ist unvollständig oder fehlerhaft. Zeichen wie „/“, „?“, „#“, „@“ und „%“ "
        "in Benutzername oder Passwort müssen kodiert sein (%2F, %3F, %23, %40, "
        "%25); richtig: postgresql://BENUTZER[:PASSWORT]@RECHNER[:PORT]/"
        "DATENBANK.");
}

bool Serveradresse::mitPasswort(const QString &ort)
{
    if (const auto a = lesen(ort))
        return !a->passwort.isEmpty();
    const qsizetype schema = schemaLaenge(ort);
    if (schema == 0)
        return false;
    const qsizetype at = ort.lastIndexOf(QLatin1Char('@'));
    return at > schema && ort.mid(schema, at - schema).contains(QLatin1Char(':'));
}

QString Serveradresse::prozesslistenWarnung()
{
    return QStringLiteral(
        "Hinweis: Das Passwort in --library ist für alle Benutzer dieses Rechners in der "
        "Prozessliste sichtbar (etwa mit „ps“). Lassen Sie es in der Adresse weg und legen Sie "
        "es in ~/.pgpass ab (Zeile RECHNER:PORT:DATENBANK:BENUTZER:PASSWORT, Rechte 0600) oder in "
        "der Datei, die die Umgebungsvariable PGPASSFILE nennt.");
}

QString Serveradresse::name() const
{
    return QStringLiteral("%1:%2/%3").arg(rechner).arg(port).arg(datenbank);
}
