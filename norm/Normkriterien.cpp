/*
 * Judges a series of readings against the criteria of three coating standards and fills an
 * Ergebnis with criteria, groups of reading numbers, notes and warnings. Each of iso19840, imoPspc
 * and sspc reads its limits from e.eingaben and only appends to the Ergebnis. Every comparison
 * goes through mindestens or hoechstens, which allow a tiny relative tolerance. Each shown figure
 * gets extra decimals until its rounded text lands on the same side of the limit as the exact
 * value.
 */
#include "Normkriterien.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>

using Ergebnis = Normbewertung::Ergebnis;
using Kriterium = Normbewertung::Kriterium;

namespace {
// Tolerance of 1e-9 scaled by the size of the limit, with at least 1e-9 absolute: a limit of 200
// gives 2e-7, a limit of 0.5 gives 1e-9. It absorbs floating error from roughness subtraction or
// unit conversion, so a reading exactly at the limit still passes.
double spiel(double grenze)
{
    return 1e-9 * std::max(1.0, std::fabs(grenze));
}

// An empty list gives 0 instead of the NaN of 0/0.
double mittelwert(const QList<double> &w)
{
    double s = 0;
    for (double x : w)
        s += x;
    return w.isEmpty() ? 0 : s / static_cast<double>(w.size());
}

// Measured values use the rounded display form of zahl; limits use grenzeMitEinheit below.
QString mitEinheit(double x, const QString &einheit)
{
    return Normbewertung::zahl(x) + QLatin1Char(' ') + einheit;
}

// A limit as it stands: exactly, never rounded onto a figure that fails it.
QString grenzeMitEinheit(double x, const QString &einheit)
{
    return Normbewertung::genau(x) + QLatin1Char(' ') + einheit;
}

// Starts at the given decimals and adds one at a time, up to 9, until the formatted text, read
// back, gives the same answer as seiteStimmt expects. Example: 79.996 against a minimum of 80
// fails; if two decimals show "80.00", that text would pass, so three decimals are used and
// "79.996" is shown.
QString stellen(double x, int decimals, const std::function<bool(double)> &seiteStimmt)
{
    QString text = Numbers::format(x, decimals);
    while (decimals < 9 && !seiteStimmt(Numbers::read(text)))
        text = Numbers::format(x, ++decimals);
    return text;
}

// ok is decided on the exact value; the figure is only widened to agree with it, and the limit
// follows "≥ " unrounded.
Kriterium mindestKriterium(const QString &text, double wert, double grenze, const QString &einheit)
{
    const bool ok = Normkriterien::mindestens(wert, grenze);
    const auto haelt = [grenze](double y) { return Normkriterien::mindestens(y, grenze); };
    return {text,
            wert,
            grenze,
            Normkriterien::figur(wert, ok, haelt) + QLatin1Char(' ') + einheit,
            QStringLiteral("≥ ") + grenzeMitEinheit(grenze, einheit),
            ok};
}

// Mirror of mindestKriterium for an upper limit, shown after "≤ ".
Kriterium hoechstKriterium(const QString &text, double wert, double grenze, const QString &einheit)
{
    const bool ok = Normkriterien::hoechstens(wert, grenze);
    const auto haelt = [grenze](double y) { return Normkriterien::hoechstens(y, grenze); };
    return {text,
            wert,
            grenze,
            Normkriterien::figur(wert, ok, haelt) + QLatin1Char(' ') + einheit,
            QStringLiteral("≤ ") + grenzeMitEinheit(grenze, einheit),
            ok};
}

// A share of k in n readings against a limit in %; the verdict itself is taken in whole
// numbers by the caller.
Kriterium anteilKriterium(const QString &text, qint64 k, qint64 n, double grenze,
                          const QString &grenzeText, bool ok,
                          const std::function<bool(double)> &haelt)
{
    // Example: k = 2, n = 10 gives 20.0 %, which fails "< 20". ok comes from the caller's integer
    // test; haelt only steers how many decimals the percentage needs.
    const double p = 100.0 * static_cast<double>(k) / static_cast<double>(n);
    return {text,
            p,
            grenze,
            QStringLiteral("%1 % (%2 von %3)")
                .arg(stellen(p, 1, [&](double y) { return haelt(y) == ok; }))
                .arg(k)
                .arg(n),
            grenzeText,
            ok};
}

// The numbers (from 1) of the values that meet the condition.
QList<qsizetype> nummern(const QList<double> &w, const std::function<bool(double)> &bedingung)
{
    // Positions are counted from 1, so the first reading is number 1.
    QList<qsizetype> n;
    for (qsizetype i = 0; i < w.size(); ++i)
        if (bedingung(w.at(i)))
            n.append(i + 1);
    return n;
}

void stichprobe(Ergebnis &e, qint64 anzahl)
{
    const auto &in = e.eingaben;
    // No area entered means no sample-size check at all.
    if (!in.flaeche)
        return;
    // mindestanzahl may return no value; then no minimum applies and nothing is warned.
    const auto soll = Normbewertung::mindestanzahl(in, *in.flaeche, in.flaecheEinheit);
    const bool fuss = in.flaecheEinheit == Normbewertung::Flaecheneinheit::Ft2;
    // Only adds a warning. The criteria already appended stay as they are.
    if (soll && anzahl < *soll)
        e.warnungen.append(QStringLiteral("Für eine Prüffläche von %1 %2 verlangt %3 mindestens "
                                          "%4 Messwerte; bewertet sind %5. Die Bewertung steht, "
                                          "ist aber nicht durch genug Messwerte belegt.")
                               .arg(Numbers::shortest(*in.flaeche),
                                    fuss ? QStringLiteral("ft²") : QStringLiteral("m²"),
                                    Normbewertung::name(in.norm))
                               .arg(*soll)
                               .arg(anzahl));
}

// "Messwert 7" or "Messwerte 3, 7".
QString benannt(const char *einzahl, const char *mehrzahl, const QList<qsizetype> &n)
{
    QStringList t;
    for (qsizetype i : n)
        t << QString::number(i);
    // One number takes the singular word, several the plural.
    return QString::fromUtf8(n.size() == 1 ? einzahl : mehrzahl) + QLatin1Char(' ') +
           t.join(QStringLiteral(", "));
}

// The spot limits of the restriction levels, as factors of the minimum and the maximum; no
// upper factor: spots are not limited upwards.
struct Stufe {
    // Factor on the minimum thickness; below it a spot fails.
    double unten;
    // Factor on the maximum thickness; empty means no upper spot limit.
    std::optional<double> oben;
};
Stufe stufe(int level)
{
    // Levels 1, 2, 4 and 5 are listed; any other level, 3 included, gets 0.8 and 1.2. Example:
    // level 4 with minimum 100 and maximum 200 allows spots from 80 to 300.
    switch (level) {
    case 1:
        return {1.0, 1.0};
    case 2:
        return {1.0, 1.2};
    case 4:
        return {0.8, 1.5};
    case 5:
        return {0.8, std::nullopt};
    default:
        return {0.8, 1.2};
    }
}

QString anteilText(double faktor, const QString &dicke)
{
    // A factor of exactly 1 shows the bare word; 0.8 shows "80 % Mindestdicke".
    return faktor == 1.0 ? dicke
                         : QStringLiteral("%1 % %2").arg(Numbers::shortest(faktor * 100), dicke);
}
} // namespace

