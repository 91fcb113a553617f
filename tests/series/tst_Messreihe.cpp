/*
 * Drives Messreihe end to end without a user interface. Umgebung wires up one Programmzustand, a
 * recording shell, a scripted dialog service that answers from queues and logs every call, an
 * in-memory clipboard, and a chart drawer that only logs. Tests read their results back from z.
 * Single raw lines go through Zeile_auswerten: Rohzeile goes in, and ListenEintrag, MessNr and
 * StatAnzahl come out. Whole texts go through Reset_Statistic, Datenpuffer and Auswerten. On top
 * of these sit the list edits, the tolerance dialog, mixed units, saving and opening .mes files,
 * the temporary dummy.mes and the save question before closing or opening. Answers and file names
 * must be queued before the call that asks for them.
 */
#include "DiagrammZeichner.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The message for unusable input, shared by several tests.
const QString kUngueltig = QStringLiteral("Die Einlesedaten sind ungültig!");

// Logs each drawing call by name. Tests use it to count one Linie per counted value and to see
// that Toleranz is drawn last.
class ZaehlenderZeichner : public DiagrammZeichner {
public:
    QStringList log;
    void Zeichne_Linie() override { log << QStringLiteral("Linie"); }
    void Zeichne_Toleranz() override { log << QStringLiteral("Toleranz"); }
    void Reset_Diagramm() override { log << QStringLiteral("Reset"); }
};

// Members are built in declaration order, so reihe, declared last, receives references to objects
// that already exist; moving it up would hand it unbuilt members. Each test makes its own
// Umgebung, so no state crosses tests.
struct Umgebung {
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    ZaehlenderZeichner zeichner;
    Messreihe reihe{z, shell, dialoge, clipboard, &zeichner};

    // Evaluates a series text as an import does.
    void auswerten(const QString &text)
    {
        // The reset comes first so the values of an earlier series do not add to the new one.
        reihe.Reset_Statistic();
        z.Datenpuffer = text;
        reihe.Auswerten();
    }
    // Returns an empty path when the file cannot be opened for writing, and callers check for
    // that.
    QString schreibeDatei(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        return path;
    }
};
} // namespace

class tst_Messreihe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parser_data();
    void parser();
    void headerLines_data();
    void headerLines();
    void statisticsText_data();
    void statisticsText();
    void reportTextOnClipboard();
    void oneValueGivesMessageAndNoWindows();
    void diagramRange_data();
    void diagramRange();
    void deleteTwoOfThreeThenInsert();
    void deleteWithoutSelectionOrOnNo();
    void deleteKeepsUnits_data();
    void deleteKeepsUnits();
    void reevaluationKeepsSeries_data();
    void reevaluationKeepsSeries();
    void copyThenInsert();
    void toleranceDialogOk();
    void cancelKeepsFields();
    void limitKeepsFirstValues();
    void mixedUnits_data();
    void mixedUnits();
    void toleranceUnitQuestion_data();
    void toleranceUnitQuestion();
    void toleranceUnitNoQuestion_data();
    void toleranceUnitNoQuestion();
    void manyNumberedLines();
    void writtenFileEqualsFixture_data();
    void writtenFileEqualsFixture();
    void saveThenOpen_data();
    void saveThenOpen();
    void gapStopsValues();
    void openWithoutFileKeepsSeries_data();
    void openWithoutFileKeepsSeries();
    void cancelledSave();
    void failingSaveKeepsOldFile();
    void badFiles_data();
    void badFiles();
    void devicesPipesLargeFilesRefused_data();
    void devicesPipesLargeFilesRefused();
    void temporaryFileNotRegular_data();
    void temporaryFileNotRegular();
    void temporaryFileReplacedByAnotherProcess();
    void temporaryFileReplacedWhole();
    void closeValueListAsksOnce();
    void closeValueListYesThenCancelKeepsSeries();
    void openAsksBeforeReplacing_data();
    void openAsksBeforeReplacing();
};

void tst_Messreihe::parser_data()
{
    // Per row: the raw line, MessNr before the call, the mm flag, both tolerance texts, the
    // expected list entry, MessNr after, and how many values were counted.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("messNr");
    QTest::addColumn<bool>("einheitMM");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("tolmax");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("messNrAfter");
    QTest::addColumn<int>("counted");

    const QString none;
    // With MessNr at 2 only "3:" is taken. The entry is rebuilt with a decimal comma, one decimal
    // place, and two blanks before the tag; MessNr becomes 3.
    QTest::newRow("next number") << "3: 12.5 µm FE" << 2 << false << none << none
                                 << "3: 12,5 µm  FE" << 3 << 1;
    // With MessNr at 0 the line must start with "1:", so "3:" gives nothing and counts nothing.
    QTest::newRow("not the next number")
        << "3: 12.5 µm FE" << 0 << false << none << none << "" << 0 << 0;
    // With MessNr at 1 the parser looks for "2:" and finds it inside "12:", so the entry is
    // numbered 2.
    QTest::newRow("12: holds 2:") << "12: 5.0 µm" << 1 << false << none << none << "2: 5,0 µm" << 2
                                  << 1;
    QTest::newRow("comma re-read")
        << "1: 12,5 µm" << 0 << false << none << none << "1: 12,5 µm" << 1 << 1;
    // A number already taken is still counted and drawn, but it gets no list entry and MessNr
    // stays at 1.
    QTest::newRow("repeated number counts, no entry")
        << "1: 5.0 µm" << 1 << false << none << none << "" << 1 << 1;
    // The spelling ym is taken as µm.
    QTest::newRow("ym") << "1: 12 ym" << 0 << false << none << none << "1: 12,0 µm" << 1 << 1;
    QTest::newRow("NFE") << "1: 12 µm NFE" << 0 << false << none << none << "1: 12,0 µm NFE" << 1
                         << 1;
    // Millimetres become micrometres on the number as read, with all its digits; the
    // micrometre value is then formatted as any other.
    QTest::newRow("mm to µm") << "1: 0.42 mm" << 0 << false << none << none << "1: 420 µm" << 1
                              << 1;
    QTest::newRow("MM to µm") << "1: 1.234 MM" << 0 << false << none << none << "1: 1234 µm" << 1
                              << 1;
    QTest::newRow("0.842 mm") << "1: 0.842 mm" << 0 << false << none << none << "1: 842 µm" << 1
                              << 1;
    QTest::newRow("16.709 mm") << "1: 16.709 mm" << 0 << false << none << none << "1: 16709 µm" << 1
                               << 1;
    QTest::newRow("0.05 mm formatted in µm")
        << "1: 0.05 mm" << 0 << false << none << none << "1: 50,0 µm" << 1 << 1;
    QTest::newRow("negative mm") << "1: -0.5 mm" << 0 << false << none << none << "1: 0,0 µm" << 1
                                 << 1;
    QTest::newRow("zero mm") << "1: 0.000 mm" << 0 << false << none << none << "1: 0,0 µm" << 1
                             << 1;
    // 660.4 mm is still converted while 700 mm stays in mm, so the switch lies between these two
    // values.
    QTest::newRow("660.4 mm converted")
        << "1: 660.4 mm" << 0 << false << none << none << "1: 660400 µm" << 1 << 1;
    QTest::newRow("700 mm stays") << "1: 700 mm" << 0 << false << none << none << "1: 700 mm" << 1
                                  << 1;
    // A number beyond any whole number of 64 bits (found by fuzzing the .mes reader) is no
    // small one: it stays in millimetres.
    QTest::newRow("huge MM") << " 4: 3333333333333333333333 MM" << 3 << false << none << none
                             << "4: 3333333333333330000000 mm" << 4 << 1;
    // With EinheitMM set, millimetres stay millimetres and get two decimals below 100, so 0.842
    // becomes 0,84.
    QTest::newRow("EinheitMM 0.842 mm")
        << "1: 0.842 mm" << 0 << true << none << none << "1: 0,84 mm" << 1 << 1;
    QTest::newRow("EinheitMM") << "1: 2.5 mm" << 0 << true << none << none << "1: 2,5 mm" << 1 << 1;
    // Thickness below zero is clamped to 0, while field readings below keep their absolute value.
    // For mT below 100 that value gets two decimals.
    QTest::newRow("negative thickness")
        << "1: -3.0 µm" << 0 << false << none << none << "1: 0,0 µm" << 1 << 1;
    QTest::newRow("negative field absolute")
        << "1: -3.5 A/cm" << 0 << false << none << none << "1: 3,5 A/cm" << 1 << 1;
    QTest::newRow("negative mT absolute")
        << "1: -25.5 mT" << 0 << false << none << none << "1: 25,50 mT" << 1 << 1;
    QTest::newRow("mils") << "1: 0.55 mils" << 0 << false << none << none << "1: 0,55 mils" << 1
                          << 1;
    // Below 100, mils and the millimetres of a series kept in mm keep the gauge's second
    // decimal (0.1 mil = 2.54 µm, 0.1 mm = 100 µm); a trailing zero of it is dropped, halves
    // round away from zero. µm and A/cm keep one decimal.
    QTest::newRow("4.96 mils") << "1: 4.96 mils" << 0 << false << none << none << "1: 4,96 mils"
                               << 1 << 1;
    QTest::newRow("11.34 mils") << "1:   11.34 mils FE" << 0 << false << none << none
                                << "1: 11,34 mils  FE" << 1 << 1;
    QTest::newRow("2.1 mils") << "1: 2.10 mils" << 0 << false << none << none << "1: 2,1 mils" << 1
                              << 1;
    QTest::newRow("13 mils") << "1: 13 mils" << 0 << false << none << none << "1: 13,0 mils" << 1
                             << 1;
    // 2.155 rounds half away from zero to 2,16. 99.996 rounds to 100, which is at least 100 and so
    // gets one decimal.
    QTest::newRow("2.155 mils half up")
        << "1: 2.155 mils" << 0 << false << none << none << "1: 2,16 mils" << 1 << 1;
    QTest::newRow("99.996 mils") << "1: 99.996 mils" << 0 << false << none << none
                                 << "1: 100,0 mils" << 1 << 1;
    // From 100 mils on, the digits stay exactly as read.
    QTest::newRow("mils from 100 unformatted")
        << "1: 100.125 mils" << 0 << false << none << none << "1: 100,125 mils" << 1 << 1;
    QTest::newRow("0 mils") << "1: 0.00 mils" << 0 << false << none << none << "1: 0,0 mils" << 1
                            << 1;
    QTest::newRow("EinheitMM 12.34 mm")
        << "1: 12.34 mm" << 0 << true << none << none << "1: 12,34 mm" << 1 << 1;
    QTest::newRow("EinheitMM 0.35 mm")
        << "1: 0.35 mm" << 0 << true << none << none << "1: 0,35 mm" << 1 << 1;
    QTest::newRow("µm keeps one decimal")
        << "1: 4.96 µm" << 0 << false << none << none << "1: 5,0 µm" << 1 << 1;
    QTest::newRow("A/cm keeps one decimal")
        << "1: 4.96 A/cm" << 0 << false << none << none << "1: 5,0 A/cm" << 1 << 1;
    // The mark is judged on the reading as kept: 4,96 is below 5.
    QTest::newRow("mils mark on two decimals")
        << "1: 4.96 mils" << 0 << false << QStringLiteral("5") << none << "1: 4,96 mils     <" << 1
        << 1;
    QTest::newRow("µm from 100 unformatted")
        << "1: 150.25 µm" << 0 << false << none << none << "1: 150,25 µm" << 1 << 1;
    QTest::newRow("mT 250.5") << "1: 250.5 mT" << 0 << false << none << none << "1: 250,5 mT" << 1
                              << 1;
    QTest::newRow("mT 25.5") << "1: 25.5 mT" << 0 << false << none << none << "1: 25,50 mT" << 1
                             << 1;
    QTest::newRow("mT 1250") << "1: 1250 mT" << 0 << false << none << none << "1: 1250 mT" << 1
                             << 1;
    QTest::newRow("kA/m 99.996") << "1: 99.996 kA/m" << 0 << false << none << none
                                 << "1: 100,0 kA/m" << 1 << 1;
    // Oe and G are both shown as Oe(G), with the digits kept as read.
    QTest::newRow("Oe keeps text")
        << "1: 12.345 Oe" << 0 << false << none << none << "1: 12,345 Oe(G)" << 1 << 1;
    QTest::newRow("G") << "1: 45 G" << 0 << false << none << none << "1: 45 Oe(G)" << 1 << 1;
    // A trailing K multiplies the reading by 1000: 1.2 becomes 1200.
    QTest::newRow("K times 1000") << "1: 1.2 A/cm K" << 0 << false << none << none << "1: 1200 A/cm"
                                  << 1 << 1;
    // Neither the banner line nor a line with the unit straight after the colon carries a number.
    // Each uses up number 1 (MessNr becomes 1) but counts no value.
    QTest::newRow("banner") << "HOLVAN-SENSIQ 1: µm" << 0 << false << none << none << "" << 1 << 0;
    QTest::newRow("unit at column 5") << "1: µm" << 0 << false << none << none << "" << 1 << 0;
    // A value equal to a limit gets no mark. Below the minimum it gets <, above the maximum >,
    // each after five blanks.
    QTest::newRow("at lower limit") << "1: 10 µm" << 0 << false << "10"
                                    << "20"
                                    << "1: 10,0 µm" << 1 << 1;
    QTest::newRow("below lower") << "1: 9.9 µm" << 0 << false << "10"
                                 << "20"
                                 << "1: 9,9 µm     <" << 1 << 1;
    QTest::newRow("at upper limit") << "1: 20 µm" << 0 << false << "10"
                                    << "20"
                                    << "1: 20,0 µm" << 1 << 1;
    QTest::newRow("above upper") << "1: 20.1 µm FE" << 0 << false << "10"
                                 << "20,0"
                                 << "1: 20,1 µm  FE     >" << 1 << 1;
    // 25 is both below the minimum of 30 and above the maximum of 20; only > is written.
    QTest::newRow("both, > wins") << "1: 25 µm" << 0 << false << "30"
                                  << "20"
                                  << "1: 25,0 µm     >" << 1 << 1;
    // Tolerances that are not numbers are ignored, and the value gets no mark.
    QTest::newRow("tolerance not numeric") << "1: 5 µm" << 0 << false << "abc"
                                           << "x"
                                           << "1: 5,0 µm" << 1 << 1;
    // Plain digits, never "1e-05" (which reads back as 1).
    QTest::newRow("small value plain")
        << "1: 0.00001 Oe" << 0 << false << none << none << "1: 0,00001 Oe(G)" << 1 << 1;
    // 99999999999999999 times 1000 is about 1e20. It is printed with 15 significant digits as
    // plain digits.
    QTest::newRow("large K value plain") << "1: 99999999999999999 µm K" << 0 << false << none
                                         << none << "1: 100000000000000000000 µm" << 1 << 1;
    // A number running past the 20 characters after the colon is read whole, one starting
    // beyond them is not read.
    QTest::newRow("number past 20 characters")
        << "1: 1234567890123456789012 Oe" << 0 << false << none << none
        << "1: 1234567890123460000000 Oe(G)" << 1 << 1;
    // The number begins after the 20 characters, so it is not read. The line still counts, as 0,0
    // µm.
    QTest::newRow("number after 20 blanks")
        << "1:                    12.5 µm" << 0 << false << none << none << "1: 0,0 µm" << 1 << 1;
    // 400 nines are too large for any number, so there is no entry and no count, but MessNr still
    // advances to 1.
    QTest::newRow("digits beyond any number")
        << QStringLiteral("1: ") + QString(400, QLatin1Char('9')) + QStringLiteral(" Oe") << 0
        << false << none << none << "" << 1 << 0;
}

