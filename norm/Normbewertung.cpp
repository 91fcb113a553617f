#include "Normbewertung.h"

#include "Messreihe.h"
#include "Normkriterien.h"
#include "Numbers.h"
#include "Programmzustand.h"

#include <algorithm>
#include <cmath>

namespace {
// The largest area the sampling counts on; beyond it a figure is a typing error.
constexpr double kGroessteFlaecheM2 = 10'000'000;
constexpr double kQuadratfussInM2 = 0.09290304;

double mittelwert(const QList<double> &w)
{
    double s = 0;
    for (double x : w)
        s += x;
    return w.isEmpty() ? 0 : s / static_cast<double>(w.size());
}

QString mitEinheit(double x, const QString &einheit)
{
    return Normbewertung::zahl(x) + QLatin1Char(' ') + einheit;
}

// An input as it was entered: all its decimals.
QString eingabe(double x, const QString &einheit)
{
    return einheit.isEmpty() ? Normbewertung::genau(x)
                             : Normbewertung::genau(x) + QLatin1Char(' ') + einheit;
}

QString flaecheText(double flaeche, Normbewertung::Flaecheneinheit einheit)
{
    return Numbers::shortest(flaeche) + (einheit == Normbewertung::Flaecheneinheit::Ft2
                                             ? QStringLiteral(" ft²")
                                             : QStringLiteral(" m²"));
}

// Whole areas begun: ceil, with room for the last bit of a decimal.
qint64 angefangen(double x)
{
    return static_cast<qint64>(std::ceil(x - 1e-9));
}

// "3, 7–9, 12": runs of three or more as a range.
QString nummernText(const QList<qsizetype> &n)
{
    QStringList t;
    for (qsizetype i = 0; i < n.size();) {
        qsizetype j = i;
        while (j + 1 < n.size() && n.at(j + 1) == n.at(j) + 1)
            ++j;
        if (j - i >= 2) {
            t << QStringLiteral("%1–%2").arg(n.at(i)).arg(n.at(j));
        } else {
            for (qsizetype m = i; m <= j; ++m)
                t << QString::number(n.at(m));
        }
        i = j + 1;
    }
    return t.join(QStringLiteral(", "));
}

// A spot's or an area's limits: "≥ 6,40 mils" or "6,40 … 12,0 mils".
QString grenzenText(double unten, const std::optional<double> &oben, const QString &einheit)
{
    if (!oben)
        return QStringLiteral("≥ ") + Normbewertung::genau(unten) + QLatin1Char(' ') + einheit;
    return Normbewertung::genau(unten) + QStringLiteral(" … ") + Normbewertung::genau(*oben) +
           QLatin1Char(' ') + einheit;
}

// A mean against its limits, with the decimals that keep it on its side of them.
QString mittelText(double x, double unten, const std::optional<double> &oben, bool ok,
                   const QString &einheit)
{
    const auto haelt = [&](double y) {
        return Normkriterien::mindestens(y, unten) &&
               (!oben || Normkriterien::hoechstens(y, *oben));
    };
    return Normkriterien::figur(x, ok, haelt) + QLatin1Char(' ') + einheit;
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
            f.pp = (*usl - *lsl) / (2 * s3);
            f.ppk = std::min(*usl - f.mittel, f.mittel - *lsl) / s3;
        } else if (lsl) {
            f.ppl = (f.mittel - *lsl) / s3;
        } else if (usl) {
            f.ppu = (*usl - f.mittel) / s3;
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

QString Normbewertung::genau(double x)
{
    int stellen = x >= 100 ? 1 : 2;
    QString text = Numbers::format(x, stellen);
    const double spiel = 1e-12 * std::max(1.0, std::fabs(x));
    while (stellen < 9 && !(std::fabs(Numbers::read(text) - x) <= spiel))
        text = Numbers::format(x, ++stellen);
    return text;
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

QString Normbewertung::einheit(const Programmzustand &z)
{
    static const QStringList einheiten{QStringLiteral("µm"),   QStringLiteral("mils"),
                                       QStringLiteral("mm"),   QStringLiteral("A/cm"),
                                       QStringLiteral("kA/m"), QStringLiteral("Oe(G)"),
                                       QStringLiteral("mT")};
    // An entry line: number, ": ", value, blank, unit, substrate tag, tolerance mark.
    for (const QString &eintrag : z.stat1Mess) {
        const QStringList teile = eintrag.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &t : teile)
            if (einheiten.contains(t))
                return t;
    }
    return z.Einheit;
}

double Normbewertung::inQuadratmeter(double flaeche, Flaecheneinheit einheit)
{
    return einheit == Flaecheneinheit::Ft2 ? flaeche * kQuadratfussInM2 : flaeche;
}

std::optional<qint64> Normbewertung::mindestanzahl(const Eingaben &in, double a,
                                                   Flaecheneinheit einheit)
{
    const double m2 = inQuadratmeter(a, einheit);
    if (!(m2 > 0) || !(m2 <= kGroessteFlaecheM2))
        return std::nullopt;
    switch (in.norm) {
    case Norm::Iso19840:
        if (m2 <= 1)
            return 5;
        if (m2 <= 3)
            return 10;
        if (m2 <= 10)
            return 15;
        if (m2 <= 30)
            return 20;
        if (m2 <= 100)
            return 30;
        // 10 more for every further 100 m² begun.
        return 30 + 10 * angefangen((m2 - 100) / 100);
    case Norm::Sspc: {
        // Metric: each 10 m² area below 30 m²; three from 30 to 100 m²; one more for every
        // further 100 m² begun. In square feet, as US contracts count them: each
        // 100 ft² below 300 ft²; three up to 1000 ft²; one more for every further 1000 ft²
        // begun. Each area 5 spots.
        const bool fuss = einheit == Flaecheneinheit::Ft2;
        const double klein = fuss ? 100 : 10, gross = fuss ? 1000 : 100;
        qint64 flaechen = 3;
        if (a < 3 * klein)
            flaechen = angefangen(a / klein);
        else if (a > gross)
            flaechen = 3 + angefangen((a - gross) / gross);
        return flaechen * 5 * std::max(3, in.jePunkt);
    }
    case Norm::ImoPspc:
        break;
    }
    return std::nullopt;
}

QList<Normbewertung::Eingabefehler> Normbewertung::eingabefehler(const Eingaben &in,
                                                                 const QString &einheit)
{
    QList<Eingabefehler> f;
    const bool sspc = in.norm == Norm::Sspc;
    const bool sollOk = in.soll > 0 && std::isfinite(in.soll);
    if (!sollOk)
        f.append({Feld::Soll, QStringLiteral("Die %1 muss größer als 0 sein.")
                                  .arg(sspc ? QStringLiteral("Mindestschichtdicke")
                                            : QStringLiteral("Sollschichtdicke (NDFT)"))});
    if (in.max && !(*in.max > 0 && std::isfinite(*in.max)))
        f.append({Feld::Max, QStringLiteral("Die Höchstschichtdicke muss größer als 0 sein.")});
    else if (in.max && sollOk && *in.max < in.soll)
        f.append({Feld::Max,
                  QStringLiteral("Die Höchstschichtdicke (%1) ist kleiner als die %2 "
                                 "(%3).")
                      .arg(eingabe(*in.max, einheit),
                           sspc ? QStringLiteral("Mindestschichtdicke") : QStringLiteral("NDFT"),
                           eingabe(in.soll, einheit))});
    if (sspc && (in.stufe < 1 || in.stufe > 5))
        f.append({Feld::Stufe,
                  QStringLiteral("SSPC-PA 2 kennt die Stufen 1 bis 5, nicht %1.").arg(in.stufe)});
    if (sspc && (in.jePunkt < 3 || in.jePunkt > 10))
        f.append({Feld::JePunkt, QStringLiteral("Ein Messpunkt nach SSPC-PA 2 ist das Mittel aus "
                                                "3 bis 10 Messwerten, nicht %1.")
                                     .arg(in.jePunkt)});
    if (in.flaeche && in.norm != Norm::ImoPspc) {
        const double m2 = inQuadratmeter(*in.flaeche, in.flaecheEinheit);
        if (!(m2 > 0) || !(m2 <= kGroessteFlaecheM2))
            f.append(
                {Feld::Flaeche, QStringLiteral("Die Prüffläche muss größer als 0 und höchstens "
                                               "10 000 000 m² (107 639 104 ft²) sein.")});
    }
    return f;
}

Normbewertung::Ergebnis Normbewertung::bewerten(const Programmzustand &z, const Eingaben &eingaben)
{
    return bewerten(werte(z), einheit(z), eingaben, toleranz(z.txtTolmin), toleranz(z.txtTolmax));
}

Normbewertung::Ergebnis Normbewertung::bewerten(const QList<double> &werte, const QString &einheit,
                                                const Eingaben &eingaben, std::optional<double> lsl,
                                                std::optional<double> usl)
{
    Ergebnis e;
    e.eingaben = eingaben;
    // Inputs a standard does not use are dropped, so they can neither block nor show.
    if (eingaben.norm == Norm::ImoPspc)
        e.eingaben.flaeche.reset();
    if (eingaben.norm != Norm::Iso19840)
        e.eingaben.rauheitUm = 0;
    if (eingaben.norm != Norm::Sspc) {
        e.eingaben.stufe = 3;
        e.eingaben.jePunkt = 3;
    }
    const Eingaben &in = e.eingaben;
    e.einheit = einheit;
    e.anzahl = werte.size();
    e.beurteilt = werte;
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
    if (const QList<Eingabefehler> fehler = eingabefehler(in, einheit); !fehler.isEmpty()) {
        e.eingabefehler = fehler.first();
        e.grund = fehler.first().text;
        return e;
    }
    if (in.norm == Norm::Iso19840 &&
        !Normkriterien::mindestens(Normkriterien::inMikrometer(in.soll, einheit), 40)) {
        e.grund = QStringLiteral("ISO 19840 gilt nicht für eine Sollschichtdicke unter 40 µm "
                                 "(hier %1).")
                      .arg(eingabe(in.soll, einheit));
        return e;
    }
    if (in.norm == Norm::Sspc && werte.size() < 5 * qsizetype(in.jePunkt)) {
        e.grund = QStringLiteral("Zu wenige Messwerte: eine Fläche nach SSPC-PA 2 ist das Mittel "
                                 "aus 5 Messpunkten zu je %1 Messwerten (%2 Messwerte), die "
                                 "Messreihe hat %3.")
                      .arg(in.jePunkt)
                      .arg(5 * in.jePunkt)
                      .arg(werte.size());
        return e;
    }
    switch (in.norm) {
    case Norm::Iso19840:
        Normkriterien::iso19840(werte, e);
        break;
    case Norm::ImoPspc:
        Normkriterien::imoPspc(werte, e);
        break;
    case Norm::Sspc:
        Normkriterien::sspc(werte, e);
        break;
    }
    e.bewertet = true;
    e.erfuellt = std::all_of(e.kriterien.cbegin(), e.kriterien.cend(),
                             [](const Kriterium &k) { return k.erfuellt; });
    return e;
}

QString Normbewertung::angaben(const Eingaben &in, const QString &einheit)
{
    QStringList a;
    switch (in.norm) {
    case Norm::Iso19840:
        a << QStringLiteral("NDFT: ") + eingabe(in.soll, einheit)
          << QStringLiteral("max. DFT: ") +
                 (in.max ? eingabe(*in.max, einheit) : QStringLiteral("3 × NDFT (keine Vorgabe)"))
          << QStringLiteral("Rauheitskorrektur: %1 µm").arg(Numbers::shortest(in.rauheitUm));
        break;
    case Norm::ImoPspc:
        a << QStringLiteral("NDFT: ") + eingabe(in.soll, einheit)
          << (in.max ? QStringLiteral("Höchstschichtdicke (Herstellerangabe): ") +
                           eingabe(*in.max, einheit)
                     : QStringLiteral("Höchstschichtdicke: keine Vorgabe"));
        break;
    case Norm::Sspc:
        a << QStringLiteral("Stufe %1").arg(in.stufe)
          << QStringLiteral("Mindestdicke: ") + eingabe(in.soll, einheit);
        if (in.max)
            a << QStringLiteral("Höchstdicke: ") + eingabe(*in.max, einheit);
        a << QStringLiteral("%1 Messwerte je Messpunkt").arg(in.jePunkt);
        break;
    }
    if (in.flaeche && in.norm != Norm::ImoPspc)
        a << QStringLiteral("Prüffläche: ") + flaecheText(*in.flaeche, in.flaecheEinheit);
    return a.join(QStringLiteral("   "));
}

Normbewertung::Tabelle Normbewertung::punkteTabelle(const Ergebnis &e)
{
    Tabelle t;
    if (e.messpunkte.isEmpty())
        return t;
    t.kopf = QStringList{QStringLiteral("Messpunkt/Fläche"), QStringLiteral("Mittel aus"),
                         QStringLiteral("Mittelwert"), QStringLiteral("Grenzen"),
                         QStringLiteral("Ergebnis")};
    // "Messwerte 4–6", "Messpunkt 11".
    const auto von = [](const char *einzahl, const char *mehrzahl, qsizetype a, qsizetype b) {
        return a == b ? QStringLiteral("%1 %2").arg(QString::fromUtf8(einzahl)).arg(a)
                      : QStringLiteral("%1 %2–%3").arg(QString::fromUtf8(mehrzahl)).arg(a).arg(b);
    };
    const QString punktGrenzen = grenzenText(e.punktUnten, e.punktOben, e.einheit);
    const QString flaechenGrenzen = grenzenText(e.flaecheUnten, e.flaecheOben, e.einheit);
    // Each area after its spots.
    for (const Flaeche &f : e.flaechen) {
        for (qsizetype p = f.ersterPunkt; p <= f.letzterPunkt; ++p) {
            const Messpunkt &m = e.messpunkte.at(p - 1);
            t.zeilen.append(
                {QStringLiteral("Messpunkt %1").arg(p),
                 von("Messwert", "Messwerte", m.ersterWert, m.letzterWert),
                 mittelText(m.mittel, e.punktUnten, e.punktOben, m.erfuellt, e.einheit),
                 punktGrenzen,
                 m.erfuellt ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt")});
            t.erfuellt.append(m.erfuellt);
        }
        const int nr = int(&f - e.flaechen.constData()) + 1;
        t.zeilen.append({f.vollstaendig ? QStringLiteral("Fläche %1").arg(nr)
                                        : QStringLiteral("Fläche %1 (unvollständig)").arg(nr),
                         von("Messpunkt", "Messpunkte", f.ersterPunkt, f.letzterPunkt),
                         f.vollstaendig ? mittelText(f.mittel, e.flaecheUnten, e.flaecheOben,
                                                     f.erfuellt, e.einheit)
                                        : mitEinheit(f.mittel, e.einheit),
                         flaechenGrenzen,
                         !f.vollstaendig ? QStringLiteral("nicht bewertet")
                         : f.erfuellt    ? QStringLiteral("erfüllt")
                                         : QStringLiteral("nicht erfüllt")});
        t.erfuellt.append(f.vollstaendig ? std::optional<bool>(f.erfuellt) : std::nullopt);
    }
    return t;
}

QStringList Normbewertung::gruppenZeilen(const Ergebnis &e)
{
    QStringList z;
    for (const Messwertgruppe &g : e.gruppen)
        z << g.text + QStringLiteral(": ") +
                 (g.nummern.isEmpty() ? QStringLiteral("keine") : nummernText(g.nummern));
    return z;
}

QStringList Normbewertung::zeilen(const Ergebnis &e)
{
    QStringList z;
    const Eingaben &in = e.eingaben;
    z.append(QStringLiteral("Bewertung nach %1").arg(name(in.norm)));
    z.append(angaben(in, e.einheit));
    z.append(QStringLiteral("Messwerte: %1").arg(e.anzahl));
    if (!e.bewertet) {
        z.append(QStringLiteral("Keine Bewertung: ") + e.grund);
    } else {
        if (in.norm == Norm::Sspc)
            z.append(QStringLiteral("Messpunkte: %1   Flächen: %2%3")
                         .arg(e.messpunkte.size())
                         .arg(e.flaechen.size() - (e.restPunkte ? 1 : 0))
                         .arg(e.restPunkte ? QStringLiteral(" (+1 unvollständig)") : QString()));
        for (const Kriterium &k : e.kriterien)
            z.append(spalte(k.text, 40) + spalte(k.wertText, 22) + spalte(k.grenzeText, 16) +
                     (k.erfuellt ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt")));
        z.append(gruppenZeilen(e));
        const Tabelle t = punkteTabelle(e);
        if (!t.zeilen.isEmpty()) {
            // Columns as wide as their widest cell.
            QList<int> breite;
            for (const QString &k : t.kopf)
                breite << int(k.size());
            for (const QStringList &r : t.zeilen)
                for (int c = 0; c < r.size(); ++c)
                    breite[c] = std::max(breite.at(c), int(r.at(c).size()));
            const auto zeile = [&breite](const QStringList &zellen) {
                QString s;
                for (int c = 0; c + 1 < zellen.size(); ++c)
                    s += spalte(zellen.at(c), breite.at(c) + 3);
                return s + zellen.last();
            };
            z.append(zeile(t.kopf));
            for (const QStringList &r : t.zeilen)
                z.append(zeile(r));
        }
        for (const QString &h : e.hinweise)
            z.append(QStringLiteral("Hinweis: ") + h);
        for (const QString &w : e.warnungen)
            z.append(QStringLiteral("Warnung: ") + w);
        z.append(QStringLiteral("Ergebnis: ") + ergebnisText(e));
    }
    if (e.faehigkeit) {
        const Faehigkeit &f = *e.faehigkeit;
        z.append(QString());
        QStringList tol;
        if (f.lsl)
            tol << QStringLiteral("Tol.<: ") + mitEinheit(*f.lsl, e.einheit);
        if (f.usl)
            tol << QStringLiteral("Tol.>: ") + mitEinheit(*f.usl, e.einheit);
        z.append(QStringLiteral("Prozessleistung") +
                 (tol.isEmpty() ? QStringLiteral(" (keine Toleranz angegeben)")
                                : QStringLiteral("   ") + tol.join(QStringLiteral("   "))));
        const auto kennzahl = [](const char *name, const std::optional<double> &x) {
            return QString::fromUtf8(name) + QStringLiteral(": ") + Numbers::format(*x, 2);
        };
        if (f.pp)
            z.append(kennzahl("Pp", f.pp) + QStringLiteral("   ") + kennzahl("Ppk", f.ppk));
        else if (f.ppl)
            z.append(kennzahl("Ppl", f.ppl));
        else if (f.ppu)
            z.append(kennzahl("Ppu", f.ppu));
        else if (!tol.isEmpty())
            z.append(QStringLiteral("Pp/Ppk: nicht bestimmbar (Standardabweichung 0)"));
        if (e.anzahl < 25 && !tol.isEmpty())
            z.append(QStringLiteral("Warnung: weniger als 25 Messwerte (%1): Pp/Ppk sind nur grob "
                                    "geschätzt.")
                         .arg(e.anzahl));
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

QString Normbewertung::ergebnisText(const Ergebnis &e)
{
    QString t = e.erfuellt ? QStringLiteral("erfüllt") : QStringLiteral("nicht erfüllt");
    if (e.restPunkte)
        t += QStringLiteral(" (letzte Fläche unvollständig: %1 von 5 Messpunkten, nicht bewertet)")
                 .arg(e.restPunkte);
    return t;
}
