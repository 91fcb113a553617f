#pragma once

#include <QWidget>

class BarGraph;

// The child window of the bar diagram; its only content is the graph, which fills it.
class frmBar : public QWidget {
    Q_OBJECT
public:
    explicit frmBar(QWidget *parent = nullptr);
    BarGraph *BarGraph1;
};