void tst_Messreihe::parser()
{
    QFETCH(QString, raw);
    QFETCH(int, messNr);
    QFETCH(bool, einheitMM);
    QFETCH(QString, tolmin);
    QFETCH(QString, tolmax);
    QFETCH(QString, entry);
    QFETCH(int, messNrAfter);
    QFETCH(int, counted);

    Umgebung u;
    u.reihe.Reset_Statistic();
    u.z.MessNr = static_cast<qint16>(messNr);
    u.z.EinheitMM = einheitMM;
    u.z.txtTolmin = tolmin;
    u.z.txtTolmax = tolmax;
    // Lines are handed to the parser ending in a blank, the form they have in datenpuffer, so the
    // test appends one.
    u.z.Rohzeile = raw + QLatin1Char(' ');
    // The parser only sets ListenEintrag for a value, so it must start empty.
    u.z.ListenEintrag.clear();
    u.reihe.Zeile_auswerten();

    QCOMPARE(u.z.ListenEintrag, entry);
    QCOMPARE(int(u.z.MessNr), messNrAfter);
    QCOMPARE(int(u.z.StatAnzahl), counted);
    // The parser consumes Rohzeile whether or not it found a value.
    QVERIFY(u.z.Rohzeile.isEmpty());
    // One Linie is drawn for each counted value, including a repeated number.
    QCOMPARE(u.zeichner.log.count(QStringLiteral("Linie")), counted);
    if (!entry.isEmpty())
        QCOMPARE(u.z.lblmicron, u.z.Einheit);
}

void tst_Messreihe::headerLines_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("tolmax");
    // A Date line fills the date field, Low sets the lower tolerance ("10.0" becomes "10"), and a
    // Low of 0 clears it; High 20.5 becomes "20,5". The field not named keeps its start value of 5
    // or 50.
    QTest::newRow("date") << "Date :  12.03.2024"
                          << "12.03.2024"
                          << "5"
                          << "50";
    QTest::newRow("low") << "Low  :  10.0 µm"
                         << ""
                         << "10"
                         << "50";
    QTest::newRow("low 0 clears") << "Low  :  0 µm"
                                  << ""
                                  << ""
                                  << "50";
    QTest::newRow("high") << "High :  20.5 µm"
                          << ""
                          << "5"
                          << "20,5";
}

void tst_Messreihe::headerLines()
{
    QFETCH(QString, raw);
    QFETCH(QString, datum);
    QFETCH(QString, tolmin);
    QFETCH(QString, tolmax);
    Umgebung u;
    u.z.txtTolmin = QStringLiteral("5");
    u.z.txtTolmax = QStringLiteral("50");
    // The unit is set to mils so the Date row can show that a header line leaves the unit alone.
    u.z.Einheit = QStringLiteral("mils");
    u.z.Rohzeile = raw + QLatin1Char(' ');
    // A header line is not a value, so nothing is listed or counted.
    u.reihe.Zeile_auswerten();
    QCOMPARE(u.z.txtEingabe5, datum);
    QCOMPARE(u.z.txtTolmin, tolmin);
    QCOMPARE(u.z.txtTolmax, tolmax);
    QVERIFY(u.z.ListenEintrag.isEmpty());
    QCOMPARE(int(u.z.StatAnzahl), 0);
    // The header block follows the instrument's header line.
    QVERIFY(u.z.Kopftext.contains(QStringLiteral("Min.Toleranz:") + tolmin + "\r\n"));
    QVERIFY(u.z.Kopftext.contains(QStringLiteral("Datum  :") + datum + "\r\n"));
    if (raw.startsWith(QLatin1String("Date")))
        QCOMPARE(u.z.Einheit, QStringLiteral("mils"));
}

