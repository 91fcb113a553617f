#include "UserControl1.h"

#include "Desktop.h"
#include "DialogService.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

UserControl1::UserControl1(Desktop &desktop, DialogService &dialogs, QWidget *parent)
    : QWidget(parent), m_desktop(desktop), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("UserControl11"));
    setToolTip(QStringLiteral("HOLVAN-SENSIQ Homepage aufrufen!"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QUrl UserControl1::homepage()
{
    return QUrl(QStringLiteral("https://holvan-sensiq.example.com/"));
}

QPixmap UserControl1::logo(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x0b, 0x24, 0x45));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 6, r.height() / 6);

    // A probe's field line as the mark, the name beside it.
    const qreal h = r.height();
    const QRectF mark(r.left() + h * 0.2, r.top() + h * 0.2, h * 0.6, h * 0.6);
    QPainterPath welle;
    welle.moveTo(mark.left(), mark.center().y());
    welle.cubicTo(mark.left() + mark.width() * 0.3, mark.top(), mark.left() + mark.width() * 0.7,
                  mark.bottom(), mark.right(), mark.center().y());
    p.setPen(QPen(QColor(0xff, 0xc8, 0x3c), qMax<qreal>(2, h / 14), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark);
    p.drawPath(welle);

    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPixelSize(qMax(8, int(h * 0.36)));
    const QRectF text(mark.right() + h * 0.15, r.top(), r.right() - mark.right() - h * 0.25, h);
    // Narrower where the logo is small, so the name always fits.
    while (f.pixelSize() > 8 &&
           QFontMetricsF(f).horizontalAdvance(QStringLiteral("HOLVAN-SENSIQ")) > text.width())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("HOLVAN-SENSIQ"));
    return pm;
}

QSize UserControl1::sizeHint() const
{
    return QSize(160, 40);
}

void UserControl1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, logo(size()));
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void UserControl1::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        UserControl_Click();
}

void UserControl1::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        UserControl_Click();
    else
        QWidget::keyPressEvent(event);
}

void UserControl1::UserControl_Click()
{
    if (!m_desktop.openUrl(homepage()))
        m_dialogs.message(QStringLiteral("Die Adresse %1 kann nicht geöffnet werden: Auf diesem "
                                         "Rechner ist kein Webbrowser eingerichtet.")
                              .arg(homepage().toString()),
                          QString(), DialogService::Icon::Exclamation);
}
