#pragma once

#include "BibliotheksModell.h"

#include <QWidget>

class Bibliotheksanschluss;
class DialogService;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Trendansicht;

// "&Datei" → "Bibl&iothek...": every series of the library in a table, sortable by each
// column, filtered as you type (any header field), by date range and unit. Opens a series
// in place of the current one (with the save question), deletes after a question, exports
// the selected series as PDF reports or CSV tables into a folder, shows their trend, and
// takes in a whole folder of .mes files.
class Bibliotheksfenster : public QWidget {
    Q_OBJECT
public:
    Bibliotheksfenster(Bibliotheksanschluss &anschluss, DialogService &dialoge,
                       QWidget *parent = nullptr);

    // Reads the library anew (it may have changed since the window was last shown).
    void aktualisieren();

    BibliotheksModell &modell() { return *m_modell; }
    QTableView *tabelle() const { return m_tabelle; }
    QLineEdit *suchfeld() const { return m_suche; }
    QComboBox *einheitfeld() const { return m_einheit; }
    QDateEdit *vonFeld() const { return m_von; }
    QDateEdit *bisFeld() const { return m_bis; }
    // Whether von/bis are about the measurement date or the time stored.
    QComboBox *datumArtFeld() const { return m_datumArt; }
    Trendansicht *trend() const { return m_trend; }

    // What it opens at (within the screen): every column in view, customer and title with
    // room for about 20 characters.
    QSize sizeHint() const override;

    QList<qint64> ausgewaehlt() const;
    void oeffnen();
    void loeschen();
    // Writes the PDF report (pdf) or the CSV table of each selected series into a folder.
    void exportieren(bool pdf);
    void trendZeigen();
    void ordnerImportieren();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filtern();
    void lesefehler();
    void auswahlGeaendert();
    void spaltenEinpassen();

    Bibliotheksanschluss &m_anschluss;
    DialogService &m_dialoge;
    BibliotheksModell *m_modell = nullptr;
    QTableView *m_tabelle = nullptr;
    QLineEdit *m_suche = nullptr;
    QComboBox *m_einheit = nullptr;
    QComboBox *m_datumArt = nullptr;
    QDateEdit *m_von = nullptr;
    QDateEdit *m_bis = nullptr;
    QLabel *m_anzahl = nullptr;
    QPushButton *m_oeffnen = nullptr, *m_loeschen = nullptr, *m_pdf = nullptr, *m_csv = nullptr,
                *m_trendKnopf = nullptr, *m_importieren = nullptr;
    bool m_lesefehlerGemeldet = false;
    Trendansicht *m_trend = nullptr;
    int m_wunschBreite = 0, m_wunschHoehe = 0;
    struct Spalte {
        int breite = 0;     // heading and a typical entry
        int mindestens = 0; // the heading
    };
    Spalte m_spalten[BibliotheksModell::SpaltenAnzahl];
};
