#include "LineGraph.h"
#include "LineGraphSeries.h"

#include <QChart>
#include <QLineSeries>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

class tst_LineGraph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawingOffCollectsAndHandsOverInOneBatch();
    void pointsWhileDrawingAppearAtOnce();
    void fewNewPointsAreAppended();
    void thinningKeepsPeaksPerColumn();
    void largeSeriesReachesTheChartThinned();
    void rangesIncrementsAndDecimals();
    void labelsThinnedToMultiplesOfTheIncrement();
    void freshGraphLabelsAtRoundSteps();
    void autoScaleFitsThePoints();
    void removeAllSeriesEndsTheHandles();
    void hiddenGraphPicturesAndShow();
    void readingByReadingDrawsAsAFreshGraph_data();
    void readingByReadingDrawsAsAFreshGraph();
};

static QLineSeries *lineAt(LineGraph &g, int i)
{
    return qobject_cast<QLineSeries *>(g.chart()->series().value(i));
}

void tst_LineGraph::drawingOffCollectsAndHandsOverInOneBatch()
{
    LineGraph g;
    QSignalSpy started(&g, &LineGraph::drawStart);
    QSignalSpy done(&g, &LineGraph::drawingDone);
    g.setDrawing(false);
    LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= 1000; ++i)
        s->addPoint(i, i % 7);
    QVERIFY(g.chart()->series().isEmpty());
    QCOMPARE(started.count(), 0);

    g.setDrawing(true);
    QCOMPARE(started.count(), 1);
    QCOMPARE(done.count(), 1);
    QLineSeries *line = lineAt(g, 0);
    QVERIFY(line);
    QCOMPARE(line->count(), 1000);
    QCOMPARE(line->at(999), QPointF(1000, 1000 % 7));
    QCOMPARE(line->name(), QStringLiteral("Schichtdicke"));
    QCOMPARE(line->color(), QColor(Qt::blue));
    QVERIFY(!line->useOpenGL());

    // More points while off: the chart keeps its state until drawing is on again, then
    // receives them in one replace.
    QSignalSpy added(line, &QXYSeries::pointAdded);
    QSignalSpy replaced(line, &QXYSeries::pointsReplaced);
    g.setDrawing(false);
    for (int i = 1001; i <= 1500; ++i)
        s->addPoint(i, 3);
    QCOMPARE(line->count(), 1000);
    g.setDrawing(true);
    QCOMPARE(line->count(), 1500);
    QCOMPARE(added.count(), 0);
    QCOMPARE(replaced.count(), 1);
}

void tst_LineGraph::pointsWhileDrawingAppearAtOnce()
{
    LineGraph g;
    LineGraphSeries *s = g.addSeries(QStringLiteral("Min.Toleranz:"), 0x0000FF);
    s->addPoint(1, 5);
    s->addPoint(9, 5);
    QLineSeries *line = lineAt(g, 0);
    QVERIFY(line);
    QCOMPARE(line->points(), (QList<QPointF>{{1, 5}, {9, 5}}));
    QCOMPARE(line->color(), QColor(Qt::red));
}

// An online run adds one point and lets the graph draw after each reading: the chart gets
// that point appended, not all of them again.
void tst_LineGraph::fewNewPointsAreAppended()
{
    LineGraph g;
    g.setDrawing(false);
    LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= 1000; ++i)
        s->addPoint(i, i % 11);
    g.setDrawing(true);
    QLineSeries *line = lineAt(g, 0);
    QVERIFY(line);
    QSignalSpy added(line, &QXYSeries::pointAdded);
    QSignalSpy replaced(line, &QXYSeries::pointsReplaced);
    for (int i = 1001; i <= 1003; ++i) {
        g.setDrawing(false);
        s->addPoint(i, 4);
        g.setDrawing(true);
    }
    QCOMPARE(added.count(), 3);
    QCOMPARE(replaced.count(), 0);
    QCOMPARE(line->count(), 1003);
    QCOMPARE(line->at(1002), QPointF(1003, 4));
    QCOMPARE(line->points(), s->points());
}

