#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Programmzustand;

// Acceptance of a coated area by a coating standard, and the process capability against the
// series' two tolerances. Works on plain values in the series' unit, so the window, the
// command line and the printed report give the same verdict.
class Normbewertung {
public:
    enum class Norm { Iso19840, ImoPspc, Sspc };

    struct Eingaben {
        Norm norm = Norm::Iso19840;
        // ISO 19840 and IMO PSPC: the nominal dry film thickness NDFT; SSPC-PA 2: the
        // minimum thickness.
        double soll = 0;
        // ISO 19840: the maximum dry film thickness, 3 × NDFT when not given. SSPC-PA 2: the
        // maximum thickness; without it the upper limits are not checked.
        std::optional<double> max;
        // ISO 19840: the roughness correction in µm subtracted from every reading (0, 10, 25
        // or 40).
        double rauheitUm = 0;
    };

    struct Kriterium {
        QString text; // what is checked
        double wert = 0;
        double grenze = 0;
        QString wertText;   // the figure with its unit
        QString grenzeText; // the limit, with its comparison
        bool erfuellt = false;
    };

    struct Faehigkeit {
        std::optional<double> lsl, usl;
        double mittel = 0;
        double stdAbw = 0;
        // Cp and Cpk with both tolerances; only one of Cpl/Cpu with one tolerance.
        std::optional<double> cp, cpk, cpl, cpu;
        std::optional<double> variationskoeffizient; // in %
        qint64 unter = 0, innerhalb = 0, ueber = 0;
    };

    struct Ergebnis {
        Eingaben eingaben;
        QString einheit;
        qint64 anzahl = 0;
        // False: no verdict by the standard; grund says why, in German.
        bool bewertet = false;
        QString grund;
        QList<Kriterium> kriterien;
        // Notes that belong to the verdict (an incomplete spot or area, a check left out).
        QStringList hinweise;
        bool erfuellt = false;
        // With at least 2 readings, whatever the unit.
        std::optional<Faehigkeit> faehigkeit;
        // The grouping of SSPC-PA 2: the spot means and the area means, in order.
        QList<double> messpunkte, flaechen;
    };

    static Ergebnis bewerten(const QList<double> &werte, const QString &einheit,
                             const Eingaben &eingaben, std::optional<double> lsl,
                             std::optional<double> usl);
    // The same on the series as it now stands: its values, unit and tolerance fields.
    static Ergebnis bewerten(const Programmzustand &zustand, const Eingaben &eingaben);

    // The values of the series, in order.
    static QList<double> werte(const Programmzustand &zustand);
    // A tolerance field as a number; nothing when it is empty or not numeric.
    static std::optional<double> toleranz(const QString &feld);

    // The verdict block as text lines (no line ends), for the command line and the report.
    static QStringList zeilen(const Ergebnis &ergebnis);

    // "ISO 19840", "IMO PSPC 90/10", "SSPC-PA 2".
    static QString name(Norm norm);
    // The command-line names "iso19840", "imo", "sspc".
    static std::optional<Norm> ausKurzname(const QString &kurzname);
    static bool istSchichtdicke(const QString &einheit);

    // The statistics' number form: one decimal from 100 on, else two, decimal comma.
    static QString zahl(double x);
};
