/*
 * Keeps the sub-window alive on close: the close event is ignored and passed to the handler, if
 * one is set.
 */
#include "ChildWindow.h"

#include <QCloseEvent>

ChildWindow::ChildWindow(const QString &name, const QString &caption, QWidget *parent)
    : QMdiSubWindow(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (m_onClose)
        m_onClose();
}
