/*
 * Drives the assembled program through its menu entries, tool-bar buttons and window closes, then
 * checks the windows, the series state, the files written and the questions asked. Each test gets
 * a fresh Quira from init(), built on a ScriptedDialogService, a MemoryClipboard and a
 * RecordingDesktop. Answers, file names, colours and printer choices are queued before the
 * triggering action, which then uses them in order, and the recorded calls and messages are
 * checked afterwards. Tests that need an instrument map a numbered port to an InstrumentSimulator
 * on a pseudo-terminal, and use an Ablauf to run steps while the triggered run is still going.
 */
#include "AbgeschnitteneTexte.h"
#include "Ablauf.h"
#include "BarGraph.h"
#include "ChildWindow.h"
#include "Datentransfer.h"
#include "Diagramme.h"
#include "DocumentText.h"
#include "Drucken.h"
#include "EscState.h"
#include "Handbuch.h"
#include "Hilfefenster.h"
#include "InstrumentSimulator.h"
#include "Kalibriertransfer.h"
#include "Laufprotokoll.h"
#include "LineGraph.h"
#include "LineGraphSeries.h"
#include "MDIMain.h"
#include "MSComm.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "MesswertlisteWidget.h"
#include "Normfenster.h"
#include "Online1.h"
#include "OnlineInstrument.h"
#include "OnlineMessung.h"
#include "Quira.h"
#include "RecordingDesktop.h"
#include "STMessung.h"
#include "ScriptedDialogService.h"
#include "SpeicherInstrument.h"
#include "Start1.h"
#include "TestHome.h"
#include "Texteingabe1Dialog.h"
#include "Win1252.h"
#include "WordForm1.h"
#include "ZentraGaugeSTInstrument.h"
#include "frmBar.h"
#include "frmLine.h"
#include "frmZentraCal1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QWindow>

// The assembled program: menu entries reach the series, the windows show it, closing them
// asks to save once.
class tst_Quira : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after every test function, so no test sees windows,
    // queued answers or series state left by another.
    void init();
    void cleanup();
    void openFileFillsWindows();
    void titleNamesFileAndUnsavedMark();
    void closingAsksOnceAndEmptiesWindows();
    void failedSaveKeepsWindows();
    void endingAsksAfterWindowsWereClosed();
    void endingYesThenCancelKeepsProgram();
    void colourEntriesNeedActiveChild();
    void layoutWithContents_data();
    void layoutWithContents();
    void formularShowsHeaderDialog();
    void normEntryShowsVerdict();
    void noTextCut_data();
    void noTextCut();
    void printEntries_data();
    void printEntries();
    void allesDruckenNeedsActiveChild();
    void wordButtonShowsPreviewInWindowArea();
    void exportEntriesAfterOpening_data();
    void exportEntriesAfterOpening();
    void calibrationPortMissing();
    void calibrationSaveAndSend();
    void programEndDuringCalibrationSend_data();
    void programEndDuringCalibrationSend();
    void onlineRunFromToolbar();
    void onlineMenuEntries_data();
    void onlineMenuEntries();
    void programEndDuringOnlineRun();
    void transferMenuEntries_data();
    void transferMenuEntries();
    void importInTransferWindow();
    void closingDuringImport_data();
    void closingDuringImport();
    void stDisplayFromMenu();
    void programEndDuringStDisplay();

private:
    // Replaces the current series by one parsed from text in the program's own line format, as an
    // opened file or an import would supply it.
    void evaluate(const QString &text);
    // The instrument on a pseudo-terminal behind COM3 of the program's link.
    bool simulator(InstrumentSimulator &sim, OnlineInstrument::Art art);
    // Like the online overload, but the instrument holds a memory to transfer and answers with a
    // delay.
    bool simulator(InstrumentSimulator &sim, SpeicherInstrument::Art art);
    // A ZENTRA-GAUGE ST behind COM3, its probe lifted.
    ZentraGaugeSTInstrument *stGauge(InstrumentSimulator &sim);
    // Owned by the test and made anew in init; raw pointers so that noTextCut can tear the program
    // down and build it again mid-test.
    TestHome *m_home = nullptr;
    ScriptedDialogService *m_dialogs = nullptr;
    MemoryClipboard *m_clip = nullptr;
    RecordingDesktop *m_desktop = nullptr;
    // Built on the three services above, so cleanup deletes it before them.
    Quira *m_quira = nullptr;
};

void tst_Quira::init()
{
    // The test home comes first, so files the program or the tests write land in a folder that
    // goes away with the test.
    m_home = new TestHome;
    m_dialogs = new ScriptedDialogService;
    m_clip = new MemoryClipboard;
    m_desktop = new RecordingDesktop;
    // The dialog service, clipboard and desktop handed in here are the ones the tests script and
    // inspect.
    m_quira = new Quira(m_dialogs, m_clip, m_desktop);
    // Gives every test the same work area in twips, so window placement does not depend on the
    // host's screen; noTextCut sets its own.
    m_quira->main().setWorkAreaTwips(QRect(0, 0, 12388, 9070));
    m_quira->main().show();
}

void tst_Quira::cleanup()
{
    // The reverse of init: Quira goes before the services it was built on.
    delete m_quira;
    delete m_desktop;
    delete m_clip;
    delete m_dialogs;
    delete m_home;
}

void tst_Quira::evaluate(const QString &text)
{
    Messreihe &r = m_quira->reihe();
    // Clears the previous statistics first, so the text replaces the series instead of adding to
    // it.
    r.Reset_Statistic();
    m_quira->state.Datenpuffer = text;
    // Auswerten parses Datenpuffer; for example "1: 10 µm\r\n2: 20 µm\r\n" gives a two-value
    // series whose list rows read "1: 10,0 µm" and "2: 20,0 µm".
    r.Auswerten();
}

