/*
 * Builds the library window: a filter row, the lazily loaded table of BibliotheksModell and
 * buttons acting on the selected rows. Every change in a filter widget runs filtern, which turns
 * the widgets into a Bibliothek::Suche for the model. aktualisieren first refills the unit list
 * and runs after deletes and imports. Column widths are measured once in the constructor into
 * m_spalten and fitted to the viewport on each resize through the event filter. Actions read the
 * selection as IDs through ausgewaehlt and report through DialogService.
 */
#include "Bibliotheksfenster.h"

#include "Bibliothek.h"
#include "BibliotheksModell.h"
#include "Bibliotheksanschluss.h"
#include "Bibliothekskommandos.h"
#include "Bildschirmrand.h"
#include "DialogService.h"
#include "Kommandozeilenexport.h"
#include "ProgramFolder.h"
#include "Trendansicht.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

namespace {
// kOffen means "no limit": it is each date field's minimum, shown as the special value text, and
// filtern sets no bound while a field holds it.
const QDate kOffen(2000, 1, 1);
}

Bibliotheksfenster::Bibliotheksfenster(Bibliotheksanschluss &anschluss, DialogService &dialoge,
                                       QWidget *parent)
    : QWidget(parent), m_anschluss(anschluss), m_dialoge(dialoge)
{
    setWindowFlag(Qt::Window);
    // A read-only library shows it in the title and keeps import and delete disabled.
    const bool nurLesen = anschluss.bibliothek().nurLesen();
    setWindowTitle(QStringLiteral("Bibliothek – ") + anschluss.bibliothek().name() +
                   (nurLesen ? QStringLiteral(" (schreibgeschützt)") : QString()));

    m_suche = new QLineEdit;
    m_suche->setPlaceholderText(
        QStringLiteral("Suchen in Kunde, Titel, Los-Nr., Prüfer, Datum, Firma"));
    m_suche->setClearButtonEnabled(true);
    const auto datumsfeld = [this](const QString &leer) {
        auto *d = new QDateEdit;
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setMinimumDate(kOffen);
        d->setSpecialValueText(leer);
        d->setDate(kOffen);
        // Connected after setDate so the initial date does not run filtern before the model and
        // the other widgets exist.
        connect(d, &QDateEdit::dateChanged, this, &Bibliotheksfenster::filtern);
        return d;
    };
    m_von = datumsfeld(QStringLiteral("von: alle"));
    m_bis = datumsfeld(QStringLiteral("bis: alle"));
    m_einheit = new QComboBox;
    m_anzahl = new QLabel;
    // The range is about the measurement date (the header's "Datum") or when it was stored.
    m_datumArt = new QComboBox;
    // The item data becomes Suche::nachMessdatum in filtern.
    m_datumArt->addItem(QStringLiteral("Gemessen von"), true);
    m_datumArt->addItem(QStringLiteral("Gespeichert von"), false);
    connect(m_datumArt, &QComboBox::currentIndexChanged, this, &Bibliotheksfenster::filtern);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("&Suche:")));
    // The label just added is item 0; as buddy it moves focus to the search field on Alt+S.
    qobject_cast<QLabel *>(filter->itemAt(0)->widget())->setBuddy(m_suche);
    filter->addWidget(m_suche, 1);
    filter->addWidget(m_datumArt);
    filter->addWidget(m_von);
    filter->addWidget(new QLabel(QStringLiteral("bis")));
    filter->addWidget(m_bis);
    filter->addWidget(new QLabel(QStringLiteral("Einheit")));
    filter->addWidget(m_einheit);

    m_modell = new BibliotheksModell(anschluss.bibliothek(), this);
    // Queued so the message box opens after the model's data() or reset has returned, not while
    // the view is painting.
    connect(m_modell, &BibliotheksModell::lesefehler, this, &Bibliotheksfenster::lesefehler,
            Qt::QueuedConnection);
    m_tabelle = new QTableView;
    m_tabelle->setModel(m_modell);
    m_tabelle->setSortingEnabled(true);
    // This goes through the model's sort(), the only place m_suche receives a sort column;
    // setSuche keeps it from then on.
    m_tabelle->sortByColumn(BibliotheksModell::Datum, Qt::AscendingOrder);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->verticalHeader()->hide();
    // Rows a little taller than one line of text.
    m_tabelle->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Every column as wide as its heading and a typical entry, customer and title about 20
    // characters; on a smaller screen they give up room so that every column stays in view
    // (spaltenEinpassen).
    QHeaderView *kopf = m_tabelle->horizontalHeader();
    kopf->setStretchLastSection(false);
    const QFontMetrics fm = m_tabelle->fontMetrics();
    const QFontMetrics kopfFm = kopf->fontMetrics();
    // One sample entry per column in Spalte order, measured to give each column its wished width.
    const char16_t *const beispiele[BibliotheksModell::SpaltenAnzahl] = {
        u"00.00.0000 00:00",
        u"00.00.0000",
        u"Stahlbau Krämer GmbH",
        u"Brückenträger B12",
        u"L-0000",
        u"M. Mustermann",
        u"0000",
        u"mils",
        u"0000,00",
        u"0000,00",
        u"0000,00",
        u"IMO PSPC 90/10: nicht erfüllt",
        u"Online-Messung: Los 12.mes"};
    m_wunschBreite = 40;
    for (int i = 0; i < BibliotheksModell::SpaltenAnzahl; ++i) {
        // The heading with room for the sort mark, an entry with the cell's margins.
        const int ueberschrift =
            kopfFm.horizontalAdvance(
                m_modell->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString()) +
            kopfFm.height() + 8;
        // breite is the larger of heading and sample plus 12; mindestens is the heading alone,
        // which spaltenEinpassen never shrinks a column below.
        m_spalten[i] = {
            qMax(ueberschrift, fm.horizontalAdvance(QString::fromUtf16(beispiele[i])) + 12),
            ueberschrift};
        m_wunschBreite += m_spalten[i].breite;
    }
    // Each resize of the viewport refits the columns in eventFilter.
    m_tabelle->viewport()->installEventFilter(this);
    connect(m_tabelle, &QTableView::doubleClicked, this, &Bibliotheksfenster::oeffnen);
    connect(m_tabelle->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Bibliotheksfenster::auswahlGeaendert);
    // A reset empties the selection without selectionChanged, so the buttons are updated here too.
    connect(m_modell, &QAbstractItemModel::modelReset, this, &Bibliotheksfenster::auswahlGeaendert);

    const auto knopf = [this](const QString &text, void (Bibliotheksfenster::*f)()) {
        auto *b = new QPushButton(text);
        connect(b, &QPushButton::clicked, this, f);
        return b;
    };
    m_oeffnen = knopf(QStringLiteral("Ö&ffnen"), &Bibliotheksfenster::oeffnen);
    m_loeschen = knopf(QStringLiteral("&Löschen..."), &Bibliotheksfenster::loeschen);
    m_pdf = new QPushButton(QStringLiteral("Als &PDF exportieren..."));
    connect(m_pdf, &QPushButton::clicked, this, [this] { exportieren(true); });
    m_csv = new QPushButton(QStringLiteral("Als &CSV exportieren..."));
    connect(m_csv, &QPushButton::clicked, this, [this] { exportieren(false); });
    m_trendKnopf = knopf(QStringLiteral("&Trend..."), &Bibliotheksfenster::trendZeigen);
    m_importieren =
        knopf(QStringLiteral("Ordner &importieren..."), &Bibliotheksfenster::ordnerImportieren);
    // A library that only reads is browsed: nothing goes in or out.
    m_importieren->setEnabled(!nurLesen);
    auto *schliessen = new QPushButton(QStringLiteral("Schl&ießen"));
    // Only hidden, so the window with its filters is kept for the next time it is shown.
    connect(schliessen, &QPushButton::clicked, this, &QWidget::hide);

    auto *knoepfe = new QHBoxLayout;
    for (QPushButton *b : {m_oeffnen, m_loeschen, m_pdf, m_csv, m_trendKnopf, m_importieren})
        knoepfe->addWidget(b);
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_anzahl);
    knoepfe->addWidget(schliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_tabelle, 1);
    layout->addLayout(knoepfe);

    // The width must at least fit the filter and button rows.
    m_wunschBreite = qMax(m_wunschBreite, layout->minimumSize().width());
    m_wunschHoehe = fm.lineSpacing() * 30;
    resize(Bildschirmrand::begrenzt(this, sizeHint()));

    // Connected last so building the widgets runs no filter; aktualisieren then does the first
    // real load.
    connect(m_suche, &QLineEdit::textChanged, this, &Bibliotheksfenster::filtern);
    connect(m_einheit, &QComboBox::currentIndexChanged, this, &Bibliotheksfenster::filtern);
    aktualisieren();
}

