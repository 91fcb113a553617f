/*
 * Builds a window for judging the current series by a chosen coating standard and shows the
 * verdict of Normbewertung. It shows the criteria, the named readings, notes, warnings, capability
 * figures, the SSPC-PA 2 spot and area table and a histogram with limit lines. Every input edit
 * and every change signal of the Messreihe goes through planen. planen restarts a zero-interval
 * single-shot timer, and only while the window is visible, so a burst of changes yields one
 * aktualisieren once the event loop turns. aktualisieren stores the result in m_ergebnis before
 * markiereFehler, zeigeKriterien, zeigePunkte and zeigeHistogramm read it. showEvent sets
 * m_gezeigt and updates at once, and gewaehlt returns the inputs only after that.
 */
#include "Normfenster.h"

#include "Achse.h"
#include "Messreihe.h"
#include "Numbers.h"
#include "Programmzustand.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {
// Green marks a met criterion or verdict; red marks a failed one and also draws the lower
// tolerance line.
const QColor kGruen(0, 128, 0);
const QColor kRot(192, 0, 0);

QString erfuelltText(bool ok)
{
    return ok ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt");
}

// Empty: no input. Text that is no number: NaN, refused by the verdict like any input out of
// range, never taken as "no input".
std::optional<double> zahlAus(const QLineEdit *feld)
{
    if (feld->text().trimmed().isEmpty())
        return std::nullopt;
    // Only non-blank text reaches this check, so whitespace alone counts as no input rather than
    // NaN.
    if (!Numbers::isNumeric(feld->text()))
        return std::nan("");
    return Numbers::read(feld->text());
}

// A table as high as its rows, so the verdict never hides behind a scroll bar.
void hoeheNachZeilen(QTableWidget *t)
{
    // Rows are sized to their content first, so that rowHeight below returns the final heights.
    t->resizeRowsToContents();
    // Header height plus the frame on both sides, then every row; the fixed height stops the
    // layout from stretching or squeezing the table.
    int hoehe = t->horizontalHeader()->sizeHint().height() + 2 * t->frameWidth();
    for (int r = 0; r < t->rowCount(); ++r)
        hoehe += t->rowHeight(r);
    t->setFixedHeight(hoehe + 2);
}

// dehnbar is the index of the one column that stretches; -1 matches no column, so every column is
// sized to its content. The vertical policy is Fixed so the height set by hoeheNachZeilen holds.
QTableWidget *tabelle(const QStringList &kopf, int dehnbar)
{
    auto *t = new QTableWidget(0, int(kopf.size()));
    t->setHorizontalHeaderLabels(kopf);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < kopf.size(); ++c)
        t->horizontalHeader()->setSectionResizeMode(
            c, c == dehnbar ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return t;
}

// A result cell: green, red, or grey where nothing was judged.
QTableWidgetItem *ergebnisZelle(const QString &text, std::optional<bool> ok)
{
    auto *item = new QTableWidgetItem(text);
    // No value gives grey, true gives green and false gives red; only judged cells are bold.
    item->setForeground(!ok ? QColor(110, 110, 110) : *ok ? kGruen : kRot);
    QFont f = item->font();
    f.setBold(ok.has_value());
    item->setFont(f);
    return item;
}

// A dashed two-point line from y 0 to hoehe at x; zeigeHistogramm passes the top of its count
// axis, so the line spans the whole plot height.
QLineSeries *senkrechte(const QString &name, double x, double hoehe, const QColor &farbe)
{
    auto *s = new QLineSeries;
    s->setName(name);
    s->append(x, 0);
    s->append(x, hoehe);
    QPen pen(farbe);
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    s->setPen(pen);
    return s;
}
} // namespace

