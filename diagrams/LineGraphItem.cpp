#include "LineGraphItem.h"

#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

LineGraphItem::LineGraphItem(QChart *chart, QLineSeries *line, QValueAxis *xAxis, QValueAxis *yAxis)
    : QGraphicsObject(chart), m_chart(chart), m_line(line), m_xAxis(xAxis), m_yAxis(yAxis)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // The line stays within the plot area, which stays within the chart.
    connect(chart, &QGraphicsWidget::geometryChanged, this, [this] { prepareGeometryChange(); });
}

QRectF LineGraphItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_chart->size());
}

void LineGraphItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QList<QPointF> punkte = m_line->points();
    const QRectF flaeche = m_chart->plotArea();
    if (punkte.size() < 2 || flaeche.isEmpty() || !m_line->isVisible())
        return;
    const double minX = m_xAxis->min(), maxX = m_xAxis->max();
    const double minY = m_yAxis->min(), maxY = m_yAxis->max();
    if (!(maxX > minX) || !(maxY > minY))
        return;

    // The chart's mapping of a value to the plot area, operation for operation, so the same
    // pixels come out.
    const double w = flaeche.width(), h = flaeche.height();
    const double deltaX = w / (maxX - minX);
    const double deltaY = h / (maxY - minY);
    std::vector<QPointF> bild(size_t(punkte.size()));
    for (qsizetype i = 0; i < punkte.size(); ++i) {
        double x = (punkte.at(i).x() - minX) * deltaX;
        double y = (punkte.at(i).y() - minY) * -deltaY + h;
        if (std::isnan(x))
            x = 0;
        if (std::isnan(y))
            y = 0;
        bild[size_t(i)] = QPointF(x, y);
    }

    // Clipped to the plot area, half a pixel wider where its edges fall between pixels, so
    // that a line along an edge stays whole.
    const QPointF pos = flaeche.topLeft();
    QRectF clip(QPointF(0, 0), flaeche.size());
    const double x1 = pos.x() - int(pos.x());
    const double y1 = pos.y() - int(pos.y());
    const double x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
    const double y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
    clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));

    const QPen pen = m_line->pen();
    painter->save();
    painter->translate(pos);
    painter->setPen(pen);
    painter->setClipRect(clip);
    painter->setBrush(Qt::NoBrush);
    if (m_band && pen.style() == Qt::SolidLine && bandZeichnen(painter, bild, clip, pen)) {
        painter->restore();
        return;
    }
    // A pen of at most one pixel on the raster engine draws each line on its own however the
    // lines are handed over: all in one call then, which spares the set-up per segment.
    // Wider pens and other engines join lines handed over together, so they get them one by
    // one as before.
    const QTransform &t = painter->deviceTransform();
    const bool einzeln = pen.style() != Qt::SolidLine ||
                         painter->paintEngine()->type() != QPaintEngine::Raster ||
                         t.type() > QTransform::TxScale ||
                         pen.widthF() * std::max(std::abs(t.m11()), std::abs(t.m22())) > 1.0;
    if (einzeln) {
        for (size_t i = 1; i < bild.size(); ++i)
            painter->drawLine(bild[i - 1], bild[i]);
    } else {
        std::vector<QLineF> linien;
        linien.reserve(bild.size() - 1);
        for (size_t i = 1; i < bild.size(); ++i)
            linien.emplace_back(bild[i - 1], bild[i]);
        painter->drawLines(linien.data(), int(linien.size()));
    }
    painter->restore();
}

void LineGraphItem::setBand(bool band)
{
    if (band == m_band)
        return;
    m_band = band;
    update();
}