void tst_Messreihe::statisticsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("tolmax");
    QTest::addColumn<QString>("stat");
    // Worked figures: 10 and 20 give a mean of 15 and a sample deviation of sqrt(50) = 7.07. Below
    // 100 the statistics carry two decimals.
    QTest::newRow("10/20") << "1: 10 µm\r\n2: 20 µm"
                           << ""
                           << ""
                           << "No:        2\r\nMin:       10,00 µm\r\nMax:      20,00 µm\r\n"
                              "Mean:    15,00 µm\r\nStd.Dev:7,07 µm\r\n";
    // From 100 on, the minimum, maximum and mean carry one decimal.
    QTest::newRow("100/200") << "1: 100 µm\r\n2: 200 µm"
                             << ""
                             << ""
                             << "No:        2\r\nMin:       100,0 µm\r\nMax:      200,0 µm\r\n"
                                "Mean:    150,0 µm\r\nStd.Dev:70,71 µm\r\n";
    QTest::newRow("0/1000") << "1: 0 µm\r\n2: 1000 µm"
                            << ""
                            << ""
                            << "No:        2\r\nMin:       0,00 µm\r\nMax:      1000,0 µm\r\n"
                               "Mean:    500,0 µm\r\nStd.Dev:707,0 µm\r\n";
    // The tolerance lines show the text exactly as typed: "10,5" and "20".
    QTest::newRow("tolerances") << "1: 10 µm\r\n2: 20 µm"
                                << "10,5"
                                << "20"
                                << "No:        2\r\nMin:       10,00 µm\r\nMax:      20,00 µm\r\n"
                                   "Mean:    15,00 µm\r\nStd.Dev:7,07 µm\r\n"
                                   "Tol.<:  10,5 µm\r\nTol.>:  20 µm\r\n";
    // The maximum, 1234567.89, is cut to eight characters, "1234567,". The mean, 617284.445, is
    // shown as 617284,4.
    QTest::newRow("seven digits cut") << "1: 1 mils\r\n2: 1234567.89 mils"
                                      << ""
                                      << ""
                                      << "No:        2\r\nMin:       1,00 mils\r\n"
                                         "Max:      1234567, mils\r\nMean:    617284,4 mils\r\n"
                                         "Std.Dev:872970,0 mils\r\n";
    // The extremes start from the first value.
    QTest::newRow("all zero") << "1: 0 µm\r\n2: 0 µm"
                              << ""
                              << ""
                              << "No:        2\r\nMin:       0,00 µm\r\nMax:      0,00 µm\r\n"
                                 "Mean:    0,00 µm\r\nStd.Dev:0,00 µm\r\n";
    // Field readings of 65000 and more come out with one decimal in the statistics as well.
    QTest::newRow("all 65000 and more")
        << "1: 65000 Oe\r\n2: 70000 Oe"
        << ""
        << ""
        << "No:        2\r\nMin:       65000,0 Oe(G)\r\nMax:      70000,0 Oe(G)\r\n"
           "Mean:    67500,0 Oe(G)\r\nStd.Dev:3535,0 Oe(G)\r\n";
    // The mean is 4571.05, held as 4571.0499999999993: rounded on its 15-digit form.
    QTest::newRow("mean half up")
        << "1: 4571.2 µm\r\n2: 4570.9 µm"
        << ""
        << ""
        << "No:        2\r\nMin:       4570,9 µm\r\nMax:      4571,2 µm\r\n"
           "Mean:    4571,1 µm\r\nStd.Dev:0,21 µm\r\n";
}

void tst_Messreihe::statisticsText()
{
    QFETCH(QString, text);
    QFETCH(QString, tolmin);
    QFETCH(QString, tolmax);
    QFETCH(QString, stat);
    Umgebung u;
    u.z.txtTolmin = tolmin;
    u.z.txtTolmax = tolmax;
    u.auswerten(text);
    QCOMPARE(u.z.zeige_stat, stat);
    // A valid series of two or more values gives no message and opens the forms.
    QVERIFY(u.dialoge.messages().isEmpty());
    QVERIFY(u.shell.formsOpen);

    // A reset empties the series but keeps its unit and tolerances.
    const QString einheit = u.z.Einheit;
    u.reihe.Reset_Statistic();
    QVERIFY(u.z.zeige_stat.isEmpty());
    QVERIFY(u.z.stat1Mess.isEmpty());
    QCOMPARE(int(u.z.StatAnzahl), 0);
    QCOMPARE(u.z.Einheit, einheit);
    QCOMPARE(u.z.txtTolmin, tolmin);
    QCOMPARE(u.z.txtTolmax, tolmax);
}

void tst_Messreihe::reportTextOnClipboard()
{
    Umgebung u;
    u.z.txtEingabe1 = QStringLiteral("Kunde A");
    u.z.txtEingabe5 = QStringLiteral("01.02.2026");
    // Formular_Texteingabe builds Kopftext from the fields before the evaluation, so the report
    // starts with it.
    u.z.Formular_Texteingabe();
    // The lines "Kopfzeile" and "End" carry no numbered value and add no entries.
    u.auswerten(QStringLiteral("Kopfzeile\r\n1: 10 µm FE\r\n2: 20 µm FE\r\nEnd"));
    const QString stat = u.z.zeige_stat;
    // The report is the header, a blank line, the statistics, a blank line, the entries, and two
    // empty lines.
    QCOMPARE(u.clipboard.content,
             u.z.Kopftext + "\r\n\r\n" + stat + "\r\n1: 10,0 µm  FE\r\n2: 20,0 µm  FE\r\n\r\n\r\n");
    QCOMPARE(u.reihe.berichtText(), u.clipboard.content);
    // Kept for printing and the export, also when the clipboard changes afterwards.
    const QString bericht = u.clipboard.content;
    u.clipboard.setText(QStringLiteral("anderer Text"));
    QCOMPARE(u.z.Berichtstext, bericht);
    // The evaluation empties Datenpuffer and writes dummy.mes into the home folder.
    QVERIFY(u.z.Datenpuffer.isEmpty());
    QVERIFY(QFile::exists(u.home.file(QStringLiteral("dummy.mes"))));
    QCOMPARE(u.zeichner.log.last(), QStringLiteral("Toleranz"));
}

void tst_Messreihe::oneValueGivesMessageAndNoWindows()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm"));
    // A single value is too few for statistics: the invalid-input message appears with its title
    // and an exclamation icon, and the window stays closed and unlocked.
    QCOMPARE(u.dialoge.messages(), QStringList{kUngueltig});
    QCOMPARE(u.dialoge.calls.first().title, QStringLiteral("Daten-Konvertierungsfehler!"));
    QCOMPARE(u.dialoge.calls.first().icon, DialogService::Icon::Exclamation);
    QVERIFY(!u.shell.log.contains(QStringLiteral("Open_Form")));
    QVERIFY(!u.shell.locked);
    QVERIFY(u.z.zeige_stat.isEmpty());
    // The one value is still in the list, even though the statistics are empty.
    QCOMPARE(u.z.stat1Mess, QStringList{QStringLiteral("1: 10,0 µm")});
    // Empty date field gets today's date.
    QVERIFY(!u.z.txtEingabe5.isEmpty());
}

void tst_Messreihe::diagramRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<double>("first");
    // One value of 12.5 gives an axis from 12 to 14, and 0.3 gives 0 to 1.
    QTest::newRow("12.5") << "1: 12.5 µm"
                          << "" << 12 << 14 << 12.5;
    QTest::newRow("0.3") << "1: 0.3 µm"
                         << "" << 0 << 1 << 0.3;
    // A lower tolerance of 5 pulls the axis down to 3, below the values 11.8 to 12.4; the top is
    // 13.
    QTest::newRow("lower tolerance 5") << "1: 12 µm\r\n2: 12.4 µm\r\n3: 11.8 µm"
                                       << "5" << 3 << 13 << 12.0;
    // Beyond the 32-bit axis range the upper end is held at the edge.
    QTest::newRow("K beyond the axis range") << "1: 99999999 µm K"
                                             << "" << 60000 << 2147483646 << 99999999000.0;
}

void tst_Messreihe::diagramRange()
{
    QFETCH(QString, text);
    QFETCH(QString, tolmin);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(double, first);
    Umgebung u;
    u.z.txtTolmin = tolmin;
    u.auswerten(text);
    QCOMPARE(u.z.DiagrammMin, min);
    QCOMPARE(u.z.DiagrammMax, max);
    QCOMPARE(u.z.DiagrammAnzahl, u.z.StatAnzahl);
    // DiagrammWerte is indexed from 1, and the slot after the last value holds 0.
    QCOMPARE(u.z.DiagrammWerte[1], first);
    QCOMPARE(u.z.DiagrammWerte[u.z.DiagrammAnzahl + 1], 0.0);
}

void tst_Messreihe::deleteTwoOfThreeThenInsert()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm"));
    // Cleared here so the test can see the deletion set it again.
    u.z.Ungespeichert = false;
    // Insert stays disabled until something has been copied or deleted.
    QVERIFY(!u.reihe.insertEnabled());
    // The Yes must be queued before the call that asks for it.
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    QElapsedTimer timer;
    timer.start();
    // The argument is the 0-based list row, so 1 is the second entry, 20 µm.
    u.reihe.mnuDelete_Click(1);
    // The marked entry stays visible for half a second before the list is rebuilt.
    QVERIFY(timer.elapsed() >= 500);
    QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("LÖSCHEN"));
    QCOMPARE(u.dialoge.calls.last().icon, DialogService::Icon::Question);
    QCOMPARE(u.dialoge.calls.last().buttons, DialogService::Buttons::YesNo);
    QCOMPARE(u.dialoge.calls.last().text,
             QStringLiteral("Möchten Sie diesen Messwert wirklich löschen?"));
    // The rest is renumbered, and the deleted value becomes the copy that Insert uses.
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 30,0 µm"}));
    QCOMPARE(u.z.KopieWert, QStringLiteral("2: 20,0 µm"));
    QVERIFY(u.reihe.insertEnabled());
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(u.z.zeige_stat.startsWith(QStringLiteral("No:        2\r\n")));

    // Insert appends the copy with the next number. The mean of 10, 30 and 20 is 20.
    u.reihe.mnuInsert_Click();
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 30,0 µm", "3: 20,0 µm"}));
    QVERIFY(u.z.zeige_stat.contains(QStringLiteral("Mean:    20,00 µm")));
}

