/*
 * Tests Normbewertung::bewerten against hand-computed reading series for ISO 19840, IMO PSPC and
 * SSPC-PA 2. For each series they check every criterion's value, limit, text and pass flag, how
 * readings group into spots and areas, the notes, warnings and reasons, and the text that zeilen,
 * punkteTabelle and gruppenZeilen build from a result. Helpers in the anonymous namespace build a
 * series from (count, value) groups and pull spot or area means out of a result. Each data-driven
 * slot pairs an X_data function that adds named, typed columns with a slot X that fetches them
 * with QFETCH, so the names and types on both sides must match.
 */
#include "Normbewertung.h"

#include <QTest>

using Norm = Normbewertung::Norm;
using Opt = std::optional<double>;

// These declarations let Norm and optional<double> be used as QTest columns and in QFETCH; without
// them addColumn<Norm> and addColumn<Opt> would not compile.
Q_DECLARE_METATYPE(Normbewertung::Norm)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
// Expands the groups in the order given, so {{9, 110}, {1, 85}} gives nine readings of 110
// followed by one of 85. A group with a count of zero or less adds nothing because its inner loop
// never runs.
QList<double> reihe(std::initializer_list<std::pair<int, double>> gruppen)
{
    QList<double> w;
    for (const auto &[anzahl, wert] : gruppen)
        for (int i = 0; i < anzahl; ++i)
            w.append(wert);
    return w;
}

// Leaves the two trailing optional arguments empty and defaults the unit to µm, so most rows only
// need to give the series and the Eingaben.
Normbewertung::Ergebnis bewerten(const QList<double> &w, Normbewertung::Eingaben in,
                                 const QString &einheit = QStringLiteral("µm"))
{
    return Normbewertung::bewerten(w, einheit, in, Opt(), Opt());
}

// Returns the spot means in the order of e.messpunkte, including any spot that lies in an
// incomplete area.
QList<double> punktMittel(const Normbewertung::Ergebnis &e)
{
    QList<double> m;
    for (const auto &p : e.messpunkte)
        m << p.mittel;
    return m;
}

// By default returns only complete areas, which are the ones that get judged. Passing true also
// returns the incomplete last area, so a test can check that it still gets a mean.
QList<double> flaechenMittel(const Normbewertung::Ergebnis &e, bool auchUnvollstaendige = false)
{
    QList<double> m;
    for (const auto &f : e.flaechen)
        if (f.vollstaendig || auchUnvollstaendige)
            m << f.mittel;
    return m;
}
} // namespace

// The criteria worked out by hand, at and just beyond each limit, and what the record names
// beside the verdict: every spot and area, the readings each limit names.
class tst_Normkriterien : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each X_data slot below fills rows, and QTest runs the matching slot X once per row.
    void kriterien_data();
    void kriterien();
    void sspcGruppen();
    void sspcStufen_data();
    void sspcStufen();
    void sspcJePunkt();
    void punkteUndFlaechen();
    void gruppen_data();
    void gruppen();
    void wortlaut_data();
    void wortlaut();
};

