/*
 * Exercises MDIMain, the main window with its menu bar, two tool bars, four child windows and a
 * start window, each test against a fresh Programmzustand. init builds a TestHome, the state and a
 * shown window with a fixed work area in twips, and cleanup deletes the window before the state it
 * was built on. Tests mostly observe behaviour through hooks: setHandler replaces what a named
 * entry runs, and the before-unload, unload, end and end-check hooks count the steps and questions
 * of closing. Entries are found by object name through action() and menu(), or by caption as the
 * user sees them. Layout is checked in twips through placedTwips and in pixels against the MDI
 * area's viewport.
 */
#include "AbgeschnitteneTexte.h"
#include "ChildWindow.h"
#include "MDIMain.h"
#include "MenuTable.h"
#include "Programmzustand.h"
#include "Start1.h"
#include "TestHome.h"
#include "Wegweiser.h"

#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

class tst_MDIMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuEntries_data();
    void menuEntries();
    void colorSubmenu();
    void accessKeysUniquePerMenu();
    void toolbars_data();
    void toolbars();
    void lockAndUnlock();
    void dateiEntriesFollowActiveChild();
    void exportEntriesBetweenWordAndBeenden();
    void exportEntriesNeedASeries();
    void farbauswahlFollowsChildren();
    void layout();
    void wideWorkArea();
    void layoutFillsMdiArea_data();
    void layoutFillsMdiArea();
    void layoutWhileLocked();
    void scrollBarsForWindowsOutside();
    void openAndSwitches();
    void closingOneClosesAll();
    void endingAsksAfterChildrenWereClosed();
    void endChecksComeFirst_data();
    void endChecksComeFirst();
    void toolbarButtonRunsLocked();
    void beginShowsStartWindow();
    void emptyWindowSaysWhereToBegin();

private:
    // Set in init and deleted in cleanup, so each test function starts with a new home, state and
    // window.
    TestHome *m_home = nullptr;
    Programmzustand *m_state = nullptr;
    MDIMain *m_main = nullptr;
};