// Per column: the lowest and the highest point in their order; so the line keeps every peak.
void tst_LineGraph::thinningKeepsPeaksPerColumn()
{
    QList<QPointF> points;
    for (int i = 1; i <= 10000; ++i)
        points.append(QPointF(i, 50 + 40 * std::sin(i * 0.37) + (i == 7777 ? 100 : 0)));
    const QList<QPointF> thin = LineGraph::verduennt(points, 1, 10000, 100);
    QVERIFY2(thin.size() <= 202 && thin.size() >= 100, qPrintable(QString::number(thin.size())));
    const auto byY = [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); };
    QCOMPARE(*std::max_element(thin.begin(), thin.end(), byY), points.at(7776));
    QCOMPARE(*std::min_element(thin.begin(), thin.end(), byY),
             *std::min_element(points.begin(), points.end(), byY));
    for (qsizetype i = 1; i < thin.size(); ++i)
        QVERIFY(thin.at(i).x() > thin.at(i - 1).x());
    // The line runs from the first point to the last.
    QCOMPARE(thin.first(), points.first());
    QCOMPARE(thin.last(), points.last());
    // Each column's extremes: column 37 holds x 3700.x to 3799.x.
    double lo = 1e9, hi = -1e9;
    for (const QPointF &p : points)
        if (int((p.x() - 1) / 99.99) == 37) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    QVERIFY(std::any_of(thin.begin(), thin.end(), [&](const QPointF &p) { return p.y() == lo; }));
    QVERIFY(std::any_of(thin.begin(), thin.end(), [&](const QPointF &p) { return p.y() == hi; }));
}

// 10000 values reach the chart thinned to its width; the series keeps them all, and a
// drawing at another size (a print) is thinned for that size.
void tst_LineGraph::largeSeriesReachesTheChartThinned()
{
    LineGraph g;
    g.resize(600, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setDrawing(false);
    g.setAutoScale(false);
    g.setXRange(1, 10000);
    g.setXIncrement(200);
    g.setYRange(0, 100);
    LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= 10000; ++i)
        s->addPoint(i, i % 97);
    g.setDrawing(true);
    QLineSeries *line = lineAt(g, 0);
    QCOMPARE(s->points().size(), 10000);
    QVERIFY2(line->count() <= 2 * 600 + 2 && line->count() > 100,
             qPrintable(QString::number(line->count())));
    const auto byY = [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); };
    const QList<QPointF> shown = line->points();
    QCOMPARE(std::max_element(shown.begin(), shown.end(), byY)->y(), 96.0);
    QCOMPARE(std::min_element(shown.begin(), shown.end(), byY)->y(), 0.0);
    // So dense a line is drawn one pixel wide, without stroking.
    QCOMPARE(line->pen().widthF(), 1.0);
    // One more point: thinned again, not appended.
    g.setDrawing(false);
    s->addPoint(10001, 50);
    g.setXRange(1, 10001);
    g.setDrawing(true);
    QCOMPARE(line->points().last(), QPointF(10001, 50));
    QVERIFY(line->count() <= 2 * 600 + 2);
    // Drawn larger (a print): thinned for that width while it is drawn.
    QSignalSpy replaced(line, &QXYSeries::pointsReplaced);
    const QImage image = g.toImage(QSize(1600, 1000));
    QVERIFY(!image.isNull());
    QCOMPARE(replaced.count(), 2); // for the print, and back
    QVERIFY(line->count() <= 2 * 600 + 2);
    // Few points again after a reset: handed over as they are.
    g.removeAllSeries();
    LineGraphSeries *t = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    t->addPoint(1, 5);
    t->addPoint(2, 6);
    QCOMPARE(lineAt(g, 0)->points(), t->points());
    QCOMPARE(lineAt(g, 0)->pen().widthF(), 1.5);
}