// normGewechselt at the end calls planen, which does nothing while the window is still hidden; the
// first verdict comes from showEvent.
Normfenster::Normfenster(Messreihe &reihe, QWidget *parent)
    : QWidget(parent, Qt::Window), m_reihe(reihe)
{
    setObjectName(QStringLiteral("Normfenster"));
    setWindowTitle(QStringLiteral("Bewertung nach Norm"));

    cboNorm = new QComboBox;
    for (auto n :
         {Normbewertung::Norm::Iso19840, Normbewertung::Norm::ImoPspc, Normbewertung::Norm::Sspc})
        cboNorm->addItem(Normbewertung::name(n), static_cast<int>(n));
    txtSoll = new QLineEdit;
    txtMax = new QLineEdit;
    cboRauheit = new QComboBox;
    // ISO 19840 takes 25 µm where the profile is not known.
    cboRauheit->addItem(QStringLiteral("keine (0 µm)"), 0.0);
    cboRauheit->addItem(QStringLiteral("fein (10 µm)"), 10.0);
    cboRauheit->addItem(QStringLiteral("mittel (25 µm)"), 25.0);
    cboRauheit->addItem(QStringLiteral("grob (40 µm)"), 40.0);
    // Unknown carries the same 25 µm as medium, so both give the same verdict; eingaben reads this
    // data as a double.
    cboRauheit->addItem(QStringLiteral("unbekannt (25 µm)"), 25.0);
    cboStufe = new QComboBox;
    // The spot limits of each level; level 3 is the standard's own default.
    cboStufe->addItem(QStringLiteral("1 (Punkte: Mindest- bis Höchstdicke)"), 1);
    cboStufe->addItem(QStringLiteral("2 (Punkte: Mindestdicke bis 120 %)"), 2);
    cboStufe->addItem(QStringLiteral("3 (Punkte: 80 % bis 120 %)"), 3);
    cboStufe->addItem(QStringLiteral("4 (Punkte: 80 % bis 150 %)"), 4);
    cboStufe->addItem(QStringLiteral("5 (Punkte: ab 80 %, nach oben frei)"), 5);
    // Index 2 is the level 3 item.
    cboStufe->setCurrentIndex(2);
    spnJePunkt = new QSpinBox;
    // The range equals the 3 to 10 readings a spot that eingabefehler accepts, and cboStufe offers
    // only levels 1 to 5, so markiereFehler has no widget to mark for those two fields.
    spnJePunkt->setRange(3, 10);
    spnJePunkt->setValue(3);
    txtFlaeche = new QLineEdit;
    txtFlaeche->setPlaceholderText(QStringLiteral("keine Angabe"));
    cboFlaecheEinheit = new QComboBox;
    // US contracts count SSPC-PA 2 areas in square feet.
    cboFlaecheEinheit->addItem(QStringLiteral("m²"),
                               static_cast<int>(Normbewertung::Flaecheneinheit::M2));
    cboFlaecheEinheit->addItem(QStringLiteral("ft²"),
                               static_cast<int>(Normbewertung::Flaecheneinheit::Ft2));
    lblSoll = new QLabel;
    lblMax = new QLabel;
    lblRauheit = new QLabel(QStringLiteral("Rauheitskorrektur:"));
    lblStufe = new QLabel(QStringLiteral("Stufe:"));
    lblJePunkt = new QLabel(QStringLiteral("Messwerte je Messpunkt:"));
    lblFlaeche = new QLabel(QStringLiteral("Prüffläche:"));

    auto *eingaben = new QGridLayout;
    eingaben->addWidget(new QLabel(QStringLiteral("Norm:")), 0, 0);
    eingaben->addWidget(cboNorm, 0, 1, 1, 3);
    eingaben->addWidget(lblSoll, 1, 0);
    eingaben->addWidget(txtSoll, 1, 1);
    eingaben->addWidget(lblMax, 1, 2);
    eingaben->addWidget(txtMax, 1, 3);
    // The roughness pair and the level pair share cells (2,0) and (2,1); normGewechselt shows the
    // first only for ISO 19840 and the second only for SSPC-PA 2, and IMO PSPC shows neither.
    eingaben->addWidget(lblRauheit, 2, 0);
    eingaben->addWidget(cboRauheit, 2, 1);
    eingaben->addWidget(lblStufe, 2, 0);
    eingaben->addWidget(cboStufe, 2, 1);
    eingaben->addWidget(lblJePunkt, 2, 2);
    eingaben->addWidget(spnJePunkt, 2, 3);
    eingaben->addWidget(lblFlaeche, 3, 0);
    auto *flaeche = new QHBoxLayout;
    flaeche->addWidget(txtFlaeche, 1);
    flaeche->addWidget(cboFlaecheEinheit);
    eingaben->addLayout(flaeche, 3, 1);
    eingaben->setColumnStretch(1, 1);
    eingaben->setColumnStretch(3, 1);

    lblErgebnis = new QLabel;
    QFont fett = lblErgebnis->font();
    fett.setBold(true);
    fett.setPointSizeF(fett.pointSizeF() * 1.2);
    lblErgebnis->setFont(fett);
    lblErgebnis->setWordWrap(true);

    tblKriterien = tabelle({QStringLiteral("Kriterium"), QStringLiteral("Wert"),
                            QStringLiteral("Grenze"), QStringLiteral("Ergebnis")},
                           0);
    lblEinzelne = new QLabel;
    lblEinzelne->setWordWrap(true);
    lblEinzelne->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tblPunkte = tabelle({QStringLiteral("Messpunkt/Fläche"), QStringLiteral("Mittel aus"),
                         QStringLiteral("Mittelwert"), QStringLiteral("Grenzen"),
                         QStringLiteral("Ergebnis")},
                        -1);
    // Unlike the default from tabelle, the width is fixed by zeigePunkte, while the height follows
    // the row the histogram sits in.
    tblPunkte->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    tblPunkte->hide();

    lblHinweise = new QLabel;
    lblHinweise->setWordWrap(true);
    lblWarnungen = new QLabel;
    lblWarnungen->setWordWrap(true);
    QPalette warnfarbe = lblWarnungen->palette();
    warnfarbe.setColor(QPalette::WindowText, QColor(170, 85, 0));
    lblWarnungen->setPalette(warnfarbe);
    lblFaehigkeit = new QLabel;

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legende = m_chart->legend()->font();
    legende.setPointSizeF(legende.pointSizeF() * 0.85);
    m_chart->legend()->setFont(legende);
    // German number formatting puts a decimal comma in the axis labels, as zahl and genau do in
    // the texts.
    m_chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_chart->setLocalizeNumbers(true);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    histogramm = new QChartView(m_chart);
    histogramm->setRenderHint(QPainter::Antialiasing);
    histogramm->setMinimumHeight(200);

    cmdSchliessen = new QPushButton(QStringLiteral("Schließen"));
    // The capability figures beside the button: the height goes to the spots and the
    // histogram.
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addWidget(lblFaehigkeit, 1);
    knoepfe->addWidget(cmdSchliessen, 0, Qt::AlignBottom);
    // SSPC-PA 2's spots and areas beside the histogram, as many rows in view as it is high.
    auto *unten = new QHBoxLayout;
    unten->addWidget(tblPunkte);
    unten->addWidget(histogramm, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(eingaben);
    layout->addWidget(lblErgebnis);
    layout->addWidget(tblKriterien);
    layout->addWidget(lblEinzelne);
    layout->addWidget(lblHinweise);
    layout->addWidget(lblWarnungen);
    layout->addLayout(unten, 1);
    layout->addLayout(knoepfe);
    // Room for the histogram, yet whole on a screen of 1024 × 768 with a task bar.
    resize(1000, 680);

    // An interval of 0 with single shot merges all changes made before the event loop runs into
    // one aktualisieren.
    m_planer = new QTimer(this);
    m_planer->setSingleShot(true);
    m_planer->setInterval(0);
    connect(m_planer, &QTimer::timeout, this, &Normfenster::aktualisieren);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QWidget::close);
    // A change of standard first relabels the fields and shows or hides them, and only then
    // schedules the update.
    connect(cboNorm, &QComboBox::currentIndexChanged, this, [this] { normGewechselt(); });
    connect(cboRauheit, &QComboBox::currentIndexChanged, this, [this] { planen(); });
    connect(txtSoll, &QLineEdit::textEdited, this, [this] { planen(); });
    connect(txtMax, &QLineEdit::textEdited, this, [this] { planen(); });
    connect(txtFlaeche, &QLineEdit::textEdited, this, [this] { planen(); });
    connect(cboFlaecheEinheit, &QComboBox::currentIndexChanged, this, [this] { planen(); });
    connect(cboStufe, &QComboBox::currentIndexChanged, this, [this] { planen(); });
    connect(spnJePunkt, &QSpinBox::valueChanged, this, [this] { planen(); });
    for (auto signal :
         {&Messreihe::listChanged, &Messreihe::statisticsChanged, &Messreihe::headerChanged})
        connect(&m_reihe, signal, this, [this] { planen(); });
    connect(&m_reihe, &Messreihe::listEntrySet, this, [this] { planen(); });
    normGewechselt();
}

