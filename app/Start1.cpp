#include "Start1.h"

#include "EscState.h"
#include "Warte.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {
constexpr double kTwipsPerPx = 15.0; // design positions at 96 dpi
const QString kEmpfang = QStringLiteral("Daten werden empfangen...");

// Notes every window-system event of some windows (showing, placing, resizing, exposing).
class Unruhe : public QObject {
public:
    Unruhe(const QList<QWidget *> &windows, std::function<void()> noted) : m_noted(noted)
    {
        for (QWidget *w : windows) {
            w->installEventFilter(this);
            if (w->windowHandle())
                w->windowHandle()->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
            m_noted();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_noted;
};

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
    // The box grows with its prompt instead of scrolling it.
    WarnText2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WarnText2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WarnText2->setLineWrapMode(QTextEdit::WidgetWidth);
    WarnText2->hide();

    m_anzeigeTakt.setSingleShot(true);
    m_anzeigeTakt.setInterval(kAnzeigeTaktMs);
    connect(&m_anzeigeTakt, &QTimer::timeout, this, &Start1::anzeigeAuffrischen);

    DatenScroll1 = new QProgressBar(this);
    DatenScroll1->setObjectName(QStringLiteral("DatenScroll1"));
    DatenScroll1->setGeometry(twips(3240, 1680, 3372, 252));
    DatenScroll1->setTextVisible(false);

    lblEmpfangen = new QLabel(this);
    lblEmpfangen->setObjectName(QStringLiteral("lblEmpfangen"));
    lblEmpfangen->hide();
    cmdAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdAbbrechen->setToolTip(QStringLiteral("Beendet die Datenübertragung wie die Taste Esc."));
    cmdAbbrechen->hide();
    // The receive loops ask the Esc key; the button presses it for them.
    connect(cmdAbbrechen, &QPushButton::clicked, this, [] {
        EscState::instance().press();
        EscState::instance().release();
    });

    Picture3 = new QLabel(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setGeometry(twips(3120, 240, 7248, 5100));
    Picture3->setScaledContents(true);
    // Its picture is made when it is shown (Starten), or placed.
    m_startbildBreite = qRound((8000 - 3120) / kTwipsPerPx);
    Picture3->hide();
    // The height follows the parts shown.
    for (QWidget *w : {static_cast<QWidget *>(Picture2), static_cast<QWidget *>(Picture3),
                       static_cast<QWidget *>(WarnText2), static_cast<QWidget *>(DatenScroll1),
                       static_cast<QWidget *>(lblEmpfangen), static_cast<QWidget *>(cmdAbbrechen)})
        w->installEventFilter(this);
}

bool Start1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
        event->type() == QEvent::Move || event->type() == QEvent::Resize)
        hoeheAnpassen();
    return QWidget::eventFilter(watched, event);
}

void Start1::place(double skalierung, double pxPerTwip)
{
    // The height follows what the window shows (hoeheAnpassen): 6000 twips scaled to a large
    // screen would leave most of it empty.
    resize(qRound(8000 * pxPerTwip), qRound(6000 * skalierung * pxPerTwip));
    // The position is the frame's, so the title bar stays on the screen.
    move(0, qRound(100 * skalierung * pxPerTwip));
    // The start picture ends inside the window with the margin the small picture keeps on the
    // left, instead of running off the right edge.
    const QRect entwurf = twips(3120, 240, 7248, 5100);
    const int rechts = qMin(entwurf.right(), width() - 1 - Picture2->x());
    if (rechts > entwurf.left()) {
        const QRect g(entwurf.topLeft(), QPoint(rechts, entwurf.bottom()));
        Picture3->setGeometry(g);
        startbildSetzen(g.width());
    }
    hinweisAnpassen();
    hoeheAnpassen();
}

void Start1::hoeheAnpassen()
{
    int unten = 0;
    for (const QObject *o : children())
        if (const auto *w = qobject_cast<const QWidget *>(o);
            w && !w->isWindow() && (!w->isHidden() || (w == Picture3 && m_startanzeige)))
            unten = qMax(unten, w->geometry().bottom() + 1);
    // The margin the small picture keeps at the top.
    unten += Picture2->y();
    if (unten != height())
        resize(width(), unten);
}

QList<QWidget *> Start1::fenster()
{
    QList<QWidget *> out{this};
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
        main && main->isVisible())
        out << main;
    return out;
}

