#include "AbgeschnitteneTexte.h"
#include "Datentransfer.h"
#include "EscState.h"
#include "Start1.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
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
    void promptShownWhole_data();
    void promptShownWhole();
    void transferWindowParts();
    void showsArrivingData();
    void heightFollowsContent_data();
    void heightFollowsContent();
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
        // The start picture ends inside the window, with the left picture's margin.
        QVERIFY(start.rect().contains(start.Picture3->geometry()));
        QCOMPARE(start.width() - 1 - start.Picture3->geometry().right(), start.Picture2->x());
    }
}

void tst_Start1::promptShownWhole_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("png");
    QTest::newRow("request") << Datentransfer::kHinweisAnfrage << "Start1-Anfrage";
    QTest::newRow("ARDA-GAUGE send") << Datentransfer::kHinweisSenden << "Start1-Senden";
    QTest::newRow("please wait") << Datentransfer::kHinweisWarten << "Start1-Warten";
    QTest::newRow("PRN") << Datentransfer::kHinweisPRN << "Start1-PRN";
    QTest::newRow("FLX") << Datentransfer::kHinweisFLX << "Start1-FLX";
    QTest::newRow("automatic") << Datentransfer::kHinweisAutomatik << "Start1-Automatik";
}

// The prompt box is small by design, the prompts are long: every prompt shows whole, without
// scrolling, inside the window and above the progress bar, also at a wide desktop font.
void tst_Start1::promptShownWhole()
{
    QFETCH(QString, prompt);
    QFETCH(QString, png);
    AbgeschnitteneTexte::Schrift schrift(QFont(QStringLiteral("DejaVu Sans"), 12));
    QWidget main;
    Start1 start(&main);
    start.place(1.0, 1.0 / 15);
    start.setHinweis(prompt);
    start.setHinweisSichtbar(true);
    start.setBildSichtbar(true);
    start.setFortschrittMaximum(50);
    start.setFortschritt(17);
    start.setFortschrittSichtbar(true);
    start.zeigen();
    QVERIFY(QTest::qWaitForWindowExposed(&start));
    AbgeschnitteneTexte::savePng(&start, png);

    QTextEdit *box = start.WarnText2;
    QCOMPARE(start.hinweis(), prompt);
    QVERIFY(box->isVisible());
    const int inhalt = box->document()->size().toSize().height();
    QVERIFY2(
        inhalt <= box->viewport()->height(),
        qPrintable(
            QStringLiteral("text %1 px, box %2 px").arg(inhalt).arg(box->viewport()->height())));
    QCOMPARE(box->verticalScrollBar()->maximum(), 0);
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
    QVERIFY(start.rect().contains(box->geometry()));
    QVERIFY(start.rect().contains(start.DatenScroll1->geometry()));
    QVERIFY(start.DatenScroll1->geometry().top() >= box->geometry().bottom());
    QVERIFY(!start.Picture2->geometry().intersects(box->geometry()));
    // Not wider than it must be: a short prompt keeps the box's design place.
    QCOMPARE(box->geometry().topLeft(), QPoint(216, 80));
    QVERIFY(box->width() >= 223);
}

// The parts an import switches: help topic as a property for the help, progress, picture,
// showing and hiding.
void tst_Start1::transferWindowParts()
{
    QWidget main;
    Start1 start(&main);
    start.place(1.0, 1.0 / 15);
    QCOMPARE(start.hilfethema(), 1);
    start.setHilfethema(7);
    QCOMPARE(start.WarnText2->property("helpTopic").toInt(), 7);
    start.setFortschrittMaximum(300);
    start.setFortschritt(299);
    QCOMPARE(start.DatenScroll1->maximum(), 300);
    QCOMPARE(start.DatenScroll1->value(), 299);
    start.setBildSichtbar(false);
    start.setFortschrittSichtbar(false);
    start.zeigen();
    QVERIFY(start.isVisible());
    QVERIFY(!start.Picture2->isVisible() && !start.DatenScroll1->isVisible());
    start.verbergen();
    QVERIFY(!start.isVisible());
    // A short prompt after a long one: the box goes back to its design size.
    start.setHinweis(Datentransfer::kHinweisFLX);
    const int hoch = start.WarnText2->height();
    start.setHinweis(QStringLiteral("x"));
    QVERIFY(start.WarnText2->height() < hoch);
    QCOMPARE(start.WarnText2->geometry().topLeft(), QPoint(216, 80));
    QCOMPARE(start.WarnText2->width(), 223);
}