// Fields the chosen standard does not use keep the Eingaben defaults (no area, roughness 0, level
// 3, three readings a spot), so hidden widgets never affect the verdict. An empty NDFT becomes 0
// and text that is no number becomes NaN; eingabefehler refuses both because the value must be
// above 0 and finite.
Normbewertung::Eingaben Normfenster::eingaben() const
{
    Normbewertung::Eingaben in;
    in.norm = static_cast<Normbewertung::Norm>(cboNorm->currentData().toInt());
    in.soll = zahlAus(txtSoll).value_or(0);
    in.max = zahlAus(txtMax);
    if (in.norm != Normbewertung::Norm::ImoPspc) {
        in.flaeche = zahlAus(txtFlaeche);
        in.flaecheEinheit =
            static_cast<Normbewertung::Flaecheneinheit>(cboFlaecheEinheit->currentData().toInt());
    }
    if (in.norm == Normbewertung::Norm::Iso19840)
        in.rauheitUm = cboRauheit->currentData().toDouble();
    if (in.norm == Normbewertung::Norm::Sspc) {
        in.stufe = cboStufe->currentData().toInt();
        in.jePunkt = spnJePunkt->value();
    }
    return in;
}

// Nothing until the window has been shown; nothing in this file clears m_gezeigt, so once shown
// the inputs come back even after the window is closed.
std::optional<Normbewertung::Eingaben> Normfenster::gewaehlt() const
{
    if (!m_gezeigt)
        return std::nullopt;
    return eingaben();
}

