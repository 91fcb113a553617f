#include "EscFilter.h"

#include "EscState.h"

#include <QKeyEvent>

bool EscFilter::eventFilter(QObject *watched, QEvent *event)
{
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
