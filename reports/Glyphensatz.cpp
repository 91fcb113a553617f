#include "Glyphensatz.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {
// Where the text engine puts the start of a text: on its grid of 1/64 pixel, cut towards
// zero (its fixed-point numbers). The glyphs follow at whole 1/64 from there.
double raster(double v)
{
    return std::trunc(v * 64) / 64;
}

int vierundsechzigstel(double v)
{
    return int(std::lround(v * 64));
}
} // namespace

Glyphensatz::Glyphensatz(const QFont &font, const QPaintDevice *geraet)
    : m_font(font), m_geraet(geraet)
{
}

double Glyphensatz::breite(const QString &text)
{
    if (ziffern(text) && ziffernPruefen())
        return ziffernBreite(text) / 64.0;
    if (const Satz *s = satz(text))
        return s->breite / 64.0;
    return QFontMetricsF(m_font, m_geraet).horizontalAdvance(text);
}

void Glyphensatz::zeichnen(QPainter &p, const QPointF &grundlinie, const QString &text)
{
    anfuegen(p, grundlinie, text, false);
}

void Glyphensatz::zeichnenBis(QPainter &p, const QPointF &ende, const QString &text)
{
    anfuegen(p, ende, text, true);
}

void Glyphensatz::anfuegen(QPainter &p, const QPointF &punkt, const QString &text, bool bisPunkt)
{
    if (text.isEmpty())
        return;
    if (ziffern(text) && ziffernPruefen()) {
        double x = raster(bisPunkt ? punkt.x() - ziffernBreite(text) / 64.0 : punkt.x());
        const double y = raster(punkt.y());
        Lauf &l = offenerLauf(m_ziffernFont);
        for (QChar c : text) {
            const auto &[glyph, vorschub] = m_ziffern->at(c.unicode() - u'0');
            l.glyphen.append(glyph);
            l.orte.append(QPointF(x, y));
            x += vorschub / 64.0;
        }
        return;
    }
    const Satz *s = satz(text);
    if (!s) {
        const double breite =
            bisPunkt ? QFontMetricsF(m_font, m_geraet).horizontalAdvance(text) : 0.0;
        ausgeben(p);
        p.setFont(m_font);
        p.drawText(QPointF(punkt.x() - breite, punkt.y()), text);
        return;
    }
    const QPointF ursprung(raster(bisPunkt ? punkt.x() - s->breite / 64.0 : punkt.x()),
                           raster(punkt.y()));
    for (const Lauf &teil : s->laeufe) {
        Lauf &l = offenerLauf(teil.font);
        l.glyphen.append(teil.glyphen);
        for (const QPointF &o : teil.orte)
            l.orte.append(ursprung + o);
    }
}

void Glyphensatz::ausgeben(QPainter &p)
{
    for (Lauf &l : m_offen) {
        QGlyphRun lauf;
        lauf.setRawFont(l.font);
        lauf.setGlyphIndexes(l.glyphen);
        lauf.setPositions(l.orte);
        p.drawGlyphRun(QPointF(0, 0), lauf);
    }
    m_offen.clear();
}

// Glyphs of another font than the last start a run of their own, so they keep their order.
Glyphensatz::Lauf &Glyphensatz::offenerLauf(const QRawFont &font)
{
    if (m_offen.isEmpty() || m_offen.last().font != font)
        m_offen.append(Lauf{font, {}, {}});
    return m_offen.last();
}

int Glyphensatz::ziffernBreite(const QString &text) const
{
    int breite = 0;
    for (QChar c : text)
        breite += m_ziffern->at(c.unicode() - u'0').second;
    return breite;
}

bool Glyphensatz::ziffern(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

const Glyphensatz::Satz *Glyphensatz::satz(const QString &text)
{
    auto it = m_saetze.constFind(text);
    if (it != m_saetze.cend())
        return &*it;
    for (QChar c : text)
        if (c.isSpace() || c.isSurrogate() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return nullptr;
    const std::optional<Satz> neu = setzen(text);
    if (!neu)
        return nullptr;
    return &*m_saetze.insert(text, *neu);
}

std::optional<Glyphensatz::Satz> Glyphensatz::setzen(const QString &text) const
{
    QTextLayout layout(text, m_font, m_geraet);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine zeile = layout.createLine();
    if (!zeile.isValid()) {
        layout.endLayout();
        return std::nullopt;
    }
    zeile.setLineWidth(1e6);
    layout.endLayout();
    const QPointF ursprung(zeile.x(), zeile.y() + zeile.ascent());
    Satz s;
    for (const QGlyphRun &lauf : layout.glyphRuns()) {
        Lauf l{lauf.rawFont(), lauf.glyphIndexes(), lauf.positions()};
        for (QPointF &o : l.orte)
            o -= ursprung;
        s.laeufe.append(l);
    }
    s.breite = vierundsechzigstel(QFontMetricsF(m_font, m_geraet).horizontalAdvance(text));
    return s;
}

bool Glyphensatz::ziffernPruefen()
{
    if (m_ziffern)
        return !m_ziffern->isEmpty();
    m_ziffern = QList<std::pair<quint32, int>>();
    QList<std::pair<quint32, int>> ziffern;
    QRawFont font;
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        const std::optional<Satz> s = setzen(QString(QChar(c)));
        if (!s || s->laeufe.size() != 1 || s->laeufe.first().glyphen.size() != 1 ||
            s->laeufe.first().orte.first() != QPointF(0, 0) ||
            (c > u'0' && s->laeufe.first().font != font))
            return false;
        font = s->laeufe.first().font;
        ziffern.append({s->laeufe.first().glyphen.first(), s->breite});
    }
    // Every pair of digits once in one text: laid out together, the digits must sit where
    // they sit put together one by one.
    QString paare;
    for (char16_t a = u'0'; a <= u'9'; ++a)
        for (char16_t b = u'0'; b <= u'9'; ++b) {
            paare += QChar(a);
            paare += QChar(b);
        }
    const std::optional<Satz> s = setzen(paare);
    if (!s || s->laeufe.size() != 1)
        return false;
    const Lauf &lauf = s->laeufe.first();
    if (lauf.font != font || lauf.glyphen.size() != paare.size())
        return false;
    int x = 0;
    for (qsizetype i = 0; i < paare.size(); ++i) {
        const auto &[glyph, vorschub] = ziffern.at(paare.at(i).unicode() - u'0');
        if (lauf.glyphen.at(i) != glyph || vierundsechzigstel(lauf.orte.at(i).x()) != x ||
            lauf.orte.at(i).y() != 0)
            return false;
        x += vorschub;
    }
    if (x != s->breite)
        return false;
    m_ziffern = ziffern;
    m_ziffernFont = font;
    return true;
}