void tst_Messreihe::deleteWithoutSelectionOrOnNo()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    const int calls = u.dialoge.calls.size();
    // Row -1 means no selection, and no question is asked.
    u.reihe.mnuDelete_Click(-1);
    QCOMPARE(u.dialoge.calls.size(), calls);
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    // No leaves the list as it was and keeps Insert disabled.
    u.reihe.mnuDelete_Click(0);
    QCOMPARE(u.dialoge.calls.size(), calls + 1);
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QVERIFY(!u.reihe.insertEnabled());
}

void tst_Messreihe::deleteKeepsUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("mils") << "1: 1.5 mils FE\r\n2: 2.25 mils FE\r\n3: 3 mils FE"
                          << QStringList{"1: 1,5 mils  FE", "2: 3,0 mils  FE"};
    QTest::newRow("Oe(G)") << "1: 45 Oe\r\n2: 46.5 Oe\r\n3: 47 Oe"
                           << QStringList{"1: 45 Oe(G)", "2: 47 Oe(G)"};
    // 123456.7 is above 100, and the mark comes back after the re-read.
    QTest::newRow("cut mark comes back")
        << "1: 123456.7 µm NFE\r\n2: 5 µm\r\n3: 7 µm NFE"
        << QStringList{"1: 123456,7 µm NFE     >", "2: 7,0 µm NFE"};
    // Longer than 20 characters from the colon on even without the mark: kept whole.
    QTest::newRow("long value keeps its unit")
        << "1: 45.1234567891234 Oe\r\n2: 46 Oe\r\n3: 147 Oe"
        << QStringList{"1: 45,1234567891234 Oe(G)", "2: 147 Oe(G)     >"};
    QTest::newRow("long value keeps its tag")
        << "1: 12345.1234567 µm NFE\r\n2: 5 µm\r\n3: 7 µm"
        << QStringList{"1: 12345,1234567 µm NFE     >", "2: 7,0 µm"};
}

void tst_Messreihe::deleteKeepsUnits()
{
    QFETCH(QString, text);
    QFETCH(QStringList, after);
    Umgebung u;
    // A maximum of 100 marks the long values with >. After the deletion the series is read again
    // from its entries, so units, tags and marks must survive that re-read.
    u.z.txtTolmax = QStringLiteral("100");
    u.auswerten(text);
    QCOMPARE(u.z.stat1Mess.size(), 3);
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    u.reihe.mnuDelete_Click(1);
    QCOMPARE(u.z.stat1Mess, after);
}

void tst_Messreihe::reevaluationKeepsSeries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tolmax");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("small values") << "1: 0.00001 Oe\r\n2: 0.00002 Oe"
                                  << "" << QStringList{"1: 0,00001 Oe(G)", "2: 0,00002 Oe(G)"};
    QTest::newRow("large K value") << "1: 99999999999999999 µm K\r\n2: 5 µm"
                                   << "" << QStringList{"1: 100000000000000000000 µm", "2: 5,0 µm"};
    QTest::newRow("long value with mark")
        << "1: 45.1234567891234 Oe\r\n2: 46 Oe"
        << "45" << QStringList{"1: 45,1234567891234 Oe(G)     >", "2: 46 Oe(G)     >"};
    QTest::newRow("long value with tag")
        << "1: 12345.1234567 µm NFE\r\n2: 5 µm NFE"
        << "" << QStringList{"1: 12345,1234567 µm NFE", "2: 5,0 µm NFE"};
    // Mils with their second decimal, and a file's one-decimal entry, read back as themselves.
    QTest::newRow("mils two decimals")
        << "1: 4,96 mils FE\r\n2: 2,2 mils\r\n3: 11,34 mils"
        << "11,3" << QStringList{"1: 4,96 mils  FE", "2: 2,2 mils", "3: 11,34 mils     >"};
}

// Each entry must read back as itself. Otherwise a list change, or a save and reopen, would alter
// the values and statistics.
void tst_Messreihe::reevaluationKeepsSeries()
{
    QFETCH(QString, text);
    QFETCH(QString, tolmax);
    QFETCH(QStringList, entries);
    Umgebung u;
    u.z.txtTolmax = tolmax;
    // The header is built first, so the file saved below carries one.
    u.z.Formular_Texteingabe();
    u.auswerten(text);
    QCOMPARE(u.z.stat1Mess, entries);
    const QString stat = u.z.zeige_stat;

    // Every change re-reads the series from its own text.
    u.reihe.stat1_Refresh();
    u.reihe.Reset_Statistic();
    u.reihe.Auswerten();
    QCOMPARE(u.z.stat1Mess, entries);
    QCOMPARE(u.z.zeige_stat, stat);

    // And so does a file.
    const QString path = u.home.file(QStringLiteral("mes/lang.mes"));
    // The save dialog takes its file from the queue; the path lies in the home's mes folder.
    u.dialoge.files.enqueue(path);
    QVERIFY(u.reihe.mnuSpeichern_Click());
    QCOMPARE(u.z.stat1Mess, entries);
    u.reihe.Reset_Statistic();
    // oeffnen opens the given path without a dialog.
    QVERIFY(u.reihe.oeffnen(path));
    QCOMPARE(u.z.stat1Mess, entries);
    QCOMPARE(u.z.zeige_stat, stat);
}

void tst_Messreihe::copyThenInsert()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    u.z.Ungespeichert = false;
    // Copying row 0 shows a message with only an OK button, enables Insert and marks the series
    // unsaved.
    u.reihe.mnuCopy_Click(0);
    QCOMPARE(u.dialoge.calls.last().text, QStringLiteral("Messwert wurde kopiert !"));
    QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("KOPIEREN"));
    QCOMPARE(u.dialoge.calls.last().buttons, DialogService::Buttons::Ok);
    QVERIFY(u.reihe.insertEnabled());
    QVERIFY(u.z.Ungespeichert);
    u.reihe.mnuInsert_Click();
    // Each Insert appends the same copy with the next number, giving 3 and 4.
    u.reihe.mnuInsert_Click();
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm", "3: 10,0 µm", "4: 10,0 µm"}));

    // Copy without selection copies nothing; inserting it adds nothing.
    u.reihe.mnuCopy_Click(-1);
    u.reihe.mnuInsert_Click();
    QCOMPARE(u.z.stat1Mess.size(), 4);
}

void tst_Messreihe::toleranceDialogOk()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 13 µm\r\n3: 12.5 µm"));
    u.z.Ungespeichert = false;
    u.z.txtEingabe1 = QStringLiteral("Kunde");
    u.z.txtTolmin = QStringLiteral("12.5");
    // On confirmation both tolerances are reformatted with a comma, and "1.234" becomes "1,23".
    u.z.txtTolmax = QStringLiteral("1.234");
    u.reihe.cmdOK_Click();
    QVERIFY(u.z.LoginSucceeded);
    QCOMPARE(u.z.txtTolmin, QStringLiteral("12,5"));
    QCOMPARE(u.z.txtTolmax, QStringLiteral("1,23"));
    // The header block was built before the comma came.
    QVERIFY(u.z.Kopftext.contains(QStringLiteral("Min.Toleranz:12.5\r\n")));
    // The minimum of 12.5 lies above the maximum of 1.23. Every value is above the maximum, and >
    // is written in place of <.
    QCOMPARE(u.z.stat1Mess,
             (QStringList{"1: 10,0 µm     >", "2: 13,0 µm     >", "3: 12,5 µm     >"}));
    QVERIFY(u.z.zeige_stat.contains(QStringLiteral("Tol.<:  12,5 µm\r\n")));
    QVERIFY(u.z.Ungespeichert);

    // Without the maximum, 10 falls below 12.5 and gets <, while 12.5 sits on the limit and gets
    // nothing.
    u.z.txtTolmax.clear();
    u.reihe.cmdOK_Click();
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm     <", "2: 13,0 µm", "3: 12,5 µm"}));
}

void tst_Messreihe::cancelKeepsFields()
{
    Umgebung u;
    u.z.LoginSucceeded = true;
    u.z.txtEingabe1 = QStringLiteral("Neu");
    u.z.txtTolmin = QStringLiteral("3.5");
    // Cancel only resets LoginSucceeded; the fields and the empty header stay as they are.
    u.reihe.cmdCancel_Click();
    QVERIFY(!u.z.LoginSucceeded);
    QCOMPARE(u.z.txtTolmin, QStringLiteral("3.5"));
    QVERIFY(u.z.Kopftext.isEmpty());

    // O.K. without values: header only, the point stays.
    u.z.txtEingabe1.clear();
    u.reihe.cmdOK_Click();
    QVERIFY(u.z.Kopftext.isEmpty());
    QCOMPARE(u.z.txtTolmin, QStringLiteral("3.5"));
    // Nothing changed, so the series is not marked unsaved and no dialog appears.
    QVERIFY(!u.z.Ungespeichert);
    QVERIFY(u.dialoge.calls.isEmpty());
}

