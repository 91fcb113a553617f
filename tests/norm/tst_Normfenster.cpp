/*
 * Tests of the Normfenster window: readings are fed through the shared test environment, the
 * standard, NDFT, maximum, area and roughness inputs are set, and the tests check the verdict, the
 * criteria table, the hints and warnings, the histogram and the window size. Each test builds its
 * own Umgebung, shows the window, calls werte to load readings and a lower tolerance, and then
 * either calls aktualisieren or waits with QTRY for the window to react to a signal. Where the
 * window reacts to a change on its own, the QTRY macros poll until the result settles. The last
 * test drives a simulated instrument over a port map and follows the window while an online run is
 * in progress.
 */
#include "Ablauf.h"
#include "EscState.h"
#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Normfenster.h"
#include "NormfensterUmgebung.h"
#include "OnlineAnzeige.h"
#include "OnlineInstrument.h"
#include "OnlineMessung.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <cmath>

namespace {
// Online display that only remembers whether it is visible, so the run step can wait until the
// online run has opened it; values, units and hints are dropped.
class AnzeigeStandIn : public OnlineAnzeige {
public:
    // Set by zeigen and cleared by verbergen; the first Ablauf step polls it.
    bool shown = false;
    void zeigen() override { shown = true; }
    void verbergen() override { shown = false; }
    bool sichtbar() const override { return shown; }
    void setWert(const QString &) override {}
    void setEinheit(const QString &) override {}
    void setHilfethema(int) override {}
    void hinweis(const QString &) override {}
    void hinweiseLeeren() override {}
};

} // namespace

class tst_Normfenster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdictAndColours();
    void noVerdict_data();
    void noVerdict();
    void proposalFromLowerTolerance();
    void standardChangesInputs();
    void histogram();
    void followsDelete();
    void unitAfterImport();
    void sspcLevelAndSpots();
    void inputsOfOtherStandards();
    void samplingWarning();
    void histogramOfJudgedValues_data();
    void histogramOfJudgedValues();
    void fitsSmallScreen();
    void followsOnlineReadings();
};

