#include "Glyphensatz.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QTextLayout>

#include <cmath>

namespace {
// Where the text engine puts a point: on its grid of 1/64 pixel, cut towards zero.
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
    if (const Satz *s = satz(text))
        return s->breite / 64.0;
    return QFontMetricsF(m_font, m_geraet).horizontalAdvance(text);
}

void Glyphensatz::zeichnen(QPainter &p, const QPointF &grundlinie, const QString &text)
{
    const Satz *s = satz(text);
    if (!s) {
        p.drawText(grundlinie, text);
        return;
    }
    const QPointF ursprung(raster(grundlinie.x()), raster(grundlinie.y()));
    for (const QGlyphRun &lauf : s->laeufe)
        p.drawGlyphRun(ursprung, lauf);
}

bool Glyphensatz::ziffern(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

const Glyphensatz::Satz *Glyphensatz::satz(const QString &text)
{
    if (ziffern(text) && ziffernPruefen()) {
        QList<quint32> glyphen;
        QList<QPointF> orte;
        glyphen.reserve(text.size());
        orte.reserve(text.size());
        int x = 0;
        for (QChar c : text) {
            const Satz &ziffer = m_ziffern->at(c.unicode() - u'0');
            glyphen.append(ziffer.laeufe.first().glyphIndexes().first());
            orte.append(QPointF(x / 64.0, 0));
            x += ziffer.breite;
        }
        QGlyphRun lauf;
        lauf.setRawFont(m_ziffern->first().laeufe.first().rawFont());
        lauf.setGlyphIndexes(glyphen);
        lauf.setPositions(orte);
        m_zahl.laeufe = {lauf};
        m_zahl.breite = x;
        return &m_zahl;
    }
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
    if (text.isEmpty())
        return Satz{};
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
    for (QGlyphRun lauf : layout.glyphRuns()) {
        QList<QPointF> orte = lauf.positions();
        for (QPointF &o : orte)
            o -= ursprung;
        lauf.setPositions(orte);
        s.laeufe.append(lauf);
    }
    s.breite = vierundsechzigstel(QFontMetricsF(m_font, m_geraet).horizontalAdvance(text));
    return s;
}

bool Glyphensatz::ziffernPruefen()
{
    if (m_ziffern)
        return !m_ziffern->isEmpty();
    m_ziffern = QList<Satz>();
    QList<Satz> ziffern;
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        const std::optional<Satz> s = setzen(QString(QChar(c)));
        if (!s || s->laeufe.size() != 1 || s->laeufe.first().glyphIndexes().size() != 1 ||
            s->laeufe.first().positions().first() != QPointF(0, 0))
            return false;
        ziffern.append(*s);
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
    const QGlyphRun &lauf = s->laeufe.first();
    if (lauf.rawFont() != ziffern.first().laeufe.first().rawFont() ||
        lauf.glyphIndexes().size() != paare.size())
        return false;
    int x = 0;
    for (qsizetype i = 0; i < paare.size(); ++i) {
        const Satz &ziffer = ziffern.at(paare.at(i).unicode() - u'0');
        if (lauf.glyphIndexes().at(i) != ziffer.laeufe.first().glyphIndexes().first() ||
            vierundsechzigstel(lauf.positions().at(i).x()) != x || lauf.positions().at(i).y() != 0)
            return false;
        x += ziffer.breite;
    }
    if (x != s->breite)
        return false;
    m_ziffern = ziffern;
    return true;
}
