/*
 * Checks the help window inside the assembled program, with a fresh instance per test. init builds
 * the program on a test home, scripted dialogs, a memory clipboard and a recording desktop, then
 * shows the main window. cleanup tears it all down again. The tests drive the window through
 * zeigeThema, zeigeStartseite, its buttons, the contents tree, the search field and directly
 * emitted anchorClicked signals. They then check the shown source, the scroll position, and what
 * the desktop and dialog service recorded. ankerLage and sichtbareFenster turn the scroll position
 * and the set of open windows into values that can be compared.
 */
#include "AbgeschnitteneTexte.h"
#include "Handbuch.h"
#include "Hilfefenster.h"
#include "MDIMain.h"
#include "MemoryClipboard.h"
#include "Quira.h"
#include "RecordingDesktop.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "frmInfo1.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
// Where the anchor stands in the shown page, relative to the visible part: 0 inside it.
int ankerLage(const Hilfefenster &h, const QString &anker)
{
    // Walks every fragment of every block, and the first fragment whose anchor names hold the
    // anchor decides. The position used is the top of that fragment's whole block, measured in
    // document pixels like the scroll bar value.
    QTextDocument *doc = h.Anzeige->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anker)) {
                const qreal y = doc->documentLayout()->blockBoundingRect(b).top();
                const int oben = h.Anzeige->verticalScrollBar()->value();
                const int unten = oben + h.Anzeige->viewport()->height();
                // Example: scroll value 400 and viewport height 300 give a visible range of 400 to
                // 700. y 399.5 gives 0, thanks to the one-pixel slack, y 398 gives -1, and y 700
                // gives 1.
                return y < oben - 1 ? -1 : y >= unten ? 1 : 0;
            }
    // 99 differs from every position result, so a QTRY_COMPARE against 0 keeps failing while the
    // anchor is missing.
    return 99; // not in the page
}

// The lists are compared element by element, so any window that became visible, or was hidden,
// makes the comparison fail.
QList<QWidget *> sichtbareFenster()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}
} // namespace

// The help window: opened by the menu entry and the tool bar at the start page, by a topic
// at its section; back and forward, contents, search, links.
class tst_Hilfefenster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bedienungsanleitungOpensStartPage_data();
    void bedienungsanleitungOpensStartPage();
    void hilfeMenuAloneOpensNothing();
    void topicOpensItsSection_data();
    void topicOpensItsSection();
    void unknownTopicOpensStartPage();
    void sameTopicAgainScrollsBack();
    void backAndForward();
    void contentsFollowAndOpen();
    void searchWithinPage();
    void internalLinkStaysInManual();
    void externalLinkOpensBrowser();
    void externalLinkWithoutBrowser();
    void noTextCut();
    void fitsSmallScreen();

private:
    // Valid only between init and cleanup, since the window belongs to m_quira.
    Hilfefenster &hilfe() { return m_quira->hilfe(); }
    TestHome *m_home = nullptr;
    ScriptedDialogService *m_dialogs = nullptr;
    MemoryClipboard *m_clip = nullptr;
    RecordingDesktop *m_desktop = nullptr;
    Quira *m_quira = nullptr;
};

// The services are made first because Quira takes them as pointers. Fixing the work area in twips
// keeps window placement independent of the test machine's screen.
void tst_Hilfefenster::init()
{
    m_home = new TestHome;
    m_dialogs = new ScriptedDialogService;
    m_clip = new MemoryClipboard;
    m_desktop = new RecordingDesktop;
    m_quira = new Quira(m_dialogs, m_clip, m_desktop);
    // This is the main window's work area.
    m_quira->main().setWorkAreaTwips(QRect(0, 0, 12388, 9070));
    m_quira->main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_quira->main()));
}

// Quira goes first because it holds pointers to the services; the rest go in reverse order of
// creation.
void tst_Hilfefenster::cleanup()
{
    delete m_quira;
    delete m_desktop;
    delete m_clip;
    delete m_dialogs;
    delete m_home;
}

// Both rows name an action by object name, so the menu entry and the tool-bar button must behave
// alike.
void tst_Hilfefenster::bedienungsanleitungOpensStartPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("menu") << "mnuHelp1";
    QTest::newRow("tool bar") << "Toolbar1_8";
}