// Data coming in shows: the count of readings received so far and the prompt "Daten werden
// empfangen..."; "Abbrechen" stops the transfer as Esc does. All of it inside the window.
void tst_Start1::showsArrivingData()
{
    AbgeschnitteneTexte::Schrift schrift(QFont(QStringLiteral("DejaVu Sans"), 12));
    EscState::instance().reset();
    QWidget main;
    Start1 start(&main);
    start.place(1.0, 1.0 / 15);
    start.setHinweis(Datentransfer::kHinweisAnfrage);
    start.setHinweisSichtbar(true);
    start.setBildSichtbar(true);
    start.setFortschrittSichtbar(true);
    start.zeigen();
    QVERIFY(QTest::qWaitForWindowExposed(&start));
    QVERIFY(start.cmdAbbrechen->isVisible());
    QVERIFY(!start.lblEmpfangen->isVisible());
    QCOMPARE(start.hinweis(), Datentransfer::kHinweisAnfrage);

    // A reading cut in two by the adapter counts once, when its line ends; "End" is none.
    start.datenEmpfangen(QByteArray("  110.0 \xb5m\r\n  12"));
    QCOMPARE(start.empfangeneWerte(), 1);
    QCOMPARE(start.hinweis(), QStringLiteral("Daten werden empfangen..."));
    // The first count shows at once, later ones at most every few hundred milliseconds,
    // the last one always.
    QVERIFY(start.lblEmpfangen->isVisible());
    QCOMPARE(start.lblEmpfangen->text(), QStringLiteral("Empfangene Messwerte: 1"));
    start.datenEmpfangen(QByteArray("0.5 \xb5m\r\nEnd\r\n"));
    start.setFortschritt(2);
    QCOMPARE(start.empfangeneWerte(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(start.lblEmpfangen->text(), QStringLiteral("Empfangene Messwerte: 2"),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(start.DatenScroll1->value(), 2, 10000);
    QCoreApplication::processEvents();
    AbgeschnitteneTexte::savePng(&start, QStringLiteral("Start1-Empfang"));
    for (QWidget *w :
         {static_cast<QWidget *>(start.lblEmpfangen), static_cast<QWidget *>(start.cmdAbbrechen),
          static_cast<QWidget *>(start.DatenScroll1), static_cast<QWidget *>(start.Picture2)})
        QVERIFY2(start.rect().contains(w->geometry()), qPrintable(w->objectName()));
    const QStringList cut = AbgeschnitteneTexte::in(&start);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // Nothing covers the count: the label as wide as its text, the button clear of it.
    QVERIFY(start.lblEmpfangen->width() >=
            start.lblEmpfangen->fontMetrics().horizontalAdvance(start.lblEmpfangen->text()));
    QVERIFY(!start.lblEmpfangen->geometry().intersects(start.cmdAbbrechen->geometry()));
    QVERIFY(!start.lblEmpfangen->geometry().intersects(start.DatenScroll1->geometry()));

    QVERIFY(!EscState::instance().query());
    QTest::mouseClick(start.cmdAbbrechen, Qt::LeftButton);
    QVERIFY(EscState::instance().query());
    EscState::instance().reset();

    // The next transfer starts from nothing.
    start.verbergen();
    QVERIFY(!start.cmdAbbrechen->isVisible());
    start.zeigen();
    QCOMPARE(start.empfangeneWerte(), 0);
    QVERIFY(!start.lblEmpfangen->isVisible());
}

void tst_Start1::heightFollowsContent_data()
{
    QTest::addColumn<double>("skalierung");
    QTest::newRow("1024 wide") << 1.25;
    QTest::newRow("1920 wide") << 2.34;
}

// The transfer window is as high as what it shows, on any screen: no empty half below the
// controls; at start-up the whole start picture.
void tst_Start1::heightFollowsContent()
{
    QFETCH(double, skalierung);
    QWidget main;
    Start1 start(&main);
    start.place(skalierung, 1.0 / 15);
    start.setHinweis(Datentransfer::kHinweisAnfrage);
    start.setHinweisSichtbar(true);
    start.setBildSichtbar(true);
    start.setFortschrittSichtbar(true);
    start.zeigen();
    QVERIFY(QTest::qWaitForWindowExposed(&start));
    start.datenEmpfangen(QByteArray("  110.0 \xb5m\r\n"));
    QTRY_VERIFY(start.lblEmpfangen->isVisible());
    int unten = 0;
    for (QWidget *w : start.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        QVERIFY2(start.rect().contains(w->geometry()), qPrintable(w->objectName()));
        unten = qMax(unten, w->geometry().bottom() + 1);
    }
    QVERIFY2(
        start.height() <= unten + 2 * start.Picture2->y(),
        qPrintable(QStringLiteral("%1 px high, content to %2").arg(start.height()).arg(unten)));
    AbgeschnitteneTexte::savePng(&start, QStringLiteral("Start1-") + QTest::currentDataTag());
    start.verbergen();

    // The start display: the picture whole, and no more.
    start.Starten({}, 0);
    QVERIFY(start.rect().contains(start.Picture3->geometry()));
    QVERIFY(start.height() <= start.Picture3->geometry().bottom() + 1 + 2 * start.Picture2->y());
}

QTEST_MAIN(tst_Start1)
#include "tst_Start1.moc"