bool Normkriterien::mindestens(double x, double grenze)
{
    // Passes unless x is below the limit by more than spiel.
    return x >= grenze - spiel(grenze);
}

bool Normkriterien::hoechstens(double x, double grenze)
{
    return x <= grenze + spiel(grenze);
}

QString Normkriterien::figur(double x, bool erfuellt, const std::function<bool(double)> &haelt)
{
    // Values from 100 up start with one decimal, smaller ones with two.
    return stellen(x, x >= 100 ? 1 : 2, [&](double y) { return haelt(y) == erfuellt; });
}

double Normkriterien::ausMikrometer(double um, const QString &einheit)
{
    // Any unit other than mm or mils is taken as µm and returned unchanged; 1 mil is 25.4 µm.
    if (einheit == QLatin1String("mm"))
        return um / 1000;
    if (einheit == QLatin1String("mils"))
        return um / 25.4;
    return um;
}

double Normkriterien::inMikrometer(double x, const QString &einheit)
{
    // Inverse of ausMikrometer, with the same fallback to µm.
    if (einheit == QLatin1String("mm"))
        return x * 1000;
    if (einheit == QLatin1String("mils"))
        return x * 25.4;
    return x;
}

void Normkriterien::iso19840(const QList<double> &roh, Ergebnis &e)
{
    const Normbewertung::Eingaben &in = e.eingaben;
    // The roughness is held in µm and converted into the series' unit, then subtracted from every
    // reading. All criteria, groups and the histogram data work on these corrected values.
    const double r = ausMikrometer(in.rauheitUm, e.einheit);
    QList<double> w;
    w.reserve(roh.size());
    for (double x : roh)
        w.append(x - r);
    const double ndft = in.soll;
    // Without an entered maximum the upper limit is 3 × NDFT.
    const double maxDft = in.max.value_or(3 * ndft);
    const auto [kleinster, groesster] = std::minmax_element(w.cbegin(), w.cend());
    // Band from 80 % of NDFT inclusive up to, but excluding, NDFT itself.
    const auto imBand = [ndft](double x) {
        return mindestens(x, 0.8 * ndft) && !mindestens(x, ndft);
    };
    const qint64 band = std::count_if(w.cbegin(), w.cend(), imBand);
    const qint64 n = w.size();
    e.kriterien.append(
        mindestKriterium(QStringLiteral("Mittelwert ≥ NDFT"), mittelwert(w), ndft, e.einheit));
    e.kriterien.append(mindestKriterium(QStringLiteral("Jeder Messwert ≥ 80 % NDFT"), *kleinster,
                                        0.8 * ndft, e.einheit));
    // The standard allows readings from 80 % up to NDFT if they are below 20 % of all
    // readings: 2 of 10 no longer pass. In whole numbers: k * 5 < n.
    e.kriterien.append(anteilKriterium(QStringLiteral("Messwerte von 80 % bis unter 100 % NDFT"),
                                       band, n, 20, QStringLiteral("< 20 %"), band * 5 < n,
                                       [](double p) { return p < 20; }));
    // The criterion and group texts name the maximum after where it came from.
    const QString maxName = in.max ? QStringLiteral("max. DFT") : QStringLiteral("3 × NDFT");
    e.kriterien.append(hoechstKriterium(QStringLiteral("Jeder Messwert ≤ ") + maxName, *groesster,
                                        maxDft, e.einheit));
    // Three groups are built: below 80 %, the tolerated band, and above the maximum.
    e.gruppen.append({QStringLiteral("Messwerte unter 80 % NDFT (< %1)")
                          .arg(grenzeMitEinheit(0.8 * ndft, e.einheit)),
                      nummern(w, [ndft](double x) { return !mindestens(x, 0.8 * ndft); })});
    e.gruppen.append(
        {QStringLiteral("Messwerte von 80 % bis unter 100 % NDFT"), nummern(w, imBand)});
    e.gruppen.append({QStringLiteral("Messwerte über %1 (> %2)")
                          .arg(maxName, grenzeMitEinheit(maxDft, e.einheit)),
                      nummern(w, [maxDft](double x) { return !hoechstens(x, maxDft); })});
    // The notes appear only when a correction was applied. The µm figure is added in brackets when
    // the series is in another unit.
    if (r != 0) {
        const bool inUm = e.einheit == QStringLiteral("µm");
        e.hinweise.append(
            QStringLiteral("Alle Messwerte um die Rauheitskorrektur %1 vermindert.")
                .arg(mitEinheit(r, e.einheit) +
                     (inUm ? QString()
                           : QStringLiteral(" (%1 µm)").arg(Numbers::shortest(in.rauheitUm)))));
        // Corrected readings can fall below 0 when a reading is smaller than the roughness value;
        // they are listed by number.
        const QList<qsizetype> negativ = nummern(w, [](double x) { return x < 0; });
        if (!negativ.isEmpty())
            e.hinweise.append(
                benannt("Messwert", "Messwerte", negativ) +
                (negativ.size() == 1
                     ? QStringLiteral(" liegt unter der Rauheitskorrektur: der korrigierte Wert "
                                      "ist kleiner als 0.")
                     : QStringLiteral(" liegen unter der Rauheitskorrektur: die korrigierten "
                                      "Werte sind kleiner als 0.")));
    }
    // beurteilt holds the corrected readings, not roh.
    e.beurteilt = w;
    // The sample size counts every reading, since all are judged.
    stichprobe(e, n);
}

