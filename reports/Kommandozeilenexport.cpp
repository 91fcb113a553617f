/*
 * Opens a measurement file without any windows and writes the PDF reports and CSV tables asked
 * for, collecting the messages the dialog service received on the way. The headless shell, dialog
 * service and in-memory clipboard give the series object what it needs without a desktop. The file
 * is opened first, then every PDF path and every CSV path is written from the same evaluated
 * state.
 */
#include "Kommandozeilenexport.h"

#include "BarGraph.h"
#include "Berichtsexport.h"
#include "CsvExport.h"
#include "Diagramme.h"
#include "Exportinhalt.h"
#include "HeadlessDialogService.h"
#include "HeadlessShell.h"
#include "LineGraph.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QFileInfo>

#include <memory>

Kommandozeilenexport::Ergebnis
Kommandozeilenexport::erstellen(const QString &mesDatei, const QStringList &pdfDateien,
                                const QStringList &csvDateien,
                                const Berichtsexport::Zusatzquelle &zusatz)
{
    Programmzustand zustand;
    HeadlessShell shell;
    HeadlessDialogService dialoge;
    MemoryClipboard clipboard;
    std::unique_ptr<Diagramme> diagramme;
    // Diagrams are built only when a PDF is requested; with no PDF paths the pointer stays null,
    // and the PDF loop, the only place it is dereferenced, does not run.
    if (!pdfDateien.isEmpty())
        diagramme = std::make_unique<Diagramme>(zustand, dialoge, shell);
    Messreihe reihe(zustand, shell, dialoge, clipboard, diagramme.get());

    Ergebnis e;
    // Moves the collected messages into the result with CRLF turned into LF, then clears them so
    // no message is reported twice.
    const auto meldungen = [&] {
        for (QString m : dialoge.messages) {
            m.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            e.meldungen.append(m);
        }
        dialoge.messages.clear();
    };
    // A file that cannot be opened ends with exit code 1 and its messages; nothing is written.
    if (!reihe.oeffnen(mesDatei)) {
        e.exitCode = 1;
        meldungen();
        return e;
    }
    meldungen();
    QString fehler;
    // A failed file is recorded and the remaining paths are still written; each path gets a
    // freshly built report.
    for (const QString &pfad : pdfDateien) {
        PdfBericht bericht =
            Berichtsexport::pdfBericht(zustand, diagramme->lineWindow()->LineGraph1,
                                       diagramme->barWindow()->BarGraph1, zusatz);
        if (!Berichtsexport::dateiSchreiben(
                pfad, [&](QIODevice *out) { return bericht.schreiben(out); }, &fehler)) {
            e.meldungen.append(fehler);
            e.exitCode = 1;
        }
    }
    // The table contents are taken once from the state and shared by every CSV path.
    const Exportinhalt inhalt = Exportinhalt::aus(zustand);
    for (const QString &pfad : csvDateien) {
        if (!Berichtsexport::dateiSchreiben(
                pfad, [&](QIODevice *out) { return CsvExport::schreiben(out, inhalt); }, &fehler)) {
            e.meldungen.append(fehler);
            e.exitCode = 1;
        }
    }
    return e;
}
