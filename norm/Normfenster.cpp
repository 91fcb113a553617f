#include "Normfenster.h"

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
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
const QColor kGruen(0, 128, 0);
const QColor kRot(192, 0, 0);

QString erfuelltText(bool ok)
{
    return ok ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt");
}

std::optional<double> zahlAus(const QLineEdit *feld)
{
    if (!Numbers::isNumeric(feld->text()))
        return std::nullopt;
    return Numbers::read(feld->text());
}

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
    cboRauheit->addItem(QStringLiteral("unbekannt (25 µm)"), 25.0);
    lblSoll = new QLabel;
    lblMax = new QLabel;
    lblRauheit = new QLabel(QStringLiteral("Rauheitskorrektur:"));

    auto *eingaben = new QGridLayout;
    eingaben->addWidget(new QLabel(QStringLiteral("Norm:")), 0, 0);
    eingaben->addWidget(cboNorm, 0, 1, 1, 3);
    eingaben->addWidget(lblSoll, 1, 0);
    eingaben->addWidget(txtSoll, 1, 1);
    eingaben->addWidget(lblMax, 1, 2);
    eingaben->addWidget(txtMax, 1, 3);
    eingaben->addWidget(lblRauheit, 2, 0);
    eingaben->addWidget(cboRauheit, 2, 1);
    eingaben->setColumnStretch(1, 1);
    eingaben->setColumnStretch(3, 1);

    lblErgebnis = new QLabel;
    QFont fett = lblErgebnis->font();
    fett.setBold(true);
    fett.setPointSizeF(fett.pointSizeF() * 1.2);
    lblErgebnis->setFont(fett);
    lblErgebnis->setWordWrap(true);

    tblKriterien = new QTableWidget(0, 4);
    tblKriterien->setHorizontalHeaderLabels({QStringLiteral("Kriterium"), QStringLiteral("Wert"),
                                             QStringLiteral("Grenze"), QStringLiteral("Ergebnis")});
    tblKriterien->verticalHeader()->hide();
    tblKriterien->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblKriterien->setSelectionMode(QAbstractItemView::NoSelection);
    tblKriterien->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        tblKriterien->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    tblKriterien->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    lblHinweise = new QLabel;
    lblHinweise->setWordWrap(true);
    lblFaehigkeit = new QLabel;

    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_chart->setLocalizeNumbers(true);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    histogramm = new QChartView(m_chart);
    histogramm->setRenderHint(QPainter::Antialiasing);
    histogramm->setMinimumHeight(260);

    cmdSchliessen = new QPushButton(QStringLiteral("Schließen"));
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(cmdSchliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(eingaben);
    layout->addWidget(lblErgebnis);
    layout->addWidget(tblKriterien);
    layout->addWidget(lblHinweise);
    layout->addWidget(lblFaehigkeit);
    layout->addWidget(histogramm, 1);
    layout->addLayout(knoepfe);
    resize(780, 760);

    m_planer = new QTimer(this);
    m_planer->setSingleShot(true);
    m_planer->setInterval(0);
    connect(m_planer, &QTimer::timeout, this, &Normfenster::aktualisieren);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QWidget::close);
    connect(cboNorm, &QComboBox::currentIndexChanged, this, [this] { normGewechselt(); });
    connect(cboRauheit, &QComboBox::currentIndexChanged, this, [this] { planen(); });
    connect(txtSoll, &QLineEdit::textEdited, this, [this] { planen(); });
    connect(txtMax, &QLineEdit::textEdited, this, [this] { planen(); });
    for (auto signal :
         {&Messreihe::listChanged, &Messreihe::statisticsChanged, &Messreihe::headerChanged})
        connect(&m_reihe, signal, this, [this] { planen(); });
    connect(&m_reihe, &Messreihe::listEntrySet, this, [this] { planen(); });
    normGewechselt();
}

Normbewertung::Eingaben Normfenster::eingaben() const
{
    Normbewertung::Eingaben in;
    in.norm = static_cast<Normbewertung::Norm>(cboNorm->currentData().toInt());
    in.soll = zahlAus(txtSoll).value_or(0);
    in.max = zahlAus(txtMax);
    if (in.norm == Normbewertung::Norm::Iso19840)
        in.rauheitUm = cboRauheit->currentData().toDouble();
    return in;
}

std::optional<Normbewertung::Eingaben> Normfenster::gewaehlt() const
{
    if (!m_gezeigt)
        return std::nullopt;
    return eingaben();
}

