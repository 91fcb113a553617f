/*
 * Checks the evaluation of coating-thickness readings against ISO 19840, IMO PSPC and SSPC-PA 2
 * with QtTest's data-driven pattern: each `_data` slot adds columns and named rows, and the
 * matching slot fetches one row with QFETCH. `Normbewertung::bewerten` takes the readings, their
 * unit, an `Eingaben` of norm, NDFT, optional maximum and roughness correction, and optional lower
 * and upper tolerances. It returns a result with the verdict (`bewertet`, `erfuellt`),
 * per-criterion figures, a reason, warnings, a capability block and the first input fault.
 * `zeilen` renders that result as report lines, while `angaben`, `mindestanzahl` and
 * `eingabefehler` are checked against the same inputs.
 */
#include "Normbewertung.h"
#include "Numbers.h"

#include <QTest>

#include <limits>

using Norm = Normbewertung::Norm;
using Opt = std::optional<double>;

// These registrations let `QTest::addColumn` and QFETCH carry `Norm` and `std::optional<double>`
// through the test table's variants; without them those columns do not compile.
Q_DECLARE_METATYPE(Normbewertung::Norm)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// Expands (count, value) pairs in order: {{8, 110}, {2, 85}} gives eight readings of 110 followed
// by two of 85. A count of zero or less adds nothing, so an empty list yields an empty series.
QList<double> reihe(std::initializer_list<std::pair<int, double>> gruppen)
{
    QList<double> w;
    for (const auto &[anzahl, wert] : gruppen)
        for (int i = 0; i < anzahl; ++i)
            w.append(wert);
    return w;
}

} // namespace

// The verdict frame: capability, no verdict and why, the text block, sampling, input ranges.
class tst_Normbewertung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs each `_data` slot with the slot of the same name and runs that slot once per
    // row the `_data` slot adds.
    void isoUmfangUndStichprobe_data();
    void isoUmfangUndStichprobe();
    void grenzfiguren_data();
    void grenzfiguren();
    void grenzenGenau_data();
    void grenzenGenau();
    void eingabenAndererNormen();
    void eingabefehler_data();
    void eingabefehler();
    void faehigkeit_data();
    void faehigkeit();
    void keineBewertung_data();
    void keineBewertung();
    void zeilen();
    void zeilenOhneBewertung();
    void kurznamen();
};

// Readings 8, 10 and 12 have deviations -2, 0 and 2, whose squares sum to 8. Dividing by n-1 = 2
// gives a variance of 4, so s = 2; the index figures below all follow from mean 10 and s 2.
void tst_Normbewertung::faehigkeit_data()
{
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<Opt>("lsl");
    QTest::addColumn<Opt>("usl");
    QTest::addColumn<Opt>("pp");
    QTest::addColumn<Opt>("ppk");
    QTest::addColumn<Opt>("ppl");
    QTest::addColumn<Opt>("ppu");
    QTest::addColumn<QList<qint64>>("zaehlung"); // below, inside, above

    // 8, 10, 12: mean 10, s 2, coefficient of variation 20 %.
    const QList<double> w{8, 10, 12};
    // Pp = (22 - 4) / (6 × 2) = 1.5, and Ppk = min((22 - 10) / 6, (10 - 4) / 6) = 1.0. With both
    // tolerances given, the one-sided Ppl and Ppu are expected to stay empty.
    QTest::newRow("two-sided") << w << Opt(4) << Opt(22) << Opt(1.5) << Opt(1.0) << Opt() << Opt()
                               << QList<qint64>{0, 3, 0};
    // Pp = (11 - 9) / 12 = 1/6, and both one-sided distances are 1 / 6. The counts come out as 8
    // below 9, 10 inside and 12 above 11.
    QTest::newRow("two-sided narrow") << w << Opt(9) << Opt(11) << Opt(1.0 / 6) << Opt(1.0 / 6)
                                      << Opt() << Opt() << QList<qint64>{1, 1, 1};
    // Only the lower tolerance gives Ppl = (10 - 4) / (3 × 2) = 1.0; Pp and Ppk need both
    // tolerances and stay empty.
    QTest::newRow("lower only") << w << Opt(4) << Opt() << Opt() << Opt() << Opt(1.0) << Opt()
                                << QList<qint64>{0, 3, 0};
    // Only the upper tolerance gives Ppu = (22 - 10) / 6 = 2.0.
    QTest::newRow("upper only") << w << Opt() << Opt(22) << Opt() << Opt() << Opt() << Opt(2.0)
                                << QList<qint64>{0, 3, 0};
    // With no tolerance, no index is computed, and every reading counts as inside.
    QTest::newRow("none") << w << Opt() << Opt() << Opt() << Opt() << Opt() << Opt()
                          << QList<qint64>{0, 3, 0};
    // A value on a tolerance is inside, as the tolerance mark has it.
    QTest::newRow("on the tolerances") << w << Opt(8) << Opt(12) << Opt(1.0 / 3) << Opt(1.0 / 3)
                                       << Opt() << Opt() << QList<qint64>{0, 3, 0};
}

