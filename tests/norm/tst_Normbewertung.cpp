#include "Normbewertung.h"
#include "Numbers.h"

#include <QTest>

#include <limits>

using Norm = Normbewertung::Norm;
using Opt = std::optional<double>;

Q_DECLARE_METATYPE(Normbewertung::Norm)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
QList<double> reihe(std::initializer_list<std::pair<int, double>> gruppen)
{
    QList<double> w;
    for (const auto &[anzahl, wert] : gruppen)
        for (int i = 0; i < anzahl; ++i)
            w.append(wert);
    return w;
}

QList<double> punktMittel(const Normbewertung::Ergebnis &e)
{
    QList<double> m;
    for (const auto &p : e.messpunkte)
        m << p.mittel;
    return m;
}

QList<double> flaechenMittel(const Normbewertung::Ergebnis &e, bool auchUnvollstaendige = false)
{
    QList<double> m;
    for (const auto &f : e.flaechen)
        if (f.vollstaendig || auchUnvollstaendige)
            m << f.mittel;
    return m;
}
} // namespace

// The verdicts worked out by hand, each limit once at and once just beyond it.
class tst_Normbewertung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kriterien_data();
    void kriterien();
    void sspcGruppen();
    void sspcStufen_data();
    void sspcStufen();
    void sspcJePunkt();
    void isoUmfangUndStichprobe_data();
    void isoUmfangUndStichprobe();
    void grenzfiguren_data();
    void grenzfiguren();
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