void tst_Messreihe::limitKeepsFirstValues()
{
    Umgebung u;
    QString text;
    for (int i = 1; i <= Messreihe::kMaxWerte + 5; ++i)
        text += QString::number(i) + QStringLiteral(": ") + QString::number(i % 50 + 1) +
                QStringLiteral(" µm\r\n");
    u.auswerten(text);
    QCOMPARE(u.z.stat1Mess.size(), Messreihe::kMaxWerte);
    QCOMPARE(u.z.stat1Mess.first(), QStringLiteral("1: 2,0 µm"));
    QCOMPARE(u.z.stat1Mess.last(), QStringLiteral("10000: 1,0 µm"));
    QCOMPARE(int(u.z.StatAnzahl), Messreihe::kMaxWerte);
    QCOMPARE(int(u.z.MessNr), Messreihe::kMaxWerte);
    QCOMPARE(u.z.DiagrammAnzahl, Messreihe::kMaxWerte);
    QCOMPARE(u.z.DiagrammWerte[Messreihe::kMaxWerte], 1.0);
    QVERIFY(u.z.zeige_stat.startsWith(QStringLiteral("No:        10000\r\n")));
    // A single message names the limit, and the forms still open with the values that were kept.
    QCOMPARE(u.dialoge.messages().size(), 1);
    QVERIFY(u.dialoge.messages().first().contains(QStringLiteral("ersten 10000 Messwerte")));
    QVERIFY(u.shell.formsOpen);

    // A value arriving afterwards (as in an online run) is refused without a new message.
    u.z.Rohzeile = QStringLiteral("10001: 5 µm ");
    u.z.ListenEintrag.clear();
    u.reihe.Zeile_auswerten();
    QVERIFY(u.z.ListenEintrag.isEmpty());
    QCOMPARE(int(u.z.MessNr), Messreihe::kMaxWerte);
    QCOMPARE(u.dialoge.messages().size(), 1);
}

void tst_Messreihe::mixedUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("einheitMM");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("maxLine");
    QTest::addColumn<QString>("refused"); // the unit named in the message, or empty

    // Thickness readings in another unit are converted to the unit of the first value.
    QTest::newRow("mils and mm into µm")
        << "1: 25.4 µm\r\n2: 1 mils\r\n3: 0.5 mm\r\n4: 10 mils FE" << false
        << QStringList{"1: 25,4 µm", "2: 25,4 µm", "3: 500 µm", "4: 254 µm  FE"}
        << "Max:      500,0 µm\r\n"
        << "";
    // The gauge: mils and then mm, counted as 800 mils before.
    QTest::newRow("µm and mm into mils")
        << "1: 12.5 mils FE\r\n2: 254 µm\r\n3: 0.842 mm FE" << false
        << QStringList{"1: 12,5 mils  FE", "2: 10,0 mils", "3: 33,15 mils  FE"}
        << "Max:      33,15 mils\r\n"
        << "";
    // 9.0 µm is 0.354 mils: two decimals in a mils series.
    QTest::newRow("µm into mils, two decimals")
        << "1: 4.96 mils\r\n2: 9.0 µm" << false << QStringList{"1: 4,96 mils", "2: 0,35 mils"}
        << "Max:      4,96 mils\r\n"
        << "";
    // In mm, 1200 µm is 1.2 mm and 100 mils is 2.54 mm.
    QTest::newRow("EinheitMM: µm and mils into mm")
        << "1: 2.5 mm\r\n2: 1200 µm\r\n3: 100 mils" << true
        << QStringList{"1: 2,5 mm", "2: 1,2 mm", "3: 2,54 mm"} << "Max:      2,54 mm\r\n"
        << "";
    // Beyond any number once converted: no value, and no message.
    QTest::newRow("mm beyond any number in µm")
        << QStringLiteral("1: 5 µm\r\n2: 1") + QString(306, QLatin1Char('0')) +
               QStringLiteral(" mm\r\n3: 6 µm")
        << false << QStringList{"1: 5,0 µm", "3: 6,0 µm"} << "Max:      6,00 µm\r\n"
        << "";
    // A first value of 700 mm stays in mm, so the whole series is in mm and 1500 µm becomes 1,5
    // mm.
    QTest::newRow("series in mm from 700 mm on")
        << "1: 700 mm\r\n2: 0.5 mm\r\n3: 1500 µm" << false
        << QStringList{"1: 700 mm", "2: 0,5 mm", "3: 1,5 mm"} << "Max:      700,0 mm\r\n"
        << "";
    // Another quantity is never counted: refused, with one message for the series.
    QTest::newRow("field reading among thickness")
        << "1: 10 µm\r\n2: 5 mT\r\n3: 12 µm" << false << QStringList{"1: 10,0 µm", "3: 12,0 µm"}
        << "Max:      12,00 µm\r\n"
        << "mT";
    QTest::newRow("thickness readings among field")
        << "1: 5.5 mT\r\n2: 10 µm\r\n3: 6 mT\r\n4: 20 mils" << false
        << QStringList{"1: 5,50 mT", "3: 6,00 mT"} << "Max:      6,00 mT\r\n"
        << "µm";
    QTest::newRow("another field unit")
        << "1: 12.5 kA/m\r\n2: 45 Oe\r\n3: 13 kA/m" << false
        << QStringList{"1: 12,50 kA/m", "3: 13,00 kA/m"} << "Max:      13,00 kA/m\r\n"
        << "Oe(G)";
}

void tst_Messreihe::mixedUnits()
{
    QFETCH(QString, text);
    QFETCH(bool, einheitMM);
    QFETCH(QStringList, entries);
    QFETCH(QString, maxLine);
    QFETCH(QString, refused);
    Umgebung u;
    u.z.EinheitMM = einheitMM;
    u.auswerten(text);
    QCOMPARE(u.z.stat1Mess, entries);
    QCOMPARE(u.z.StatAnzahl, qint64(entries.size()));
    QVERIFY2(u.z.zeige_stat.contains(maxLine), qPrintable(u.z.zeige_stat));
    // The unit is the third blank-separated word of the first entry.
    const QString einheit = entries.first().section(QLatin1Char(' '), 2, 2);
    QCOMPARE(u.z.Einheit, einheit);
    QCOMPARE(u.z.lblmicron, einheit);
    const QStringList meldungen = u.dialoge.messages();
    if (refused.isEmpty()) {
        QVERIFY(meldungen.isEmpty());
    } else {
        QCOMPARE(meldungen.size(), 1);
        QVERIFY(meldungen.first().startsWith(QStringLiteral("Messwerte in %1 werden nicht "
                                                            "übernommen: die Messreihe ist in %2 "
                                                            "gemessen.")
                                                 .arg(refused, einheit)));
        QCOMPARE(u.dialoge.calls.first().icon, DialogService::Icon::Exclamation);
    }

    // Evaluated again, the series keeps its values, numbered without the refused ones.
    u.reihe.stat1_Refresh();
    u.reihe.Reset_Statistic();
    u.reihe.Auswerten();
    QStringList renumbered;
    // Refused values leave gaps in the numbering, such as 1 and 3, which the re-read closes.
    for (const QString &e : std::as_const(entries))
        renumbered << QString::number(renumbered.size() + 1) + e.mid(e.indexOf(QLatin1Char(':')));
    QCOMPARE(u.z.stat1Mess, renumbered);
    // Evaluating again shows no further message.
    QCOMPARE(u.dialoge.messages(), meldungen);
}

void tst_Messreihe::toleranceUnitQuestion_data()
{
    QTest::addColumn<bool>("online"); // the new series comes reading by reading
    QTest::addColumn<bool>("keep");
    QTest::newRow("import, Ja") << false << true;
    QTest::newRow("import, Nein") << false << false;
    QTest::newRow("online, Ja") << true << true;
    QTest::newRow("online, Nein") << true << false;
}

// Tolerances set for a series in mils, then a series in µm comes: the user is asked once
// whether to keep them; Nein clears both and the new series is judged without them.
void tst_Messreihe::toleranceUnitQuestion()
{
    QFETCH(bool, online);
    QFETCH(bool, keep);
    Umgebung u;
    // A series in mils, so the tolerances confirmed next count as typed for mils.
    u.auswerten(QStringLiteral("1: 10 mils\r\n2: 12 mils"));
    u.z.txtEingabe1 = QStringLiteral("Kunde");
    u.z.txtTolmin = QStringLiteral("11");
    u.z.txtTolmax = QStringLiteral("30");
    // A header field is filled so the confirmation builds the header with the tolerances.
    u.reihe.cmdOK_Click();
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 mils     <", "2: 12,0 mils"}));
    QVERIFY(u.dialoge.calls.isEmpty());

    u.dialoge.answers.enqueue(keep ? DialogService::Answer::Yes : DialogService::Answer::No);
    const QStringList werte{"250 µm", "300 µm", "5 µm"};
    if (online) {
        u.reihe.Reset_Statistic();
        for (const QString &wert : werte) {
            // Online, each raw line is built with the next number, the way a gauge sends it.
            u.z.Rohzeile = QString::number(u.z.MessNr + 1) + QStringLiteral(":   ") + wert;
            u.z.ListenEintrag.clear();
            u.reihe.Zeile_auswerten();
            // ListenEintrag is appended as it stands, whether or not it is empty.
            u.z.stat1Mess << u.z.ListenEintrag;
        }
    } else {
        u.auswerten(QStringLiteral("1: 250 µm\r\n2: 300 µm\r\n3: 5 µm"));
    }
    QCOMPARE(u.dialoge.calls.size(), 1);
    const ScriptedDialogService::Call frage = u.dialoge.calls.first();
    QCOMPARE(frage.title, QStringLiteral("TOLERANZEN"));
    QCOMPARE(frage.icon, DialogService::Icon::Question);
    QCOMPARE(frage.buttons, DialogService::Buttons::YesNo);
    QCOMPARE(frage.text, QStringLiteral("Die Toleranzen (Min. 11, Max. 30) wurden für Messwerte "
                                        "in mils eingegeben, die neue Messreihe ist in µm "
                                        "gemessen.\nSollen die Toleranzen beibehalten werden?"));
    if (keep) {
        QCOMPARE(u.z.stat1Mess,
                 (QStringList{"1: 250 µm     >", "2: 300 µm     >", "3: 5,0 µm     <"}));
        QCOMPARE(u.z.txtTolmin, QStringLiteral("11"));
        QVERIFY(u.z.Kopftext.contains(QStringLiteral("Max.Toleranz:30\r\n")));
    } else {
        QCOMPARE(u.z.stat1Mess, (QStringList{"1: 250 µm", "2: 300 µm", "3: 5,0 µm"}));
        QVERIFY(u.z.txtTolmin.isEmpty());
        QVERIFY(u.z.txtTolmax.isEmpty());
        QVERIFY(!u.z.zeige_stat.contains(QStringLiteral("Tol.")));
        // The header block, and so a file saved next, no longer holds them either.
        QVERIFY(u.z.Kopftext.contains(QStringLiteral("Min.Toleranz:\r\nMax.Toleranz:\r\n")));
    }

    // The answer holds for the series: evaluating it again asks nothing more.
    if (online)
        u.z.stat1Mess.removeAll(QString());
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    u.reihe.mnuDelete_Click(2);
    QCOMPARE(u.z.stat1Mess.size(), 2);
    // The deletion re-evaluates the series and adds only the LÖSCHEN question.
    QCOMPARE(u.dialoge.calls.size(), 2);
    QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("LÖSCHEN"));
    // Nor does the next series in µm.
    u.auswerten(QStringLiteral("1: 20 µm\r\n2: 40 µm"));
    QCOMPARE(u.dialoge.calls.size(), 2);
}

