#include "Normbewertung.h"
#include "Normkriterien.h"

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

Normbewertung::Ergebnis bewerten(const QList<double> &w, Normbewertung::Eingaben in,
                                 const QString &einheit = QStringLiteral("µm"))
{
    return Normbewertung::bewerten(w, einheit, in, Opt(), Opt());
}
} // namespace

// What the record names beside the verdict: every spot and area, the readings each limit
// names, and the limits themselves as they stand.
class tst_Normkriterien : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void punkteUndFlaechen();
    void gruppen_data();
    void gruppen();
    void wortlaut_data();
    void wortlaut();
    void grenzenGenau_data();
    void grenzenGenau();
};

// SSPC-PA 2, minimum 100, maximum 200, level 3: spots 80 .. 240, areas 100 .. 200.
void tst_Normkriterien::punkteUndFlaechen()
{
    // Area 1: spots of 110, 70 (fails), 110, 110, 110 -> mean 102. Area 2, incomplete: a
    // spot of 110 and one of 50 (fails, not judged); one reading left over.
    const QList<double> w =
        reihe({{3, 110}, {3, 70}, {9, 110}, {3, 110}, {3, 50}, {1, 300}});
    const auto e = bewerten(w, {Norm::Sspc, 100, 200, 0});
    QVERIFY(e.bewertet);
    QVERIFY(!e.erfuellt);
    QCOMPARE(e.messpunkte.size(), 7);
    QList<bool> punktOk;
    for (const auto &p : e.messpunkte)
        punktOk << p.erfuellt;
    QCOMPARE(punktOk, (QList<bool>{true, false, true, true, true, true, false}));
    QCOMPARE(e.messpunkte.at(6).ersterWert, 19);
    QCOMPARE(e.messpunkte.at(6).letzterWert, 21);
    QCOMPARE(e.flaechen.size(), 2);
    QVERIFY(e.flaechen.at(0).vollstaendig && e.flaechen.at(0).erfuellt);
    QVERIFY(!e.flaechen.at(1).vollstaendig && !e.flaechen.at(1).erfuellt);
    QCOMPARE(e.flaechen.at(1).ersterPunkt, 6);
    QCOMPARE(e.flaechen.at(1).letzterPunkt, 7);

    const Normbewertung::Tabelle t = Normbewertung::punkteTabelle(e);
    QCOMPARE(t.kopf, (QStringList{"Messpunkt/Fläche", "Mittel aus", "Mittelwert", "Grenzen",
                                  "Ergebnis"}));
    QCOMPARE(t.zeilen.size(), 9);
    QCOMPARE(t.zeilen.at(1), (QStringList{"Messpunkt 2", "Messwerte 4–6", "70,00 µm",
                                          "80,00 … 240,0 µm", "nicht erfüllt"}));
    QCOMPARE(t.zeilen.at(5), (QStringList{"Fläche 1", "Messpunkte 1–5", "102,0 µm",
                                          "100,0 … 200,0 µm", "erfüllt"}));
    QCOMPARE(t.zeilen.at(8), (QStringList{"Fläche 2 (unvollständig)", "Messpunkte 6–7",
                                          "80,00 µm", "100,0 … 200,0 µm", "nicht bewertet"}));
    QCOMPARE(t.erfuellt, (QList<std::optional<bool>>{true, false, true, true, true, true, true,
                                                     false, std::nullopt}));
    QCOMPARE(e.warnungen, QStringList{"Messpunkt 7 der unvollständigen letzten Fläche liegt "
                                      "außerhalb der Grenzen der Messpunkte; die Fläche ist "
                                      "nicht bewertet."});
    // The text block carries the table in columns.
    const QStringList z = Normbewertung::zeilen(e);
    const qsizetype kopf = z.indexOf(QStringLiteral(
        "Messpunkt/Fläche           Mittel aus        Mittelwert   Grenzen            Ergebnis"));
    QVERIFY2(kopf > 0, qPrintable(z.join(QLatin1Char('\n'))));
    QCOMPARE(z.at(kopf + 2), QStringLiteral("Messpunkt 2                Messwerte 4–6     "
                                            "70,00 µm     80,00 … 240,0 µm   nicht erfüllt"));
    QVERIFY(z.contains(QStringLiteral("Messpunkte: 7   Flächen: 1 (+1 unvollständig)")));

    // Two failing spots in the incomplete area, no upper limit without a maximum.
    const auto zwei = bewerten(reihe({{15, 110}, {3, 50}, {3, 60}}), {Norm::Sspc, 100, {}, 0});
    QVERIFY(zwei.erfuellt);
    QCOMPARE(zwei.warnungen.first(), QStringLiteral("Messpunkte 6, 7 der unvollständigen letzten "
                                                    "Fläche liegen außerhalb der Grenzen der "
                                                    "Messpunkte; die Fläche ist nicht bewertet."));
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
    QTest::newRow("iso")
        << Norm::Iso19840 << QList<double>{110, 79.99, 80, 99.99, 100, 300.01, 75, 70, 60, 110}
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
    QTest::newRow("imo") << Norm::ImoPspc << QList<double>{100, 99.99, 90, 89.99, 101} << Opt()
                         << 0.0
                         << QStringList{"Messwerte unter NDFT (< 100,0 µm): 2–4",
                                        "Messwerte unter 90 % NDFT (< 90,00 µm): 4"};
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
    QTest::newRow("two complete areas")
        << Norm::Sspc << reihe({{36, 110}}) << Opt(200.0) << 0.0
        << "Letzte Fläche unvollständig (2 von 5 Messpunkten): nicht bewertet; bewertet sind die "
           "2 vollständigen Flächen.";
    QTest::newRow("iso maximum without input")
        << Norm::Iso19840 << reihe({{10, 110}}) << Opt() << 0.0 << "Jeder Messwert ≤ 3 × NDFT";
    QTest::newRow("iso maximum given")
        << Norm::Iso19840 << reihe({{10, 110}}) << Opt(250.0) << 0.0 << "Jeder Messwert ≤ max. DFT";
    QTest::newRow("imo maximum given")
        << Norm::ImoPspc << reihe({{10, 110}}) << Opt(250.0) << 0.0
        << "Jeder Messwert ≤ Höchstschichtdicke (Herstellerangabe)";
    QTest::newRow("one reading below the roughness")
        << Norm::Iso19840 << QList<double>{130, 20, 130} << Opt() << 25.0
        << "Messwert 2 liegt unter der Rauheitskorrektur: der korrigierte Wert ist kleiner als 0.";
    QTest::newRow("readings below the roughness")
        << Norm::Iso19840 << QList<double>{24.9, 130, 10} << Opt() << 25.0
        << "Messwerte 1, 3 liegen unter der Rauheitskorrektur: die korrigierten Werte sind "
           "kleiner als 0.";
    QTest::newRow("roughness in mils")
        << Norm::Iso19840 << QList<double>{5, 5} << Opt() << 25.0
        << "Alle Messwerte um die Rauheitskorrektur 0,98 mils (25 µm) vermindert.";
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
    Normbewertung::Eingaben in{norm, einheit == QLatin1String("mils") ? 2.0 : 100.0, max, rauheit};
    const auto e = bewerten(werte, in, einheit);
    QStringList texte = e.hinweise + e.warnungen + QStringList{e.grund};
    for (const auto &k : e.kriterien)
        texte << k.text;
    QVERIFY2(texte.contains(text), qPrintable(texte.join(QLatin1Char('\n'))));
}