void tst_MDIMain::init()
{
    m_home = new TestHome;
    m_state = new Programmzustand;
    m_main = new MDIMain(*m_state);
    // A fixed work area of 12388 by 9070 twips keeps the layout numbers in layout() independent of
    // the screen the tests run on.
    m_main->setWorkAreaTwips(QRect(0, 0, 12388, 9070));
    m_main->resize(1000, 700);
    m_main->show();
    // Waiting for exposure makes geometry, visibility and the MDI viewport real before a test
    // starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_MDIMain::cleanup()
{
    // The window is deleted first because it was constructed on the state. The home goes last.
    delete m_main;
    delete m_state;
    delete m_home;
}

// Columns: the object name; the object name of the menu that holds the entry, empty for a
// top-level entry; the caption, kept exactly with its & access key and any trailing blanks; the
// shortcut text; and the help topic, where 0 stands for none.
void tst_MDIMain::menuEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("helpTopic");
    // A sample from every menu: top levels, submenus, shortcuts, trailing blanks, no topic.
    QTest::newRow("Datei") << "mnuDatei"
                           << ""
                           << "&Datei"
                           << "" << 1;
    QTest::newRow("Öffnen") << "mnuOpen"
                            << "mnuDatei"
                            << "&Öffnen"
                            << "Ctrl+O" << 13;
    QTest::newRow("Speichern") << "mnuSpeichern"
                               << "mnuDatei"
                               << "&Speichern unter..."
                               << "Ctrl+S" << 14;
    QTest::newRow("BMP Linie") << "mnuFileSavePictureLine"
                               << "mnuDatei"
                               << "&Liniendiagramm als BMP speichern"
                               << "" << 21;
    QTest::newRow("Formular") << "mnuFormular"
                              << "mnuDatei"
                              << "&Formulareingabe"
                              << "" << 15;
    // mnuTrenn9 is both an entry of "&Datei" and the menu that holds the print entries, so the
    // next four rows name it as their parent.
    QTest::newRow("Drucken") << "mnuTrenn9"
                             << "mnuDatei"
                             << "&Drucken"
                             << "" << 11;
    QTest::newRow("Alles drucken") << "mnuFilePrintFullPage"
                                   << "mnuTrenn9"
                                   << "&Alles drucken  "
                                   << "Ctrl+P" << 11;
    QTest::newRow("Einzelwerte") << "mnuFilePrint"
                                 << "mnuTrenn9"
                                 << "&Einzelmesswerte + Statistik drucken"
                                 << "Ctrl+E" << 11;
    QTest::newRow("Linie drucken") << "mnuLinePrint"
                                   << "mnuTrenn9"
                                   << "&Liniendiagramm drucken"
                                   << "Ctrl+L" << 11;
    QTest::newRow("Balken drucken") << "mnuBarPrint"
                                    << "mnuTrenn9"
                                    << "&Balkendiagramm drucken"
                                    << "Ctrl+B" << 11;
    QTest::newRow("Word") << "mnuWord"
                          << "mnuDatei"
                          << "Messdaten+Statistik in Textdokument (.odt) übernehmen"
                          << "" << 27;
    QTest::newRow("PDF") << "mnuPdf"
                         << "mnuDatei"
                         << "Bericht als &PDF speichern..."
                         << "" << 0;
    QTest::newRow("CSV") << "mnuCsv"
                         << "mnuDatei"
                         << "Messwerte als &CSV exportieren..."
                         << "" << 0;
    QTest::newRow("Beenden") << "mnuEnd"
                             << "mnuDatei"
                             << "&Beenden"
                             << "" << 0;
    QTest::newRow("Ansicht") << "mnuGraph"
                             << ""
                             << "&Ansicht"
                             << "" << 2;
    QTest::newRow("Balken") << "mnuBarSwitch"
                            << "mnuGraph"
                            << "&Balkendiagramm"
                            << "" << 3;
    QTest::newRow("Statistik") << "mnustatistic1"
                               << "mnuGraph"
                               << "&Statistik"
                               << "" << 26;
    QTest::newRow("Farbauswahl") << "mnuColor"
                                 << "mnuGraph"
                                 << "&Farbauswahl"
                                 << "" << 12;
    QTest::newRow("Bewertung nach Norm") << "mnuNorm"
                                         << "mnuGraph"
                                         << "Bewertung nach &Norm..."
                                         << "" << 0;
    QTest::newRow("Schnittstelle") << "mnuInterface1"
                                   << "mnuCom"
                                   << "Schnittstelle wählen"
                                   << "" << 25;
    QTest::newRow("Transfer") << "mnuEinlese"
                              << ""
                              << "Daten-&Transfer von.."
                              << "" << 1;
    QTest::newRow("Schichtdicke") << "mnuTrenn4"
                                  << "mnuEinlese"
                                  << "&Schichtdickenmessgeräte"
                                  << "" << 1;
    QTest::newRow("ST blank") << "mnuZentraST"
                              << "mnuTrenn4"
                              << "&6 ZENTRA-GAUGE 2F / 2FN / 15 / 30 / 70F - ST "
                              << "" << 7;
    QTest::newRow("VRX blank") << "mnuVRX_2"
                               << "mnuTrenn4"
                               << "&7 VRX-ST II "
                               << "" << 7;
    QTest::newRow("FL-900") << "mnuFL900"
                            << "mnuTrenn7"
                            << "&3 Feldmesser FL-900"
                            << "" << 31;
    QTest::newRow("Online AG") << "mnuOnlineAG_Online"
                               << "mnuOnline"
                               << "ARDA-GAUGE FE-K / FN-K"
                               << "" << 0;
    QTest::newRow("Online FL900") << "mnuOnlineFL900"
                                  << "mnuOnline"
                                  << "FL-900 Feldmessgerät"
                                  << "" << 23;
    QTest::newRow("Cal mem") << "mnuCalMem"
                             << "mnuZentraCH"
                             << "&1 ZENTRA-GAUGE ST Kalibrierdaten speichern unter.. "
                             << "" << 18;
    QTest::newRow("Cal send") << "mnuCalTrans"
                              << "mnuZentraCH"
                              << "&2 Kalibrierdaten zum ZENTRA-GAUGE ST senden "
                              << "" << 17;
    QTest::newRow("Anleitung") << "mnuHelp1"
                               << "mnuHelp"
                               << "&Bedienungsanleitung"
                               << "F1" << 1;
    QTest::newRow("Info") << "mnuInfo"
                          << "mnuHelp"
                          << "&Info"
                          << "" << 16;
}

void tst_MDIMain::menuEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(int, helpTopic);
    QAction *act = m_main->action(name);
    QVERIFY(act);
    QCOMPARE(act->text(), caption);
    // An empty shortcut string gives an empty QKeySequence, so a row without a shortcut also
    // requires that none is set.
    QCOMPARE(act->shortcut(), QKeySequence(shortcut));
    QCOMPARE(act->property("helpTopic").toInt(), helpTopic);
    // Each sampled entry must start enabled and unchecked, with no child window open yet.
    QVERIFY(act->isEnabled());
    QVERIFY(!act->isChecked());
    // A top-level entry has no parent menu to search.
    if (!parent.isEmpty())
        QVERIFY(m_main->menu(parent)->actions().contains(act));
}