void tst_Messreihe::toleranceUnitNoQuestion_data()
{
    QTest::addColumn<QString>("vorher"); // series in which the tolerances are typed
    QTest::addColumn<QString>("tolmin"); // typed and confirmed with O.K.
    QTest::addColumn<QString>("neu");    // the next series
    QTest::addColumn<QString>("tolminNachher");
    QTest::addColumn<QString>("ersterEintrag");
    QTest::newRow("same unit") << "1: 10 µm\r\n2: 12 µm"
                               << "11"
                               << "1: 5 µm\r\n2: 20 µm"
                               << "11"
                               << "1: 5,0 µm     <";
    // Typed before any series: in the unit shown beside them.
    QTest::newRow("typed without a series, shown in µm") << ""
                                                         << "11"
                                                         << "1: 5 µm\r\n2: 20 µm"
                                                         << "11"
                                                         << "1: 5,0 µm     <";
    QTest::newRow("no tolerance") << "1: 10 mils\r\n2: 12 mils"
                                  << ""
                                  << "1: 5 µm\r\n2: 20 µm"
                                  << ""
                                  << "1: 5,0 µm";
    // The gauge sends its own limits with the series: they are in its unit.
    QTest::newRow("limits from the gauge's header")
        << "1: 10 mils\r\n2: 12 mils"
        << "11"
        << "Low  :  10.0 µm\r\nHigh :  0\r\n1: 5 µm\r\n2: 20 µm"
        << "10"
        << "1: 5,0 µm     <";
}

void tst_Messreihe::toleranceUnitNoQuestion()
{
    QFETCH(QString, vorher);
    QFETCH(QString, tolmin);
    QFETCH(QString, neu);
    QFETCH(QString, tolminNachher);
    QFETCH(QString, ersterEintrag);
    Umgebung u;
    // An empty vorher means the tolerances are typed before any series exists.
    if (!vorher.isEmpty())
        u.auswerten(vorher);
    u.z.txtTolmin = tolmin;
    // O.K. confirms the typed tolerance.
    u.reihe.cmdOK_Click();
    u.auswerten(neu);
    QVERIFY(u.dialoge.calls.isEmpty());
    // In the header row, the series' own Low line of 10.0 replaces the typed 11.
    QCOMPARE(u.z.txtTolmin, tolminNachher);
    QCOMPARE(u.z.stat1Mess.first(), ersterEintrag);
}

void tst_Messreihe::manyNumberedLines()
{
    // Numbered lines without a unit raise the value number without giving a value; past
    // 32767 of them a 16-bit counter wrapped and every later value was lost.
    Umgebung u;
    QString text;
    for (int i = 1; i <= 40000; ++i)
        text += QString::number(i) + QStringLiteral(": x\r\n");
    text += QStringLiteral("40001: 5 µm\r\n40002: 6 µm\r\n");
    u.auswerten(text);
    QCOMPARE(u.z.stat1Mess, (QStringList{"40001: 5,0 µm", "40002: 6,0 µm"}));
    QCOMPARE(u.z.MessNr, qint64(40002));
    QCOMPARE(u.z.StatAnzahl, qint64(2));
    // ListenPos counts the two listed values, not the 40000 numbered lines.
    QCOMPARE(u.z.ListenPos, qint64(2));
}

void tst_Messreihe::writtenFileEqualsFixture_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("header from the dialog") << ""
                                            << "kopf_aus_dialog.mes";
    // A header read from a file is written back with one line end fewer, which is what
    // kopf_aus_datei.mes holds.
    QTest::newRow("header from a file") << "kopf_aus_dialog.mes"
                                        << "kopf_aus_datei.mes";
    QTest::newRow("no header") << "nur_messwerte.mes"
                               << "ohne_kopf.mes";
    QTest::newRow("unit_mm") << "einheit_mm.mes"
                             << "einheit_mm.mes";
}

void tst_Messreihe::writtenFileEqualsFixture()
{
    QFETCH(QString, opened);
    QFETCH(QString, fixture);
    const QString fixtures = QStringLiteral(QUIRA_SERIES_FIXTURES "/");
    Umgebung u;
    // With no file to open, the values are evaluated and the header fields typed and confirmed;
    // otherwise the fixture is opened through the dialog.
    if (opened.isEmpty()) {
        u.auswerten(QStringLiteral("1: 10 µm FE\r\n2: 25.5 µm FE\r\n3: 8 µm"));
        const QString felder[6] = {"Müller GmbH", "Lack", "L-7", "Jürgen", "01.02.2026", "Holvan"};
        QString *ziele[6] = {&u.z.txtEingabe1, &u.z.txtEingabe2, &u.z.txtEingabe3,
                             &u.z.txtEingabe4, &u.z.txtEingabe5, &u.z.txtEingabe6};
        for (int i = 0; i < 6; ++i)
            *ziele[i] = felder[i];
        u.z.txtTolmin = QStringLiteral("10.5");
        u.z.txtTolmax = QStringLiteral("20");
        u.reihe.cmdOK_Click();
    } else {
        u.dialoge.files.enqueue(fixtures + opened);
        u.reihe.mnuOpen_Click();
    }
    const QString path = u.home.file(QStringLiteral("mes/neu.mes"));
    u.dialoge.files.enqueue(path);
    QVERIFY(u.reihe.mnuSpeichern_Click());
    // The saved file must match the fixture byte for byte.
    QCOMPARE(TestHome::readFile(path), TestHome::readFile(fixtures + fixture));
}

void tst_Messreihe::saveThenOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("einheitMM");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("tolmax");
    QTest::newRow("µm with tolerances")
        << "1: 9.5 µm FE\r\n2: 15 µm FE\r\n3: 22.25 µm NFE\r\n4: 10.5 µm" << false << "10,5"
        << "20";
    QTest::newRow("mm with EinheitMM") << "1: 2.5 mm\r\n2: 3.75 mm\r\n3: 12 mm" << true << ""
                                       << "";
}

void tst_Messreihe::saveThenOpen()
{
    QFETCH(QString, text);
    QFETCH(bool, einheitMM);
    QFETCH(QString, tolmin);
    QFETCH(QString, tolmax);
    Umgebung u;
    u.z.EinheitMM = einheitMM;
    u.z.txtEingabe1 = QStringLiteral("Müller");
    u.z.txtTolmin = tolmin;
    u.z.txtTolmax = tolmax;
    u.z.txtEingabe5 = QStringLiteral("01.02.2026");
    u.z.LoginSucceeded = true;
    u.z.Formular_Texteingabe();
    u.auswerten(text);
    const QStringList entries = u.z.stat1Mess;
    const QString stat = u.z.zeige_stat;
    const QString kopf = u.z.Kopftext;
    u.z.Ungespeichert = true;

    const QString path = u.home.file(QStringLiteral("mes/serie.mes"));
    u.dialoge.files.enqueue(path);
    QVERIFY(u.reihe.mnuSpeichern_Click());
    // The last dialog is the save dialog, filtered to .mes, opened in the mes folder with no name
    // given.
    QCOMPARE(u.dialoge.calls.last().kind, QStringLiteral("save"));
    QCOMPARE(u.dialoge.calls.last().file.filter, QStringLiteral("Messdatenfiles (*.mes)"));
    QCOMPARE(u.dialoge.calls.last().file.directory, u.home.file(QStringLiteral("mes")));
    QVERIFY(u.dialoge.calls.last().file.fileName.isEmpty());
    // The dialog asks before it replaces an existing file.
    QVERIFY(u.dialoge.calls.last().file.confirmOverwrite);
    QVERIFY(!u.z.Ungespeichert);
    QCOMPARE(u.z.stat1Mess, entries);

    // The mm flag is flipped and the minimum set to 999, so the reopened file must restore both.
    u.z.EinheitMM = !einheitMM;
    u.z.txtTolmin = QStringLiteral("999");
    u.dialoge.files.enqueue(path);
    u.reihe.mnuOpen_Click();
    QCOMPARE(u.z.EinheitMM, einheitMM);
    QCOMPARE(u.z.stat1Mess, entries);
    QCOMPARE(u.z.zeige_stat, stat);
    QCOMPARE(u.z.txtEingabe1, QStringLiteral("Müller"));
    QCOMPARE(u.z.txtTolmin, tolmin);
    QCOMPARE(u.z.txtTolmax, tolmax);
    // Reopened, the header has one line end fewer than the one built from the dialog.
    QCOMPARE(u.z.Kopftext, kopf.chopped(2));
    // Both tooltips show the path of the file opened.
    QCOMPARE(u.z.stat1MessToolTip, path);
    QCOMPARE(u.z.zeige_statToolTip, path);
    QVERIFY(u.shell.formsOpen);
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.dialoge.messages().contains(kUngueltig));
}