void tst_Normfenster::verdictAndColours()
{
    Umgebung u;
    u.fenster.show();
    // Seven readings of 110 and three of 85 against NDFT 100 give mean 1025 / 10 = 102,5, minimum
    // 85, maximum 110, and three of ten (30 %) from 80 to under 100.
    u.werte({"110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm",
             "85.0 µm", "85.0 µm", "85.0 µm"},
            QStringLiteral("100"), QStringLiteral("120"));
    // Waiting for all ten readings makes sure the later checks do not read an earlier, partial
    // result.
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 10);
    // 30 % from 80 % to 100 % of NDFT: the one criterion that fails.
    QCOMPARE(u.spalte(3), (QStringList{"erfüllt", "erfüllt", "nicht erfüllt", "erfüllt"}));
    // Column 1 holds the measured value of each criterion, formatted with a decimal comma and the
    // reading's unit.
    QCOMPARE(u.spalte(1), (QStringList{"102,5 µm", "85,00 µm", "30,0 % (3 von 10)", "110,0 µm"}));
    QCOMPARE(u.fenster.tblKriterien->item(0, 3)->foreground().color(), QColor(0, 128, 0));
    QCOMPARE(u.fenster.tblKriterien->item(2, 3)->foreground().color(), QColor(192, 0, 0));
    QCOMPARE(u.fenster.lblErgebnis->text(),
             QStringLiteral("ISO 19840, 10 Messwerte: nicht erfüllt"));
    QCOMPARE(u.fenster.lblErgebnis->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    QVERIFY(u.fenster.lblFaehigkeit->text().contains(QStringLiteral("Pp: ")));
    speichern(u.fenster, QStringLiteral("Normfenster_iso.png"));

    // Two fewer readings in the band (one of ten, below 20 %): the table turns green.
    u.werte({"110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm",
             "110.0 µm", "110.0 µm", "85.0 µm"},
            QStringLiteral("100"), QStringLiteral("120"));
    // Only one reading of 85 leaves one of ten (10 %) in the band, so every criterion passes.
    QTRY_VERIFY(u.fenster.ergebnis().erfuellt);
    QCOMPARE(u.spalte(3), QStringList(4, QStringLiteral("erfüllt")));
    QCOMPARE(u.fenster.lblErgebnis->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

void tst_Normfenster::noVerdict_data()
{
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("grund");
    // Each row gives readings, the NDFT text and a part of the reason that must appear after the
    // fixed "Keine Bewertung" prefix.
    QTest::newRow("empty") << QStringList{} << "100"
                           << "die Messreihe hat 0";
    QTest::newRow("one reading") << QStringList{"110.0 µm"} << "100"
                                 << "die Messreihe hat 1";
    QTest::newRow("mT") << QStringList{"12.5 mT", "13.5 mT"} << "10"
                        << "in mT gemessen, einer Einheit der Feldmessgeräte";
    QTest::newRow("NDFT 0") << QStringList{"110.0 µm", "111.0 µm"} << "0"
                            << "NDFT) muss größer als 0 sein";
    QTest::newRow("NDFT empty") << QStringList{"110.0 µm", "111.0 µm"} << ""
                                << "NDFT) muss größer als 0 sein";
}

void tst_Normfenster::noVerdict()
{
    QFETCH(QStringList, zeilen);
    QFETCH(QString, soll);
    QFETCH(QString, grund);
    Umgebung u;
    u.fenster.show();
    u.werte(zeilen);
    // NDFT is typed after werte so that it replaces the value proposed from the tolerance;
    // aktualisieren then recomputes at once without waiting.
    u.fenster.txtSoll->setText(soll);
    u.fenster.aktualisieren();
    QVERIFY(!u.fenster.ergebnis().bewertet);
    QVERIFY2(u.fenster.lblErgebnis->text().startsWith(
                 QStringLiteral("Keine Bewertung nach ISO 19840: ")),
             qPrintable(u.fenster.lblErgebnis->text()));
    QVERIFY2(u.fenster.lblErgebnis->text().contains(grund),
             qPrintable(u.fenster.lblErgebnis->text()));
    // Without a verdict the criteria table is emptied rather than left showing an earlier result.
    QCOMPARE(u.fenster.tblKriterien->rowCount(), 0);
    if (QTest::currentDataTag() == QByteArray("mT"))
        speichern(u.fenster, QStringLiteral("Normfenster_feldmesser.png"));
}

void tst_Normfenster::proposalFromLowerTolerance()
{
    Umgebung u;
    u.fenster.show();
    // The tolerance 95,5 shows up unchanged in txtSoll, and ergebnis parses the decimal comma to
    // 95.5.
    u.werte({"110.0 µm", "120.0 µm"}, QStringLiteral("95,5"));
    QTRY_COMPARE(u.fenster.txtSoll->text(), QStringLiteral("95,5"));
    QCOMPARE(u.fenster.ergebnis().eingaben.soll, 95.5);
    // A new tolerance gives a new proposal while the user has entered none of their own.
    u.werte({"110.0 µm", "120.0 µm"}, QStringLiteral("90"));
    QTRY_COMPARE(u.fenster.txtSoll->text(), QStringLiteral("90"));
    // Typing "0" behind the proposed "90" gives 900, which counts as the user's own entry.
    QTest::keyClicks(u.fenster.txtSoll, QStringLiteral("0"));
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.soll, 900.0);
    u.werte({"110.0 µm", "120.0 µm"}, QStringLiteral("80"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 2);
    // Once the user has typed, a new tolerance of 80 no longer replaces NDFT, and readings of 110
    // and 120 fail against 900.
    QCOMPARE(u.fenster.txtSoll->text(), QStringLiteral("900"));
    QVERIFY(!u.fenster.ergebnis().erfuellt);
}

void tst_Normfenster::standardChangesInputs()
{
    Umgebung u;
    QVERIFY(!u.fenster.gewaehlt());
    u.fenster.show();
    QList<QString> zeilen;
    // Seventeen readings are five spots of three plus two left over, which the hint below the
    // table names.
    for (int i = 0; i < 17; ++i)
        zeilen << QStringLiteral("150.0 µm");
    u.werte(zeilen, QStringLiteral("100"));
    // Index 2 of cboNorm is SSPC-PA 2, 1 is IMO PSPC and 0 is ISO 19840, as the later norm checks
    // show.
    u.fenster.cboNorm->setCurrentIndex(2);
    QCOMPARE(u.fenster.lblSoll->text(), QStringLiteral("Mindestdicke:"));
    QCOMPARE(u.fenster.lblMax->text(), QStringLiteral("Höchstdicke:"));
    QVERIFY(u.fenster.cboRauheit->isHidden());
    u.fenster.txtMax->setText(QStringLiteral("200"));
    u.fenster.aktualisieren();
    QCOMPARE(u.fenster.ergebnis().eingaben.norm, Normbewertung::Norm::Sspc);
    QVERIFY(u.fenster.gewaehlt());
    QCOMPARE(u.fenster.gewaehlt()->norm, Normbewertung::Norm::Sspc);
    QCOMPARE(u.fenster.gewaehlt()->max, std::optional<double>(200));
    // SSPC-PA 2 with a maximum lists four criteria.
    QCOMPARE(u.spalte(0).size(), 4);
    QVERIFY(u.fenster.ergebnis().erfuellt);
    // The two readings left over are named below the table.
    QVERIFY2(u.fenster.lblHinweise->text().contains(
                 QStringLiteral("Letzter Messpunkt unvollständig (2 von 3")),
             qPrintable(u.fenster.lblHinweise->text()));
    QVERIFY(!u.fenster.lblHinweise->isHidden());
    speichern(u.fenster, QStringLiteral("Normfenster_sspc.png"));

    u.fenster.cboNorm->setCurrentIndex(1);
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.norm, Normbewertung::Norm::ImoPspc);
    // IMO PSPC judges the manufacturer's maximum; it has no area.
    QVERIFY(!u.fenster.txtMax->isHidden());
    QCOMPARE(u.fenster.lblMax->text(), QStringLiteral("Höchstdicke (Hersteller):"));
    QVERIFY(u.fenster.txtFlaeche->isHidden());
    QVERIFY(u.fenster.cboFlaecheEinheit->isHidden());
    QCOMPARE(u.spalte(0).last(),
             QStringLiteral("Jeder Messwert ≤ Höchstschichtdicke (Herstellerangabe)"));
    // Clearing the maximum drops the IMO PSPC maximum criterion, so two rows remain and the field
    // shows that nothing is specified.
    u.fenster.txtMax->clear();
    u.fenster.aktualisieren();
    QCOMPARE(u.spalte(0).size(), 2);
    QCOMPARE(u.fenster.txtMax->placeholderText(), QStringLiteral("keine Vorgabe"));

    u.fenster.cboNorm->setCurrentIndex(0);
    u.fenster.cboRauheit->setCurrentIndex(4); // profile unknown
    // Roughness index 4 subtracts 25 µm, so the first criterion judges 150 − 25 = 125.
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.rauheitUm, 25.0);
    QCOMPARE(u.fenster.ergebnis().kriterien.first().wert, 125.0);
}

