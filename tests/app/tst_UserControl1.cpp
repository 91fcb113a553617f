/*
 * Runs UserControl1 against a RecordingDesktop, which records each opened URL and whose answer
 * sets whether opening succeeds, and a ScriptedDialogService, which collects the messages shown.
 * The tests check that only a left click or Space opens homepage(), that a failed open shows one
 * message naming the address, and that logo() paints a picture that is not blank.
 */
#include "RecordingDesktop.h"
#include "ScriptedDialogService.h"
#include "UserControl1.h"

#include <QImage>
#include <QTest>

// The maker's logo: a click, or Space on it, opens the home page in the browser.
class tst_UserControl1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickOpensHomePage();
    void keyOpensHomePage();
    void noBrowser();
    void logoPainted();
};

void tst_UserControl1::clickOpensHomePage()
{
    RecordingDesktop desktop;
    ScriptedDialogService dialogs;
    UserControl1 logo(desktop, dialogs);
    logo.resize(190, 44);
    logo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&logo));
    QCOMPARE(logo.toolTip(), QStringLiteral("HOLVAN-SENSIQ Homepage aufrufen!"));
    QCOMPARE(logo.cursor().shape(), Qt::PointingHandCursor);
    // A right click must not open anything.
    QTest::mouseClick(&logo, Qt::RightButton);
    QVERIFY(desktop.opened.isEmpty());
    QTest::mouseClick(&logo, Qt::LeftButton);
    QCOMPARE(desktop.opened, QList<QUrl>{UserControl1::homepage()});
    QCOMPARE(UserControl1::homepage().scheme(), QStringLiteral("https"));
    QVERIFY(UserControl1::homepage().host().endsWith(QStringLiteral(".example.com")));
}

void tst_UserControl1::keyOpensHomePage()
{
    RecordingDesktop desktop;
    ScriptedDialogService dialogs;
    UserControl1 logo(desktop, dialogs);
    logo.show();
    // The window must be active before the logo can take the keyboard focus that Space needs.
    QVERIFY(QTest::qWaitForWindowActive(&logo));
    logo.setFocus();
    QTest::keyClick(&logo, Qt::Key_Space);
    QCOMPARE(desktop.opened.size(), 1);
}

void tst_UserControl1::noBrowser()
{
    RecordingDesktop desktop;
    // With answer set to false, opening the URL fails.
    desktop.answer = false;
    ScriptedDialogService dialogs;
    UserControl1 logo(desktop, dialogs);
    // Calls the click handler directly, without showing the widget.
    logo.UserControl_Click();
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.messages().first().contains(UserControl1::homepage().toString()));
}

void tst_UserControl1::logoPainted()
{
    const QImage bild = UserControl1::logo(QSize(190, 44)).toImage();
    QCOMPARE(bild.size(), QSize(190, 44));
    // Not blank: the dark ground and the light name.
    int hell = 0, dunkel = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            // Only pixels that are not fully transparent count; a pixel counts as light above gray
            // 200 and as dark below gray 80.
            const int g = qGray(bild.pixel(x, y));
            hell += g > 200 && qAlpha(bild.pixel(x, y)) > 0;
            dunkel += g < 80 && qAlpha(bild.pixel(x, y)) > 0;
        }
    QVERIFY(hell > 100);
    // Of the 190 × 44 = 8360 pixels, more than 2000 must be dark.
    QVERIFY(dunkel > 2000);
}

QTEST_MAIN(tst_UserControl1)
#include "tst_UserControl1.moc"