bool Start1::warteAufBildschirm(int limitMs)
{
    const QList<QWidget *> windows = fenster();
    const auto exposed = [&windows] {
        for (QWidget *w : windows)
            if (!w->windowHandle() || !w->windowHandle()->isExposed())
                return false;
        return true;
    };
    // A window manager maps a new window only after some round trips with the display
    // server, then places, decorates and maximizes it; what is painted meanwhile may be
    // lost. So the windows must be on the screen and their events must have calmed down.
    QDeadlineTimer limit(limitMs);
    QElapsedTimer ruhig;
    ruhig.start();
    Unruhe unruhe(windows, [&ruhig] { ruhig.restart(); });
    QTimer wecker; // wakes the wait when no event comes
    wecker.start(10);
    while (!(exposed() && ruhig.elapsed() >= kRuheMs)) {
        if (limit.hasExpired())
            return exposed();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Start1::zeichneGanz()
{
    // Layouts that changed meanwhile (tool bars shown again) settle first.
    QCoreApplication::processEvents();
    for (QWidget *w : fenster())
        w->repaint();
    // A round trip to the display server. While the window manager synchronises a resize
    // with the window (the maximized main window), Qt leaves the painted picture in its
    // send buffer; a request that waits for an answer sends it on.
    QCursor::pos();
}

void Start1::startbildSetzen(int sichtbareBreite)
{
    Picture3->setPixmap(picture(Picture3->size(), QStringLiteral("QUIRA-8"),
                                QStringLiteral("Version 17.2.0"), sichtbareBreite));
    m_startbildBreite = sichtbareBreite;
}

void Start1::freigeben()
{
    // A hidden window keeps its painted picture (the size of the window) until it is
    // destroyed; it is painted anew when the window is shown again.
    if (isHidden() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void Start1::Starten(const std::function<void()> &menueFrei, double displayMs)
{
    if (Picture3->pixmap().isNull())
        startbildSetzen(m_startbildBreite);
    // Sized for the start picture before it is on the screen: a resize once the windows
    // have settled might not reach the screen before the wait.
    m_startanzeige = true;
    hoeheAnpassen();
    Picture2->show();
    WarnText2->hide();
    show();
    raise();
    warteAufBildschirm();
    if (menueFrei)
        menueFrei();
    Picture3->show();
    Picture3->raise();
    // The wait below blocks the event loop: what is not on the screen now stays blank.
    zeichneGanz();
    Warte(displayMs);
    Picture2->hide();
    WarnText2->hide();
    WarnText2->setProperty("helpTopic", 1);
    DatenScroll1->hide();
    hide();
    m_startanzeige = false;
    // The start picture is shown only here.
    Picture3->clear();
    freigeben();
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

// ---- the transfer window ----

void Start1::hinweisAnpassen()
{
    const QRect box = twips(3240, 1200, 3348, 396);
    const QRect bar = twips(3240, 1680, 3372, 252);
    const int rand = qRound(120 / kTwipsPerPx);
    const int rahmen = 2 * WarnText2->frameWidth();
    // The text's size at a given width of the box, laid out as the box lays it out.
    std::unique_ptr<QTextDocument> doc(WarnText2->document()->clone());
    doc->setDefaultFont(WarnText2->font());
    const auto hoehe = [&](int breite) {
        doc->setTextWidth(breite - rahmen);
        return int(std::ceil(doc->size().height())) + rahmen;
    };
    doc->setTextWidth(-1);
    const int einzeilig = int(std::ceil(doc->idealWidth())) + rahmen;
    const int breiteste = qMax(box.width(), width() - box.left() - rand);
    const int breite = qBound(box.width(), einzeilig, breiteste);
    const int h = qMax(box.height(), hoehe(breite));
    WarnText2->setGeometry(box.left(), box.top(), breite, h);
    const int barTop = qMax(bar.top(), box.top() + h + 4);
    DatenScroll1->setGeometry(bar.left(), barTop, qMax(bar.width(), breite), bar.height());
    zaehlerAnpassen();
}

// The count and the button below the progress bar; the window grows to hold them.
void Start1::zaehlerAnpassen()
{
    const int rand = qRound(120 / kTwipsPerPx);
    const QRect bar = DatenScroll1->geometry();
    const int zeile = bar.bottom() + 1 + rand / 2;
    // Wide enough for the widest digit at every place: the count changes with every reading,
    // the layout only when it gains a digit.
    const QString text = lblEmpfangen->text();
    QString breit = text;
    QChar breitesteZiffer(u'0');
    const QFontMetrics fm = lblEmpfangen->fontMetrics();
    for (char16_t z = u'1'; z <= u'9'; ++z)
        if (fm.horizontalAdvance(QChar(z)) > fm.horizontalAdvance(breitesteZiffer))
            breitesteZiffer = QChar(z);
    for (QChar &c : breit)
        if (c.isDigit())
            c = breitesteZiffer;
    lblEmpfangen->setText(breit);
    lblEmpfangen->adjustSize();
    lblEmpfangen->setText(text);
    lblEmpfangen->move(bar.left(), zeile);
    // The button on a line of its own below the count, so neither covers the other.
    cmdAbbrechen->adjustSize();
    const int knopfZeile = zeile + lblEmpfangen->height() + rand / 2;
    cmdAbbrechen->move(bar.right() + 1 - cmdAbbrechen->width(), knopfZeile);
    hoeheAnpassen();
}

void Start1::datenEmpfangen(const QByteArray &stueck)
{
    for (const char c : stueck) {
        if (c == '\r' || c == '\n') {
            if (m_zifferInZeile)
                ++m_werte;
            m_zifferInZeile = false;
        } else if (c >= '0' && c <= '9') {
            m_zifferInZeile = true;
        }
    }
    // Data coming is what the user waits to see, whatever the prompt asked before.
    if (!stueck.isEmpty() && !m_empfangGemeldet) {
        setHinweis(kEmpfang);
    }
    m_zaehlerOffen = true;
    if (!m_anzeigeTakt.isActive())
        anzeigeAuffrischen();
}

void Start1::anzeigeAuffrischen()
{
    if (m_zaehlerOffen)
        zaehlerZeigen();
    if (m_fortschrittOffen >= 0)
        DatenScroll1->setValue(m_fortschrittOffen);
    const bool geaendert = m_zaehlerOffen || m_fortschrittOffen >= 0;
    m_zaehlerOffen = false;
    m_fortschrittOffen = -1;
    // Only a change starts the next period: the one after a quiet spell shows at once.
    if (geaendert)
        m_anzeigeTakt.start();
}

void Start1::zaehlerZeigen()
{
    // The label is laid out anew only when the count gains a digit (or first shows).
    const QString text = QStringLiteral("Empfangene Messwerte: %1").arg(m_werte);
    const bool anpassen = lblEmpfangen->isHidden() || text.size() != lblEmpfangen->text().size();
    lblEmpfangen->setText(text);
    lblEmpfangen->show();
    if (anpassen)
        zaehlerAnpassen();
}

void Start1::setHinweis(const QString &text)
{
    m_empfangGemeldet = text == kEmpfang;
    WarnText2->setPlainText(text);
    hinweisAnpassen();
}

QString Start1::hinweis() const
{
    return WarnText2->toPlainText();
}

void Start1::setHinweisSichtbar(bool sichtbar)
{
    WarnText2->setVisible(sichtbar);
}

int Start1::hilfethema() const
{
    return WarnText2->property("helpTopic").toInt();
}

void Start1::setHilfethema(int thema)
{
    WarnText2->setProperty("helpTopic", thema);
}

void Start1::setFortschrittMaximum(int maximum)
{
    DatenScroll1->setMaximum(maximum);
}

void Start1::setFortschritt(int wert)
{
    m_fortschrittOffen = qMax(wert, 0);
    if (!m_anzeigeTakt.isActive())
        anzeigeAuffrischen();
}

void Start1::setFortschrittSichtbar(bool sichtbar)
{
    DatenScroll1->setVisible(sichtbar);
}

void Start1::setBildSichtbar(bool sichtbar)
{
    Picture2->setVisible(sichtbar);
}

void Start1::zeigen()
{
    // A new transfer: nothing received yet.
    m_werte = 0;
    m_zifferInZeile = false;
    m_anzeigeTakt.stop();
    m_zaehlerOffen = false;
    if (m_fortschrittOffen >= 0)
        DatenScroll1->setValue(m_fortschrittOffen);
    m_fortschrittOffen = -1;
    lblEmpfangen->hide();
    cmdAbbrechen->show();
    zaehlerAnpassen();
    show();
    raise();
}

void Start1::verbergen()
{
    m_anzeigeTakt.stop();
    m_zaehlerOffen = false;
    m_fortschrittOffen = -1;
    cmdAbbrechen->hide();
    lblEmpfangen->hide();
    hide();
    freigeben();
    if (parentWidget())
        parentWidget()->activateWindow();
}