// The inputs use an NDFT of 10 µm, which is under ISO 19840's 40 µm scope, so no verdict is given.
// The `keineBewertung` rows show that the capability block is still filled in that case, and this
// test relies on it. The coefficient of variation is 2 / 10 × 100 = 20.
void tst_Normbewertung::faehigkeit()
{
    QFETCH(QList<double>, werte);
    QFETCH(Opt, lsl);
    QFETCH(Opt, usl);
    QFETCH(Opt, pp);
    QFETCH(Opt, ppk);
    QFETCH(Opt, ppl);
    QFETCH(Opt, ppu);
    QFETCH(QList<qint64>, zaehlung);

    const auto e =
        Normbewertung::bewerten(werte, QStringLiteral("µm"), {Norm::Iso19840, 10, {}, 0}, lsl, usl);
    QVERIFY(e.faehigkeit);
    const auto &f = *e.faehigkeit;
    QCOMPARE(f.mittel, 10.0);
    QCOMPARE(f.stdAbw, 2.0);
    QVERIFY(f.variationskoeffizient);
    QCOMPARE(*f.variationskoeffizient, 20.0);
    // Two optionals match when both are empty or both are set within 1e-12. The expected 1.0 / 6
    // and 1.0 / 3 are not exact in double, so a plain equality test could fail.
    const auto gleich = [](const Opt &a, const Opt &b) {
        return a.has_value() == b.has_value() && (!a || qAbs(*a - *b) < 1e-12);
    };
    QVERIFY(gleich(f.pp, pp));
    QVERIFY(gleich(f.ppk, ppk));
    QVERIFY(gleich(f.ppl, ppl));
    QVERIFY(gleich(f.ppu, ppu));
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE((QList<qint64>{f.unter, f.innerhalb, f.ueber}), zaehlung);
}

// Each row names a norm, readings, unit and NDFT (the minimum for SSPC-PA 2), and expects `grund`
// to contain the given text. The last column says whether the capability block exists; it does
// only with at least 2 readings.
void tst_Normbewertung::keineBewertung_data()
{
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("soll");
    QTest::addColumn<QString>("grund");
    QTest::addColumn<bool>("faehigkeit");

    // With no readings, the count reason is given even though the unit is empty.
    QTest::newRow("no reading") << Norm::Iso19840 << QList<double>{} << QString() << 100.0
                                << "mindestens 2 Messwerte, die Messreihe hat 0" << false;
    QTest::newRow("one reading") << Norm::ImoPspc << QList<double>{120} << "µm" << 100.0
                                 << "mindestens 2 Messwerte, die Messreihe hat 1" << false;
    // The field units mT, kA/m and A/cm refuse a verdict, yet the spread is still computed.
    QTest::newRow("mT") << Norm::Iso19840 << QList<double>{12, 13} << "mT" << 10.0
                        << "in mT gemessen, einer Einheit der Feldmessgeräte" << true;
    QTest::newRow("kA/m") << Norm::Sspc << QList<double>{12, 13, 14} << "kA/m" << 10.0
                          << "in kA/m gemessen" << true;
    QTest::newRow("A/cm") << Norm::ImoPspc << QList<double>{12, 13} << "A/cm" << 10.0
                          << "in A/cm gemessen" << true;
    QTest::newRow("NDFT 0") << Norm::Iso19840 << QList<double>{12, 13} << "µm" << 0.0
                            << "Die Sollschichtdicke (NDFT) muss größer als 0 sein." << true;
    QTest::newRow("NDFT negative") << Norm::ImoPspc << QList<double>{12, 13} << "µm" << -5.0
                                   << "Die Sollschichtdicke (NDFT) muss größer als 0 sein." << true;
    // For SSPC-PA 2 the target field is the minimum thickness, so the text names the minimum
    // rather than the NDFT.
    QTest::newRow("minimum 0") << Norm::Sspc << QList<double>{12, 13, 14} << "mm" << 0.0
                               << "Die Mindestschichtdicke muss größer als 0 sein." << true;
    // SSPC-PA 2 refuses a verdict with fewer than the 15 readings of one complete area; 14 is the
    // case just short of it.
    QTest::newRow("sspc two readings") << Norm::Sspc << QList<double>{12, 13} << "µm" << 10.0
                                       << "(15 Messwerte), die Messreihe hat 2" << true;
    QTest::newRow("sspc 14 readings") << Norm::Sspc << QList<double>(14, 12.0) << "µm" << 10.0
                                      << "(15 Messwerte), die Messreihe hat 14" << true;
    // The scope figure is echoed with a decimal comma and in the series' own unit. For example,
    // 0.039 mm is 39 µm, and 1.5 mils is 38.1 µm, both under 40 µm.
    QTest::newRow("iso NDFT below 40 µm")
        << Norm::Iso19840 << QList<double>{45, 45} << "µm" << 39.99
        << "ISO 19840 gilt nicht für eine Sollschichtdicke unter 40 µm (hier 39,99 µm)." << true;
    QTest::newRow("iso NDFT below 40 µm in mm")
        << Norm::Iso19840 << QList<double>{0.045, 0.045} << "mm" << 0.039
        << "unter 40 µm (hier 0,039 mm)" << true;
    QTest::newRow("iso NDFT below 40 µm in mils")
        << Norm::Iso19840 << QList<double>{2, 2} << "mils" << 1.5 << "unter 40 µm" << true;
}