void tst_Normfenster::histogram()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"8.0 µm", "10.0 µm", "12.0 µm", "10.5 µm", "9.5 µm"}, QStringLiteral("7"),
            QStringLiteral("13"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 5);
    const QList<QAbstractSeries *> s = u.fenster.histogramm->chart()->series();
    QStringList namen;
    for (const QAbstractSeries *a : s)
        namen << a->name();
    // The series order is fixed: bars first, then the normal curve, the two tolerance lines and
    // the NDFT line; the checks below index into it.
    QCOMPARE(namen, (QStringList{"Messwerte", "Normalverteilung", "Untere Toleranz",
                                 "Obere Toleranz", "NDFT"}));
    // Bars of the five readings add up to five.
    const auto *balken = qobject_cast<QAreaSeries *>(s.first());
    QVERIFY(balken);
    // Each bar uses four points of the upper series, and the point at offset 1 of each group
    // carries the bar height; adding these heights counts every reading once.
    const QList<QPointF> p = balken->upperSeries()->points();
    double summe = 0;
    QCOMPARE(p.size() % 4, 0);
    for (qsizetype i = 1; i < p.size(); i += 4)
        summe += p.at(i).y();
    QCOMPARE(summe, 5.0);
    // Tolerance 7 also becomes the proposed NDFT, so the lower tolerance line and the NDFT line
    // both start at x = 7.
    QCOMPARE(qobject_cast<QLineSeries *>(s.at(2))->at(0).x(), 7.0);
    QCOMPARE(qobject_cast<QLineSeries *>(s.at(4))->at(0).x(), 7.0);
}

