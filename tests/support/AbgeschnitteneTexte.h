#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTitleBar>
#include <QWidget>

// Texts that their control cuts off at its font: every visible label, push button, group box
// title, line edit and combo box entry below `root` whose text is wider or taller than the
// room the control gives it. Each finding names the control, its text and the room.
namespace AbgeschnitteneTexte {

inline QString shown(const QString &text)
{
    // "&x" shows x underlined, "&&" one ampersand.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

inline QString finding(const QWidget *w, const QString &text, const QSize &need, const QRect &room)
{
    return QStringLiteral("%1 \"%2\": needs %3x%4 px, has %5x%6")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName(),
             text)
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// Room for the text inside a line edit, as QLineEdit lays it out (2 px margin a side).
inline QRect lineEditRoom(const QLineEdit *e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.marginsRemoved(m).adjusted(2, 1, -2, -1);
}

inline QStringList check(const QWidget *w)
{
    QStringList out;
    const QFontMetrics fm = w->fontMetrics();
    const auto fits = [&](const QString &text, const QRect &room) {
        const QSize need(fm.horizontalAdvance(text), fm.height());
        if (need.width() > room.width() || need.height() > room.height())
            out << finding(w, text, need, room);
    };
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return out;
        const QRect room =
            l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                out << finding(l, l->text(), QSize(l->width(), need), l->rect());
            return out;
        }
        const QString text = l->buddy() ? shown(l->text()) : l->text();
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            fits(line, room);
        const int height = fm.lineSpacing() * int(lines.size() - 1) + fm.height();
        if (lines.size() > 1 && height > room.height())
            out << finding(l, text, QSize(room.width(), height), room);
    } else if (auto *b = qobject_cast<const QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        if (b->isDefault() || b->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        fits(shown(b->text()), contents);
    } else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = g->alignment();
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The label's rectangle may reach beyond the box; what shows is inside it.
        fits(shown(g->title()), label.intersected(g->rect()));
    } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        if (!e->text().isEmpty())
            fits(e->displayText(), lineEditRoom(e));
    } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i)
            fits(c->itemText(i), field);
    }
    return out;
}

inline QStringList in(const QWidget *root)
{
    QStringList out = check(root);
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisibleTo(root) && !w->isWindow())
            out << check(w);
    }
    return out;
}

// The caption of a child window in its title bar.
inline QStringList mdiCaption(const QMdiSubWindow *w)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.text = w->windowTitle();
    opt.icon = w->windowIcon();
    opt.titleBarFlags = w->windowFlags();
    opt.titleBarState = int(w->windowState());
    opt.subControls = QStyle::SC_All;
    opt.rect = QRect(0, 0, w->width(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w));
    const QRect label =
        w->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, w);
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    const QSize need(fm.horizontalAdvance(w->windowTitle()), fm.height());
    if (need.width() > label.width() || need.height() > label.height())
        return {finding(w, w->windowTitle(), need, label)};
    return {};
}

// The width a window needs for its caption to show whole in a title bar: the caption in
// bold (as most window managers draw it) beside an icon and three buttons, each about a
// title bar high.
inline int captionRoom(const QWidget *window)
{
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int bar = fm.height() + 8;
    return fm.horizontalAdvance(window->windowTitle()) + 4 * bar + 16;
}

// The application's font for the lifetime of this object, as a desktop would set it.
class Schrift {
public:
    explicit Schrift(const QFont &font) : m_before(QApplication::font())
    {
        QApplication::setFont(font);
    }
    ~Schrift() { QApplication::setFont(m_before); }
    Schrift(const Schrift &) = delete;
    Schrift &operator=(const Schrift &) = delete;

private:
    QFont m_before;
};

// Saves a window as the user sees it, to $QUIRA_TEST_PNG/<name>.png when that is set.
inline void savePng(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUIRA_TEST_PNG");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace AbgeschnitteneTexte
