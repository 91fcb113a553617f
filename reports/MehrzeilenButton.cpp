/*
 * A push button whose caption wraps: the style paints the bare button, then the caption is drawn
 * into the content rectangle with word wrap and mnemonics, the same flags the size hint measures
 * with.
 */
#include "MehrzeilenButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kRand = 6;
constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
} // namespace

QSize MehrzeilenButton::sizeHint() const
{
    // Wide enough for about fifteen average characters a line, high enough for the lines.
    const int breite = fontMetrics().averageCharWidth() * 15 + 2 * kRand;
    // The caption is laid out at the inner width to find its height; 1000 pixels is only a bound
    // for the measurement.
    const QRect r =
        fontMetrics().boundingRect(QRect(0, 0, breite - 2 * kRand, 1000), kFlags, text());
    return QSize(breite, r.height() + 2 * kRand);
}

QSize MehrzeilenButton::minimumSizeHint() const
{
    return QSize(2 * kRand, fontMetrics().height() + 2 * kRand);
}

void MehrzeilenButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // With the text cleared the style paints the frame without its one-line caption.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    const QRect inhalt = style()
                             ->subElementRect(QStyle::SE_PushButtonContents, &opt, this)
                             .adjusted(kRand / 2, 0, -kRand / 2, 0);
    p.drawItemText(inhalt, kFlags, palette(), isEnabled(), caption, QPalette::ButtonText);
}
