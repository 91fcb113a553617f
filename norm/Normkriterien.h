#pragma once

#include "Normbewertung.h"

#include <functional>

// The criteria of each coating standard on the readings of one series, with the figures as
// the verdict shows them, the readings and spots each limit names and the sampling check.
// Normbewertung::bewerten calls them once the inputs are known to be in range.
class Normkriterien {
public:
    static void iso19840(const QList<double> &werte, Normbewertung::Ergebnis &e);
    static void imoPspc(const QList<double> &werte, Normbewertung::Ergebnis &e);
    static void sspc(const QList<double> &werte, Normbewertung::Ergebnis &e);

    // At or beyond a limit. Limits such as 80 % of NDFT are products of decimals: a reading
    // exactly at the limit must not fail by the last bit of the product.
    static bool mindestens(double x, double grenze);
    static bool hoechstens(double x, double grenze);
    // x in the statistics' form, with more decimals where those digits would put it on the
    // other side of its limits than the verdict: one that fails never reads as the limit,
    // one that passes never reads as beyond it. haelt: whether a figure passes.
    static QString figur(double x, bool erfuellt, const std::function<bool(double)> &haelt);
    // µm in the series' unit, and back: the roughness correction and the scope of ISO 19840
    // are given in µm.
    static double ausMikrometer(double um, const QString &einheit);
    static double inMikrometer(double x, const QString &einheit);
};