bool LineGraphItem::bandZeichnen(QPainter *painter, const std::vector<QPointF> &bild,
                                 const QRectF &clip, const QPen &pen)
{
    const QTransform t = painter->deviceTransform();
    if (painter->paintEngine()->type() != QPaintEngine::Raster ||
        t.type() > QTransform::TxTranslate || pen.widthF() > 1.0)
        return false;
    // Device pixels from here: the columns and rows are whole pixels.
    const double dx = t.dx(), dy = t.dy();
    const QRectF geraet = clip.translated(dx, dy);
    const int c0 = int(std::floor(geraet.left())), c1 = int(std::ceil(geraet.right()));
    const int z0 = int(std::floor(geraet.top())), z1 = int(std::ceil(geraet.bottom()));
    if (c1 <= c0 || z1 <= z0)
        return true;

    // Four places across each pixel column; at each the rows the line covers there, from the
    // highest to the lowest. Each segment counts as the pen draws it: half the pen's width to
    // either side, across its direction.
    constexpr int kProben = 4;
    const double halb = std::max(pen.widthF(), 1.0) / 2;
    const double inf = std::numeric_limits<double>::infinity();
    const size_t proben = size_t(c1 - c0) * kProben;
    std::vector<double> oben(proben, inf), unten(proben, -inf);
    const auto probeX = [&](qint64 s) { return c0 + (double(s) + 0.5) / kProben; };
    for (size_t i = 1; i < bild.size(); ++i) {
        QPointF a = bild[i - 1] + QPointF(dx - c0, dy - z0),
                b = bild[i] + QPointF(dx - c0, dy - z0);
        if (a.x() > b.x())
            std::swap(a, b);
        const double laenge = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double hx = laenge > 0 ? halb * std::abs(b.y() - a.y()) / laenge : halb;
        const double hy = laenge > 0 ? halb * (b.x() - a.x()) / laenge : halb;
        const double steigung = b.x() > a.x() ? (b.y() - a.y()) / (b.x() - a.x()) : 0;
        const auto yBei = [&](double x) {
            return b.x() > a.x() ? a.y() + (std::clamp(x, a.x(), b.x()) - a.x()) * steigung : a.y();
        };
        const double von = std::max((a.x() - hx) * kProben - 0.5, -1.0);
        const double bis = std::min((b.x() + hx) * kProben - 0.5, double(proben));
        for (qint64 s = qint64(std::ceil(von)); s <= qint64(std::floor(bis)); ++s) {
            if (s < 0 || size_t(s) >= proben)
                continue;
            const double x = probeX(s) - c0;
            const double y0 = yBei(x - hx), y1 = yBei(x + hx);
            double lo = std::min(y0, y1), hi = std::max(y0, y1);
            if (!(b.x() > a.x())) {
                lo = std::min(a.y(), b.y());
                hi = std::max(a.y(), b.y());
            }
            oben[size_t(s)] = std::min(oben[size_t(s)], lo - hy);
            unten[size_t(s)] = std::max(unten[size_t(s)], hi + hy);
        }
    }

    // Each pixel shaded by how much of it the line covers at the four places: its edges look
    // as antialiased as the stroked line's, and nothing is stroked.
    QImage bandBild(c1 - c0, z1 - z0, QImage::Format_ARGB32_Premultiplied);
    if (bandBild.isNull())
        return false;
    bandBild.fill(Qt::transparent);
    QRgb deckung[256];
    const QColor farbe = pen.color();
    for (int a = 0; a < 256; ++a)
        deckung[a] = qPremultiply(
            qRgba(farbe.red(), farbe.green(), farbe.blue(), qRound(farbe.alpha() * a / 255.0)));
    const qsizetype zeilenLaenge = bandBild.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *const pixel = reinterpret_cast<QRgb *>(bandBild.bits());
    const double zeilen = z1 - z0;
    for (int c = 0; c < c1 - c0; ++c) {
        const double *yo = &oben[size_t(c) * kProben];
        const double *yu = &unten[size_t(c) * kProben];
        double minO = inf, maxO = -inf, minU = inf, maxU = -inf;
        bool ganz = true;
        for (int p = 0; p < kProben; ++p) {
            if (!(yo[p] <= yu[p])) {
                ganz = false;
                continue;
            }
            minO = std::min(minO, yo[p]);
            maxO = std::max(maxO, yo[p]);
            minU = std::min(minU, yu[p]);
            maxU = std::max(maxU, yu[p]);
        }
        if (!(minO < maxU))
            continue;
        const int r0 = int(std::clamp(std::floor(minO), 0.0, zeilen));
        const int r1 = int(std::clamp(std::ceil(maxU), 0.0, zeilen));
        // Rows covered whole at all four places need no look at the edges.
        const int vollVon = ganz ? std::max(r0, int(std::clamp(std::ceil(maxO), 0.0, zeilen))) : r1;
        const int vollBis =
            ganz ? std::min(r1, int(std::clamp(std::floor(minU), 0.0, zeilen))) : r1;
        QRgb *spalte = pixel + c;
        for (int r = r0; r < r1; ++r) {
            if (r == vollVon && vollBis > vollVon) {
                for (; r < vollBis; ++r)
                    spalte[qsizetype(r) * zeilenLaenge] = deckung[255];
                if (r >= r1)
                    break;
            }
            double anteil = 0;
            for (int p = 0; p < kProben; ++p)
                if (yo[p] <= yu[p])
                    anteil +=
                        std::clamp(std::min(r + 1.0, yu[p]) - std::max(double(r), yo[p]), 0.0, 1.0);
            spalte[qsizetype(r) * zeilenLaenge] =
                deckung[qBound(0, qRound(anteil * (255.0 / kProben)), 255)];
        }
    }
    painter->translate(-dx, -dy);
    painter->drawImage(QPointF(c0, z0), bandBild);
    return true;
}
