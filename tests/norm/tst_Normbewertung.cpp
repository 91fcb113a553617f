#include "Normbewertung.h"

#include <QTest>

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
} // namespace

// The verdicts worked out by hand, each limit once at and once just beyond it.
class tst_Normbewertung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kriterien_data();
    void kriterien();
    void sspcGruppen();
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
    QTest::newRow("iso 20 % in the band")
        << Norm::Iso19840 << reihe({{8, 110}, {2, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{105, 85, 20, 110} << QList<bool>{true, true, true, true};
    QTest::newRow("iso 30 % in the band")
        << Norm::Iso19840 << reihe({{7, 110}, {3, 85}}) << 100.0 << Opt() << 0.0
        << QList<double>{102.5, 85, 30, 110} << QList<bool>{true, true, false, true};
    QTest::newRow("iso mean at NDFT")
        << Norm::Iso19840 << reihe({{8, 102.5}, {2, 90}}) << 100.0 << Opt() << 0.0
        << QList<double>{100, 90, 20, 102.5} << QList<bool>{true, true, true, true};
    QTest::newRow("iso mean below NDFT")
        << Norm::Iso19840 << reihe({{8, 102.4}, {2, 90}}) << 100.0 << Opt() << 0.0
        << QList<double>{99.92, 90, 20, 102.4} << QList<bool>{false, true, true, true};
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
    QCOMPARE(e.messpunkte, (QList<double>{102, 105, 108, 111, 114, 117}));
    QCOMPARE(e.flaechen, (QList<double>{108, 117}));
    QVERIFY(e.erfuellt);
    QCOMPARE(e.hinweise.size(), 2);
    QVERIFY2(e.hinweise.at(0).contains(
                 QStringLiteral("Letzter Messpunkt unvollständig (2 von 3 Messwerten, "
                                "Messwert 19 bis 20)")),
             qPrintable(e.hinweise.at(0)));
    QVERIFY2(e.hinweise.at(1).contains(QStringLiteral("Letzte Fläche unvollständig (1 von 5")),
             qPrintable(e.hinweise.at(1)));
    const QString text = Normbewertung::zeilen(e).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Messpunkte: 6   Flächen: 2")));
    QVERIFY(text.contains(QStringLiteral("Hinweis: Letzter Messpunkt unvollständig")));

    // Complete spots and areas leave no note.
    const auto voll = Normbewertung::bewerten(w.mid(0, 15), QStringLiteral("µm"),
                                              {Norm::Sspc, 100, 200, 0}, Opt(), Opt());
    QVERIFY(voll.hinweise.isEmpty());
    QCOMPARE(voll.flaechen.size(), 1);
}

void tst_Normbewertung::faehigkeit_data()
{
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<Opt>("lsl");
    QTest::addColumn<Opt>("usl");
    QTest::addColumn<Opt>("cp");
    QTest::addColumn<Opt>("cpk");
    QTest::addColumn<Opt>("cpl");
    QTest::addColumn<Opt>("cpu");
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
    QFETCH(Opt, cp);
    QFETCH(Opt, cpk);
    QFETCH(Opt, cpl);
    QFETCH(Opt, cpu);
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
    QVERIFY(gleich(f.cp, cp));
    QVERIFY(gleich(f.cpk, cpk));
    QVERIFY(gleich(f.cpl, cpl));
    QVERIFY(gleich(f.cpu, cpu));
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
                                       << "aus 3 Messwerten, die Messreihe hat 2" << true;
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
        QStringLiteral("NDFT: 100,0 µm   max. DFT: 300,0 µm   Rauheitskorrektur: 10 µm"),
        QStringLiteral("Messwerte: 10"),
        zeile("Mittelwert ≥ NDFT", "95,00 µm", "≥ 100,0 µm", false),
        zeile("Jeder Messwert ≥ 80 % NDFT", "75,00 µm", "≥ 80,00 µm", false),
        zeile("Messwerte von 80 % bis unter 100 % NDFT", "0,0 % (0 von 10)", "≤ 20 %", true),
        zeile("Jeder Messwert ≤ max. DFT", "100,0 µm", "≤ 300,0 µm", true),
        QStringLiteral("Hinweis: Alle Messwerte um die Rauheitskorrektur 10,00 µm vermindert."),
        QStringLiteral("Ergebnis: nicht erfüllt"),
        QString(),
        QStringLiteral("Prozessfähigkeit   Tol.<: 80,00 µm   Tol.>: 120,0 µm"),
        QStringLiteral("Cp: 0,63   Cpk: 0,47"),
        QStringLiteral("Variationskoeffizient: 10,04 %"),
        QStringLiteral("Unter Toleranz: 0   Innerhalb: 10   Über Toleranz: 0"),
    };
    QCOMPARE(z, erwartet);

    // One tolerance: the one-sided figure alone.
    const auto einseitig = Normbewertung::bewerten(reihe({{8, 110}, {2, 85}}), QStringLiteral("µm"),
                                                   {Norm::ImoPspc, 100, {}, 0}, Opt(), Opt(120));
    QVERIFY(Normbewertung::zeilen(einseitig).contains(QStringLiteral("Cpu: 0,47")));
}

void tst_Normbewertung::zeilenOhneBewertung()
{
    // Equal readings: no spread, so no Cp; still the counts.
    const auto e = Normbewertung::bewerten({50, 50}, QStringLiteral("mT"),
                                           {Norm::Iso19840, 100, {}, 0}, Opt(40), Opt(60));
    const QStringList z = Normbewertung::zeilen(e);
    QVERIFY(z.contains(QStringLiteral("Cp/Cpk: nicht bestimmbar (Standardabweichung 0)")));
    QVERIFY(z.contains(QStringLiteral("Unter Toleranz: 0   Innerhalb: 2   Über Toleranz: 0")));
    QVERIFY(!z.join(QString()).contains(QStringLiteral("Ergebnis:")));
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