// IMO PSPC is the case where neither sspc nor iso holds.
void Normfenster::normGewechselt()
{
    const bool sspc = cboNorm->currentData().toInt() == static_cast<int>(Normbewertung::Norm::Sspc);
    const bool iso =
        cboNorm->currentData().toInt() == static_cast<int>(Normbewertung::Norm::Iso19840);
    lblSoll->setText(sspc ? QStringLiteral("Mindestdicke:") : QStringLiteral("NDFT:"));
    // IMO PSPC leaves the maximum to the coating manufacturer.
    lblMax->setText(sspc  ? QStringLiteral("Höchstdicke:")
                    : iso ? QStringLiteral("max. DFT:")
                          : QStringLiteral("Höchstdicke (Hersteller):"));
    txtMax->setPlaceholderText(sspc  ? QStringLiteral("keine")
                               : iso ? QStringLiteral("3 × NDFT (keine Vorgabe)")
                                     : QStringLiteral("keine Vorgabe"));
    // Matches eingaben, which leaves the area unset for IMO PSPC.
    const bool mitFlaeche = iso || sspc;
    lblFlaeche->setVisible(mitFlaeche);
    txtFlaeche->setVisible(mitFlaeche);
    cboFlaecheEinheit->setVisible(mitFlaeche);
    lblRauheit->setVisible(iso);
    cboRauheit->setVisible(iso);
    for (QWidget *w : std::initializer_list<QWidget *>{lblStufe, cboStufe, lblJePunkt, spnJePunkt})
        w->setVisible(sspc);
    planen();
}

