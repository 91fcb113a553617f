/*
 * Tests the measurement list widget against a series built on a fresh program state, recording
 * shell, scripted dialog service and in-memory clipboard. Before each test, init creates a new
 * Umgebung, and cleanup deletes it. Its auswerten resets the statistics, puts raw text into the
 * data buffer and evaluates it, which fills the widget's list from z.stat1Mess. Evaluated lists
 * are checked for their menu and shortcuts, one-batch filling, keyboard actions on the selected
 * row and the right-click menu. Entries added one at a time through listenEintragSetzen must
 * insert single rows and end up pixel-identical to a list filled at once.
 */
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "MesswertlisteWidget.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QStringListModel>
#include <QTest>

class tst_MesswertlisteWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuAndShortcuts();
    void fillsInOneBatch();
    void shortcutsActOnSelection();
    void rightButtonOpensMenu();
    void singleEntryAddsOneRowSelectedAndInView();
    void readingsOneByOneShowAsTheEvaluatedSeries_data();
    void readingsOneByOneShowAsTheEvaluatedSeries();

private:
    // Members are built in declaration order, so z, shell, dialoge and clipboard exist before
    // reihe takes them, and reihe exists before widget; reordering the fields would hand reihe or
    // widget unconstructed objects.
    struct Umgebung {
        TestHome home;
        Programmzustand z;
        RecordingShell shell;
        ScriptedDialogService dialoge;
        MemoryClipboard clipboard;
        Messreihe reihe{z, shell, dialoge, clipboard, nullptr};
        MesswertlisteWidget widget{reihe};
        void auswerten(const QString &text)
        {
            // Resetting first clears the statistics of any earlier evaluation, so the list holds
            // only the readings of this text.
            reihe.Reset_Statistic();
            z.Datenpuffer = text;
            reihe.Auswerten();
        }
    };
    // Kept as a pointer so init and cleanup, which QtTest runs around every test function, give
    // each test a fresh environment.
    Umgebung *u = nullptr;
};

void tst_MesswertlisteWidget::init()
{
    u = new Umgebung;
}

void tst_MesswertlisteWidget::cleanup()
{
    delete u;
    u = nullptr;
}

void tst_MesswertlisteWidget::menuAndShortcuts()
{
    QMenu *menu = u->widget.menu();
    QCOMPARE(menu->title(), QStringLiteral("&Messdaten:"));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Messwert löschen"));
    QCOMPARE(actions[0]->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(actions[1]->text(), QStringLiteral("Messwert kopieren"));
    QCOMPARE(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(actions[2]->text(), QStringLiteral("Messwert einfügen"));
    QCOMPARE(actions[2]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    QVERIFY(actions[0]->isEnabled());
    QVERIFY(actions[1]->isEnabled());
    // Paste starts disabled; shortcutsActOnSelection shows it becoming enabled after a copy.
    QVERIFY(!actions[2]->isEnabled());
}

void tst_MesswertlisteWidget::fillsInOneBatch()
{
    auto *model = qobject_cast<QStringListModel *>(u->widget.liste()->model());
    QVERIFY(model);
    int resets = 0;
    connect(model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
    QString text;
    for (int i = 1; i <= 500; ++i)
        text += QStringLiteral("%1: %2 µm\r\n").arg(i).arg(i % 7 + 1);
    u->auswerten(text);
    QCOMPARE(model->rowCount(), 500);
    // The view's model must mirror the state's evaluated list exactly, row for row.
    QCOMPARE(model->stringList(), u->z.stat1Mess);
    // The reset before the evaluation empties the list, the evaluation fills it once.
    QVERIFY(resets <= 2);
}

void tst_MesswertlisteWidget::shortcutsActOnSelection()
{
    u->widget.show();
    // Key events reach the list only once the window is exposed and can take focus.
    QVERIFY(QTest::qWaitForWindowExposed(&u->widget));
    u->auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm"));
    QListView *list = u->widget.liste();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // Row 1 is the second reading; the copy keeps the evaluated form, with a decimal comma and one
    // decimal, not the raw "20".
    QCOMPARE(u->z.KopieWert, QStringLiteral("2: 20,0 µm"));
    QVERIFY(u->widget.insertAction()->isEnabled());

    // Delete asks for confirmation; the queued Yes answers it, otherwise the row would stay.
    u->dialoge.answers.enqueue(DialogService::Answer::Yes);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    // Deleting the first row renumbers the rest, so "2: 20" becomes "1: 20,0 µm".
    QCOMPARE(u->z.stat1Mess, (QStringList{"1: 20,0 µm", "2: 30,0 µm"}));
    QCOMPARE(u->widget.liste()->model()->rowCount(), 2);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Insert, Qt::ShiftModifier);
    // Paste appends at the end with the next number, 3.
    QCOMPARE(u->z.stat1Mess, (QStringList{"1: 20,0 µm", "2: 30,0 µm", "3: 10,0 µm"}));
    QCOMPARE(u->widget.liste()->model()->rowCount(), 3);

    // Nothing selected: delete asks nothing.
    list->clearSelection();
    // The number of dialog calls is taken first, so an unchanged count proves no confirmation was
    // asked.
    const int calls = u->dialoge.calls.size();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(u->dialoge.calls.size(), calls);
}

void tst_MesswertlisteWidget::rightButtonOpensMenu()
{
    u->widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u->widget));
    u->auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    QWidget *viewport = u->widget.liste()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    // A left click on the first row only selects it and must not open the menu.
    QVERIFY(!u->widget.menu()->isVisible());
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(5, 5));
    // The popup may appear only after the event loop runs, so the check is retried for up to 5
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(u->widget.menu()->isVisible(), 5000);
    u->widget.menu()->close();
}

