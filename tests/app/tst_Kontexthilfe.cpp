#include "ChildWindow.h"
#include "Handbuch.h"
#include "Hilfefenster.h"
#include "Kontexthilfe.h"
#include "MDIMain.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Online1.h"
#include "Quira.h"
#include "RecordingDesktop.h"
#include "ScriptedDialogService.h"
#include "Start1.h"
#include "TestHome.h"
#include "Texteingabe1Dialog.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

// F1: the help topic of the focused control, else of its windows, else of the transfer
// prompt while it is shown, else the start page; in the assembled program the help window
// opens at that section.
class tst_Kontexthilfe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void topicWalksUpToTheWindows();
    void topicInMenus();
    void f1CallsWithTopic();
    void contextWidgetWhenFocusHasNone();
    void modalDialogWithoutTopicLeftAlone();
    void excludedWindowLeftAlone();
    void f1BeatsTheMenuShortcut();
    void excludedWindowKeepsTheMenuShortcutOff();
    void programF1_data();
    void programF1();
    void programF1InMenu();
    void programF1DuringTransfer();

private:
    // The assembled program, shown.
    struct Programm {
        TestHome home;
        ScriptedDialogService dialogs;
        MemoryClipboard clip;
        RecordingDesktop desktop;
        Quira q{&dialogs, &clip, &desktop};
        Programm()
        {
            q.main().setWorkAreaTwips(QRect(0, 0, 12388, 9070));
            q.main().show();
        }
    };
};

void tst_Kontexthilfe::topicWalksUpToTheWindows()
{
    QWidget fenster;
    auto *rahmen = new QWidget(&fenster);
    auto *feld = new QLineEdit(rahmen);
    QCOMPARE(Kontexthilfe::thema(feld), 0);
    fenster.setProperty("helpTopic", 15);
    QCOMPARE(Kontexthilfe::thema(feld), 15);
    rahmen->setProperty("helpTopic", 22);
    QCOMPARE(Kontexthilfe::thema(feld), 22);
    feld->setProperty("helpTopic", 26);
    QCOMPARE(Kontexthilfe::thema(feld), 26);
    // 0 is no topic: the walk goes on.
    feld->setProperty("helpTopic", 0);
    QCOMPARE(Kontexthilfe::thema(feld), 22);
}

void tst_Kontexthilfe::topicInMenus()
{
    QMenu oben;
    oben.menuAction()->setProperty("helpTopic", 1);
    QAction *mitThema = oben.addAction(QStringLiteral("&Öffnen"));
    mitThema->setProperty("helpTopic", 13);
    QAction *ohneThema = oben.addAction(QStringLiteral("ARDA-GAUGE FE-K / FN-K"));
    QMenu *unter = oben.addMenu(QStringLiteral("&Drucken"));
    QAction *drucken = unter->addAction(QStringLiteral("&Alles drucken  "));
    drucken->setProperty("helpTopic", 11);

    oben.popup(QPoint(20, 20));
    QTRY_VERIFY(oben.isVisible());
    QCOMPARE(Kontexthilfe::thema(&oben), 1); // nothing highlighted: the menu's own
    oben.setActiveAction(mitThema);
    QCOMPARE(Kontexthilfe::thema(&oben), 13);
    oben.setActiveAction(ohneThema);
    QCOMPARE(Kontexthilfe::thema(&oben), 1);
    // A submenu whose entries and own entry carry none falls back to the menu above.
    QCOMPARE(Kontexthilfe::thema(unter), 1);
    unter->setActiveAction(drucken);
    QCOMPARE(Kontexthilfe::thema(unter), 11);
    oben.close();
}