void tst_Normbewertung::kriterien_data()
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
    QTest::newRow("iso 20 % in the band")
        << Norm::Iso19840 << reihe({{8, 110}, {2, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105, 85, 20, 110} << QList<bool>{true, true, false, true};
    QTest::newRow("iso 19 of 100 in the band")
        << Norm::Iso19840 << reihe({{81, 110}, {19, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105.25, 85, 19, 110} << QList<bool>{true, true, true, true};
    QTest::newRow("iso 20 of 100 in the band")
        << Norm::Iso19840 << reihe({{80, 110}, {20, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105, 85, 20, 110} << QList<bool>{true, true, false, true};
    QTest::newRow("iso 30 % in the band")
        << Norm::Iso19840 << reihe({{7, 110}, {3, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{102.5, 85, 30, 110} << QList<bool>{true, true, false, true};
    QTest::newRow("iso mean at NDFT")
        << Norm::Iso19840 << reihe({{9, 101.25}, {1, 88.75}}) << 100.0 << Opt() << 0.0
        << QList<double>{100, 88.75, 10, 101.25} << QList<bool>{true, true, true, true};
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
    QTest::newRow("iso reading below 80 %")
        << Norm::Iso19840 << reihe({{9, 120}, {1, 79.9}}) << 100.0 << Opt() << 0.0
        << QList<double>{115.99, 79.9, 0, 120} << QList<bool>{true, false, true, true};
    QTest::newRow("iso readings at NDFT out of the band")
        << Norm::Iso19840 << reihe({{10, 100}}) << 100.0 << Opt() << 0.0
        << QList<double>{100, 100, 0, 100} << QList<bool>{true, true, true, true};
    QTest::newRow("iso at 3 x NDFT")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 300}}) << 100.0 << Opt() << 0.0
        << QList<double>{120, 100, 0, 300} << QList<bool>{true, true, true, true};
    QTest::newRow("iso beyond 3 x NDFT")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 300.1}}) << 100.0 << Opt() << 0.0
        << QList<double>{120.01, 100, 0, 300.1} << QList<bool>{true, true, true, false};
    QTest::newRow("iso at the given max")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 250}}) << 100.0 << Opt(250) << 0.0
        << QList<double>{115, 100, 0, 250} << QList<bool>{true, true, true, true};
    QTest::newRow("iso beyond the given max")
        << Norm::Iso19840 << reihe({{9, 100}, {1, 250.1}}) << 100.0 << Opt(250) << 0.0
        << QList<double>{115.01, 100, 0, 250.1} << QList<bool>{true, true, true, false};
    // The correction comes off every reading before any criterion.
    QTest::newRow("iso medium profile at NDFT")
        << Norm::Iso19840 << reihe({{10, 125}}) << 100.0 << Opt() << 25.0
        << QList<double>{100, 100, 0, 100} << QList<bool>{true, true, true, true};
    QTest::newRow("iso medium profile below NDFT")
        << Norm::Iso19840 << reihe({{10, 124.9}}) << 100.0 << Opt() << 25.0
        << QList<double>{99.9, 99.9, 100, 99.9} << QList<bool>{false, true, false, true};
    QTest::newRow("iso coarse profile in mils")
        << Norm::Iso19840 << reihe({{2, 5}}) << 3.0 << Opt() << 40.0
        << QList<double>{5 - 40 / 25.4, 5 - 40 / 25.4, 0, 5 - 40 / 25.4}
        << QList<bool>{true, true, true, true};

    // IMO PSPC 90/10, NDFT 100: share at or above NDFT, smallest.
    QTest::newRow("imo 90 % and one at 90 %")
        << Norm::ImoPspc << reihe({{9, 100}, {1, 90}}) << 100.0 << Opt() << 0.0
        << QList<double>{90, 90} << QList<bool>{true, true};
    QTest::newRow("imo one at 89 %")
        << Norm::ImoPspc << reihe({{9, 100}, {1, 89}}) << 100.0 << Opt() << 0.0
        << QList<double>{90, 89} << QList<bool>{true, false};
    QTest::newRow("imo 80 %") << Norm::ImoPspc << reihe({{8, 100}, {2, 95}}) << 100.0 << Opt()
                              << 0.0 << QList<double>{80, 95} << QList<bool>{false, true};
    QTest::newRow("imo 90 % of 20")
        << Norm::ImoPspc << reihe({{18, 101}, {2, 95}}) << 100.0 << Opt() << 0.0
        << QList<double>{90, 95} << QList<bool>{true, true};
    QTest::newRow("imo 85 % of 20")
        << Norm::ImoPspc << reihe({{17, 101}, {3, 95}}) << 100.0 << Opt() << 0.0
        << QList<double>{85, 95} << QList<bool>{false, true};

    // SSPC-PA 2, minimum 100, maximum 200: smallest spot, largest spot, smallest area, largest
    // area.
    QTest::newRow("sspc spot at 80 %")
        << Norm::Sspc << (QList<double>{70, 80, 90} + reihe({{12, 110}})) << 100.0 << Opt(200)
        << 0.0 << QList<double>{80, 110, 104, 104} << QList<bool>{true, true, true, true};
    QTest::newRow("sspc spot below 80 %")
        << Norm::Sspc << (QList<double>{70, 80, 89.7} + reihe({{12, 110}})) << 100.0 << Opt(200)
        << 0.0 << QList<double>{79.9, 110, 103.98, 103.98} << QList<bool>{false, true, true, true};
    QTest::newRow("sspc spot at 120 %")
        << Norm::Sspc << reihe({{3, 240}, {12, 150}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{150, 240, 168, 168} << QList<bool>{true, true, true, true};
    QTest::newRow("sspc spot beyond 120 %")
        << Norm::Sspc << reihe({{3, 240.3}, {12, 150}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{150, 240.3, 168.06, 168.06} << QList<bool>{true, false, true, true};
    QTest::newRow("sspc area at the minimum")
        << Norm::Sspc << (QList<double>{70, 80, 90} + reihe({{12, 105}})) << 100.0 << Opt(200)
        << 0.0 << QList<double>{80, 105, 100, 100} << QList<bool>{true, true, true, true};
    QTest::newRow("sspc area below the minimum")
        << Norm::Sspc << reihe({{15, 99.9}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{99.9, 99.9, 99.9, 99.9} << QList<bool>{true, true, false, true};
    QTest::newRow("sspc area at the maximum")
        << Norm::Sspc << reihe({{15, 200}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{200, 200, 200, 200} << QList<bool>{true, true, true, true};
    QTest::newRow("sspc area above the maximum")
        << Norm::Sspc << reihe({{15, 200.3}}) << 100.0 << Opt(200) << 0.0
        << QList<double>{200.3, 200.3, 200.3, 200.3} << QList<bool>{true, true, true, false};
    QTest::newRow("sspc without maximum")
        << Norm::Sspc << reihe({{15, 1000}}) << 100.0 << Opt() << 0.0 << QList<double>{1000, 1000}
        << QList<bool>{true, true};
}

// The restriction levels: the spot limits of each level, at and beyond each limit. Minimum
// 100, maximum 200; 15 readings in 5 spots, one area. Criteria: smallest spot, largest spot
// (not at level 5), smallest area, largest area.
void tst_Normbewertung::sspcStufen_data()
{
    QTest::addColumn<int>("stufe");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<QStringList>("texte");
    QTest::addColumn<QList<double>>("grenzen");
    QTest::addColumn<QList<bool>>("erfuellt");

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
    QTest::newRow("1 spot below the minimum")
        << 1 << reihe({{3, 99.7}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{false, true, true, true};
    QTest::newRow("1 spot at the maximum")
        << 1 << reihe({{3, 200}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{true, true, true, true};
    QTest::newRow("1 spot above the maximum")
        << 1 << reihe({{3, 200.3}, {12, 150}}) << streng << QList<double>{100, 200, 100, 200}
        << QList<bool>{true, false, true, true};
    QTest::newRow("2 spot below the minimum")
        << 2 << reihe({{3, 99.7}, {12, 150}}) << zwei << QList<double>{100, 240, 100, 200}
        << QList<bool>{false, true, true, true};
    QTest::newRow("2 spot at 120 %")
        << 2 << reihe({{3, 240}, {12, 150}}) << zwei << QList<double>{100, 240, 100, 200}
        << QList<bool>{true, true, true, true};
    QTest::newRow("2 spot beyond 120 %")
        << 2 << reihe({{3, 240.3}, {12, 150}}) << zwei << QList<double>{100, 240, 100, 200}
        << QList<bool>{true, false, true, true};
    QTest::newRow("4 spot at 80 %")
        << 4 << reihe({{3, 80}, {12, 150}}) << vier << QList<double>{80, 300, 100, 200}
        << QList<bool>{true, true, true, true};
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
    QTest::newRow("5 area above the maximum")
        << 5 << reihe({{3, 500}, {12, 127}}) << fuenf << QList<double>{80, 100, 200}
        << QList<bool>{true, true, false};
}

void tst_Normbewertung::sspcStufen()
{
    QFETCH(int, stufe);
    QFETCH(QList<double>, werte);
    QFETCH(QStringList, texte);
    QFETCH(QList<double>, grenzen);
    QFETCH(QList<bool>, erfuellt);
    Normbewertung::Eingaben in{Norm::Sspc, 100, 200, 0};
    in.stufe = stufe;
    const auto e = Normbewertung::bewerten(werte, QStringLiteral("µm"), in, Opt(), Opt());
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
    QVERIFY(Normbewertung::zeilen(e).at(1).startsWith(QStringLiteral("Stufe %1   ").arg(stufe)));
}

// Spots of 4 readings: 20 readings make one area; 19 make none.
void tst_Normbewertung::sspcJePunkt()
{
    Normbewertung::Eingaben in{Norm::Sspc, 100, {}, 0};
    in.jePunkt = 4;
    QList<double> w;
    for (int i = 0; i < 5; ++i)
        w << 90 << 100 << 110 << 120 + i * 4;
    const auto e = Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QCOMPARE(punktMittel(e), (QList<double>{105, 106, 107, 108, 109}));
    QCOMPARE(flaechenMittel(e, true), QList<double>{107});
    QVERIFY(Normbewertung::zeilen(e).at(1).contains(QStringLiteral("4 Messwerte je Messpunkt")));

    const auto kurz = Normbewertung::bewerten(w.mid(0, 19), QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY(!kurz.bewertet);
    QVERIFY2(kurz.grund.contains(QStringLiteral("5 Messpunkten zu je 4 Messwerten (20 Messwerte), "
                                                "die Messreihe hat 19")),
             qPrintable(kurz.grund));
    in.jePunkt = 2;
    QVERIFY(Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt())
                .grund.contains(QStringLiteral("3 bis 10 Messwerten, nicht 2")));
    in.jePunkt = 11;
    QVERIFY(Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt())
                .grund.contains(QStringLiteral("3 bis 10 Messwerten, nicht 11")));
    in.jePunkt = 3;
    in.stufe = 6;
    QVERIFY(Normbewertung::bewerten(w, QStringLiteral("µm"), in, Opt(), Opt())
                .grund.contains(QStringLiteral("Stufen 1 bis 5, nicht 6")));
}

void tst_Normbewertung::kriterien()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(double, soll);
    QFETCH(Opt, max);
    QFETCH(double, rauheit);
    QFETCH(QList<double>, figuren);
    QFETCH(QList<bool>, erfuellt);

    const QString einheit = QTest::currentDataTag() == QByteArray("iso coarse profile in mils")
                                ? QStringLiteral("mils")
                                : QStringLiteral("µm");
    const auto e =
        Normbewertung::bewerten(werte, einheit, {norm, soll, max, rauheit}, Opt(), Opt());
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    QCOMPARE(e.kriterien.size(), erfuellt.size());
    bool alle = true;
    for (qsizetype i = 0; i < erfuellt.size(); ++i) {
        const auto &k = e.kriterien.at(i);
        QVERIFY2(qAbs(k.wert - figuren.at(i)) < 1e-9,
                 qPrintable(QStringLiteral("%1: %2").arg(k.text).arg(k.wert, 0, 'g', 17)));
        QVERIFY2(k.erfuellt == erfuellt.at(i), qPrintable(k.text));
        alle = alle && erfuellt.at(i);
    }
    QCOMPARE(e.erfuellt, alle);
}

void tst_Normbewertung::sspcGruppen()
{
    // 20 readings: six spots and two readings left over; five spots make the first area,
    // the sixth an area of its own. The two low readings belong to no spot.
    QList<double> w;
    for (int i = 1; i <= 18; ++i)
        w.append(100 + i);
    w << 10 << 10;
    const auto e =
        Normbewertung::bewerten(w, QStringLiteral("µm"), {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(e.bewertet);
    QCOMPARE(punktMittel(e), (QList<double>{102, 105, 108, 111, 114, 117}));
    QCOMPARE(flaechenMittel(e), QList<double>{108});
    QCOMPARE(flaechenMittel(e, true), (QList<double>{108, 117}));
    QCOMPARE(e.restPunkte, 1);
    QVERIFY(e.erfuellt);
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

    // One thin spot in the incomplete area fails nothing: only complete areas are judged.
    const auto duenn = Normbewertung::bewerten(reihe({{15, 110}, {3, 50}}), QStringLiteral("µm"),
                                               {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(duenn.bewertet);
    QVERIFY(duenn.erfuellt);
    QCOMPARE(duenn.kriterien.first().wert, 110.0);
    QCOMPARE(duenn.beurteilt.size(), 15);
    // The same spot in a complete area fails it.
    const auto voll5 = Normbewertung::bewerten(reihe({{12, 110}, {3, 50}}), QStringLiteral("µm"),
                                               {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(!voll5.erfuellt);
    QVERIFY(text.contains(QStringLiteral("Hinweis: Letzter Messpunkt unvollständig")));

    // Complete spots and areas leave no note.
    const auto voll = Normbewertung::bewerten(w.mid(0, 15), QStringLiteral("µm"),
                                              {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(voll.hinweise.isEmpty());
    QCOMPARE(flaechenMittel(voll, true).size(), 1);
}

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
    QTest::newRow("two-sided") << w << Opt(4) << Opt(22) << Opt(1.5) << Opt(1.0) << Opt() << Opt()
                               << QList<qint64>{0, 3, 0};
    QTest::newRow("two-sided narrow") << w << Opt(9) << Opt(11) << Opt(1.0 / 6) << Opt(1.0 / 6)
                                      << Opt() << Opt() << QList<qint64>{1, 1, 1};
    QTest::newRow("lower only") << w << Opt(4) << Opt() << Opt() << Opt() << Opt(1.0) << Opt()
                                << QList<qint64>{0, 3, 0};
    QTest::newRow("upper only") << w << Opt() << Opt(22) << Opt() << Opt() << Opt() << Opt(2.0)
                                << QList<qint64>{0, 3, 0};
    QTest::newRow("none") << w << Opt() << Opt() << Opt() << Opt() << Opt() << Opt()
                          << QList<qint64>{0, 3, 0};
    // A value on a tolerance is inside, as the tolerance mark has it.
    QTest::newRow("on the tolerances") << w << Opt(8) << Opt(12) << Opt(1.0 / 3) << Opt(1.0 / 3)
                                       << Opt() << Opt() << QList<qint64>{0, 3, 0};
}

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
    const auto gleich = [](const Opt &a, const Opt &b) {
        return a.has_value() == b.has_value() && (!a || qAbs(*a - *b) < 1e-12);
    };
    QVERIFY(gleich(f.pp, pp));
    QVERIFY(gleich(f.ppk, ppk));
    QVERIFY(gleich(f.ppl, ppl));
    QVERIFY(gleich(f.ppu, ppu));
    QCOMPARE((QList<qint64>{f.unter, f.innerhalb, f.ueber}), zaehlung);
}

void tst_Normbewertung::keineBewertung_data()
{
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<double>("soll");
    QTest::addColumn<QString>("grund");
    QTest::addColumn<bool>("faehigkeit");

    QTest::newRow("no reading") << Norm::Iso19840 << QList<double>{} << QString() << 100.0
                                << "mindestens 2 Messwerte, die Messreihe hat 0" << false;
    QTest::newRow("one reading") << Norm::ImoPspc << QList<double>{120} << "µm" << 100.0
                                 << "mindestens 2 Messwerte, die Messreihe hat 1" << false;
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
    QTest::newRow("minimum 0") << Norm::Sspc << QList<double>{12, 13, 14} << "mm" << 0.0
                               << "Die Mindestschichtdicke muss größer als 0 sein." << true;
    QTest::newRow("sspc two readings") << Norm::Sspc << QList<double>{12, 13} << "µm" << 10.0
                                       << "(15 Messwerte), die Messreihe hat 2" << true;
    QTest::newRow("sspc 14 readings") << Norm::Sspc << QList<double>(14, 12.0) << "µm" << 10.0
                                      << "(15 Messwerte), die Messreihe hat 14" << true;
    QTest::newRow("iso NDFT below 40 µm")
        << Norm::Iso19840 << QList<double>{45, 45} << "µm" << 39.99
        << "ISO 19840 gilt nicht für eine Sollschichtdicke unter 40 µm (hier 39,99 µm)." << true;
    QTest::newRow("iso NDFT below 40 µm in mm")
        << Norm::Iso19840 << QList<double>{0.045, 0.045} << "mm" << 0.039
        << "unter 40 µm (hier 0,039 mm)" << true;
    QTest::newRow("iso NDFT below 40 µm in mils")
        << Norm::Iso19840 << QList<double>{2, 2} << "mils" << 1.5 << "unter 40 µm" << true;
}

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

void tst_Normbewertung::zeilen()
{
    // 8 x 110 and 2 x 85 against NDFT 100, tolerances 80 and 120: mean 105, s = sqrt(1000/9).
    const auto e = Normbewertung::bewerten(reihe({{8, 110}, {2, 85}}), QStringLiteral("µm"),
                                           {Norm::Iso19840, 100, {}, 10}, Opt(80), Opt(120));
    const QStringList z = Normbewertung::zeilen(e);
    const auto zeile = [](const char *text, const char *wert, const char *grenze, bool ok) {
        return QString::fromUtf8(text).leftJustified(40) +
               QString::fromUtf8(wert).leftJustified(22) +
               QString::fromUtf8(grenze).leftJustified(16) +
               (ok ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt"));
    };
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
    QVERIFY(Normbewertung::zeilen(einseitig).contains(QStringLiteral("Ppu: 0,47")));

    // 25 readings: no warning about the indices.
    const auto genug = Normbewertung::bewerten(reihe({{20, 110}, {5, 85}}), QStringLiteral("µm"),
                                               {Norm::ImoPspc, 100, {}, 0}, Opt(80), Opt(120));
    QVERIFY(!Normbewertung::zeilen(genug).join(QString()).contains(QStringLiteral("25 Messwerte")));
}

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
    // US specifications count 100 ft² areas: below 300 ft² one per 100 ft² begun, three up
    // to 1000 ft², then one more per further 1000 ft² begun (12,500 ft²: 3 + 12 = 15).
    QTest::newRow("sspc 200 ft2") << Norm::Sspc << 200.0 << qint64(30) << true;
    QTest::newRow("sspc 101 ft2") << Norm::Sspc << 101.0 << qint64(30) << true;
    QTest::newRow("sspc 299 ft2") << Norm::Sspc << 299.0 << qint64(45) << true;
    QTest::newRow("sspc 1000 ft2") << Norm::Sspc << 1000.0 << qint64(45) << true;
    QTest::newRow("sspc 1001 ft2") << Norm::Sspc << 1001.0 << qint64(60) << true;
    QTest::newRow("sspc 12500 ft2") << Norm::Sspc << 12500.0 << qint64(225) << true;
    // ISO 19840 counts in m²: 10.77 ft² = 1.0006 m².
    QTest::newRow("iso 10.76 ft2") << Norm::Iso19840 << 10.76 << qint64(5) << true;
    QTest::newRow("iso 10.77 ft2") << Norm::Iso19840 << 10.77 << qint64(10) << true;
}

void tst_Normbewertung::isoUmfangUndStichprobe()
{
    QFETCH(Norm, norm);
    QFETCH(double, flaeche);
    QFETCH(qint64, mindestens);
    QFETCH(bool, fuss);
    Normbewertung::Eingaben in{norm, 100, {}, 0};
    in.flaecheEinheit = fuss ? Normbewertung::Flaecheneinheit::Ft2 : Normbewertung::Flaecheneinheit::M2;
    QCOMPARE(Normbewertung::mindestanzahl(in, flaeche, in.flaecheEinheit),
             std::optional<qint64>(mindestens));
    in.flaeche = flaeche;
    // Exactly as many readings as asked: no warning; one fewer (for SSPC-PA 2 one area
    // fewer): a warning, the verdict still given.
    const auto genug = Normbewertung::bewerten(QList<double>(mindestens, 110), QStringLiteral("µm"),
                                               in, Opt(), Opt());
    QVERIFY2(genug.bewertet, qPrintable(genug.grund));
    QVERIFY(genug.warnungen.isEmpty());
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
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<int>("kriterium");
    QTest::addColumn<QString>("wertText");
    QTest::addColumn<bool>("erfuellt");
    // Mean 99,996: two decimals would read "100,00".
    QTest::newRow("iso mean just below")
        << Norm::Iso19840 << (QList<double>{99.992, 100} + QList<double>(3, 100)) << 0
        << "99,998 µm" << false;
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
    QTest::newRow("imo smallest 89,999")
        << Norm::ImoPspc << QList<double>{100, 89.999} << 1 << "89,999 µm" << false;
}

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

// Inputs a standard does not use neither block its verdict nor appear in it.
void tst_Normbewertung::eingabenAndererNormen()
{
    // A roughness and an area typed for ISO 19840, a level and spot size out of range for
    // SSPC-PA 2, then IMO PSPC chosen.
    Normbewertung::Eingaben in{Norm::ImoPspc, 100, {}, 25};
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
    QCOMPARE(e.kriterien.at(1).wert, 110.0); // no roughness correction
    // ISO 19840 takes no level either, but the area it does.
    in.norm = Norm::Iso19840;
    const auto iso =
        Normbewertung::bewerten(QList<double>(10, 110), QStringLiteral("µm"), in, Opt(), Opt());
    QVERIFY(!iso.bewertet);
    QVERIFY(iso.eingabefehler);
    QCOMPARE(iso.eingabefehler->feld, Normbewertung::Feld::Flaeche);
}

// Inputs out of range are refused by field, at and just beyond each bound; nothing beyond
// the range of a count reaches the sampling.
void tst_Normbewertung::eingabefehler_data()
{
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
    QTest::newRow("NDFT infinite") << Norm::ImoPspc << inf << Opt() << 3 << 3 << Opt() << false
                                   << QList<int>{soll};
    QTest::newRow("NDFT NaN") << Norm::ImoPspc << nan << Opt() << 3 << 3 << Opt() << false
                              << QList<int>{soll};
    QTest::newRow("max 0") << Norm::Iso19840 << 100.0 << Opt(0) << 3 << 3 << Opt() << false
                           << QList<int>{max};
    QTest::newRow("max NaN") << Norm::Sspc << 100.0 << Opt(nan) << 3 << 3 << Opt() << false
                             << QList<int>{max};
    QTest::newRow("max at NDFT") << Norm::ImoPspc << 100.0 << Opt(100) << 3 << 3 << Opt() << false
                                 << QList<int>{};
    QTest::newRow("max below NDFT") << Norm::ImoPspc << 100.0 << Opt(99.99) << 3 << 3 << Opt()
                                    << false << QList<int>{max};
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
    QTest::newRow("area just above 10 000 000 m2")
        << Norm::Sspc << 100.0 << Opt() << 3 << 3 << Opt(10000000.01) << false
        << QList<int>{flaeche};
    QTest::newRow("area 1e23") << Norm::Iso19840 << 100.0 << Opt() << 3 << 3 << Opt(1e23) << false
                               << QList<int>{flaeche};
    QTest::newRow("area 107639104 ft2") << Norm::Sspc << 100.0 << Opt() << 3 << 3
                                        << Opt(107639104) << true << QList<int>{};
    QTest::newRow("area 107639105 ft2") << Norm::Sspc << 100.0 << Opt() << 3 << 3
                                        << Opt(107639105) << true << QList<int>{flaeche};
    QTest::newRow("area of IMO unchecked") << Norm::ImoPspc << 100.0 << Opt() << 3 << 3
                                           << Opt(1e23) << false << QList<int>{};
    QTest::newRow("several") << Norm::Sspc << -1.0 << Opt(-1) << 7 << 20 << Opt(-5) << false
                             << QList<int>{soll, max, stufe, punkt, flaeche};
}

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
    in.flaecheEinheit = fuss ? Normbewertung::Flaecheneinheit::Ft2 : Normbewertung::Flaecheneinheit::M2;
    const auto e = Normbewertung::bewerten(QList<double>(50, 150), QStringLiteral("µm"), in, Opt(),
                                           Opt());
    QList<int> f;
    for (const auto &fehler : Normbewertung::eingabefehler(e.eingaben, QStringLiteral("µm")))
        f << int(fehler.feld);
    QCOMPARE(f, felder);
    QCOMPARE(e.bewertet, felder.isEmpty());
    QCOMPARE(e.eingabefehler.has_value(), !felder.isEmpty());
    if (!felder.isEmpty())
        QCOMPARE(int(e.eingabefehler->feld), felder.first());
    if (flaeche)
        QCOMPARE(Normbewertung::mindestanzahl(in, *flaeche, in.flaecheEinheit).has_value(),
                 norm != Norm::ImoPspc && !felder.contains(int(Normbewertung::Feld::Flaeche)));
}

void tst_Normbewertung::kurznamen()
{
    QCOMPARE(Normbewertung::ausKurzname(QStringLiteral("iso19840")), Norm::Iso19840);
    QCOMPARE(Normbewertung::ausKurzname(QStringLiteral("IMO")), Norm::ImoPspc);
    QCOMPARE(Normbewertung::ausKurzname(QStringLiteral("sspc")), Norm::Sspc);
    QVERIFY(!Normbewertung::ausKurzname(QStringLiteral("din")));
}

QTEST_APPLESS_MAIN(tst_Normbewertung)
#include "tst_Normbewertung.moc"