// Starting a running single-shot timer postpones it. A hidden window computes nothing, and
// showEvent catches up.
void Normfenster::planen()
{
    if (isVisible())
        m_planer->start();
}

// The update runs directly instead of through the timer, so the first paint already shows the
// verdict.
void Normfenster::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_gezeigt = true;
    aktualisieren();
}

void Normfenster::aktualisieren()
{
    // Stops a pending timeout, so an update run directly from showEvent is not repeated.
    m_planer->stop();
    const Programmzustand &z = m_reihe.zustand();
    // The lower tolerance is the first proposal for the NDFT.
    const std::optional<double> tolmin = Normbewertung::toleranz(z.txtTolmin);
    const QString vorschlag = tolmin ? Numbers::shortest(*tolmin) : QString();
    // The field takes the new proposal only while it is empty or still holds the last one. For
    // example, a lower tolerance of 120 fills in "120"; a change to 150 turns it into "150"; once
    // the user types 140, it stays. setText does not emit textEdited, so this causes no new
    // scheduling.
    if (txtSoll->text().isEmpty() || txtSoll->text() == m_vorschlag) {
        txtSoll->setText(vorschlag);
        m_vorschlag = vorschlag;
    }
    // The unit of the values themselves: an import empties the unit text when it ends.
    const QString einheit = Normbewertung::einheit(z);

    // m_ergebnis must be set before the four display steps, which all read it.
    m_ergebnis = Normbewertung::bewerten(z, eingaben());
    markiereFehler(einheit);
    zeigeKriterien();
    zeigePunkte();
    zeigeHistogramm();
}

void Normfenster::zeigeKriterien()
{
    const Normbewertung::Ergebnis &e = m_ergebnis;
    QPalette pal = lblErgebnis->palette();
    if (!e.bewertet) {
        lblErgebnis->setText(QStringLiteral("Keine Bewertung nach %1: %2")
                                 .arg(Normbewertung::name(e.eingaben.norm), e.grund));
        // Without a verdict the label returns to the window's normal text colour; otherwise it is
        // green or red by the verdict.
        pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    } else {
        lblErgebnis->setText(QStringLiteral("%1, %2 Messwerte: %3")
                                 .arg(Normbewertung::name(e.eingaben.norm))
                                 .arg(e.anzahl)
                                 .arg(Normbewertung::ergebnisText(e)));
        pal.setColor(QPalette::WindowText, e.erfuellt ? kGruen : kRot);
    }
    lblErgebnis->setPalette(pal);

    tblKriterien->setRowCount(int(e.kriterien.size()));
    for (int r = 0; r < e.kriterien.size(); ++r) {
        const Normbewertung::Kriterium &k = e.kriterien.at(r);
        const QStringList texte{k.text, k.wertText, k.grenzeText};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texte.at(c));
            // Value and limit columns are right-aligned; column 3 is the coloured result cell.
            if (c == 1 || c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblKriterien->setItem(r, c, item);
        }
        tblKriterien->setItem(r, 3, ergebnisZelle(erfuelltText(k.erfuellt), k.erfuellt));
    }
    hoeheNachZeilen(tblKriterien);
    tblKriterien->setVisible(!e.kriterien.isEmpty());
    lblEinzelne->setText(Normbewertung::gruppenZeilen(e).join(QLatin1Char('\n')));
    lblEinzelne->setVisible(!e.gruppen.isEmpty());

    lblHinweise->setText(e.hinweise.join(QLatin1Char('\n')));
    lblHinweise->setVisible(!e.hinweise.isEmpty());
    // Each warning goes on its own line, each with its own prefix.
    lblWarnungen->setText(e.warnungen.isEmpty()
                              ? QString()
                              : QStringLiteral("Warnung: ") +
                                    e.warnungen.join(QStringLiteral("\nWarnung: ")));
    lblWarnungen->setVisible(!e.warnungen.isEmpty());

    // The capability part of the verdict lines, as the report has it.
    const QStringList zeilen = Normbewertung::zeilen(e);
    // Everything after the first empty line of the verdict lines goes to the capability label;
    // with no empty line the label is cleared.
    const qsizetype ab = zeilen.indexOf(QString());
    lblFaehigkeit->setText(ab < 0 ? QString() : zeilen.mid(ab + 1).join(QLatin1Char('\n')));
}

