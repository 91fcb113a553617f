#pragma once

#include <QGraphicsObject>

class QChart;
class QLineSeries;
class QValueAxis;

// Draws one line series of the line graph in place of the chart's own item, which stays in
// the chart for the legend but draws nothing. The chart's item lays out and strokes the whole
// line anew for every new point and every new range; this one only maps the points when it
// paints, with the chart's arithmetic, so that the picture stays the same pixel for pixel.
class LineGraphItem : public QGraphicsObject {
    Q_OBJECT
public:
    LineGraphItem(QChart *chart, QLineSeries *line, QValueAxis *xAxis, QValueAxis *yAxis);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QChart *m_chart;
    QLineSeries *m_line;
    QValueAxis *m_xAxis;
    QValueAxis *m_yAxis;
};
