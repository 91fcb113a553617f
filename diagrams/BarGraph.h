#pragma once

#include "Graph.h"

#include <QList>
#include <QMap>

class BarGraphSeries;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;

// Bar graph: series of values over numbered bar positions with a text label under each.
class BarGraph : public Graph {
    Q_OBJECT
public:
    explicit BarGraph(QWidget *parent = nullptr);

    void setYRange(qint32 from, qint32 to) { Graph::setYRange(from, to); }

    // style selects the bar look; 0 is the plain bar. The series belongs to the graph until
    // removeAllSeries().
    BarGraphSeries *addSeries(const QString &name, quint32 color, int style);
    void removeAllSeries();
    const QList<BarGraphSeries *> &series() const { return m_series; }

    // Bar positions: as many as the longest series has values.
    int labelCount() const;
    // Label under bar position index (1-based); unset labels show the position number.
    QString label(int index) const;
    void setLabel(int index, const QString &text);

protected:
    void resetDesignValues() override;
    void syncSeries() override;

private:
    QBarCategoryAxis *m_xAxis = nullptr;
    QBarSeries *m_bars = nullptr; // owned by the chart
    QList<BarGraphSeries *> m_series;
    QMap<int, QString> m_labels;
    // What the chart was last built from.
    struct Reihe {
        QString name;
        quint32 color = 0;
        QList<double> values;
        bool operator==(const Reihe &) const = default;
    };
    struct Stand {
        QStringList categories;
        QList<Reihe> series;
        bool operator==(const Stand &) const = default;
    };
    Stand m_stand;
    // The places of the bar sets in the chart: a series' name and colour, or the spacer.
    struct Platz {
        bool series = false;
        QString name;
        quint32 color = 0;
        bool operator==(const Platz &) const = default;
    };
    QList<Platz> m_plaetze;
    static void setValues(QBarSet *set, const QList<double> &values);
};
