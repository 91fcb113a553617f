/*
 * Checks TwipsLayout, which places widgets by design rectangles in twips, 15 to a pixel in these
 * tests, and enlarges them only where their text or font needs more room. add records each widget
 * with its design rectangle and, optionally, a sample text; apply places them all and returns the
 * form size. The tests cover a design kept as is, a wide label pushing its column right, a large
 * font growing the rows, and the width a line edit needs for its sample.
 */
#include "TwipsLayout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Design positions in twips, grown only where the font needs it.
class tst_TwipsLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twips();
    void designKeptWhereTextFits();
    void narrowLabelPushesItsColumn();
    void tallFontGrowsAllRows();
    void lineEditShowsSample();
};

void tst_TwipsLayout::twips()
{
    // 120, 240, 1080 and 276 twips divided by 15 give 8, 16, 72 and 18.4, and the height comes out
    // as 18.
    QCOMPARE(TwipsLayout::twips(120, 240, 1080, 276), QRect(8, 16, 72, 18));
}

void tst_TwipsLayout::designKeptWhereTextFits()
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("Kunde:"), &form);
    auto *edit = new QLineEdit(&form);
    auto *button = new QPushButton(QStringLiteral("OK"), &form);
    TwipsLayout layout;
    layout.add(label, QRect(120, 240, 1500, 276));
    layout.add(edit, QRect(1740, 120, 2325, 345), QStringLiteral("12345"));
    layout.add(button, QRect(240, 900, 1500, 390));
    // Every text fits its design size here, so each geometry and the form size of 4200 x 1500
    // twips are plain divisions by 15.
    QCOMPARE(layout.apply(QSize(4200, 1500)), QSize(280, 100));
    QCOMPARE(label->geometry(), QRect(8, 16, 100, 18));
    QCOMPARE(edit->geometry(), QRect(116, 8, 155, 23));
    QCOMPARE(button->geometry(), QRect(16, 60, 100, 26));
}

void tst_TwipsLayout::narrowLabelPushesItsColumn()
{
    QWidget form;
    const QString longText = QStringLiteral("Max.Toleranz:");
    auto *shortLabel = new QLabel(QStringLiteral("Nr:"), &form);
    auto *wideLabel = new QLabel(longText, &form);
    auto *edit1 = new QLineEdit(&form);
    auto *edit2 = new QLineEdit(&form);
    auto *unit = new QLabel(QStringLiteral("µm"), &form);
    auto *farRight = new QPushButton(QStringLiteral("OK"), &form); // another row
    TwipsLayout layout;
    layout.add(shortLabel, QRect(120, 240, 450, 276));
    layout.add(edit1, QRect(690, 120, 1500, 345));
    layout.add(wideLabel, QRect(120, 840, 450, 276));
    layout.add(edit2, QRect(690, 720, 600, 345));
    layout.add(unit, QRect(1440, 840, 750, 276));
    layout.add(farRight, QRect(2400, 1500, 1200, 390));
    const QSize size = layout.apply(QSize(3720, 2100));

    const int need = TwipsLayout::needed(wideLabel).width();
    QVERIFY(need > 30); // the design width, 450 twips
    QCOMPARE(wideLabel->width(), need);
    // The short label keeps its design width of 450 twips, which is 30 px.
    QCOMPARE(shortLabel->geometry(), QRect(8, 16, 30, 18));
    // The field column moves as a whole, 8 px (the design gap) right of the wide label.
    QCOMPARE(edit2->x(), 8 + need + 8);
    QCOMPARE(edit1->x(), edit2->x());
    QCOMPARE(edit1->width(), 100);
    // The unit moves along, as wide as designed.
    QCOMPARE(unit->geometry(), QRect(edit2->geometry().right() + 1 + 8, 56, 50, 18));
    // The button in a row of its own stays where it was.
    QCOMPARE(farRight->geometry(), TwipsLayout::twips(2400, 1500, 1200, 390));
    // The height is still the design 2100 twips / 15 = 140; only the width may grow.
    QCOMPARE(size.height(), 140);
    QVERIFY(size.width() >= edit1->geometry().right() + 1 + 8);
}

void tst_TwipsLayout::tallFontGrowsAllRows()
{
    QWidget form;
    form.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    auto *label1 = new QLabel(QStringLiteral("A"), &form);
    auto *label2 = new QLabel(QStringLiteral("B"), &form);
    auto *edit = new QLineEdit(&form);
    TwipsLayout layout;
    layout.add(label1, QRect(120, 240, 1080, 276));
    layout.add(edit, QRect(1320, 120, 1500, 345));
    layout.add(label2, QRect(120, 600, 1080, 276));
    const QSize size = layout.apply(QSize(3000, 1200));
    // At 24 points every widget must be at least as tall as its font or needed size, which pushes
    // the later rows down.
    QVERIFY(label1->height() >= label1->fontMetrics().height());
    QVERIFY(edit->height() >= TwipsLayout::needed(edit).height());
    // Rows keep their order and do not overlap; the form holds them all.
    QVERIFY(label2->y() > label1->geometry().bottom());
    QVERIFY(edit->geometry().bottom() < label2->geometry().bottom());
    QVERIFY(size.height() > 80);
    QVERIFY(QRect(QPoint(), size).contains(label2->geometry()));
}

void tst_TwipsLayout::lineEditShowsSample()
{
    QLineEdit edit;
    const QSize need = TwipsLayout::needed(&edit, QStringLiteral("00000000"));
    // needed adds room beyond the bare sample text, and it grows when the current text is longer
    // than the sample.
    QVERIFY(need.width() > edit.fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    edit.setText(QStringLiteral("0000000000000000"));
    QVERIFY(TwipsLayout::needed(&edit, QStringLiteral("00000000")).width() > need.width());
}

QTEST_MAIN(tst_TwipsLayout)
#include "tst_TwipsLayout.moc"