// Only a lower tolerance of 5 is given, so a capability block with at least 2 readings has
// something to measure. `QVERIFY2` prints the actual reason on failure. The report must carry the
// reason after "Keine Bewertung: ".
void tst_Normbewertung::keineBewertung()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(QString, einheit);
    QFETCH(double, soll);
    QFETCH(QString, grund);
    QFETCH(bool, faehigkeit);

    const auto e = Normbewertung::bewerten(werte, einheit, {norm, soll, {}, 0}, Opt(5), Opt());
    QVERIFY(!e.bewertet);
    QVERIFY(!e.erfuellt);
    QVERIFY(e.kriterien.isEmpty());
    QVERIFY2(e.grund.contains(grund), qPrintable(e.grund));
    QCOMPARE(e.faehigkeit.has_value(), faehigkeit);
    const QStringList z = Normbewertung::zeilen(e);
    QVERIFY(z.contains(QStringLiteral("Keine Bewertung: ") + e.grund));
}

// The capability figures use the uncorrected readings: mean 105 and s = 10.54. That gives Pp = 40
// / 63.25 = 0.63, Ppk = 15 / 31.62 = 0.47, and CV = 10.54 / 105 = 10.04 %. The criteria use
// readings less the 10 µm correction: mean 95 and lowest 75.
void tst_Normbewertung::zeilen()
{
    // 8 x 110 and 2 x 85 against NDFT 100, tolerances 80 and 120: mean 105, s = sqrt(1000/9).
    const auto e = Normbewertung::bewerten(reihe({{8, 110}, {2, 85}}), QStringLiteral("µm"),
                                           {Norm::Iso19840, 100, {}, 10}, Opt(80), Opt(120));
    const QStringList z = Normbewertung::zeilen(e);
    // Builds one criterion line: text, figure and limit left-justified to widths 40, 22 and 16,
    // then the outcome word.
    const auto zeile = [](const char *text, const char *wert, const char *grenze, bool ok) {
        return QString::fromUtf8(text).leftJustified(40) +
               QString::fromUtf8(wert).leftJustified(22) +
               QString::fromUtf8(grenze).leftJustified(16) +
               (ok ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt"));
    };
    // The expected order is heading, inputs line, count, four criteria, the listed reading numbers
    // per band, the correction note and the result. After that come a blank line and the
    // capability block. Reading numbers start at 1, so the two 85s are readings 9 and 10.
    const QStringList erwartet{
        QStringLiteral("Bewertung nach ISO 19840"),
        QStringLiteral("NDFT: 100,0 µm   max. DFT: 3 × NDFT (keine Vorgabe)   Rauheitskorrektur: "
                       "10 µm"),
        QStringLiteral("Messwerte: 10"),
        zeile("Mittelwert ≥ NDFT", "95,00 µm", "≥ 100,0 µm", false),
        zeile("Jeder Messwert ≥ 80 % NDFT", "75,00 µm", "≥ 80,00 µm", false),
        zeile("Messwerte von 80 % bis unter 100 % NDFT", "0,0 % (0 von 10)", "< 20 %", true),
        zeile("Jeder Messwert ≤ 3 × NDFT", "100,0 µm", "≤ 300,0 µm", true),
        // Less the correction: readings 9 and 10 (75) below 80, none from 80 to under 100.
        QStringLiteral("Messwerte unter 80 % NDFT (< 80,00 µm): 9, 10"),
        QStringLiteral("Messwerte von 80 % bis unter 100 % NDFT: keine"),
        QStringLiteral("Messwerte über 3 × NDFT (> 300,0 µm): keine"),
        QStringLiteral("Hinweis: Alle Messwerte um die Rauheitskorrektur 10,00 µm vermindert."),
        QStringLiteral("Ergebnis: nicht erfüllt"),
        QString(),
        QStringLiteral("Prozessleistung   Tol.<: 80,00 µm   Tol.>: 120,0 µm"),
        QStringLiteral("Pp: 0,63   Ppk: 0,47"),
        QStringLiteral("Warnung: weniger als 25 Messwerte (10): Pp/Ppk sind nur grob geschätzt."),
        QStringLiteral("Variationskoeffizient: 10,04 %"),
        QStringLiteral("Unter Toleranz: 0   Innerhalb: 10   Über Toleranz: 0"),
    };
    QCOMPARE(z, erwartet);

    // One tolerance: the one-sided figure alone.
    const auto einseitig = Normbewertung::bewerten(reihe({{8, 110}, {2, 85}}), QStringLiteral("µm"),
                                                   {Norm::ImoPspc, 100, {}, 0}, Opt(), Opt(120));
    // IMO PSPC with no correction and only an upper tolerance: Ppu = (120 - 105) / (3 × 10.54) =
    // 0.47.
    QVERIFY(Normbewertung::zeilen(einseitig).contains(QStringLiteral("Ppu: 0,47")));

    // 25 readings: no warning about the indices.
    const auto genug = Normbewertung::bewerten(reihe({{20, 110}, {5, 85}}), QStringLiteral("µm"),
                                               {Norm::ImoPspc, 100, {}, 0}, Opt(80), Opt(120));
    // With 20 × 110 and 5 × 85, 25 readings are reached, so the index warning must not appear. The
    // lines are joined to search all of them at once.
    QVERIFY(!Normbewertung::zeilen(genug).join(QString()).contains(QStringLiteral("25 Messwerte")));
}

// A series in mT gets no verdict, and two equal readings give s = 0, so no index can be formed.
// The tolerance counts are still reported, and without a verdict no "Ergebnis:" line appears.
void tst_Normbewertung::zeilenOhneBewertung()
{
    // Equal readings: no spread, so no Cp; still the counts.
    const auto e = Normbewertung::bewerten({50, 50}, QStringLiteral("mT"),
                                           {Norm::Iso19840, 100, {}, 0}, Opt(40), Opt(60));
    const QStringList z = Normbewertung::zeilen(e);
    QVERIFY(z.contains(QStringLiteral("Pp/Ppk: nicht bestimmbar (Standardabweichung 0)")));
    QVERIFY(z.contains(QStringLiteral("Unter Toleranz: 0   Innerhalb: 2   Über Toleranz: 0")));
    QVERIFY(!z.join(QString()).contains(QStringLiteral("Ergebnis:")));
}

// The sampling plan of ISO 19840 by area, and that of SSPC-PA 2 (5 spots in each area it asks
// for), each at and beyond a step: a warning only, the verdict stands.
void tst_Normbewertung::isoUmfangUndStichprobe_data()
{
    // The rows step up at each boundary. For ISO 19840 above 100 m², the expected count grows by
    // 10 per further 100 m² begun: 101 gives 40, 250 gives 50, and 1e7 gives 30 + 10 × 99999 =
    // 1000020. For SSPC-PA 2 every count is a multiple of 15, one area of 5 spots of 3 readings.
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<double>("flaeche");
    QTest::addColumn<qint64>("mindestens");
    QTest::addColumn<bool>("fuss"); // in ft²
    QTest::newRow("iso 1 m2") << Norm::Iso19840 << 1.0 << qint64(5) << false;
    QTest::newRow("iso 1.01 m2") << Norm::Iso19840 << 1.01 << qint64(10) << false;
    QTest::newRow("iso 3 m2") << Norm::Iso19840 << 3.0 << qint64(10) << false;
    QTest::newRow("iso 10 m2") << Norm::Iso19840 << 10.0 << qint64(15) << false;
    QTest::newRow("iso 30 m2") << Norm::Iso19840 << 30.0 << qint64(20) << false;
    QTest::newRow("iso 30.5 m2") << Norm::Iso19840 << 30.5 << qint64(30) << false;
    QTest::newRow("iso 100 m2") << Norm::Iso19840 << 100.0 << qint64(30) << false;
    QTest::newRow("iso 101 m2") << Norm::Iso19840 << 101.0 << qint64(40) << false;
    QTest::newRow("iso 200 m2") << Norm::Iso19840 << 200.0 << qint64(40) << false;
    QTest::newRow("iso 250 m2") << Norm::Iso19840 << 250.0 << qint64(50) << false;
    QTest::newRow("sspc 20 m2") << Norm::Sspc << 20.0 << qint64(30) << false;
    QTest::newRow("sspc 20.5 m2") << Norm::Sspc << 20.5 << qint64(45) << false;
    QTest::newRow("sspc 25 m2") << Norm::Sspc << 25.0 << qint64(45) << false;
    QTest::newRow("sspc 30 m2") << Norm::Sspc << 30.0 << qint64(45) << false;
    QTest::newRow("sspc 100 m2") << Norm::Sspc << 100.0 << qint64(45) << false;
    QTest::newRow("sspc 150 m2") << Norm::Sspc << 150.0 << qint64(60) << false;
    QTest::newRow("iso 10 000 000 m2") << Norm::Iso19840 << 1e7 << qint64(1000020) << false;
    // US contracts count 100 ft² areas: below 300 ft² one per 100 ft² begun, three up
    // to 1000 ft², then one more per further 1000 ft² begun (12,500 ft²: 3 + 12 = 15).
    QTest::newRow("sspc 200 ft2") << Norm::Sspc << 200.0 << qint64(30) << true;
    // Between 100 and 300 ft², 101 ft² begins a second 100 ft² area, so 2 areas × 15 = 30. At 299
    // ft² there are 3 areas, 45 readings.
    QTest::newRow("sspc 101 ft2") << Norm::Sspc << 101.0 << qint64(30) << true;
    QTest::newRow("sspc 299 ft2") << Norm::Sspc << 299.0 << qint64(45) << true;
    QTest::newRow("sspc 1000 ft2") << Norm::Sspc << 1000.0 << qint64(45) << true;
    QTest::newRow("sspc 1001 ft2") << Norm::Sspc << 1001.0 << qint64(60) << true;
    // 12,500 ft² gives 3 + 12 areas; 15 × 15 = 225.
    QTest::newRow("sspc 12500 ft2") << Norm::Sspc << 12500.0 << qint64(225) << true;
    // ISO 19840 counts in m²: 10.77 ft² = 1.0006 m².
    QTest::newRow("iso 10.76 ft2") << Norm::Iso19840 << 10.76 << qint64(5) << true;
    // ISO 19840 converts ft² to m². 10.76 ft² is just under 1 m² and stays at 5, while 10.77 ft²
    // is just over and needs 10.
    QTest::newRow("iso 10.77 ft2") << Norm::Iso19840 << 10.77 << qint64(10) << true;
}

// `mindestanzahl` is asked directly with the area and unit as arguments. After that the area is
// stored in the inputs, so `bewerten` derives the same count and warns below it without
// withholding the verdict. Readings of 110 against an NDFT of 100 pass every criterion, so
// `erfuellt` isolates the warning.
void tst_Normbewertung::isoUmfangUndStichprobe()
{
    QFETCH(Norm, norm);
    QFETCH(double, flaeche);
    QFETCH(qint64, mindestens);
    QFETCH(bool, fuss);
    // NDFT or minimum 100, no maximum, no roughness correction.
    Normbewertung::Eingaben in{norm, 100, {}, 0};
    in.flaecheEinheit =
        fuss ? Normbewertung::Flaecheneinheit::Ft2 : Normbewertung::Flaecheneinheit::M2;
    QCOMPARE(Normbewertung::mindestanzahl(in, flaeche, in.flaecheEinheit),
             std::optional<qint64>(mindestens));
    in.flaeche = flaeche;
    // Exactly as many readings as asked: no warning; one fewer (for SSPC-PA 2 one area
    // fewer): a warning, the verdict still given.
    const auto genug = Normbewertung::bewerten(QList<double>(mindestens, 110), QStringLiteral("µm"),
                                               in, Opt(), Opt());
    QVERIFY2(genug.bewertet, qPrintable(genug.grund));
    QVERIFY(genug.warnungen.isEmpty());
    // SSPC-PA 2 judges whole areas, so one area fewer means 15 readings fewer. For 20 m² (30
    // readings) that leaves exactly one complete area.
    const qsizetype weniger = norm == Norm::Sspc ? mindestens - 15 : mindestens - 1;
    const auto knapp = Normbewertung::bewerten(QList<double>(weniger, 110), QStringLiteral("µm"),
                                               in, Opt(), Opt());
    QVERIFY2(knapp.bewertet, qPrintable(knapp.grund));
    QVERIFY(knapp.erfuellt);
    QCOMPARE(knapp.warnungen.size(), 1);
    QVERIFY2(
        knapp.warnungen.first().contains(QStringLiteral("mindestens %1 Messwerte").arg(mindestens)),
        qPrintable(knapp.warnungen.first()));
    QVERIFY(Normbewertung::zeilen(knapp).contains(QStringLiteral("Warnung: ") +
                                                  knapp.warnungen.first()));
    QVERIFY(Normbewertung::zeilen(knapp).at(1).contains(
        QStringLiteral("Prüffläche: %1 %2").arg(Numbers::shortest(flaeche), fuss ? "ft²" : "m²")));
}

// A figure beyond its limit never reads as the limit, and one within never reads beyond it.
void tst_Normbewertung::grenzfiguren_data()
{
    // Each row gives the index of the criterion whose figure and outcome are checked. For ISO
    // 19840, index 0 is the mean and index 2 is the 80–100 % band; for IMO PSPC, index 0 is the
    // share at NDFT and index 1 is each reading ≥ 90 %.
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<int>("kriterium");
    QTest::addColumn<QString>("wertText");
    QTest::addColumn<bool>("erfuellt");
    // Mean 99,996: two decimals would read "100,00".
    QTest::newRow("iso mean just below")
        << Norm::Iso19840 << (QList<double>{99.992, 100} + QList<double>(3, 100)) << 0
        << "99,998 µm" << false;
    // The mean of 99.996 stays under 100, so it must show three decimals rather than round up to
    // the limit.
    QTest::newRow("iso mean 99,996")
        << Norm::Iso19840 << QList<double>{99.996, 99.996} << 0 << "99,996 µm" << false;
    QTest::newRow("iso mean at NDFT")
        << Norm::Iso19840 << QList<double>{100, 100} << 0 << "100,0 µm" << true;
    // 1999 of 10000 in the band: 19,99 %, which one decimal would show as 20,0 %.
    QTest::newRow("iso band 19,99 %")
        << Norm::Iso19840 << (QList<double>(8001, 110) + QList<double>(1999, 85)) << 2
        << "19,99 % (1999 von 10000)" << true;
    QTest::newRow("iso band 20,0 %")
        << Norm::Iso19840 << (QList<double>(8000, 110) + QList<double>(2000, 85)) << 2
        << "20,0 % (2000 von 10000)" << false;
    // 8999 of 10000 at NDFT: 89,99 %, not 90,0 %.
    QTest::newRow("imo 89,99 %") << Norm::ImoPspc
                                 << (QList<double>(8999, 110) + QList<double>(1001, 95)) << 0
                                 << "89,99 % (8999 von 10000)" << false;
    // A single reading of 89.999 against the 90 µm limit fails, and it must not read as 90.
    QTest::newRow("imo smallest 89,999")
        << Norm::ImoPspc << QList<double>{100, 89.999} << 1 << "89,999 µm" << false;
}

// NDFT 100 with no maximum, correction or tolerance, so only the criteria figures are under test.
void tst_Normbewertung::grenzfiguren()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(int, kriterium);
    QFETCH(QString, wertText);
    QFETCH(bool, erfuellt);
    const auto e =
        Normbewertung::bewerten(werte, QStringLiteral("µm"), {norm, 100, {}, 0}, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QCOMPARE(e.kriterien.at(kriterium).wertText, wertText);
    QCOMPARE(e.kriterien.at(kriterium).erfuellt, erfuellt);
}

// A limit stands as it is, never rounded to the figure's decimals: a figure that fails
// never reads like its limit. The inputs line gives the thickness limits as entered.
void tst_Normbewertung::grenzenGenau_data()
{
    // The last column is the expected `angaben` text. The NDFT shows its entered decimals (177,75;
    // 1,575) but at least two for mils (12,60). IMO PSPC lists a maximum field, while ISO 19840
    // lists max. DFT and the roughness correction.
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<double>("soll");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<int>("kriterium");
    QTest::addColumn<QString>("wertUndGrenze");
    QTest::addColumn<QString>("angaben");
    // 7 mils = 177.8 µm; 90 % = 160.02.
    QTest::newRow("imo 160,0 below 160,02")
        << Norm::ImoPspc << QList<double>{180, 160} << 177.8 << "µm" << 1 << "160,0 µm ≥ 160,02 µm"
        << "NDFT: 177,8 µm   Höchstschichtdicke: keine Vorgabe";
    // 80 % of 177.75 = 142.2: 142.19 fails and shows its second decimal; the NDFT as entered.
    QTest::newRow("iso 142,19 below 142,2")
        << Norm::Iso19840 << QList<double>{200, 142.19} << 177.75 << "µm" << 1
        << "142,19 µm ≥ 142,2 µm"
        << "NDFT: 177,75 µm   max. DFT: 3 × NDFT (keine Vorgabe)   "
           "Rauheitskorrektur: 0 µm";
    // 0.9 x 111.12 = 100.008.
    QTest::newRow("imo 100,0 below 100,008")
        << Norm::ImoPspc << QList<double>{120, 100} << 111.12 << "µm" << 1
        << "100,0 µm ≥ 100,008 µm"
        << "NDFT: 111,12 µm   Höchstschichtdicke: keine Vorgabe";
    // NDFT 1.575 mils as entered; 80 % = 1.26.
    QTest::newRow("iso 1,575 mils")
        << Norm::Iso19840 << QList<double>{1.58, 1.25} << 1.575 << "mils" << 1
        << "1,25 mils ≥ 1,26 mils"
        << "NDFT: 1,575 mils   max. DFT: 3 × NDFT (keine Vorgabe)   Rauheitskorrektur: 0 µm";
    // 0.9 × 12.6 = 11.34, so the reading equals its limit and passes. Here figure and limit may
    // read alike.
    QTest::newRow("imo 11,34 mils at its limit")
        << Norm::ImoPspc << QList<double>{13, 11.34} << 12.6 << "mils" << 1
        << "11,34 mils ≥ 11,34 mils"
        << "NDFT: 12,60 mils   Höchstschichtdicke: keine Vorgabe";
}

// The check joins figure and limit as one string. If the criterion fails, it takes the figure's
// number (first word) and the limit's number (the word after the ≥ or ≤ sign) and requires them to
// differ.
void tst_Normbewertung::grenzenGenau()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(double, soll);
    QFETCH(QString, einheit);
    QFETCH(int, kriterium);
    QFETCH(QString, wertUndGrenze);
    QFETCH(QString, angaben);
    const auto e = Normbewertung::bewerten(werte, einheit, {norm, soll, {}, 0}, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    const auto &k = e.kriterien.at(kriterium);
    QCOMPARE(k.wertText + QLatin1Char(' ') + k.grenzeText, wertUndGrenze);
    QCOMPARE(Normbewertung::angaben(e.eingaben, einheit), angaben);
    // Figure and limit never read alike when the criterion fails.
    if (!k.erfuellt)
        QVERIFY(k.wertText.section(QLatin1Char(' '), 0, 0) !=
                k.grenzeText.section(QLatin1Char(' '), 1, 1));
}

// Inputs a standard does not use neither block its verdict nor appear in it.
void tst_Normbewertung::eingabenAndererNormen()
{
    // A roughness and an area typed for ISO 19840, a level and spot size out of range for
    // SSPC-PA 2, then IMO PSPC chosen.
    Normbewertung::Eingaben in{Norm::ImoPspc, 100, {}, 25};
    // IMO PSPC takes neither area, level, readings per spot nor roughness. A huge area, level 9,
    // one reading a spot and 25 µm roughness must therefore produce no fault or warning.
    in.flaeche = 1e30;
    in.stufe = 9;
    in.jePunkt = 1;
    const auto e =
        Normbewertung::bewerten(QList<double>(10, 110), QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QVERIFY(e.erfuellt);
    QVERIFY(e.warnungen.isEmpty());
    QCOMPARE(Normbewertung::zeilen(e).at(1),
             QStringLiteral("NDFT: 100,0 µm   Höchstschichtdicke: keine Vorgabe"));
    // The reading stays 110; a 25 µm correction would have made it 85.
    QCOMPARE(e.kriterien.at(1).wert, 110.0); // no roughness correction
    // ISO 19840 takes no level either, but the area it does.
    in.norm = Norm::Iso19840;
    const auto iso =
        Normbewertung::bewerten(QList<double>(10, 110), QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY(!iso.bewertet);
    QVERIFY(iso.eingabefehler);
    // Only the first fault is kept in `eingabefehler`. Under ISO 19840 the area of 1e30 is
    // refused, while level and spot size stay unchecked.
    QCOMPARE(iso.eingabefehler->feld, Normbewertung::Feld::Flaeche);
}

// Inputs out of range are refused by field, at and just beyond each bound; nothing beyond
// the range of a count reaches the sampling.
void tst_Normbewertung::eingabefehler_data()
{
    // `felder` lists the expected fault fields in the order `eingabefehler` returns them. The
    // "several" row fixes that order as NDFT, maximum, level, per spot, area.
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<double>("soll");
    QTest::addColumn<Opt>("max");
    QTest::addColumn<int>("stufe");
    QTest::addColumn<int>("jePunkt");
    QTest::addColumn<Opt>("flaeche");
    QTest::addColumn<bool>("fuss");
    QTest::addColumn<QList<int>>("felder"); // Normbewertung::Feld of each fault
    const int soll = int(Normbewertung::Feld::Soll), max = int(Normbewertung::Feld::Max),
              stufe = int(Normbewertung::Feld::Stufe), punkt = int(Normbewertung::Feld::JePunkt),
              flaeche = int(Normbewertung::Feld::Flaeche);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("all fine") << Norm::Sspc << 100.0 << Opt(200) << 1 << 10 << Opt(1e7) << false
                              << QList<int>{};
    QTest::newRow("NDFT 0") << Norm::Iso19840 << 0.0 << Opt() << 3 << 3 << Opt() << false
                            << QList<int>{soll};
    QTest::newRow("NDFT infinite")
        << Norm::ImoPspc << inf << Opt() << 3 << 3 << Opt() << false << QList<int>{soll};
    QTest::newRow("NDFT NaN") << Norm::ImoPspc << nan << Opt() << 3 << 3 << Opt() << false
                              << QList<int>{soll};
    QTest::newRow("max 0") << Norm::Iso19840 << 100.0 << Opt(0) << 3 << 3 << Opt() << false
                           << QList<int>{max};
    QTest::newRow("max NaN") << Norm::Sspc << 100.0 << Opt(nan) << 3 << 3 << Opt() << false
                             << QList<int>{max};
    // A maximum equal to the NDFT is accepted; 99.99 is refused.
    QTest::newRow("max at NDFT") << Norm::ImoPspc << 100.0 << Opt(100) << 3 << 3 << Opt() << false
                                 << QList<int>{};
    QTest::newRow("max below NDFT")
        << Norm::ImoPspc << 100.0 << Opt(99.99) << 3 << 3 << Opt() << false << QList<int>{max};
    // Levels 1 to 5 pass, while 0 and 6 are refused. Readings per spot pass from 3 to 10, while 2
    // and 11 are refused.
    QTest::newRow("level 0") << Norm::Sspc << 100.0 << Opt() << 0 << 3 << Opt() << false
                             << QList<int>{stufe};
    QTest::newRow("level 6") << Norm::Sspc << 100.0 << Opt() << 6 << 3 << Opt() << false
                             << QList<int>{stufe};
    QTest::newRow("2 a spot") << Norm::Sspc << 100.0 << Opt() << 5 << 2 << Opt() << false
                              << QList<int>{punkt};
    QTest::newRow("11 a spot") << Norm::Sspc << 100.0 << Opt() << 3 << 11 << Opt() << false
                               << QList<int>{punkt};
    QTest::newRow("level and spot of ISO unchecked")
        << Norm::Iso19840 << 100.0 << Opt() << 9 << 1 << Opt() << false << QList<int>{};
    QTest::newRow("area 0") << Norm::Iso19840 << 100.0 << Opt() << 3 << 3 << Opt(0) << false
                            << QList<int>{flaeche};
    // The area limit is 1e7 m². In ft², the rows accept 107639104 and refuse 107639105, which lie
    // on either side of the same area.
    QTest::newRow("area just above 10 000 000 m2")
        << Norm::Sspc << 100.0 << Opt() << 3 << 3 << Opt(10000000.01) << false
        << QList<int>{flaeche};
    QTest::newRow("area 1e23") << Norm::Iso19840 << 100.0 << Opt() << 3 << 3 << Opt(1e23) << false
                               << QList<int>{flaeche};
    QTest::newRow("area 107639104 ft2")
        << Norm::Sspc << 100.0 << Opt() << 3 << 3 << Opt(107639104) << true << QList<int>{};
    QTest::newRow("area 107639105 ft2")
        << Norm::Sspc << 100.0 << Opt() << 3 << 3 << Opt(107639105) << true << QList<int>{flaeche};
    QTest::newRow("area of IMO unchecked")
        << Norm::ImoPspc << 100.0 << Opt() << 3 << 3 << Opt(1e23) << false << QList<int>{};
    QTest::newRow("several") << Norm::Sspc << -1.0 << Opt(-1) << 7 << 20 << Opt(-5) << false
                             << QList<int>{soll, max, stufe, punkt, flaeche};
}

// Fifty readings of 150 µm are evaluated. The fault list is taken from the inputs stored in the
// result, the verdict must exist exactly when that list is empty, and `e.eingabefehler` must name
// the first fault.
void tst_Normbewertung::eingabefehler()
{
    QFETCH(Norm, norm);
    QFETCH(double, soll);
    QFETCH(Opt, max);
    QFETCH(int, stufe);
    QFETCH(int, jePunkt);
    QFETCH(Opt, flaeche);
    QFETCH(bool, fuss);
    QFETCH(QList<int>, felder);
    Normbewertung::Eingaben in{norm, soll, max, 0};
    in.stufe = stufe;
    in.jePunkt = jePunkt;
    in.flaeche = flaeche;
    in.flaecheEinheit =
        fuss ? Normbewertung::Flaecheneinheit::Ft2 : Normbewertung::Flaecheneinheit::M2;
    const auto e =
        Normbewertung::bewerten(QList<double>(50, 150), QStringLiteral("µm"), in, Opt(), Opt());
    QList<int> f;
    for (const auto &fehler : Normbewertung::eingabefehler(e.eingaben, QStringLiteral("µm")))
        f << int(fehler.feld);
    QCOMPARE(f, felder);
    QCOMPARE(e.bewertet, felder.isEmpty());
    QCOMPARE(e.eingabefehler.has_value(), !felder.isEmpty());
    if (!felder.isEmpty())
        QCOMPARE(int(e.eingabefehler->feld), felder.first());
    // `mindestanzahl` must give a count only for ISO 19840 and SSPC-PA 2 and only for an accepted
    // area. An area beyond the range therefore never reaches the sampling arithmetic.
    if (flaeche)
        QCOMPARE(Normbewertung::mindestanzahl(in, *flaeche, in.flaecheEinheit).has_value(),
                 norm != Norm::ImoPspc && !felder.contains(int(Normbewertung::Feld::Flaeche)));
}

// Lower-case "iso19840", upper-case "IMO" and "sspc" map to their norms, while an unknown name
// yields an empty optional.
void tst_Normbewertung::kurznamen()
{
    QCOMPARE(Normbewertung::ausKurzname(QStringLiteral("iso19840")), Norm::Iso19840);
    QCOMPARE(Normbewertung::ausKurzname(QStringLiteral("IMO")), Norm::ImoPspc);
    QCOMPARE(Normbewertung::ausKurzname(QStringLiteral("sspc")), Norm::Sspc);
    QVERIFY(!Normbewertung::ausKurzname(QStringLiteral("din")));
}

// Generates `main` for this test class without creating an application object.
QTEST_APPLESS_MAIN(tst_Normbewertung)
#include "tst_Normbewertung.moc"
