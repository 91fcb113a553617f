/*
 * Runs the command-line work on a Bibliothek: taking .mes files into it, listing its entries as
 * tab-separated lines, checking it, backing it up, and writing one stored series to a temporary
 * file. The int functions return 0 or 1 as an exit status; results go to out and messages to err.
 * After each library call, fehlgeschlagen() tells a failing library apart from a refused file or a
 * missing entry, so a broken library is never reported as a bad file or an absent series.
 */
#include "Bibliothekskommandos.h"

#include "Bibliothek.h"
#include "MesDatei.h"
#include "RegularFile.h"
#include "Reihendaten.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {
// Replaces tab, CR and LF with spaces, so a stored value can neither split a column nor start a
// new row of the tab-separated listing.
QString feld(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}
} // namespace

// The checks run in this order: the file is read within MesDatei::kMaxBytes, is not empty, uses CR
// line ends, holds at least one value, and its evaluation does not report invalid data. When
// gleicheDatei returns an id, that id is returned and nothing is inserted. The result is the id,
// or nullopt with fehler set.
std::optional<qint64> Bibliothekskommandos::uebernehmen(Bibliothek &bibliothek,
                                                        const QString &datei, QString &fehler)
{
    // Builds the refusal sentence with native separators and returns nullopt, so each check can
    // return its result directly.
    const auto nicht = [&](const QString &grund) {
        fehler = QStringLiteral("Die Datei „%1“ wird nicht in die Bibliothek übernommen: %2.")
                     .arg(QDir::toNativeSeparators(datei), grund);
        return std::nullopt;
    };
    QByteArray bytes;
    const RegularFile::Status status = RegularFile::readAll(datei, MesDatei::kMaxBytes, bytes);
    if (status != RegularFile::Status::Ok)
        return nicht(RegularFile::grund(datei, status, MesDatei::kMaxBytes));
    if (bytes.isEmpty())
        return nicht(QStringLiteral("sie ist leer"));
    // A line ends at CR: a file written with LF alone would be one line, one bogus reading.
    if (!bytes.contains('\r') && bytes.contains('\n'))
        return nicht(QStringLiteral("ihre Zeilen enden nur mit LF statt mit CR LF, sie würde als "
                                    "eine einzige Zeile gelesen (umwandeln etwa mit „unix2dos“)"));
    const Reihendaten d = Reihendaten::ausMes(bytes);
    if (d.anzahl == 0)
        return nicht(QStringLiteral("sie enthält keine Messwerte"));
    const QString ungueltig = QStringLiteral("Die Einlesedaten sind ungültig!");
    // The evaluation reports this exact sentence when there are fewer than two values; a file with
    // one value passes the count check above but is refused here.
    if (d.meldungen.contains(ungueltig))
        return nicht(QStringLiteral("die Auswertung meldet „%1“ (weniger als zwei Messwerte)")
                         .arg(ungueltig));
    // The absolute path is used both to look for an identical file and as the path stored with the
    // series.
    const QString pfad = QFileInfo(datei).absoluteFilePath();
    std::optional<qint64> id = bibliothek.gleicheDatei(pfad, bytes);
    if (!id)
        id = bibliothek.einfuegen(d, Bibliothek::herkunftDatei(), pfad, pfad);
    // fehler takes the library's message only when neither the lookup nor the insert gave an id.
    if (!id)
        fehler = bibliothek.meldung();
    return id;
}

