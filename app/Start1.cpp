#include "Start1.h"

#include "Warte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QTextEdit>

namespace {
constexpr double kTwipsPerPx = 15.0; // design positions at 96 dpi

QRect twips(int l, int t, int w, int h)
{
    return QRect(qRound(l / kTwipsPerPx), qRound(t / kTwipsPerPx), qRound(w / kTwipsPerPx),
                 qRound(h / kTwipsPerPx));
}

// Our own pictures: a small badge and the product picture of the start display.
QPixmap picture(const QSize &size, const QString &title, const QString &subtitle, int visibleWidth)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x0b, 0x24, 0x45));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(12, size.height() / 5));
    p.setFont(f);
    // The window clips the picture at its right edge; keep the text in the visible part.
    const QRect area(0, 0, qMin(visibleWidth, size.width()), size.height());
    f.setPixelSize(qMin(f.pixelSize(), area.width() / 6));
    p.setFont(f);
    p.drawText(area.adjusted(0, 0, 0, -size.height() / 4), Qt::AlignCenter, title);
    f.setBold(false);
    f.setPixelSize(qMax(9, size.height() / 12));
    p.setFont(f);
    p.drawText(area.adjusted(0, size.height() / 3, 0, 0), Qt::AlignCenter, subtitle);
    return pm;
}
} // namespace

Start1::Start1(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Start1"));
    setWindowTitle(QString::fromUtf8("Q U I R A- 8 Datenübertragung"));

    Picture2 = new QLabel(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(twips(120, 240, 2868, 1692));
    Picture2->setScaledContents(true);
    Picture2->setPixmap(picture(Picture2->size(), QStringLiteral("QUIRA-8"),
                                QStringLiteral("Statistik"), Picture2->width()));

    WarnText2 = new QTextEdit(this);
    WarnText2->setObjectName(QStringLiteral("WarnText2"));
    WarnText2->setGeometry(twips(3240, 1200, 3348, 396));
    WarnText2->setReadOnly(true);
    WarnText2->setProperty("helpTopic", 1);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    WarnText2->setFont(bold);
    WarnText2->setStyleSheet(QStringLiteral("color: #0000ff; background: #e0e0e0;"));
    WarnText2->hide();

    DatenScroll1 = new QProgressBar(this);
    DatenScroll1->setObjectName(QStringLiteral("DatenScroll1"));
    DatenScroll1->setGeometry(twips(3240, 1680, 3372, 252));
    DatenScroll1->setTextVisible(false);

    Picture3 = new QLabel(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setGeometry(twips(3120, 240, 7248, 5100));
    Picture3->setScaledContents(true);
    Picture3->setPixmap(picture(Picture3->size(), QStringLiteral("QUIRA-8"),
                                QStringLiteral("Version 17.2.0"),
                                qRound((8000 - 3120) / kTwipsPerPx)));
    Picture3->hide();
}

void Start1::place(double skalierung, double pxPerTwip)
{
    setGeometry(0, qRound(100 * skalierung * pxPerTwip), qRound(8000 * pxPerTwip),
                qRound(6000 * skalierung * pxPerTwip));
}

void Start1::Starten(const std::function<void()> &menueFrei, double displayMs)
{
    Picture2->show();
    WarnText2->hide();
    show();
    QApplication::processEvents();
    if (menueFrei)
        menueFrei();
    Picture3->show();
    Picture3->raise();
    QApplication::processEvents();
    // The wait below blocks the event loop; paint now so the display is not blank.
    repaint();
    Warte(displayMs);
    Picture2->hide();
    WarnText2->hide();
    WarnText2->setProperty("helpTopic", 1);
    DatenScroll1->hide();
    hide();
    if (parentWidget())
        parentWidget()->activateWindow();
}

void Start1::closeEvent(QCloseEvent *event)
{
    if (m_onClose) {
        event->ignore();
        m_onClose();
    } else {
        QWidget::closeEvent(event);
    }
}
