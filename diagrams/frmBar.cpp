#include "frmBar.h"

#include "BarGraph.h"

#include <QVBoxLayout>

frmBar::frmBar(QWidget *parent) : QWidget(parent), BarGraph1(new BarGraph(this))
{
    setObjectName(QStringLiteral("frmBar"));
    setWindowTitle(QStringLiteral("Balkendiagramm"));
    BarGraph1->setObjectName(QStringLiteral("BarGraph1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BarGraph1);
}