void tst_Quira::openFileFillsWindows()
{
    const QString path = m_home->file(QStringLiteral("mes/a.mes"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A series file as the program stores it: Windows-1252, CR LF, and an empty line at the end.
    f.write(Win1252::encode(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm\r\n\r\n")));
    f.close();
    // mnuOpen takes its file from the dialog service, so the path is queued before the entry is
    // triggered.
    m_dialogs->files.enqueue(path);

    m_quira->main().action(QStringLiteral("mnuOpen"))->trigger();

    MDIMain &m = m_quira->main();
    QVERIFY(m.stat1->isVisible() && m.statistic1->isVisible());
    QVERIFY(m.frmLine->isVisible() && m.frmBar->isVisible());
    // The graphs inside show too, not just their frames.
    QVERIFY(m.frmLine->widget()->isVisible() && m.frmBar->widget()->isVisible());
    // The value list is the QListView inside stat1's widget; the test reaches it through findChild
    // because stat1 is only a frame.
    auto *list = m.stat1->widget()->findChild<QListView *>();
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 3);
    // Row 1 is the second value, reformatted with one decimal and a decimal comma: "20 µm" becomes
    // "20,0 µm".
    QCOMPARE(list->model()->index(1, 0).data().toString(), QStringLiteral("2: 20,0 µm"));
    // The list's tool tip carries the full path of the opened file.
    QCOMPARE(list->toolTip(), path);
    // Opening also puts the statistics on the clipboard, with the count of values padded after
    // "No:".
    QVERIFY(m_clip->content.contains(QStringLiteral("No:        3")));
}

// Open a file, then both export entries from the menu: the files named after it in mes/,
// the PDF with the file's values and its name in the footer, the series untouched.
// As desktop programs do: the title names the series' file and marks it unsaved.
void tst_Quira::titleNamesFileAndUnsavedMark()
{
    MDIMain &m = m_quira->main();
    // The title is read from the native window, which exists only once the window is shown; QTRY
    // polls because the title reaches it later.
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    const QString programm = QStringLiteral("QUIRA-8 Version 17.2.0 / Gerät angeschlossen an COM3");
    // The program title goes in with its leading space; with no series file the window title is
    // that text unchanged.
    m.setProgrammtitel(QLatin1Char(' ') + programm);
    const auto titel = [&m] { return m.windowHandle()->title(); };
    QTRY_COMPARE(titel(), QLatin1Char(' ') + programm);

    const QString path = m_home->file(QStringLiteral("mes/Los 9.mes"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Win1252::encode(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm\r\n\r\n")));
    f.close();
    m_dialogs->files.enqueue(path);
    m.action(QStringLiteral("mnuOpen"))->trigger();
    // With a file the leading space gives way to the file name and a dash.
    QTRY_COMPARE(titel(), QStringLiteral("Los 9.mes – ") + programm);
    QCOMPARE(m.stat1->widget()->findChild<QListView *>()->toolTip(), path);
    // Setting the unsaved flag directly is enough to add the asterisk; the title follows the
    // state, not a particular action.
    m_quira->state.Ungespeichert = true;
    QTRY_COMPARE(titel(), QStringLiteral("Los 9.mes* – ") + programm);

    // A series from an instrument has no file yet.
    m_dialogs->answers.enqueue(DialogService::Answer::No);
    QVERIFY(m_quira->reihe().Reihe_sichern());
    m.Close_Form();
    // A series evaluated from text has no file, so the title shows "Unbenannt".
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    m_quira->state.Ungespeichert = true;
    QTRY_COMPARE(titel(), QStringLiteral("Unbenannt* – ") + programm);
    const QString neu = m_home->file(QStringLiteral("mes/neu.mes"));
    // Saving names the series after the new file and clears the asterisk.
    m_dialogs->files.enqueue(neu);
    QVERIFY(m_quira->reihe().mnuSpeichern_Click());
    QTRY_COMPARE(titel(), QStringLiteral("neu.mes – ") + programm);
}

void tst_Quira::exportEntriesAfterOpening_data()
{
    // Which entry, if any, runs after opening; the proposals must still come from the opened file
    // afterwards.
    QTest::addColumn<QString>("danach");
    QTest::newRow("opened") << "";
    // Evaluated again, the series is still the file's: the proposals and the footer keep it.
    QTest::newRow("header dialog O.K.") << "mnuFormular";
    QTest::newRow("document preview") << "mnuWord";
}

void tst_Quira::exportEntriesAfterOpening()
{
    QFETCH(QString, danach);
    // pdfToolMissing returns the reason why PDF text cannot be read here, empty when it can.
    if (!DocumentText::pdfToolMissing().isEmpty())
        QSKIP(qPrintable(DocumentText::pdfToolMissing()));
    const QString path = m_home->file(QStringLiteral("mes/Los 9.mes"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Win1252::encode(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm\r\n\r\n")));
    f.close();
    MDIMain &m = m_quira->main();
    m_dialogs->files.enqueue(path);
    m.action(QStringLiteral("mnuOpen"))->trigger();
    if (!danach.isEmpty())
        m.action(danach)->trigger();
    // The header dialog opened by mnuFormular evaluates again only when its O.K. is pressed.
    if (danach == QLatin1String("mnuFormular"))
        m_quira->frmTexteingabe1().okButton()->click();
    QCOMPARE(m.stat1->widget()->findChild<QListView *>()->toolTip(), path);
    // mnuDatei_Click is what runs as the File menu opens; the export entries are checked in the
    // state it leaves them.
    m.mnuDatei_Click();
    QVERIFY(m.action(QStringLiteral("mnuPdf"))->isEnabled());
    QVERIFY(m.action(QStringLiteral("mnuCsv"))->isEnabled());
    // Cleared so that only the two save dialogs of the exports are counted below.
    m_dialogs->calls.clear();

    const QString pdf = m_home->file(QStringLiteral("mes/Los 9.pdf"));
    const QString csv = m_home->file(QStringLiteral("mes/Los 9.csv"));
    m_dialogs->files.enqueue(pdf);
    m.action(QStringLiteral("mnuPdf"))->trigger();
    m_dialogs->files.enqueue(csv);
    m.action(QStringLiteral("mnuCsv"))->trigger();

    QCOMPARE(m_dialogs->messages(), QStringList());
    QCOMPARE(m_dialogs->calls.size(), 2);
    // Both proposals take the series file's base name with the export's own extension.
    QCOMPARE(m_dialogs->calls.at(0).file.fileName, QStringLiteral("Los 9.pdf"));
    QCOMPARE(m_dialogs->calls.at(1).file.fileName, QStringLiteral("Los 9.csv"));
    const QString text = DocumentText::pdfPages(pdf).join(QLatin1Char(' ')).simplified();
    // The PDF text is joined and simplified, so rows read as one line: number, value with decimal
    // comma, unit.
    QVERIFY(text.contains(QStringLiteral("2 20,0 µm 3 30,0 µm")));
    // The footer names the series file in front of the print date.
    QVERIFY(text.contains(QStringLiteral("Los 9.mes Gedruckt am")));
    QVERIFY(!text.contains(QStringLiteral("Bewertung nach"))); // no standard chosen
    // The CSV's last row ends with CR LF and has number, value, unit and an empty field, separated
    // by semicolons.
    QVERIFY(TestHome::readFile(csv).endsWith("\r\n3;30,0;\xC2\xB5m;;\r\n"));
    // Exporting leaves the series as it was: still three values.
    QCOMPARE(m_quira->state.stat1Mess.size(), 3);
    QVERIFY(m.stat1->isVisible());
}

void tst_Quira::closingAsksOnceAndEmptiesWindows()
{
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    // Only an unsaved series makes a window close ask.
    m_quira->state.Ungespeichert = true;
    MDIMain &m = m_quira->main();
    QVERIFY(m.stat1->isVisible());
    m_dialogs->answers.enqueue(DialogService::Answer::No);

    // Closing any one of the four child windows asks the question and, on No, hides them all.
    m.statistic1->close();

    QCOMPARE(m_dialogs->messages(),
             QStringList{QStringLiteral("Möchten Sie Ihre Messwerte speichern ?")});
    QCOMPARE(m_dialogs->calls.first().title, QStringLiteral("SPEICHERN"));
    QVERIFY(!m.stat1->isVisible() && !m.frmBar->isVisible());
    // The value list's menu entry is checkable and follows the window's visibility.
    QVERIFY(!m.action(QStringLiteral("mnustat1"))->isChecked());

    // Switching the value list on again shows an empty list.
    m.action(QStringLiteral("mnustat1"))->trigger();
    QVERIFY(m.stat1->isVisible());
    QCOMPARE(m.stat1->widget()->findChild<QListView *>()->model()->rowCount(), 0);

    // The series was given up: ending the program does not ask again.
    m.close();
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(!m.isVisible());
}

// After the windows were closed and a series of one value was evaluated (windows hidden),
// ending the program still asks for the unsaved value.
void tst_Quira::endingAsksAfterWindowsWereClosed()
{
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    MDIMain &m = m_quira->main();
    // Nothing is unsaved yet, so this close hides the windows without a question.
    m.frmBar->close();
    QVERIFY(m_dialogs->messages().isEmpty());
    // A series of one value is evaluated while the windows stay hidden.
    evaluate(QStringLiteral("1: 10 µm\r\n"));
    QVERIFY(!m.stat1->isVisible());
    m_quira->state.Ungespeichert = true;
    // Cleared so that only the end of the program's own question is counted.
    m_dialogs->calls.clear();
    m_dialogs->answers.enqueue(DialogService::Answer::No);

    m.close();

    QCOMPARE(m_dialogs->messages(),
             QStringList{QStringLiteral("Möchten Sie Ihre Messwerte speichern ?")});
    QVERIFY(!m.isVisible());
}

// "Yes" to the question at the end and then a cancelled save dialog: the program stays,
// and so does the series.
void tst_Quira::endingYesThenCancelKeepsProgram()
{
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    m_quira->state.Ungespeichert = true;
    MDIMain &m = m_quira->main();
    // Yes with no file queued: the save dialog that follows returns nothing, and everything stays
    // as it was.
    m_dialogs->answers.enqueue(DialogService::Answer::Yes);

    m.close();

    // The last recorded call is the save dialog that Yes led to; no message follows it.
    QCOMPARE(m_dialogs->calls.last().kind, QStringLiteral("save"));
    QVERIFY(m.isVisible());
    QVERIFY(m.stat1->isVisible());
    QCOMPARE(m_quira->state.stat1Mess.size(), 2);
    QVERIFY(m_quira->state.Ungespeichert);

    // The same when a child window is closed.
    m_dialogs->answers.enqueue(DialogService::Answer::Yes);
    // A child window's close takes the same path as the program's end: Yes and an empty save
    // dialog keep it open.
    m.frmLine->close();
    QVERIFY(m.stat1->isVisible() && m.frmLine->isVisible());
    QCOMPARE(m_quira->state.stat1Mess.size(), 2);
}

// The colour entries act only while a child window is the active one.
void tst_Quira::colourEntriesNeedActiveChild()
{
    MDIMain &m = m_quira->main();
    // Formulare_laden leaves no child window active, so the colour entry has nothing to act on.
    m.Formulare_laden(); // the windows hidden, as after start-up
    // The line diagram's graph, whose back colour mnuColorSub0 sets.
    LineGraph *graph = m_quira->diagramme().lineWindow()->LineGraph1;
    const quint32 before = graph->backColor();
    // Queued but must stay unused: the entry must not even open the colour dialog.
    m_dialogs->colors.enqueue(0x0000FF);
    m.action(QStringLiteral("mnuColorSub0"))->trigger();
    QVERIFY(m_dialogs->calls.isEmpty());
    QCOMPARE(graph->backColor(), before);

    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    // Once the line window is the active child, the entry asks for a colour and applies it.
    m.mdiArea()->setActiveSubWindow(m.frmLine);
    m_dialogs->calls.clear();
    m.action(QStringLiteral("mnuColorSub0"))->trigger();
    QCOMPARE(m_dialogs->calls.size(), 1);
    QCOMPARE(m_dialogs->calls.first().kind, QStringLiteral("color"));
    // The queued colour value arrives unchanged as the graph's back colour.
    QCOMPARE(graph->backColor(), quint32(0x0000FF));

    // Hidden again: nothing happens.
    m.Close_Form();
    m_dialogs->colors.enqueue(0x00FF00);
    m.action(QStringLiteral("mnuColorSub0"))->trigger();
    // Still one call: the second colour was never asked for.
    QCOMPARE(m_dialogs->calls.size(), 1);
    QCOMPARE(graph->backColor(), quint32(0x0000FF));
}

void tst_Quira::layoutWithContents_data()
{
    // Sizes for the main window, so the layout is checked at several screen sizes.
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("2560x1440") << QSize(2560, 1440);
}

// With their contents the four windows still fill the window area and stay inside it; the
// online display stands in the bar diagram's plot area, clear of every axis and title (a
// title bar of its own included). QUIRA_TEST_PNG=<folder> also writes the main window as a
// picture, the online display on it.
void tst_Quira::layoutWithContents()
{
    QFETCH(QSize, size);
    MDIMain &m = m_quira->main();
    // QTRY_COMPARE waits until the window system has applied the size.
    m.resize(size);
    QTRY_COMPARE(m.size(), size);
    // The tolerances are set before evaluating, so the diagrams draw with their limits.
    m_quira->state.txtTolmin = QStringLiteral("12");
    m_quira->state.txtTolmax = QStringLiteral("28");
    QString text;
    // Sixty values of 10 + (7·i mod 25) µm, between 10 and 34; i = 1 gives 17, i = 3 gives 31, i =
    // 4 gives 13, so values fall on both sides of the limits 12 and 28.
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("%1: %2 µm FE\r\n").arg(i).arg(10 + (i * 7) % 25);
    evaluate(text);
    // Lets the MDI area lay out its windows before any geometry is read.
    QApplication::processEvents();
    QMdiArea *mdi = m.mdiArea();
    // The viewport's rectangle is the window area, in the same coordinates as the child windows'
    // geometry.
    const QRect area = mdi->viewport()->rect();
    // Visible scroll bars would mean a child window sticks out of the area.
    QVERIFY(!mdi->horizontalScrollBar()->isVisible());
    QVERIFY(!mdi->verticalScrollBar()->isVisible());
    for (ChildWindow *w : {m.stat1, m.statistic1, m.frmLine, m.frmBar}) {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QVERIFY2(area.contains(w->geometry()), qPrintable(w->objectName()));
    }
    // The lower windows reach the bottom of the area exactly, and the value list ends at most two
    // pixels from its right edge.
    QCOMPARE(m.frmBar->geometry().bottom(), area.bottom());
    QCOMPARE(m.statistic1->geometry().bottom(), area.bottom());
    QVERIFY(area.right() - m.stat1->geometry().right() <= 2);

    Online1 &online = m_quira->online1();
    Graph *balken = m_quira->diagramme().barWindow()->BarGraph1;
    // The chart lays out its plot area later, so the test polls until it is not empty.
    QTRY_VERIFY(!balken->chart()->plotArea().isEmpty());
    const QRectF plot = balken->chart()->plotArea();
    // The plot area is in scene coordinates: mapFromScene turns it into view coordinates, and the
    // viewport maps those to global ones, as the online window's geometry is.
    const QRect imPlot(balken->viewport()->mapToGlobal(balken->mapFromScene(plot.topLeft())),
                       balken->viewport()->mapToGlobal(balken->mapFromScene(plot.bottomRight())));
    // geometry() of a top-level window leaves out its frame; 24 pixels above it count the room for
    // a title bar.
    const QRect anzeige = online.geometry().adjusted(0, -24, 0, 0);
    QVERIFY2(imPlot.contains(anzeige),
             qPrintable(QStringLiteral("(%1,%2 %3x%4) not in (%5,%6 %7x%8)")
                            .arg(anzeige.x())
                            .arg(anzeige.y())
                            .arg(anzeige.width())
                            .arg(anzeige.height())
                            .arg(imPlot.x())
                            .arg(imPlot.y())
                            .arg(imPlot.width())
                            .arg(imPlot.height())));

    // Pictures are written only when QUIRA_TEST_PNG names a folder; otherwise this part is
    // skipped.
    const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
    if (!folder.isEmpty()) {
        online.show();
        QVERIFY(QTest::qWaitForWindowExposed(&online));
        // The online window is a separate top-level window, absent from the main window's grab, so
        // it is drawn in at its place mapped from global coordinates.
        QPixmap bild = m.grab();
        QPainter maler(&bild);
        maler.drawPixmap(m.mapFromGlobal(online.geometry().topLeft()), online.grab());
        maler.end();
        QVERIFY(bild.save(QDir(folder).filePath(
            QStringLiteral("main_%1x%2.png").arg(size.width()).arg(size.height()))));
        // Hidden again, so the picture leaves the window as the layout check found it.
        online.hide();
    }
}

void tst_Quira::failedSaveKeepsWindows()
{
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    m_quira->state.Ungespeichert = true;
    MDIMain &m = m_quira->main();
    // Yes to the save question, then a path in a folder that does not exist.
    m_dialogs->answers.enqueue(DialogService::Answer::Yes);
    // A folder that does not exist: the save fails and says so.
    m_dialogs->files.enqueue(m_home->file(QStringLiteral("fehlt/b.mes")));

    // The failed save leaves windows, values and unsaved flag as they were.
    m.frmLine->close();

    QVERIFY(m.stat1->isVisible());
    QCOMPARE(m_quira->state.stat1Mess.size(), 2);
    QVERIFY(m_quira->state.Ungespeichert);
}

void tst_Quira::formularShowsHeaderDialog()
{
    MDIMain &m = m_quira->main();
    Texteingabe1Dialog &dlg = m_quira->frmTexteingabe1();
    QVERIFY(!dlg.isVisible());
    m.action(QStringLiteral("mnuFormular"))->trigger();
    QVERIFY(dlg.isVisible());
    // The header dialog is modeless, so the main window stays usable beside it.
    QVERIFY(!dlg.isModal());
    // Close_Form hides the header dialog along with the child windows.
    m.Close_Form();
    QVERIFY(!dlg.isVisible());
}

// The last entry of "&Ansicht" opens the acceptance window on the series, which then follows
// a new evaluation.
void tst_Quira::normEntryShowsVerdict()
{
    // The acceptance window must be the last entry of the view menu.
    const QList<QAction *> ansicht = m_quira->main().menu(QStringLiteral("mnuGraph"))->actions();
    QCOMPARE(ansicht.last()->objectName(), QStringLiteral("mnuNorm"));
    // The lower tolerance serves as the nominal value: the window's txtSoll shows it.
    m_quira->state.txtTolmin = QStringLiteral("100");
    // Both values lie above 100, and the verdict line gives the standard, the count and the
    // result.
    evaluate(QStringLiteral("1: 110 µm\r\n2: 120 µm\r\n"));
    Normfenster &f = m_quira->normfenster();
    QVERIFY(!f.isVisible());
    ansicht.last()->trigger();
    QVERIFY(f.isVisible());
    QCOMPARE(f.txtSoll->text(), QStringLiteral("100"));
    QCOMPARE(f.lblErgebnis->text(), QStringLiteral("ISO 19840, 2 Messwerte: erfüllt"));
    // With a third value of 70 the verdict turns; QTRY because the window follows the evaluation
    // later.
    evaluate(QStringLiteral("1: 110 µm\r\n2: 120 µm\r\n3: 70 µm\r\n"));
    QTRY_COMPARE(f.lblErgebnis->text(), QStringLiteral("ISO 19840, 3 Messwerte: nicht erfüllt"));

    // A standard chosen, the PDF report carries its verdict.
    if (!DocumentText::pdfToolMissing().isEmpty())
        QSKIP(qPrintable(DocumentText::pdfToolMissing()));
    // Asked first which standard and inputs would go in; Yes: the record on the first page.
    const QString pdf = m_home->file(QStringLiteral("mes/norm.pdf"));
    // Yes to including the verdict, then the PDF's file name.
    m_dialogs->answers.enqueue(DialogService::Answer::Yes);
    m_dialogs->files.enqueue(pdf);
    m_quira->main().action(QStringLiteral("mnuPdf"))->trigger();
    // The file dialog is a call, not a message, so the question is the only message.
    QCOMPARE(m_dialogs->messages().size(), 1);
    const QString frage = m_dialogs->messages().first();
    QVERIFY2(frage.startsWith(QStringLiteral("Die Bewertung nach ISO 19840 in den Bericht "
                                             "aufnehmen?")),
             qPrintable(frage));
    // The nominal value appears in the question with one decimal and a decimal comma.
    QVERIFY2(frage.contains(QStringLiteral("NDFT: 100,0 µm   max. DFT: 3 × NDFT (keine Vorgabe)")),
             qPrintable(frage));
    QVERIFY(frage.contains(QStringLiteral("Ergebnis: nicht erfüllt")));
    const QStringList seiten = DocumentText::pdfPages(pdf);
    const QString erste = seiten.first().simplified();
    QVERIFY2(erste.contains(QStringLiteral("Bewertung nach Norm Bewertung nach ISO 19840")),
             qPrintable(erste));
    QVERIFY(erste.contains(QStringLiteral("Kriterium Wert Grenze Ergebnis")));
    QVERIFY(erste.contains(QStringLiteral("Ergebnis: nicht erfüllt")));
    QVERIFY(erste.contains(QStringLiteral("Messwerte (Anzahl je Klasse) in µm NDFT")));
    QVERIFY(erste.contains(QStringLiteral("Rauheitskorrektur: 0 µm")));

    // No: the report without any verdict.
    m_dialogs->calls.clear();
    // With No the report keeps its statistics and carries no verdict.
    m_dialogs->answers.enqueue(DialogService::Answer::No);
    m_dialogs->files.enqueue(pdf);
    m_quira->main().action(QStringLiteral("mnuPdf"))->trigger();
    const QString ohne = DocumentText::pdfPages(pdf).join(QLatin1Char(' ')).simplified();
    QVERIFY(ohne.contains(QStringLiteral("Statistik")));
    QVERIFY(!ohne.contains(QStringLiteral("Bewertung nach")));
    // Cancel: no dialog for the file, nothing written.
    QFile::remove(pdf);
    m_dialogs->calls.clear();
    // Cancel ends the export at the question: the question is the only call, and no file dialog
    // follows.
    m_dialogs->answers.enqueue(DialogService::Answer::Cancel);
    m_quira->main().action(QStringLiteral("mnuPdf"))->trigger();
    QCOMPARE(m_dialogs->calls.size(), 1);
    QVERIFY(!QFile::exists(pdf));
}

void tst_Quira::noTextCut_data()
{
    // The application font and the work area in twips the program is built with; the third row is
    // a larger font on a wide screen.
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QRect>("workArea"); // twips
    QTest::newRow("desktop 1024x768") << QApplication::font() << QRect(0, 0, 15360, 10800);
    QTest::newRow("desktop 1920x1080") << QApplication::font() << QRect(0, 0, 28800, 15600);
    QTest::newRow("DejaVu Sans 11 pt 1366x768")
        << QFont(QStringLiteral("DejaVu Sans"), 11) << QRect(0, 0, 20490, 10800);
}

// The program with a series: menus, tool bars and the child windows' captions show whole.
void tst_Quira::noTextCut()
{
    QFETCH(QFont, font);
    QFETCH(QRect, workArea);
    // The program from init is torn down and built again while schrift exists, so every window is
    // created with the row's font.
    cleanup();
    AbgeschnitteneTexte::Schrift schrift(font);
    init();
    MDIMain &m = m_quira->main();
    m.setWorkAreaTwips(workArea);
    // Twips to pixels through pxPerTwip, rounded; at 1/15 pixel per twip, 15360 × 10800 twips give
    // 1024 × 720 pixels.
    m.resize(qRound(workArea.width() * m.pxPerTwip()), qRound(workArea.height() * m.pxPerTwip()));
    // The value 1234.5 gives wider numbers than the others, to test the column widths.
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 1234.5 µm\r\n"));
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // A picture named after the data row, for looking at a failure.
    AbgeschnitteneTexte::savePng(&m, QStringLiteral("MDIMain-") + QTest::currentDataTag());
    // AbgeschnitteneTexte::in returns the texts shown cut inside the main window; mdiCaption adds
    // any cut caption of a child window.
    QStringList cut = AbgeschnitteneTexte::in(&m);
    for (ChildWindow *w : {m.stat1, m.statistic1, m.frmLine, m.frmBar})
        cut << AbgeschnitteneTexte::mdiCaption(w);
    // The failure lists every cut text, separated by semicolons.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void tst_Quira::printEntries_data()
{
    // The entry to trigger and the page count its PDF must have; the full print gives three pages.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("pages");
    QTest::newRow("Einzelmesswerte") << "mnuFilePrint" << 1;
    QTest::newRow("Liniendiagramm") << "mnuLinePrint" << 1;
    QTest::newRow("Balkendiagramm") << "mnuBarPrint" << 1;
    QTest::newRow("Alles") << "mnuFilePrintFullPage" << 3;
    QTest::newRow("Knopf Alles Drucken") << "Toolbar1_4" << 3;
}

// The menu entries and the tool-bar button reach the print.
void tst_Quira::printEntries()
{
    QFETCH(QString, entry);
    QFETCH(int, pages);
    const QString missing = DocumentText::pdfToolMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    MDIMain &m = m_quira->main();
    // An active child is needed for the full print.
    m.mdiArea()->setActiveSubWindow(m.stat1);
    const QString pdf = m_home->file(QStringLiteral("druck.pdf"));
    // true accepts the printer dialog, and printerSetup sends the output to a PDF file whose pages
    // can be counted.
    m_dialogs->printers.enqueue(true);
    m_dialogs->printerSetup = [pdf](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    // Cleared so that the message list shows only what printing says.
    m_dialogs->calls.clear();

    m.action(entry)->trigger();

    // Each of the entries ends with the same confirmation.
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("Ausdruck ist erfolgt!")});
    QCOMPARE(DocumentText::pdfPages(pdf).size(), pages);
}

void tst_Quira::allesDruckenNeedsActiveChild()
{
    MDIMain &m = m_quira->main();
    // With the windows hidden no child is active.
    m.Formulare_laden();
    m_dialogs->printers.enqueue(true);

    m.action(QStringLiteral("Toolbar1_4"))->trigger();

    // The button refuses with a message, and that message is the only call: the queued printer
    // choice is never used.
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("Kein Daten-File geöffnet!")});
    QCOMPARE(m_dialogs->calls.size(), 1);
}

// The Word button evaluates the series again and shows the preview at the top left of the
// window area, 7000 by 4000 twips.
void tst_Quira::wordButtonShowsPreviewInWindowArea()
{
    // The series exists before the button is pressed, because the button evaluates it again.
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    MDIMain &m = m_quira->main();
    WordForm1 &form = m_quira->wordForm1();
    QVERIFY(!form.isVisible());

    // Toolbar1_6 is the button that opens WordForm1's preview.
    m.action(QStringLiteral("Toolbar1_6"))->trigger();

    QVERIFY(form.isVisible());
    // The series is as it was: nothing new to save.
    QVERIFY(!m_quira->state.Ungespeichert);
    QVERIFY(form.Vorschau1->toPlainText().contains(QStringLiteral("2: 20,0 µm")));
    // The expected geometry converts 7000 × 4000 twips with pxPerTwip; at 1/15 pixel per twip that
    // is 467 × 267 pixels, at the viewport's global origin.
    const double k = m.pxPerTwip();
    QCOMPARE(form.geometry(), QRect(m.mdiArea()->viewport()->mapToGlobal(QPoint(0, 0)),
                                    QSize(qRound(7000 * k), qRound(4000 * k))));
    // Re-evaluations do not hide it; its own "Ende" does.
    evaluate(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    QVERIFY(form.isVisible());
    // Command2 is the form's own end button.
    form.Command2->click();
    QVERIFY(!form.isVisible());
    // Nothing was handed to the desktop to open.
    QVERIFY(m_desktop->opened.isEmpty());
}

// The calibration entries on a port that does not open: the port and the cause, the menus
// free again.
void tst_Quira::calibrationPortMissing()
{
    // Port 1 points to a path in the test home that never gets created.
    PortMap map;
    map.setDevice(1, m_home->file(QStringLiteral("nirgends")));
    m_quira->MSComm1().setPortMap(map);
    MDIMain &m = m_quira->main();
    // Each entry is checked on its own, with the calls cleared before it.
    for (const char *entry : {"mnuCalMem", "mnuCalTrans"}) {
        m_dialogs->calls.clear();
        m.action(QString::fromLatin1(entry))->trigger();
        // One message naming the program's port and the device path behind it.
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY2(m_dialogs->messages()[0].contains(QStringLiteral("COM1")) &&
                     m_dialogs->messages()[0].contains(QStringLiteral("nirgends")),
                 qPrintable(m_dialogs->messages()[0]));
        // After the failure the menus, tool bar and calibration dialog are back as before the
        // entry.
        QVERIFY(m.action(QStringLiteral("mnuZentraCH"))->isEnabled());
        QVERIFY(m.Toolbar1->isVisible());
        QVERIFY(!m_quira->zentraCal1().isVisible());
    }
}

// Both entries through the menu and the dialog, with a simulated gauge: the file is
// written, and sending it back leaves the gauge as it was.
void tst_Quira::calibrationSaveAndSend()
{
    InstrumentSimulator sim;
    // The simulator opens a pseudo-terminal at a path in the test home; PortMap puts it behind
    // port 1.
    QVERIFY(sim.open(m_home->file(QStringLiteral("com1"))));
    auto gauge = std::make_unique<ZentraGaugeSTInstrument>();
    // A raw pointer is kept because the unique_ptr moves into the simulator, which owns the gauge
    // from then on.
    ZentraGaugeSTInstrument *g = gauge.get();
    g->setBeschaeftigt(0);
    sim.setInstrument(std::move(gauge));
    // The gauge's memory before anything is saved, to compare once the file is sent back.
    const QByteArray vorher = g->speicher();
    PortMap map;
    map.setDevice(1, sim.portPath());
    m_quira->MSComm1().setPortMap(map);
    MDIMain &m = m_quira->main();
    frmZentraCal1 &d = m_quira->zentraCal1();

    m.action(QStringLiteral("mnuCalMem"))->trigger();
    QVERIFY(d.isVisible());
    // The dialog shows OKButton1 for saving and OKButton2 for sending; mnuZentraCH stays disabled
    // while it is open.
    QVERIFY(d.OKButton1->isVisible() && !d.OKButton2->isVisible());
    QVERIFY(!m.action(QStringLiteral("mnuZentraCH"))->isEnabled());
    // The calibration text is typed as a user would, including the µ.
    QTest::keyClicks(d.CalText2, QStringLiteral("Folie 50 µm"));
    const QString datei = m_home->file(QStringLiteral("cal/folie.cal"));
    m_dialogs->files.enqueue(datei);
    QTest::mouseClick(d.OKButton1, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY(m.action(QStringLiteral("mnuZentraCH"))->isEnabled());
    // The file starts with that text in Windows-1252, where µ is the byte B5, then CR LF and an
    // empty line.
    QVERIFY(TestHome::readFile(datei).startsWith("Folie 50 \xB5m\r\n\r\n"));

    m_dialogs->files.enqueue(datei);
    // The same file is queued for the send, so the gauge gets back what was read from it.
    m.action(QStringLiteral("mnuCalTrans"))->trigger();
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->messages().join(u'|')));
    // Writing back what was read leaves the gauge's memory byte for byte the same.
    QCOMPARE(g->speicher(), vorher);
    // The simulator records the command bytes it received; 45 must come exactly twice.
    QCOMPARE(g->befehle().count(45), 2);
    QVERIFY(d.isVisible());
    QVERIFY(d.OKButton2->isVisible() && !d.OKButton1->isVisible());
    // The dialog shows the text read back from the file.
    QCOMPARE(d.CalText2->text(), QStringLiteral("Folie 50 µm"));
    QVERIFY(m.action(QStringLiteral("mnuZentraCH"))->isEnabled());
    QTest::mouseClick(d.OKButton2, Qt::LeftButton);
    QVERIFY(!d.isVisible());
}

void tst_Quira::programEndDuringCalibrationSend_data()
{
    QTest::addColumn<bool>("transferFenster");
    QTest::newRow("main window") << false;
    QTest::newRow("transfer window") << true;
}

// Closing the program while the gauge is written is refused with a warning: the port stays
// open, the send runs to its end and the gauge holds the whole file; afterwards the program
// ends as usual.
void tst_Quira::programEndDuringCalibrationSend()
{
    // Whether the close comes through the transfer window or the main window.
    QFETCH(bool, transferFenster);
    InstrumentSimulator sim;
    QVERIFY(sim.open(m_home->file(QStringLiteral("com1"))));
    auto gauge = std::make_unique<ZentraGaugeSTInstrument>();
    ZentraGaugeSTInstrument *g = gauge.get();
    g->setBeschaeftigt(0);
    sim.setInstrument(std::move(gauge));
    PortMap map;
    map.setDevice(1, sim.portPath());
    m_quira->MSComm1().setPortMap(map);
    MDIMain &m = m_quira->main();
    const QString datei = m_home->file(QStringLiteral("cal/neu.cal"));
    QFile f(datei);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A calibration file: text, a number, a date, an empty field and four values, 11, 22, 33 and
    // 44, the last one padded with spaces.
    f.write("Folie\r\n1\r\n01.02.2026\r\n            \r\n11\r\n22\r\n33\r\n 44 \r\n");
    f.close();
    // The expected memory: sample record 0 with a 0 byte and the value byte at offset(32 + i) for
    // each of the four values (i = 3 gives 0 and 44), then sample record 1 unchanged.
    QByteArray erwartet = ZentraGaugeSTInstrument::beispielSatz(0);
    for (int i = 0; i < 4; ++i) {
        const int o = ZentraGaugeSTInstrument::offset(32 + i);
        erwartet[o] = 0;
        erwartet[o + 1] = static_cast<char>(11 * (i + 1));
    }
    erwartet += ZentraGaugeSTInstrument::beispielSatz(1);

    Ablauf ablauf([] { EscState::instance().press(); });
    ablauf.dann(
        QStringLiteral("writing"),
        [&] { return g->austausche(ZentraGaugeSTInstrument::Austausch::Schreiben) >= 40; },
        [&] {
            // Show and close the transfer window in one row, or close the main window.
            if (transferFenster) {
                m.start1()->show();
                m.start1()->close();
            } else {
                m.close();
            }
        });
    // The file for mnuCalTrans is queued before the entry blocks in its send.
    m_dialogs->files.enqueue(datei);
    // The steps must fire while the triggered send is still running, so the Ablauf starts before
    // and stops after the trigger.
    ablauf.start();
    m.action(QStringLiteral("mnuCalTrans"))->trigger();
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));

    // The refused close gives the single warning that the transfer is still running.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY2(m_dialogs->messages()[0].contains(QStringLiteral("läuft noch")),
             qPrintable(m_dialogs->messages()[0]));
    QVERIFY(m.isVisible());
    // The send went to its end in spite of the close: the memory holds all of the file.
    QCOMPARE(g->speicher(), erwartet);
    QCOMPARE(g->befehle().last(), 42);
    // The port is closed and the calibration no longer runs once the send has ended.
    QVERIFY(!m_quira->MSComm1().PortOpen());
    QVERIFY(!m_quira->kalibrierung().laeuft());
    // OKButton2 closes the calibration dialog left open by the send.
    QTest::mouseClick(m_quira->zentraCal1().OKButton2, Qt::LeftButton);

    // Now the end goes through.
    m.close();
    QVERIFY(!m.isVisible());
    QCOMPARE(m_dialogs->messages().size(), 1);
}

bool tst_Quira::simulator(InstrumentSimulator &sim, OnlineInstrument::Art art)
{
    // A false return lets the caller fail at once with QVERIFY instead of running without an
    // instrument.
    if (!sim.open(m_home->file(QStringLiteral("com3"))))
        return false;
    SimOptions o;
    // startOnOpen stays false; the online tests feed the instrument's readings with sim.trigger.
    o.startOnOpen = false;
    sim.setInstrument(std::make_unique<OnlineInstrument>(art, o));
    PortMap map;
    map.setDevice(3, sim.portPath());
    m_quira->MSComm1().setPortMap(map);
    // The program is switched to port 3, and that result is returned.
    return m_quira->MSComm1().setCommPort(3);
}

// "ARDA-GAUGE Online" on the second tool bar: the child windows and the online window show,
// menus and tool bars are locked, each reading reaches the list (selected), the statistics
// and the window; "ENDE " ends the run and the save question comes.
// QUIRA_TEST_PNG=<folder> also writes the main window and the online window during the run.
void tst_Quira::onlineRunFromToolbar()
{
    InstrumentSimulator sim;
    QVERIFY(simulator(sim, OnlineInstrument::Art::ArdaGauge));
    MDIMain &m = m_quira->main();
    // A fixed size, so the pictures and the run look the same on every host.
    m.resize(1280, 800);
    Online1 &online = m_quira->online1();
    OnlineMessung &lauf = m_quira->onlineMessung();
    auto *liste = qobject_cast<MesswertlisteWidget *>(m.stat1->widget());
    auto *statistik = m.statistic1->widget()->findChild<QPlainTextEdit *>();
    QVERIFY(liste && statistik);
    // A QVERIFY inside a step's lambda would only return from the lambda, so the steps record what
    // they see and the test checks it after the run.
    bool gesperrt = false, fenster = false;
    QString stat, wert, einheit;
    int gewaehlt = -1;
    qsizetype punkte = 0;
    Ablauf ablauf([this] { m_quira->state.OnlineStop = true; });
    ablauf
        .dann(
            QStringLiteral("run"), [&] { return online.isVisible() && sim.programConnected(); },
            [&] {
                gesperrt = !m.action(QStringLiteral("mnuOnline"))->isEnabled() &&
                           m.Toolbar2->isHidden() && m.Toolbar1->isHidden();
                fenster = m.stat1->isVisible() && m.frmLine->isVisible();
                // A reading of a field meter among them: refused, with a note that does
                // not halt the run.
                for (const char *z : {"$s$", "    12.5 µm  FE", "    13.1 µm  FE",
                                      "    14.2 µm NFE", "     5.0 mT", "    12.9 µm  FE"})
                    sim.trigger(QString::fromUtf8(z));
            })
        .dann(
            QStringLiteral("four readings"),
            [&] { return liste->liste()->model()->rowCount() == 4; },
            [&] {
                stat = statistik->toPlainText();
                wert = online.AdwText1->text();
                einheit = online.AdwText_Unit->text();
                // selectedRow is zero-based: 3 is the fourth, newest reading.
                gewaehlt = liste->selectedRow();
                // The line diagram has one point per reading.
                punkte = m_quira->diagramme().LinienReihe->points().size();
            })
        .warten(200)
        .dann(
            QStringLiteral("pictures"), [] { return true; },
            [&] {
                const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
                if (!folder.isEmpty()) {
                    // The online window is one of its own: painted over the main window
                    // where it stands.
                    QPixmap bild = m.grab();
                    QPainter maler(&bild);
                    maler.drawPixmap(m.mapFromGlobal(online.geometry().topLeft()), online.grab());
                    maler.end();
                    bild.save(QDir(folder).filePath(QStringLiteral("MDIMain-online.png")));
                }
                // Clicking "Ende1" ends the run, and the save question follows.
                QTest::mouseClick(online.Ende1, Qt::LeftButton);
            });
    // No answers the save question that ending the run asks.
    m_dialogs->answers.enqueue(DialogService::Answer::No);
    ablauf.start();
    // Toolbar2_1 starts the online run, and the steps above run while it is going.
    m.action(QStringLiteral("Toolbar2_1"))->trigger();
    ablauf.stop();

    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QVERIFY(gesperrt);
    QVERIFY(fenster);
    QCOMPARE(gewaehlt, 3);
    QVERIFY2(stat.contains(QStringLiteral("No:        4")), qPrintable(stat));
    // The online window shows the reading with a decimal point; the list uses a comma.
    QCOMPARE(wert, QStringLiteral("12.9"));
    QCOMPARE(einheit, QStringLiteral("µm"));
    QCOMPARE(punkte, qsizetype(4));
    // Each list entry keeps the reading's number and its FE or NFE mark.
    QCOMPARE(m_quira->state.stat1Mess,
             (QStringList{"1: 12,5 µm  FE", "2: 13,1 µm  FE", "3: 14,2 µm NFE", "4: 12,9 µm  FE"}));
    QCOMPARE(m_dialogs->messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QVERIFY(!online.isVisible());
    QVERIFY(!lauf.laeuft());
    QVERIFY(m.action(QStringLiteral("mnuOnline"))->isEnabled());
    QVERIFY(!m.Toolbar2->isHidden());
    QVERIFY(!m_quira->MSComm1().PortOpen());
    // The finished series goes to the clipboard in the list's format, with CR LF.
    QVERIFY(m_quira->clipboard.text().contains(QStringLiteral("4: 12,9 µm  FE\r\n")));
    // The note is kept after the run, for the menu to show.
    Laufprotokoll *log = online.protokoll();
    QVERIFY(!log->isVisible());
    m.action(QStringLiteral("mnuMeldungen"))->trigger();
    QVERIFY(log->isVisible());
    QCOMPARE(log->eintraege().size(), 1);
    QVERIFY(log->eintraege().first().contains(QStringLiteral("Messwerte in mT")));
}

void tst_Quira::onlineMenuEntries_data()
{
    // The port settings each entry must set: baud, parity, data bits and stop bits.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("settings");
    QTest::newRow("mnuOnlineAG_Online") << "mnuOnlineAG_Online"
                                        << "38400,n,8,1";
    QTest::newRow("mnuOnlineZG_Master") << "mnuOnlineZG_Master"
                                        << "38400,n,8,1";
    QTest::newRow("mnuOnlineNiloFN") << "mnuOnlineNiloFN"
                                     << "1200,n,8,1";
    QTest::newRow("mnuOnlineFN") << "mnuOnlineFN"
                                 << "4800,n,8,1";
    QTest::newRow("mnuOnlineFL900") << "mnuOnlineFL900"
                                    << "38400,n,8,1";
    QTest::newRow("Toolbar2_2") << "Toolbar2_2"
                                << "1200,n,8,1";
    QTest::newRow("Toolbar2_3") << "Toolbar2_3"
                                << "38400,n,8,1";
    QTest::newRow("Toolbar2_4") << "Toolbar2_4"
                                << "38400,n,8,1";
}

// Every entry of "&Online-Messung" that runs a loop, and every button of the second tool bar,
// starts a run on the port with its mode's settings.
void tst_Quira::onlineMenuEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, settings);
    InstrumentSimulator sim;
    QVERIFY(simulator(sim, OnlineInstrument::Art::ZentraMaster));
    // The port starts from a known setting, which the entry's run replaces with its own.
    m_quira->MSComm1().setSettings(QStringLiteral("4800,n,8,1"));
    QString gesehen;
    Ablauf ablauf([this] { m_quira->state.OnlineStop = true; });
    ablauf.dann(
        QStringLiteral("run"),
        [&] { return m_quira->online1().isVisible() && sim.programConnected(); },
        [&] {
            // The settings are read while the run is going; closing the online window ends the
            // run.
            gesehen = m_quira->MSComm1().Settings();
            m_quira->online1().close();
        });
    ablauf.start();
    m_quira->main().action(entry)->trigger();
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QCOMPARE(gesehen, settings);
    // No dialog at all: the run ended by the close, with nothing to save.
    QVERIFY(m_dialogs->calls.isEmpty());
    QVERIFY(m_quira->main().action(QStringLiteral("mnuOnline"))->isEnabled());
}

// Ending the program in the middle of a run: the save question comes once, from the end of
// the program, and the run ends with it.
void tst_Quira::programEndDuringOnlineRun()
{
    InstrumentSimulator sim;
    QVERIFY(simulator(sim, OnlineInstrument::Art::ZentraMaster));
    MDIMain &m = m_quira->main();
    Ablauf ablauf([this] { m_quira->state.OnlineStop = true; });
    ablauf
        .dann(
            QStringLiteral("run"),
            [&] { return m_quira->online1().isVisible() && sim.programConnected(); },
            [&] { sim.trigger(QStringLiteral("   10.0 µm")); })
        .dann(
            QStringLiteral("reading"), [&] { return m_quira->state.stat1Mess.size() == 1; },
            [&] { m.close(); });
    // No answers the save question that the end of the program asks.
    m_dialogs->answers.enqueue(DialogService::Answer::No);
    ablauf.start();
    m.action(QStringLiteral("mnuOnlineZG_Master"))->trigger();
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    // One save question only, though both the run and the program end.
    QCOMPARE(m_dialogs->messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QVERIFY(!m.isVisible());
    QVERIFY(!m_quira->onlineMessung().laeuft());
    QVERIFY(!m_quira->MSComm1().PortOpen());
}

bool tst_Quira::simulator(InstrumentSimulator &sim, SpeicherInstrument::Art art)
{
    if (!sim.open(m_home->file(QStringLiteral("com3"))))
        return false;
    SimOptions o;
    // delayMs gives the instrument's answers a 20 ms delay.
    o.delayMs = 20;
    sim.setInstrument(std::make_unique<SpeicherInstrument>(art, o));
    PortMap map;
    map.setDevice(3, sim.portPath());
    m_quira->MSComm1().setPortMap(map);
    return m_quira->MSComm1().setCommPort(3);
}

void tst_Quira::transferMenuEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("settings");
    // The prompt the transfer window shows, its help topic, the unit flag and the instrument
    // selector each entry must leave.
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("topic");
    QTest::addColumn<bool>("mm");
    QTest::addColumn<int>("auswahl");
    // The prompts are compared with the program's own constants.
    const QString anfrage = Datentransfer::kHinweisAnfrage;
    const QString prn = Datentransfer::kHinweisPRN;
    const QString automatik = Datentransfer::kHinweisAutomatik;
    // The ARDA-GAUGE has its request at once, and then the prompt to send.
    QTest::newRow("mnuAG") << "mnuAG"
                           << "38400,n,8,1" << Datentransfer::kHinweisSenden << 7 << false << 255;
    QTest::newRow("mnuMaster") << "mnuMaster"
                               << "38400,n,8,1" << anfrage << 7 << false << 0;
    QTest::newRow("mnuNilo_Cable") << "mnuNilo_Cable"
                                   << "9600,n,8,1" << automatik << 7 << false << 1;
    QTest::newRow("mnuNilo_Radio") << "mnuNilo_Radio"
                                   << "1200,n,8,1" << prn << 6 << false << 1;
    QTest::newRow("mnuZentraFN") << "mnuZentraFN"
                                 << "1200,n,8,1" << prn << 6 << false << 1;
    QTest::newRow("mnuZentraST") << "mnuZentraST"
                                 << "9600,n,8,1" << automatik << 7 << false << 1;
    QTest::newRow("mnuVRX_2") << "mnuVRX_2"
                              << "9600,n,8,1" << automatik << 7 << true << 1;
    QTest::newRow("mnuFLX") << "mnuFLX"
                            << "1200,n,7,2" << Datentransfer::kHinweisFLX << 9 << false << 1;
    QTest::newRow("mnuFL40") << "mnuFL40"
                             << "1200,n,8,1" << prn << 6 << false << 1;
    QTest::newRow("mnuFL900") << "mnuFL900"
                              << "38400,n,8,1" << anfrage << 7 << false << 1;
}

// Each entry of "Daten-&Transfer von.." starts its import in the transfer window: the link's
// settings, the prompt with its help topic (F1 on it opens that section of the manual), the unit
// flag and the instrument selector; Esc ends it at once.
void tst_Quira::transferMenuEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, settings);
    QFETCH(QString, prompt);
    QFETCH(int, topic);
    QFETCH(bool, mm);
    QFETCH(int, auswahl);
    InstrumentSimulator sim;
    QVERIFY(simulator(sim, SpeicherInstrument::Art::ZentraFN));
    Start1 &start = *m_quira->main().start1();
    // The unit flag starts opposite to the expected one, so a pass shows that the entry set it.
    m_quira->state.GeraeteAuswahl = 1;
    m_quira->state.EinheitMM = !mm;
    QString gesehen, text;
    int thema = 0, geraet = -1;
    // The defaults differ from every expected value, so a step that never ran fails the
    // comparisons.
    bool einheitMM = !mm;
    QUrl hilfe;
    Ablauf ablauf([] { EscState::instance().press(); });
    ablauf.dann(
        QStringLiteral("transfer window"),
        [&] { return start.isVisible() && start.WarnText2->isVisible() && sim.programConnected(); },
        [&] {
            gesehen = m_quira->MSComm1().Settings();
            text = start.hinweis();
            thema = start.hilfethema();
            einheitMM = m_quira->state.EinheitMM;
            geraet = m_quira->state.GeraeteAuswahl;
            // F1 on the prompt opens the section of the prompt shown now.
            QTest::keyClick(start.WarnText2, Qt::Key_F1);
            // An empty URL when the help window did not open.
            hilfe = m_quira->hilfe().isVisible() ? m_quira->hilfe().quelle() : QUrl();
            // Esc ends the import at once, with nothing received.
            EscState::instance().press();
        });
    ablauf.start();
    m_quira->main().action(entry)->trigger();
    ablauf.stop();
    // EscState is a single shared instance, so the pressed Esc is reset before later tests.
    EscState::instance().reset();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QCOMPARE(gesehen, settings);
    QCOMPARE(text, prompt);
    QCOMPARE(thema, topic);
    // The help window shows Handbuch's URL for the same topic number that the transfer window
    // reports.
    QCOMPARE(hilfe, Handbuch::thema(topic));
    QVERIFY(!hilfe.isEmpty());
    QCOMPARE(einheitMM, mm);
    QCOMPARE(geraet, auswahl);
    QVERIFY(!start.isVisible());
    QVERIFY(!m_quira->MSComm1().PortOpen());
    QVERIFY(m_quira->main().action(QStringLiteral("mnuEinlese"))->isEnabled());
    // Ended before any data came, the import reports these two messages.
    QCOMPARE(m_dialogs->messages(), (QStringList{" Es sind keine Messdaten im Gerät gespeichert !",
                                                 "Die Einlesedaten sind ungültig!"}));
}

// "&5 ZENTRA-GAUGE FE-L / FN" in the assembled program: during the transfer the menus and
// tool bars are locked and the transfer window shows prompt, progress and picture; the
// memory ends up in the value list, the statistics and the diagrams.
// QUIRA_TEST_PNG=<folder> also writes the main window with the transfer window.
void tst_Quira::importInTransferWindow()
{
    InstrumentSimulator sim;
    QVERIFY(simulator(sim, SpeicherInstrument::Art::ZentraFN));
    MDIMain &m = m_quira->main();
    // A fixed size for the pictures.
    m.resize(1280, 800);
    m.Formulare_laden(); // places the transfer window, as at start-up
    Start1 &start = *m.start1();
    bool gesperrt = false, teile = false, empfang = false;
    Ablauf ablauf([] { EscState::instance().press(); });
    ablauf
        .dann(
            QStringLiteral("transfer window"),
            [&] { return start.isVisible() && sim.programConnected(); },
            [&] {
                // During the transfer the import entry is disabled and both tool bars are hidden.
                gesperrt = !m.action(QStringLiteral("mnuEinlese"))->isEnabled() &&
                           m.Toolbar1->isHidden() && m.Toolbar2->isHidden();
                // The prompt, the list and Picture2 show; Picture3 stays hidden.
                teile = start.WarnText2->isVisible() && start.DatenScroll1->isVisible() &&
                        start.Picture2->isVisible() && !start.Picture3->isVisible();
                // sim.trigger() without text; the three values checked below come from the
                // simulated instrument.
                sim.trigger();
            })
        .dann(
            QStringLiteral("first reading"),
            [&] { return m_quira->state.Datenpuffer.contains(QStringLiteral("1:")); },
            [&] {
                // The window says that data comes and counts it; "Abbrechen" is offered.
                empfang = start.hinweis() == QLatin1String("Daten werden empfangen...") &&
                          start.lblEmpfangen->isVisible() && start.cmdAbbrechen->isVisible();
                const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
                if (!folder.isEmpty()) {
                    QPixmap bild = m.grab();
                    QPainter maler(&bild);
                    maler.drawPixmap(m.mapFromGlobal(start.geometry().topLeft()), start.grab());
                    maler.end();
                    bild.save(QDir(folder).filePath(QStringLiteral("MDIMain-transfer.png")));
                }
            });
    ablauf.start();
    m.action(QStringLiteral("mnuZentraFN"))->trigger();
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QVERIFY(gesperrt);
    QVERIFY(teile);
    QVERIFY(empfang);
    // At least three received values are counted in the window.
    QVERIFY(start.empfangeneWerte() >= 3);
    // The imported values reach the list with decimal commas and their FE or NFE marks.
    QCOMPARE(m_quira->state.stat1Mess,
             (QStringList{"1: 48,2 µm  FE", "2: 51,7 µm  FE", "3: 49,9 µm NFE"}));
    QVERIFY(m.stat1->isVisible() && m.frmLine->isVisible());
    QVERIFY(!start.isVisible());
    QVERIFY(m.action(QStringLiteral("mnuEinlese"))->isEnabled());
    QVERIFY(!m.Toolbar2->isHidden());
    QVERIFY(m_quira->clipboard.text().contains(QStringLiteral("3: 49,9 µm NFE\r\n")));
    QVERIFY(m_dialogs->messages().isEmpty());
    // An imported series is unsaved until it is saved.
    QVERIFY(m_quira->state.Ungespeichert);
}

void tst_Quira::closingDuringImport_data()
{
    // Which window is closed, and whether the question is answered with Yes.
    QTest::addColumn<bool>("transferfenster");
    QTest::addColumn<bool>("beenden");
    QTest::newRow("transfer window, Yes") << true << true;
    QTest::newRow("main window, Yes") << false << true;
    QTest::newRow("main window, No") << false << false;
}

// Closing the transfer window or the main window in the middle of an import asks first:
// Yes ends the import as Esc does (what came is evaluated), then the program ends with the
// save question; No lets the import go on, and the program stays.
void tst_Quira::closingDuringImport()
{
    QFETCH(bool, transferfenster);
    QFETCH(bool, beenden);
    InstrumentSimulator sim;
    QVERIFY(simulator(sim, SpeicherInstrument::Art::ZentraFN));
    MDIMain &m = m_quira->main();
    Start1 &start = *m.start1();
    // A header line and two readings, in Windows-1252 with CR LF, as the instrument sends them.
    const QByteArray zwei("HOLVAN-SENSIQ   ZENTRA-GAUGE FN\r\n  1:   10.0 \xB5m\r\n"
                          "  2:   20.0 \xB5m\r\n");
    Ablauf ablauf([] { EscState::instance().press(); });
    ablauf
        .dann(
            QStringLiteral("transfer window"),
            [&] { return start.isVisible() && sim.programConnected(); }, [&] { sim.send(zwei); })
        .dann(
            QStringLiteral("two readings"),
            [&] { return m_quira->state.Datenpuffer.contains(QStringLiteral("20.0 µm\r\n")); },
            [&] {
                if (transferfenster)
                    start.close();
                else
                    m.close();
                // On No the import goes on, and the simulator then sends "End" so it finishes on
                // its own.
                if (!beenden)
                    sim.send("End\r\n", 200);
            });
    // The first answer is for the question whether to end the running transfer; the second is for
    // the save question at the end.
    m_dialogs->answers.enqueue(beenden ? DialogService::Answer::Yes : DialogService::Answer::No);
    m_dialogs->answers.enqueue(DialogService::Answer::No); // the save question at the end
    ablauf.start();
    m.action(QStringLiteral("mnuZentraFN"))->trigger();
    ablauf.stop();
    EscState::instance().reset();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    // Either way, the two readings that came are evaluated.
    QCOMPARE(m_quira->state.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QVERIFY(!m_quira->MSComm1().PortOpen());
    QVERIFY(!start.isVisible());
    const QString frage = QStringLiteral("Eine Datenübertragung vom Gerät läuft noch.\nSoll sie "
                                         "beendet und das Programm danach geschlossen werden? "
                                         "Was bis jetzt empfangen wurde, bleibt erhalten.");
    if (beenden) {
        // The program ends only after the import has stopped, so the check polls for up to 20
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!m.isVisible(), 20000);
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{frage, "Möchten Sie Ihre Messwerte speichern ?"}));
        // The first call is the question titled "BEENDEN".
        QCOMPARE(m_dialogs->calls.first().title, QStringLiteral("BEENDEN"));
    } else {
        // A short wait to see that the program does not end later.
        QTest::qWait(200);
        QVERIFY(m.isVisible());
        QCOMPARE(m_dialogs->messages(), QStringList{frage});
        QVERIFY(m.action(QStringLiteral("mnuEinlese"))->isEnabled());
    }
}

