#include "Graph.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QValueAxis>
#include <cerrno>
#include <cmath>

namespace {

// Paper codes of the Windows printer settings that callers pass on.
QPageSize pageSizeFromWindowsCode(qint16 code)
{
    switch (code) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 3:
        return QPageSize(QPageSize::Tabloid);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 9:
        return QPageSize(QPageSize::A4);
    case 11:
        return QPageSize(QPageSize::A5);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        return QPageSize();
    }
}

QColor blend(const QColor &a, const QColor &b, double towardsB)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * towardsB,
                            a.greenF() + (b.greenF() - a.greenF()) * towardsB,
                            a.blueF() + (b.blueF() - a.blueF()) * towardsB);
}

const QSize kDefaultBitmapSize(800, 500);

} // namespace

Graph::Graph(QWidget *parent) : QChartView(new QChart, parent)
{
    QChart *c = chart();
    // Animations would show half-drawn states in grabs and prints.
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->setDropShadowEnabled(false);
    c->setMargins(QMargins(6, 6, 12, 6));
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    c->setLocale(german);
    c->setLocalizeNumbers(true);
    c->setTitleFont(graphFont(2, true));
    c->legend()->setAlignment(Qt::AlignBottom);
    c->legend()->setFont(graphFont());
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // A change moves the whole chart (a new reading rescales the axis): one repaint of the
    // whole view, rather than a region of many pieces that every line is clipped against.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The items move with every new range and layout; an index of their places costs more
    // to keep up than the search through a few dozen items it spares.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);

    m_yAxis = new QValueAxis(c);
    m_yAxis->setTitleFont(graphFont(0, true));
    m_yAxis->setLabelsFont(graphFont());
    c->addAxis(m_yAxis, Qt::AlignLeft);
}

QColor Graph::fromWindowsColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 Graph::toWindowsColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

QFont Graph::graphFont(int pointSizeDelta, bool bold) const
{
    QFont f = QApplication::font();
    f.setStyleHint(QFont::SansSerif);
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() + pointSizeDelta);
    f.setBold(bold);
    return f;
}

void Graph::setDrawing(bool on)
{
    m_drawing = on;
    if (on)
        redraw();
}

void Graph::refresh()
{
    redraw();
}

void Graph::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 6);
    redraw();
}

void Graph::setYIncrement(double increment)
{
    m_yIncrement = increment;
    redraw();
}

void Graph::setYRange(double from, double to)
{
    m_yMin = from;
    m_yMax = to;
    redraw();
}

void Graph::setTitle(const QString &title)
{
    m_title = title;
    redraw();
}

void Graph::setXTitle(const QString &title)
{
    m_xTitle = title;
    redraw();
}

void Graph::setYTitle(const QString &title)
{
    m_yTitle = title;
    redraw();
}

void Graph::setBackColor(quint32 color)
{
    m_backColor = color & 0xFFFFFF;
    applyColors();
}

void Graph::setTextColor(quint32 color)
{
    m_textColor = color & 0xFFFFFF;
    applyColors();
}

void Graph::setAxisColor(quint32 color)
{
    m_axisColor = color & 0xFFFFFF;
    applyColors();
}

void Graph::restoreDesignColors()
{
    m_backColor = 0xFFFFFF;
    m_textColor = 0x000000;
    m_axisColor = 0x000000;
    applyColors();
}

void Graph::restoreDesignSettings()
{
    m_drawing = false;
    resetDesignValues();
    m_drawing = true;
    redraw();
}

void Graph::resetDesignValues()
{
    m_decimals = 0;
    m_yIncrement = 0;
    m_yMin = 0;
    m_yMax = 100;
    m_title.clear();
    m_xTitle.clear();
    m_yTitle.clear();
    m_print = PrintSettings();
    restoreDesignColors();
}

void Graph::redraw()
{
    if (!m_drawing)
        return;
    redrawStarting();
    syncAll();
    redrawFinished();
}

void Graph::syncAll()
{
    QChart *c = chart();
    // The chart lays itself out anew and repaints on every title or format handed to it,
    // even an unchanged one: an online run redraws after each reading, mostly with the same.
    if (c->title() != m_title)
        c->setTitle(m_title);
    if (m_yAxis->titleText() != m_yTitle)
        m_yAxis->setTitleText(m_yTitle);
    for (QAbstractAxis *axis : c->axes(Qt::Horizontal))
        if (axis->titleText() != m_xTitle)
            axis->setTitleText(m_xTitle);
    const QString format = QStringLiteral("%.") + QString::number(m_decimals) + QStringLiteral("f");
    if (m_yAxis->labelFormat() != format)
        m_yAxis->setLabelFormat(format);
    // A range that is empty or upside down (nothing drawn yet) shows 0..1 instead.
    if (m_yMax > m_yMin)
        setAxisRange(m_yAxis, m_yMin, m_yMax);
    else
        setAxisRange(m_yAxis, 0, 1);
    syncSeries();
    applyColors();
    layoutTicks(eigeneGroesse());
}