void tst_Messreihe::gapStopsValues()
{
    Umgebung u;
    // Number 3 is missing. Reading stops at the gap, so "4:" is never taken and no header is
    // found.
    const QString path =
        u.schreibeDatei(QStringLiteral("gap.mes"),
                        QByteArray("1: 10,0 \xb5m\r\n2: 11,0 \xb5m\r\n4: 12,0 \xb5m\r\n\r\n"));
    u.dialoge.files.enqueue(path);
    u.reihe.mnuOpen_Click();
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 11,0 µm"}));
    QVERIFY(u.z.Kopftext.isEmpty());
    QVERIFY(u.z.txtEingabe1.isEmpty());
}

void tst_Messreihe::openWithoutFileKeepsSeries_data()
{
    QTest::addColumn<QString>("datei"); // "": the dialog cancelled
    QTest::addColumn<QString>("meldung");
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("a folder") << "mes"
                              << "kann nicht geöffnet werden";
}

// The file dialog comes first: without a file to open, the unsaved series stays as it was,
// with no save question and nothing closed.
void tst_Messreihe::openWithoutFileKeepsSeries()
{
    QFETCH(QString, datei);
    QFETCH(QString, meldung);
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    u.z.Kopftext = QStringLiteral("alt");
    u.z.txtEingabe1 = QStringLiteral("bleibt");
    u.z.stat1MessToolTip = QStringLiteral("/pfad/reihe.mes");
    u.z.Ungespeichert = true;
    const QStringList liste = u.z.stat1Mess;
    const QString statistik = u.z.zeige_stat;
    u.dialoge.calls.clear();
    // The row without a name leaves the queue empty, which the dialog service treats as cancelled.
    if (!datei.isEmpty())
        u.dialoge.files.enqueue(u.home.file(datei));

    u.reihe.mnuOpen_Click();

    // The first call is the open dialog, before any question about the unsaved series.
    QVERIFY(!u.dialoge.calls.isEmpty());
    const ScriptedDialogService::Call &dialog = u.dialoge.calls.first();
    QCOMPARE(dialog.kind, QStringLiteral("open"));
    QCOMPARE(dialog.file.filter, QStringLiteral("Messdatenfiles (*.mes)"));
    QCOMPARE(dialog.file.directory, u.home.file(QStringLiteral("mes")));
    if (meldung.isEmpty()) {
        QCOMPARE(u.dialoge.calls.size(), 1);
    } else {
        QCOMPARE(u.dialoge.messages().size(), 1);
        QVERIFY2(u.dialoge.messages().first().contains(meldung),
                 qPrintable(u.dialoge.messages().first()));
    }
    QCOMPARE(u.z.stat1Mess, liste);
    QCOMPARE(u.z.zeige_stat, statistik);
    QCOMPARE(u.z.Kopftext, QStringLiteral("alt"));
    QCOMPARE(u.z.txtEingabe1, QStringLiteral("bleibt"));
    QCOMPARE(u.z.stat1MessToolTip, QStringLiteral("/pfad/reihe.mes"));
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(u.shell.formsOpen);
    QVERIFY(!u.shell.locked);
}

void tst_Messreihe::cancelledSave()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    u.z.Ungespeichert = true;
    u.dialoge.calls.clear();
    // No file is queued, so the save dialog is cancelled: the call returns false and the series
    // stays unsaved.
    QVERIFY(!u.reihe.mnuSpeichern_Click());
    QCOMPARE(u.dialoge.calls.size(), 1);
    QCOMPARE(u.dialoge.calls.first().kind, QStringLiteral("save"));
    QCOMPARE(u.dialoge.calls.first().file.directory, u.home.file(QStringLiteral("mes")));
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(u.z.Datenpuffer.isEmpty());
    QCOMPARE(u.z.stat1Mess.size(), 2);
    QVERIFY(!u.shell.locked);
}

void tst_Messreihe::failingSaveKeepsOldFile()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    u.z.Ungespeichert = true;
    // The longest name the folder takes: the new file cannot be completed next to it.
    const QString path = u.schreibeDatei(QString(251, QLatin1Char('a')) + QStringLiteral(".mes"),
                                         QByteArray("alter Inhalt\r\n"));
    QVERIFY(!path.isEmpty());
    u.dialoge.files.enqueue(path);
    // The save fails, the old file keeps its content, and one message names the path.
    QVERIFY(!u.reihe.mnuSpeichern_Click());
    QCOMPARE(TestHome::readFile(path), QByteArray("alter Inhalt\r\n"));
    QCOMPARE(u.dialoge.messages().size(), 1);
    QVERIFY(u.dialoge.messages().first().contains(QStringLiteral("nicht gespeichert")));
    QVERIFY(u.dialoge.messages().first().contains(path));
    QVERIFY(u.z.Ungespeichert);
    QCOMPARE(u.z.stat1Mess.size(), 2);
    // The report stays on the clipboard even though the file was not written.
    QCOMPARE(u.clipboard.content, u.reihe.berichtText());
    QVERIFY(!u.shell.locked);

    // The close question then keeps the series.
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    u.dialoge.files.enqueue(path);
    // After Yes, a failed save makes the close return false and keeps the series.
    QVERIFY(!u.reihe.beforeCloseValueList());
    QCOMPARE(u.z.stat1Mess.size(), 2);
}

void tst_Messreihe::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("message");
    QByteArray binary;
    // Multiplying by 37, an odd number, modulo 256 reaches every byte value in each run of 256
    // values of i.
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 37) & 0xff));
    QTest::newRow("binary") << binary << false << kUngueltig;
    QTest::newRow("one 10 MB line") << QByteArray(10 * 1024 * 1024, 'x') << false << kUngueltig;
    // The length of 17 is given because the literal contains NUL bytes, and without it the array
    // would end at the first one.
    QTest::newRow("NUL bytes") << QByteArray("1: 1\0 \xb5m\r\n\0\0\0\r\nx\0", 17) << false
                               << kUngueltig;
    QTest::newRow("empty") << QByteArray() << false << kUngueltig;
    QTest::newRow("directory") << QByteArray() << true
                               << QStringLiteral("kann nicht geöffnet werden");
}

void tst_Messreihe::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, directory);
    QFETCH(QString, message);
    Umgebung u;
    const QString path = directory ? u.home.file(QStringLiteral("mes"))
                                   : u.schreibeDatei(QStringLiteral("bad.mes"), bytes);
    u.dialoge.files.enqueue(path);
    u.reihe.mnuOpen_Click();
    QCOMPARE(u.dialoge.messages().size(), 1);
    QVERIFY2(u.dialoge.messages().first().contains(message),
             qPrintable(u.dialoge.messages().first()));
    QVERIFY(!u.shell.locked);
    // After a refused file the forms stay closed and the window unlocked.
    QVERIFY(!u.shell.formsOpen);
    // Still usable afterwards.
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    QCOMPARE(u.z.stat1Mess.size(), 2);
}

void tst_Messreihe::devicesPipesLargeFilesRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each with its reason.
    const QString geraet = QStringLiteral("kann nicht geöffnet werden: sie ist keine gewöhnliche "
                                          "Datei, sondern ein Gerät.");
    QTest::newRow("/dev/zero") << "/dev/zero" << geraet;
    QTest::newRow("link to /dev/zero") << "link" << geraet;
    QTest::newRow("fifo") << "fifo"
                          << QStringLiteral("kann nicht geöffnet werden: sie ist keine "
                                            "gewöhnliche Datei, sondern eine Pipe.");
    QTest::newRow("over 32 MB") << "large" << QStringLiteral("ist zu groß für eine Messdatei");
    QTest::newRow("missing") << "missing"
                             << QStringLiteral("kann nicht geöffnet werden: es gibt sie nicht.");
    QTest::newRow("folder") << "folder"
                            << QStringLiteral("kann nicht geöffnet werden: sie ist ein Ordner.");
    QTest::newRow("no permission") << "0000"
                                   << QStringLiteral("kann nicht geöffnet werden: es fehlt die "
                                                     "Berechtigung, sie zu lesen.");
}

void tst_Messreihe::devicesPipesLargeFilesRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Umgebung u;
    QString path = u.home.file(QStringLiteral("x.mes"));
    if (kind == QLatin1String("/dev/zero")) {
        path = kind;
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("0000")) {
        // Root reads files whatever their permission bits, so this row cannot fail as intended and
        // is skipped.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        u.schreibeDatei(QStringLiteral("x.mes"), "1: 10 \xb5m\r\n2: 20 \xb5m\r\n");
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (kind == QLatin1String("large")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(32 * 1024 * 1024 + 1)); // sparse: no disk space taken
    }
    // A header of "alt" that survives shows the evaluation never started.
    u.z.Kopftext = QStringLiteral("alt");
    QVERIFY(!u.reihe.oeffnen(path));
    QCOMPARE(u.dialoge.messages().size(), 1);
    const QString text = u.dialoge.messages().first();
    QVERIFY2(text.contains(message), qPrintable(text));
    // The message quotes the path it refused.
    QVERIFY2(text.contains(QLatin1Char('"') + path + QLatin1Char('"')), qPrintable(text));
    QCOMPARE(u.dialoge.calls.first().icon, DialogService::Icon::Exclamation);
    // Nothing was evaluated: no temporary file written, the header as it was.
    QVERIFY(!QFile::exists(u.home.file(QStringLiteral("dummy.mes"))));
    QCOMPARE(u.z.Kopftext, QStringLiteral("alt"));
    QVERIFY(!u.shell.formsOpen);
}

void tst_Messreihe::temporaryFileNotRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("link to /dev/zero") << "link";
    QTest::newRow("folder") << "folder";
}

void tst_Messreihe::temporaryFileNotRegular()
{
    QFETCH(QString, kind);
    Umgebung u;
    // dummy.mes is occupied by something that is not a regular file before the evaluation writes
    // it.
    const QString dummy = u.home.file(QStringLiteral("dummy.mes"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(dummy).constData(), 0600), 0);
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dummy));
    else
        QVERIFY(QDir().mkpath(dummy));
    // A pipe would block the evaluation, a device never end it: the text comes from memory.
    u.auswerten(QStringLiteral("1: 10 µm FE\r\n2: 20 µm FE"));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm  FE", "2: 20,0 µm  FE"}));
    QVERIFY(u.z.zeige_stat.startsWith(QStringLiteral("No:        2\r\n")));
    QVERIFY(u.dialoge.messages().isEmpty());
}