void tst_Hilfefenster::bedienungsanleitungOpensStartPage()
{
    QFETCH(QString, action);
    QVERIFY(!hilfe().isVisible());
    // Wherever the window stood before, the entry brings the start page.
    hilfe().zeigeThema(26);
    hilfe().hide();
    m_quira->main().action(action)->trigger();
    QVERIFY(hilfe().isVisible());
    QVERIFY(!hilfe().isModal());
    QCOMPARE(hilfe().quelle(), Handbuch::startseite());
    // A scroll value of 0 shows the top of the start page came back, not only its address.
    QCOMPARE(hilfe().Anzeige->verticalScrollBar()->value(), 0);
    QVERIFY(hilfe().Anzeige->toPlainText().contains(QStringLiteral("Bedienungsanleitung")));
    // The main window goes on working beside it.
    QVERIFY(m_quira->main().isEnabled());
    // An enabled mnuOpen shows the help window does not block the main window's commands.
    QVERIFY(m_quira->main().action(QStringLiteral("mnuOpen"))->isEnabled());
}

void tst_Hilfefenster::hilfeMenuAloneOpensNothing()
{
    const QList<QWidget *> vorher = sichtbareFenster();
    QMenu *menu = m_quira->main().menu(QStringLiteral("mnuHelp"));
    // The spy waits until the menu really opened. The processEvents after close lets any deferred
    // reaction run before the windows are compared.
    QSignalSpy geoeffnet(menu, &QMenu::aboutToShow);
    menu->popup(QPoint(10, 10));
    QTRY_COMPARE(geoeffnet.count(), 1);
    menu->close();
    QCoreApplication::processEvents();
    QCOMPARE(sichtbareFenster(), vorher);
    QVERIFY(!hilfe().isVisible());
    QVERIFY(!m_quira->info1().isVisible());
    QVERIFY(m_desktop->opened.isEmpty());
    QVERIFY(m_dialogs->calls.isEmpty());
}

// Topics 30 and 31 share a page, as do 230 and 240, so the fragment rather than the page tells the
// sections apart.
void tst_Hilfefenster::topicOpensItsSection_data()
{
    QTest::addColumn<int>("thema");
    QTest::addColumn<QString>("seite");
    QTest::newRow("start") << 1 << "index.html";
    QTest::newRow("Datei öffnen") << 13 << "dateien.html";
    QTest::newRow("Messwerte") << 22 << "auswertung.html";
    QTest::newRow("ARDA-GAUGE") << 30 << "uebertragung.html";
    QTest::newRow("FL-900") << 31 << "uebertragung.html";
    QTest::newRow("Online-Fenster") << 230 << "online.html";
    QTest::newRow("ST-Anzeige") << 240 << "online.html";
    QTest::newRow("Kalibrierdaten senden") << 17 << "kalibrierung.html";
}

void tst_Hilfefenster::topicOpensItsSection()
{
    QFETCH(int, thema);
    QFETCH(QString, seite);
    hilfe().zeigeThema(thema);
    QVERIFY(QTest::qWaitForWindowExposed(&hilfe()));
    QCOMPARE(hilfe().quelle().fileName(), seite);
    QCOMPARE(hilfe().quelle().fragment(), Handbuch::anker(thema));
    // QTRY retries because scrolling to the fragment may only happen once the page is laid out.
    QTRY_COMPARE(ankerLage(hilfe(), Handbuch::anker(thema)), 0);
}

void tst_Hilfefenster::unknownTopicOpensStartPage()
{
    hilfe().zeigeThema(12345);
    QCOMPARE(hilfe().quelle(), Handbuch::startseite());
    QVERIFY(hilfe().isVisible());
}

void tst_Hilfefenster::sameTopicAgainScrollsBack()
{
    hilfe().zeigeThema(31);
    QVERIFY(QTest::qWaitForWindowExposed(&hilfe()));
    QTRY_COMPARE(ankerLage(hilfe(), Handbuch::anker(31)), 0);
    QScrollBar *bar = hilfe().Anzeige->verticalScrollBar();
    // Jumps far from the current place: to the top when in the lower half, else to the bottom.
    // Example: maximum 2000 and value 1500 give 0. The check after it ensures the anchor really
    // left view, so the last check cannot pass trivially.
    bar->setValue(bar->value() > bar->maximum() / 2 ? 0 : bar->maximum());
    QVERIFY(ankerLage(hilfe(), Handbuch::anker(31)) != 0);
    hilfe().zeigeThema(31);
    QTRY_COMPARE(ankerLage(hilfe(), Handbuch::anker(31)), 0);
}