void Normfenster::normGewechselt()
{
    const bool sspc = cboNorm->currentData().toInt() == static_cast<int>(Normbewertung::Norm::Sspc);
    const bool iso =
        cboNorm->currentData().toInt() == static_cast<int>(Normbewertung::Norm::Iso19840);
    lblSoll->setText(sspc ? QStringLiteral("Mindestdicke:") : QStringLiteral("NDFT:"));
    lblMax->setText(sspc ? QStringLiteral("Höchstdicke:") : QStringLiteral("max. DFT:"));
    txtMax->setPlaceholderText(sspc ? QStringLiteral("keine") : QStringLiteral("3 × NDFT"));
    const bool mitMax = iso || sspc;
    lblMax->setVisible(mitMax);
    txtMax->setVisible(mitMax);
    lblRauheit->setVisible(iso);
    cboRauheit->setVisible(iso);
    planen();
}

void Normfenster::planen()
{
    if (isVisible())
        m_planer->start();
}

void Normfenster::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_gezeigt = true;
    aktualisieren();
}

void Normfenster::aktualisieren()
{
    m_planer->stop();
    const Programmzustand &z = m_reihe.zustand();
    // The lower tolerance is the first proposal for the NDFT.
    const std::optional<double> tolmin = Normbewertung::toleranz(z.txtTolmin);
    const QString vorschlag = tolmin ? Numbers::shortest(*tolmin) : QString();
    if (txtSoll->text().isEmpty() || txtSoll->text() == m_vorschlag) {
        txtSoll->setText(vorschlag);
        m_vorschlag = vorschlag;
    }
    const QString einheit = z.Einheit.isEmpty() ? z.lblmicron : z.Einheit;
    txtSoll->setToolTip(einheit);
    txtMax->setToolTip(einheit);

    const QList<double> werte = Normbewertung::werte(z);
    m_ergebnis =
        Normbewertung::bewerten(werte, z.Einheit, eingaben(), Normbewertung::toleranz(z.txtTolmin),
                                Normbewertung::toleranz(z.txtTolmax));
    zeigeKriterien();
    zeigeHistogramm(werte);
}

void Normfenster::zeigeKriterien()
{
    const Normbewertung::Ergebnis &e = m_ergebnis;
    QPalette pal = lblErgebnis->palette();
    if (!e.bewertet) {
        lblErgebnis->setText(QStringLiteral("Keine Bewertung nach %1: %2")
                                 .arg(Normbewertung::name(e.eingaben.norm), e.grund));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    } else {
        lblErgebnis->setText(QStringLiteral("%1, %2 Messwerte: %3")
                                 .arg(Normbewertung::name(e.eingaben.norm))
                                 .arg(e.anzahl)
                                 .arg(erfuelltText(e.erfuellt)));
        pal.setColor(QPalette::WindowText, e.erfuellt ? kGruen : kRot);
    }
    lblErgebnis->setPalette(pal);

    tblKriterien->setRowCount(int(e.kriterien.size()));
    for (int r = 0; r < e.kriterien.size(); ++r) {
        const Normbewertung::Kriterium &k = e.kriterien.at(r);
        const QStringList texte{k.text, k.wertText, k.grenzeText, erfuelltText(k.erfuellt)};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texte.at(c));
            if (c == 1 || c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 3) {
                item->setForeground(k.erfuellt ? kGruen : kRot);
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            tblKriterien->setItem(r, c, item);
        }
    }
    // The table as high as its rows, so the verdict never hides behind a scroll bar.
    tblKriterien->resizeRowsToContents();
    int hoehe =
        tblKriterien->horizontalHeader()->sizeHint().height() + 2 * tblKriterien->frameWidth();
    for (int r = 0; r < tblKriterien->rowCount(); ++r)
        hoehe += tblKriterien->rowHeight(r);
    tblKriterien->setFixedHeight(hoehe + 2);
    tblKriterien->setVisible(!e.kriterien.isEmpty());

    lblHinweise->setText(e.hinweise.join(QLatin1Char('\n')));
    lblHinweise->setVisible(!e.hinweise.isEmpty());

    // The capability part of the verdict lines, as the report has it.
    const QStringList zeilen = Normbewertung::zeilen(e);
    const qsizetype ab = zeilen.indexOf(QString());
    lblFaehigkeit->setText(ab < 0 ? QString() : zeilen.mid(ab + 1).join(QLatin1Char('\n')));
}