// Another process in the same program folder writes "dummy.mes" between our writing and
// evaluating it, with text of just the same length: the evaluation keeps its own readings.
void tst_Messreihe::temporaryFileReplacedByAnotherProcess()
{
    Umgebung u;
    const QString dummy = u.home.file(QStringLiteral("dummy.mes"));
    const QByteArray eigen = "1: 10 \xb5m FE\r\n2: 20 \xb5m FE\r\n";
    const QByteArray fremd = "1: 90 \xb5m FE\r\n2: 80 \xb5m FE\r\n";
    int geschrieben = 0;
    // Runs when Messreihe reports dummy.mes written. It checks its own text, then overwrites it
    // with foreign text of the same length. A failing QCOMPARE here only leaves the lambda.
    connect(&u.reihe, &Messreihe::temporaerdateiGeschrieben, this, [&](const QString &pfad) {
        ++geschrieben;
        QCOMPARE(pfad, dummy);
        QCOMPARE(TestHome::readFile(pfad), eigen);
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(fremd) == fremd.size());
    });
    u.auswerten(QStringLiteral("1: 10 µm FE\r\n2: 20 µm FE"));
    // The signal fires exactly once per evaluation.
    QCOMPARE(geschrieben, 1);
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm  FE", "2: 20,0 µm  FE"}));
    QVERIFY(u.z.zeige_stat.contains(QStringLiteral("Mean:    15,00 µm")));
    QVERIFY(u.clipboard.content.contains(QStringLiteral("1: 10,0 µm  FE")));
    QVERIFY(!u.clipboard.content.contains(QStringLiteral("90,0")));
}

// A reader of "dummy.mes" (another program) sees one evaluation's text or the next one's,
// never the file emptied or half written; no name of ours is left in the folder.
void tst_Messreihe::temporaryFileReplacedWhole()
{
    Umgebung u;
    const QString dummy = u.home.file(QStringLiteral("dummy.mes"));
    u.auswerten(QStringLiteral("1: 10 µm FE\r\n2: 20 µm FE"));
    QFile leser(dummy);
    // The reader opens the first evaluation's file.
    QVERIFY(leser.open(QIODevice::ReadOnly));
    u.auswerten(QStringLiteral("1: 30 µm FE\r\n2: 40 µm FE\r\n3: 50 µm FE"));
    // The open reader still sees the old bytes after the second evaluation. That holds only if the
    // new text went into a new file that took the name, not into the opened one.
    QCOMPARE(leser.readAll(), QByteArray("1: 10 \xb5m FE\r\n2: 20 \xb5m FE\r\n"));
    QCOMPARE(TestHome::readFile(dummy),
             QByteArray("1: 30 \xb5m FE\r\n2: 40 \xb5m FE\r\n3: 50 \xb5m FE\r\n"));
    // entryList with QDir::Files lists files only, so the mes folder does not count.
    QCOMPARE(QDir(u.home.path()).entryList(QDir::Files), QStringList{"dummy.mes"});
}

void tst_Messreihe::closeValueListAsksOnce()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    // Copying marks the series unsaved, so closing asks.
    u.reihe.mnuCopy_Click(0);
    const int calls = u.dialoge.calls.size();
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    // No discards the series and returns true. The list and statistics empty and Insert is
    // disabled.
    QVERIFY(u.reihe.beforeCloseValueList());
    QCOMPARE(u.dialoge.calls.size(), calls + 1);
    QCOMPARE(u.dialoge.calls.last().text, QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"));
    QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("SPEICHERN"));
    QCOMPARE(u.dialoge.calls.last().icon, DialogService::Icon::Question);
    QCOMPARE(u.dialoge.calls.last().buttons, DialogService::Buttons::YesNo);
    QVERIFY(u.z.stat1Mess.isEmpty());
    QVERIFY(u.z.zeige_stat.isEmpty());
    QVERIFY(!u.reihe.insertEnabled());
    // KopieWert survives the closing.
    QCOMPARE(u.z.KopieWert, QStringLiteral("1: 10,0 µm"));

    // Yes saves first.
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    u.z.Ungespeichert = true;
    const QString path = u.home.file(QStringLiteral("mes/zu.mes"));
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    u.dialoge.files.enqueue(path);
    // Yes saves to the queued file, then closes.
    QVERIFY(u.reihe.beforeCloseValueList());
    QVERIFY(QFile::exists(path));
    QVERIFY(!u.z.Ungespeichert);
}

// "Yes" to the save question and then no file: nothing is saved, so nothing is discarded.
void tst_Messreihe::closeValueListYesThenCancelKeepsSeries()
{
    Umgebung u;
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    u.z.Ungespeichert = true;
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    QVERIFY(!u.reihe.beforeCloseValueList());
    QCOMPARE(u.dialoge.calls.last().kind, QStringLiteral("save"));
    QCOMPARE(u.z.stat1Mess.size(), 2);
    QVERIFY(!u.z.zeige_stat.isEmpty());
    QVERIFY(u.z.Ungespeichert);

    // "No" gives the series up: nothing unsaved is left to ask about.
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    QVERIFY(u.reihe.beforeCloseValueList());
    QVERIFY(u.z.stat1Mess.isEmpty());
    QVERIFY(!u.z.Ungespeichert);
}

// "&Öffnen" asks before it replaces an unsaved series; a save that is cancelled or fails
// stops the opening and keeps the series.
void tst_Messreihe::openAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("ungespeichert");
    QTest::addColumn<int>("antwort");       // 0: none expected, 1: Yes, 2: No
    QTest::addColumn<QString>("speichern"); // "": cancelled, "ok", "fehler", "dieselbe"
    QTest::addColumn<QStringList>("dialoge");
    QTest::addColumn<int>("werte"); // values after it; 0: the series kept
    // The file is chosen first; the question comes only for a file that will replace the series.
    QTest::newRow("saved series: no question") << false << 0 << "" << QStringList{"open"} << 3;
    QTest::newRow("No: opens") << true << 2 << "" << QStringList{"open", "message"} << 3;
    QTest::newRow("Yes: saves, then opens")
        << true << 1 << "ok" << QStringList{"open", "message", "save"} << 3;
    // What is opened is the file as it now stands.
    QTest::newRow("Yes, saved into the chosen file: opens that")
        << true << 1 << "dieselbe" << QStringList{"open", "message", "save"} << 2;
    QTest::newRow("Yes, save cancelled: keeps the series")
        << true << 1 << "" << QStringList{"open", "message", "save"} << 0;
    // A folder as the save target fails with a message, and the opening stops.
    QTest::newRow("Yes, save failed: keeps the series")
        << true << 1 << "fehler" << QStringList{"open", "message", "save", "message"} << 0;
}

void tst_Messreihe::openAsksBeforeReplacing()
{
    QFETCH(bool, ungespeichert);
    QFETCH(int, antwort);
    QFETCH(QString, speichern);
    QFETCH(QStringList, dialoge);
    QFETCH(int, werte);
    Umgebung u;
    const QString datei =
        u.schreibeDatei(QStringLiteral("mes/andere.mes"),
                        QByteArray("1: 1,0 \xb5m\r\n2: 2,0 \xb5m\r\n3: 3,0 \xb5m\r\n\r\n"));
    u.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm"));
    const QStringList alt = u.z.stat1Mess;
    u.z.Ungespeichert = ungespeichert;
    u.dialoge.calls.clear();
    if (antwort)
        u.dialoge.answers.enqueue(antwort == 1 ? DialogService::Answer::Yes
                                               : DialogService::Answer::No);
    QString ziel = u.home.file(QStringLiteral("mes/gesichert.mes"));
    // Queue order: the file to open comes first, then the save target, because the file is chosen
    // before the question.
    u.dialoge.files.enqueue(datei);
    if (speichern == QLatin1String("ok"))
        u.dialoge.files.enqueue(ziel);
    else if (speichern == QLatin1String("dieselbe"))
        u.dialoge.files.enqueue(ziel = datei);
    else if (speichern == QLatin1String("fehler"))
        u.dialoge.files.enqueue(u.home.file(QStringLiteral("mes"))); // a folder
    // Yes with no target named: an empty name stands for the cancelled save dialog.
    if (antwort == 1 && speichern.isEmpty())
        u.dialoge.files.enqueue(QString()); // the save dialog cancelled

    u.reihe.mnuOpen_Click();

    QStringList kinds;
    for (const ScriptedDialogService::Call &c : u.dialoge.calls)
        kinds << c.kind;
    QCOMPARE(kinds, dialoge);
    if (antwort) {
        // The question is the second call, after the open dialog.
        const ScriptedDialogService::Call &frage = u.dialoge.calls.at(1);
        QCOMPARE(frage.text, QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"));
        QCOMPARE(frage.title, QStringLiteral("SPEICHERN"));
        QCOMPARE(frage.icon, DialogService::Icon::Question);
        QCOMPARE(frage.buttons, DialogService::Buttons::YesNo);
    }
    // ziel exists only when something was saved to it; in the dieselbe row ziel is datei, which
    // was written before.
    QCOMPARE(QFile::exists(ziel), speichern == QLatin1String("ok") || ziel == datei);
    QVERIFY(!u.shell.locked);
    if (werte) {
        QCOMPARE(u.z.stat1Mess.size(), werte);
        QVERIFY(!u.z.Ungespeichert);
        QCOMPARE(u.z.stat1MessToolTip, datei);
    } else {
        QCOMPARE(u.z.stat1Mess, alt);
        QVERIFY(u.z.Ungespeichert);
        QVERIFY(u.shell.formsOpen);
    }
}

QTEST_GUILESS_MAIN(tst_Messreihe)
#include "tst_Messreihe.moc"