void tst_LineGraph::rangesIncrementsAndDecimals()
{
    LineGraph g;
    g.resize(800, 500);
    g.setDrawing(false);
    g.setDecimals(2);
    g.setXIncrement(4);
    g.setYIncrement(0.5);
    g.setXRange(1, 125);
    g.setYRange(0, 10);
    g.setAutoScale(false);
    auto *x = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Vertical).value(0));
    QVERIFY(x && y);
    QCOMPARE(y->labelFormat(), QStringLiteral("%.0f")); // not drawn yet
    g.setDrawing(true);
    QCOMPARE(x->min(), 1.0);
    QCOMPARE(x->max(), 125.0);
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), 10.0);
    QCOMPARE(y->labelFormat(), QStringLiteral("%.2f"));
    QCOMPARE(x->tickAnchor(), 1.0);
    QCOMPARE(y->tickAnchor(), 0.0);
    QCOMPARE(g.xIncrement(), 4.0);
    QCOMPARE(g.yIncrement(), 0.5);
}

void tst_LineGraph::labelsThinnedToMultiplesOfTheIncrement()
{
    LineGraph g;
    g.resize(600, 400);
    g.setAutoScale(false);
    g.setXRange(1, 10000);
    g.setXIncrement(201);
    g.setYRange(0, 100);
    g.setYIncrement(5);
    auto *x = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Vertical).value(0));
    QCOMPARE(x->tickType(), QValueAxis::TicksDynamic);
    const double kx = x->tickInterval() / 201;
    QCOMPARE(kx, std::round(kx));
    QVERIFY2(kx > 1 && 9999 / x->tickInterval() <= 12, qPrintable(QString::number(kx)));
    const double ky = y->tickInterval() / 5;
    QCOMPARE(ky, std::round(ky));
    QVERIFY(100 / y->tickInterval() <= 12);
}

void tst_LineGraph::freshGraphLabelsAtRoundSteps()
{
    // No vertical increment set yet: the labels still read as round numbers.
    LineGraph g;
    g.resize(600, 350);
    g.refresh();
    auto *y = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Vertical).value(0));
    QCOMPARE(y->min(), 0.0);
    QCOMPARE(y->max(), 100.0);
    QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
    const double step = y->tickInterval();
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    QVERIFY2((mantissa == 1 || mantissa == 2 || mantissa == 5) && step <= 25,
             qPrintable(QString::number(step)));
    QCOMPARE(y->tickAnchor(), 0.0);
}

void tst_LineGraph::autoScaleFitsThePoints()
{
    LineGraph g;
    LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    s->addPoint(3, 40);
    s->addPoint(7, 60);
    g.refresh();
    auto *x = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(g.chart()->axes(Qt::Vertical).value(0));
    QCOMPARE(x->min(), 3.0);
    QCOMPARE(x->max(), 7.0);
    QVERIFY(y->min() <= 40 && y->max() >= 60);
    g.setXRange(1, 20);
    g.setYRange(0, 100);
    g.setAutoScale(false);
    QCOMPARE(x->max(), 20.0);
    QCOMPARE(y->max(), 100.0);
}

void tst_LineGraph::removeAllSeriesEndsTheHandles()
{
    LineGraph g;
    QPointer<LineGraphSeries> a = g.addSeries(QStringLiteral("a"), 0);
    QPointer<LineGraphSeries> b = g.addSeries(QStringLiteral("b"), 0);
    a->addPoint(1, 1);
    g.removeAllSeries();
    QVERIFY(a.isNull() && b.isNull());
    QVERIFY(g.series().isEmpty());
    QVERIFY(g.chart()->series().isEmpty());
}