void tst_MDIMain::colorSubmenu()
{
    // The colour submenu holds six entries. Their captions pad with blanks so the diagram names
    // line up, and the comparisons include those blanks.
    const QList<QAction *> acts = m_main->menu(QStringLiteral("mnuColor"))->actions();
    QCOMPARE(acts.size(), 6);
    QCOMPARE(acts.at(0)->text(), QStringLiteral("Hintergrundfarbe     Liniendiagramm"));
    QCOMPARE(acts.at(4)->text(), QStringLiteral("Textfarbe                   Balkendiagramm"));
    QCOMPARE(acts.at(5)->objectName(), QStringLiteral("mnuColorSub5"));
    // Top-level order of the menu bar.
    QStringList top;
    // Each top-level entry is looked up by object name and its caption collected.
    for (const char *n :
         {"mnuDatei", "mnuGraph", "mnuCom", "mnuEinlese", "mnuOnline", "mnuZentraCH", "mnuHelp"})
        top << m_main->action(QString::fromLatin1(n))->text();
    QCOMPARE(top, (QStringList{"&Datei", "&Ansicht", "&Schnittstelle", "Daten-&Transfer von..",
                               "&Online-Messung", "&Kalibrierdaten-Transfer", "&Hilfe"}));
}

// Alt+letter reaches each entry: within the menu bar and within every menu and submenu, no
// two entries share an access key.
void tst_MDIMain::accessKeysUniquePerMenu()
{
    // Returns the lowercased character after the first single &, or a null QChar if there is none.
    // "&&" is skipped as a literal ampersand, and a & in the last position is ignored by the i + 1
    // bound. Example: "Daten-&Transfer von.." gives 't', while "Messdaten+Statistik in
    // Textdokument (.odt) übernehmen" gives null and is not checked.
    const auto taste = [](const QString &text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text.at(i + 1).toLower();
        }
        return QChar();
    };
    // A queue of entry lists that starts with the menu bar. Each entry with a submenu appends that
    // submenu's entries, so every menu is checked once, breadth first.
    QList<QList<QAction *>> menues{m_main->menuBar()->actions()};
    int gepruefteMenues = 0;
    while (!menues.isEmpty()) {
        const QList<QAction *> eintraege = menues.takeFirst();
        // Maps each access key to the first caption that uses it within this one list. The same
        // key may recur in different menus.
        QMap<QChar, QString> belegt;
        for (QAction *a : eintraege) {
            if (a->menu())
                menues.append(a->menu()->actions());
            const QChar k = taste(a->text());
            if (k.isNull())
                continue;
            // Lowercasing makes "&T" and "&t" in one menu count as a clash.
            QVERIFY2(!belegt.contains(k),
                     qPrintable(QStringLiteral("\"%1\" and \"%2\" share Alt+%3")
                                    .arg(belegt.value(k), a->text(), k)));
            belegt.insert(k, a->text());
        }
        ++gepruefteMenues;
    }
    // The menu bar, its seven menus, the print, colour and two device submenus.
    QVERIFY(gepruefteMenues >= 12);
    QCOMPARE(m_main->action(QStringLiteral("mnuNorm"))->text(),
             QStringLiteral("Bewertung nach &Norm..."));
}

void tst_MDIMain::toolbars_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("runs");
    // Columns: the button's object name; the expected tool tip, including any trailing blank; and
    // the object name of the menu entry whose handler the button runs.
    QTest::newRow("1") << "Toolbar1_1"
                       << "Messdaten-File öffnen"
                       << "mnuOpen";
    QTest::newRow("2") << "Toolbar1_2"
                       << "Messdaten speichern"
                       << "mnuSpeichern";
    QTest::newRow("3") << "Toolbar1_3"
                       << "Formular + Toleranz-Eingabe "
                       << "mnuFormular";
    QTest::newRow("4") << "Toolbar1_4"
                       << "Alles Drucken"
                       << "mnuFilePrintFullPage";
    QTest::newRow("6") << "Toolbar1_6"
                       << "Messdaten+Statistik in Textdokument (.odt) einfügen"
                       << "mnuWord";
    QTest::newRow("8") << "Toolbar1_8"
                       << "Hilfe"
                       << "mnuHelp1";
    QTest::newRow("2.1") << "Toolbar2_1"
                         << "ARDA-GAUGE Onlinemessung"
                         << "mnuOnlineAG_Online";
    QTest::newRow("2.2") << "Toolbar2_2"
                         << "Nilo-Gauge FE/FE-L/FN Onlinemessung"
                         << "mnuOnlineNiloFN";
    QTest::newRow("2.3") << "Toolbar2_3"
                         << "Zentra-Gauge -Prime-Master- Onlinemessung"
                         << "mnuOnlineZG_Master";
    QTest::newRow("2.4") << "Toolbar2_4"
                         << "FL-900 Online Messung"
                         << "mnuOnlineFL900";
}

