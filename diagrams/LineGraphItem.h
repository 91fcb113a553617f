#pragma once

#include <QGraphicsItem>

class QChart;
class QLineSeries;
class QValueAxis;

// Draws one line series of the line graph in place of the chart's own item, which stays in
// the chart for the legend and the series' data but draws nothing. The chart's item redoes
// its whole geometry and outline for every change and draws segment by segment; this one
// maps the points only when it paints, with the same arithmetic, so it looks the same.
class LineGraphItem : public QGraphicsItem {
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
