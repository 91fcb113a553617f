#include "frmLine.h"

#include "LineGraph.h"

#include <QVBoxLayout>

frmLine::frmLine(QWidget *parent) : QWidget(parent), LineGraph1(new LineGraph(this))
{
    setObjectName(QStringLiteral("frmLine"));
    setWindowTitle(QStringLiteral("Liniendiagramm"));
    LineGraph1->setObjectName(QStringLiteral("LineGraph1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LineGraph1);
}