void tst_Hilfefenster::backAndForward()
{
    // Each test has a fresh program, so the history starts here: start page, topic 14, topic 24.
    // Two steps back reach the start page, and one forward reaches 14 again.
    hilfe().zeigeStartseite();
    QVERIFY(!hilfe().cmdZurueck->isEnabled());
    hilfe().zeigeThema(14);
    hilfe().zeigeThema(24);
    QVERIFY(hilfe().cmdZurueck->isEnabled());
    QVERIFY(!hilfe().cmdVor->isEnabled());
    hilfe().cmdZurueck->click();
    QCOMPARE(hilfe().quelle().fragment(), Handbuch::anker(14));
    hilfe().cmdZurueck->click();
    QCOMPARE(hilfe().quelle(), Handbuch::startseite());
    QVERIFY(hilfe().cmdVor->isEnabled());
    hilfe().cmdVor->click();
    QCOMPARE(hilfe().quelle().fragment(), Handbuch::anker(14));
    hilfe().cmdStart->click();
    QCOMPARE(hilfe().quelle(), Handbuch::startseite());
}

void tst_Hilfefenster::contentsFollowAndOpen()
{
    // The tree has one top-level item per page, and each item keeps its address under
    // Qt::UserRole. For topic 22 the current item must carry the full address with fragment.
    QTreeWidget *inhalt = hilfe().Inhalt;
    QCOMPARE(inhalt->topLevelItemCount(), Handbuch::seiten().size());
    // The contents show where the page stands.
    hilfe().zeigeThema(22);
    QVERIFY(inhalt->currentItem());
    QCOMPARE(inhalt->currentItem()->data(0, Qt::UserRole).toUrl(), Handbuch::thema(22));
    // A click on a chapter opens it.
    QTreeWidgetItem *kapitel = inhalt->topLevelItem(Handbuch::seiten().size() - 1);
    // Showing the window and scrolling to the item first gives visualItemRect a real position, so
    // the click lands on the chapter.
    hilfe().show();
    QVERIFY(QTest::qWaitForWindowExposed(&hilfe()));
    inhalt->scrollToItem(kapitel);
    QTest::mouseClick(inhalt->viewport(), Qt::LeftButton, {},
                      inhalt->visualItemRect(kapitel).center());
    QCOMPARE(hilfe().quelle(), Handbuch::seite(Handbuch::seiten().last()));
}

void tst_Hilfefenster::searchWithinPage()
{
    hilfe().zeigeThema(30);
    // Success selects the match and clears lblSuche. Failure sets it to "Nicht gefunden".
    QVERIFY(hilfe().suchen(QStringLiteral("$lima0i$")));
    const QTextCursor erster = hilfe().Anzeige->textCursor();
    QCOMPARE(erster.selectedText(), QStringLiteral("$lima0i$"));
    // From the last match on it comes round to the first again.
    int treffer = 1;
    while (hilfe().suchen(QStringLiteral("$lima0i$")) &&
           hilfe().Anzeige->textCursor().position() != erster.position() && treffer < 100)
        ++treffer;
    QCOMPARE(hilfe().Anzeige->textCursor().position(), erster.position());
    QVERIFY(hilfe().lblSuche->text().isEmpty());
    // A text the page does not hold.
    QVERIFY(!hilfe().suchen(QStringLiteral("Xylophon")));
    QCOMPARE(hilfe().lblSuche->text(), QStringLiteral("Nicht gefunden"));
    // Typing into the field searches.
    QTest::keyClicks(hilfe().txtSuche, QStringLiteral("Esc"));
    QVERIFY(hilfe().Anzeige->textCursor().selectedText().compare(QStringLiteral("Esc"),
                                                                 Qt::CaseInsensitive) == 0);
    QVERIFY(hilfe().lblSuche->text().isEmpty());
}

void tst_Hilfefenster::internalLinkStaysInManual()
{
    hilfe().zeigeStartseite();
    // The signal is emitted directly, so no link position in the page is needed. "#topic-14"
    // resolves against the page just shown.
    Q_EMIT hilfe().Anzeige->anchorClicked(QUrl(QStringLiteral("dateien.html#topic-13")));
    QCOMPARE(hilfe().quelle(), Handbuch::thema(13));
    Q_EMIT hilfe().Anzeige->anchorClicked(QUrl(QStringLiteral("#topic-14")));
    QCOMPARE(hilfe().quelle(), Handbuch::thema(14));
    QVERIFY(m_desktop->opened.isEmpty());
}