void tst_MDIMain::toolbars()
{
    QFETCH(QString, button);
    QFETCH(QString, tip);
    QFETCH(QString, runs);
    QAction *act = m_main->action(button);
    QVERIFY(act);
    QCOMPARE(act->toolTip(), tip);
    // Only the first tool bar's buttons are required to have an icon, checked at 24 pixels.
    if (button.startsWith(QLatin1String("Toolbar1")))
        QVERIFY(!act->icon().pixmap(24).isNull());
    QString ran;
    // The handler for the expected entry records its name. ran stays empty if the button runs
    // anything else.
    m_main->setHandler(runs, [&] { ran = runs; });
    act->trigger();
    QCOMPARE(ran, runs);
    QCOMPARE(m_main->action(QStringLiteral("Toolbar2_2"))->text(),
             QStringLiteral("NILO-GAUGE  Online"));
}

// The menus a running action locks, found as the user sees them: every top-level menu of the
// menu bar by its caption, and the colour choice in "&Ansicht".
void tst_MDIMain::lockAndUnlock()
{
    // Returns the first action whose caption matches exactly, or nullptr.
    const auto suche = [](const QList<QAction *> &aktionen, const QString &text) -> QAction * {
        for (QAction *a : aktionen)
            if (a->text() == text)
                return a;
        return nullptr;
    };
    const QList<QAction *> leiste = m_main->menuBar()->actions();
    QList<QAction *> gesperrt;
    for (const char *text : {"&Datei", "&Ansicht", "&Schnittstelle", "Daten-&Transfer von..",
                             "&Online-Messung", "&Kalibrierdaten-Transfer", "&Hilfe"}) {
        QAction *a = suche(leiste, QString::fromUtf8(text));
        QVERIFY2(a, text);
        gesperrt << a;
    }
    // Nothing else on the menu bar stays open to a second action.
    QCOMPARE(leiste.size(), gesperrt.size());
    QMenu *ansicht = gesperrt.at(1)->menu();
    QVERIFY(ansicht);
    QAction *farben = suche(ansicht->actions(), QStringLiteral("&Farbauswahl"));
    QVERIFY(farben);
    gesperrt << farben;
    // Without an open child window the colour choice would already be disabled, and the check
    // after locking would prove nothing.
    m_main->Open_Form(); // the colour choice is open with a child window

    m_main->MenueGesperrt();
    m_main->MenueGesperrt(); // idempotent
    for (QAction *a : gesperrt)
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    // Locking also hides both tool bars and the start window's Picture3.
    QVERIFY(m_main->Toolbar1->isHidden());
    QVERIFY(m_main->Toolbar2->isHidden());
    QVERIFY(m_main->start1()->Picture3->isHidden());
    // After unlocking, every entry is enabled again. The colour choice returns too, because the
    // child windows are still open.
    m_main->MenueFrei();
    for (QAction *a : gesperrt)
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    QVERIFY(!m_main->Toolbar1->isHidden());
    QVERIFY(!m_main->Toolbar2->isHidden());
}

void tst_MDIMain::dateiEntriesFollowActiveChild()
{
    // The dependent entries need an active child window. The others stay enabled without one.
    const QStringList dependent = {"mnuFileSavePictureLine", "mnuFileSavePictureBar", "mnuTrenn9",
                                   "mnuFilePrintFullPage", "mnuWord"};
    const QStringList always = {"mnuOpen", "mnuSpeichern", "mnuFormular", "mnuEnd"};
    // mnuDatei_Click recomputes the entries' enabled state as opening the menu would.
    m_main->mnuDatei_Click();
    for (const QString &n : dependent)
        QVERIFY2(!m_main->action(n)->isEnabled(), qPrintable(n));
    for (const QString &n : always)
        QVERIFY2(m_main->action(n)->isEnabled(), qPrintable(n));

    m_main->Open_Form();
    // Making stat1 the active sub-window supplies the active child that the dependent entries
    // need.
    m_main->mdiArea()->setActiveSubWindow(m_main->stat1);
    m_main->mnuDatei_Click();
    for (const QString &n : dependent)
        QVERIFY2(m_main->action(n)->isEnabled(), qPrintable(n));
}

void tst_MDIMain::exportEntriesBetweenWordAndBeenden()
{
    QStringList namen;
    for (QAction *a : m_main->menu(QStringLiteral("mnuDatei"))->actions())
        namen.append(a->objectName());
    const qsizetype word = namen.indexOf(QStringLiteral("mnuWord"));
    QVERIFY(word >= 0);
    // mid(word) takes everything from mnuWord to the end. This also pins mnuEnd as the last entry,
    // with the separator mnuTrenn10 just before it.
    QCOMPARE(namen.mid(word), (QStringList{"mnuWord", "mnuPdf", "mnuCsv", "mnuTrenn10", "mnuEnd"}));
}