void Normkriterien::imoPspc(const QList<double> &w, Ergebnis &e)
{
    const double ndft = e.eingaben.soll;
    const std::optional<double> max = e.eingaben.max;
    const qint64 n = w.size();
    const auto ueberSoll = [ndft](double x) { return mindestens(x, ndft); };
    const qint64 k = std::count_if(w.cbegin(), w.cend(), ueberSoll);
    // Integer test for at least 90 %. With n = 10, k = 9 passes (90 ≥ 90). With n = 11, k = 9
    // fails (90 < 99) and k = 10 passes (100 ≥ 99).
    e.kriterien.append(anteilKriterium(QStringLiteral("Messwerte ≥ NDFT"), k, n, 90,
                                       QStringLiteral("≥ 90 %"), k * 10 >= n * 9,
                                       [](double p) { return p >= 90; }));
    const auto [kleinster, groesster] = std::minmax_element(w.cbegin(), w.cend());
    e.kriterien.append(mindestKriterium(QStringLiteral("Jeder Messwert ≥ 90 % NDFT"), *kleinster,
                                        0.9 * ndft, e.einheit));
    // The standard leaves the maximum to the coating manufacturer's data.
    if (max)
        e.kriterien.append(hoechstKriterium(
            QStringLiteral("Jeder Messwert ≤ Höchstschichtdicke (Herstellerangabe)"), *groesster,
            *max, e.einheit));
    e.gruppen.append(
        {QStringLiteral("Messwerte unter NDFT (< %1)").arg(grenzeMitEinheit(ndft, e.einheit)),
         nummern(w, [&](double x) { return !ueberSoll(x); })});
    e.gruppen.append({QStringLiteral("Messwerte unter 90 % NDFT (< %1)")
                          .arg(grenzeMitEinheit(0.9 * ndft, e.einheit)),
                      nummern(w, [ndft](double x) { return !mindestens(x, 0.9 * ndft); })});
    // The group above the maximum exists only when a maximum was entered.
    if (max)
        e.gruppen.append({QStringLiteral("Messwerte über der Höchstschichtdicke (> %1)")
                              .arg(grenzeMitEinheit(*max, e.einheit)),
                          nummern(w, [&](double x) { return !hoechstens(x, *max); })});
    // No sample-size check follows for this standard.
    e.beurteilt = w;
}

