#pragma once

#include "PdfBericht.h"

#include <QList>
#include <QString>
#include <functional>

class Diagramme;
class DialogService;
class Exportinhalt;
class Programmzustand;
class QIODevice;

// The entries "Bericht als &PDF speichern..." and "Messwerte als &CSV exportieren...": the
// save dialog in mes/ proposing the series' name with the new suffix, then the file written
// whole or not at all; a failure is said in German and leaves an existing file as it was.
class Berichtsexport {
public:
    // diagramme may be null: the report then has no diagrams.
    Berichtsexport(Programmzustand &zustand, DialogService &dialoge, Diagramme *diagramme);

    void mnuPdf_Click();
    void mnuCsv_Click();

    // Further sections of the PDF after the statistics, asked for at each export.
    using Zusatzquelle = std::function<QList<PdfBericht::Abschnitt>(const Programmzustand &)>;
    void setZusatzabschnitte(Zusatzquelle quelle) { m_zusatz = std::move(quelle); }

    // The report of the state's series, with the given graphs (either may be null).
    static PdfBericht pdfBericht(const Programmzustand &zustand, Graph *linie, Graph *balken,
                                 const Zusatzquelle &zusatz = {});
    // Writes the file through a temporary one that replaces it only once complete. False when
    // the file cannot be written; fehler then names it and the reason.
    static bool dateiSchreiben(const QString &pfad,
                               const std::function<bool(QIODevice *)> &schreiber, QString *fehler);

private:
    // Writes the content for the file chosen at pfad onto the device.
    using Schreiber = std::function<bool(QIODevice *, const QString &pfad)>;
    void exportieren(const QString &titel, const QString &filter, const QString &endung,
                     const Schreiber &schreiber);

    Programmzustand &m_z;
    DialogService &m_dialoge;
    Diagramme *m_diagramme;
    Zusatzquelle m_zusatz;
};
