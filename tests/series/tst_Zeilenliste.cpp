#include "Zeilenliste.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

// The list that places its rows by arithmetic must look and act as the list view it stands
// in for: the same picture, the same row under the mouse, the same rows for the keys.
class tst_Zeilenliste : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsListView_data();
    void sameAsListView();
    void keysMoveAsInListView_data();
    void keysMoveAsInListView();
    void rowsAddedOneByOneAllShownInOrder();

private:
    static QStringList eintraege(int n)
    {
        QStringList l;
        for (int i = 1; i <= n; ++i)
            l << QStringLiteral("%1:  %2 µm FE")
                     .arg(i)
                     .arg(5.0 + (i * 7919 % 3000) / 100.0, 0, 'f', 1);
        return l;
    }
};

namespace {
// Empty when both pictures are alike, else where they first differ.
QString unterschied(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2 vs %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    QRect wo;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (x.pixel(i, j) != y.pixel(i, j)) {
                ++n;
                wo |= QRect(i, j, 1, 1);
            }
    if (n == 0)
        return QString();
    return QStringLiteral("%1 pixels differ in %2,%3 %4x%5")
        .arg(n)
        .arg(wo.x())
        .arg(wo.y())
        .arg(wo.width())
        .arg(wo.height());
}

// Neither list is drawn with the focus: the one shown last would have it.
void gleichGestellt(QListView *v)
{
    v->setAttribute(Qt::WA_ShowWithoutActivating);
    v->setFocusPolicy(Qt::NoFocus);
    v->setUniformItemSizes(true);
}

struct Paar {
    QStringListModel model;
    QListView alt;
    Zeilenliste neu;
    Paar(const QStringList &l, QSize groesse)
    {
        model.setStringList(l);
        for (QListView *v : {&alt, static_cast<QListView *>(&neu)}) {
            gleichGestellt(v);
            v->setSelectionMode(QAbstractItemView::SingleSelection);
            v->setModel(&model);
            v->resize(groesse);
            v->show();
        }
    }
    bool gezeigt()
    {
        return QTest::qWaitForWindowExposed(&alt) && QTest::qWaitForWindowExposed(&neu);
    }
};
} // namespace

void tst_Zeilenliste::sameAsListView_data()
{
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("auswahl");
    QTest::addColumn<int>("hinweis");
    QTest::addColumn<QSize>("groesse");
    const int ensure = QAbstractItemView::EnsureVisible;
    QTest::newRow("empty") << 0 << -1 << ensure << QSize(200, 150);
    QTest::newRow("fits, nothing selected") << 5 << -1 << ensure << QSize(200, 150);
    QTest::newRow("fits, one selected") << 5 << 2 << ensure << QSize(200, 150);
    QTest::newRow("last of many") << 300 << 299 << ensure << QSize(200, 150);
    QTest::newRow("middle, at top")
        << 300 << 120 << int(QAbstractItemView::PositionAtTop) << QSize(200, 150);
    QTest::newRow("middle, at bottom")
        << 300 << 120 << int(QAbstractItemView::PositionAtBottom) << QSize(200, 150);
    QTest::newRow("near the end, at top")
        << 300 << 295 << int(QAbstractItemView::PositionAtTop) << QSize(200, 150);
    QTest::newRow("narrower than the text") << 40 << 39 << ensure << QSize(60, 120);
    QTest::newRow("10000 rows") << 10000 << 9999 << ensure << QSize(180, 400);
}

void tst_Zeilenliste::sameAsListView()
{
    QFETCH(int, zeilen);
    QFETCH(int, auswahl);
    QFETCH(int, hinweis);
    QFETCH(QSize, groesse);
    Paar p(eintraege(zeilen), groesse);
    QVERIFY(p.gezeigt());
    for (QListView *v : {&p.alt, static_cast<QListView *>(&p.neu)}) {
        if (auswahl >= 0) {
            const QModelIndex i = p.model.index(auswahl);
            v->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
            v->scrollTo(i, QAbstractItemView::ScrollHint(hinweis));
        }
    }
    QApplication::processEvents();
    QCOMPARE(p.neu.verticalScrollBar()->maximum(), p.alt.verticalScrollBar()->maximum());
    QCOMPARE(p.neu.verticalScrollBar()->value(), p.alt.verticalScrollBar()->value());
    QCOMPARE(p.neu.horizontalScrollBar()->maximum(), p.alt.horizontalScrollBar()->maximum());
    QCOMPARE(unterschied(p.neu.grab().toImage(), p.alt.grab().toImage()), QString());
    const QRect flaeche = p.alt.viewport()->rect();
    for (int y = 0; y < flaeche.height(); y += 3) {
        const QPoint punkt(flaeche.width() / 2, y);
        QCOMPARE(p.neu.indexAt(punkt), p.alt.indexAt(punkt));
    }
    for (int r : {0, zeilen / 2, zeilen - 1})
        if (r >= 0 && zeilen > 0)
            QCOMPARE(p.neu.visualRect(p.model.index(r)), p.alt.visualRect(p.model.index(r)));
    // A click on a row selects it in both alike, a click below the rows empties the selection.
    for (const QPoint punkt : {QPoint(10, 5), QPoint(10, flaeche.height() - 2)}) {
        QTest::mouseClick(p.alt.viewport(), Qt::LeftButton, {}, punkt);
        QTest::mouseClick(p.neu.viewport(), Qt::LeftButton, {}, punkt);
        QCOMPARE(p.neu.selectionModel()->selectedIndexes(),
                 p.alt.selectionModel()->selectedIndexes());
    }
}

