#include "LineGraph.h"
#include "LineGraphItem.h"
#include "LineGraphSeries.h"

#include <QAbstractScrollArea>
#include <QChart>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>

// The line graph's own line item: what it draws must follow every new point and range, and
// look the same as a graph drawn once from the same points.
class tst_LineGraphItem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appendedEqualsDrawnAfresh_data();
    void appendedEqualsDrawnAfresh();
    void newPointRepaintsTheView();
    void bandCoversWhereTheLineRuns_data();
    void bandCoversWhereTheLineRuns();
};

namespace {

double wert(int i)
{
    return 5.0 + (i * 7919 % 3000) / 100.0;
}

void einrichten(LineGraph &g)
{
    g.setDrawing(false);
    g.setAutoScale(false);
    g.setXIncrement(10);
    g.setYIncrement(2);
    g.setYRange(0, 40);
}

// Pixels in which two pictures of the same size differ.
int unterschiede(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class PaintZaehler : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

void tst_LineGraphItem::appendedEqualsDrawnAfresh_data()
{
    QTest::addColumn<int>("vorher");          // points before the run
    QTest::addColumn<int>("lesungen");        // points appended one at a time
    QTest::addColumn<bool>("bereichWaechst"); // each reading widens the horizontal range
    QTest::addColumn<bool>("zeichnenAn");     // drawing stays on (else off and on per reading)
    // Pictures 800 pixels wide: more than about 1600 points are drawn thinned.
    QTest::newRow("few, range grows") << 3 << 25 << true << false;
    QTest::newRow("few, drawing stays on") << 3 << 25 << false << true;
    QTest::newRow("into thinning") << 1590 << 30 << true << false;
    QTest::newRow("thinned, range grows") << 5000 << 8 << true << false;
    QTest::newRow("thinned, drawing stays on") << 5000 << 8 << false << true;
}

void tst_LineGraphItem::appendedEqualsDrawnAfresh()
{
    QFETCH(int, vorher);
    QFETCH(int, lesungen);
    QFETCH(bool, bereichWaechst);
    QFETCH(bool, zeichnenAn);
    const int n = vorher + lesungen;
    const QSize gross(800, 500);

    LineGraph lauf;
    einrichten(lauf);
    lauf.setXRange(1, bereichWaechst ? vorher : n);
    LineGraphSeries *s = lauf.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= vorher; ++i)
        s->addPoint(i, wert(i));
    lauf.setDrawing(true);
    // A picture in between, as the print of a running series: the graph keeps its layout.
    lauf.toImage(gross);
    for (int i = vorher + 1; i <= n; ++i) {
        if (!zeichnenAn)
            lauf.setDrawing(false);
        s->addPoint(i, wert(i));
        if (bereichWaechst)
            lauf.setXRange(1, i);
        if (!zeichnenAn)
            lauf.setDrawing(true);
    }

    LineGraph einmal;
    einrichten(einmal);
    einmal.setXRange(1, n);
    LineGraphSeries *t = einmal.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= n; ++i)
        t->addPoint(i, wert(i));
    einmal.setDrawing(true);

    // The same graph without its points: the line must show.
    LineGraph leer;
    einrichten(leer);
    leer.setXRange(1, n);
    leer.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    leer.setDrawing(true);

    for (const QSize &groesse : {gross, QSize(1600, 1000), QSize(500, 320)}) {
        const QImage bild = lauf.toImage(groesse);
        QCOMPARE(bild, einmal.toImage(groesse));
        const int linie = unterschiede(bild, leer.toImage(groesse));
        QVERIFY2(linie > groesse.width() / 2, qPrintable(QString::number(linie)));
    }
}