ZentraGaugeSTInstrument *tst_Quira::stGauge(InstrumentSimulator &sim)
{
    // Returns nullptr when anything fails, so the caller can check the gauge with QVERIFY.
    if (!sim.open(m_home->file(QStringLiteral("com3"))))
        return nullptr;
    auto gauge = std::make_unique<ZentraGaugeSTInstrument>();
    ZentraGaugeSTInstrument *g = gauge.get();
    g->setBeschaeftigt(0);
    // One status record made by statussatz('0', '0', 0) to begin with; the tests replace it in a
    // step.
    g->setStatussaetze({ZentraGaugeSTInstrument::statussatz('0', '0', 0)});
    sim.setInstrument(std::move(gauge));
    PortMap map;
    map.setDevice(3, sim.portPath());
    m_quira->MSComm1().setPortMap(map);
    // The gauge is returned only if the program could switch to port 3.
    return m_quira->MSComm1().setCommPort(3) ? g : nullptr;
}

// "ZENTRA-GAUGE ST" from the menu: the child windows and the online window (help topic 240)
// show with the menus locked, a steady value reaches the list and the window, "ENDE " ends
// the display with command 42 and the save question; help topic 230 again.
// QUIRA_TEST_PNG=<folder> also writes the online window with the reading.
void tst_Quira::stDisplayFromMenu()
{
    InstrumentSimulator sim;
    ZentraGaugeSTInstrument *g = stGauge(sim);
    QVERIFY(g);
    MDIMain &m = m_quira->main();
    Online1 &online = m_quira->online1();
    bool gesperrt = false, fenster = false;
    QVariant thema, themaWert;
    QString wert, einheit;
    Ablauf ablauf([this] { m_quira->state.OnlineStop = true; });
    ablauf
        .dann(
            QStringLiteral("run"), [&] { return online.isVisible() && sim.programConnected(); },
            [&] {
                gesperrt =
                    !m.action(QStringLiteral("mnuOnline"))->isEnabled() && m.Toolbar2->isHidden();
                fenster = m.stat1->isVisible() && m.frmLine->isVisible();
                // The help topics are read while the display runs; afterwards both must be back at
                // 230.
                thema = online.property("helpTopic");
                themaWert = online.AdwText1->property("helpTopic");
                // Six equal records made with the value 1234; the run gives one list entry, "1:
                // 123 µm".
                g->setStatussaetze(
                    QList<QByteArray>(6, ZentraGaugeSTInstrument::statussatz('0', '1', 1234)),
                    false);
            })
        .dann(
            QStringLiteral("reading"), [&] { return m_quira->state.stat1Mess.size() == 1; },
            [&] {
                wert = online.AdwText1->text();
                einheit = online.AdwText_Unit->text();
                const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
                if (!folder.isEmpty())
                    online.grab().save(QDir(folder).filePath(QStringLiteral("Online1-st.png")));
            })
        .warten(100)
        .dann(
            QStringLiteral("end"), [] { return true; },
            [&] { QTest::mouseClick(online.Ende1, Qt::LeftButton); });
    // The answers are used in order: the probe question comes at the start, the save question at
    // the end.
    m_dialogs->answers.enqueue(DialogService::Answer::No); // the probe question: µm
    m_dialogs->answers.enqueue(DialogService::Answer::No); // the save question
    ablauf.start();
    m.action(QStringLiteral("mnuDisplay"))->trigger();
    ablauf.stop();

    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QVERIFY(gesperrt);
    QVERIFY(fenster);
    QCOMPARE(thema.toInt(), 240);
    QCOMPARE(themaWert.toInt(), 240);
    QCOMPARE(wert, QStringLiteral("123"));
    QCOMPARE(einheit, QStringLiteral("µm"));
    QCOMPARE(m_quira->state.stat1Mess, QStringList{"1: 123 µm"});
    QCOMPARE(m_dialogs->messages(),
             (QStringList{"Ist am ZENTRA-GAUGE Gerät die P-22 Sonde angeschlossen?",
                          "Möchten Sie Ihre Messwerte speichern ?"}));
    // The simulator saw command 41 and then 42, and nothing else.
    QCOMPARE(g->befehle(), (QList<quint8>{41, 42}));
    QVERIFY(!online.isVisible());
    // After the display ends, the online window and its unit field carry topic 230 again.
    QCOMPARE(online.property("helpTopic").toInt(), 230);
    QCOMPARE(online.AdwText_Unit->property("helpTopic").toInt(), 230);
    QVERIFY(m.action(QStringLiteral("mnuOnline"))->isEnabled());
    QVERIFY(!m.Toolbar2->isHidden());
    QVERIFY(!m_quira->MSComm1().PortOpen());
    QVERIFY(!m_quira->stMessung().laeuft());
}

