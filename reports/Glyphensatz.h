#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <optional>
#include <utility>

class QPaintDevice;
class QPainter;

// The many short texts of one font in a long list (the values of a report), laid out once
// and drawn together as glyph runs where QPainter::drawText would shape and draw every text
// on its own. Glyphs and positions are those drawText gives: each distinct text is laid out
// by QTextLayout once; numbers, all different, are put together from their digits, as long
// as the font neither kerns nor joins two digits. A text with blanks or control characters
// is left to drawText.
class Glyphensatz {
public:
    Glyphensatz(const QFont &font, const QPaintDevice *geraet);

    // The text's advance, as QFontMetricsF::horizontalAdvance() gives it.
    double breite(const QString &text);
    // Draws the text as QPainter::drawText(grundlinie, text) does, together with the texts
    // before it: they go out as one glyph run (one per font) in ausgeben(), which is due
    // before the painter's pen changes or anything else is drawn.
    void zeichnen(QPainter &p, const QPointF &grundlinie, const QString &text);
    // The same for the text ending at ende: drawn from ende.x() - breite(text) on.
    void zeichnenBis(QPainter &p, const QPointF &ende, const QString &text);
    // Draws what was noted since the last time, with the painter's pen.
    void ausgeben(QPainter &p);

private:
    struct Lauf {
        QRawFont font;
        QList<quint32> glyphen;
        QList<QPointF> orte;
    };
    struct Satz {
        QList<Lauf> laeufe; // relative to the start of the baseline
        int breite = 0;     // in 1/64 pixel, as the text engine adds it up
    };
    void anfuegen(QPainter &p, const QPointF &punkt, const QString &text, bool bisPunkt);
    const Satz *satz(const QString &text);
    std::optional<Satz> setzen(const QString &text) const;
    bool ziffernPruefen();
    int ziffernBreite(const QString &text) const;
    static bool ziffern(const QString &text);
    Lauf &offenerLauf(const QRawFont &font);

    QFont m_font;
    const QPaintDevice *m_geraet;
    QHash<QString, Satz> m_saetze;
    // The digits 0 to 9 on their own (glyph and advance), for the numbers; unset until
    // checked, empty when numbers cannot be put together from them.
    std::optional<QList<std::pair<quint32, int>>> m_ziffern;
    QRawFont m_ziffernFont;
    QList<Lauf> m_offen; // drawn, not yet out; where they go on the page
};
