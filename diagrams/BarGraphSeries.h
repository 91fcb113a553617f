#pragma once

#include <QList>
#include <QObject>
#include <QString>

class BarGraph;

// One series of the bar graph: one bar per value, at positions 1, 2, ... in one colour.
class BarGraphSeries : public QObject {
    Q_OBJECT
public:
    QString name() const { return m_name; }
    quint32 color() const { return m_color; }
    int style() const { return m_style; }
    void addValue(double value);
    void removeAllValues();
    const QList<double> &values() const { return m_values; }

private:
    friend class BarGraph;
    BarGraphSeries(BarGraph *graph, const QString &name, quint32 color, int style);

    BarGraph *m_graph;
    QString m_name;
    quint32 m_color;
    int m_style;
    QList<double> m_values;
};
