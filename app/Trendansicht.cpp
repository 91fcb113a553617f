#include "Trendansicht.h"

#include "Einheiten.h"
#include "Numbers.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

Trendansicht::Trendansicht(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Trend der Messreihen"));
    setWindowFlag(Qt::Window);
    resize(800, 500);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

QChart *Trendansicht::chart() const
{
    return m_view->chart();
}

QString Trendansicht::zeigen(QList<Bibliothek::Eintrag> reihen)
{
    std::stable_sort(reihen.begin(), reihen.end(),
                     [](const auto &a, const auto &b) { return a.gespeichert < b.gespeichert; });
    reihen.removeIf([](const Bibliothek::Eintrag &e) { return e.anzahl <= 0; });
    const QString einheit = reihen.isEmpty() ? QString() : reihen.first().einheit;
    QStringList fremd;
    for (Bibliothek::Eintrag &e : reihen) {
        const auto in = [&e, &einheit](double x) {
            return Einheiten::umrechnen(x, e.einheit, einheit);
        };
        if (!in(0)) {
            if (!fremd.contains(e.einheit))
                fremd.append(e.einheit);
            continue;
        }
        e.mittel = *in(e.mittel);
        e.minimum = *in(e.minimum);
        e.maximum = *in(e.maximum);
        // The tolerances are in the series' unit too.
        for (QString *t : {&e.tolmin, &e.tolmax})
            if (Numbers::isNumeric(*t))
                *t = Numbers::shortest(*in(Numbers::read(*t)));
    }
    if (!fremd.isEmpty())
        return QStringLiteral("Der Trend zeichnet alle Messreihen auf einer Achse; gewählt sind "
                              "Messreihen in %1 und in %2.\nSchichtdicken in µm, mils und mm "
                              "werden in die Einheit der ältesten Messreihe umgerechnet, "
                              "Feldstärken nicht: bitte nur Messreihen einer Größe und Einheit "
                              "wählen.")
            .arg(einheit, fremd.join(QStringLiteral(", ")));
    QChart *c = m_view->chart();
    // Axis figures with the decimal comma, as everywhere in the program.
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    c->setLocale(german);
    c->setLocalizeNumbers(true);
    c->removeAllSeries();
    for (QAbstractAxis *a : c->axes())
        c->removeAxis(a);
    c->setTitle(QStringLiteral("Mittelwerte mit Min./Max. (%1)").arg(einheit));

    auto *mittel = new QLineSeries;
    mittel->setName(QStringLiteral("Mittelwert"));
    auto *punkte = new QScatterSeries;
    punkte->setName(QStringLiteral("Mittelwert"));
    punkte->setMarkerSize(7);
    auto *tolMin = new QLineSeries;
    tolMin->setName(QStringLiteral("Min.Toleranz"));
    auto *tolMax = new QLineSeries;
    tolMax->setName(QStringLiteral("Max.Toleranz"));
    QList<QLineSeries *> balken;
    double lo = 0, hi = 0;
    bool erster = true;
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_punkte = 0;
    for (int i = 0; i < reihen.size(); ++i) {
        const Bibliothek::Eintrag &e = reihen.at(i);
        const double px = m_punkte + 1;
        ++m_punkte;
        mittel->append(px, e.mittel);
        punkte->append(px, e.mittel);
        auto *b = new QLineSeries;
        b->append(px, e.minimum);
        b->append(px, e.maximum);
        balken.append(b);
        lo = erster ? e.minimum : std::min(lo, e.minimum);
        hi = erster ? e.maximum : std::max(hi, e.maximum);
        erster = false;
        if (Numbers::isNumeric(e.tolmin)) {
            const double t = Numbers::read(e.tolmin);
            tolMin->append(px - 0.4, t);
            tolMin->append(px + 0.4, t);
            lo = std::min(lo, t);
        }
        if (Numbers::isNumeric(e.tolmax)) {
            const double t = Numbers::read(e.tolmax);
            tolMax->append(px - 0.4, t);
            tolMax->append(px + 0.4, t);
            hi = std::max(hi, t);
        }
        x->append(QDateTime::fromString(e.gespeichert, Qt::ISODate)
                          .toLocalTime()
                          .toString(QStringLiteral("dd.MM.yy")) +
                      QStringLiteral(" #%1").arg(e.id),
                  px);
    }
    auto *y = new QValueAxis;
    const double rand = hi > lo ? (hi - lo) * 0.1 : 1.0;
    y->setRange(lo - rand, hi + rand);
    y->setTitleText(einheit);
    x->setRange(0.5, m_punkte + 0.5);
    x->setLabelsAngle(-60);
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *b : balken) {
        b->setColor(Qt::gray);
        QPen pen = b->pen();
        pen.setWidth(3);
        b->setPen(pen);
        c->addSeries(b);
    }
    tolMin->setColor(QColor(0xc0, 0, 0));
    tolMax->setColor(QColor(0xc0, 0, 0));
    mittel->setColor(QColor(0, 0x60, 0xc0));
    punkte->setColor(QColor(0, 0x60, 0xc0));
    c->addSeries(mittel);
    c->addSeries(punkte);
    // The tolerances of each series as a short line at its place: they may differ.
    c->addSeries(tolMin);
    c->addSeries(tolMax);
    for (QAbstractSeries *s : c->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    for (QLineSeries *b : balken)
        c->legend()->markers(b).first()->setVisible(false);
    c->legend()->markers(punkte).first()->setVisible(false);
    // Tolerance segments are drawn as separate pieces.
    tolMin->setPointsVisible(false);
    tolMax->setPointsVisible(false);
    return QString();
}
