#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// Controls at their design positions in twips (15 to a pixel, as at 96 dpi), grown where the
// desktop's font needs more room than the original's: a control too small for its text gets
// the size the text needs, and the columns to its right move along only as far as needed to
// keep the design's gap. Heights grow all together, so rows stay aligned. Where the design
// size suffices, position and size stay as designed.
class TwipsLayout {
public:
    static QRect twips(int left, int top, int width, int height);

    // `sample`: text the control must show whole besides its own, such as the longest
    // content of a line edit.
    void add(QWidget *control, const QRect &designTwips, const QString &sample = QString());
    // Places the controls and returns the form's inner size: the design size, or more where
    // the controls need it.
    QSize apply(const QSize &formTwips);

    // The size a control needs to show its text, and `sample`, whole at its font.
    static QSize needed(const QWidget *control, const QString &sample = QString());
    // The width a window needs for its caption to show whole in the title bar.
    static int captionWidth(const QWidget *window);

private:
    struct Item {
        QWidget *control;
        QRect design; // pixels
        QString sample;
    };
    QList<Item> m_items;
};