void tst_MDIMain::exportEntriesNeedASeries()
{
    const QStringList exporte = {"mnuPdf", "mnuCsv"};
    // Refreshes the menu through mnuDatei_Click, then requires both export entries to be enabled
    // exactly when an is true.
    const auto pruefe = [&](bool an) {
        m_main->mnuDatei_Click();
        for (const QString &n : exporte)
            QVERIFY2(m_main->action(n)->isEnabled() == an, qPrintable(n));
    };
    pruefe(false);
    // Child windows alone are no series.
    m_main->Open_Form();
    m_main->mdiArea()->setActiveSubWindow(m_main->stat1);
    pruefe(false);
    // Two measured values make stat1Mess non-empty, and that alone enables the exports.
    m_state->stat1Mess = {QStringLiteral("1: 10,0 µm  FE"), QStringLiteral("2: 11,0 µm  FE")};
    pruefe(true);
    // The values count, not the windows: hidden windows still export the series.
    m_main->stat1->hide();
    m_main->statistic1->hide();
    m_main->frmLine->hide();
    m_main->frmBar->hide();
    pruefe(true);
    // Emptying the values disables the exports again, even with the child windows still open.
    m_state->stat1Mess.clear();
    pruefe(false);
    // Opening the menu shows them disabled too.
    QMenu *datei = m_main->menu(QStringLiteral("mnuDatei"));
    m_state->stat1Mess = {QStringLiteral("1: 10,0 µm")};
    // Emitting aboutToShow directly refreshes the entries as opening the menu does. With one value
    // set, the export is enabled.
    Q_EMIT datei->aboutToShow();
    QVERIFY(m_main->action(QStringLiteral("mnuPdf"))->isEnabled());
}

void tst_MDIMain::farbauswahlFollowsChildren()
{
    m_main->Open_Form();
    m_main->mdiArea()->setActiveSubWindow(m_main->frmBar);
    // UpdateMenu recomputes the entries with frmBar as the active child.
    m_main->UpdateMenu();
    QVERIFY(m_main->action(QStringLiteral("mnuColor"))->isEnabled());
    // Closing one child closes all four, as closingOneClosesAll checks, so no child remains for
    // the colour choice.
    m_main->frmBar->close();
    QVERIFY(!m_main->action(QStringLiteral("mnuColor"))->isEnabled());
}

void tst_MDIMain::layout()
{
    // Before the main window has a size of its own the screen's work area serves, less the
    // allowance for the bars.
    m_main->hide();
    // Hidden, the window falls back to the work area. 12388 - 100 = 12288 wide and 9070 - 1070 =
    // 8000 high. The three layout cases fit Skalierung = NutzBreite / 12288, here 1.0.
    m_main->Form_Resize();
    QCOMPARE(int(m_state->NutzBreite), 12288);
    QCOMPARE(int(m_state->NutzHoehe), 8000);
    QCOMPARE(m_state->Skalierung, 1.0);
    const QRect stat1 = m_main->placedTwips(QStringLiteral("stat1"));
    // stat1 left = 12288 - 2200 × 1.0 = 10088. Width = 12288 / 5.6 ≈ 2194.3, rounding to 2194.
    // Height = 8000 / 1.3 ≈ 6153.8, rounding to 6154.
    QCOMPARE(stat1, QRect(10088, 0, qRound(12288 / 5.6), qRound(8000 / 1.3)));
    QCOMPARE(m_main->placedTwips(QStringLiteral("statistic1")),
             QRect(10088, qRound(8000 / 1.3), qRound(12288 / 5.6), qRound(8000 - 8000 / 1.3)));
    QCOMPARE(m_main->placedTwips(QStringLiteral("frmLine")),
             QRect(0, 0, qRound(12288 - 12288 / 5.6), 4000));
    QCOMPARE(m_main->placedTwips(QStringLiteral("frmBar")),
             QRect(0, 4000, qRound(12288 - 12288 / 5.6), 4000));
    // The online display in the bar diagram's plot area, as high as that has room for.
    QCOMPARE(
        m_main->placedTwips(QStringLiteral("Online1")),
        QRect(qRound(MDIMain::kDiagrammAchse), qRound(4000 + MDIMain::kDiagrammKopf), 5000, 1500));

    // A narrow work area scales the value list's offset.
    m_main->setWorkAreaTwips(QRect(0, 0, 6244, 9070));
    m_main->Form_Resize();
    QCOMPARE(m_state->Skalierung, 0.5);
    QCOMPARE(m_main->placedTwips(QStringLiteral("stat1")).left(), 6144 - 1100);
}

