#pragma once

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

    static Ergebnis erstellen(const QString &mesDatei, const QStringList &pdfDateien,
                              const QStringList &csvDateien);
};
