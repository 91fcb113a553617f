#pragma once

#include "Graph.h"

#include <QList>

class LineGraphSeries;

// Line graph: series of points over a numeric horizontal axis.
class LineGraph : public Graph {
    Q_OBJECT
public:
    explicit LineGraph(QWidget *parent = nullptr);

    void setXIncrement(double increment);
    double xIncrement() const { return m_xIncrement; }
    void setXRange(double from, double to);
    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }
    void setYRange(double from, double to) { Graph::setYRange(from, to); }
    // On: the graph fits its ranges to the points. Off: the ranges stay as set.
    void setAutoScale(bool on);
    bool autoScale() const { return m_autoScale; }

    void restoreDesignColors() override;

    // The new series belongs to the graph until removeAllSeries().
    LineGraphSeries *addSeries(const QString &name, quint32 color);
    void removeAllSeries();
    const QList<LineGraphSeries *> &series() const { return m_series; }

    // A series of more points than twice the drawing's width in pixels reaches the chart
    // thinned: for each column of that width the lowest and the highest point, in their
    // order. The line looks the same; drawing it costs the same at 100 and at 10000 points.
    // The series keeps all its points.
    static QList<QPointF> verduennt(const QList<QPointF> &points, double xFrom, double xTo,
                                    int spalten);

Q_SIGNALS:
    void drawStart();
    void drawingDone();

protected:
    void resetDesignValues() override;
    void syncSeries() override;
    void layoutTicks(const QSizeF &chartSize) override;
    void redrawStarting() override { Q_EMIT drawStart(); }
    void redrawFinished() override { Q_EMIT drawingDone(); }

private:
    friend class LineGraphSeries;
    void pointAdded(LineGraphSeries *series);
    // The chart's series for the legend and our item that draws it.
    void neueLinie(LineGraphSeries *series);
    void zeigePunkte(LineGraphSeries *series, double xFrom, double xTo);

    QValueAxis *m_xAxis = nullptr;
    QList<LineGraphSeries *> m_series;
    double m_xIncrement = 1;
    double m_xMin = 1;
    double m_xMax = 10;
    bool m_autoScale = true;
    int m_spalten = 800; // columns of the drawing, its width in pixels
};