void tst_Normfenster::followsDelete()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "120.0 µm", "130.0 µm"}, QStringLiteral("100"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 3);
    // The queued Yes answers the confirmation that the delete asks for.
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    u.reihe.mnuDelete_Click(2);
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 2);
    // Index 2 removes 130, so the mean of the remaining 110 and 120 is 115; the window follows the
    // delete without a call to aktualisieren.
    QCOMPARE(u.fenster.ergebnis().faehigkeit->mittel, 115.0);
}

// An import ends with the unit text emptied; the values keep their unit.
void tst_Normfenster::unitAfterImport()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "120.0 µm", "130.0 µm"}, QStringLiteral("100"));
    // With the unit text cleared, the unit is taken from the readings themselves and still shows
    // up in the verdict and in the NDFT tooltip.
    u.z.Einheit.clear();
    u.fenster.aktualisieren();
    QVERIFY2(u.fenster.ergebnis().bewertet, qPrintable(u.fenster.lblErgebnis->text()));
    QCOMPARE(u.fenster.ergebnis().einheit, QStringLiteral("µm"));
    QCOMPARE(u.fenster.lblErgebnis->text(), QStringLiteral("ISO 19840, 3 Messwerte: erfüllt"));
    QCOMPARE(u.fenster.txtSoll->toolTip(), QStringLiteral("µm"));
}

void tst_Normfenster::sspcLevelAndSpots()
{
    Umgebung u;
    u.fenster.show();
    QVERIFY(u.fenster.cboStufe->isHidden());
    // 4 readings a spot: 20 readings, one area; one spot of 4 x 241 (beyond 120 %, within
    // 150 % of 200).
    QStringList zeilen;
    for (int i = 0; i < 16; ++i)
        zeilen << QStringLiteral("150.0 µm");
    for (int i = 0; i < 4; ++i)
        zeilen << QStringLiteral("241.0 µm");
    // Twenty readings at four per spot give five spots, which is one complete area.
    u.werte(zeilen, QStringLiteral("100"));
    u.fenster.cboNorm->setCurrentIndex(2);
    QVERIFY(!u.fenster.cboStufe->isHidden());
    QVERIFY(!u.fenster.spnJePunkt->isHidden());
    // SSPC-PA 2 starts at level 3, where a spot may reach 120 % of 200 = 240, so the spot of 241
    // fails.
    QCOMPARE(u.fenster.cboStufe->currentData().toInt(), 3);
    u.fenster.txtMax->setText(QStringLiteral("200"));
    u.fenster.spnJePunkt->setValue(4);
    u.fenster.aktualisieren();
    QCOMPARE(u.fenster.ergebnis().messpunkte.size(), 5);
    QVERIFY(!u.fenster.ergebnis().erfuellt);
    QCOMPARE(u.spalte(0).at(1), QStringLiteral("Jeder Messpunkt ≤ 120 % Höchstdicke"));
    // Index 3 is level 4, which allows 150 % of 200 = 300, so the same spot passes.
    u.fenster.cboStufe->setCurrentIndex(3);
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.stufe, 4);
    QVERIFY(u.fenster.ergebnis().erfuellt);
    QCOMPARE(u.spalte(0).at(1), QStringLiteral("Jeder Messpunkt ≤ 150 % Höchstdicke"));
    speichern(u.fenster, QStringLiteral("Normfenster_sspc_stufe.png"));
    // 3 to 10 readings a spot.
    u.fenster.spnJePunkt->setValue(2);
    QCOMPARE(u.fenster.spnJePunkt->value(), 3);
    u.fenster.spnJePunkt->setValue(11);
    QCOMPARE(u.fenster.spnJePunkt->value(), 10);
}

