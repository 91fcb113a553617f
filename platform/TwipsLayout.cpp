#include "TwipsLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr double kTwipsPerPx = 15.0;
// The widest gap kept between a control and the one it pushes to the right.
constexpr int kGapPx = 8;

QSize lineEditNeeds(const QLineEdit *e, const QString &text)
{
    // As QLineEdit measures itself: 2 px inner margin a side, 1 px above and below, room
    // for the cursor, then the frame the style draws.
    const QFontMetrics fm = e->fontMetrics();
    const QMargins tm = e->textMargins();
    const int w = fm.horizontalAdvance(text) + 2 * 2 + 1 + tm.left() + tm.right();
    const int h = std::max(fm.height(), 14) + 2 * 1 + tm.top() + tm.bottom();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), e);
}
} // namespace

QRect TwipsLayout::twips(int left, int top, int width, int height)
{
    const auto px = [](int t) { return static_cast<int>(std::lround(t / kTwipsPerPx)); };
    return QRect(px(left), px(top), px(width), px(height));
}

void TwipsLayout::add(QWidget *control, const QRect &designTwips, const QString &sample)
{
    m_items.append(
        {control,
         twips(designTwips.x(), designTwips.y(), designTwips.width(), designTwips.height()),
         sample});
}

QSize TwipsLayout::needed(const QWidget *control, const QString &sample)
{
    if (auto *e = qobject_cast<const QLineEdit *>(control)) {
        const QString longer = e->fontMetrics().horizontalAdvance(sample) >
                                       e->fontMetrics().horizontalAdvance(e->displayText())
                                   ? sample
                                   : e->displayText();
        return lineEditNeeds(e, longer);
    }
    if (auto *l = qobject_cast<const QLabel *>(control)) {
        if (!l->pixmap().isNull() || l->wordWrap())
            return QSize();
        QSize hint = l->sizeHint();
        const int extra = l->fontMetrics().horizontalAdvance(sample) -
                          l->fontMetrics().horizontalAdvance(l->text());
        hint.rwidth() += std::max(0, extra);
        return hint;
    }
    if (qobject_cast<const QAbstractButton *>(control))
        return control->sizeHint();
    return QSize();
}

QSize TwipsLayout::apply(const QSize &formTwips)
{
    const QRect form = twips(0, 0, formTwips.width(), formTwips.height());
    QList<QSize> need;
    double ky = 1.0;
    for (const Item &it : std::as_const(m_items)) {
        need.append(needed(it.control, it.sample));
        if (it.design.height() > 0)
            ky = std::max(ky, double(need.last().height()) / it.design.height());
    }
    const auto scaledY = [ky](int y) { return static_cast<int>(std::ceil(y * ky)); };

    // Columns from left to right: controls with the same design left move together.
    QList<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_items.at(a).design.left() < m_items.at(b).design.left();
    });
    QList<QRect> placed(m_items.size());
    for (qsizetype i = 0; i < order.size();) {
        const int columnLeft = m_items.at(order.at(i)).design.left();
        qsizetype end = i;
        while (end < order.size() && m_items.at(order.at(end)).design.left() == columnLeft)
            ++end;
        int left = columnLeft;
        for (qsizetype k = i; k < end; ++k) {
            const QRect &c = m_items.at(order.at(k)).design;
            for (qsizetype j = 0; j < i; ++j) {
                const QRect &d = m_items.at(order.at(j)).design;
                const bool sameRow = d.top() <= c.bottom() && c.top() <= d.bottom();
                const int gap = c.left() - (d.right() + 1);
                if (sameRow && gap >= 0)
                    left =
                        std::max(left, placed.at(order.at(j)).right() + 1 + std::min(gap, kGapPx));
            }
        }
        for (qsizetype k = i; k < end; ++k) {
            const int n = order.at(k);
            const Item &it = m_items.at(n);
            const int width = std::max(it.design.width(), need.at(n).width());
            placed[n] = QRect(left, scaledY(it.design.top()), width,
                              std::max(scaledY(it.design.height()), need.at(n).height()));
        }
        i = end;
    }

    int designRight = 0, right = 0, bottom = 0;
    for (qsizetype n = 0; n < m_items.size(); ++n) {
        m_items.at(n).control->setGeometry(placed.at(n));
        designRight = std::max(designRight, m_items.at(n).design.right() + 1);
        right = std::max(right, placed.at(n).right() + 1);
        bottom = std::max(bottom, placed.at(n).bottom() + 1);
    }
    const int margin = std::max(0, form.width() - designRight);
    return QSize(std::max(form.width(), right + margin), std::max(scaledY(form.height()), bottom));
}

int TwipsLayout::captionWidth(const QWidget *window)
{
    // Window managers draw captions mostly in bold, beside an icon and three buttons that
    // are about as wide as the title bar is high.
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return fm.horizontalAdvance(window->windowTitle()) + 4 * std::max(bar, fm.height()) + 24;
}