// A 2560-pixel screen is 38400 twips wide, more than 16 bits hold.
void tst_MDIMain::wideWorkArea()
{
    m_main->hide();
    m_main->setWorkAreaTwips(QRect(0, 0, 38400, 21600));
    m_main->Form_Resize();
    // 38400 - 100 = 38300 and 21600 - 1070 = 20530 must come out exactly.
    QCOMPARE(m_state->NutzBreite, 38300);
    QCOMPARE(m_state->NutzHoehe, 21600 - 1070);
    // Skalierung = 38300 / 12288 ≈ 3.117, so stat1 starts about 2200 × 3.117 ≈ 6857 twips from the
    // right edge.
    QCOMPARE(m_state->Skalierung, 38300 / 12288.0);
    const QRect stat1 = m_main->placedTwips(QStringLiteral("stat1"));
    QCOMPARE(stat1.left(), qRound(38300 - 2200 * (38300 / 12288.0)));
    QCOMPARE(stat1.width(), qRound(38300 / 5.6));
    // QRect's bottom() is the last row inside it, so the + 1 makes this the edge. frmBar must end
    // exactly at the usable height.
    QCOMPARE(m_main->placedTwips(QStringLiteral("frmBar")).bottom() + 1, 21600 - 1070);
}

void tst_MDIMain::layoutFillsMdiArea_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1000x700") << QSize(1000, 700);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("2560x1440") << QSize(2560, 1440);
}