QSizeF Graph::eigeneGroesse() const
{
    const QSizeF s = m_eigeneGeometrie ? m_eigeneGeometrie->size() : chart()->size();
    return s.isEmpty() ? QSizeF(bitmapSize()) : s;
}

void Graph::eigeneGeometrieHerstellen()
{
    if (!m_eigeneGeometrie)
        return;
    const QRectF g = *m_eigeneGeometrie;
    m_eigeneGeometrie.reset();
    chart()->setGeometry(g);
    layoutTicks(eigeneGroesse());
}

void Graph::setAxisRange(QValueAxis *axis, double from, double to)
{
    // The ticks are placed for the new range only after it is set; meanwhile the axis would
    // make an item for every tick of the old interval, a million for a range that grew a
    // thousandfold. Fixed ticks bridge the moment.
    if (axis->tickType() == QValueAxis::TicksDynamic && axis->tickInterval() > 0 &&
        (to - from) / axis->tickInterval() > 1000)
        axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(from, to);
}

void Graph::layoutTicks(const QSizeF &chartSize)
{
    const QFontMetricsF fm(m_yAxis->labelsFont());
    placeTicks(m_yAxis, m_yAxis->min(), m_yAxis->max(), m_yIncrement, chartSize.height() - 120,
               fm.height() * 1.8, m_decimals);
}

void Graph::placeTicks(QValueAxis *axis, double from, double to, double increment, double pixels,
                       double labelPixels, int decimals)
{
    const double intervals = increment > 0 ? (to - from) / increment : 0;
    if (!(to > from) || !(intervals >= 1) || intervals > 100000) {
        // No usable increment (a fresh graph): labels at a round step of 1, 2 or 5 times a
        // power of ten, as many as fit.
        const int fit = qBound(1, int(std::max(pixels, 0.0) / labelPixels), 10);
        double step = 0;
        if (to > from) {
            const double raw = (to - from) / fit;
            const double power = std::pow(10.0, std::floor(std::log10(raw)));
            for (double f : {1.0, 2.0, 5.0, 10.0}) {
                step = f * power;
                if (step >= raw * (1 - 1e-9))
                    break;
            }
        }
        axis->setMinorTickCount(0);
        if (step > 0) {
            axis->setTickType(QValueAxis::TicksDynamic);
            axis->setTickAnchor(std::ceil(from / step) * step);
            axis->setTickInterval(step);
        } else {
            axis->setTickType(QValueAxis::TicksFixed);
            axis->setTickCount(2);
        }
        return;
    }
    const double perInterval = std::max(pixels, 1.0) / intervals;
    // Label every k-th increment: the smallest k whose labels do not collide, or a slightly
    // larger one whose ticks can be written exactly with the decimals shown.
    const double scale = std::pow(10.0, decimals);
    const auto exact = [&](double v) { return std::abs(v * scale - std::round(v * scale)) < 1e-6; };
    int kMin = 0;
    int k = 0;
    for (int magnitude = 1; magnitude <= 100000 && !k; magnitude *= 10) {
        for (int f : {1, 2, 3, 4, 5, 6, 8}) {
            const int candidate = f * magnitude;
            if (perInterval * candidate < labelPixels)
                continue;
            if (!kMin)
                kMin = candidate;
            if (candidate > 3 * kMin) {
                k = kMin;
                break;
            }
            if (exact(from) && exact(increment * candidate)) {
                k = candidate;
                break;
            }
        }
    }
    if (!k)
        k = kMin ? kMin : 1;
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(from);
    axis->setTickInterval(increment * k);
    // The increment itself stays visible as a finer grid when labels had to be thinned.
    axis->setMinorTickCount(k > 1 && k <= 6 && perInterval >= 4 ? k - 1 : 0);
}

void Graph::applyColors()
{
    const QColor back = fromWindowsColor(m_backColor);
    const QColor text = fromWindowsColor(m_textColor);
    const QColor axisColor = fromWindowsColor(m_axisColor);
    QChart *c = chart();
    // Only what differs is handed over: the view repaints itself whole on every background
    // set, also on the same one.
    if (c->backgroundBrush() != QBrush(back))
        c->setBackgroundBrush(back);
    if (c->isPlotAreaBackgroundVisible())
        c->setPlotAreaBackgroundVisible(false);
    if (backgroundBrush() != QBrush(back))
        setBackgroundBrush(back);
    if (c->titleBrush() != QBrush(text))
        c->setTitleBrush(text);
    if (c->legend()->labelColor() != text)
        c->legend()->setLabelColor(text);
    const QPen grid(blend(axisColor, back, 0.7), 0);
    const QPen minorGrid(blend(axisColor, back, 0.85), 0, Qt::DotLine);
    const QPen linie(axisColor, 1.5);
    for (QAbstractAxis *axis : c->axes()) {
        if (axis->titleBrush() != QBrush(text))
            axis->setTitleBrush(text);
        if (axis->labelsBrush() != QBrush(text))
            axis->setLabelsBrush(text);
        if (axis->linePen() != linie)
            axis->setLinePen(linie);
        if (axis->gridLinePen() != grid)
            axis->setGridLinePen(grid);
        if (axis->minorGridLinePen() != minorGrid)
            axis->setMinorGridLinePen(minorGrid);
    }
}

