#include "Kontexthilfe.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {
int eigenesThema(const QObject *o)
{
    return o ? o->property("helpTopic").toInt() : 0;
}
} // namespace

Kontexthilfe::Kontexthilfe(std::function<void(int)> zeigen, QObject *parent)
    : QObject(parent), m_zeigen(std::move(zeigen))
{
}

void Kontexthilfe::addKontext(QWidget *widget)
{
    m_kontext.append(widget);
}

void Kontexthilfe::ausnehmen(QWidget *window)
{
    m_ausgenommen.append(window);
}

int Kontexthilfe::thema(const QObject *object)
{
    // An open menu: the entry under the mouse or the keyboard, else the menu's own entry;
    // a submenu falls back to the menus above it.
    for (auto *menu = qobject_cast<const QMenu *>(object); menu;) {
        if (const int t = eigenesThema(menu->activeAction()); t > 0)
            return t;
        if (const int t = eigenesThema(menu->menuAction()); t > 0)
            return t;
        menu = qobject_cast<const QMenu *>(menu->parent());
    }
    for (const QObject *o = object; o; o = o->parent())
        if (const int t = eigenesThema(o); t > 0)
            return t;
    return 0;
}

int Kontexthilfe::themaBeiF1(const QObject *object) const
{
    if (const int t = thema(object); t > 0)
        return t;
    for (const QPointer<QWidget> &w : m_kontext)
        if (w && w->isVisible())
            if (const int t = eigenesThema(w); t > 0)
                return t;
    return 0;
}

bool Kontexthilfe::istF1(const QEvent *event) const
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *k = static_cast<const QKeyEvent *>(event);
    return k->key() == Qt::Key_F1 && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool Kontexthilfe::eventFilter(QObject *watched, QEvent *event)
{
    // Key events reach the window first and then the focused control: act at the control.
    if (!istF1(event) || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    // The help window takes F1 for nothing, so that no menu entry of another window does.
    for (const QPointer<QWidget> &w : m_ausgenommen)
        if (w && (widget == w || w->isAncestorOf(widget))) {
            event->accept();
            return true;
        }
    const int t = themaBeiF1(widget);
    if (t == 0 && QApplication::activeModalWidget())
        return false;
    // Claim the key before a shortcut of the menus does; act on the key press that follows.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        // A menu that was open closes, as it does when a window opens from it.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_zeigen(t);
    }
    return true;
}
