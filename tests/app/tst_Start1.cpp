#include "AbgeschnitteneTexte.h"
#include "Start1.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {
// When each watched widget was last painted, and whether its window was on the screen then.
class PaintLog : public QObject {
public:
    explicit PaintLog(const QElapsedTimer &clock) : m_clock(clock) {}
    void watch(QWidget *w) { w->installEventFilter(this); }
    QHash<QObject *, qint64> lastPaint;
    QHash<QObject *, bool> exposedAtPaint;
    QHash<QObject *, QSize> sizeAtPaint;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            lastPaint[o] = m_clock.elapsed();
            const QWindow *win = static_cast<QWidget *>(o)->window()->windowHandle();
            exposedAtPaint[o] = win && win->isExposed();
            sizeAtPaint[o] = static_cast<QWidget *>(o)->size();
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};
} // namespace

// The start window: shown whole for the start-up display although the wait blocks the
// event loop.
class tst_Start1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paintedBeforeTheWait();
    void windowThatNeverShowsDoesNotHang();
    void noTextCut();
};

void tst_Start1::paintedBeforeTheWait()
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    Start1 start(&main);
    start.place(1.0, 1.0 / 15);

    QElapsedTimer clock;
    clock.start();
    PaintLog log(clock);
    QWidget *const watched[] = {&start, start.Picture2, start.Picture3, &main};
    for (QWidget *w : watched)
        log.watch(w);
    bool menueFrei = false;
    const int displayMs = 300;
    // As a window manager does, which maximizes the main window a moment after mapping it.
    QTimer::singleShot(50, &main, [&main] { main.resize(1000, 700); });

    start.Starten([&] { menueFrei = true; }, displayMs);
    const qint64 end = clock.elapsed();

    QVERIFY(menueFrei);
    QVERIFY(!start.isVisible());
    // Each part was painted on the screen before the wait began, not after it.
    for (QWidget *w : watched) {
        QVERIFY2(log.lastPaint.contains(w), qPrintable(w->objectName()));
        QVERIFY2(log.exposedAtPaint.value(w), qPrintable(w->objectName()));
        QVERIFY2(log.lastPaint.value(w) <= end - displayMs, qPrintable(w->objectName()));
    }
    QCOMPARE(log.sizeAtPaint.value(&main), QSize(1000, 700));
}

void tst_Start1::windowThatNeverShowsDoesNotHang()
{
    Start1 start;
    start.setAttribute(Qt::WA_DontShowOnScreen);
    start.show();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!start.warteAufBildschirm(200));
    QVERIFY(clock.elapsed() >= 200);
    QVERIFY(clock.elapsed() < 20000);
    start.zeichneGanz(); // nothing to show it on: no harm
}

// The caption and the pictures' texts show whole, also at a wide font.
void tst_Start1::noTextCut()
{
    AbgeschnitteneTexte::Schrift schrift(QFont(QStringLiteral("DejaVu Sans"), 12));
    {
        Start1 start;
        start.place(1.0, 1.0 / 15);
        start.Picture3->show();
        start.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start));
        AbgeschnitteneTexte::savePng(&start, QStringLiteral("Start1"));
        const QStringList cut = AbgeschnitteneTexte::in(&start);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(start.width() >= AbgeschnitteneTexte::captionRoom(&start));
    }
}

QTEST_MAIN(tst_Start1)
#include "tst_Start1.moc"
