#include "LineGraphItem.h"

#include <QChart>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QValueAxis>

#include <cmath>
#include <vector>

LineGraphItem::LineGraphItem(QChart *chart, QLineSeries *line, QValueAxis *xAxis, QValueAxis *yAxis)
    : QGraphicsObject(chart), m_chart(chart), m_line(line), m_xAxis(xAxis), m_yAxis(yAxis)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // The line stays within the plot area, which stays within the chart.
    connect(chart, &QGraphicsWidget::geometryChanged, this, [this] { prepareGeometryChange(); });
}

QRectF LineGraphItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_chart->size());
}

void LineGraphItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QList<QPointF> punkte = m_line->points();
    const QRectF flaeche = m_chart->plotArea();
    if (punkte.size() < 2 || flaeche.isEmpty() || !m_line->isVisible())
        return;
    const double minX = m_xAxis->min(), maxX = m_xAxis->max();
    const double minY = m_yAxis->min(), maxY = m_yAxis->max();
    if (!(maxX > minX) || !(maxY > minY))
        return;

    // The chart's mapping of a value to the plot area, operation for operation, so the same
    // pixels come out.
    const double w = flaeche.width(), h = flaeche.height();
    const double deltaX = w / (maxX - minX);
    const double deltaY = h / (maxY - minY);
    std::vector<QPointF> bild(size_t(punkte.size()));
    for (qsizetype i = 0; i < punkte.size(); ++i) {
        double x = (punkte.at(i).x() - minX) * deltaX;
        double y = (punkte.at(i).y() - minY) * -deltaY + h;
        if (std::isnan(x))
            x = 0;
        if (std::isnan(y))
            y = 0;
        bild[size_t(i)] = QPointF(x, y);
    }

    // Clipped to the plot area, half a pixel wider where its edges fall between pixels, so
    // that a line along an edge stays whole.
    const QPointF pos = flaeche.topLeft();
    QRectF clip(QPointF(0, 0), flaeche.size());
    const double x1 = pos.x() - int(pos.x());
    const double y1 = pos.y() - int(pos.y());
    const double x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
    const double y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
    clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));

    const QPen pen = m_line->pen();
    painter->save();
    painter->translate(pos);
    painter->setPen(pen);
    painter->setClipRect(clip);
    painter->setBrush(Qt::NoBrush);
    // A pen of at most one pixel on the raster engine draws each line on its own however the
    // lines are handed over: all in one call then, which spares the set-up per segment.
    // Wider pens and other engines join lines handed over together, so they get them one by
    // one as before.
    const QTransform &t = painter->deviceTransform();
    const bool einzeln = pen.style() != Qt::SolidLine ||
                         painter->paintEngine()->type() != QPaintEngine::Raster ||
                         t.type() > QTransform::TxScale ||
                         pen.widthF() * std::max(std::abs(t.m11()), std::abs(t.m22())) > 1.0;
    if (einzeln) {
        for (size_t i = 1; i < bild.size(); ++i)
            painter->drawLine(bild[i - 1], bild[i]);
    } else {
        std::vector<QLineF> linien;
        linien.reserve(bild.size() - 1);
        for (size_t i = 1; i < bild.size(); ++i)
            linien.emplace_back(bild[i - 1], bild[i]);
        painter->drawLines(linien.data(), int(linien.size()));
    }
    painter->restore();
}
