#include "Kommandozeilenbericht.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Normbewertung.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QFile>
#include <QTest>

using Norm = Normbewertung::Norm;
using Opt = std::optional<double>;

Q_DECLARE_METATYPE(Normbewertung::Norm)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
using Gruppen = std::initializer_list<std::pair<int, const char *>>;

// Readings as a gauge's memory dump sends them: "  1:    4.98 mils FE", decimal point.
QString geraet(Gruppen gruppen, const char *einheit)
{
    QStringList z;
    for (const auto &[anzahl, wert] : gruppen)
        for (int i = 0; i < anzahl; ++i)
            z << QStringLiteral("%1:%2 %3 FE")
                     .arg(z.size() + 1, 3)
                     .arg(QString::fromLatin1(wert), 8)
                     .arg(QString::fromUtf8(einheit));
    return z.join(QStringLiteral("\r\n"));
}

// A .mes file as the program saves it: header block, "1: 4,98 mils  FE" with a decimal
// comma; "unit_mm" first for a series kept in millimetres.
QString datei(Gruppen gruppen, const char *einheit)
{
    const bool mm = qstrcmp(einheit, "mm") == 0;
    QString t = (mm ? QStringLiteral("unit_mm\r\n") : QString()) +
                QStringLiteral("Kunde  :Werft\r\nTitel  :Ballasttank\r\nLos-Nr.:\r\nPrüfer :\r\n"
                               "Datum  :01.02.2026\r\nFirma  :\r\nMin.Toleranz:\r\n"
                               "Max.Toleranz:\r\n\r\n\r\n\r\n\r\n\r\n");
    int n = 0;
    for (const auto &[anzahl, wert] : gruppen)
        for (int i = 0; i < anzahl; ++i)
            t += QStringLiteral("%1: %2 %3  FE\r\n")
                     .arg(++n)
                     .arg(QString::fromLatin1(wert).replace(QLatin1Char('.'), QLatin1Char(',')),
                          QString::fromUtf8(einheit));
    return t + QStringLiteral("\r\n");
}
} // namespace

// Verdicts worked out by hand from series texts in mils, µm and millimetres, at, one step of
// the gauge's resolution below and one above every limit. The texts go through the line
// parser, the value list and the file reader to the verdict: what the gauge sent is judged.
class tst_NormbewertungReihen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grenzen_data();
    void grenzen();
};

