#pragma once

#include "Exportinhalt.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Graph;
class QFont;
class QIODevice;
class QPainter;
class QPdfWriter;

// The series as a PDF report on A4: title, header block, statistics, any further sections,
// the line and the bar diagram as vector graphics, then all values in three columns a page
// with their tolerance marks (values outside in red). Every page has a footer with the file
// name, the date of printing and "Seite n von m". All text is real text in DejaVu Sans.
class PdfBericht {
public:
    // An inspection record for the first page: what was checked against what, criterion by
    // criterion, the verdict and a histogram of the judged values with the limits.
    struct Pruefblatt {
        QString titel;              // "Bewertung nach ISO 19840"
        QStringList angaben;        // the inputs, one line each
        QList<QStringList> tabelle; // criterion, figure, limit, result
        QList<bool> erfuellt;       // per row of the table
        QStringList einzelne;       // the readings each limit names, one line each
        QStringList hinweise;       // notes and warnings, as whole lines
        QString ergebnis;           // "Ergebnis: erfüllt"
        bool ergebnisOk = false;
        QList<double> werte; // the judged values
        QString werteName;
        QString einheit;
        QList<std::pair<QString, double>> linien; // the limits drawn across the histogram
        // Spots and areas after the histogram: a header and rows of five cells, the last
        // one the result (per row erfüllt, nicht erfüllt, or nothing: not judged).
        QStringList punkteKopf;
        QList<QStringList> punkte;
        QList<std::optional<bool>> punkteErfuellt;
    };

    // A section of its own after the statistics: a heading and its lines. With a record the
    // record goes on the first page, after the header block, and the lines after the
    // statistics hold what is left (their part after the first empty line).
    struct Abschnitt {
        QString titel;
        QStringList zeilen;
        bool festbreit = false; // lines laid out in columns of characters
        std::optional<Pruefblatt> blatt = std::nullopt;
    };

    explicit PdfBericht(const Exportinhalt &inhalt);

    // The graphs to draw; either may be null, and is then left out.
    void setDiagramme(Graph *linie, Graph *balken);
    // Sections printed after the statistics, in this order (an acceptance verdict, say).
    void setZusatzabschnitte(const QList<Abschnitt> &abschnitte) { m_zusatz = abschnitte; }
    // The name the footer gives a series that came from no file (the report's own file).
    void setDateinameFallsLeer(const QString &name)
    {
        if (m_inhalt.dateiname.isEmpty())
            m_inhalt.dateiname = name;
    }
    // The date the footer names; today unless set.
    void setDruckdatum(const QDate &datum) { m_datum = datum; }

    // Writes the whole document; false when the device could not be written.
    bool schreiben(QIODevice *out);
    // Pages of the document written last.
    int seitenzahl() const { return m_seiten; }

    // DejaVu Sans (fonts-dejavu-core) where installed, else the desktop's sans-serif font.
    static QFont schrift(double punkte, bool fett = false);
    // DejaVu Sans Mono where installed, else the desktop's fixed font.
    static QFont festschrift(double punkte);

private:
    class Setzer;
    void lauf(Setzer &s);
    void werteSetzen(Setzer &s);
    void blattSetzen(Setzer &s, const QString &titel, const Pruefblatt &b);
    void histogrammSetzen(Setzer &s, const Pruefblatt &b);

    Exportinhalt m_inhalt;
    Graph *m_linie = nullptr;
    Graph *m_balken = nullptr;
    QList<Abschnitt> m_zusatz;
    QDate m_datum;
    int m_seiten = 0;
};
