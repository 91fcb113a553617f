#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QPaintDevice;
class QPainter;
class QPointF;

// The many short texts of one font in a long list (the values of a report), laid out once
// and drawn as glyph runs where QPainter::drawText would shape every text again. Glyphs and
// positions are those drawText gives: each distinct text is laid out by QTextLayout once;
// numbers, all different, are put together from their digits, as long as the font neither
// kerns nor joins two digits. A text with blanks or control characters is left to drawText.
class Glyphensatz {
public:
    Glyphensatz(const QFont &font, const QPaintDevice *geraet);

    // The text's advance, as QFontMetricsF::horizontalAdvance() gives it.
    double breite(const QString &text);
    // Draws the text as QPainter::drawText(grundlinie, text) does.
    void zeichnen(QPainter &p, const QPointF &grundlinie, const QString &text);

private:
    struct Satz {
        QList<QGlyphRun> laeufe; // relative to the start of the baseline
        int breite = 0;          // in 1/64 pixel, as the text engine adds it up
    };
    const Satz *satz(const QString &text);
    std::optional<Satz> setzen(const QString &text) const;
    bool ziffernPruefen();
    static bool ziffern(const QString &text);

    QFont m_font;
    const QPaintDevice *m_geraet;
    QHash<QString, Satz> m_saetze;
    // The digits 0 to 9 on their own, for the numbers; unset until checked, empty when they
    // cannot be put together.
    std::optional<QList<Satz>> m_ziffern;
    Satz m_zahl; // the number put together last
};
