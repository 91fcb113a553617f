#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

class LineGraph;
class LineGraphItem;
class QLineSeries;

// One series of the line graph: a line through its points in one colour. Points arrive one
// at a time and reach the chart in one batch when the graph draws.
class LineGraphSeries : public QObject {
    Q_OBJECT
public:
    QString name() const { return m_name; }
    quint32 color() const { return m_color; }
    void addPoint(double x, double y);
    const QList<QPointF> &points() const { return m_points; }

private:
    friend class LineGraph;
    LineGraphSeries(LineGraph *graph, const QString &name, quint32 color);

    LineGraph *m_graph;
    QString m_name;
    quint32 m_color;
    QList<QPointF> m_points;
    QLineSeries *m_line = nullptr;   // owned by the chart
    LineGraphItem *m_bild = nullptr; // draws m_line; a child item of the chart
    qsizetype m_shown = 0;           // points the chart already has
    // The chart holds a thinned copy, made for these points, range and columns.
    struct DuennSchluessel {
        qsizetype punkte = 0;
        double von = 0, bis = 0;
        int spalten = 0;
        bool operator==(const DuennSchluessel &) const = default;
    };
    bool m_duenn = false;
    DuennSchluessel m_duennSchluessel;
};