// A reading of an online run adds one row: the list is not shown again as a whole, the new
// entry is selected and scrolled into view, as Ctrl+End did.
void tst_MesswertlisteWidget::singleEntryAddsOneRowSelectedAndInView()
{
    // At 200 by 150 pixels the 300 rows cannot all fit, so scrolling to the last row must push row
    // 0 out of view.
    u->widget.resize(200, 150);
    u->widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u->widget));
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("%1: %2 µm\r\n").arg(i).arg(i % 7 + 1);
    u->auswerten(text);
    QListView *list = u->widget.liste();
    QAbstractItemModel *model = list->model();
    int resets = 0, inserted = 0;
    // The counters are connected after the evaluation, so they count only what the single entry
    // below triggers.
    connect(model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
    connect(model, &QAbstractItemModel::rowsInserted, this, [&inserted] { ++inserted; });

    // Rows run 0 to 299, so index 300 appends; with the trailing true the new row is selected and
    // scrolled to, as checked below.
    u->reihe.listenEintragSetzen(300, QStringLiteral("301: 9,0 µm"), true);

    QCOMPARE(resets, 0);
    QCOMPARE(inserted, 1);
    QCOMPARE(model->rowCount(), 301);
    QCOMPARE(model->index(300, 0).data().toString(), QStringLiteral("301: 9,0 µm"));
    QCOMPARE(u->widget.selectedRow(), 300);
    // Scrolling and layout settle only in the event loop, so visualRect is read after processing
    // events.
    QApplication::processEvents();
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(model->index(300, 0))));
    QVERIFY(!list->viewport()->rect().intersects(list->visualRect(model->index(0, 0))));

    // An entry overwritten in place ("DELETE !") keeps the selection where it was.
    u->reihe.listenEintragSetzen(10, QStringLiteral("DELETE !"));
    QCOMPARE(resets, 0);
    QCOMPARE(model->rowCount(), 301);
    QCOMPARE(model->index(10, 0).data().toString(), QStringLiteral("DELETE !"));
    // Without the trailing flag the overwrite leaves the selection on row 300.
    QCOMPARE(u->widget.selectedRow(), 300);
}

void tst_MesswertlisteWidget::readingsOneByOneShowAsTheEvaluatedSeries_data()
{
    QTest::addColumn<int>("vorher");
    // vorher counts the readings evaluated as a whole first, neu those then entered one by one.
    QTest::addColumn<int>("neu");
    QTest::newRow("into an empty list") << 0 << 40;
    QTest::newRow("after 300 evaluated") << 300 << 25;
    // 990 + 15 = 1005, so the running number crosses from three to four digits during the single
    // entries.
    QTest::newRow("number grows a digit") << 990 << 15;
}

// Readings of an online run, each entered and drawn in turn: the list holds every entry in
// order, the screen shows the last one selected at the bottom, as a list filled with the
// whole series at once and its last entry selected.
void tst_MesswertlisteWidget::readingsOneByOneShowAsTheEvaluatedSeries()
{
    QFETCH(int, vorher);
    QFETCH(int, neu);
    QStringList zeilen;
    for (int i = 1; i <= vorher + neu; ++i)
        zeilen << QStringLiteral("%1: %2 µm").arg(i).arg(i % 97 + 1);
    // The whole series evaluated at once, its last entry selected as a run leaves it.
    Umgebung ganz;
    ganz.auswerten(zeilen.join(QStringLiteral("\r\n")));
    // The single entries use exactly the strings the full evaluation produced, so both lists can
    // be compared literally.
    const QStringList soll = ganz.z.stat1Mess;
    QCOMPARE(soll.size(), vorher + neu);

    u->widget.resize(200, 150);
    u->widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u->widget));
    // With nothing evaluated before, the list starts empty and every row comes from single
    // entries.
    if (vorher > 0)
        u->auswerten(zeilen.mid(0, vorher).join(QStringLiteral("\r\n")));
    for (int i = vorher; i < vorher + neu; ++i) {
        // i is both the value's index and one past the current last row, so each call appends.
        u->reihe.listenEintragSetzen(i, soll.at(i), true);
        // Each row is drawn before the next arrives, as during a live run.
        QApplication::processEvents();
    }
    auto *model = qobject_cast<QStringListModel *>(u->widget.liste()->model());
    QCOMPARE(model->stringList(), soll);
    QCOMPARE(u->widget.selectedRow(), vorher + neu - 1);
    // The screen capture holds what was actually painted, including scroll position and selection
    // highlight.
    const QImage schirm = u->widget.screen()->grabWindow(u->widget.winId()).toImage();
    u->widget.hide();

    ganz.widget.resize(200, 150);
    ganz.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ganz.widget));
    // Overwriting the last row in place with the flag selects and scrolls it, leaving ganz's list
    // as a run leaves it.
    ganz.reihe.listenEintragSetzen(soll.size() - 1, soll.last(), true);
    QApplication::processEvents();
    // Both images must match in size and every pixel, so any difference in scroll offset or
    // selection fails.
    QCOMPARE(ganz.widget.grab().toImage(), schirm);
}

QTEST_MAIN(tst_MesswertlisteWidget)
#include "tst_MesswertlisteWidget.moc"
