#include "EscFilter.h"

#include "EscState.h"

#include <QKeyEvent>

bool EscFilter::eventFilter(QObject *watched, QEvent *event)
{
    // The release of a key held while the focus leaves the program goes to another program;
    // without this Esc would count as down for ever and stop every later loop at once.
    if (event->type() == QEvent::ApplicationDeactivate) {
        EscState::instance().release();
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                EscState::instance().press();
            else
                EscState::instance().release();
        }
    }
    return QObject::eventFilter(watched, event);
}
