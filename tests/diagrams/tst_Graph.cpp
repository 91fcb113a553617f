/*
 * Checks the shared graph behaviour through a line graph and a bar graph: converting colors
 * between Windows values and QColor, the design defaults, colors set on the graph reaching the
 * chart, saving bitmaps, printing and paper codes. Data functions feed rows into their matching
 * test slots by column name. The bitmap tests save into a temporary directory, and the print tests
 * write a PDF through QPrinter. Together they pin down what the Windows-style settings become once
 * they reach Qt.
 */
#include "BarGraph.h"
#include "LineGraph.h"
#include "LineGraphSeries.h"

#include <QChart>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cerrno>

class tst_Graph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowsColors_data();
    void windowsColors();
    void designSettings();
    void colorsReachTheChart();
    void bitmapSize_data();
    void bitmapSize();
    void bitmapFailureKeepsNumberAndText();
    void printsOnePage();
    void paperCodes_data();
    void paperCodes();
};

// Windows values keep red in the low byte and blue in the third. So 0x123456 has red 0x56, green
// 0x34 and blue 0x12.
void tst_Graph::windowsColors_data()
{
    QTest::addColumn<quint32>("windows");
    QTest::addColumn<QColor>("color");
    QTest::newRow("blue") << 0xFF0000u << QColor(0, 0, 255);
    QTest::newRow("red") << 0x0000FFu << QColor(255, 0, 0);
    QTest::newRow("magenta") << 0xFF00FFu << QColor(255, 0, 255);
    QTest::newRow("mixed") << 0x123456u << QColor(0x56, 0x34, 0x12);
}

void tst_Graph::windowsColors()
{
    QFETCH(quint32, windows);
    QFETCH(QColor, color);
    // Tests both directions, so each row is also a round trip.
    QCOMPARE(Graph::fromWindowsColor(windows), color);
    QCOMPARE(Graph::toWindowsColor(color), windows);
}

void tst_Graph::designSettings()
{
    LineGraph line;
    // 0xE0E0E0 reads the same in either byte order, so the raw value and the brush color agree.
    QCOMPARE(line.backColor(), 0xE0E0E0u);
    QCOMPARE(line.chart()->backgroundBrush().color(), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(line.xTitle(), QStringLiteral("X"));
    QCOMPARE(line.yTitle(), QStringLiteral("Y"));
    QCOMPARE(line.title(), QString());
    QCOMPARE(line.xMin(), 1.0);
    QCOMPARE(line.toolTip(), QStringLiteral("Liniendiagramm"));
    QCOMPARE(line.chart()->animationOptions(), QChart::NoAnimation);

    BarGraph bar;
    QCOMPARE(bar.yIncrement(), 5.0);
    QCOMPARE(bar.title(), QString());
    QCOMPARE(bar.toolTip(), QStringLiteral("Balkendiagramm"));
    QCOMPARE(bar.chart()->animationOptions(), QChart::NoAnimation);
}

void tst_Graph::colorsReachTheChart()
{
    BarGraph bar;
    // In Windows order 0xFF0000 is blue and 0x0000FF is red, which is why blue axis lines and red
    // labels and title are expected below.
    bar.setAxisColor(0xFF0000);
    bar.setTextColor(0x0000FF);
    bar.setBackColor(0x00FF00);
    const auto axes = bar.chart()->axes();
    QVERIFY(!axes.isEmpty());
    for (QAbstractAxis *axis : axes) {
        QCOMPARE(axis->linePen().color(), QColor(Qt::blue));
        QCOMPARE(axis->labelsBrush().color(), QColor(Qt::red));
    }
    QCOMPARE(bar.chart()->titleBrush().color(), QColor(Qt::red));
    QCOMPARE(bar.chart()->backgroundBrush().color(), QColor(Qt::green));
    // The pixel at (1, 1) of a rendered picture lies on the background, not on the plot.
    QCOMPARE(bar.toImage(QSize(50, 40)).pixelColor(1, 1), QColor(Qt::green));
}

void tst_Graph::bitmapSize_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QSize>("expected");
    // A graph that was never shown saves at 800x500. Once shown, it saves at its window's last
    // size, even after being hidden again.
    QTest::newRow("never shown") << false << QSize(800, 500);
    QTest::newRow("window size") << true << QSize(531, 287);
}

void tst_Graph::bitmapSize()
{
    QFETCH(bool, shown);
    QFETCH(QSize, expected);
    LineGraph graph;
    auto *s = graph.addSeries(QStringLiteral("Schichtdicke"), 0xFF0000);
    s->addPoint(1, 10);
    s->addPoint(2, 12);
    if (shown) {
        graph.resize(expected);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph));
        graph.hide();
    }
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bild.bmp"));
    // std::nullopt means the save succeeded.
    QCOMPARE(graph.saveBitmap(name), std::nullopt);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "BM" is the signature that every BMP file starts with.
    QCOMPARE(file.read(2), QByteArray("BM"));
    const QImage back(name, "BMP");
    QCOMPARE(back.size(), expected);
}

void tst_Graph::bitmapFailureKeepsNumberAndText()
{
    QTemporaryDir dir;
    BarGraph graph;
    // The directory "fehlt" is never created, so opening the file fails with ENOENT.
    const QString name = dir.filePath(QStringLiteral("fehlt/bild.bmp"));
    const std::optional<Graph::SaveError> error = graph.saveBitmap(name);
    QVERIFY(error.has_value());
    QCOMPARE(error->number, ENOENT);
    // The error text must name the file, and no partial file may remain.
    QVERIFY2(error->text.contains(QStringLiteral("bild.bmp")), qPrintable(error->text));
    QVERIFY(!QFile::exists(name));
}

void tst_Graph::printsOnePage()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("seite.pdf")));
    LineGraph graph;
    // Code 9 is A4, as the paperCodes rows show. Orientation 2 is expected to come out as
    // landscape.
    graph.printSettings().paperSize = 9;
    graph.printSettings().orientation = 2;
    QVERIFY(graph.print(printer));
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF", so the page really went to the printer.
    QVERIFY(pdf.read(4) == "%PDF");
}

void tst_Graph::paperCodes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("code");
    QTest::newRow("A4") << int(QPageSize::A4) << 9;
    QTest::newRow("Letter") << int(QPageSize::Letter) << 1;
    QTest::newRow("A3") << int(QPageSize::A3) << 8;
    // 0 means the paper has no code. applyPrintSettings then leaves the printer's own size in
    // place, so the final comparison holds for A6 as well.
    QTest::newRow("A6 has none") << int(QPageSize::A6) << 0;
}

// The printer's paper size passed to a graph comes back as the same paper; a size without a
// code leaves the printer's as it is.
void tst_Graph::paperCodes()
{
    QFETCH(int, size);
    QFETCH(int, code);
    const QPageSize page(static_cast<QPageSize::PageSizeId>(size));
    QCOMPARE(Graph::windowsPaperCode(page), qint16(code));
    QPrinter printer;
    printer.setPageSize(page);
    LineGraph graph;
    graph.printSettings().paperSize = Graph::windowsPaperCode(page);
    graph.applyPrintSettings(printer);
    QCOMPARE(printer.pageLayout().pageSize().id(), page.id());
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared
// inside this .cpp file.
QTEST_MAIN(tst_Graph)
#include "tst_Graph.moc"
