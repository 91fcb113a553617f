#include "LineGraphSeries.h"

#include "LineGraph.h"

#include <QLineSeries>

LineGraphSeries::LineGraphSeries(LineGraph *graph, const QString &name, quint32 color)
    : QObject(graph), m_graph(graph), m_name(name), m_color(color & 0xFFFFFF)
{
}

void LineGraphSeries::addPoint(double x, double y)
{
    m_points.append(QPointF(x, y));
    m_graph->pointAdded(this);
}
