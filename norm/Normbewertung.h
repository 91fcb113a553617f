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
    enum class Flaecheneinheit { M2, Ft2 };

    struct Eingaben {
        Eingaben() = default;
        Eingaben(Norm n, double s, std::optional<double> m, double r)
            : norm(n), soll(s), max(m), rauheitUm(r)
        {
        }
        Norm norm = Norm::Iso19840;
        // ISO 19840 and IMO PSPC: the nominal dry film thickness NDFT; SSPC-PA 2: the
        // minimum thickness.
        double soll = 0;
        // ISO 19840: the maximum dry film thickness, 3 × NDFT when not given. IMO PSPC: the
        // manufacturer's maximum, not checked when not given. SSPC-PA 2: the maximum
        // thickness; without it the upper limits are not checked.
        std::optional<double> max;
        // ISO 19840: the roughness correction in µm subtracted from every reading (0, 10, 25
        // or 40).
        double rauheitUm = 0;
        // SSPC-PA 2: the restriction level 1 (strictest) to 5 and the readings a spot is the
        // mean of (3 to 10).
        int stufe = 3;
        int jePunkt = 3;
        // ISO 19840 and SSPC-PA 2: the size of the inspected area, for the number of readings
        // their sampling asks for. Only a warning, never a verdict.
        std::optional<double> flaeche;
        Flaecheneinheit flaecheEinheit = Flaecheneinheit::M2;
    };

    // An input outside the range the verdict can take: which one, and why, in German.
    enum class Feld { Soll, Max, Stufe, JePunkt, Flaeche };
    struct Eingabefehler {
        Feld feld;
        QString text;
    };

    struct Kriterium {
        QString text; // what is checked
        double wert = 0;
        double grenze = 0;
        QString wertText;   // the figure with its unit
        QString grenzeText; // the limit, with its comparison
        bool erfuellt = false;
    };

    // SSPC-PA 2: a spot, the mean of consecutive readings, against the spot limits.
    struct Messpunkt {
        qsizetype ersterWert = 0, letzterWert = 0; // numbered from 1, as the value list
        double mittel = 0;
        bool erfuellt = false;
    };
    // SSPC-PA 2: an area, the mean of 5 consecutive spots; a last area with fewer is
    // incomplete and not judged.
    struct Flaeche {
        qsizetype ersterPunkt = 0, letzterPunkt = 0; // numbered from 1
        double mittel = 0;
        bool vollstaendig = false;
        bool erfuellt = false;
    };
    // Readings a criterion of ISO 19840 or IMO PSPC names, by their numbers (from 1).
    struct Messwertgruppe {
        QString text; // "Messwerte unter 80 % NDFT (< 3,20 mils)"
        QList<qsizetype> nummern;
    };

    struct Faehigkeit {
        std::optional<double> lsl, usl;
        double mittel = 0;
        double stdAbw = 0;
        // From the overall spread of one series these are performance indices (Pp, Ppk in
        // ISO 22514 terms), not the within-subgroup Cp/Cpk. Pp and Ppk with both tolerances;
        // only one of Ppl/Ppu with one tolerance.
        std::optional<double> pp, ppk, ppl, ppu;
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
        // Set when the inputs themselves are out of range (grund is its text).
        std::optional<Eingabefehler> eingabefehler;
        QList<Kriterium> kriterien;
        // Notes that belong to the verdict (an incomplete spot or area, a check left out).
        QStringList hinweise;
        // Shortcomings of the inspection itself that leave the verdict standing (fewer
        // readings than the sampling plan asks for, a failing spot in an area not judged).
        QStringList warnungen;
        bool erfuellt = false;
        // With at least 2 readings, whatever the unit.
        std::optional<Faehigkeit> faehigkeit;
        // SSPC-PA 2: every spot and every area in order, with their limits (no upper limit:
        // not checked).
        QList<Messpunkt> messpunkte;
        QList<Flaeche> flaechen;
        double punktUnten = 0, flaecheUnten = 0;
        std::optional<double> punktOben, flaecheOben;
        // The spots of a last, incomplete area (0 when the last area is complete).
        int restPunkte = 0;
        // ISO 19840 and IMO PSPC: the readings each limit names.
        QList<Messwertgruppe> gruppen;
        // The values the criteria judge: the readings less the roughness correction for
        // ISO 19840, else the readings themselves.
        QList<double> beurteilt;
    };

    static Ergebnis bewerten(const QList<double> &werte, const QString &einheit,
                             const Eingaben &eingaben, std::optional<double> lsl,
                             std::optional<double> usl);
    // The same on the series as it now stands: its values, unit and tolerance fields.
    static Ergebnis bewerten(const Programmzustand &zustand, const Eingaben &eingaben);

    // Inputs outside a sensible range, in the order of the fields: NDFT (minimum) and
    // maximum above 0 and finite, the maximum not below the NDFT, level 1 to 5, 3 to 10
    // readings a spot, an area above 0 and at most 10 000 000 m². Only the inputs the
    // standard uses are checked.
    static QList<Eingabefehler> eingabefehler(const Eingaben &eingaben, const QString &einheit);

    // The values of the series, in order.
    static QList<double> werte(const Programmzustand &zustand);
    // A tolerance field as a number; nothing when it is empty or not numeric.
    static std::optional<double> toleranz(const QString &feld);
    // The unit of the series as its value list names it; the unit text of the last line
    // read when the list holds none (an import empties that text when it ends).
    static QString einheit(const Programmzustand &zustand);
    // The smallest number of readings the sampling of the standard asks for on an area of
    // this size (ISO 19840: its sampling plan; SSPC-PA 2: 5 spots in each area it asks to be
    // measured, counted in m² or in ft²). Nothing for IMO PSPC or a size out of range.
    static std::optional<qint64> mindestanzahl(const Eingaben &eingaben, double flaeche,
                                               Flaecheneinheit einheit = Flaecheneinheit::M2);
    // An area in m².
    static double inQuadratmeter(double flaeche, Flaecheneinheit einheit);

    // "erfüllt" or "nicht erfüllt", naming a last, incomplete area that was left out.
    static QString ergebnisText(const Ergebnis &ergebnis);
    // The verdict block as text lines (no line ends), for the command line and the report.
    static QStringList zeilen(const Ergebnis &ergebnis);

    // The spots and areas of SSPC-PA 2 as a table: a header and one row a spot or an area
    // (the area after its spots), each with its verdict; empty for the other standards.
    struct Tabelle {
        QStringList kopf;
        QList<QStringList> zeilen;
        // Per row: erfüllt, nicht erfüllt, or nothing for an area that is not judged.
        QList<std::optional<bool>> erfuellt;
    };
    static Tabelle punkteTabelle(const Ergebnis &ergebnis);
    // The readings each limit of ISO 19840 or IMO PSPC names, one line each:
    // "Messwerte unter 80 % NDFT (< 3,20 mils): 3, 7–9".
    static QStringList gruppenZeilen(const Ergebnis &ergebnis);

    // "ISO 19840", "IMO PSPC 90/10", "SSPC-PA 2".
    static QString name(Norm norm);
    // The inputs as one line: standard, thickness limits as entered, and the level,
    // roughness and area where the standard uses them.
    static QString angaben(const Eingaben &eingaben, const QString &einheit);
    // The command-line names "iso19840", "imo", "sspc".
    static std::optional<Norm> ausKurzname(const QString &kurzname);
    static bool istSchichtdicke(const QString &einheit);

    // The statistics' number form: one decimal from 100 on, else two, decimal comma.
    static QString zahl(double x);
    // The same with as many more decimals as it takes to show x exactly (up to 9): a limit
    // of 160.02 reads "160,02", an NDFT of 1.575 "1,575".
    static QString genau(double x);
};