bool Bibliotheksfenster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabelle->viewport() && event->type() == QEvent::Resize)
        spaltenEinpassen();
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void Bibliotheksfenster::spaltenEinpassen()
{
    using M = BibliotheksModell;
    // The room to share out is the viewport's width, without the scroll bar.
    const int platz = m_tabelle->viewport()->width();
    int breiten[M::SpaltenAnzahl];
    int summe = 0;
    for (int i = 0; i < M::SpaltenAnzahl; ++i)
        summe += breiten[i] = m_spalten[i].breite;
    // What is too much comes first from customer and title (down to 16 characters), then
    // from the inspector, the verdict, the origin and the time stored, then from customer and
    // title again; what is left over goes to customer and title. Each group gives in
    // proportion to what it can.
    const int zeichen = m_tabelle->fontMetrics().averageCharWidth();
    // Takes from a group of columns what the table is too wide by, but no column goes below
    // max(bis, its heading). Worked example: 50 too much, Kunde can give 72 and Titel 22 (kann
    // 94): Kunde gives ceil(50·72/94) = 39, Titel ceil(50·22/94) = 12 capped at the 11 still owed,
    // 50 in all. Rounding up with the rest as a cap keeps the total at exactly zuviel.
    const auto abgeben = [&](std::initializer_list<int> spalten, int bis) {
        int kann = 0;
        for (int i : spalten)
            kann += qMax(0, breiten[i] - qMax(bis, m_spalten[i].mindestens));
        const int zuviel = qMin(summe - platz, kann);
        // Returns when the table already fits or the group has nothing to give; this also keeps
        // kann from being zero in the division below.
        if (zuviel <= 0)
            return;
        int rest = zuviel;
        for (int i : spalten) {
            const int anteil = qMax(0, breiten[i] - qMax(bis, m_spalten[i].mindestens));
            const int weg = qMin(rest, (zuviel * anteil + kann - 1) / kann);
            breiten[i] -= weg;
            rest -= weg;
        }
        // rest is what the rounding could not place; only what was actually taken leaves the sum.
        summe -= zuviel - rest;
    };
    // Customer and title first keep 16 characters, then the other wide columns give, and only then
    // customer and title go down to their headings.
    abgeben({M::Kunde, M::Titel}, 16 * zeichen);
    abgeben({M::Urteil, M::Pruefer, M::Herkunft, M::Datum}, 0);
    abgeben({M::Kunde, M::Titel}, 0);
    // Spare room is split, the odd pixel to the title: 7 spare gives Kunde 3 and Titel 4.
    if (summe < platz) {
        const int mehr = platz - summe;
        breiten[M::Kunde] += mehr / 2;
        breiten[M::Titel] += mehr - mehr / 2;
    }
    for (int i = 0; i < M::SpaltenAnzahl; ++i)
        m_tabelle->setColumnWidth(i, breiten[i]);
}