QSize Graph::bitmapSize() const
{
    return m_everShown && !size().isEmpty() ? size() : kDefaultBitmapSize;
}

void Graph::renderTo(QPainter &painter, const QRectF &target)
{
    renderTo(painter, target, target.width());
}

void Graph::renderTo(QPainter &painter, const QRectF &target, double layoutBreite)
{
    if (target.isEmpty())
        return;
    // Lay the chart out at a screen-like size of the target's shape, then scale it into the
    // target, so fonts keep their proportions on a high-resolution page.
    const double logicalWidth = std::max(400.0, std::min(1600.0, layoutBreite));
    const QSizeF logical(logicalWidth, logicalWidth * target.height() / target.width());
    QChart *c = chart();
    // A hidden graph keeps the layout of its last picture until it is shown: laying it out
    // back at its own size after every picture would cost as much as the picture's layout,
    // for nothing anybody sees. Its own size still rules its ticks meanwhile.
    const QRectF oldGeometry = m_eigeneGeometrie ? *m_eigeneGeometrie : c->geometry();
    c->setGeometry(QRectF(QPointF(0, 0), logical));
    layoutTicks(logical);
    if (c->layout())
        c->layout()->activate();
    // The legend lays out its entries on a posted request, which a picture taken without the
    // event loop would miss when the chart's size did not change.
    if (QGraphicsLayout *legende = c->legend()->layout())
        legende->activate();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(target, fromWindowsColor(m_backColor));
    scene()->render(&painter, target, QRectF(QPointF(0, 0), logical), Qt::IgnoreAspectRatio);
    painter.restore();
    m_eigeneGeometrie = oldGeometry;
    if (isVisible())
        eigeneGeometrieHerstellen();
    else
        layoutTicks(eigeneGroesse());
}

QImage Graph::toImage(QSize size)
{
    const QSize s = size.isValid() && !size.isEmpty() ? size : bitmapSize();
    QImage image(s, QImage::Format_RGB32);
    image.fill(fromWindowsColor(m_backColor));
    QPainter painter(&image);
    renderTo(painter, QRectF(QPointF(0, 0), QSizeF(s)));
    return image;
}

std::optional<Graph::SaveError> Graph::saveBitmap(const QString &fileName)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!toImage().save(&buffer, "BMP"))
            return SaveError{-1, QStringLiteral("Das Diagramm kann nicht als Bitmap "
                                                "umgewandelt werden.")};
    }
    QSaveFile file(fileName);
    const auto failure = [&](int systemError) {
        const int number = systemError != 0 ? systemError : int(file.error());
        return SaveError{number, QStringLiteral("Die Bitmap-Datei \"%1\" kann nicht "
                                                "geschrieben werden: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())};
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(errno);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int e = errno;
        file.cancelWriting();
        return failure(e);
    }
    errno = 0;
    if (!file.commit())
        return failure(errno);
    return std::nullopt;
}

qint16 Graph::windowsPaperCode(const QPageSize &pageSize)
{
    for (qint16 code : {1, 3, 5, 8, 9, 11, 13})
        if (pageSizeFromWindowsCode(code).id() == pageSize.id())
            return code;
    return 0;
}

void Graph::applyPrintSettings(QPrinter &printer) const
{
    const QPageSize pageSize = pageSizeFromWindowsCode(m_print.paperSize);
    if (pageSize.isValid())
        printer.setPageSize(pageSize);
    printer.setPageOrientation(m_print.orientation == 2 ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait);
}

bool Graph::print(QPrinter &printer)
{
    applyPrintSettings(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    printPage(printer, painter);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

void Graph::printPage(QPrinter &printer, QPainter &painter)
{
    const QRectF page(QPointF(0, 0),
                      QSizeF(printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    QRectF target = page;
    if (!m_print.fitToPage) {
        QSizeF s = QSizeF(bitmapSize());
        s.scale(page.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(0, 0), s);
    }
    // Laid out at a width where the smallest text (the axis labels) comes to at least
    // kMindestDruckPunkte on paper: a point of text takes dpi/72 pixels of the layout, and
    // the layout's width becomes the page's.
    const double breiteZoll = target.width() / printer.resolution();
    const double kleinste = std::max(1.0, graphFont().pointSizeF());
    const QScreen *bildschirm = QGuiApplication::primaryScreen();
    const double dpi = bildschirm ? bildschirm->logicalDotsPerInchY() : 96.0;
    renderTo(painter, target, kleinste * dpi * breiteZoll / kMindestDruckPunkte);
}

void Graph::resizeEvent(QResizeEvent *event)
{
    // The view sets the chart to its new size.
    m_eigeneGeometrie.reset();
    QChartView::resizeEvent(event);
    layoutTicks(chart()->size());
}

void Graph::showEvent(QShowEvent *event)
{
    m_everShown = true;
    eigeneGeometrieHerstellen();
    QChartView::showEvent(event);
}
