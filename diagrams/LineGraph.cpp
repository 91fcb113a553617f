#include "LineGraph.h"

#include "LineGraphSeries.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QValueAxis>

namespace {
// Up to this many new points are appended one by one; more are handed over in one batch.
constexpr qsizetype kEinzelnAnhaengen = 16;
} // namespace

LineGraph::LineGraph(QWidget *parent) : Graph(parent)
{
    m_xAxis = new QValueAxis(chart());
    m_xAxis->setTitleFont(graphFont(0, true));
    m_xAxis->setLabelsFont(graphFont());
    m_xAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart()->addAxis(m_xAxis, Qt::AlignBottom);
    setToolTip(QStringLiteral("Liniendiagramm"));
    restoreDesignSettings();
}

void LineGraph::resetDesignValues()
{
    Graph::resetDesignValues();
    removeAllSeries();
    setXTitle(QStringLiteral("X"));
    setYTitle(QStringLiteral("Y"));
    m_xIncrement = 1;
    m_xMin = 1;
    m_xMax = 10;
    m_autoScale = true;
}

void LineGraph::restoreDesignColors()
{
    Graph::restoreDesignColors();
    setBackColor(0xE0E0E0);
}

void LineGraph::setXIncrement(double increment)
{
    m_xIncrement = increment;
    redraw();
}

void LineGraph::setXRange(double from, double to)
{
    m_xMin = from;
    m_xMax = to;
    redraw();
}

void LineGraph::setAutoScale(bool on)
{
    m_autoScale = on;
    redraw();
}

LineGraphSeries *LineGraph::addSeries(const QString &name, quint32 color)
{
    auto *s = new LineGraphSeries(this, name, color);
    m_series.append(s);
    redraw();
    return s;
}

void LineGraph::removeAllSeries()
{
    chart()->removeAllSeries();
    qDeleteAll(m_series);
    m_series.clear();
    redraw();
}

void LineGraph::pointAdded(LineGraphSeries *series)
{
    if (!drawing() || !series->m_line)
        return;
    series->m_line->append(series->m_points.last());
    series->m_shown = series->m_points.size();
}

void LineGraph::syncSeries()
{
    QChart *c = chart();
    for (LineGraphSeries *s : std::as_const(m_series)) {
        if (!s->m_line) {
            s->m_line = new QLineSeries;
            s->m_line->setName(s->m_name);
            s->m_line->setPen(QPen(fromWindowsColor(s->m_color), 1.5));
            // No OpenGL: such series are missing from grabs and prints.
            s->m_line->setUseOpenGL(false);
            c->addSeries(s->m_line);
            s->m_line->attachAxis(m_xAxis);
            s->m_line->attachAxis(m_yAxis);
        }
        const qsizetype neu = s->m_points.size() - s->m_shown;
        if (neu != 0) {
            // Points are only ever appended. A few new ones (a reading of an online run) go
            // after those the chart has; a batch replaces them all in one go.
            if (s->m_shown > 0 && neu > 0 && neu <= kEinzelnAnhaengen &&
                s->m_line->count() == s->m_shown)
                s->m_line->append(s->m_points.mid(s->m_shown));
            else
                s->m_line->replace(s->m_points);
            s->m_shown = s->m_points.size();
        }
    }

    double xFrom = m_xMin, xTo = m_xMax;
    double yFrom = yMin(), yTo = yMax();
    if (m_autoScale) {
        bool any = false;
        for (const LineGraphSeries *s : std::as_const(m_series))
            for (const QPointF &p : s->m_points) {
                if (!any) {
                    xFrom = xTo = p.x();
                    yFrom = yTo = p.y();
                    any = true;
                }
                xFrom = std::min(xFrom, p.x());
                xTo = std::max(xTo, p.x());
                yFrom = std::min(yFrom, p.y());
                yTo = std::max(yTo, p.y());
            }
        if (any && yTo > yFrom) {
            const double margin = (yTo - yFrom) * 0.05;
            yFrom -= margin;
            yTo += margin;
        }
    }
    m_xAxis->setRange(xFrom, xTo > xFrom ? xTo : xFrom + 1);
    if (m_autoScale && yTo > yFrom)
        m_yAxis->setRange(yFrom, yTo);
}

void LineGraph::layoutTicks(const QSizeF &chartSize)
{
    Graph::layoutTicks(chartSize);
    const QFontMetricsF fm(m_xAxis->labelsFont());
    const QString widest =
        QString::number(qRound64(std::max(std::abs(m_xAxis->min()), std::abs(m_xAxis->max()))));
    placeTicks(m_xAxis, m_xAxis->min(), m_xAxis->max(), m_xIncrement, chartSize.width() - 110,
               fm.horizontalAdvance(widest) + 18, 0);
}