void tst_Kontexthilfe::f1CallsWithTopic()
{
    QList<int> gezeigt;
    Kontexthilfe hilfe([&gezeigt](int t) { gezeigt << t; });
    qApp->installEventFilter(&hilfe);
    QWidget fenster;
    fenster.setProperty("helpTopic", 25);
    auto *feld = new QLineEdit(&fenster);
    auto *zweites = new QLineEdit(&fenster);
    zweites->move(0, 40);
    zweites->setProperty("helpTopic", 14);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
    feld->setFocus();
    QTest::keyClick(feld, Qt::Key_F1);
    zweites->setFocus();
    QTest::keyClick(zweites, Qt::Key_F1);
    // Other keys and F1 with a modifier are no help.
    QTest::keyClick(zweites, Qt::Key_F2);
    QTest::keyClick(zweites, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(gezeigt, (QList<int>{25, 14}));
    // Without any topic: the start page.
    fenster.setProperty("helpTopic", QVariant());
    feld->setFocus();
    QTest::keyClick(feld, Qt::Key_F1);
    QCOMPARE(gezeigt.last(), 0);
    // The key does not reach the control.
    QVERIFY(feld->text().isEmpty());
}

void tst_Kontexthilfe::contextWidgetWhenFocusHasNone()
{
    QList<int> gezeigt;
    Kontexthilfe hilfe([&gezeigt](int t) { gezeigt << t; });
    QWidget transfer;
    auto *prompt = new QTextEdit(&transfer);
    prompt->setProperty("helpTopic", 7);
    hilfe.addKontext(prompt);
    QWidget anderes;
    auto *mitThema = new QLineEdit(&anderes);
    mitThema->setProperty("helpTopic", 22);
    auto *ohneThema = new QLineEdit(&anderes);
    QCOMPARE(hilfe.themaBeiF1(ohneThema), 0); // prompt not shown
    transfer.show();
    QCOMPARE(hilfe.themaBeiF1(ohneThema), 7);
    QCOMPARE(hilfe.themaBeiF1(mitThema), 22); // the focus's own topic first
    prompt->hide();
    QCOMPARE(hilfe.themaBeiF1(ohneThema), 0);
}

void tst_Kontexthilfe::modalDialogWithoutTopicLeftAlone()
{
    QList<int> gezeigt;
    Kontexthilfe hilfe([&gezeigt](int t) { gezeigt << t; });
    qApp->installEventFilter(&hilfe);
    QDialog frage;
    auto *feld = new QLineEdit(&frage);
    frage.open();
    QVERIFY(QTest::qWaitForWindowActive(&frage));
    QTest::keyClick(feld, Qt::Key_F1);
    QVERIFY(gezeigt.isEmpty());
    // A modal dialog with a topic of its own (the port dialog) opens its section.
    frage.setProperty("helpTopic", 25);
    QTest::keyClick(feld, Qt::Key_F1);
    QCOMPARE(gezeigt, QList<int>{25});
    frage.close();
}

void tst_Kontexthilfe::excludedWindowLeftAlone()
{
    QList<int> gezeigt;
    Kontexthilfe hilfe([&gezeigt](int t) { gezeigt << t; });
    qApp->installEventFilter(&hilfe);
    QWidget fenster;
    auto *feld = new QLineEdit(&fenster);
    hilfe.ausnehmen(&fenster);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
    QTest::keyClick(feld, Qt::Key_F1);
    QVERIFY(gezeigt.isEmpty());
}

void tst_Kontexthilfe::f1BeatsTheMenuShortcut()
{
    QList<int> gezeigt;
    Kontexthilfe hilfe([&gezeigt](int t) { gezeigt << t; });
    qApp->installEventFilter(&hilfe);
    QWidget fenster;
    auto *feld = new QLineEdit(&fenster);
    feld->setProperty("helpTopic", 26);
    auto *anleitung = new QAction(QStringLiteral("&Bedienungsanleitung"), &fenster);
    anleitung->setShortcut(Qt::Key_F1);
    fenster.addAction(anleitung);
    QSignalSpy ausgeloest(anleitung, &QAction::triggered);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowActive(&fenster));
    feld->setFocus();
    QTest::keyClick(feld, Qt::Key_F1);
    QCOMPARE(gezeigt, QList<int>{26});
    QCOMPARE(ausgeloest.count(), 0);
}

// F1 in the help window opens nothing else, also while the main window is still the active
// one and its "&Bedienungsanleitung" would take the key.
void tst_Kontexthilfe::excludedWindowKeepsTheMenuShortcutOff()
{
    QList<int> gezeigt;
    Kontexthilfe hilfe([&gezeigt](int t) { gezeigt << t; });
    qApp->installEventFilter(&hilfe);
    QWidget haupt;
    auto *anleitung = new QAction(QStringLiteral("&Bedienungsanleitung"), &haupt);
    anleitung->setShortcut(Qt::Key_F1);
    haupt.addAction(anleitung);
    QSignalSpy ausgeloest(anleitung, &QAction::triggered);
    QWidget fenster;
    auto *feld = new QLineEdit(&fenster);
    hilfe.ausnehmen(&fenster);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    haupt.show();
    haupt.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&haupt));
    QTest::keyClick(feld, Qt::Key_F1);
    QVERIFY(gezeigt.isEmpty());
    QCOMPARE(ausgeloest.count(), 0);
}