void tst_Hilfefenster::externalLinkOpensBrowser()
{
    hilfe().zeigeStartseite();
    // An https link goes once to the desktop, while the page and the dialogs stay untouched.
    const QUrl url(QStringLiteral("https://holvan-sensiq.example.com/"));
    Q_EMIT hilfe().Anzeige->anchorClicked(url);
    QCOMPARE(m_desktop->opened, QList<QUrl>{url});
    QCOMPARE(hilfe().quelle(), Handbuch::startseite());
    QVERIFY(m_dialogs->calls.isEmpty());
}

void tst_Hilfefenster::externalLinkWithoutBrowser()
{
    // With the desktop answering false, exactly one exclamation message naming the address is
    // expected.
    m_desktop->answer = false;
    hilfe().zeigeStartseite();
    Q_EMIT hilfe().Anzeige->anchorClicked(QUrl(QStringLiteral("https://example.com/x")));
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->messages().first().contains(QStringLiteral("https://example.com/x")));
    QCOMPARE(m_dialogs->calls.first().icon, DialogService::Icon::Exclamation);
}

void tst_Hilfefenster::noTextCut()
{
    hilfe().zeigeStartseite();
    QVERIFY(QTest::qWaitForWindowExposed(&hilfe()));
    // The picture is saved before the checks so it exists even when one of them ends the test.
    AbgeschnitteneTexte::savePng(&hilfe(), QStringLiteral("Hilfefenster"));
    const QStringList cut = AbgeschnitteneTexte::in(&hilfe());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY(hilfe().width() >= AbgeschnitteneTexte::captionRoom(&hilfe()));
}

// At 1024 × 768 the window fits the screen and every contents entry reads whole.
void tst_Hilfefenster::fitsSmallScreen()
{
    // 768 less 40 pixels.
    const QRect bildschirm(0, 0, 1024, 728); // less a task bar
    hilfe().einpassen(bildschirm);
    hilfe().zeigeStartseite();
    QVERIFY(QTest::qWaitForWindowExposed(&hilfe()));
    QVERIFY2(hilfe().width() <= bildschirm.width() && hilfe().height() <= bildschirm.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(hilfe().width()).arg(hilfe().height())));
    QTreeWidget *inhalt = hilfe().Inhalt;
    // Expanding the tree and processing events lays out the child items, so visualItemRect gives
    // their real places.
    inhalt->expandAll();
    QCoreApplication::processEvents();
    int eintraege = 0;
    for (QTreeWidgetItemIterator it(inhalt); *it; ++it) {
        // r.left() already includes indentation. Example: left 40 plus text 150 against a viewport
        // of 180 gives 190 and fails.
        const QRect r = inhalt->visualItemRect(*it);
        const int text = inhalt->fontMetrics().horizontalAdvance((*it)->text(0));
        // The text starts after the indentation; it must end inside the visible column.
        QVERIFY2(r.left() + text <= inhalt->viewport()->width(), qPrintable((*it)->text(0)));
        ++eintraege;
    }
    // Guards against passing on an empty or collapsed tree.
    QVERIFY(eintraege > 10);
    AbgeschnitteneTexte::savePng(&hilfe(), QStringLiteral("Hilfefenster-1024"));
    // No page needs scrolling sideways: commands in their blocks wrap.
    const QStringList seiten =
        QDir(QStringLiteral(":/handbuch")).entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(seiten.contains(QStringLiteral("simulator.html")));
    for (const QString &seite : seiten) {
        hilfe().Anzeige->setSource(Handbuch::seite(seite));
        // QTRY waits for the new page's layout; a maximum of 0 means nothing scrolls sideways.
        QTRY_VERIFY2(hilfe().Anzeige->horizontalScrollBar()->maximum() == 0, qPrintable(seite));
    }
    hilfe().Anzeige->setSource(Handbuch::seite(QStringLiteral("simulator.html")));
    AbgeschnitteneTexte::savePng(&hilfe(), QStringLiteral("Hilfefenster-1024-Simulator"));
}

QTEST_MAIN(tst_Hilfefenster)
#include "tst_Hilfefenster.moc"
