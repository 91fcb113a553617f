/*
 * Presents the library's search results as a table that fills itself lazily: only the ID list of
 * the current search is held, and a row's entry is fetched with its whole page of kSeite IDs the
 * first time data() asks for it. setSuche and sort both change m_suche and call neuLaden, which
 * resets the model, refetches the IDs and empties the row cache. The sort order survives a new
 * search because setSuche copies it back. A read failure the library reports after either fetch is
 * passed on as lesefehler.
 */
#include "BibliotheksModell.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
// sort() indexes this by column number, so the 13 entries follow the Spalte enum order: column
// Datum (0) sorts by "gespeichert", Herkunft (12) by "herkunft_detail".
const char *const kSortierung[] = {
    "gespeichert", "messdatum", "kunde",   "titel",   "losnr",  "pruefer",        "anzahl",
    "einheit",     "mittel",    "minimum", "maximum", "urteil", "herkunft_detail"};

// Where a series came from, short: the file's name, or the import entry or online mode
// (with the name of the file it was saved in).
QString herkunft(const Bibliothek::Eintrag &e)
{
    const QString datei = QFileInfo(e.dateipfad).fileName();
    // A file origin with a known name shows just that name; any other origin appends its file, so
    // origin A with detail D saved in a.mes reads "A: D (a.mes)".
    if (e.herkunft == Bibliothek::herkunftDatei() && !datei.isEmpty())
        return datei;
    QString text = e.herkunftDetail.isEmpty()
                       ? e.herkunft
                       : e.herkunft + QStringLiteral(": ") + e.herkunftDetail;
    if (!datei.isEmpty())
        text += QStringLiteral(" (") + datei + QLatin1Char(')');
    return text;
}
} // namespace

BibliotheksModell::BibliotheksModell(Bibliothek &bibliothek, QObject *parent)
    : QAbstractTableModel(parent), m_bib(bibliothek)
{
}

void BibliotheksModell::setSuche(const Bibliothek::Suche &suche)
{
    // The Suche built by the window carries no sorting, so the current column and direction are
    // saved here and put back after the copy; otherwise every keystroke in the search would drop
    // the user's sort.
    const QString sortierung = m_suche.sortierung;
    const bool absteigend = m_suche.absteigend;
    m_suche = suche;
    m_suche.sortierung = sortierung;
    m_suche.absteigend = absteigend;
    neuLaden();
}

void BibliotheksModell::neuLaden()
{
    // The reset brackets the new ID list so views drop every old index; the cache is cleared
    // because its entries may be stale after a delete or an import.
    beginResetModel();
    m_ids = m_bib.ids(m_suche);
    m_zeilen.clear();
    endResetModel();
    if (m_bib.fehlgeschlagen())
        Q_EMIT lesefehler();
}

qint64 BibliotheksModell::id(int zeile) const
{
    // 0 is the "no row" answer for an out-of-range row; eintrag treats it as absent.
    return zeile >= 0 && zeile < m_ids.size() ? m_ids.at(zeile) : 0;
}

void BibliotheksModell::seiteLaden(int zeile) const
{
    // Rounds down to the page start: row 437 with kSeite 200 gives anfang 400, so IDs 400 to 599
    // are fetched in one call; mid clips the last page at the list's end.
    const int anfang = (zeile / kSeite) * kSeite;
    const QList<qint64> seite = m_ids.mid(anfang, kSeite);
    for (const Bibliothek::Eintrag &e : m_bib.eintraege(seite))
        m_zeilen.insert(e.id, e);
    if (m_bib.fehlgeschlagen())
        Q_EMIT const_cast<BibliotheksModell *>(this)->lesefehler();
}

const Bibliothek::Eintrag *BibliotheksModell::eintrag(int zeile) const
{
    const qint64 i = id(zeile);
    if (!i)
        return nullptr;
    auto it = m_zeilen.constFind(i);
    if (it == m_zeilen.constEnd()) {
        seiteLaden(zeile);
        it = m_zeilen.constFind(i);
        // Still missing after loading its page (a read failure or a series gone meanwhile): data()
        // then shows an empty cell.
        if (it == m_zeilen.constEnd())
            return nullptr;
    }
    // The pointer points into the QHash, whose insertions may move values, so use it before the
    // next page is loaded or the model reloads.
    return &it.value();
}

int BibliotheksModell::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int BibliotheksModell::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SpaltenAnzahl;
}

QVariant BibliotheksModell::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Bibliothek::Eintrag *e = eintrag(index.row());
    if (!e)
        return {};
    // Right-aligns the numeric columns Anzahl to Max, leaving out Einheit, which lies between
    // them.
    if (role == Qt::TextAlignmentRole && index.column() >= Anzahl && index.column() <= Max &&
        index.column() != Einheit)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        // The tooltip shows the full origin and full path, where the cell shows only the file
        // name; for a file origin the path alone says it all.
        const QString von = e->herkunftDetail.isEmpty()
                                ? e->herkunft
                                : e->herkunft + QStringLiteral(": ") + e->herkunftDetail;
        if (e->dateipfad.isEmpty())
            return von;
        return e->herkunft == Bibliothek::herkunftDatei() ? e->dateipfad
                                                          : von + QLatin1Char('\n') + e->dateipfad;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Datum:
        // The stored time is kept as an ISO string and shown in local time.
        return QDateTime::fromString(e->gespeichert, Qt::ISODate)
            .toLocalTime()
            .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case Messdatum:
        return QDate::fromString(e->messdatum, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    case Kunde:
        // felder[0] to felder[3] hold customer, title, lot number and inspector.
        return e->felder[0];
    case Titel:
        return e->felder[1];
    case LosNr:
        return e->felder[2];
    case Pruefer:
        return e->felder[3];
    case Anzahl:
        return e->anzahl;
    case Einheit:
        return e->einheit;
    case Mittel:
        return e->mittelText;
    case Min:
        return e->minText;
    case Max:
        return e->maxText;
    case Urteil:
        // While its journal is open the series has no final verdict yet.
        return e->journalOffen ? QStringLiteral("(Messung läuft)") : e->urteil;
    case Herkunft:
        return herkunft(*e);
    default:
        return {};
    }
}

QVariant BibliotheksModell::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titel = {
        QStringLiteral("Gespeichert"), QStringLiteral("Gemessen"), QStringLiteral("Kunde"),
        QStringLiteral("Titel"),       QStringLiteral("Los-Nr."),  QStringLiteral("Prüfer"),
        QStringLiteral("Anzahl"),      QStringLiteral("Einheit"),  QStringLiteral("Mittel"),
        QStringLiteral("Min."),        QStringLiteral("Max."),     QStringLiteral("Bewertung"),
        QStringLiteral("Herkunft")};
    // value() yields an empty string for a section beyond the 13 titles.
    return titel.value(section);
}

void BibliotheksModell::sort(int column, Qt::SortOrder order)
{
    // kSortierung is indexed directly, so columns out of range are ignored.
    if (column < 0 || column >= SpaltenAnzahl)
        return;
    m_suche.sortierung = QString::fromLatin1(kSortierung[column]);
    m_suche.absteigend = order == Qt::DescendingOrder;
    neuLaden();
}
