#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Programmzustand;

// What the library keeps of one series: its .mes file and what the evaluation of that file
// gives (header, tolerances, unit, count, statistics). Built from the file's bytes, so a
// series evaluates from the library exactly as from its file.
class Reihendaten {
public:
    QByteArray mes;
    // Customer, title, lot number, inspector, date, company.
    QString felder[6];
    QString tolmin, tolmax;
    QString kopftext;
    QString einheit;
    bool einheitMM = false;
    qint64 anzahl = 0;
    double mittel = 0, minimum = 0, maximum = 0, stdabw = 0;
    // In the statistics' form (decimal comma).
    QString mittelText, minText, maxText, stdabwText;
    // The header's date as an ISO date (yyyy-MM-dd); empty when it is not a date.
    QString messdatum;

    // "dd.MM.yyyy" or "dd.MM.yy" (day and month also with one digit) as an ISO date; empty
    // for anything else. A two-digit year is of this century unless that lies more than a
    // year ahead, then of the last.
    static QString messdatumAus(const QString &datum);
    // What the evaluation said, as the window would show it ("Die Einlesedaten sind
    // ungültig!" for fewer than two values).
    QStringList meldungen;

    // Evaluates the bytes of a .mes file as opening it does, without windows.
    static Reihendaten ausMes(const QByteArray &mes);
    // The series as "&Speichern unter..." would write it now (the value list renumbered),
    // evaluated. The state itself is not touched.
    static Reihendaten ausZustand(const Programmzustand &zustand);
    // The series of a journal: header and the entry lines of the value list as they were
    // taken.
    static Reihendaten ausEintraegen(const QString &kopftext, bool einheitMM,
                                     const QStringList &eintraege);
};
