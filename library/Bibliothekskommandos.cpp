#include "Bibliothekskommandos.h"

#include "Bibliothek.h"
#include "MesDatei.h"
#include "RegularFile.h"
#include "Reihendaten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
QString feld(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}
} // namespace

std::optional<qint64> Bibliothekskommandos::uebernehmen(Bibliothek &bibliothek,
                                                        const QString &datei, QString &fehler)
{
    QByteArray bytes;
    const RegularFile::Status status = RegularFile::readAll(datei, MesDatei::kMaxBytes, bytes);
    if (status != RegularFile::Status::Ok) {
        fehler = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden und wird nicht in die "
                                "Bibliothek übernommen.")
                     .arg(QDir::toNativeSeparators(datei));
        return std::nullopt;
    }
    const QString pfad = QFileInfo(datei).absoluteFilePath();
    std::optional<qint64> id = bibliothek.gleicheDatei(pfad, bytes);
    if (!id)
        id = bibliothek.einfuegen(Reihendaten::ausMes(bytes), Bibliothek::herkunftDatei(), pfad,
                                  pfad);
    if (!id)
        fehler = bibliothek.meldung();
    return id;
}

int Bibliothekskommandos::hinzufuegen(Bibliothek &bibliothek, const QStringList &dateien,
                                      QTextStream &out, QTextStream &err)
{
    if (bibliothek.nurLesen()) {
        err << nurLesenHinweis(bibliothek) << '\n';
        return 1;
    }
    int ergebnis = 0;
    for (const QString &datei : dateien) {
        QString fehler;
        const std::optional<qint64> id = uebernehmen(bibliothek, datei, fehler);
        if (!id && bibliothek.fehlgeschlagen()) {
            // The library failed, not the file: the others would fail alike.
            err << fehler << QStringLiteral("\nDie übrigen Dateien wurden nicht übernommen.\n");
            return 1;
        }
        if (!id) {
            err << fehler << '\n';
            ergebnis = 1;
            continue;
        }
        out << *id << '\t' << datei << '\n';
        out.flush();
    }
    return ergebnis;
}

int Bibliothekskommandos::auflisten(Bibliothek &bibliothek, const QString &suche, QTextStream &out,
                                    QTextStream &err)
{
    Bibliothek::Suche s;
    s.text = suche;
    s.kurz = true;
    const QList<Bibliothek::Eintrag> liste = bibliothek.liste(s);
    // A damaged library, a server gone: no list is not an empty list, and never part of one.
    if (bibliothek.fehlgeschlagen()) {
        err << bibliothek.meldung() << '\n';
        return 1;
    }
    for (const Bibliothek::Eintrag &e : liste) {
        out << e.id << '\t' << e.gespeichert << '\t' << feld(e.felder[0]) << '\t'
            << feld(e.felder[1]) << '\t' << feld(e.felder[2]) << '\t' << e.anzahl << '\t'
            << feld(e.einheit) << '\t' << e.mittelText << '\t' << e.messdatum << '\n';
    }
    return 0;
}

QString Bibliothekskommandos::nurLesenHinweis(const Bibliothek &bibliothek)
{
    return QStringLiteral("Die Bibliothek „%1“ ist schreibgeschützt: neue Messreihen werden nicht "
                          "in ihr gespeichert.")
        .arg(bibliothek.name());
}

int Bibliothekskommandos::pruefen(Bibliothek &bibliothek, QTextStream &out, QTextStream &err)
{
    const std::optional<qint64> reihen = bibliothek.pruefen();
    if (!reihen) {
        err << bibliothek.meldung() << '\n';
        return 1;
    }
    out << QStringLiteral("Die Bibliothek „%1“ ist in Ordnung (%2 Messreihen geprüft).\n")
               .arg(bibliothek.name())
               .arg(*reihen);
    return 0;
}

int Bibliothekskommandos::sichern(Bibliothek &bibliothek, const QString &ziel, QTextStream &out,
                                  QTextStream &err)
{
    const std::optional<qint64> reihen = bibliothek.sichern(ziel);
    if (!reihen) {
        err << (bibliothek.fehlerart() == Bibliotheksfehler::Art::Beschaedigt
                    ? bibliothek.meldung()
                    : QStringLiteral("Die Bibliothek „%1“ wird nicht gesichert: %2")
                          .arg(bibliothek.name(), bibliothek.fehler()))
            << '\n';
        return 1;
    }
    out << QStringLiteral("Die Bibliothek „%1“ ist gesichert in „%2“ (%3 Messreihen).\n")
               .arg(bibliothek.name(), QDir::toNativeSeparators(ziel))
               .arg(*reihen);
    return 0;
}

QString Bibliothekskommandos::alsDatei(Bibliothek &bibliothek, const QString &verweis,
                                       const QTemporaryDir &ordner, QTextStream &err)
{
    bool zahl = false;
    const qint64 id = verweis.mid(1).toLongLong(&zahl);
    const auto e = zahl ? bibliothek.eintrag(id) : std::nullopt;
    // An empty series is a series too: its file is empty.
    const QByteArray mes = e ? bibliothek.mes(id) : QByteArray();
    // Not there, or not readable: a series that cannot be found in a damaged library is not
    // said to be missing.
    if (bibliothek.fehlgeschlagen() || (!e && zahl && !bibliothek.pruefen())) {
        err << bibliothek.meldung() << '\n';
        return {};
    }
    if (!e) {
        err << QStringLiteral("Die Messreihe „%1“ ist nicht in der Bibliothek „%2“.\n")
                   .arg(verweis, bibliothek.name());
        return {};
    }
    const QString name = e->dateipfad.isEmpty() ? QStringLiteral("Messreihe.mes")
                                                : QFileInfo(e->dateipfad).fileName();
    const QString pfad = ordner.filePath(name);
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(mes) != mes.size()) {
        err << QStringLiteral("Die Messreihe „%1“ kann nicht ausgewertet werden: kein Platz für "
                              "eine temporäre Datei.\n")
                   .arg(verweis);
        return {};
    }
    return pfad;
}