// A point added while drawing is on must reach the screen even when nothing else of the
// chart changes (fixed ranges).
void tst_LineGraphItem::newPointRepaintsTheView()
{
    // A shown graph of 20 points on a fixed range of 50.
    const auto zwanzig = [](LineGraph &g) {
        g.resize(600, 400);
        einrichten(g);
        g.setXRange(1, 50);
        LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
        for (int i = 1; i <= 20; ++i)
            s->addPoint(i, wert(i));
        return s;
    };
    LineGraph g;
    LineGraphSeries *s = zwanzig(g);
    g.setDrawing(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    PaintZaehler zaehler;
    g.viewport()->installEventFilter(&zaehler);
    g.viewport()->update();
    QTRY_VERIFY(zaehler.paints > 0);
    const QImage vorher = g.grab().toImage();
    // Whatever repaint is still due goes out first: the next one must come from the point.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    zaehler.paints = 0;
    s->addPoint(21, 39);
    QTRY_VERIFY_WITH_TIMEOUT(zaehler.paints > 0, 10000);
    const QImage nachher = g.grab().toImage();
    QVERIFY(nachher != vorher);

    LineGraph einmal;
    zwanzig(einmal)->addPoint(21, 39);
    einmal.setDrawing(true);
    einmal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&einmal));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(nachher, einmal.grab().toImage());
}

void tst_LineGraphItem::bandCoversWhereTheLineRuns_data()
{
    QTest::addColumn<int>("punkte");
    QTest::addColumn<bool>("verrauscht"); // else a smooth wave
    QTest::addColumn<bool>("band");       // drawn as a band at all
    QTest::newRow("10000 noisy") << 10000 << true << true;
    QTest::newRow("10000 smooth") << 10000 << false << true;
    QTest::newRow("2000 noisy") << 2000 << true << true;
    QTest::newRow("1000, not thinned") << 1000 << true << false;
}

// The band drawn for a thinned line covers the pixels the line's segments cover: the same
// picture, but for the shading along its edges.
void tst_LineGraphItem::bandCoversWhereTheLineRuns()
{
    QFETCH(int, punkte);
    QFETCH(bool, verrauscht);
    QFETCH(bool, band);
    LineGraph g;
    einrichten(g);
    g.setXRange(1, punkte);
    LineGraphSeries *s = g.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    for (int i = 1; i <= punkte; ++i)
        s->addPoint(i, verrauscht ? wert(i) : 20 + 10 * std::sin(i / 300.0));
    g.setDrawing(true);
    const QSize groesse(800, 500);
    const QImage alsBand = g.toImage(groesse);

    LineGraphItem *item = nullptr;
    for (QGraphicsItem *i : g.chart()->childItems())
        if (auto *l = dynamic_cast<LineGraphItem *>(i))
            item = l;
    QVERIFY(item);
    QCOMPARE(item->band(), band);
    item->setBand(false);
    const QImage alsLinie = g.toImage(groesse);
    if (!band) {
        QCOMPARE(alsBand, alsLinie);
        return;
    }
    // Blue where the line is, grey where it is not: a pixel counts as the line's where its
    // red is less than half the background's, as none where it is more than three quarters.
    const auto drin = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 112; };
    const auto draussen = [](const QImage &bild, int x, int y) {
        // Nothing of the line next to it either: an edge may lie a pixel further.
        for (int v = std::max(0, y - 1); v <= std::min(bild.height() - 1, y + 1); ++v)
            for (int u = std::max(0, x - 1); u <= std::min(bild.width() - 1, x + 1); ++u)
                if (qRed(bild.pixel(u, v)) <= 168)
                    return false;
        return true;
    };
    int linie = 0, anders = 0;
    for (int y = 0; y < groesse.height(); ++y)
        for (int x = 0; x < groesse.width(); ++x) {
            const bool inBand = drin(alsBand.pixel(x, y)), inLinie = drin(alsLinie.pixel(x, y));
            linie += inLinie;
            anders += (inBand && draussen(alsLinie, x, y)) || (inLinie && draussen(alsBand, x, y));
        }
    QVERIFY2(linie > groesse.width(), qPrintable(QString::number(linie)));
    QVERIFY2(anders * 100 < linie, qPrintable(QStringLiteral("%1 of %2").arg(anders).arg(linie)));
}

QTEST_MAIN(tst_LineGraphItem)
#include "tst_LineGraphItem.moc"