QSize Bibliotheksfenster::sizeHint() const
{
    return QSize(m_wunschBreite, m_wunschHoehe);
}

void Bibliotheksfenster::aktualisieren()
{
    // Remembers the chosen unit so the refilled list can select it again.
    const QString einheit = m_einheit->currentData().toString();
    {
        // Blocked so clearing and refilling does not run filtern for each item; one filtern
        // follows below.
        const QSignalBlocker b(m_einheit);
        m_einheit->clear();
        m_einheit->addItem(QStringLiteral("alle"), QString());
        for (const QString &e : m_anschluss.bibliothek().einheiten())
            m_einheit->addItem(e, e);
        // findData gives -1 when the unit is no longer in the library; qMax then picks "alle".
        m_einheit->setCurrentIndex(qMax(0, m_einheit->findData(einheit)));
    }
    filtern();
}

void Bibliotheksfenster::filtern()
{
    Bibliothek::Suche s;
    s.text = m_suche->text();
    if (m_von->date() != kOffen)
        s.von = m_von->date().toString(Qt::ISODate);
    if (m_bis->date() != kOffen)
        s.bis = m_bis->date().toString(Qt::ISODate);
    s.nachMessdatum = m_datumArt->currentData().toBool();
    s.einheit = m_einheit->currentData().toString();
    m_modell->setSuche(s);
    // The count is the model's row count after the reload, that is, the number of IDs found.
    m_anzahl->setText(QStringLiteral("%1 Messreihen").arg(m_modell->rowCount()));
}

void Bibliotheksfenster::lesefehler()
{
    // No rows is not an empty library when it could not be read; said once per window.
    if (m_lesefehlerGemeldet)
        return;
    m_lesefehlerGemeldet = true;
    // The library's own message says why reading failed.
    m_dialoge.message(m_anschluss.bibliothek().meldung(), QString(),
                      DialogService::Icon::Exclamation);
}

