/*
 * Checks the Online1 reading window, built over a Programmzustand, both directly and through the
 * OnlineAnzeige interface the run uses: zeigen, setWert, setEinheit, hinweis, hinweiseLeeren and
 * verbergen. The Ende button and closing the window both set the shared OnlineStop flag. Layout
 * checks use AbgeschnitteneTexte to find texts that are cut off. When QUIRA_TEST_PNG names a
 * folder, the window and its log are saved there as pictures.
 */
#include "AbgeschnitteneTexte.h"
#include "Laufprotokoll.h"
#include "Online1.h"
#include "Programmzustand.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class tst_Online1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls();
    void endeAndCloseStopTheRun();
    void sevenSegmentFont();
    void valuesShowWhole_data();
    void valuesShowWhole();
    void notesInStatusLine();
};

void tst_Online1::controls()
{
    Programmzustand z;
    Online1 w(z);
    QCOMPARE(w.windowTitle(), QStringLiteral("Anzeige:"));
    QVERIFY(w.isWindow());
    QVERIFY(!w.isModal());
    QCOMPARE(w.OnlineText1->text(), QStringLiteral("ONLINE MESSUNG"));
    QCOMPARE(w.AdwText1->text(), QStringLiteral("Instrument value"));
    QCOMPARE(w.AdwText_Unit->text(), QStringLiteral("Instrument unit"));
    QCOMPARE(w.Ende1->text(), QStringLiteral("ENDE "));
    QCOMPARE(w.Ende1->toolTip(), QStringLiteral("Stop Online Measurement"));
    // 5000 / 1440 × 96 = 333.3, which truncates to 333; 3000 / 1440 × 96 = 200 exactly.
    QCOMPARE(w.size(), QSize(333, 200)); // 5000 by 3000 twips at 96 dpi
    // One call must carry the topic to the window and to both labels, so help works wherever the
    // user points.
    w.setHilfethema(240);
    for (QObject *o : {static_cast<QObject *>(&w), static_cast<QObject *>(w.AdwText1),
                       static_cast<QObject *>(w.AdwText_Unit)})
        QCOMPARE(o->property("helpTopic").toInt(), 240);

    // Going through the base reference checks that the interface calls reach this window's own
    // implementation.
    OnlineAnzeige &a = w;
    a.zeigen();
    QVERIFY(a.sichtbar());
    a.setWert(QStringLiteral("12.5"));
    a.setEinheit(QStringLiteral("µm"));
    QCOMPARE(w.AdwText1->text(), QStringLiteral("12.5"));
    QCOMPARE(w.AdwText_Unit->text(), QStringLiteral("µm"));
    // An empty value clears the label instead of keeping the last reading.
    a.setWert(QString());
    QVERIFY(w.AdwText1->text().isEmpty());
    a.verbergen();
    QVERIFY(!w.isVisible());
}

void tst_Online1::endeAndCloseStopTheRun()
{
    Programmzustand z;
    Online1 w(z);
    w.show();
    // Ende only raises the stop flag; the window stays visible until the run ends.
    QTest::mouseClick(w.Ende1, Qt::LeftButton);
    QVERIFY(z.OnlineStop);
    QVERIFY(w.isVisible());
    // The flag is reset so that the check after close() proves that closing sets it by itself.
    z.OnlineStop = false;
    QVERIFY(w.close());
    QVERIFY(z.OnlineStop);
    QVERIFY(!w.isVisible());
    // Only hidden: the next run shows it again.
    w.show();
    QVERIFY(w.isVisible());
}

// The seven-segment face where one is installed (Debian: fonts-dseg), else bold monospace.
void tst_Online1::sevenSegmentFont()
{
    Programmzustand z;
    Online1 w(z);
    const QString family = QFontInfo(w.AdwText1->font()).family();
    // The expectation follows the installed fonts, so the test passes with or without the face.
    const bool dseg = QFontDatabase::families().contains(QStringLiteral("DSEG7 Classic"));
    if (dseg)
        QCOMPARE(family, QStringLiteral("DSEG7 Classic"));
    else
        QVERIFY2(w.AdwText1->font().bold(), qPrintable(family));
    // The font lists are checked only at their ends: the value list starts with the seven-segment
    // entry, and the unit list ends with the fallback.
    QCOMPARE(Online1::wertSchriften().first(), QStringLiteral("7 segment font"));
    QCOMPARE(Online1::einheitSchriften().last(), QStringLiteral("Arial Black"));
}

