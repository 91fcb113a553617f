#pragma once

#include "Normbewertung.h"

#include <QWidget>

class Messreihe;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

// "Bewertung nach Norm": the series judged by a coating standard, criterion by criterion,
// with the process capability and a histogram of the readings. A window of its own beside the
// main window; while shown it follows every change of the series (an opened file, an import,
// each online reading, a deleted value, new tolerances).
class Normfenster : public QWidget {
    Q_OBJECT
public:
    explicit Normfenster(Messreihe &reihe, QWidget *parent = nullptr);

    QComboBox *cboNorm = nullptr;
    QLineEdit *txtSoll = nullptr;
    QLineEdit *txtMax = nullptr;
    QComboBox *cboRauheit = nullptr;
    QComboBox *cboStufe = nullptr;
    QSpinBox *spnJePunkt = nullptr;
    QLineEdit *txtFlaeche = nullptr;
    QComboBox *cboFlaecheEinheit = nullptr;
    QLabel *lblSoll = nullptr;
    QLabel *lblMax = nullptr;
    QLabel *lblRauheit = nullptr;
    QLabel *lblStufe = nullptr;
    QLabel *lblJePunkt = nullptr;
    QLabel *lblFlaeche = nullptr;
    QLabel *lblWarnungen = nullptr;
    QLabel *lblErgebnis = nullptr;
    QTableWidget *tblKriterien = nullptr;
    // The readings each limit names (ISO 19840, IMO PSPC); every spot and area (SSPC-PA 2).
    QLabel *lblEinzelne = nullptr;
    QTableWidget *tblPunkte = nullptr;
    QLabel *lblHinweise = nullptr;
    QLabel *lblFaehigkeit = nullptr;
    QChartView *histogramm = nullptr;
    QPushButton *cmdSchliessen = nullptr;

    // The inputs as they stand in the boxes; those the chosen standard does not use are left
    // out. A number field holding no number gives NaN, which the verdict refuses.
    Normbewertung::Eingaben eingaben() const;
    // The standard chosen here, with its inputs, once the window has been shown; for the
    // reports that print the verdict block. Nothing before.
    std::optional<Normbewertung::Eingaben> gewaehlt() const;
    // The verdict now shown.
    const Normbewertung::Ergebnis &ergebnis() const { return m_ergebnis; }

    // Evaluates the series again and shows it; changes of the series call it through the
    // event loop, once for a burst of them.
    void aktualisieren();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void planen();
    void zeigeKriterien();
    void zeigePunkte();
    // Inputs out of range: the field marked, its tool tip saying why.
    void markiereFehler(const QString &einheit);
    void zeigeHistogramm();
    void normGewechselt();

    Messreihe &m_reihe;
    QTimer *m_planer = nullptr;
    QChart *m_chart = nullptr;
    // The NDFT proposed from the lower tolerance; replaced by the next proposal until the
    // user enters a value of their own.
    QString m_vorschlag;
    bool m_gezeigt = false;
    Normbewertung::Ergebnis m_ergebnis;
};