void Bibliotheksfenster::auswahlGeaendert()
{
    const qsizetype n = ausgewaehlt().size();
    // Opening needs exactly one row; the other actions work on any number.
    m_oeffnen->setEnabled(n == 1);
    // Deleting also needs a library that may be written.
    m_loeschen->setEnabled(n > 0 && !m_anschluss.bibliothek().nurLesen());
    m_pdf->setEnabled(n > 0);
    m_csv->setEnabled(n > 0);
    m_trendKnopf->setEnabled(n > 0);
}

QList<qint64> Bibliotheksfenster::ausgewaehlt() const
{
    QList<int> zeilen;
    for (const QModelIndex &i : m_tabelle->selectionModel()->selectedRows())
        zeilen.append(i.row());
    // Sorted so that deletes, exports and the trend follow the table's order, not the order of the
    // clicks.
    std::sort(zeilen.begin(), zeilen.end());
    QList<qint64> ids;
    for (int z : zeilen)
        ids.append(m_modell->id(z));
    return ids;
}

void Bibliotheksfenster::oeffnen()
{
    const QList<qint64> ids = ausgewaehlt();
    if (ids.size() != 1)
        return;
    // The window stays usable during a run or an import, which own the series meanwhile.
    if (m_anschluss.vorgangLaeuft()) {
        m_dialoge.message(QStringLiteral("Während einer Messung oder Datenübertragung kann keine "
                                         "Messreihe geöffnet werden."));
        return;
    }
    // The window hides only when the opening reports success.
    if (m_anschluss.oeffnen(ids.first()))
        hide();
}

void Bibliotheksfenster::loeschen()
{
    const QList<qint64> ids = ausgewaehlt();
    if (ids.isEmpty())
        return;
    const QString frage =
        ids.size() == 1
            ? QStringLiteral("Möchten Sie die ausgewählte Messreihe wirklich aus der Bibliothek "
                             "löschen?")
            : QStringLiteral("Möchten Sie die %1 ausgewählten Messreihen wirklich aus der "
                             "Bibliothek löschen?")
                  .arg(ids.size());
    // Anything other than Yes, including closing the box, cancels.
    if (m_dialoge.message(frage + QStringLiteral("\nDateien auf dem Datenträger bleiben erhalten."),
                          QStringLiteral("LÖSCHEN"), DialogService::Icon::Question,
                          DialogService::Buttons::YesNo) != DialogService::Answer::Yes)
        return;
    Bibliothek &b = m_anschluss.bibliothek();
    for (qint64 id : ids)
        if (!b.loeschen(id)) {
            m_dialoge.message(QStringLiteral("Die Messreihe %1 konnte nicht gelöscht werden: %2")
                                  .arg(id)
                                  .arg(b.fehler()));
            break;
        }
    aktualisieren();
}

void Bibliotheksfenster::exportieren(bool pdf)
{
    const QList<qint64> ids = ausgewaehlt();
    if (ids.isEmpty())
        return;
    DialogService::FileRequest r;
    r.title = pdf ? QStringLiteral("Ordner für die PDF-Berichte")
                  : QStringLiteral("Ordner für die CSV-Tabellen");
    r.directory = ProgramFolder::file(QStringLiteral("mes"));
    // An empty folder name means the choice was cancelled.
    const QString ordner = m_dialoge.chooseFolder(r);
    if (ordner.isEmpty())
        return;
    const QString endung = pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
    Bibliothek &b = m_anschluss.bibliothek();
    QStringList geschrieben, fehler;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (qint64 id : ids) {
        // A fresh temporary folder per series, removed with its contents at the end of each pass.
        QTemporaryDir tmp;
        QString meldung;
        QTextStream err(&meldung);
        const QString datei =
            Bibliothekskommandos::alsDatei(b, QStringLiteral("@%1").arg(id), tmp, err);
        if (datei.isEmpty()) {
            fehler.append(meldung.trimmed());
            continue;
        }
        // Never over an existing file: a second series of the same name gets its ID.
        QString ziel = QDir(ordner).filePath(QFileInfo(datei).completeBaseName() + endung);
        if (QFileInfo::exists(ziel))
            ziel = QDir(ordner).filePath(QFileInfo(datei).completeBaseName() +
                                         QStringLiteral("_%1").arg(id) + endung);
        if (QFileInfo::exists(ziel)) {
            fehler.append(QStringLiteral("„%1“ gibt es schon; nicht überschrieben.").arg(ziel));
            continue;
        }
        const Kommandozeilenexport::Ergebnis x =
            Kommandozeilenexport::erstellen(datei, pdf ? QStringList{ziel} : QStringList{},
                                            pdf ? QStringList{} : QStringList{ziel});
        // Success needs both exit code 0 and the target actually on disk.
        if (x.exitCode == 0 && QFileInfo::exists(ziel))
            geschrieben.append(ziel);
        else
            fehler.append(x.meldungen.join(QLatin1Char(' ')));
    }
    // The loop has no early return, so the wait cursor is always restored here.
    QApplication::restoreOverrideCursor();
    QString text = QStringLiteral("%1 von %2 Messreihen exportiert nach „%3“.")
                       .arg(geschrieben.size())
                       .arg(ids.size())
                       .arg(QDir::toNativeSeparators(ordner));
    if (!fehler.isEmpty())
        text += QLatin1Char('\n') + fehler.join(QLatin1Char('\n'));
    m_dialoge.message(text, QString(),
                      fehler.isEmpty() ? DialogService::Icon::Information
                                       : DialogService::Icon::Exclamation);
}