void Normfenster::zeigePunkte()
{
    const Normbewertung::Tabelle t = Normbewertung::punkteTabelle(m_ergebnis);
    tblPunkte->setRowCount(int(t.zeilen.size()));
    for (int r = 0; r < t.zeilen.size(); ++r) {
        const QStringList &zeile = t.zeilen.at(r);
        // All but the last column are plain text, and the Mittelwert column is right-aligned; the
        // last column is the verdict cell, coloured by t.erfuellt at the same row.
        for (int c = 0; c + 1 < zeile.size(); ++c) {
            auto *item = new QTableWidgetItem(zeile.at(c));
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblPunkte->setItem(r, c, item);
        }
        tblPunkte->setItem(r, int(zeile.size()) - 1, ergebnisZelle(zeile.last(), t.erfuellt.at(r)));
    }
    tblPunkte->resizeRowsToContents();
    // As wide as its columns, the histogram takes the rest.
    int breite = 2 * tblPunkte->frameWidth() + tblPunkte->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < tblPunkte->columnCount(); ++c)
        breite += tblPunkte->horizontalHeader()->sectionSize(c);
    tblPunkte->setFixedWidth(breite);
    tblPunkte->setVisible(!t.zeilen.isEmpty());
    // Beside the table the histogram is narrow: its legend in a column keeps the names whole.
    m_chart->legend()->setAlignment(t.zeilen.isEmpty() ? Qt::AlignBottom : Qt::AlignRight);
    // The first failing spot or area in view.
    for (int r = 0; r < t.erfuellt.size(); ++r)
        if (t.erfuellt.at(r) == std::optional<bool>(false)) {
            tblPunkte->scrollToItem(tblPunkte->item(r, 0), QAbstractItemView::PositionAtTop);
            break;
        }
}

// Marks the three text fields with the errors for the inputs that were actually judged. A field
// with errors gets a pink base, the dynamic property eingabefehler set to true and its error texts
// as tooltip. Otherwise the window's base colour comes back, so a corrected field loses the pink,
// and the tooltip shows the unit for NDFT and maximum and nothing for the area.
void Normfenster::markiereFehler(const QString &einheit)
{
    const QList<Normbewertung::Eingabefehler> fehler =
        Normbewertung::eingabefehler(m_ergebnis.eingaben, einheit);
    const auto markieren = [&](QWidget *w, Normbewertung::Feld feld, const QString &tipp) {
        QStringList texte;
        for (const Normbewertung::Eingabefehler &f : fehler)
            if (f.feld == feld)
                texte << f.text;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base,
                     texte.isEmpty() ? palette().color(QPalette::Base) : QColor(255, 208, 208));
        w->setPalette(pal);
        w->setProperty("eingabefehler", !texte.isEmpty());
        w->setToolTip(texte.isEmpty() ? tipp : texte.join(QLatin1Char('\n')));
    };
    markieren(txtSoll, Normbewertung::Feld::Soll, einheit);
    markieren(txtMax, Normbewertung::Feld::Max, einheit);
    markieren(txtFlaeche, Normbewertung::Feld::Flaeche, QString());
}