void tst_NormbewertungReihen::grenzen_data()
{
    QTest::addColumn<QString>("text"); // gauge lines, or a .mes file when it has a header
    QTest::addColumn<Norm>("norm");
    QTest::addColumn<double>("soll");
    QTest::addColumn<Opt>("max");
    QTest::addColumn<double>("rauheit");       // ISO 19840, µm
    QTest::addColumn<int>("stufe");            // SSPC-PA 2, 3 readings a spot
    QTest::addColumn<QList<bool>>("erfuellt"); // per criterion; empty: no verdict
    QTest::addColumn<QString>("figur");        // "k: figure limit" of criterion k, or empty

    const auto iso = [](const char *name, const QString &text, double soll, Opt max, double rauheit,
                        QList<bool> ok, const QString &figur = QString()) {
        QTest::newRow(name) << text << Norm::Iso19840 << soll << max << rauheit << 3 << ok << figur;
    };
    const auto imo = [](const char *name, const QString &text, double soll, Opt max, QList<bool> ok,
                        const QString &figur = QString()) {
        QTest::newRow(name) << text << Norm::ImoPspc << soll << max << 0.0 << 3 << ok << figur;
    };
    const auto sspc = [](const char *name, const QString &text, double min, Opt max, int stufe,
                         QList<bool> ok, const QString &figur = QString()) {
        QTest::newRow(name) << text << Norm::Sspc << min << max << 0.0 << stufe << ok << figur;
    };
    const QList<bool> alle4{true, true, true, true};

    // ---- ISO 19840 in mils, NDFT 4: mean >= 4, each >= 3.2, band [3.2, 4) < 20 %, each <= 12.
    iso("iso mils mean at NDFT", geraet({{10, "4.00"}}, "mils"), 4, {}, 0, alle4);
    // (9 x 4 + 3.99) / 10 = 3.999 < 4; 3.99 is 1 of 10 in the band.
    iso("iso mils mean below", geraet({{9, "4.00"}, {1, "3.99"}}, "mils"), 4, {}, 0,
        {false, true, true, true}, "0: 3,999 mils ≥ 4,00 mils");
    iso("iso mils mean above", datei({{9, "4.00"}, {1, "4.01"}}, "mils"), 4, {}, 0, alle4);
    // Mean (9 x 4.5 + 3.2) / 10 = 4.37; 3.20 = 80 % is in the band, 10 %.
    iso("iso mils reading at 80 %", geraet({{9, "4.50"}, {1, "3.20"}}, "mils"), 4, {}, 0, alle4);
    iso("iso mils reading below 80 %", datei({{9, "4.50"}, {1, "3.19"}}, "mils"), 4, {}, 0,
        {true, false, true, true}, "1: 3,19 mils ≥ 3,20 mils");
    iso("iso mils reading above 80 %", geraet({{9, "4.50"}, {1, "3.21"}}, "mils"), 4, {}, 0, alle4);
    // 2 of 10 at 3.99 in the band: 20 %, not below it; at 4.00 they are out of the band.
    iso("iso mils 2 of 10 below NDFT", geraet({{8, "4.50"}, {2, "3.99"}}, "mils"), 4, {}, 0,
        {true, true, false, true});
    iso("iso mils 2 of 10 at NDFT", datei({{8, "4.50"}, {2, "4.00"}}, "mils"), 4, {}, 0, alle4);
    // 3 x NDFT = 12; mean (9 x 4.5 + 12.01) / 10 = 5.251.
    iso("iso mils at 3 x NDFT", geraet({{9, "4.50"}, {1, "12.00"}}, "mils"), 4, {}, 0, alle4);
    iso("iso mils above 3 x NDFT", datei({{9, "4.50"}, {1, "12.01"}}, "mils"), 4, {}, 0,
        {true, true, true, false}, "3: 12,01 mils ≤ 12,00 mils");
    iso("iso mils at max. DFT", geraet({{9, "4.50"}, {1, "7.25"}}, "mils"), 4, 7.25, 0, alle4);
    iso("iso mils above max. DFT", geraet({{9, "4.50"}, {1, "7.26"}}, "mils"), 4, 7.25, 0,
        {true, true, true, false}, "3: 7,26 mils ≤ 7,25 mils");
    // Roughness 25 µm = 0.984252 mils: 4.98 - 0.984252 = 3.995748 < 4, all ten in the band;
    // 4.99 gives 4.005748.
    iso("iso mils roughness below", geraet({{10, "4.98"}}, "mils"), 4, {}, 25,
        {false, true, false, true}, "0: 3,996 mils ≥ 4,00 mils");
    iso("iso mils roughness above", datei({{10, "4.99"}}, "mils"), 4, {}, 25, alle4);
    // 80 % less the roughness: 3.2 + 0.984252 = 4.184252; mean (9 x 5.5 + r) / 10 - 0.98.
    iso("iso mils roughness 80 % below", geraet({{9, "5.50"}, {1, "4.18"}}, "mils"), 4, {}, 25,
        {true, false, true, true});
    iso("iso mils roughness 80 % above", geraet({{9, "5.50"}, {1, "4.19"}}, "mils"), 4, {}, 25,
        alle4);
    // Scope: 40 µm = 1.5748 mils. 1.575 mils is within it, 1.57 below.
    iso("iso mils scope at 1.575", geraet({{10, "1.58"}}, "mils"), 1.575, {}, 0, alle4,
        "0: 1,58 mils ≥ 1,575 mils");
    iso("iso mils scope below", geraet({{10, "1.58"}}, "mils"), 1.57, {}, 0, {});

    // ---- ISO 19840 in µm, NDFT 100, resolution 0.1 µm.
    iso("iso µm mean at NDFT", geraet({{10, "100.0"}}, "µm"), 100, {}, 0, alle4);
    // (9 x 100 + 99.9) / 10 = 99.99.
    iso("iso µm mean below", datei({{9, "100.0"}, {1, "99.9"}}, "µm"), 100, {}, 0,
        {false, true, true, true}, "0: 99,99 µm ≥ 100,0 µm");
    iso("iso µm reading at 80 %", geraet({{9, "110.0"}, {1, "80.0"}}, "µm"), 100, {}, 0, alle4);
    iso("iso µm reading below 80 %", geraet({{9, "110.0"}, {1, "79.9"}}, "µm"), 100, {}, 0,
        {true, false, true, true});
    iso("iso µm above 3 x NDFT", datei({{9, "100.0"}, {1, "300.1"}}, "µm"), 100, {}, 0,
        {true, true, true, false});
    // Roughness 25 µm: 125.0 - 25 = 100 at NDFT; 124.9 - 25 = 99.9 below, all in the band.
    iso("iso µm roughness at NDFT", geraet({{10, "125.0"}}, "µm"), 100, {}, 25, alle4);
    iso("iso µm roughness below", geraet({{10, "124.9"}}, "µm"), 100, {}, 25,
        {false, true, false, true});
    iso("iso µm scope at 40", geraet({{10, "45.0"}}, "µm"), 40, {}, 0, alle4);
    iso("iso µm scope below 40", geraet({{10, "45.0"}}, "µm"), 39.9, {}, 0, {});

    // ---- ISO 19840 in a series kept in mm, NDFT 0.40 mm (400 µm); 80 % = 0.32.
    iso("iso mm mean at NDFT", datei({{10, "0.40"}}, "mm"), 0.4, {}, 0, alle4);
    iso("iso mm mean below", datei({{9, "0.40"}, {1, "0.39"}}, "mm"), 0.4, {}, 0,
        {false, true, true, true}, "0: 0,399 mm ≥ 0,40 mm");
    iso("iso mm reading below 80 %", datei({{9, "0.50"}, {1, "0.31"}}, "mm"), 0.4, {}, 0,
        {true, false, true, true});

    // ---- IMO PSPC in mils, NDFT 12.6: >= 90 % at or above 12.6, each >= 11.34.
    imo("imo mils all at NDFT", geraet({{10, "12.60"}}, "mils"), 12.6, {}, {true, true});
    // Ten of 12.55: none reaches 12.6.
    imo("imo mils all below NDFT", geraet({{10, "12.55"}}, "mils"), 12.6, {}, {false, true},
        "0: 0,0 % (0 von 10) ≥ 90 %");
    imo("imo mils all above NDFT", datei({{10, "12.61"}}, "mils"), 12.6, {}, {true, true});
    // 9 of 10 at NDFT, 12.00 >= 11.34: 90 %; 8 of 10: 80 %.
    imo("imo mils 90 % at NDFT", geraet({{9, "12.60"}, {1, "12.00"}}, "mils"), 12.6, {},
        {true, true});
    imo("imo mils 80 % at NDFT", geraet({{8, "12.60"}, {2, "12.59"}}, "mils"), 12.6, {},
        {false, true});
    // 11.34 = 0.9 x 12.6 exactly.
    imo("imo mils reading at 90 %", geraet({{9, "13.00"}, {1, "11.34"}}, "mils"), 12.6, {},
        {true, true}, "1: 11,34 mils ≥ 11,34 mils");
    imo("imo mils reading below 90 %", datei({{9, "13.00"}, {1, "11.33"}}, "mils"), 12.6, {},
        {true, false}, "1: 11,33 mils ≥ 11,34 mils");
    imo("imo mils reading above 90 %", geraet({{9, "13.00"}, {1, "11.35"}}, "mils"), 12.6, {},
        {true, true});
    // The manufacturer's maximum, 20 mils.
    imo("imo mils at the maximum", geraet({{9, "13.00"}, {1, "20.00"}}, "mils"), 12.6, 20.0,
        {true, true, true});
    imo("imo mils above the maximum", datei({{9, "13.00"}, {1, "20.01"}}, "mils"), 12.6, 20.0,
        {true, true, false}, "2: 20,01 mils ≤ 20,00 mils");

    // ---- IMO PSPC in µm: NDFT 177.8 µm (7 mils), 90 % = 160.02 µm. A reading of 160.0
    // fails, and the limit says by how much.
    imo("imo µm below 160,02", geraet({{9, "180.0"}, {1, "160.0"}}, "µm"), 177.8, {}, {true, false},
        "1: 160,0 µm ≥ 160,02 µm");
    imo("imo µm above 160,02", geraet({{9, "180.0"}, {1, "160.1"}}, "µm"), 177.8, {}, {true, true},
        "1: 160,1 µm ≥ 160,02 µm");

    // ---- IMO PSPC in a series kept in mm, NDFT 0.40 mm, 90 % = 0.36 mm.
    imo("imo mm all at NDFT", datei({{10, "0.40"}}, "mm"), 0.4, {}, {true, true});
    imo("imo mm 0.35 below NDFT", datei({{10, "0.35"}}, "mm"), 0.4, {}, {false, false},
        "1: 0,35 mm ≥ 0,36 mm");
    imo("imo mm reading at 90 %", datei({{9, "0.40"}, {1, "0.36"}}, "mm"), 0.4, {}, {true, true});
    imo("imo mm reading below 90 %", datei({{9, "0.40"}, {1, "0.35"}}, "mm"), 0.4, {},
        {true, false});

    // ---- SSPC-PA 2 in mils, minimum 8, maximum 12, level 3: spots 6.4 .. 14.4, areas
    // 8 .. 12. One spot as given, four of 3 x 9.00 (area 36/5 + spot/5).
    sspc("sspc mils spot at 80 %",
         geraet({{1, "6.30"}, {1, "6.40"}, {1, "6.50"}, {12, "9.00"}}, "mils"), 8, 12.0, 3, alle4);
    // (6.3 + 6.37 + 6.5) / 3 = 6.39 < 6.4; area (6.39 + 36) / 5 = 8.478.
    sspc("sspc mils spot below 80 %",
         geraet({{1, "6.30"}, {1, "6.37"}, {1, "6.50"}, {12, "9.00"}}, "mils"), 8, 12.0, 3,
         {false, true, true, true}, "0: 6,39 mils ≥ 6,40 mils");
    sspc("sspc mils spot above 80 %",
         datei({{1, "6.30"}, {1, "6.41"}, {1, "6.50"}, {12, "9.00"}}, "mils"), 8, 12.0, 3, alle4);
    // 14.4 = 120 % of 12; (14.3 + 14.41 + 14.5) / 3 = 14.4033.
    sspc("sspc mils spot at 120 %",
         geraet({{1, "14.30"}, {1, "14.40"}, {1, "14.50"}, {12, "9.00"}}, "mils"), 8, 12.0, 3,
         alle4);
    sspc("sspc mils spot above 120 %",
         geraet({{1, "14.30"}, {1, "14.41"}, {1, "14.50"}, {12, "9.00"}}, "mils"), 8, 12.0, 3,
         {true, false, true, true});
    // One area: (14 x 8 + 7.99) / 15 = 7.99933 < 8; (14 x 12 + 12.01) / 15 = 12.00067 > 12.
    sspc("sspc mils area at the minimum", geraet({{15, "8.00"}}, "mils"), 8, 12.0, 3, alle4);
    sspc("sspc mils area below the minimum", datei({{14, "8.00"}, {1, "7.99"}}, "mils"), 8, 12.0, 3,
         {true, true, false, true});
    sspc("sspc mils area at the maximum", geraet({{15, "12.00"}}, "mils"), 8, 12.0, 3, alle4);
    sspc("sspc mils area above the maximum", geraet({{14, "12.00"}, {1, "12.01"}}, "mils"), 8, 12.0,
         3, {true, true, true, false}, "3: 12,001 mils ≤ 12,00 mils");
    // Level 1: spots 8 .. 12; a spot of 3 x 7.99 fails, of 3 x 8.00 passes.
    sspc("sspc mils level 1 spot at the minimum", geraet({{3, "8.00"}, {12, "9.00"}}, "mils"), 8,
         12.0, 1, alle4);
    sspc("sspc mils level 1 spot below", geraet({{3, "7.99"}, {12, "9.00"}}, "mils"), 8, 12.0, 1,
         {false, true, true, true});
    // Level 4: spots up to 150 % = 18; area (18.01 + 4 x 8.5) / 5 = 10.402.
    sspc("sspc mils level 4 spot at 150 %", geraet({{3, "18.00"}, {12, "8.50"}}, "mils"), 8, 12.0,
         4, alle4);
    sspc("sspc mils level 4 spot above 150 %", geraet({{3, "18.01"}, {12, "8.50"}}, "mils"), 8,
         12.0, 4, {true, false, true, true});
    // Level 5: no upper spot limit; area (30 + 4 x 7) / 5 = 11.6.
    sspc("sspc mils level 5 spot far above", geraet({{3, "30.00"}, {12, "7.00"}}, "mils"), 8, 12.0,
         5, {true, true, true});
    // A thin spot in the incomplete last area leaves the verdict to the complete one.
    sspc("sspc mils thin spot in an incomplete area", geraet({{15, "9.00"}, {3, "5.00"}}, "mils"),
         8, 12.0, 3, alle4);

    // ---- SSPC-PA 2 in µm, minimum 100, maximum 200: spot 80 = (70 + 80 + 90) / 3.
    sspc("sspc µm spot at 80 %",
         geraet({{1, "70.0"}, {1, "80.0"}, {1, "90.0"}, {12, "110.0"}}, "µm"), 100, 200.0, 3,
         alle4);
    sspc("sspc µm spot below 80 %",
         datei({{1, "70.0"}, {1, "79.9"}, {1, "90.0"}, {12, "110.0"}}, "µm"), 100, 200.0, 3,
         {false, true, true, true});

    // ---- SSPC-PA 2 in a series kept in mm, minimum 0.40, maximum 0.60: spots from 0.32.
    sspc("sspc mm spot at 80 %", datei({{1, "0.31"}, {1, "0.32"}, {1, "0.33"}, {12, "0.45"}}, "mm"),
         0.4, 0.6, 3, alle4);
    sspc("sspc mm spot below 80 %",
         datei({{1, "0.31"}, {1, "0.31"}, {1, "0.33"}, {12, "0.45"}}, "mm"), 0.4, 0.6, 3,
         {false, true, true, true});
}