void Bibliotheksfenster::trendZeigen()
{
    const QList<qint64> ids = ausgewaehlt();
    if (ids.isEmpty())
        return;
    if (!m_trend)
        m_trend = new Trendansicht(this);
    // A non-empty reason means the trend could not be shown; the view is hidden and the reason
    // reported.
    if (const QString grund = m_trend->zeigen(m_anschluss.bibliothek().eintraege(ids));
        !grund.isEmpty()) {
        m_trend->hide();
        m_dialoge.message(grund, QString(), DialogService::Icon::Exclamation,
                          DialogService::Buttons::Ok);
        return;
    }
    m_trend->show();
    m_trend->raise();
}

void Bibliotheksfenster::ordnerImportieren()
{
    DialogService::FileRequest r;
    r.title = QStringLiteral("Ordner mit Messdateien übernehmen");
    r.directory = ProgramFolder::file(QStringLiteral("mes"));
    const QString ordner = m_dialoge.chooseFolder(r);
    if (ordner.isEmpty())
        return;
    const QStringList dateien = Bibliothekskommandos::mesDateien(ordner);
    QProgressDialog fortschritt(QStringLiteral("Messdateien werden übernommen ..."),
                                QStringLiteral("Abbrechen"), 0, int(dateien.size()), this);
    fortschritt.setWindowTitle(QStringLiteral("Ordner importieren"));
    fortschritt.setWindowModality(Qt::WindowModal);
    // The dialog appears only if importing takes longer than 300 ms.
    fortschritt.setMinimumDuration(300);
    int neu = 0, bekannt = 0;
    QStringList fehler;
    // New series are counted as the growth of the library, not from each import call.
    const qint64 vorher = m_anschluss.bibliothek().anzahl();
    for (int i = 0; i < dateien.size(); ++i) {
        fortschritt.setValue(i);
        // Esc or "Abbrechen": what came in so far stays.
        if (fortschritt.wasCanceled())
            break;
        QString f;
        if (!Bibliothekskommandos::uebernehmen(m_anschluss.bibliothek(), dateien.at(i), f))
            fehler.append(f);
        // Lets the progress dialog repaint and notice its cancel button between files.
        QApplication::processEvents();
    }
    const bool abgebrochen = fortschritt.wasCanceled();
    // Setting the maximum closes the progress dialog.
    fortschritt.setValue(int(dateien.size()));
    neu = int(m_anschluss.bibliothek().anzahl() - vorher);
    // Example: 50 files, 30 new, 2 errors gives 18 already known; after a cancel the unread files
    // would count too, so the figure is shown only for a full run.
    bekannt = int(dateien.size()) - neu - int(fehler.size());
    aktualisieren();
    QString text = QStringLiteral("%1 Messreihen neu übernommen").arg(neu);
    if (bekannt > 0 && !abgebrochen)
        text += QStringLiteral(", %1 waren schon in der Bibliothek").arg(bekannt);
    text += abgebrochen ? QStringLiteral(" (abgebrochen).") : QStringLiteral(".");
    if (!fehler.isEmpty())
        text += QLatin1Char('\n') + fehler.mid(0, 10).join(QLatin1Char('\n'));
    m_dialoge.message(text, QString(),
                      fehler.isEmpty() ? DialogService::Icon::Information
                                       : DialogService::Icon::Exclamation);
}
