#pragma once

#include <QWidget>

class LineGraph;

// The child window of the line diagram; its only content is the graph, which fills it.
class frmLine : public QWidget {
    Q_OBJECT
public:
    explicit frmLine(QWidget *parent = nullptr);
    LineGraph *LineGraph1;
};
