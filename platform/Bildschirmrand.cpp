#include "Bildschirmrand.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QRect bildschirm(const QWidget *fenster)
{
    const QScreen *s = fenster->screen() ? fenster->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}
} // namespace

Bildschirmrand::Bildschirmrand(QObject *parent, std::function<QRect(const QWidget *)> verfuegbar)
    : QObject(parent), m_verfuegbar(verfuegbar ? std::move(verfuegbar) : bildschirm)
{
}

QSize Bildschirmrand::platz(const QRect &verfuegbar)
{
    return QSize(qMax(0, verfuegbar.width() - kRahmenBreite),
                 qMax(0, verfuegbar.height() - kRahmenHoehe));
}

QSize Bildschirmrand::begrenzt(const QWidget *fenster, const QSize &wunsch)
{
    const QRect v = bildschirm(fenster);
    return v.isEmpty() ? wunsch : wunsch.boundedTo(platz(v));
}

void Bildschirmrand::einpassen(QWidget *fenster, const QRect &verfuegbar)
{
    if (verfuegbar.isEmpty())
        return;
    const QSize raum = platz(verfuegbar);
    const QSize groesse = fenster->size().boundedTo(raum).expandedTo(fenster->minimumSize());
    if (groesse != fenster->size())
        fenster->resize(groesse);
    // The frame's size where the window has one already, else the allowance for it.
    QSize rahmen = fenster->frameGeometry().size() - fenster->size();
    if (rahmen.width() <= 0 && rahmen.height() <= 0)
        rahmen = QSize(kRahmenBreite, kRahmenHoehe);
    const QSize aussen = groesse + rahmen;
    QPoint pos = fenster->pos();
    if (!fenster->testAttribute(Qt::WA_Moved)) {
        // Centred over the window it belongs to, or on the free area.
        const QWidget *zu = fenster->parentWidget() ? fenster->parentWidget()->window() : nullptr;
        const QRect ueber = zu && zu->isVisible() ? zu->frameGeometry() : verfuegbar;
        pos = ueber.center() - QPoint(aussen.width() / 2, aussen.height() / 2);
    }
    pos.setX(qBound(verfuegbar.left(), pos.x(),
                    qMax(verfuegbar.left(), verfuegbar.right() + 1 - aussen.width())));
    pos.setY(qBound(verfuegbar.top(), pos.y(),
                    qMax(verfuegbar.top(), verfuegbar.bottom() + 1 - aussen.height())));
    if (pos != fenster->pos() || !fenster->testAttribute(Qt::WA_Moved))
        fenster->move(pos);
}

bool Bildschirmrand::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType art = w->windowType();
        // Windows and dialogs; menus, tool tips and the like place themselves. A maximised or
        // full-screen window is the screen's already.
        if (w->isWindow() && (art == Qt::Window || art == Qt::Dialog || art == Qt::Tool) &&
            !(w->windowState() &
              (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            einpassen(w, m_verfuegbar(w));
    }
    return QObject::eventFilter(watched, event);
}