// The windows fill the MDI area as it is: the diagrams from the left edge, the value list
// and the statistics up to the right edge, both columns down to the bottom, nothing outside.
void tst_MDIMain::layoutFillsMdiArea()
{
    QFETCH(QSize, size);
    m_main->resize(size);
    // QTRY_COMPARE waits until the new size has actually been applied.
    QTRY_COMPARE(m_main->size(), size);
    m_main->Open_Form();
    // Processing events lets the layout follow the resize before anything is measured.
    QApplication::processEvents();
    QMdiArea *mdi = m_main->mdiArea();
    const QRect area = mdi->viewport()->rect();
    QVERIFY(!mdi->horizontalScrollBar()->isVisible());
    QVERIFY(!mdi->verticalScrollBar()->isVisible());
    // The usable size in twips is the viewport's pixel size divided by pixels per twip, rounded.
    QCOMPARE(m_state->NutzBreite, qRound(area.width() / m_main->pxPerTwip()));
    QCOMPARE(m_state->NutzHoehe, qRound(area.height() / m_main->pxPerTwip()));
    for (ChildWindow *w : {m_main->stat1, m_main->statistic1, m_main->frmLine, m_main->frmBar})
        QVERIFY2(area.contains(w->geometry()), qPrintable(w->objectName()));
    QCOMPARE(m_main->frmLine->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(m_main->frmBar->geometry().bottom(), area.bottom());
    QCOMPARE(m_main->statistic1->geometry().bottom(), area.bottom());
    // bottom() is the last row inside, so + 1 requires the two windows to touch without gap or
    // overlap.
    QCOMPARE(m_main->statistic1->geometry().top(), m_main->stat1->geometry().bottom() + 1);
    QCOMPARE(m_main->frmBar->geometry().top(), m_main->frmLine->geometry().bottom() + 1);
    // The value list's column ends within a pixel or two of the right edge (its left edge
    // and width are fractions of the width that do not quite add up to it).
    QVERIFY2(area.right() - m_main->stat1->geometry().right() <= 2,
             qPrintable(QString::number(m_main->stat1->geometry().right())));
}

// An operation that shows the windows runs with the tool bars hidden; the windows are laid
// out for the area the bars leave once they return.
void tst_MDIMain::layoutWhileLocked()
{
    // Locking first means the tool bars are hidden while Open_Form lays out the windows.
    m_main->MenueGesperrt();
    QApplication::processEvents();
    m_main->Open_Form();
    m_main->MenueFrei();
    QApplication::processEvents();
    QMdiArea *mdi = m_main->mdiArea();
    // QTRY_VERIFY waits for the relayout that follows the bars' return. frmBar must then fit and
    // reach the viewport's bottom.
    QTRY_VERIFY(mdi->viewport()->rect().contains(m_main->frmBar->geometry()));
    QCOMPARE(m_main->frmBar->geometry().bottom(), mdi->viewport()->rect().bottom());
    QVERIFY(!mdi->verticalScrollBar()->isVisible());
}

// Made smaller after the layout, the main window scrolls to the windows outside.
void tst_MDIMain::scrollBarsForWindowsOutside()
{
    m_main->Open_Form();
    // Shrinking the window after the layout leaves child windows beyond the smaller viewport. The
    // MDI area's scroll bars are waited for, since they appear only after events are processed.
    m_main->resize(600, 400);
    QTRY_VERIFY(m_main->mdiArea()->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(m_main->mdiArea()->verticalScrollBar()->isVisible());
}

void tst_MDIMain::openAndSwitches()
{
    // Each switch is a checkable entry that follows the visibility of one child window.
    const QStringList switches = {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"};
    m_main->Open_Form();
    for (auto *w : {m_main->stat1, m_main->statistic1, m_main->frmLine, m_main->frmBar})
        QVERIFY(w->isVisible());
    for (const QString &n : switches)
        QVERIFY(m_main->action(n)->isChecked());

    // Triggering one switch hides only statistic1 and unchecks only its entry.
    m_main->action(QStringLiteral("mnustatistic1"))->trigger();
    QVERIFY(!m_main->statistic1->isVisible());
    QVERIFY(!m_main->action(QStringLiteral("mnustatistic1"))->isChecked());
    QVERIFY(m_main->stat1->isVisible() && m_main->frmLine->isVisible() &&
            m_main->frmBar->isVisible());
    m_main->action(QStringLiteral("mnustatistic1"))->trigger();
    QVERIFY(m_main->statistic1->isVisible());
    QVERIFY(m_main->action(QStringLiteral("mnustatistic1"))->isChecked());

    // A path is set here so the check below can show that Close_Form empties stat1MessToolTip.
    m_state->stat1MessToolTip = QStringLiteral("/tmp/a.mes");
    m_main->Close_Form();
    for (auto *w : {m_main->stat1, m_main->statistic1, m_main->frmLine, m_main->frmBar})
        QVERIFY(!w->isVisible());
    for (const QString &n : switches)
        QVERIFY(!m_main->action(n)->isChecked());
    QVERIFY(m_state->stat1MessToolTip.isEmpty());
}

void tst_MDIMain::closingOneClosesAll()
{
    int questions = 0, unloads = 0;
    // Returning true lets the close go on. The counters show that closing one child asks and
    // unloads only once.
    m_main->setBeforeUnloadHook([&] {
        ++questions;
        return true;
    });
    m_main->setUnloadHook([&] { ++unloads; });
    m_main->Open_Form();
    m_main->frmBar->close();
    QCOMPARE(questions, 1);
    QCOMPARE(unloads, 1);
    for (auto *w : {m_main->stat1, m_main->statistic1, m_main->frmLine, m_main->frmBar})
        QVERIFY(!w->isVisible());
    QVERIFY(!m_main->action(QStringLiteral("mnustat1"))->isChecked());

    // After all four closed, one switch reopens stat1 alone and checks its entry.
    m_main->action(QStringLiteral("mnustat1"))->trigger();
    QVERIFY(m_main->stat1->isVisible());
    QVERIFY(m_main->action(QStringLiteral("mnustat1"))->isChecked());
}

// The save question is asked when the program ends, also after the windows were closed
// and the next series had too few values to show them; a refusal keeps the program open.
void tst_MDIMain::endingAsksAfterChildrenWereClosed()
{
    int questions = 0;
    bool keep = true;
    // The hook returns !keep. With keep true the answer refuses the close.
    m_main->setBeforeUnloadHook([&] {
        ++questions;
        return !keep;
    });
    m_main->Open_Form();
    keep = false;
    // The first question comes from closing a child window, and that close is allowed.
    m_main->frmBar->close();
    QCOMPARE(questions, 1);
    // Close_Form stands for the next series having too few values to show the windows.
    m_main->Close_Form();

    keep = true;
    // This close is refused, so the question is counted and the window stays visible.
    m_main->close();
    QCOMPARE(questions, 2);
    QVERIFY(m_main->isVisible());
    keep = false;
    m_main->close();
    QCOMPARE(questions, 3);
    QVERIFY(!m_main->isVisible());
}

void tst_MDIMain::endChecksComeFirst_data()
{
    // Three ways to end: the &Beenden entry run by name, the main window's close, or closing the
    // start window.
    QTest::addColumn<QString>("weg");
    QTest::newRow("&Beenden") << "mnuEnd";
    QTest::newRow("close box") << "close";
    QTest::newRow("transfer window's close box") << "Start1";
}

// A check that refuses the end (a transfer under way) is asked before anything else: the
// port stays open, no save question comes, the program goes on; allowed, the end proceeds.
void tst_MDIMain::endChecksComeFirst()
{
    QFETCH(QString, weg);
    int checks = 0, ends = 0, questions = 0;
    bool erlaubt = false;
    // The end check refuses until erlaubt is set. It counts how often it is asked.
    m_main->addEndCheck([&] {
        ++checks;
        return erlaubt;
    });
    m_main->setEndHook([&] { ++ends; });
    m_main->setBeforeUnloadHook([&] {
        ++questions;
        return true;
    });
    m_main->show();
    const auto beenden = [&] {
        if (weg == QLatin1String("mnuEnd")) {
            m_main->run(weg);
        } else if (weg == QLatin1String("close")) {
            m_main->close();
        } else {
            m_main->start1()->show();
            m_main->start1()->close();
        }
    };
    // Refused: the check ran once, while the end hook and the save question did not run, and the
    // window stays.
    beenden();
    QCOMPARE(checks, 1);
    QCOMPARE(ends, 0);
    QCOMPARE(questions, 0);
    QVERIFY(m_main->isVisible());

    erlaubt = true;
    // Allowed: the check runs again, then the end hook and the save question run once each, and
    // the window is hidden.
    beenden();
    QCOMPARE(checks, 2);
    QCOMPARE(ends, 1);
    QCOMPARE(questions, 1);
    QVERIFY(!m_main->isVisible());
}

void tst_MDIMain::toolbarButtonRunsLocked()
{
    bool lockedWhileRunning = false, toolbarHidden = false;
    m_main->setHandler(QStringLiteral("mnuOnlineFL900"), [&] {
        lockedWhileRunning = !m_main->action(QStringLiteral("mnuDatei"))->isEnabled();
        toolbarHidden = m_main->Toolbar2->isHidden();
    });
    // Button 4 of the second tool bar runs mnuOnlineFL900, as row "2.4" of toolbars_data shows.
    // The handler records the lock state while it runs.
    m_main->Toolbar2_ButtonClick(4);
    QVERIFY(lockedWhileRunning);
    QVERIFY(toolbarHidden);
    // Once the handler returns, the menus are enabled and the tool bar is shown again.
    QVERIFY(m_main->action(QStringLiteral("mnuDatei"))->isEnabled());
    QVERIFY(!m_main->Toolbar2->isHidden());
    m_main->Toolbar1_ButtonClick(5); // separator: runs nothing
    // An index beyond the buttons runs nothing and leaves the menus unlocked.
    m_main->Toolbar1_ButtonClick(99);
    QVERIFY(m_main->action(QStringLiteral("mnuDatei"))->isEnabled());
}

void tst_MDIMain::beginShowsStartWindow()
{
    bool portRead = false;
    m_main->setHandler(QStringLiteral("Lese_ComPort"), [&] { portRead = true; });
    m_state->Ungespeichert = true;
    // Begin runs the Lese_ComPort handler. It then leaves the start window hidden, the main window
    // maximized, the menus enabled and Ungespeichert cleared.
    m_main->Begin(50);
    QVERIFY(portRead);
    QVERIFY(!m_main->start1()->isVisible());
    QVERIFY(m_main->isMaximized() || m_main->windowState() & Qt::WindowMaximized);
    QVERIFY(m_main->action(QStringLiteral("mnuDatei"))->isEnabled());
    QVERIFY(!m_state->Ungespeichert);
    QCOMPARE(m_main->start1()->windowTitle(), QStringLiteral("Q U I R A- 8 Datenübertragung"));
    QVERIFY(!QApplication::windowIcon().isNull());
}

// With no series the window area says where to begin; its links run the menu entries, but
// not while an operation has the menus locked.
void tst_MDIMain::emptyWindowSaysWhereToBegin()
{
    // The guide label is shown while no series is loaded.
    QLabel *weg = m_main->wegweiser();
    QVERIFY(weg->isVisible());
    for (const char *was : {"Beispiele", "Datei → Öffnen", "quira8-sim", "F1", "Online-Messung"})
        QVERIFY2(weg->text().contains(QString::fromUtf8(was)), was);
    // The guide must fit inside the MDI viewport.
    QVERIFY(m_main->mdiArea()->viewport()->rect().contains(weg->geometry()));
    AbgeschnitteneTexte::savePng(m_main, QStringLiteral("MDIMain-leer"));
    QStringList gelaufen;
    // Each handler captures name by value, because the loop variable ends with its iteration while
    // the handlers run afterwards.
    for (const char *name : {"mnuOpen", "mnuHelp1"})
        m_main->setHandler(QString::fromLatin1(name),
                           [&gelaufen, name] { gelaufen << QString::fromLatin1(name); });
    // Link targets are entry object names, and activating one runs that entry's handler.
    Q_EMIT weg->linkActivated(QStringLiteral("mnuOpen"));
    Q_EMIT weg->linkActivated(QStringLiteral("mnuHelp1"));
    QCOMPARE(gelaufen, (QStringList{"mnuOpen", "mnuHelp1"}));
    m_main->MenueGesperrt();
    // While the menus are locked, a link runs nothing, so the count stays at two.
    Q_EMIT weg->linkActivated(QStringLiteral("mnuOpen"));
    QCOMPARE(gelaufen.size(), 2);
    m_main->MenueFrei();

    m_main->Open_Form();
    // Opening the child windows hides the guide, and closing them brings it back.
    QVERIFY(!weg->isVisible());
    m_main->Close_Form();
    QVERIFY(weg->isVisible());
}

QTEST_MAIN(tst_MDIMain)
#include "tst_MDIMain.moc"
