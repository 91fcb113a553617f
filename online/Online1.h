#pragma once

#include "OnlineAnzeige.h"

#include <QWidget>

class Laufprotokoll;
class Programmzustand;
class QLabel;
class QLineEdit;
class QPushButton;

// The online window "Anzeige:": the current reading of an online run in large seven-segment
// digits with its unit beside it, "ENDE " to stop the run, and a status line with the last
// note of the run (the notes come here rather than in boxes, which would halt the run). Modeless, a
// window of its own above the main window, which places it (left a sixth of the window area's
// width, top a third of its height, 5000 by 3000 twips) and hides it until a run shows it. The
// online runs and the ZENTRA-GAUGE ST display reach it through OnlineAnzeige.
//
// Fonts: the value tries "7 segment font" (in the three spellings of the Windows
// installations), then "DSEG7 Classic" (Debian's fonts-dseg), then a bold monospace font;
// the unit tries "Arial Black" (three spellings), then a bold sans-serif font. Both sizes
// follow the window so that the text fills its box and shows whole.
class Online1 : public QWidget, public OnlineAnzeige {
    Q_OBJECT
public:
    explicit Online1(Programmzustand &zustand, QWidget *parent = nullptr);

    QLabel *OnlineText1 = nullptr;
    QLineEdit *AdwText1 = nullptr;
    QLineEdit *AdwText_Unit = nullptr;
    QPushButton *Ende1 = nullptr;
    // The status line: the last note of the run, and the button to all of them.
    QLabel *lblHinweis = nullptr;
    QPushButton *cmdMeldungen = nullptr;
    // The run's notes; it outlives the run, for the menu to open afterwards.
    Laufprotokoll *protokoll() const { return m_protokoll; }

    // The font families the boxes ask for, first installed wins.
    static const QStringList &wertSchriften();
    static const QStringList &einheitSchriften();

    // OnlineAnzeige
    void zeigen() override;
    void verbergen() override;
    bool sichtbar() const override { return isVisible(); }
    void setWert(const QString &wert) override;
    void setEinheit(const QString &einheit) override;
    void setHilfethema(int thema) override;
    void hinweis(const QString &text) override;
    void hinweiseLeeren() override;

    // "ENDE ": stop request for the running loop.
    void Ende1_Click();

protected:
    // Closing the window stops the run; the window closes (it is hidden, not destroyed).
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schriftenAnpassen();
    void hinweisZeigen();

    Programmzustand &m_z;
    Laufprotokoll *m_protokoll = nullptr;
    QString m_hinweis;
};
