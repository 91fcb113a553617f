#include "BarGraph.h"

#include "BarGraphSeries.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QSet>
#include <QValueAxis>

BarGraph::BarGraph(QWidget *parent) : Graph(parent)
{
    m_xAxis = new QBarCategoryAxis(chart());
    m_xAxis->setTitleFont(graphFont(0, true));
    m_xAxis->setLabelsFont(graphFont());
    chart()->addAxis(m_xAxis, Qt::AlignBottom);
    setToolTip(QStringLiteral("Balkendiagramm"));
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

void BarGraph::syncSeries()
{
    QChart *c = chart();
    if (m_bars) {
        c->removeSeries(m_bars);
        delete m_bars;
        m_bars = nullptr;
    }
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
    m_xAxis->setCategories(categories);
    if (m_series.isEmpty())
        return;

    m_bars = new QBarSeries;
    m_bars->setBarWidth(0.8);
    for (const BarGraphSeries *s : std::as_const(m_series)) {
        // The set is filled before it joins the series, so the chart sees it once.
        auto *set = new QBarSet(s->name());
        QList<double> values = s->values();
        set->append(values);
        const QColor color = fromWindowsColor(s->color());
        set->setColor(color);
        set->setBorderColor(color.darker(140));
        m_bars->append(set);
    }
    m_bars->setUseOpenGL(false);
    c->addSeries(m_bars);
    m_bars->attachAxis(m_xAxis);
    m_bars->attachAxis(m_yAxis);
}
