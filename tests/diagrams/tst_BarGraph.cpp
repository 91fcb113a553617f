#include "BarGraph.h"
#include "BarGraphSeries.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class tst_BarGraph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seriesBecomeFilledBarSets();
    void measuredValuesStandInTheMiddle();
    void drawingOffKeepsTheChart();
    void labelsFollowTheLongestSeries();
    void repeatedLabelsDoNotVanish();
    void sameBarsKeepTheChart();
};

static QBarSeries *bars(BarGraph &g)
{
    return qobject_cast<QBarSeries *>(g.chart()->series().value(0));
}

static QBarCategoryAxis *categories(BarGraph &g)
{
    return qobject_cast<QBarCategoryAxis *>(g.chart()->axes(Qt::Horizontal).value(0));
}

void tst_BarGraph::seriesBecomeFilledBarSets()
{
    BarGraph g;
    g.setDrawing(false);
    g.setYRange(10, 70);
    g.addSeries(QStringLiteral("Min.Toleranz:"), 0x0000FF, 0)->addValue(20);
    BarGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000, 0);
    for (double v : {31.5, 42.0, 55.0})
        s->addValue(v);
    g.setDrawing(true);
    QBarSeries *b = bars(g);
    QVERIFY(b);
    // Measured values in the middle place, an empty place after them, hidden in the legend.
    QCOMPARE(b->count(), 3);
    QCOMPARE(b->barSets().at(0)->label(), QStringLiteral("Min.Toleranz:"));
    QCOMPARE(b->barSets().at(2)->count(), 0);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    int visibleMarkers = 0;
    for (QLegendMarker *m : g.chart()->legend()->markers(b))
        visibleMarkers += m->isVisible() ? 1 : 0;
    QCOMPARE(visibleMarkers, 2);
    QCOMPARE(b->barSets().at(0)->color(), QColor(Qt::red));
    QCOMPARE(b->barSets().at(1)->color(), QColor(Qt::blue));
    QCOMPARE(b->barSets().at(1)->count(), 3);
    QCOMPARE(b->barSets().at(1)->at(0), 31.5);
    QCOMPARE(g.yMin(), 10.0);
    QCOMPARE(g.yMax(), 70.0);
}

void tst_BarGraph::measuredValuesStandInTheMiddle()
{
    BarGraph g;
    g.addSeries(QStringLiteral("Min.Toleranz:"), 0x0000FF, 0)->addValue(20);
    g.addSeries(QStringLiteral("Max.Toleranz:"), 0xFF00FF, 0)->addValue(60);
    BarGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000, 0);
    s->addValue(30);
    s->addValue(40);
    QStringList order;
    for (const QBarSet *set : bars(g)->barSets())
        order << set->label();
    QCOMPARE(order, (QStringList{"Min.Toleranz:", "Schichtdicke", "Max.Toleranz:"}));
}

void tst_BarGraph::drawingOffKeepsTheChart()
{
    BarGraph g;
    BarGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000, 0);
    s->addValue(1);
    g.setDrawing(false);
    s->removeAllValues();
    s->addValue(2);
    s->addValue(3);
    QCOMPARE(bars(g)->barSets().at(0)->count(), 1);
    g.setDrawing(true);
    QCOMPARE(bars(g)->barSets().at(0)->count(), 2);
    QCOMPARE(bars(g)->barSets().at(0)->at(1), 3.0);
}

void tst_BarGraph::labelsFollowTheLongestSeries()
{
    BarGraph g;
    g.addSeries(QStringLiteral("Max.Toleranz:"), 0xFF00FF, 0)->addValue(9);
    BarGraphSeries *s = g.addSeries(QStringLiteral("Feldstärke"), 0xFF0000, 0);
    for (int i = 0; i < 4; ++i)
        s->addValue(i + 1);
    QCOMPARE(g.labelCount(), 4);
    QCOMPARE(g.label(3), QStringLiteral("3"));
    for (int i = 1; i <= 4; ++i)
        g.setLabel(i, QString::number(i * 5));
    g.setLabel(5, QStringLiteral("ignored"));
    QCOMPARE(g.labelCount(), 4);
    QCOMPARE(categories(g)->categories(), (QStringList{"5", "10", "15", "20"}));
    g.removeAllSeries();
    QCOMPARE(g.labelCount(), 0);
    QVERIFY(g.chart()->series().isEmpty());
}

void tst_BarGraph::repeatedLabelsDoNotVanish()
{
    BarGraph g;
    BarGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000, 0);
    s->addValue(1);
    s->addValue(2);
    g.setLabel(1, QStringLiteral("7"));
    g.setLabel(2, QStringLiteral("7"));
    QCOMPARE(categories(g)->count(), 2);
}

// An online run lets the graph draw after every reading, mostly with the same bars: the
// chart's bars are built anew only when the series change, new values go into the bars.
void tst_BarGraph::sameBarsKeepTheChart()
{
    BarGraph g;
    BarGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000, 0);
    s->addValue(12);
    s->addValue(14);
    QPointer<QBarSeries> before = bars(g);
    QVERIFY(before);
    QBarSet *set = before->barSets().at(0);
    QSignalSpy changed(set, &QBarSet::valueChanged);
    QSignalSpy added(set, &QBarSet::valuesAdded);
    g.setDrawing(false);
    s->removeAllValues();
    s->addValue(12);
    s->addValue(14);
    g.setLabel(1, QStringLiteral("1"));
    g.setDrawing(true);
    QCOMPARE(bars(g), before.data());
    QCOMPARE(changed.count(), 0);
    // Other values, another bar, other labels: in place.
    g.setDrawing(false);
    s->removeAllValues();
    for (double v : {12.0, 15.0, 16.0})
        s->addValue(v);
    g.setLabel(2, QStringLiteral("20"));
    g.setDrawing(true);
    QCOMPARE(bars(g), before.data());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(added.count(), 1);
    QCOMPARE(set->count(), 3);
    QCOMPARE(set->at(1), 15.0);
    QCOMPARE(categories(g)->categories(), (QStringList{"1", "20", "3"}));
    g.setDrawing(false);
    s->removeAllValues();
    s->addValue(11);
    g.setDrawing(true);
    QCOMPARE(bars(g), before.data());
    QCOMPARE(set->count(), 1);
    QCOMPARE(set->at(0), 11.0);
    // Another series: built anew.
    g.addSeries(QStringLiteral("Min.Toleranz:"), 0x0000FF, 0)->addValue(10);
    QVERIFY(!before);
    QCOMPARE(bars(g)->count(), 3); // tolerance, measured values in the middle, spacer
}

QTEST_MAIN(tst_BarGraph)
#include "tst_BarGraph.moc"