// Ending the program during the ST display: the save question comes once, from the end of
// the program, and the port the end has closed is not opened again.
void tst_Quira::programEndDuringStDisplay()
{
    InstrumentSimulator sim;
    ZentraGaugeSTInstrument *g = stGauge(sim);
    QVERIFY(g);
    MDIMain &m = m_quira->main();
    Ablauf ablauf([this] { m_quira->state.OnlineStop = true; });
    ablauf
        .dann(
            QStringLiteral("run"),
            [&] { return m_quira->online1().isVisible() && sim.programConnected(); },
            [&] {
                // Six equal status records give the one reading after which the program is closed.
                g->setStatussaetze(
                    QList<QByteArray>(6, ZentraGaugeSTInstrument::statussatz('1', '0', 87)), false);
            })
        .dann(
            QStringLiteral("reading"), [&] { return m_quira->state.stat1Mess.size() == 1; },
            [&] { m.close(); });
    // One No for the probe question at the start, one for the save question at the end.
    m_dialogs->answers.enqueue(DialogService::Answer::No);
    m_dialogs->answers.enqueue(DialogService::Answer::No);
    ablauf.start();
    m.action(QStringLiteral("mnuDisplay"))->trigger();
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QCOMPARE(m_dialogs->messages(),
             (QStringList{"Ist am ZENTRA-GAUGE Gerät die P-22 Sonde angeschlossen?",
                          "Möchten Sie Ihre Messwerte speichern ?"}));
    QVERIFY(!m.isVisible());
    QVERIFY(!m_quira->stMessung().laeuft());
    QVERIFY(!m_quira->MSComm1().PortOpen());
    // The transcript counts the port's openings: one means the end did not open it again.
    QCOMPARE(sim.transcript().count(SimTranscript::Kind::Opened), 1);
}

QTEST_MAIN(tst_Quira)
#include "tst_Quira.moc"