void tst_Online1::valuesShowWhole_data()
{
    QTest::addColumn<QString>("wert");
    QTest::addColumn<QString>("einheit");
    QTest::newRow("start") << "Instrument value"
                           << "Instrument unit";
    QTest::newRow("µm") << "12.5"
                        << "µm";
    QTest::newRow("mT long") << "12345.67"
                             << "kA/m";
    QTest::newRow("Oe(G)") << "1234.56"
                           << "Oe(G)";
}

// Value and unit fill their boxes and show whole. QUIRA_TEST_PNG=<folder> saves the window.
void tst_Online1::valuesShowWhole()
{
    QFETCH(QString, wert);
    QFETCH(QString, einheit);
    Programmzustand z;
    Online1 w(z);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setWert(wert);
    w.setEinheit(einheit);
    // Lets the new texts reach the layout before the window is grabbed and checked for cut texts.
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
    if (!folder.isEmpty())
        QVERIFY(w.grab().save(
            QDir(folder).filePath(QStringLiteral("Online1-%1.png").arg(QTest::currentDataTag()))));
    const QStringList cut = AbgeschnitteneTexte::in(&w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // The digits are large: a third of the window's height, or as wide as their box.
    const QFontMetrics fm(w.AdwText1->font());
    // At the 200-pixel height, a font 67 pixels high passes (67 × 3 = 201). A smaller font passes
    // only if the value covers at least 80% of its label's width.
    QVERIFY2(fm.height() * 3 >= w.height() ||
                 fm.horizontalAdvance(wert) * 10 >= w.AdwText1->width() * 8,
             qPrintable(QString::number(fm.height())));
}

// Notes of a run come in the status line and in the log the button opens; the window stays
// as it was otherwise, and a new run starts with an empty log.
void tst_Online1::notesInStatusLine()
{
    Programmzustand z;
    Online1 w(z);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setWert(QStringLiteral("12.5"));
    w.setEinheit(QStringLiteral("µm"));
    // Without notes, the status line and the log button stay hidden, so the window looks as it did
    // in controls.
    QVERIFY(!w.lblHinweis->isVisible());
    QVERIFY(!w.cmdMeldungen->isVisible());

    OnlineAnzeige &a = w;
    const QString erster = QStringLiteral("Messwerte in mT werden nicht übernommen: die Messreihe "
                                          "ist in µm gemessen.\nSchichtdicken in µm, mils und mm "
                                          "werden umgerechnet.");
    a.hinweis(erster);
    a.hinweis(QStringLiteral("Die Bibliothek kann die Messwerte nicht sichern."));
    QApplication::processEvents();
    QVERIFY(w.cmdMeldungen->isVisible());
    // The button counts the notes: two calls to hinweis give "(2)".
    QCOMPARE(w.cmdMeldungen->text(), QStringLiteral("Meldungen (2)..."));
    // The status line shows the latest note, and its tooltip ends with that same note.
    QVERIFY2(w.lblHinweis->text().contains(QStringLiteral("Die Bibliothek")),
             qPrintable(w.lblHinweis->text()));
    QVERIFY(w.lblHinweis->toolTip().endsWith(QStringLiteral("nicht sichern.")));
    const QStringList cut = AbgeschnitteneTexte::in(&w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    if (const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG"); !folder.isEmpty())
        QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("Online1-Hinweis.png"))));

    Laufprotokoll *log = w.protokoll();
    QVERIFY(!log->isVisible());
    QTest::mouseClick(w.cmdMeldungen, Qt::LeftButton);
    QVERIFY(log->isVisible());
    if (const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG"); !folder.isEmpty())
        QVERIFY(log->grab().save(QDir(folder).filePath(QStringLiteral("Laufprotokoll.png"))));
    // The log keeps every note in order. Entries are only checked with endsWith, so each may carry
    // a prefix before the note text.
    QCOMPARE(log->eintraege().size(), 2);
    QVERIFY(log->eintraege().first().endsWith(erster));
    QVERIFY(log->text()->toPlainText().contains(QStringLiteral("werden umgerechnet.")));
    // The display is the reading's, untouched by the notes.
    QCOMPARE(w.AdwText1->text(), QStringLiteral("12.5"));

    // Clearing hides both controls and empties the log, so the next run starts with an empty log.
    a.hinweiseLeeren();
    QVERIFY(!w.cmdMeldungen->isVisible());
    QVERIFY(!w.lblHinweis->isVisible());
    QVERIFY(log->eintraege().isEmpty());
    QVERIFY(log->text()->toPlainText().isEmpty());
}

QTEST_MAIN(tst_Online1)
#include "tst_Online1.moc"
