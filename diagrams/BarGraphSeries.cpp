/*
 * Each change to a series' values asks its owning graph to refresh, so the chart is rebuilt from
 * them; the colour keeps only its low 24 bits.
 */
#include "BarGraphSeries.h"

#include "BarGraph.h"

BarGraphSeries::BarGraphSeries(BarGraph *graph, const QString &name, quint32 color, int style)
    : QObject(graph), m_graph(graph), m_name(name), m_color(color & 0xFFFFFF), m_style(style)
{
}

void BarGraphSeries::addValue(double value)
{
    m_values.append(value);
    m_graph->refresh();
}

void BarGraphSeries::removeAllValues()
{
    m_values.clear();
    m_graph->refresh();
}