// Inputs a standard does not use never block its verdict: an area typed for ISO 19840 does
// not stop IMO PSPC, which has none.
void tst_Normfenster::inputsOfOtherStandards()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "120.0 µm", "130.0 µm"}, QStringLiteral("100"));
    // An area of 0 is an input error for ISO 19840: the verdict is withheld and the field is
    // marked.
    u.fenster.txtFlaeche->setText(QStringLiteral("0"));
    u.fenster.aktualisieren();
    QVERIFY(!u.fenster.ergebnis().bewertet);
    QVERIFY(u.fenster.txtFlaeche->property("eingabefehler").toBool());
    // IMO PSPC hides the area and ignores it, so the same readings are judged and the chosen
    // settings carry no area.
    u.fenster.cboNorm->setCurrentIndex(1);
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.norm, Normbewertung::Norm::ImoPspc);
    QVERIFY(u.fenster.txtFlaeche->isHidden());
    QVERIFY2(u.fenster.ergebnis().bewertet, qPrintable(u.fenster.lblErgebnis->text()));
    QCOMPARE(u.fenster.lblErgebnis->text(), QStringLiteral("IMO PSPC 90/10, 3 Messwerte: erfüllt"));
    QVERIFY(!u.fenster.gewaehlt()->flaeche);
    // Without a maximum ISO 19840 names what it checks against.
    u.fenster.cboNorm->setCurrentIndex(0);
    // The area is cleared, otherwise the error would block ISO 19840 again.
    u.fenster.txtFlaeche->clear();
    u.fenster.aktualisieren();
    QCOMPARE(u.spalte(0).at(3), QStringLiteral("Jeder Messwert ≤ 3 × NDFT"));
    QCOMPARE(u.fenster.txtMax->placeholderText(), QStringLiteral("3 × NDFT (keine Vorgabe)"));
}

void tst_Normfenster::samplingWarning()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "120.0 µm", "130.0 µm"}, QStringLiteral("100"));
    QVERIFY(u.fenster.lblWarnungen->isHidden());
    // A 2 m² area asks for ten readings; three is too few, but that is only a warning, so a
    // verdict is still given.
    u.fenster.txtFlaeche->setText(QStringLiteral("2"));
    u.fenster.aktualisieren();
    QVERIFY(u.fenster.ergebnis().bewertet);
    QVERIFY(!u.fenster.lblWarnungen->isHidden());
    QVERIFY2(u.fenster.lblWarnungen->text().startsWith(
                 QStringLiteral("Warnung: Für eine Prüffläche von 2 m² verlangt ISO 19840 "
                                "mindestens 10 Messwerte; bewertet sind 3.")),
             qPrintable(u.fenster.lblWarnungen->text()));
    speichern(u.fenster, QStringLiteral("Normfenster_warnung.png"));

    // SSPC-PA 2 in square feet: 250 ft² are three 100 ft² areas, 45 readings.
    QStringList zeilen(15, QStringLiteral("150.0 µm"));
    u.werte(zeilen, QStringLiteral("100"));
    u.fenster.cboNorm->setCurrentIndex(2);
    u.fenster.txtFlaeche->setText(QStringLiteral("250"));
    u.fenster.cboFlaecheEinheit->setCurrentIndex(1);
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.flaecheEinheit, Normbewertung::Flaecheneinheit::Ft2);
    QVERIFY2(u.fenster.lblWarnungen->text().startsWith(
                 QStringLiteral("Warnung: Für eine Prüffläche von 250 ft² verlangt SSPC-PA 2 "
                                "mindestens 45 Messwerte; bewertet sind 15.")),
             qPrintable(u.fenster.lblWarnungen->text()));
}