void tst_NormbewertungReihen::grenzen()
{
    QFETCH(QString, text);
    QFETCH(Norm, norm);
    QFETCH(double, soll);
    QFETCH(Opt, max);
    QFETCH(double, rauheit);
    QFETCH(int, stufe);
    QFETCH(QList<bool>, erfuellt);
    QFETCH(QString, figur);

    TestHome home;
    Programmzustand z;
    if (text.contains(QStringLiteral("Kunde  :"))) {
        const QString pfad = home.file(QStringLiteral("reihe.mes"));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Win1252::encode(text));
        f.close();
        const auto bericht = Kommandozeilenbericht::erstellen(pfad);
        QCOMPARE(bericht.exitCode, 0);
        z = bericht.zustand;
    } else {
        RecordingShell shell;
        ScriptedDialogService dialoge;
        MemoryClipboard clipboard;
        Messreihe reihe(z, shell, dialoge, clipboard, nullptr);
        reihe.Reset_Statistic();
        reihe.zeilenAuswerten(text.split(QStringLiteral("\r\n")));
    }
    Normbewertung::Eingaben in{norm, soll, max, rauheit};
    in.stufe = stufe;
    const auto e = Normbewertung::bewerten(z, in);
    QCOMPARE(e.bewertet, !erfuellt.isEmpty());
    if (!e.bewertet)
        return;
    QList<bool> ok;
    for (const auto &k : e.kriterien)
        ok << k.erfuellt;
    QCOMPARE(ok, erfuellt);
    QCOMPARE(e.erfuellt, !erfuellt.contains(false));
    if (!figur.isEmpty()) {
        const int k = figur.section(QStringLiteral(": "), 0, 0).toInt();
        QCOMPARE(e.kriterien.at(k).wertText + QLatin1Char(' ') + e.kriterien.at(k).grenzeText,
                 figur.section(QStringLiteral(": "), 1));
    }
}

QTEST_GUILESS_MAIN(tst_NormbewertungReihen)
#include "tst_NormbewertungReihen.moc"
