#pragma once

#include "Berichtsexport.h"

#include <QString>
#include <QStringList>

// --report FILE.mes with --pdf and --csv: opens the file as "&Öffnen" does, evaluates it
// without windows and writes each report and table named. A PDF needs a QApplication (the
// diagrams are drawn by Qt Charts); a table alone does not.
class Kommandozeilenexport {
public:
    struct Ergebnis {
        // 0 the file was read and every output written, 1 otherwise.
        int exitCode = 0;
        QStringList meldungen;
    };

    // zusatz: further sections of the PDF after the statistics, as the menu entry has them.
    static Ergebnis erstellen(const QString &mesDatei, const QStringList &pdfDateien,
                              const QStringList &csvDateien,
                              const Berichtsexport::Zusatzquelle &zusatz = {});
};