// The histogram shows the values the verdict judged, on an axis within the data and the
// limits, at round ticks with as many decimals as they need.
void tst_Normfenster::histogramOfJudgedValues_data()
{
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<int>("rauheit"); // index in the roughness box
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("kleinster");
    QTest::addColumn<double>("von");
    QTest::addColumn<double>("bis");
    QTest::addColumn<QString>("format");
    // Readings 110 to 130 with tolerance and NDFT 100: the axis has to cover 100 to 130 and its
    // labels need no decimals.
    QTest::newRow("µm") << QStringList{"110.0 µm", "120.0 µm", "130.0 µm", "125.0 µm"} << "100"
                        << "100" << 0 << "Messwerte" << 110.0 << 100.0 << 130.0 << "%.0f";
    // Index 2 subtracts 25 µm, so the bars start at 110 − 25 = 85 and the data end at 130 − 25 =
    // 105, with tolerance 80 below.
    QTest::newRow("µm less 25") << QStringList{"110.0 µm", "120.0 µm", "130.0 µm", "125.0 µm"}
                                << "80"
                                << "100" << 2 << "Messwerte − Rauheitskorrektur" << 85.0 << 80.0
                                << 105.0 << "%.0f";
    // Thin coats in mils: steps of 0,05 need two decimals.
    QTest::newRow("mils") << QStringList{"1.8 mils", "1.9 mils", "2.0 mils", "2.1 mils"} << "1,8"
                          << "2" << 0 << "Messwerte" << 1.8 << 1.8 << 2.1 << "%.2f";
    // Readings near zero: the axis never goes below it.
    QTest::newRow("near zero") << QStringList{"2.0 µm", "3.0 µm", "60.0 µm", "5.0 µm"} << ""
                               << "50" << 0 << "Messwerte" << 2.0 << 0.0 << 60.0 << "%.0f";
}

void tst_Normfenster::histogramOfJudgedValues()
{
    QFETCH(QStringList, zeilen);
    QFETCH(QString, tolmin);
    QFETCH(QString, soll);
    QFETCH(int, rauheit);
    QFETCH(QString, name);
    QFETCH(double, kleinster);
    QFETCH(double, von);
    QFETCH(double, bis);
    QFETCH(QString, format);
    Umgebung u;
    u.fenster.show();
    u.werte(zeilen, tolmin);
    u.fenster.cboRauheit->setCurrentIndex(rauheit);
    u.fenster.txtSoll->setText(soll);
    u.fenster.aktualisieren();
    QChart *chart = u.fenster.histogramm->chart();
    const auto *balken = qobject_cast<QAreaSeries *>(chart->series().first());
    QCOMPARE(balken->name(), name);
    // The first bar starts at the smallest judged value, which is after the roughness correction
    // where one applies.
    QVERIFY(qAbs(balken->upperSeries()->at(0).x() - kleinster) < 1e-9);
    const auto *x = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).first());
    QVERIFY(x);
    QVERIFY2(x->min() >= 0, qPrintable(QString::number(x->min())));
    QVERIFY2(x->min() <= von + 1e-9 && x->max() >= bis - 1e-9,
             qPrintable(QStringLiteral("%1 .. %2").arg(x->min()).arg(x->max())));
    // Within a tick step of the data and limits on either side.
    QVERIFY(x->min() > von - x->tickInterval() - 1e-9);
    QVERIFY(x->max() < bis + x->tickInterval() - 1e-9);
    // Round ticks.
    const double r = x->min() / x->tickInterval();
    QVERIFY(qAbs(r - std::round(r)) < 1e-6);
    QCOMPARE(x->labelFormat(), format);
    if (QTest::currentDataTag() == QByteArray("mils"))
        speichern(u.fenster, QStringLiteral("Normfenster_histogramm_mils.png"));
}

// Whole on a screen of 1024 × 768, with room for a task bar.
void tst_Normfenster::fitsSmallScreen()
{
    Umgebung u;
    u.fenster.show();
    QStringList zeilen;
    for (int i = 0; i < 17; ++i)
        zeilen << QStringLiteral("150.0 µm");
    u.werte(zeilen, QStringLiteral("100"), QStringLiteral("200"));
    u.fenster.cboNorm->setCurrentIndex(2);
    u.fenster.txtFlaeche->setText(QStringLiteral("50"));
    u.fenster.aktualisieren();
    // Pending layout events are processed so that width, height and the button geometry are final.
    QCoreApplication::processEvents();
    QVERIFY2(u.fenster.width() <= 1000 && u.fenster.height() <= 700,
             qPrintable(QStringLiteral("%1 x %2").arg(u.fenster.width()).arg(u.fenster.height())));
    const QSize min = u.fenster.minimumSizeHint();
    QVERIFY2(min.width() <= 1000 && min.height() <= 700,
             qPrintable(QStringLiteral("%1 x %2").arg(min.width()).arg(min.height())));
    // The close button inside the window, all of it.
    const QRect knopf(u.fenster.cmdSchliessen->mapTo(&u.fenster, QPoint(0, 0)),
                      u.fenster.cmdSchliessen->size());
    QVERIFY(u.fenster.rect().contains(knopf));
    speichern(u.fenster, QStringLiteral("Normfenster_1024.png"));
}