void Normfenster::zeigeHistogramm(const QList<double> &werte)
{
    m_chart->removeAllSeries();
    for (QAbstractAxis *a : m_chart->axes())
        m_chart->removeAxis(a);
    m_chart->setTitle(werte.isEmpty() ? QStringLiteral("Keine Messwerte")
                                      : QStringLiteral("Verteilung der Messwerte"));
    if (werte.isEmpty())
        return;
    const Programmzustand &z = m_reihe.zustand();
    const auto [lo, hi] = std::minmax_element(werte.cbegin(), werte.cend());
    double von = *lo, bis = *hi;
    if (bis - von < 1e-9) {
        von -= 1;
        bis += 1;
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
    balken->setName(QStringLiteral("Messwerte"));
    balken->setColor(QColor(120, 160, 220));
    balken->setBorderColor(QColor(40, 70, 130));
    m_chart->addSeries(balken);

    double xMin = von, xMax = bis;
    double yMax = *std::max_element(anzahl.cbegin(), anzahl.cend());
    const auto &f = m_ergebnis.faehigkeit;
    QLineSeries *kurve = nullptr;
    if (f && f->stdAbw > 0) {
        // The normal curve scaled to the bars: n · width · density.
        kurve = new QLineSeries;
        kurve->setName(QStringLiteral("Normalverteilung"));
        const double a = std::min(von, f->mittel - 3.5 * f->stdAbw);
        const double b = std::max(bis, f->mittel + 3.5 * f->stdAbw);
        const double faktor =
            double(werte.size()) * breite / (f->stdAbw * std::sqrt(2 * std::numbers::pi));
        for (int i = 0; i <= 120; ++i) {
            const double x = a + (b - a) * i / 120;
            const double u = (x - f->mittel) / f->stdAbw;
            const double y = faktor * std::exp(-0.5 * u * u);
            kurve->append(x, y);
            yMax = std::max(yMax, y);
        }
        QPen pen(QColor(30, 30, 30));
        pen.setWidth(2);
        kurve->setPen(pen);
        m_chart->addSeries(kurve);
        xMin = std::min(xMin, a);
        xMax = std::max(xMax, b);
    }
    // Whole counts on the axis: a step of 1, 2, 5, 10 ... that gives at most 8 ticks.
    double schritt = 1;
    for (int i = 0; std::ceil(yMax * 1.05) / schritt > 8; ++i)
        schritt *= (i % 3 == 1) ? 2.5 : 2;
    const double hoehe = schritt * std::max(1.0, std::ceil(yMax * 1.05 / schritt));
    QList<QLineSeries *> linien;
    if (const auto t = Normbewertung::toleranz(z.txtTolmin))
        linien << senkrechte(QStringLiteral("Untere Toleranz"), *t, hoehe, kRot);
    if (const auto t = Normbewertung::toleranz(z.txtTolmax))
        linien << senkrechte(QStringLiteral("Obere Toleranz"), *t, hoehe, QColor(200, 100, 0));
    const Normbewertung::Eingaben &in = m_ergebnis.eingaben;
    // The thickness limits mean nothing on a field meter's series.
    const bool dicke = Normbewertung::istSchichtdicke(z.Einheit);
    if (dicke && in.soll > 0)
        linien << senkrechte(in.norm == Normbewertung::Norm::Sspc ? QStringLiteral("Mindestdicke")
                                                                  : QStringLiteral("NDFT"),
                             in.soll, hoehe, kGruen);
    if (dicke && in.max)
        linien << senkrechte(in.norm == Normbewertung::Norm::Sspc ? QStringLiteral("Höchstdicke")
                                                                  : QStringLiteral("max. DFT"),
                             *in.max, hoehe, QColor(120, 0, 160));
    for (QLineSeries *l : std::as_const(linien)) {
        xMin = std::min(xMin, l->at(0).x());
        xMax = std::max(xMax, l->at(0).x());
        m_chart->addSeries(l);
    }

    auto *x = new QValueAxis;
    const double rand = (xMax - xMin) * 0.03;
    x->setRange(xMin - rand, xMax + rand);
    x->setTitleText(z.Einheit);
    const double spanne = xMax - xMin;
    x->setLabelFormat(spanne >= 10  ? QStringLiteral("%.0f")
                      : spanne >= 1 ? QStringLiteral("%.1f")
                                    : QStringLiteral("%.3f"));
    auto *y = new QValueAxis;
    y->setRange(0, hoehe);
    y->setTitleText(QStringLiteral("Anzahl"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(schritt);
    x->applyNiceNumbers();
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *s : m_chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}