void Normkriterien::sspc(const QList<double> &w, Ergebnis &e)
{
    const double min = e.eingaben.soll;
    const std::optional<double> max = e.eingaben.max;
    const qsizetype k = e.eingaben.jePunkt;
    const Stufe s = stufe(e.eingaben.stufe);
    // Spot limits are the level's factors on the minimum and maximum. An upper spot limit needs
    // both an entered maximum and a level with an upper factor.
    e.punktUnten = s.unten * min;
    e.punktOben = max && s.oben ? std::optional<double>(*s.oben * *max) : std::nullopt;
    e.flaecheUnten = min;
    e.flaecheOben = max;
    // The lambdas capture e by reference, so they read the limits just stored.
    const auto punktHaelt = [&e](double y) {
        return mindestens(y, e.punktUnten) && (!e.punktOben || hoechstens(y, *e.punktOben));
    };
    const auto flaecheHaelt = [&e](double y) {
        return mindestens(y, e.flaecheUnten) && (!e.flaecheOben || hoechstens(y, *e.flaecheOben));
    };
    // A spot is the mean of k consecutive readings, an area the mean of 5 consecutive spots.
    const qsizetype spots = w.size() / k;
    QList<double> mittel;
    for (qsizetype i = 0; i < spots; ++i) {
        const double m = mittelwert(w.mid(i * k, k));
        mittel.append(m);
        e.messpunkte.append({i * k + 1, (i + 1) * k, m, punktHaelt(m)});
    }
    // volle counts complete areas. With 7 spots, volle = 1, but the loop still lists a second area
    // of spots 6 and 7. That area is marked incomplete and never counted as passed.
    const qsizetype volle = spots / 5;
    for (qsizetype i = 0; i * 5 < spots; ++i) {
        const double m = mittelwert(mittel.mid(5 * i, 5));
        const bool vollstaendig = i < volle;
        e.flaechen.append({5 * i + 1, std::min(spots, 5 * i + 5), m, vollstaendig,
                           vollstaendig && flaecheHaelt(m)});
    }
    // In the example 2 spots remain beyond the last complete area.
    e.restPunkte = int(spots % 5);
    // The leftover readings are named by number, e.g. "Messwert 22 bis 23".
    if (const qsizetype rest = w.size() % k)
        e.hinweise.append(QStringLiteral("Letzter Messpunkt unvollständig (%1 von %2 Messwerten, "
                                         "%3): nicht bewertet.")
                              .arg(rest)
                              .arg(k)
                              .arg(rest == 1 ? QStringLiteral("Messwert %1").arg(w.size())
                                             : QStringLiteral("Messwert %1 bis %2")
                                                   .arg(w.size() - rest + 1)
                                                   .arg(w.size())));
    if (e.restPunkte) {
        e.hinweise.append(QStringLiteral("Letzte Fläche unvollständig (%1 von 5 Messpunkten): "
                                         "nicht bewertet; %2.")
                              .arg(e.restPunkte)
                              .arg(volle == 1 ? QStringLiteral("bewertet ist die 1 vollständige "
                                                               "Fläche")
                                              : QStringLiteral("bewertet sind die %1 "
                                                               "vollständigen Flächen")
                                                    .arg(volle)));
        // Not part of the verdict, but never passed over in silence.
        QList<qsizetype> ausserhalb;
        // Spots of the incomplete area are still checked against the spot limits; failures become
        // a warning, not a failed criterion.
        for (qsizetype i = 5 * volle; i < spots; ++i)
            if (!e.messpunkte.at(i).erfuellt)
                ausserhalb.append(i + 1);
        if (!ausserhalb.isEmpty())
            e.warnungen.append(QStringLiteral("%1 der unvollständigen letzten Fläche %2 außerhalb "
                                              "der Grenzen der Messpunkte; die Fläche ist nicht "
                                              "bewertet.")
                                   .arg(benannt("Messpunkt", "Messpunkte", ausserhalb),
                                        ausserhalb.size() == 1 ? QStringLiteral("liegt")
                                                               : QStringLiteral("liegen")));
    }
    // Only the spots of complete areas are judged.
    const QList<double> punkte = mittel.mid(0, 5 * volle);
    QList<double> flaechen;
    for (qsizetype i = 0; i < volle; ++i)
        flaechen.append(e.flaechen.at(i).mittel);
    const auto [kleinsterPunkt, groessterPunkt] =
        std::minmax_element(punkte.cbegin(), punkte.cend());
    const auto [kleinsteFlaeche, groessteFlaeche] =
        std::minmax_element(flaechen.cbegin(), flaechen.cend());
    e.kriterien.append(mindestKriterium(QStringLiteral("Jeder Messpunkt ≥ ") +
                                            anteilText(s.unten, QStringLiteral("Mindestdicke")),
                                        *kleinsterPunkt, e.punktUnten, e.einheit));
    // The upper spot criterion exists only when an upper spot limit was derived above.
    if (e.punktOben)
        e.kriterien.append(hoechstKriterium(QStringLiteral("Jeder Messpunkt ≤ ") +
                                                anteilText(*s.oben, QStringLiteral("Höchstdicke")),
                                            *groessterPunkt, *e.punktOben, e.einheit));
    e.kriterien.append(mindestKriterium(QStringLiteral("Jede Fläche ≥ Mindestdicke"),
                                        *kleinsteFlaeche, min, e.einheit));
    // Without a maximum neither area nor spot upper limits are checked, and a note says so.
    if (max)
        e.kriterien.append(hoechstKriterium(QStringLiteral("Jede Fläche ≤ Höchstdicke"),
                                            *groessteFlaeche, *max, e.einheit));
    else
        e.hinweise.append(
            QStringLiteral("Keine Höchstdicke angegeben: die Obergrenzen sind nicht geprüft."));
    // A maximum was given, but level 5 has no upper spot factor.
    if (max && !s.oben)
        e.hinweise.append(QStringLiteral("Stufe 5: die Messpunkte haben keine Obergrenze."));
    // Only the readings behind complete areas count as judged: 5 × volle × k, which is 15 of 23 in
    // the example. The sample-size warning is measured against this count.
    e.beurteilt = w.mid(0, 5 * volle * k);
    stichprobe(e, e.beurteilt.size());
}