void tst_Zeilenliste::keysMoveAsInListView_data()
{
    QTest::addColumn<QList<int>>("tasten");
    QTest::newRow("down and up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up,
                                               Qt::Key_Up,   Qt::Key_Up,   Qt::Key_Up};
    QTest::newRow("end and home") << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Home,
                                                Qt::Key_Down};
    QTest::newRow("pages") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp,
                                         Qt::Key_End,      Qt::Key_PageUp,   Qt::Key_PageDown};
}

void tst_Zeilenliste::keysMoveAsInListView()
{
    QFETCH(QList<int>, tasten);
    Paar p(eintraege(100), QSize(200, 150));
    QVERIFY(p.gezeigt());
    for (QListView *v : {&p.alt, static_cast<QListView *>(&p.neu)})
        v->setCurrentIndex(p.model.index(0));
    for (int taste : tasten) {
        QTest::keyClick(&p.alt, Qt::Key(taste));
        QTest::keyClick(&p.neu, Qt::Key(taste));
        QCOMPARE(p.neu.currentIndex().row(), p.alt.currentIndex().row());
        QCOMPARE(p.neu.verticalScrollBar()->value(), p.alt.verticalScrollBar()->value());
    }
}

// Rows added one at a time and scrolled to, as an online run adds its readings: every row
// is there in order, and the picture at the end is the one of the whole list shown at once.
void tst_Zeilenliste::rowsAddedOneByOneAllShownInOrder()
{
    const QStringList alle = eintraege(250);
    Paar p(QStringList(), QSize(200, 150));
    QStringListModel ganz(alle);
    QListView fertig;
    gleichGestellt(&fertig);
    fertig.setModel(&ganz);
    fertig.resize(200, 150);
    fertig.show();
    QVERIFY(p.gezeigt() && QTest::qWaitForWindowExposed(&fertig));
    for (int i = 0; i < alle.size(); ++i) {
        p.model.insertRows(i, 1);
        p.model.setData(p.model.index(i), alle.at(i));
        p.neu.selectionModel()->setCurrentIndex(p.model.index(i),
                                                QItemSelectionModel::ClearAndSelect);
        p.neu.scrollTo(p.model.index(i));
        // Drawn after every row at the end (a row's worth scrolled at a time), after
        // several at the start.
        if (i % 7 == 0 || i > alle.size() - 20)
            QApplication::processEvents();
        // The newest row is on the screen, whole.
        QVERIFY(p.neu.viewport()->rect().contains(p.neu.visualRect(p.model.index(i))));
    }
    QApplication::processEvents();
    QCOMPARE(p.model.stringList(), alle);
    fertig.selectionModel()->setCurrentIndex(ganz.index(alle.size() - 1),
                                             QItemSelectionModel::ClearAndSelect);
    fertig.scrollTo(ganz.index(alle.size() - 1));
    QApplication::processEvents();
    // What the screen shows (rows moved there and rows drawn anew) is the list drawn at once.
    const QImage schirm = p.neu.screen()->grabWindow(p.neu.winId()).toImage();
    QCOMPARE(unterschied(schirm, fertig.grab().toImage()), QString());
    // Scrolled back row by row, each row shows its own entry at its place.
    for (int r = alle.size() - 1; r >= 0; --r) {
        p.neu.scrollTo(p.model.index(r));
        const QRect rect = p.neu.visualRect(p.model.index(r));
        QCOMPARE(p.neu.indexAt(rect.center()).data().toString(), alle.at(r));
    }
    QApplication::processEvents();
    fertig.scrollTo(ganz.index(0));
    QApplication::processEvents();
    QCOMPARE(unterschied(p.neu.grab().toImage(), fertig.grab().toImage()), QString());
}

QTEST_MAIN(tst_Zeilenliste)
#include "tst_Zeilenliste.moc"