void Normfenster::zeigeHistogramm()
{
    // Series and axes are rebuilt from scratch on every update.
    m_chart->removeAllSeries();
    for (QAbstractAxis *a : m_chart->axes())
        m_chart->removeAxis(a);
    // What the verdict judged: for ISO 19840 the readings less the roughness correction.
    const Normbewertung::Ergebnis &e = m_ergebnis;
    const QList<double> &werte = e.beurteilt;
    const bool korrigiert =
        e.bewertet && e.eingaben.norm == Normbewertung::Norm::Iso19840 && e.eingaben.rauheitUm != 0;
    m_chart->setTitle(werte.isEmpty() ? QStringLiteral("Keine Messwerte")
                      : korrigiert    ? QStringLiteral("Verteilung der bewerteten Messwerte "
                                                          "(abzüglich Rauheitskorrektur)")
                                      : QStringLiteral("Verteilung der bewerteten Messwerte"));
    if (werte.isEmpty())
        return;
    const Programmzustand &z = m_reihe.zustand();
    const auto [lo, hi] = std::minmax_element(werte.cbegin(), werte.cend());
    double von = *lo, bis = *hi;
    // When every value is equal the range would be zero, and so would the class width. It is
    // widened by 5 % of the value, at least 0.001: all readings at 100 give 95 to 105.
    if (bis - von < 1e-9) {
        const double rand = std::max(std::fabs(von) * 0.05, 1e-3);
        von -= rand;
        bis += rand;
    }
    // Sturges' rule, within limits that keep the bars readable.
    const int klassen = std::clamp(int(std::ceil(std::log2(double(werte.size())))) + 1, 5, 30);
    const double breite = (bis - von) / klassen;
    QList<int> anzahl(klassen, 0);
    for (double x : werte)
        ++anzahl[std::clamp(int((x - von) / breite), 0, klassen - 1)];

    auto *kontur = new QLineSeries;
    // Each bar down to the base line, so neighbouring bars keep their border.
    for (int i = 0; i < klassen; ++i) {
        kontur->append(von + i * breite, 0);
        kontur->append(von + i * breite, anzahl.at(i));
        kontur->append(von + (i + 1) * breite, anzahl.at(i));
        kontur->append(von + (i + 1) * breite, 0);
    }
    auto *balken = new QAreaSeries(kontur);
    balken->setName(korrigiert ? QStringLiteral("Messwerte − Rauheitskorrektur")
                               : QStringLiteral("Messwerte"));
    balken->setColor(QColor(120, 160, 220));
    balken->setBorderColor(QColor(40, 70, 130));
    m_chart->addSeries(balken);

    // The limits drawn as vertical lines; the axis spans them and the data, nothing more.
    struct Linie {
        QString name;
        double x;
        QColor farbe;
    };
    QList<Linie> linien;
    if (const auto t = Normbewertung::toleranz(z.txtTolmin))
        linien.append({QStringLiteral("Untere Toleranz"), *t, kRot});
    if (const auto t = Normbewertung::toleranz(z.txtTolmax))
        linien.append({QStringLiteral("Obere Toleranz"), *t, QColor(200, 100, 0)});
    const Normbewertung::Eingaben &in = e.eingaben;
    const bool sspc = in.norm == Normbewertung::Norm::Sspc;
    // The thickness limits mean nothing on a field meter's series.
    if (Normbewertung::istSchichtdicke(e.einheit) && in.soll > 0 && std::isfinite(in.soll)) {
        linien.append(
            {sspc ? QStringLiteral("Mindestdicke") : QStringLiteral("NDFT"), in.soll, kGruen});
        if (in.max && std::isfinite(*in.max))
            linien.append({sspc ? QStringLiteral("Höchstdicke")
                           : in.norm == Normbewertung::Norm::ImoPspc
                               ? QStringLiteral("Höchstschichtdicke")
                               : QStringLiteral("max. DFT"),
                           *in.max, QColor(120, 0, 160)});
    }
    // The axis range widens to take in every limit line as well as the data.
    double xMin = von, xMax = bis;
    for (const Linie &l : std::as_const(linien)) {
        xMin = std::min(xMin, l.x);
        xMax = std::max(xMax, l.x);
    }
    // Round ticks within the data and the limits; a thickness never below 0.
    const Achse::Teilung teilung = Achse::runde(xMin, xMax, *lo >= 0);
    const double achseVon = teilung.von, achseBis = teilung.bis, schrittX = teilung.schritt;

    // Starts at the tallest bar; the normal curve can raise it.
    double yMax = *std::max_element(anzahl.cbegin(), anzahl.cend());
    const double n = double(werte.size());
    const double mittel = std::accumulate(werte.cbegin(), werte.cend(), 0.0) / n;
    double q = 0;
    for (double w : werte)
        q += (w - mittel) * (w - mittel);
    // Sample standard deviation with n − 1; a single value gives 0, and then no curve is drawn.
    const double stdAbw = werte.size() > 1 ? std::sqrt(q / (n - 1)) : 0;
    if (stdAbw > 0) {
        // The normal curve scaled to the bars, n · width · density, of the judged values.
        auto *kurve = new QLineSeries;
        kurve->setName(QStringLiteral("Normalverteilung"));
        // For example, with n 20, width 5 and s 10 the peak is 20 · 5 / (10 · 2.507) ≈ 3.99.
        const double faktor = n * breite / (stdAbw * std::sqrt(2 * std::numbers::pi));
        // The curve has 121 points across the whole axis range, not only across the data.
        for (int i = 0; i <= 120; ++i) {
            const double x = achseVon + (achseBis - achseVon) * i / 120;
            const double u = (x - mittel) / stdAbw;
            const double y = faktor * std::exp(-0.5 * u * u);
            kurve->append(x, y);
            yMax = std::max(yMax, y);
        }
        QPen pen(QColor(30, 30, 30));
        pen.setWidth(2);
        kurve->setPen(pen);
        m_chart->addSeries(kurve);
    }
    // Whole counts on the axis: a step of 1, 2, 5, 10 ... that gives at most 5 ticks.
    double schritt = 1;
    // The factors alternate 2, 2.5, 2, 2, 2.5, … giving steps 1, 2, 5, 10, 20, 50. For example,
    // with yMax 12: ceil(12.6) = 13, so 13/1 and 13/2 are above 5 and the loop stops at step 5.
    for (int i = 0; std::ceil(yMax * 1.05) / schritt > 5; ++i)
        schritt *= (i % 3 == 1) ? 2.5 : 2;
    // Continuing the example: 5 · ceil(12.6 / 5) = 15. This is also the height of the limit lines.
    const double hoehe = schritt * std::max(1.0, std::ceil(yMax * 1.05 / schritt));
    for (const Linie &l : std::as_const(linien))
        m_chart->addSeries(senkrechte(l.name, l.x, hoehe, l.farbe));

    auto *x = new QValueAxis;
    x->setRange(achseVon, achseBis);
    x->setTitleText(e.einheit);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(achseVon);
    x->setTickInterval(schrittX);
    // As many decimals as the step needs: 0,2 steps read 1,8 2,0, not 1,800 2,000.
    x->setLabelFormat(QStringLiteral("%.%1f").arg(Achse::stellen(schrittX)));
    auto *y = new QValueAxis;
    y->setRange(0, hoehe);
    y->setTitleText(QStringLiteral("Anzahl"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(schritt);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    // Every series, the limit lines included, is attached to both axes, so all of them share one
    // scale.
    for (QAbstractSeries *s : m_chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}