QTEST_MAIN(tst_LineGraph)
// A hidden graph keeps the layout of its last picture; the next picture must still show what
// changed since (a series added after it shows in the legend), and once shown the graph has
// its own size back.
void tst_LineGraph::hiddenGraphPicturesAndShow()
{
    const QSize bild(800, 500);
    const auto messwerte = [](LineGraph &g) {
        LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
        for (int i = 1; i <= 3000; ++i)
            s->addPoint(i, 50 + 6 * std::sin(i / 300.0));
    };
    const auto toleranz = [](LineGraph &g) {
        LineGraphSeries *t = g.addSeries(QStringLiteral("Min.Toleranz:"), 0x0000FF);
        t->addPoint(1, 40);
        t->addPoint(3000, 40);
    };

    LineGraph einmal;
    messwerte(einmal);
    toleranz(einmal);
    const QImage erwartet = einmal.toImage(bild);

    LineGraph zweimal;
    messwerte(zweimal);
    const QImage vorher = zweimal.toImage(bild);
    toleranz(zweimal);
    const QImage nachher = zweimal.toImage(bild);
    QVERIFY(nachher != vorher);
    QCOMPARE(nachher, erwartet);

    zweimal.resize(500, 300);
    zweimal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&zweimal));
    QCOMPARE(zweimal.chart()->size(), QSizeF(500, 300));
    // A picture of a shown graph gives its layout straight back.
    zweimal.toImage(bild);
    QCOMPARE(zweimal.chart()->size(), QSizeF(500, 300));
}

#include "tst_LineGraph.moc"

void tst_LineGraph::readingByReadingDrawsAsAFreshGraph_data()
{
    QTest::addColumn<int>("vorher");   // points the graph has before the run
    QTest::addColumn<int>("lesungen"); // points added one reading at a time
    QTest::addColumn<bool>("selbst");  // the graph fits its ranges to the points
    // 600 pixels wide: more than about 1200 points reach the chart thinned.
    QTest::newRow("few points, appended") << 10 << 20 << false;
    QTest::newRow("into thinning") << 1180 << 40 << false;
    QTest::newRow("thinned") << 3000 << 5 << false;
    QTest::newRow("thinned, own ranges") << 3000 << 5 << true;
}

// An online run draws after every reading, with a range grown by one: the graph must end
// exactly as one drawn once from the same points, on the screen and as a picture.
void tst_LineGraph::readingByReadingDrawsAsAFreshGraph()
{
    QFETCH(int, vorher);
    QFETCH(int, lesungen);
    QFETCH(bool, selbst);
    const auto wert = [](int i) { return 5.0 + (i * 7919 % 3000) / 100.0; };
    const auto einrichten = [&](LineGraph &g) {
        g.resize(600, 400);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setDrawing(false);
        g.setAutoScale(selbst);
        g.setXIncrement(10);
        g.setYIncrement(2);
        g.setYRange(0, 40);
    };
    LineGraph lauf;
    einrichten(lauf);
    LineGraphSeries *s = lauf.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= vorher; ++i)
        s->addPoint(i, wert(i));
    lauf.setXRange(1, vorher);
    lauf.setDrawing(true);
    for (int i = vorher + 1; i <= vorher + lesungen; ++i) {
        lauf.setDrawing(false);
        s->addPoint(i, wert(i));
        lauf.setXRange(1, i);
        lauf.setDrawing(true);
    }

    LineGraph einmal;
    einrichten(einmal);
    LineGraphSeries *t = einmal.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= vorher + lesungen; ++i)
        t->addPoint(i, wert(i));
    einmal.setXRange(1, vorher + lesungen);
    einmal.setDrawing(true);

    QCOMPARE(lineAt(lauf, 0)->points(), lineAt(einmal, 0)->points());
    QCOMPARE(lineAt(lauf, 0)->pen(), lineAt(einmal, 0)->pen());
    // As on the screen once the posted layout requests have been handled, and as a picture.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(lauf.grab().toImage(), einmal.grab().toImage());
    QCOMPARE(lauf.toImage(), einmal.toImage());
}
