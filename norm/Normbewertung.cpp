#include "Normbewertung.h"

#include "Messreihe.h"
#include "Numbers.h"
#include "Programmzustand.h"

#include <algorithm>
#include <cmath>

namespace {
// Limits such as 80 % of NDFT are products of decimals: a reading exactly at the limit must
// not fail by the last bit of the product.
double spiel(double grenze)
{
    return 1e-9 * std::max(1.0, std::fabs(grenze));
}
bool mindestens(double x, double grenze)
{
    return x >= grenze - spiel(grenze);
}
bool hoechstens(double x, double grenze)
{
    return x <= grenze + spiel(grenze);
}

double mittelwert(const QList<double> &w)
{
    double s = 0;
    for (double x : w)
        s += x;
    return w.isEmpty() ? 0 : s / static_cast<double>(w.size());
}

// µm in the series' unit: the roughness correction is given in µm.
double ausMikrometer(double um, const QString &einheit)
{
    if (einheit == QLatin1String("mm"))
        return um / 1000;
    if (einheit == QLatin1String("mils"))
        return um / 25.4;
    return um;
}

QString prozent(qint64 k, qint64 n)
{
    return QStringLiteral("%1 % (%2 von %3)")
        .arg(Numbers::format(100.0 * static_cast<double>(k) / static_cast<double>(n), 1))
        .arg(k)
        .arg(n);
}

QString mitEinheit(double x, const QString &einheit)
{
    return Normbewertung::zahl(x) + QLatin1Char(' ') + einheit;
}

Normbewertung::Kriterium mindestKriterium(const QString &text, double wert, double grenze,
                                          const QString &einheit)
{
    return {text,
            wert,
            grenze,
            mitEinheit(wert, einheit),
            QStringLiteral("≥ ") + mitEinheit(grenze, einheit),
            mindestens(wert, grenze)};
}

Normbewertung::Kriterium hoechstKriterium(const QString &text, double wert, double grenze,
                                          const QString &einheit)
{
    return {text,
            wert,
            grenze,
            mitEinheit(wert, einheit),
            QStringLiteral("≤ ") + mitEinheit(grenze, einheit),
            hoechstens(wert, grenze)};
}

void iso19840(const QList<double> &roh, Normbewertung::Ergebnis &e)
{
    const Normbewertung::Eingaben &in = e.eingaben;
    const double r = ausMikrometer(in.rauheitUm, e.einheit);
    QList<double> w;
    w.reserve(roh.size());
    for (double x : roh)
        w.append(x - r);
    const double ndft = in.soll;
    const double maxDft = in.max.value_or(3 * ndft);
    const auto [kleinster, groesster] = std::minmax_element(w.cbegin(), w.cend());
    qint64 imBand = 0;
    for (double x : w)
        if (mindestens(x, 0.8 * ndft) && !mindestens(x, ndft))
            ++imBand;
    const qint64 n = w.size();
    e.kriterien.append(
        mindestKriterium(QStringLiteral("Mittelwert ≥ NDFT"), mittelwert(w), ndft, e.einheit));
    e.kriterien.append(mindestKriterium(QStringLiteral("Jeder Messwert ≥ 80 % NDFT"), *kleinster,
                                        0.8 * ndft, e.einheit));
    // Compared in whole numbers: 20 % of n is k * 5 <= n.
    e.kriterien.append({QStringLiteral("Messwerte von 80 % bis unter 100 % NDFT"),
                        100.0 * static_cast<double>(imBand) / static_cast<double>(n), 20,
                        prozent(imBand, n), QStringLiteral("≤ 20 %"), imBand * 5 <= n});
    e.kriterien.append(hoechstKriterium(QStringLiteral("Jeder Messwert ≤ max. DFT"), *groesster,
                                        maxDft, e.einheit));
    if (r != 0)
        e.hinweise.append(QStringLiteral("Alle Messwerte um die Rauheitskorrektur %1 vermindert.")
                              .arg(mitEinheit(r, e.einheit)));
}

void imoPspc(const QList<double> &w, Normbewertung::Ergebnis &e)
{
    const double ndft = e.eingaben.soll;
    const qint64 n = w.size();
    qint64 ueberSoll = 0;
    for (double x : w)
        if (mindestens(x, ndft))
            ++ueberSoll;
    e.kriterien.append({QStringLiteral("Messwerte ≥ NDFT"),
                        100.0 * static_cast<double>(ueberSoll) / static_cast<double>(n), 90,
                        prozent(ueberSoll, n), QStringLiteral("≥ 90 %"), ueberSoll * 10 >= n * 9});
    e.kriterien.append(mindestKriterium(QStringLiteral("Jeder Messwert ≥ 90 % NDFT"),
                                        *std::min_element(w.cbegin(), w.cend()), 0.9 * ndft,
                                        e.einheit));
}

void sspc(const QList<double> &w, Normbewertung::Ergebnis &e)
{
    const double min = e.eingaben.soll;
    const std::optional<double> max = e.eingaben.max;
    // A spot is the mean of 3 consecutive readings, an area the mean of 5 consecutive spots.
    const qsizetype spots = w.size() / 3;
    for (qsizetype i = 0; i < spots; ++i)
        e.messpunkte.append((w.at(3 * i) + w.at(3 * i + 1) + w.at(3 * i + 2)) / 3);
    for (qsizetype i = 0; i < spots; i += 5)
        e.flaechen.append(mittelwert(e.messpunkte.mid(i, 5)));
    if (const qsizetype rest = w.size() % 3)
        e.hinweise.append(QStringLiteral("Letzter Messpunkt unvollständig (%1 von 3 Messwerten, "
                                         "Messwert %2 bis %3): nicht bewertet.")
                              .arg(rest)
                              .arg(w.size() - rest + 1)
                              .arg(w.size()));
    if (const qsizetype rest = spots % 5)
        e.hinweise.append(QStringLiteral("Letzte Fläche unvollständig (%1 von 5 Messpunkten): "
                                         "bewertet mit dem Mittel ihrer Messpunkte.")
                              .arg(rest));
    const auto [kleinsterPunkt, groessterPunkt] =
        std::minmax_element(e.messpunkte.cbegin(), e.messpunkte.cend());
    const auto [kleinsteFlaeche, groessteFlaeche] =
        std::minmax_element(e.flaechen.cbegin(), e.flaechen.cend());
    e.kriterien.append(mindestKriterium(QStringLiteral("Jeder Messpunkt ≥ 80 % Mindestdicke"),
                                        *kleinsterPunkt, 0.8 * min, e.einheit));
    if (max)
        e.kriterien.append(hoechstKriterium(QStringLiteral("Jeder Messpunkt ≤ 120 % Höchstdicke"),
                                            *groessterPunkt, 1.2 * *max, e.einheit));
    e.kriterien.append(mindestKriterium(QStringLiteral("Jede Fläche ≥ Mindestdicke"),
                                        *kleinsteFlaeche, min, e.einheit));
    if (max)
        e.kriterien.append(hoechstKriterium(QStringLiteral("Jede Fläche ≤ Höchstdicke"),
                                            *groessteFlaeche, *max, e.einheit));
    else
        e.hinweise.append(
            QStringLiteral("Keine Höchstdicke angegeben: die Obergrenzen sind nicht geprüft."));
}

Normbewertung::Faehigkeit faehigkeit(const QList<double> &w, std::optional<double> lsl,
                                     std::optional<double> usl)
{
    Normbewertung::Faehigkeit f;
    f.lsl = lsl;
    f.usl = usl;
    const double n = static_cast<double>(w.size());
    f.mittel = mittelwert(w);
    double q = 0;
    for (double x : w) {
        q += (x - f.mittel) * (x - f.mittel);
        // As the tolerance mark: a value on a tolerance is inside.
        if (lsl && x < *lsl)
            ++f.unter;
        else if (usl && x > *usl)
            ++f.ueber;
        else
            ++f.innerhalb;
    }
    f.stdAbw = std::sqrt(q / (n - 1));
    if (f.mittel != 0)
        f.variationskoeffizient = 100 * f.stdAbw / std::fabs(f.mittel);
    if (f.stdAbw > 0) {
        const double s3 = 3 * f.stdAbw;
        if (lsl && usl) {
            f.cp = (*usl - *lsl) / (2 * s3);
            f.cpk = std::min(*usl - f.mittel, f.mittel - *lsl) / s3;
        } else if (lsl) {
            f.cpl = (f.mittel - *lsl) / s3;
        } else if (usl) {
            f.cpu = (*usl - f.mittel) / s3;
        }
    }
    return f;
}

QString spalte(const QString &text, int breite)
{
    return text.leftJustified(breite);
}
} // namespace

