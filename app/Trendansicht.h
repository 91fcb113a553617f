#pragma once

#include "Bibliothek.h"

#include <QWidget>

class QChart;
class QChartView;

// The trend of several series: their means in date order, each with a bar from its minimum
// to its maximum, and the tolerances as lines.
class Trendansicht : public QWidget {
    Q_OBJECT
public:
    explicit Trendansicht(QWidget *parent = nullptr);

    // The series in any order; they are shown oldest first, in the unit of the oldest:
    // thickness units are converted to it. Series of another quantity or field unit are not
    // drawn on its axis: then nothing is shown, and the returned text says why (empty when
    // shown).
    QString zeigen(QList<Bibliothek::Eintrag> reihen);
    QChart *chart() const;
    int punkte() const { return m_punkte; }

private:
    QChartView *m_view = nullptr;
    int m_punkte = 0;
};
