#include "BarGraph.h"

#include "BarGraphSeries.h"

#include <QBarCategoryAxis>
#include <QBarLegendMarker>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QSet>
#include <QValueAxis>

BarGraph::BarGraph(QWidget *parent) : Graph(parent)
{
    m_xAxis = new QBarCategoryAxis(chart());
    m_xAxis->setTitleFont(graphFont(0, true));
    m_xAxis->setLabelsFont(graphFont());
    chart()->addAxis(m_xAxis, Qt::AlignBottom);
    setToolTip(QStringLiteral("Balkendiagramm"));
    restoreDesignSettings();
}

void BarGraph::resetDesignValues()
{
    Graph::resetDesignValues();
    removeAllSeries();
    setYIncrement(5);
}

BarGraphSeries *BarGraph::addSeries(const QString &name, quint32 color, int style)
{
    auto *s = new BarGraphSeries(this, name, color, style);
    m_series.append(s);
    refresh();
    return s;
}

void BarGraph::removeAllSeries()
{
    qDeleteAll(m_series);
    m_series.clear();
    m_labels.clear();
    refresh();
}

int BarGraph::labelCount() const
{
    qsizetype n = 0;
    for (const BarGraphSeries *s : m_series)
        n = std::max(n, s->values().size());
    return int(n);
}

QString BarGraph::label(int index) const
{
    return m_labels.value(index, QString::number(index));
}

void BarGraph::setLabel(int index, const QString &text)
{
    if (index < 1 || index > labelCount())
        return;
    m_labels.insert(index, text);
    refresh();
}

void BarGraph::setValues(QBarSet *set, const QList<double> &values)
{
    const qsizetype alt = set->count();
    const qsizetype gemeinsam = std::min(alt, values.size());
    for (qsizetype i = 0; i < gemeinsam; ++i)
        if (set->at(i) != values.at(i))
            set->replace(i, values.at(i));
    if (values.size() > alt)
        set->append(values.mid(alt));
    else if (values.size() < alt)
        set->remove(values.size(), alt - values.size());
}

void BarGraph::syncSeries()
{
    QChart *c = chart();
    const int count = labelCount();
    // Category names must be unique; a repeated label gets trailing blanks.
    QStringList categories;
    QSet<QString> seen;
    for (int i = 1; i <= count; ++i) {
        QString text = label(i);
        while (seen.contains(text))
            text += QLatin1Char(' ');
        seen.insert(text);
        categories.append(text);
    }
    // An online run lets the graph draw after every reading, mostly with the same bars: the
    // chart is built anew only when something it shows has changed, and when only values
    // and labels have, its bars take the new values in place.
    Stand stand;
    stand.categories = categories;
    for (const BarGraphSeries *s : std::as_const(m_series))
        stand.series.append({s->name(), s->color(), s->values()});
    if (m_bars && stand == m_stand)
        return;

    // Bars of one position stand side by side. The longest series, the measured values,
    // takes the middle place so that its bars stand centred over their labels; an even
    // number of series gets an empty place on the right for that.
    QList<const BarGraphSeries *> order(m_series.cbegin(), m_series.cend());
    if (order.size() > 1) {
        qsizetype longest = 0;
        for (qsizetype i = 1; i < order.size(); ++i)
            if (order.at(i)->values().size() >= order.at(longest)->values().size())
                longest = i;
        const BarGraphSeries *main = order.takeAt(longest);
        if (order.size() % 2 == 1)
            order.append(nullptr);
        order.insert(order.size() / 2, main);
    }
    QList<Platz> plaetze;
    for (const BarGraphSeries *s : std::as_const(order))
        plaetze.append(s ? Platz{true, s->name(), s->color()} : Platz{});
    m_stand = stand;
    if (m_bars && plaetze == m_plaetze && m_bars->count() == order.size()) {
        if (m_xAxis->categories() != categories)
            m_xAxis->setCategories(categories);
        const QList<QBarSet *> sets = m_bars->barSets();
        for (qsizetype i = 0; i < order.size(); ++i)
            if (order.at(i))
                setValues(sets.at(i), order.at(i)->values());
        return;
    }
    m_plaetze = plaetze;
    if (m_bars) {
        c->removeSeries(m_bars);
        delete m_bars;
        m_bars = nullptr;
    }
    m_xAxis->setCategories(categories);
    if (m_series.isEmpty())
        return;

    m_bars = new QBarSeries;
    m_bars->setBarWidth(0.8);
    QBarSet *spacer = nullptr;
    for (const BarGraphSeries *s : std::as_const(order)) {
        if (!s) {
            spacer = new QBarSet(QString());
            m_bars->append(spacer);
            continue;
        }
        // The set is filled before it joins the series, so the chart sees it once.
        auto *set = new QBarSet(s->name());
        set->append(s->values());
        const QColor color = fromWindowsColor(s->color());
        set->setColor(color);
        set->setBorderColor(color.darker(140));
        m_bars->append(set);
    }
    m_bars->setUseOpenGL(false);
    c->addSeries(m_bars);
    m_bars->attachAxis(m_xAxis);
    m_bars->attachAxis(m_yAxis);
    if (spacer) {
        for (QLegendMarker *marker : c->legend()->markers(m_bars)) {
            auto *barMarker = qobject_cast<QBarLegendMarker *>(marker);
            if (barMarker && barMarker->barset() == spacer)
                marker->setVisible(false);
        }
    }
}