// Each reading of an online run reaches the window while the run goes on.
void tst_Normfenster::followsOnlineReadings()
{
    // EscState is a shared instance; it is reset before and after so that a state left over from
    // this or another test does not stop the run.
    EscState::instance().reset();
    Umgebung u;
    PortMap map;
    // COM port 3 maps to a file in the test directory, the same path the simulator opens, which
    // connects the link to the simulator.
    map.setDevice(3, u.dir.filePath(QStringLiteral("com3")));
    MSComm link;
    link.setPortMap(map);
    link.setCommPort(3);
    InstrumentSimulator sim;
    QVERIFY(sim.open(u.dir.filePath(QStringLiteral("com3"))));
    SimOptions o;
    // The simulator sends a reading only on trigger, 50 ms after it is asked.
    o.startOnOpen = false;
    o.delayMs = 50;
    sim.setInstrument(std::make_unique<OnlineInstrument>(OnlineInstrument::Art::ZentraMaster, o));
    AnzeigeStandIn anzeige;
    // The online run writes into the same program state and series that the window reads, which is
    // how each reading reaches it.
    OnlineMessung online{u.z, u.reihe, u.shell, u.dialoge, link, anzeige, nullptr};
    u.z.txtTolmin = QStringLiteral("100");
    u.fenster.show();

    QStringList gesehen;
    // The callback given to Ablauf sets OnlineStop, the same flag the final step sets to end the
    // run.
    Ablauf ablauf{[&u] { u.z.OnlineStop = true; }};
    // Builds a condition that holds once the window has judged exactly n readings.
    const auto anzahl = [&u](int n) {
        return [&u, n] { return u.fenster.ergebnis().anzahl == n; };
    };
    // Each step waits for its condition, then records the verdict text and sends the next reading,
    // so every reading is seen before the following one arrives.
    ablauf
        .dann(
            QStringLiteral("run"),
            [&] { return anzeige.shown && online.laeuft() && sim.programConnected(); },
            [&] { sim.trigger(QStringLiteral("  110.0 µm")); })
        .dann(QStringLiteral("first reading shown"), anzahl(1),
              [&] {
                  gesehen << u.fenster.lblErgebnis->text();
                  sim.trigger(QStringLiteral("   89.0 µm"));
              })
        .dann(QStringLiteral("second reading shown"), anzahl(2),
              [&] {
                  gesehen << u.fenster.lblErgebnis->text();
                  sim.trigger(QStringLiteral("  121.0 µm"));
              })
        .dann(QStringLiteral("third reading shown"), anzahl(3), [&] {
            gesehen << u.fenster.lblErgebnis->text();
            speichern(u.fenster, QStringLiteral("Normfenster_online.png"));
            u.z.OnlineStop = true;
        });
    ablauf.start();
    // The steps fire while starten runs; after it returns, the sequence is stopped and must have
    // completed all its steps.
    online.starten(OnlineMessung::Modus::ZentraMaster);
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QCOMPARE(gesehen.size(), 3);
    QVERIFY2(gesehen.at(0).contains(QStringLiteral("die Messreihe hat 1")),
             qPrintable(gesehen.at(0)));
    // 110 and 89: one of the two readings from 80 % to under 100 % of NDFT.
    QCOMPARE(gesehen.at(1), QStringLiteral("ISO 19840, 2 Messwerte: nicht erfüllt"));
    // 110, 89, 121: mean 106,67, one of three in the band (33 %).
    QCOMPARE(gesehen.at(2), QStringLiteral("ISO 19840, 3 Messwerte: nicht erfüllt"));
    // One of three readings (89) lies from 80 to under 100, which gives 33,3 %; the NDFT proposal
    // from tolerance 100 stays.
    QCOMPARE(u.fenster.ergebnis().kriterien.at(2).wertText, QStringLiteral("33,3 % (1 von 3)"));
    QCOMPARE(u.fenster.txtSoll->text(), QStringLiteral("100"));
    EscState::instance().reset();
}

QTEST_MAIN(tst_Normfenster)
#include "tst_Normfenster.moc"
