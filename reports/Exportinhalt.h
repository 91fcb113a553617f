#pragma once

#include <QList>
#include <QString>

class Programmzustand;

// What the PDF report and the CSV table show of the series: the header fields, the
// statistics and the values, taken as the last evaluation left them (its texts, its entry
// lines), so an export never shows a number the value list does not.
class Exportinhalt {
public:
    struct Feld {
        QString name;
        QString wert;
        QString einheit; // empty for texts and counts
    };
    struct Messwert {
        QString nr;
        QString wert;
        QString einheit;
        QString substrat; // "FE", "NFE" or empty
        QString marke;    // "<", ">" or empty
    };

    // Kunde, Titel, Los-Nr., Prüfer, Datum, Firma, Min.Toleranz, Max.Toleranz.
    QList<Feld> kopf;
    // Anzahl, Minimum, Maximum, Mittelwert, Standardabweichung.
    QList<Feld> statistik;
    QList<Messwert> werte;
    // The unit of the series.
    QString einheit;
    // The series' file as the footer names it; empty when it came from nowhere.
    QString dateiname;

    static Exportinhalt aus(const Programmzustand &z);
    // One entry line of the value list ("12: 45,3 µm  FE     <") split into its columns;
    // false for a line that is no value entry.
    static bool eintragLesen(const QString &eintrag, Messwert &wert);
    // Whether the value list holds at least one value.
    static bool reiheGeladen(const Programmzustand &z);
};
