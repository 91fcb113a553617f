#pragma once

#include <QGraphicsObject>

#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;

// Draws one line series of the line graph in place of the chart's own item, which stays in
// the chart for the legend but draws nothing. The chart's item lays out and strokes the whole
// line anew for every new point and every new range; this one only maps the points when it
// paints, with the chart's arithmetic, so that the picture stays the same pixel for pixel
// (but for a thinned line on the screen and in bitmaps, see setBand).
class LineGraphItem : public QGraphicsObject {
    Q_OBJECT
public:
    LineGraphItem(QChart *chart, QLineSeries *line, QValueAxis *xAxis, QValueAxis *yAxis);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The line holds more points than the drawing has columns (a thinned series): on the
    // raster engine at one to one (the screen, bitmaps) it is drawn as what it looks like, a
    // band: at four places across each pixel column the rows the pen's segments cover there,
    // each pixel shaded by how much of it they cover. The same pixels as the stroked line
    // but for the shades along its edges, at a fraction of the cost: stroking its many nearly
    // full-height segments with antialiasing cost more than all the rest of a reading.
    // Prints and PDF files still stroke the segments.
    void setBand(bool band);
    bool band() const { return m_band; }

private:
    // Draws the band in device pixels; false when the painter does not draw at one to one.
    bool bandZeichnen(QPainter *painter, const std::vector<QPointF> &bild, const QRectF &clip,
                      const QPen &pen);

    QChart *m_chart;
    QLineSeries *m_line;
    QValueAxis *m_xAxis;
    QValueAxis *m_yAxis;
    bool m_band = false;
};
