#include "LineGraph.h"

#include "LineGraphItem.h"
#include "LineGraphSeries.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QValueAxis>

#include <cmath>

namespace {
// Up to this many new points are appended one by one; more are handed over in one batch.
constexpr qsizetype kEinzelnAnhaengen = 16;
constexpr double kStiftBreite = 1.5;

QPen linienStift(quint32 color, double breite)
{
    return QPen(Graph::fromWindowsColor(color), breite);
}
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
    for (LineGraphSeries *s : std::as_const(m_series))
        delete s->m_bild;
    chart()->removeAllSeries();
    qDeleteAll(m_series);
    m_series.clear();
    redraw();
}

void LineGraph::syncSeries()
{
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
    if (!(xTo > xFrom))
        xTo = xFrom + 1;

    for (LineGraphSeries *s : std::as_const(m_series)) {
        if (!s->m_line)
            neueLinie(s);
    }
    setAxisRange(m_xAxis, xFrom, xTo);
    if (m_autoScale && yTo > yFrom)
        setAxisRange(m_yAxis, yFrom, yTo);
    for (LineGraphSeries *s : std::as_const(m_series)) {
        zeigePunkte(s, xFrom, xTo);
        s->m_bild->update();
    }
}

void LineGraph::neueLinie(LineGraphSeries *s)
{
    QChart *c = chart();
    s->m_line = new QLineSeries;
    s->m_line->setName(s->m_name);
    s->m_line->setPen(linienStift(s->m_color, kStiftBreite));
    // No OpenGL: such series are missing from grabs and prints.
    s->m_line->setUseOpenGL(false);
    // The chart's own item stays for the legend but draws nothing: it would lay out and
    // stroke the whole line anew for every new point and every new range. It neither follows
    // the axes nor the series' points; our item draws the line, at its place in the stacking
    // order.
    s->m_line->setOpacity(0);
    const QList<QGraphicsItem *> vorher = c->childItems();
    c->addSeries(s->m_line);
    s->m_bild = new LineGraphItem(c, s->m_line, m_xAxis, m_yAxis);
    for (QGraphicsItem *item : c->childItems()) {
        if (item == s->m_bild || vorher.contains(item))
            continue;
        s->m_bild->setZValue(item->zValue());
        if (QGraphicsObject *chartItem = item->toGraphicsObject())
            QObject::disconnect(s->m_line, nullptr, chartItem, nullptr);
    }
}

void LineGraph::zeigePunkte(LineGraphSeries *s, double xFrom, double xTo)
{
    const qsizetype n = s->m_points.size();
    if (n > 2 * qsizetype(m_spalten)) {
        // More points than the chart can show apart: per column of the drawing the lowest
        // and the highest, in their order, draw the same line at a fraction of the cost.
        const LineGraphSeries::DuennSchluessel schluessel{n, xFrom, xTo, m_spalten};
        if (s->m_duenn && s->m_duennSchluessel == schluessel)
            return;
        s->m_line->replace(verduennt(s->m_points, xFrom, xTo, m_spalten));
        // So dense a line is a band; drawn one pixel wide it needs no stroking, which makes
        // its drawing several times cheaper.
        if (!s->m_duenn)
            s->m_line->setPen(linienStift(s->m_color, 1.0));
        s->m_duenn = true;
        s->m_bild->setBand(true);
        s->m_duennSchluessel = schluessel;
        s->m_shown = n;
        return;
    }
    const qsizetype neu = n - s->m_shown;
    if (neu == 0 && !s->m_duenn)
        return;
    // Points are only ever appended. A few new ones (a reading of an online run) go after
    // those the chart has; a batch replaces them all in one go.
    if (!s->m_duenn && s->m_shown > 0 && neu > 0 && neu <= kEinzelnAnhaengen &&
        s->m_line->count() == s->m_shown)
        s->m_line->append(s->m_points.mid(s->m_shown));
    else
        s->m_line->replace(s->m_points);
    if (s->m_duenn)
        s->m_line->setPen(linienStift(s->m_color, kStiftBreite));
    s->m_duenn = false;
    s->m_bild->setBand(false);
    s->m_shown = n;
}

QList<QPointF> LineGraph::verduennt(const QList<QPointF> &points, double xFrom, double xTo,
                                    int spalten)
{
    QList<QPointF> out;
    out.reserve(2 * spalten + 4);
    const double breite = (xTo - xFrom) / spalten;
    qsizetype i = 0;
    const qsizetype n = points.size();
    while (i < n) {
        const double x = points.at(i).x();
        // Points outside the range are drawn clipped anyway: they pass as they are.
        if (!(breite > 0) || x < xFrom || x > xTo) {
            out.append(points.at(i++));
            continue;
        }
        const qint64 spalte = std::min<qint64>(qint64((x - xFrom) / breite), spalten - 1);
        qsizetype tief = i, hoch = i, j = i + 1;
        for (; j < n; ++j) {
            const double xj = points.at(j).x();
            if (xj < xFrom || xj > xTo ||
                std::min<qint64>(qint64((xj - xFrom) / breite), spalten - 1) != spalte)
                break;
            if (points.at(j).y() < points.at(tief).y())
                tief = j;
            if (points.at(j).y() > points.at(hoch).y())
                hoch = j;
        }
        // The line starts at the first point and ends at the last, the newest reading.
        if (i == 0 && tief != 0 && hoch != 0)
            out.append(points.at(0));
        out.append(points.at(std::min(tief, hoch)));
        if (tief != hoch)
            out.append(points.at(std::max(tief, hoch)));
        if (j == n && tief != n - 1 && hoch != n - 1)
            out.append(points.at(n - 1));
        i = j;
    }
    return out;
}

void LineGraph::pointAdded(LineGraphSeries *series)
{
    if (!drawing() || !series->m_line)
        return;
    if (series->m_duenn || series->m_points.size() > 2 * qsizetype(m_spalten)) {
        redraw();
        return;
    }
    series->m_line->append(series->m_points.last());
    series->m_shown = series->m_points.size();
    series->m_bild->update();
}

void LineGraph::layoutTicks(const QSizeF &chartSize)
{
    Graph::layoutTicks(chartSize);
    // The columns follow the drawing's width, on the screen and in a print or a bitmap.
    const int spalten = std::max(100, int(std::ceil(chartSize.width())));
    if (spalten != m_spalten) {
        m_spalten = spalten;
        if (drawing())
            for (LineGraphSeries *s : std::as_const(m_series))
                if (s->m_line && (s->m_duenn || s->m_points.size() > 2 * qsizetype(m_spalten))) {
                    zeigePunkte(s, m_xAxis->min(), m_xAxis->max());
                    s->m_bild->update();
                }
    }
    const QFontMetricsF fm(m_xAxis->labelsFont());
    const QString widest =
        QString::number(qRound64(std::max(std::abs(m_xAxis->min()), std::abs(m_xAxis->max()))));
    placeTicks(m_xAxis, m_xAxis->min(), m_xAxis->max(), m_xIncrement, chartSize.width() - 110,
               fm.horizontalAdvance(widest) + 18, 0);
}