void tst_Kontexthilfe::programF1_data()
{
    QTest::addColumn<QString>("ziel");
    QTest::addColumn<int>("thema");
    QTest::newRow("value list") << "stat1Mess" << 22;
    QTest::newRow("statistics") << "zeige_stat" << 26;
    QTest::newRow("line diagram") << "frmLine" << 20;
    QTest::newRow("header dialog") << "frmTexteingabe1" << 15;
    QTest::newRow("online window") << "Online1" << 230;
    QTest::newRow("main window") << "MDIMain" << 0;
}

void tst_Kontexthilfe::programF1()
{
    QFETCH(QString, ziel);
    QFETCH(int, thema);
    Programm p;
    MDIMain &m = p.q.main();
    p.q.reihe().Reset_Statistic();
    p.q.state.Datenpuffer = QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm\r\n");
    p.q.reihe().Auswerten();
    QWidget *w = nullptr;
    if (ziel == QLatin1String("frmTexteingabe1")) {
        m.action(QStringLiteral("mnuFormular"))->trigger();
        w = p.q.frmTexteingabe1().findChild<QLineEdit *>(QStringLiteral("txtEingabe3"));
    } else if (ziel == QLatin1String("Online1")) {
        p.q.online1().show();
        w = p.q.online1().AdwText1;
    } else if (ziel == QLatin1String("frmLine")) {
        w = m.frmLine->widget();
    } else if (ziel == QLatin1String("MDIMain")) {
        w = &m;
    } else {
        w = m.findChild<QWidget *>(ziel);
    }
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    w->window()->activateWindow();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F1);
    Hilfefenster &h = p.q.hilfe();
    QVERIFY(h.isVisible());
    if (thema == 0)
        QCOMPARE(h.quelle(), Handbuch::startseite());
    else
        QCOMPARE(h.quelle(), Handbuch::thema(thema));
    // F1 in the help window changes nothing there.
    h.Anzeige->setFocus();
    const QUrl vorher = h.quelle();
    QTest::keyClick(h.Anzeige, Qt::Key_F1);
    QCOMPARE(h.quelle(), vorher);
}

void tst_Kontexthilfe::programF1InMenu()
{
    Programm p;
    MDIMain &m = p.q.main();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QMenu *datei = m.menu(QStringLiteral("mnuDatei"));
    datei->popup(QPoint(10, 10));
    QTRY_VERIFY(datei->isVisible());
    datei->setActiveAction(m.action(QStringLiteral("mnuSpeichern")));
    QTest::keyClick(datei, Qt::Key_F1);
    QCOMPARE(p.q.hilfe().quelle(), Handbuch::thema(14));
    QTRY_VERIFY(!datei->isVisible());
    QVERIFY(p.dialogs.calls.isEmpty()); // nothing saved: the entry did not run
}

void tst_Kontexthilfe::programF1DuringTransfer()
{
    Programm p;
    MDIMain &m = p.q.main();
    Start1 &start = *m.start1();
    // A transfer shows its prompt with the instrument's topic and locks the menus.
    m.MenueGesperrt();
    start.WarnText2->setPlainText(
        QStringLiteral("Gerät einschalten - Datentransfer erfolgt automatisch !"));
    start.WarnText2->setProperty("helpTopic", 7);
    start.WarnText2->show();
    start.show();
    QVERIFY(QTest::qWaitForWindowExposed(&start));
    QTest::keyClick(start.WarnText2, Qt::Key_F1);
    QCOMPARE(p.q.hilfe().quelle(), Handbuch::thema(7));
    // Also while the main window has the focus.
    p.q.hilfe().zeigeStartseite();
    QTest::keyClick(&m, Qt::Key_F1);
    QCOMPARE(p.q.hilfe().quelle(), Handbuch::thema(7));
    // After the transfer the box holds topic 1 and is hidden: the start page.
    start.WarnText2->setProperty("helpTopic", 1);
    start.hide();
    m.MenueFrei();
    QTest::keyClick(&m, Qt::Key_F1);
    QCOMPARE(p.q.hilfe().quelle(), Handbuch::startseite());
}

QTEST_MAIN(tst_Kontexthilfe)
#include "tst_Kontexthilfe.moc"