// Searches subfolders too, and sorts the result so files are taken in the same order on every run.
QStringList Bibliothekskommandos::mesDateien(const QString &ordner)
{
    QStringList dateien;
    QDirIterator it(ordner, {QStringLiteral("*.mes")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        dateien.append(it.next());
    dateien.sort();
    return dateien;
}

// A read-only library is refused before any argument is read. The result is 1 when any file was
// refused, and the run stops at the first failure of the library itself.
int Bibliothekskommandos::hinzufuegen(Bibliothek &bibliothek, const QStringList &argumente,
                                      QTextStream &out, QTextStream &err, QIODevice *eingabe,
                                      bool fortschritt)
{
    if (bibliothek.nurLesen()) {
        err << nurLesenHinweis(bibliothek) << '\n';
        return 1;
    }
    int ergebnis = 0;
    QStringList dateien;
    // A path that is not a folder is added as given, even one that does not exist; uebernehmen
    // refuses it later. A folder without .mes files gets a message but does not change the exit
    // status.
    const auto nehmen = [&](const QString &pfad) {
        if (!QFileInfo(pfad).isDir()) {
            dateien.append(pfad);
            return;
        }
        const QStringList darin = mesDateien(pfad);
        if (darin.isEmpty())
            err << QStringLiteral("Im Ordner „%1“ gibt es keine .mes-Dateien.\n")
                       .arg(QDir::toNativeSeparators(pfad));
        dateien.append(darin);
    };
    for (const QString &a : argumente) {
        // "-" reads further paths from eingabe; with a null eingabe it reads nothing.
        if (a != QLatin1String("-")) {
            nehmen(a);
            continue;
        }
        // Paths as the file system has them, one a line; the bytes, not a text encoding.
        for (QByteArray zeile; eingabe && !(zeile = eingabe->readLine()).isEmpty();) {
            // Every trailing CR and LF is cut, so both line-end styles give the bare path.
            while (zeile.endsWith('\n') || zeile.endsWith('\r'))
                zeile.chop(1);
            if (!zeile.isEmpty())
                nehmen(QFile::decodeName(zeile));
        }
    }

    // The progress line is rewritten in place, at most five times a second; a message clears
    // it first.
    QElapsedTimer uhr;
    uhr.start();
    // Starting at -1000 makes the first call draw at once: elapsed minus -1000 is at least 200.
    qint64 zuletzt = -1000;
    int abgelehnt = 0;
    const auto zeigen = [&](qsizetype fertig, bool immer) {
        if (!fortschritt || (!immer && uhr.elapsed() - zuletzt < 200))
            return;
        zuletzt = uhr.elapsed();
        // The escape sequence moves to the start of the line and erases it, so a shorter line
        // leaves nothing behind.
        err << "\r\x1b[K"
            << QStringLiteral("Bibliothek: %1 von %2 Dateien, %3 nicht übernommen")
                   .arg(fertig)
                   .arg(dateien.size())
                   .arg(abgelehnt);
        err.flush();
    };
    for (qsizetype i = 0; i < dateien.size(); ++i) {
        zeigen(i, false);
        const QString &datei = dateien.at(i);
        QString fehler;
        const std::optional<qint64> id = uebernehmen(bibliothek, datei, fehler);
        // The lines already written to out stay; the rest of the files are not tried.
        if (!id && bibliothek.fehlgeschlagen()) {
            // The library failed, not the file: the others would fail alike.
            if (fortschritt)
                err << "\r\x1b[K";
            err << fehler << QStringLiteral("\nDie übrigen Dateien wurden nicht übernommen.\n");
            return 1;
        }
        if (!id) {
            if (fortschritt)
                err << "\r\x1b[K";
            err << fehler << '\n';
            err.flush();
            // The message erased the progress line, so resetting zuletzt redraws it at the next
            // file, without waiting 200 ms.
            zuletzt = -1000;
            ++abgelehnt;
            ergebnis = 1;
            continue;
        }
        // Each file taken prints one line, its id and path separated by a tab, flushed at once so
        // a reader sees it before the next file.
        out << *id << '\t' << datei << '\n';
        out.flush();
    }
    // The last draw is forced, so the final count shows even within 200 ms of the previous one;
    // the newline then ends that line.
    zeigen(dateien.size(), true);
    if (fortschritt) {
        err << '\n';
        err.flush();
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
        // Columns: id, time saved, three fields, number of values, unit, mean as text, date of
        // measurement; only the free-text values pass through feld.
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
    // nullopt means the check failed, and the library's message then says why; otherwise the value
    // is the number of series checked.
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
        // A damaged library is reported with the library's own message; any other failure is put
        // in this command's own sentence with fehler().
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
    // Everything after the first character must be a number: a reference whose rest is "12" gives
    // id 12. A non-numeric rest leaves zahl false, so eintrag and pruefen are never called and the
    // series is reported as not in the library.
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
    // The stored file name is kept so the file still ends in .mes; a series without a path gets a
    // fixed name.
    const QString name = e->dateipfad.isEmpty() ? QStringLiteral("Messreihe.mes")
                                                : QFileInfo(e->dateipfad).fileName();
    const QString pfad = ordner.filePath(name);
    QFile f(pfad);
    // A write shorter than the data counts as a lack of space. An empty return means failure, with
    // the message already on err.
    if (!f.open(QIODevice::WriteOnly) || f.write(mes) != mes.size()) {
        err << QStringLiteral("Die Messreihe „%1“ kann nicht ausgewertet werden: kein Platz für "
                              "eine temporäre Datei.\n")
                   .arg(verweis);
        return {};
    }
    return pfad;
}
