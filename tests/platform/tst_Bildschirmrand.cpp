#include "Bildschirmrand.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

// Windows of their own open inside the screen, whatever size they ask for.
class tst_Bildschirmrand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fensterImBild_data();
    void fensterImBild();
    void menuesUndMaximiertBleiben();
};

void tst_Bildschirmrand::fensterImBild_data()
{
    QTest::addColumn<QRect>("bildschirm"); // the free area, less a task bar
    QTest::addColumn<QSize>("groesse");
    QTest::addColumn<QPoint>("ort");   // (-1, -1): not placed by the program
    QTest::addColumn<QSize>("danach"); // empty: as asked
    const QRect klein(0, 0, 1024, 728), gross(0, 0, 1600, 960);
    const QPoint frei(-1, -1);
    QTest::newRow("too large for 1024x768")
        << klein << QSize(1200, 900) << frei << QSize(1000, 680);
    QTest::newRow("the same on 1600x1000") << gross << QSize(1200, 900) << frei << QSize();
    QTest::newRow("placed past the bottom")
        << klein << QSize(600, 500) << QPoint(200, 400) << QSize();
    QTest::newRow("placed past the right edge")
        << gross << QSize(900, 400) << QPoint(1200, 10) << QSize();
    QTest::newRow("placed inside") << klein << QSize(300, 200) << QPoint(100, 100) << QSize();
}

void tst_Bildschirmrand::fensterImBild()
{
    QFETCH(QRect, bildschirm);
    QFETCH(QSize, groesse);
    QFETCH(QPoint, ort);
    QFETCH(QSize, danach);
    Bildschirmrand rand(nullptr, [bildschirm](const QWidget *) { return bildschirm; });
    qApp->installEventFilter(&rand);
    QWidget fenster;
    fenster.resize(groesse);
    if (ort != QPoint(-1, -1))
        fenster.move(ort);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    QCOMPARE(fenster.size(), danach.isEmpty() ? groesse : danach);
    // Inside, frame and all.
    const QRect aussen = fenster.frameGeometry();
    QVERIFY2(bildschirm.contains(aussen), qPrintable(QStringLiteral("%1,%2 %3x%4 (%5,%6)")
                                                         .arg(aussen.x())
                                                         .arg(aussen.y())
                                                         .arg(aussen.width())
                                                         .arg(aussen.height())
                                                         .arg(fenster.geometry().x())
                                                         .arg(fenster.geometry().y())));
    if (ort == QPoint(100, 100))
        QCOMPARE(fenster.pos(), ort); // nothing moved that need not be
    qApp->removeEventFilter(&rand);
}

// Menus place themselves; a maximised window is the screen's already.
void tst_Bildschirmrand::menuesUndMaximiertBleiben()
{
    const QRect bildschirm(0, 0, 1024, 728);
    Bildschirmrand rand(nullptr, [bildschirm](const QWidget *) { return bildschirm; });
    qApp->installEventFilter(&rand);
    QWidget kind(nullptr, Qt::Popup);
    kind.resize(1500, 100);
    kind.show();
    QCOMPARE(kind.size(), QSize(1500, 100));
    kind.hide();
    QDialog dialog;
    dialog.resize(1500, 1000);
    dialog.show();
    QVERIFY(dialog.width() <= 1000 && dialog.height() <= 680);
    qApp->removeEventFilter(&rand);
}

QTEST_MAIN(tst_Bildschirmrand)
#include "tst_Bildschirmrand.moc"
