#pragma once

#include "Programmzustand.h"

#include <QString>
#include <QStringList>

// The report for scripts: opens a .mes file as "&Öffnen" does, evaluates it with the same
// code and no windows, and gives the text the evaluation leaves on the clipboard.
class Kommandozeilenbericht {
public:
    struct Ergebnis {
        // 0 the file was read, 1 it could not be read.
        int exitCode = 0;
        // The report text with LF line ends.
        QString text;
        // The messages the evaluation would have shown.
        QStringList meldungen;
        // The series as the evaluation left it, for further evaluations of it.
        Programmzustand zustand;
    };

    static Ergebnis erstellen(const QString &path);
};