// figuren and erfuellt run parallel to e.kriterien, with one entry per criterion in the order the
// evaluation lists them. ISO gives four criteria, IMO gives two, and SSPC gives four, or two
// without a maximum.
void tst_Normkriterien::kriterien_data()
{
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<double>("soll");
    QTest::addColumn<Opt>("max");
    QTest::addColumn<double>("rauheit");
    QTest::addColumn<QList<double>>("figuren");
    QTest::addColumn<QList<bool>>("erfuellt");

    // ISO 19840, NDFT 100: mean, smallest, share from 80 % to under 100 %, largest.
    // The band rule is strict: fewer than 20 % of the readings from 80 % to under NDFT.
    QTest::newRow("iso 10 % in the band")
        << Norm::Iso19840 << reihe({{9, 110}, {1, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{107.5, 85, 10, 110} << QList<bool>{true, true, true, true};
    // Two of ten readings, 20 %, lie in the band, and the band criterion fails because it demands
    // fewer than 20 %. The mean is (8 × 110 + 2 × 85) / 10 = 105.
    QTest::newRow("iso 20 % in the band")
        << Norm::Iso19840 << reihe({{8, 110}, {2, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105, 85, 20, 110} << QList<bool>{true, true, false, true};
    // Checks the strict band limit with a larger count. 19 of 100 passes, and the mean is (81 ×
    // 110 + 19 × 85) / 100 = 105.25.
    QTest::newRow("iso 19 of 100 in the band")
        << Norm::Iso19840 << reihe({{81, 110}, {19, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105.25, 85, 19, 110} << QList<bool>{true, true, true, true};
    // 20 of 100 fails like 2 of 10, so the limit is a share and does not depend on the count. The
    // mean is (8800 + 1700) / 100 = 105.
    QTest::newRow("iso 20 of 100 in the band")
        << Norm::Iso19840 << reihe({{80, 110}, {20, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105, 85, 20, 110} << QList<bool>{true, true, false, true};
    // With three of ten in the band the mean is (770 + 255) / 10 = 102.5, and only the band
    // criterion fails.
    QTest::newRow("iso 30 % in the band")
        << Norm::Iso19840 << reihe({{7, 110}, {3, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{102.5, 85, 30, 110} << QList<bool>{true, true, false, true};
    // (9 × 101.25 + 88.75) / 10 is exactly 100, so the mean criterion passes at equality.
    QTest::newRow("iso mean at NDFT")
        << Norm::Iso19840 << reihe({{9, 101.25}, {1, 88.75}}) << 100.0 << Opt() << 0.0
        << QList<double>{100, 88.75, 10, 101.25} << QList<bool>{true, true, true, true};
    // (911.16 + 88.75) / 10 = 99.991 lies just under NDFT, so the mean criterion fails.
    QTest::newRow("iso mean below NDFT")
        << Norm::Iso19840 << reihe({{9, 101.24}, {1, 88.75}}) << 100.0 << Opt() << 0.0
        << QList<double>{99.991, 88.75, 10, 101.24} << QList<bool>{false, true, true, true};
    // The lowest NDFT within the scope of the standard.
    QTest::newRow("iso NDFT 40") << Norm::Iso19840 << reihe({{10, 45}}) << 40.0 << Opt() << 0.0
                                 << QList<double>{45, 45, 0, 45}
                                 << QList<bool>{true, true, true, true};
    // 80 % of NDFT itself is in the band and passes; 100 % is no longer in the band.
    QTest::newRow("iso reading at 80 %")
        << Norm::Iso19840 << reihe({{9, 120}, {1, 80}}) << 100.0 << Opt() << 0.0
        << QList<double>{116, 80, 10, 120} << QList<bool>{true, true, true, true};
    // 79.9 lies under 80 %, so the smallest reading fails. It also falls outside the band, so the
    // band share is 0. The mean is (1080 + 79.9) / 10 = 115.99.
    QTest::newRow("iso reading below 80 %")
        << Norm::Iso19840 << reihe({{9, 120}, {1, 79.9}}) << 100.0 << Opt() << 0.0
        << QList<double>{115.99, 79.9, 0, 120} << QList<bool>{true, false, true, true};
    // A reading equal to NDFT is not in the band, so the share is 0 even though every reading sits
    // on NDFT.
    QTest::newRow("iso readings at NDFT out of the band")
        << Norm::Iso19840 << reihe({{10, 100}}) << 100.0 << Opt() << 0.0
        << QList<double>{100, 100, 0, 100} << QList<bool>{true, true, true, true};
    // With no maximum given, 3 × NDFT = 300 is the upper limit and a reading of exactly 300
    // passes. The mean is (900 + 300) / 10 = 120.
    QTest::newRow("iso at 3 x NDFT")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 300}}) << 100.0 << Opt() << 0.0
        << QList<double>{120, 100, 0, 300} << QList<bool>{true, true, true, true};
    // 300.1 exceeds 3 × NDFT. The mean is (900 + 300.1) / 10 = 120.01.
    QTest::newRow("iso beyond 3 x NDFT")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 300.1}}) << 100.0 << Opt() << 0.0
        << QList<double>{120.01, 100, 0, 300.1} << QList<bool>{true, true, true, false};
    // A given maximum of 250 becomes the upper limit, and a reading of exactly 250 passes.
    QTest::newRow("iso at the given max")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 250}}) << 100.0 << Opt(250) << 0.0
        << QList<double>{115, 100, 0, 250} << QList<bool>{true, true, true, true};
    // 250.1 fails although it lies under 3 × NDFT, so a given maximum replaces the 3 × NDFT limit
    // rather than adding to it.
    QTest::newRow("iso beyond the given max")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 250.1}}) << 100.0 << Opt(250) << 0.0
        << QList<double>{115.01, 100, 0, 250.1} << QList<bool>{true, true, true, false};
    // The correction comes off every reading before any criterion.
    QTest::newRow("iso medium profile at NDFT")
        << Norm::Iso19840 << reihe({{10, 125}}) << 100.0 << Opt() << 25.0
        << QList<double>{100, 100, 0, 100} << QList<bool>{true, true, true, true};
    // After subtracting 25, every reading is 99.9. All of them lie in the band, so the share is
    // 100 %, and both the mean and the band criterion fail.
    QTest::newRow("iso medium profile below NDFT")
        << Norm::Iso19840 << reihe({{10, 124.9}}) << 100.0 << Opt() << 25.0
        << QList<double>{99.9, 99.9, 100, 99.9} << QList<bool>{false, true, false, true};
    // The row is run in mils (see the data-tag check in kriterien). The 40 µm correction is taken
    // off as 40 / 25.4 mils, which gives about 3.425 per reading. That lies above NDFT 3 and so
    // outside the band of 2.4 to under 3.
    QTest::newRow("iso coarse profile in mils")
        << Norm::Iso19840 << reihe({{2, 5}}) << 3.0 << Opt() << 40.0
        << QList<double>{5 - 40 / 25.4, 5 - 40 / 25.4, 0, 5 - 40 / 25.4}
        << QList<bool>{true, true, true, true};

    // IMO PSPC 90/10, NDFT 100: share at or above NDFT, smallest.
    QTest::newRow("imo 90 % and one at 90 %")
        << Norm::ImoPspc << reihe({{9, 100}, {1, 90}}) << 100.0 << Opt() << 0.0
        << QList<double>{90, 90} << QList<bool>{true, true};
    // 89 is under 90 % of NDFT, so the smallest reading fails while the 90 % share at or above
    // NDFT still passes.
    QTest::newRow("imo one at 89 %")
        << Norm::ImoPspc << reihe({{9, 100}, {1, 89}}) << 100.0 << Opt() << 0.0
        << QList<double>{90, 89} << QList<bool>{true, false};
    // Only 8 of 10 readings reach NDFT, so the share fails. The smallest reading, 95, passes the
    // 90 % limit.
    QTest::newRow("imo 80 %") << Norm::ImoPspc << reihe({{8, 100}, {2, 95}}) << 100.0 << Opt()
                              << 0.0 << QList<double>{80, 95} << QList<bool>{false, true};
    // 18 of 20 gives 90 %, which passes at equality.
    QTest::newRow("imo 90 % of 20")
        << Norm::ImoPspc << reihe({{18, 101}, {2, 95}}) << 100.0 << Opt() << 0.0
        << QList<double>{90, 95} << QList<bool>{true, true};
    // 17 of 20 gives 85 %, which fails.
    QTest::newRow("imo 85 % of 20")
        << Norm::ImoPspc << reihe({{17, 101}, {3, 95}}) << 100.0 << Opt() << 0.0
        << QList<double>{85, 95} << QList<bool>{false, true};

    // SSPC-PA 2, minimum 100, maximum 200: smallest spot, largest spot, smallest area, largest
    // area.
    QTest::newRow("sspc spot at 80 %")
        << Norm::Sspc << (QList<double>{70, 80, 90} + reihe({{12, 110}})) << 100.0 << Opt(200)
        << 0.0 << QList<double>{80, 110, 104, 104} << QList<bool>{true, true, true, true};
    // The first spot is (70 + 80 + 89.7) / 3 = 79.9, under 80 % of the minimum. The area is (79.9
    // + 4 × 110) / 5 = 103.98.
    QTest::newRow("sspc spot below 80 %")
        << Norm::Sspc << (QList<double>{70, 80, 89.7} + reihe({{12, 110}})) << 100.0 << Opt(200)
        << 0.0 << QList<double>{79.9, 110, 103.98, 103.98} << QList<bool>{false, true, true, true};
    // Without a stufe, these rows expect spot limits of 80 % of the minimum and 120 % of the
    // maximum, so a spot of 240 passes. The area is (240 + 4 × 150) / 5 = 168.
    QTest::newRow("sspc spot at 120 %")
        << Norm::Sspc << reihe({{3, 240}, {12, 150}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{150, 240, 168, 168} << QList<bool>{true, true, true, true};
    // The spot of 240.3 exceeds 240, and the area is (240.3 + 600) / 5 = 168.06, which still
    // passes.
    QTest::newRow("sspc spot beyond 120 %")
        << Norm::Sspc << reihe({{3, 240.3}, {12, 150}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{150, 240.3, 168.06, 168.06} << QList<bool>{true, false, true, true};
    // The spots are 80 and four of 105, so the area is (80 + 420) / 5 = 100 and passes at
    // equality.
    QTest::newRow("sspc area at the minimum")
        << Norm::Sspc << (QList<double>{70, 80, 90} + reihe({{12, 105}})) << 100.0 << Opt(200)
        << 0.0 << QList<double>{80, 105, 100, 100} << QList<bool>{true, true, true, true};
    // A spot of 99.9 passes its 80 % limit, but the area of 99.9 fails the minimum.
    QTest::newRow("sspc area below the minimum")
        << Norm::Sspc << reihe({{15, 99.9}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{99.9, 99.9, 99.9, 99.9} << QList<bool>{true, true, false, true};
    // Both the spot and the area at exactly 200 pass.
    QTest::newRow("sspc area at the maximum")
        << Norm::Sspc << reihe({{15, 200}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{200, 200, 200, 200} << QList<bool>{true, true, true, true};
    // 200.3 stays within the spot limit of 240 but fails the area maximum.
    QTest::newRow("sspc area above the maximum")
        << Norm::Sspc << reihe({{15, 200.3}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{200.3, 200.3, 200.3, 200.3} << QList<bool>{true, true, true, false};
    // Without a maximum, only the two lower criteria remain, so figuren and erfuellt hold two
    // entries each.
    QTest::newRow("sspc without maximum")
        << Norm::Sspc << reihe({{15, 1000}}) << 100.0 << Opt() << 0.0 << QList<double>{1000, 1000}
        << QList<bool>{true, true};
}

// The restriction levels: the spot limits of each level, at and beyond each limit. Minimum
// 100, maximum 200; 15 readings in 5 spots, one area. Criteria: smallest spot, largest spot
// (not at level 5), smallest area, largest area.
void tst_Normkriterien::sspcStufen_data()
{
    QTest::addColumn<int>("stufe");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<QStringList>("texte");
    QTest::addColumn<QList<double>>("grenzen");
    QTest::addColumn<QList<bool>>("erfuellt");

    // At level 1 the spot limits are the area limits themselves. Later lists name the percentages
    // that widen the spot limits at levels 2, 4 and 5.
    const QStringList streng{"Jeder Messpunkt ≥ Mindestdicke", "Jeder Messpunkt ≤ Höchstdicke",
                             "Jede Fläche ≥ Mindestdicke", "Jede Fläche ≤ Höchstdicke"};
    const QStringList zwei{"Jeder Messpunkt ≥ Mindestdicke", "Jeder Messpunkt ≤ 120 % Höchstdicke",
                           "Jede Fläche ≥ Mindestdicke", "Jede Fläche ≤ Höchstdicke"};
    const QStringList vier{"Jeder Messpunkt ≥ 80 % Mindestdicke",
                           "Jeder Messpunkt ≤ 150 % Höchstdicke", "Jede Fläche ≥ Mindestdicke",
                           "Jede Fläche ≤ Höchstdicke"};
    const QStringList fuenf{"Jeder Messpunkt ≥ 80 % Mindestdicke", "Jede Fläche ≥ Mindestdicke",
                            "Jede Fläche ≤ Höchstdicke"};
    // One spot of 3 x 100 and four of 3 x 150: area 140.
    QTest::newRow("1 spot at the minimum")
        << 1 << reihe({{3, 100}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{true, true, true, true};
    // The spot of 99.7 fails at level 1, while the area of (99.7 + 600) / 5 = 139.94 passes.
    QTest::newRow("1 spot below the minimum")
        << 1 << reihe({{3, 99.7}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{false, true, true, true};
    QTest::newRow("1 spot at the maximum")
        << 1 << reihe({{3, 200}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{true, true, true, true};
    QTest::newRow("1 spot above the maximum")
        << 1 << reihe({{3, 200.3}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{true, false, true, true};
    // Level 2 keeps the full minimum for spots, so 99.7 still fails there.
    QTest::newRow("2 spot below the minimum")
        << 2 << reihe({{3, 99.7}, {12, 150}}) << zwei << QList<double>{100, 240, 100, 200}
        << QList<bool>{false, true, true, true};
    // At level 2 the upper spot limit becomes 120 % × 200 = 240, and 240 passes at equality.
    QTest::newRow("2 spot at 120 %")
        << 2 << reihe({{3, 240}, {12, 150}}) << zwei << QList<double>{100, 240, 100, 200}
        << QList<bool>{true, true, true, true};
    QTest::newRow("2 spot beyond 120 %")
        << 2 << reihe({{3, 240.3}, {12, 150}}) << zwei << QList<double>{100, 240, 100, 200}
        << QList<bool>{true, false, true, true};
    // At level 4 the lower spot limit is 80 % × 100 = 80 and the upper is 150 % × 200 = 300. The
    // area is (80 + 600) / 5 = 136.
    QTest::newRow("4 spot at 80 %")
        << 4 << reihe({{3, 80}, {12, 150}}) << vier << QList<double>{80, 300, 100, 200}
        << QList<bool>{true, true, true, true};
    // The spot of 300 sits on the level-4 upper limit. The area is (300 + 4 × 100) / 5 = 140.
    QTest::newRow("4 spot at 150 %")
        << 4 << reihe({{3, 300}, {12, 100}}) << vier << QList<double>{80, 300, 100, 200}
        << QList<bool>{true, true, true, true};
    QTest::newRow("4 spot beyond 150 %")
        << 4 << reihe({{3, 300.3}, {12, 100}}) << vier << QList<double>{80, 300, 100, 200}
        << QList<bool>{true, false, true, true};
    // Level 5: no spot is too thick; the area still is.
    QTest::newRow("5 spot far above")
        << 5 << reihe({{3, 500}, {12, 120}}) << fuenf << QList<double>{80, 100, 200}
        << QList<bool>{true, true, true};
    // With spots of 120 the area is (500 + 480) / 5 = 196 and passes. With 127 it becomes (500 +
    // 508) / 5 = 201.6 and fails, although no spot limit applies upward.
    QTest::newRow("5 area above the maximum")
        << 5 << reihe({{3, 500}, {12, 127}}) << fuenf << QList<double>{80, 100, 200}
        << QList<bool>{true, true, false};
}

void tst_Normkriterien::sspcStufen()
{
    QFETCH(int, stufe);
    QFETCH(QList<double>, werte);
    QFETCH(QStringList, texte);
    QFETCH(QList<double>, grenzen);
    QFETCH(QList<bool>, erfuellt);
    // Eingaben is brace-initialised as norm, minimum, maximum and correction. The level is set
    // afterwards as a member.
    Normbewertung::Eingaben in{Norm::Sspc, 100, 200, 0};
    in.stufe = stufe;
    const auto e = Normbewertung::bewerten(werte, QStringLiteral("µm"), in, Opt(), Opt());
    // On failure, the reason from the result is printed so a rejected series is easy to diagnose.
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QStringList t;
    QList<double> g;
    QList<bool> ok;
    for (const auto &k : e.kriterien) {
        t << k.text;
        g << k.grenze;
        ok << k.erfuellt;
    }
    QCOMPARE(t, texte);
    QCOMPARE(g, grenzen);
    QCOMPARE(ok, erfuellt);
    // The second line of the text block is expected to begin with the level and three spaces.
    QVERIFY(Normbewertung::zeilen(e).at(1).startsWith(QStringLiteral("Stufe %1   ").arg(stufe)));
}

// Spots of 4 readings: 20 readings make one area; 19 make none.
void tst_Normkriterien::sspcJePunkt()
{
    // The maximum is left empty, so no upper criteria appear, and spots are set to four readings
    // each.
    Normbewertung::Eingaben in{Norm::Sspc, 100, {}, 0};
    in.jePunkt = 4;
    QList<double> w;
    // Each spot reads 90, 100, 110 and 120 + 4i, so its mean is (420 + 4i) / 4 = 105 + i, giving
    // 105 through 109. Five such spots make one area of 107.
    for (int i = 0; i < 5; ++i)
        w << 90 << 100 << 110 << 120 + i * 4;
    const auto e = Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QCOMPARE(punktMittel(e), (QList<double>{105, 106, 107, 108, 109}));
    QCOMPARE(flaechenMittel(e, true), QList<double>{107});
    QVERIFY(Normbewertung::zeilen(e).at(1).contains(QStringLiteral("4 Messwerte je Messpunkt")));

    // 19 readings give no complete area, so the series is not judged. The reason names the 20
    // readings needed.
    const auto kurz = Normbewertung::bewerten(w.mid(0, 19), QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY(!kurz.bewertet);
    QVERIFY2(kurz.grund.contains(QStringLiteral("5 Messpunkten zu je 4 Messwerten (20 Messwerte), "
                                                "die Messreihe hat 19")),
             qPrintable(kurz.grund));
    // The readings per spot must lie from 3 to 10. Both 2 and 11 are rejected with a reason that
    // names the value.
    in.jePunkt = 2;
    QVERIFY(Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt())
                .grund.contains(QStringLiteral("3 bis 10 Messwerten, nicht 2")));
    in.jePunkt = 11;
    QVERIFY(Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt())
                .grund.contains(QStringLiteral("3 bis 10 Messwerten, nicht 11")));
    // With a valid per-spot count, a level outside 1 to 5 is rejected on its own.
    in.jePunkt = 3;
    in.stufe = 6;
    QVERIFY(Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt())
                .grund.contains(QStringLiteral("Stufen 1 bis 5, nicht 6")));
}

void tst_Normkriterien::kriterien()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(double, soll);
    QFETCH(Opt, max);
    QFETCH(double, rauheit);
    QFETCH(QList<double>, figuren);
    QFETCH(QList<bool>, erfuellt);

    // Only the mils row in kriterien_data needs a unit other than µm, so the unit is picked by
    // data tag instead of adding a column.
    const QString einheit = QTest::currentDataTag() == QByteArray("iso coarse profile in mils")
                                ? QStringLiteral("mils")
                                : QStringLiteral("µm");
    // The braced list is the Eingaben in the order norm, target, maximum and correction.
    const auto e =
        Normbewertung::bewerten(werte, einheit, {norm, soll, max, rauheit}, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QCOMPARE(e.kriterien.size(), erfuellt.size());
    bool alle = true;
    for (qsizetype i = 0; i < erfuellt.size(); ++i) {
        const auto &k = e.kriterien.at(i);
        // Means such as 99.991 are not exact in binary, so values are compared within 1e-9. On
        // failure, the value is printed with 17 significant digits.
        QVERIFY2(qAbs(k.wert - figuren.at(i)) < 1e-9,
                 qPrintable(QStringLiteral("%1: %2").arg(k.text).arg(k.wert, 0, 'g', 17)));
        QVERIFY2(k.erfuellt == erfuellt.at(i), qPrintable(k.text));
        alle = alle && erfuellt.at(i);
    }
    // The overall verdict is expected to be the logical AND of every criterion's flag.
    QCOMPARE(e.erfuellt, alle);
}

void tst_Normkriterien::sspcGruppen()
{
    // 20 readings: six spots and two readings left over; five spots make the first area,
    // the sixth an area of its own. The two low readings belong to no spot.
    QList<double> w;
    // Readings 101 to 118 form spots of 102, 105, 108, 111, 114 and 117. The first five make an
    // area of 540 / 5 = 108.
    for (int i = 1; i <= 18; ++i)
        w.append(100 + i);
    // Readings 19 and 20 are too few for a spot. If they were judged, they would fail every lower
    // limit, so the passing verdict shows they are left out.
    w << 10 << 10;
    const auto e =
        Normbewertung::bewerten(w, QStringLiteral("µm"), {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(e.bewertet);
    QCOMPARE(punktMittel(e), (QList<double>{102, 105, 108, 111, 114, 117}));
    QCOMPARE(flaechenMittel(e), QList<double>{108});
    QCOMPARE(flaechenMittel(e, true), (QList<double>{108, 117}));
    // The one spot beyond the last complete area is expected here.
    QCOMPARE(e.restPunkte, 1);
    QVERIFY(e.erfuellt);
    // The note on the incomplete spot comes first, followed by the note on the incomplete area.
    QCOMPARE(e.hinweise.size(), 2);
    QVERIFY2(e.hinweise.at(0).contains(
                 QStringLiteral("Letzter Messpunkt unvollständig (2 von 3 Messwerten, "
                                "Messwert 19 bis 20)")),
             qPrintable(e.hinweise.at(0)));
    QCOMPARE(e.hinweise.at(1), QStringLiteral("Letzte Fläche unvollständig (1 von 5 Messpunkten): "
                                              "nicht bewertet; bewertet ist die 1 vollständige "
                                              "Fläche."));
    const QString text = Normbewertung::zeilen(e).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Messpunkte: 6   Flächen: 1 (+1 unvollständig)")));
    QVERIFY(text.contains(QStringLiteral("Ergebnis: erfüllt (letzte Fläche unvollständig: 1 von 5 "
                                         "Messpunkten, nicht bewertet)")));
    QVERIFY(text.contains(QStringLiteral("Hinweis: Letzter Messpunkt unvollständig")));

    // One thin spot in the incomplete area fails nothing: only complete areas are judged.
    const auto duenn = Normbewertung::bewerten(reihe({{15, 110}, {3, 50}}), QStringLiteral("µm"),
                                               {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(duenn.bewertet);
    QVERIFY(duenn.erfuellt);
    // The smallest spot is 110, not 50, and only the 15 readings of the complete area count as
    // judged.
    QCOMPARE(duenn.kriterien.first().wert, 110.0);
    QCOMPARE(duenn.beurteilt.size(), 15);
    // The same spot in a complete area fails it: the spot below 80 % of the minimum, and the
    // area's mean (4 × 110 + 50) / 5 below the minimum.
    const auto voll5 = Normbewertung::bewerten(reihe({{12, 110}, {3, 50}}), QStringLiteral("µm"),
                                               {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(voll5.bewertet);
    QCOMPARE(punktMittel(voll5), (QList<double>{110, 110, 110, 110, 50}));
    QCOMPARE(flaechenMittel(voll5), QList<double>{98});
    QCOMPARE(voll5.restPunkte, 0);
    QCOMPARE(voll5.hinweise, QStringList());
    QCOMPARE(voll5.beurteilt.size(), 15);
    QList<double> werte;
    QList<bool> erfuellt;
    for (const Normbewertung::Kriterium &k : voll5.kriterien) {
        werte << k.wert;
        erfuellt << k.erfuellt;
    }
    QCOMPARE(werte, (QList<double>{50, 110, 98, 98}));
    // The smallest spot, 50, is under 80, and the smallest area, 98, is under 100. The two upper
    // criteria pass.
    QCOMPARE(erfuellt, (QList<bool>{false, true, false, true}));
    QVERIFY(!voll5.erfuellt);

    // Complete spots and areas leave no note.
    const auto voll = Normbewertung::bewerten(w.mid(0, 15), QStringLiteral("µm"),
                                              {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(voll.hinweise.isEmpty());
    QCOMPARE(flaechenMittel(voll, true).size(), 1);
}

// SSPC-PA 2, minimum 100, maximum 200, level 3: spots 80 .. 240, areas 100 .. 200.
void tst_Normkriterien::punkteUndFlaechen()
{
    // Area 1: spots of 110, 70 (fails), 110, 110, 110 -> mean 102. Area 2, incomplete: a
    // spot of 110 and one of 50 (fails, not judged); one reading left over.
    const QList<double> w = reihe({{3, 110}, {3, 70}, {9, 110}, {3, 110}, {3, 50}, {1, 300}});
    const auto e = bewerten(w, {Norm::Sspc, 100, 200, 0});
    QVERIFY(e.bewertet);
    // The result fails because spot 2 (70 < 80) lies in a complete area, even though area 1's own
    // mean passes.
    QVERIFY(!e.erfuellt);
    QCOMPARE(e.messpunkte.size(), 7);
    QList<bool> punktOk;
    for (const auto &p : e.messpunkte)
        punktOk << p.erfuellt;
    QCOMPARE(punktOk, (QList<bool>{true, false, true, true, true, true, false}));
    // Spot 7 covers readings 19–21, and the positions are counted from 1.
    QCOMPARE(e.messpunkte.at(6).ersterWert, 19);
    QCOMPARE(e.messpunkte.at(6).letzterWert, 21);
    QCOMPARE(e.flaechen.size(), 2);
    QVERIFY(e.flaechen.at(0).vollstaendig && e.flaechen.at(0).erfuellt);
    QVERIFY(!e.flaechen.at(1).vollstaendig && !e.flaechen.at(1).erfuellt);
    QCOMPARE(e.flaechen.at(1).ersterPunkt, 6);
    QCOMPARE(e.flaechen.at(1).letzterPunkt, 7);

    // The rows are the spots of each area followed by that area's row, giving 9 rows: spots 1–5,
    // area 1, spots 6–7, area 2.
    const Normbewertung::Tabelle t = Normbewertung::punkteTabelle(e);
    QCOMPARE(t.kopf,
             (QStringList{"Messpunkt/Fläche", "Mittel aus", "Mittelwert", "Grenzen", "Ergebnis"}));
    QCOMPARE(t.zeilen.size(), 9);
    // Values and limits appear with a decimal comma and four significant digits, and the result
    // column is a German word.
    QCOMPARE(t.zeilen.at(1), (QStringList{"Messpunkt 2", "Messwerte 4–6", "70,00 µm",
                                          "80,00 … 240,0 µm", "nicht erfüllt"}));
    QCOMPARE(t.zeilen.at(5), (QStringList{"Fläche 1", "Messpunkte 1–5", "102,0 µm",
                                          "100,0 … 200,0 µm", "erfüllt"}));
    QCOMPARE(t.zeilen.at(8), (QStringList{"Fläche 2 (unvollständig)", "Messpunkte 6–7", "80,00 µm",
                                          "100,0 … 200,0 µm", "nicht bewertet"}));
    // The flags run parallel to the rows. The incomplete area's row is nullopt because it is not
    // judged, while its own failing spot is still marked false.
    QCOMPARE(t.erfuellt, (QList<std::optional<bool>>{true, false, true, true, true, true, true,
                                                     false, std::nullopt}));
    // A failing spot in the incomplete area raises a warning instead of failing the result.
    QCOMPARE(e.warnungen, QStringList{"Messpunkt 7 der unvollständigen letzten Fläche liegt "
                                      "außerhalb der Grenzen der Messpunkte; die Fläche ist "
                                      "nicht bewertet."});
    // The text block carries the table in columns.
    const QStringList z = Normbewertung::zeilen(e);
    const qsizetype kopf = z.indexOf(QStringLiteral(
        "Messpunkt/Fläche           Mittel aus        Mittelwert   Grenzen            Ergebnis"));
    QVERIFY2(kopf > 0, qPrintable(z.join(QLatin1Char('\n'))));
    // The table rows follow the header directly, so kopf + 2 is spot 2.
    QCOMPARE(z.at(kopf + 2), QStringLiteral("Messpunkt 2                Messwerte 4–6     "
                                            "70,00 µm     80,00 … 240,0 µm   nicht erfüllt"));
    QVERIFY(z.contains(QStringLiteral("Messpunkte: 7   Flächen: 1 (+1 unvollständig)")));

    // Two failing spots in the incomplete area, no upper limit without a maximum.
    const auto zwei = bewerten(reihe({{15, 110}, {3, 50}, {3, 60}}), {Norm::Sspc, 100, {}, 0});
    QVERIFY(zwei.erfuellt);
    QCOMPARE(zwei.warnungen.first(), QStringLiteral("Messpunkte 6, 7 der unvollständigen letzten "
                                                    "Fläche liegen außerhalb der Grenzen der "
                                                    "Messpunkte; die Fläche ist nicht bewertet."));
    // Without a maximum, the spot limit column shows only the lower bound.
    QCOMPARE(Normbewertung::punkteTabelle(zwei).zeilen.first().at(3), QStringLiteral("≥ 80,00 µm"));
    // ISO 19840 has no spots.
    QVERIFY(Normbewertung::punkteTabelle(bewerten(reihe({{10, 110}}), {Norm::Iso19840, 100, {}, 0}))
                .zeilen.isEmpty());
}

void tst_Normkriterien::gruppen_data()
{
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<Opt>("max");
    QTest::addColumn<double>("rauheit");
    QTest::addColumn<QStringList>("zeilen");
    // NDFT 100: below 80, from 80 to under 100, above 300.
    QTest::newRow("iso") << Norm::Iso19840
                         << QList<double>{110, 79.99, 80, 99.99, 100, 300.01, 75, 70, 60, 110}
                         << Opt() << 0.0
                         << QStringList{"Messwerte unter 80 % NDFT (< 80,00 µm): 2, 7–9",
                                        "Messwerte von 80 % bis unter 100 % NDFT: 3, 4",
                                        "Messwerte über 3 × NDFT (> 300,0 µm): 6"};
    // Less 25 µm: 105 -> 80 is in the band, 104.9 -> 79.9 below.
    QTest::newRow("iso less roughness")
        << Norm::Iso19840 << QList<double>{125, 105, 104.9, 130} << Opt(150.0) << 25.0
        << QStringList{"Messwerte unter 80 % NDFT (< 80,00 µm): 3",
                       "Messwerte von 80 % bis unter 100 % NDFT: 2",
                       "Messwerte über max. DFT (> 150,0 µm): keine"};
    // 99.99, 90 and 89.99 are under NDFT, which gives 2–4. Only 89.99 is under 90, which gives 4.
    QTest::newRow("imo") << Norm::ImoPspc << QList<double>{100, 99.99, 90, 89.99, 101} << Opt()
                         << 0.0
                         << QStringList{"Messwerte unter NDFT (< 100,0 µm): 2–4",
                                        "Messwerte unter 90 % NDFT (< 90,00 µm): 4"};
    // 250 equals the maximum and is not listed. 250.01 and 251 are listed as 3, 4.
    QTest::newRow("imo with maximum")
        << Norm::ImoPspc << QList<double>{100, 250, 250.01, 251} << Opt(250.0) << 0.0
        << QStringList{"Messwerte unter NDFT (< 100,0 µm): keine",
                       "Messwerte unter 90 % NDFT (< 90,00 µm): keine",
                       "Messwerte über der Höchstschichtdicke (> 250,0 µm): 3, 4"};
}

void tst_Normkriterien::gruppen()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(Opt, max);
    QFETCH(double, rauheit);
    QFETCH(QStringList, zeilen);
    const auto e = bewerten(werte, {norm, 100, max, rauheit});
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QCOMPARE(Normbewertung::gruppenZeilen(e), zeilen);
    // In the text block after the criteria, before the verdict.
    const QStringList z = Normbewertung::zeilen(e);
    // The first group line is expected right after three leading lines and one line per criterion.
    QCOMPARE(z.indexOf(zeilen.first()), 3 + e.kriterien.size());
}

// The notes and criteria as an inspector reads them: singular and plural, one reading not
// named as a range, one pair of brackets.
void tst_Normkriterien::wortlaut_data()
{
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<Opt>("max");
    QTest::addColumn<double>("rauheit");
    QTest::addColumn<QString>("text"); // a note, criterion or reason of the result
    // 16 readings give five spots and one left over, so a single reading is named without a range.
    QTest::newRow("one reading left over")
        << Norm::Sspc << reihe({{16, 110}}) << Opt(200.0) << 0.0
        << "Letzter Messpunkt unvollständig (1 von 3 Messwerten, Messwert 16): nicht bewertet.";
    QTest::newRow("two readings left over")
        << Norm::Sspc << reihe({{17, 110}}) << Opt(200.0) << 0.0
        << "Letzter Messpunkt unvollständig (2 von 3 Messwerten, Messwert 16 bis 17): nicht "
           "bewertet.";
    QTest::newRow("one complete area")
        << Norm::Sspc << reihe({{18, 110}}) << Opt(200.0) << 0.0
        << "Letzte Fläche unvollständig (1 von 5 Messpunkten): nicht bewertet; bewertet ist die "
           "1 vollständige Fläche.";
    // 36 readings give 12 spots, which is two complete areas plus two spots.
    QTest::newRow("two complete areas")
        << Norm::Sspc << reihe({{36, 110}}) << Opt(200.0) << 0.0
        << "Letzte Fläche unvollständig (2 von 5 Messpunkten): nicht bewertet; bewertet sind die "
           "2 vollständigen Flächen.";
    QTest::newRow("iso maximum without input")
        << Norm::Iso19840 << reihe({{10, 110}}) << Opt() << 0.0 << "Jeder Messwert ≤ 3 × NDFT";
    QTest::newRow("iso maximum given")
        << Norm::Iso19840 << reihe({{10, 110}}) << Opt(250.0) << 0.0 << "Jeder Messwert ≤ max. DFT";
    QTest::newRow("imo maximum given") << Norm::ImoPspc << reihe({{10, 110}}) << Opt(250.0) << 0.0
                                       << "Jeder Messwert ≤ Höchstschichtdicke (Herstellerangabe)";
    QTest::newRow("one reading below the roughness")
        << Norm::Iso19840 << QList<double>{130, 20, 130} << Opt() << 25.0
        << "Messwert 2 liegt unter der Rauheitskorrektur: der korrigierte Wert ist kleiner als 0.";
    QTest::newRow("readings below the roughness")
        << Norm::Iso19840 << QList<double>{24.9, 130, 10} << Opt() << 25.0
        << "Messwerte 1, 3 liegen unter der Rauheitskorrektur: die korrigierten Werte sind "
           "kleiner als 0.";
    // 25 µm shown in mils is 25 / 25.4 ≈ 0.98, printed with a decimal comma.
    QTest::newRow("roughness in mils")
        << Norm::Iso19840 << QList<double>{5, 5} << Opt() << 25.0
        << "Alle Messwerte um die Rauheitskorrektur 0,98 mils (25 µm) vermindert.";
    // A maximum under NDFT produces its own message, which the row expects somewhere in the
    // result's texts.
    QTest::newRow("maximum below NDFT")
        << Norm::Iso19840 << reihe({{10, 110}}) << Opt(99.0) << 0.0
        << "Die Höchstschichtdicke (99,00 µm) ist kleiner als die NDFT (100,0 µm).";
}

void tst_Normkriterien::wortlaut()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(Opt, max);
    QFETCH(double, rauheit);
    QFETCH(QString, text);
    const QString einheit = QTest::currentDataTag() == QByteArray("roughness in mils")
                                ? QStringLiteral("mils")
                                : QStringLiteral("µm");
    // In mils the target becomes 2 so the readings of 5 stay within range. Otherwise it is 100.
    Normbewertung::Eingaben in{norm, einheit == QLatin1String("mils") ? 2.0 : 100.0, max, rauheit};
    const auto e = bewerten(werte, in, einheit);
    // Notes, warnings, the reason and every criterion text are pooled, so a row only needs its
    // text to appear in one of them.
    QStringList texte = e.hinweise + e.warnungen + QStringList{e.grund};
    for (const auto &k : e.kriterien)
        texte << k.text;
    QVERIFY2(texte.contains(text), qPrintable(texte.join(QLatin1Char('\n'))));
}

// No application object is created. The moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_Normkriterien)
#include "tst_Normkriterien.moc"