QString Normbewertung::zahl(double x)
{
    return Numbers::format(x, x >= 100 ? 1 : 2);
}

QString Normbewertung::name(Norm norm)
{
    switch (norm) {
    case Norm::Iso19840:
        return QStringLiteral("ISO 19840");
    case Norm::ImoPspc:
        return QStringLiteral("IMO PSPC 90/10");
    case Norm::Sspc:
        return QStringLiteral("SSPC-PA 2");
    }
    return {};
}

std::optional<Normbewertung::Norm> Normbewertung::ausKurzname(const QString &kurzname)
{
    const QString k = kurzname.trimmed().toLower();
    if (k == QLatin1String("iso19840"))
        return Norm::Iso19840;
    if (k == QLatin1String("imo"))
        return Norm::ImoPspc;
    if (k == QLatin1String("sspc"))
        return Norm::Sspc;
    return std::nullopt;
}

bool Normbewertung::istSchichtdicke(const QString &einheit)
{
    return einheit == QStringLiteral("µm") || einheit == QLatin1String("mm") ||
           einheit == QLatin1String("mils");
}

std::optional<double> Normbewertung::toleranz(const QString &feld)
{
    if (!Numbers::isNumeric(feld))
        return std::nullopt;
    const double x = Numbers::read(feld);
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

QList<double> Normbewertung::werte(const Programmzustand &z)
{
    // The statistics keep every value of the series, in order, from index 1 on.
    QList<double> w;
    if (z.stat1Mess.isEmpty())
        return w;
    const qint64 n = std::clamp<qint64>(z.StatAnzahl, 0, Messreihe::kMaxWerte);
    w.reserve(n);
    for (qint64 i = 1; i <= n; ++i)
        w.append(z.DiagrammWerte[static_cast<size_t>(i)]);
    return w;
}

Normbewertung::Ergebnis Normbewertung::bewerten(const Programmzustand &z, const Eingaben &eingaben)
{
    return bewerten(werte(z), z.Einheit, eingaben, toleranz(z.txtTolmin), toleranz(z.txtTolmax));
}

Normbewertung::Ergebnis Normbewertung::bewerten(const QList<double> &werte, const QString &einheit,
                                                const Eingaben &eingaben, std::optional<double> lsl,
                                                std::optional<double> usl)
{
    Ergebnis e;
    e.eingaben = eingaben;
    e.einheit = einheit;
    e.anzahl = werte.size();
    const bool sspcNorm = eingaben.norm == Norm::Sspc;
    const QString sollName = sspcNorm ? QStringLiteral("Mindestschichtdicke")
                                      : QStringLiteral("Sollschichtdicke (NDFT)");
    if (werte.size() < 2) {
        e.grund = QStringLiteral("Zu wenige Messwerte: eine Bewertung braucht mindestens 2 "
                                 "Messwerte, die Messreihe hat %1.")
                      .arg(werte.size());
        return e;
    }
    e.faehigkeit = faehigkeit(werte, lsl, usl);
    if (!istSchichtdicke(einheit)) {
        e.grund = QStringLiteral("Die Messreihe ist in %1 gemessen, einer Einheit der "
                                 "Feldmessgeräte: die Beschichtungsnormen gelten nur für "
                                 "Schichtdicken (µm, mm, mils).")
                      .arg(einheit.isEmpty() ? QStringLiteral("unbekannter Einheit") : einheit);
        return e;
    }
    if (!(eingaben.soll > 0) || !std::isfinite(eingaben.soll)) {
        e.grund = QStringLiteral("Die %1 muss größer als 0 sein.").arg(sollName);
        return e;
    }
    if (eingaben.max && !(*eingaben.max >= eingaben.soll)) {
        e.grund = QStringLiteral("Die Höchstschichtdicke (%1) ist kleiner als die %2 (%3).")
                      .arg(mitEinheit(*eingaben.max, einheit), sollName,
                           mitEinheit(eingaben.soll, einheit));
        return e;
    }
    if (sspcNorm && werte.size() < 3) {
        e.grund = QStringLiteral("Zu wenige Messwerte: ein Messpunkt nach SSPC-PA 2 ist das Mittel "
                                 "aus 3 Messwerten, die Messreihe hat %1.")
                      .arg(werte.size());
        return e;
    }
    switch (eingaben.norm) {
    case Norm::Iso19840:
        iso19840(werte, e);
        break;
    case Norm::ImoPspc:
        imoPspc(werte, e);
        break;
    case Norm::Sspc:
        sspc(werte, e);
        break;
    }
    e.bewertet = true;
    e.erfuellt = std::all_of(e.kriterien.cbegin(), e.kriterien.cend(),
                             [](const Kriterium &k) { return k.erfuellt; });
    return e;
}

QStringList Normbewertung::zeilen(const Ergebnis &e)
{
    QStringList z;
    const Eingaben &in = e.eingaben;
    z.append(QStringLiteral("Bewertung nach %1").arg(name(in.norm)));
    QStringList angaben;
    switch (in.norm) {
    case Norm::Iso19840:
        angaben << QStringLiteral("NDFT: ") + mitEinheit(in.soll, e.einheit)
                << QStringLiteral("max. DFT: ") +
                       mitEinheit(in.max.value_or(3 * in.soll), e.einheit)
                << QStringLiteral("Rauheitskorrektur: %1 µm").arg(Numbers::shortest(in.rauheitUm));
        break;
    case Norm::ImoPspc:
        angaben << QStringLiteral("NDFT: ") + mitEinheit(in.soll, e.einheit);
        break;
    case Norm::Sspc:
        angaben << QStringLiteral("Mindestdicke: ") + mitEinheit(in.soll, e.einheit);
        if (in.max)
            angaben << QStringLiteral("Höchstdicke: ") + mitEinheit(*in.max, e.einheit);
        break;
    }
    z.append(angaben.join(QStringLiteral("   ")));
    z.append(QStringLiteral("Messwerte: %1").arg(e.anzahl));
    if (!e.bewertet) {
        z.append(QStringLiteral("Keine Bewertung: ") + e.grund);
    } else {
        if (in.norm == Norm::Sspc)
            z.append(QStringLiteral("Messpunkte: %1   Flächen: %2")
                         .arg(e.messpunkte.size())
                         .arg(e.flaechen.size()));
        for (const Kriterium &k : e.kriterien)
            z.append(spalte(k.text, 40) + spalte(k.wertText, 22) + spalte(k.grenzeText, 16) +
                     (k.erfuellt ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt")));
        for (const QString &h : e.hinweise)
            z.append(QStringLiteral("Hinweis: ") + h);
        z.append(QStringLiteral("Ergebnis: ") +
                 (e.erfuellt ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt")));
    }
    if (e.faehigkeit) {
        const Faehigkeit &f = *e.faehigkeit;
        z.append(QString());
        QStringList tol;
        if (f.lsl)
            tol << QStringLiteral("Tol.<: ") + mitEinheit(*f.lsl, e.einheit);
        if (f.usl)
            tol << QStringLiteral("Tol.>: ") + mitEinheit(*f.usl, e.einheit);
        z.append(QStringLiteral("Prozessfähigkeit") +
                 (tol.isEmpty() ? QStringLiteral(" (keine Toleranz angegeben)")
                                : QStringLiteral("   ") + tol.join(QStringLiteral("   "))));
        const auto kennzahl = [](const char *name, const std::optional<double> &x) {
            return QString::fromUtf8(name) + QStringLiteral(": ") + Numbers::format(*x, 2);
        };
        if (f.cp)
            z.append(kennzahl("Cp", f.cp) + QStringLiteral("   ") + kennzahl("Cpk", f.cpk));
        else if (f.cpl)
            z.append(kennzahl("Cpl", f.cpl));
        else if (f.cpu)
            z.append(kennzahl("Cpu", f.cpu));
        else if (!tol.isEmpty())
            z.append(QStringLiteral("Cp/Cpk: nicht bestimmbar (Standardabweichung 0)"));
        z.append(QStringLiteral("Variationskoeffizient: ") +
                 (f.variationskoeffizient
                      ? Numbers::format(*f.variationskoeffizient, 2) + QStringLiteral(" %")
                      : QStringLiteral("nicht bestimmbar (Mittelwert 0)")));
        z.append(QStringLiteral("Unter Toleranz: %1   Innerhalb: %2   Über Toleranz: %3")
                     .arg(f.unter)
                     .arg(f.innerhalb)
                     .arg(f.ueber));
    }
    return z;
}