// A limit stands as it is, never rounded to the figure's decimals: a figure that fails
// never reads like its limit. The inputs line gives the thickness limits as entered.
void tst_Normkriterien::grenzenGenau_data()
{
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<QList<double>>("werte");
    QTest::addColumn<double>("soll");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<int>("kriterium");
    QTest::addColumn<QString>("wertUndGrenze");
    QTest::addColumn<QString>("angaben");
    // 7 mils = 177.8 µm; 90 % = 160.02.
    QTest::newRow("imo 160,0 below 160,02")
        << Norm::ImoPspc << QList<double>{180, 160} << 177.8 << "µm" << 1
        << "160,0 µm ≥ 160,02 µm" << "NDFT: 177,8 µm   Höchstschichtdicke: keine Vorgabe";
    // 80 % of 177.75 = 142.2: 142.19 fails and shows its second decimal; the NDFT as entered.
    QTest::newRow("iso 142,19 below 142,2")
        << Norm::Iso19840 << QList<double>{200, 142.19} << 177.75 << "µm" << 1
        << "142,19 µm ≥ 142,2 µm" << "NDFT: 177,75 µm   max. DFT: 3 × NDFT (keine Vorgabe)   "
                                     "Rauheitskorrektur: 0 µm";
    // 0.9 x 111.12 = 100.008.
    QTest::newRow("imo 100,0 below 100,008")
        << Norm::ImoPspc << QList<double>{120, 100} << 111.12 << "µm" << 1
        << "100,0 µm ≥ 100,008 µm" << "NDFT: 111,12 µm   Höchstschichtdicke: keine Vorgabe";
    // NDFT 1.575 mils as entered; 80 % = 1.26.
    QTest::newRow("iso 1,575 mils")
        << Norm::Iso19840 << QList<double>{1.58, 1.25} << 1.575 << "mils" << 1
        << "1,25 mils ≥ 1,26 mils"
        << "NDFT: 1,575 mils   max. DFT: 3 × NDFT (keine Vorgabe)   Rauheitskorrektur: 0 µm";
    QTest::newRow("imo 11,34 mils at its limit")
        << Norm::ImoPspc << QList<double>{13, 11.34} << 12.6 << "mils" << 1
        << "11,34 mils ≥ 11,34 mils" << "NDFT: 12,60 mils   Höchstschichtdicke: keine Vorgabe";
}

void tst_Normkriterien::grenzenGenau()
{
    QFETCH(Norm, norm);
    QFETCH(QList<double>, werte);
    QFETCH(double, soll);
    QFETCH(QString, einheit);
    QFETCH(int, kriterium);
    QFETCH(QString, wertUndGrenze);
    QFETCH(QString, angaben);
    const auto e = bewerten(werte, {norm, soll, {}, 0}, einheit);
    QVERIFY2(e.bewertet, qPrintable(e.grund));
    const auto &k = e.kriterien.at(kriterium);
    QCOMPARE(k.wertText + QLatin1Char(' ') + k.grenzeText, wertUndGrenze);
    QCOMPARE(Normbewertung::angaben(e.eingaben, einheit), angaben);
    // Figure and limit never read alike when the criterion fails.
    if (!k.erfuellt)
        QVERIFY(k.wertText.section(QLatin1Char(' '), 0, 0) !=
                k.grenzeText.section(QLatin1Char(' '), 1, 1));
}

QTEST_APPLESS_MAIN(tst_Normkriterien)
#include "tst_Normkriterien.moc"
