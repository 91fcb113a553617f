#pragma once

#include "MSComm.h"
#include "TransferFenster.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The start window, shown for a fixed time at start-up and later the transfer window of
// every import: prompt box, progress bar and the program's one serial link.
class Start1 : public QWidget, public TransferFenster {
    Q_OBJECT
public:
    explicit Start1(QWidget *parent = nullptr);

    QLabel *Picture2 = nullptr;
    QLabel *Picture3 = nullptr;
    QTextEdit *WarnText2 = nullptr;
    QProgressBar *DatenScroll1 = nullptr;
    // During a transfer: the readings received so far, and a button that stops the transfer
    // as Esc does.
    QLabel *lblEmpfangen = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    qint64 empfangeneWerte() const { return m_werte; }
    // The program's one serial link.
    MSComm MSComm1;

    // Places the window: left 0, top 100·s, width 8000 twips, as high as its content.
    void place(double skalierung, double pxPerTwip);
    // The timed start-up display; the wait blocks the user interface as the delay does.
    void Starten(const std::function<void()> &menueFrei, double displayMs = 2500);
    // Yields until this window, and the main window below it, are on the screen and settled
    // there, at most limitMs; false when they did not get on the screen in time.
    bool warteAufBildschirm(int limitMs = kBildschirmMs);
    // Paints this window and the main window below it now, children included, and hands
    // the picture to the display server, so that a wait that blocks the event loop shows
    // them whole.
    void zeichneGanz();
    static constexpr int kBildschirmMs = 3000;
    // How long the windows' events must have been quiet before they count as settled.
    static constexpr int kRuheMs = 100;
    // Closing by the close box ends the program.
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

    // TransferFenster. The prompt box keeps its design place but shows the whole prompt:
    // it widens up to the window's right margin and grows downwards as the text needs; the
    // progress bar stays below it.
    void setHinweis(const QString &text) override;
    QString hinweis() const override;
    void setHinweisSichtbar(bool sichtbar) override;
    int hilfethema() const override;
    void setHilfethema(int thema) override;
    void setFortschrittMaximum(int maximum) override;
    void setFortschritt(int wert) override;
    void setFortschrittSichtbar(bool sichtbar) override;
    void setBildSichtbar(bool sichtbar) override;
    // Counts the lines with a number in them and says "Daten werden empfangen..." once the
    // first bytes have come.
    void datenEmpfangen(const QByteArray &stueck) override;
    void zeigen() override;
    void verbergen() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> fenster();
    void hinweisAnpassen();
    void zaehlerAnpassen();
    // As high as what it shows: the start picture at start-up, the prompt and the controls
    // during a transfer.
    void hoeheAnpassen();
    // The start picture for Picture3's size, its text within the visible width.
    void startbildSetzen(int sichtbareBreite);
    // Count and progress bar: the first change shows at once, later ones at most every
    // kAnzeigeTaktMs, the last one always.
    void anzeigeAuffrischen();
    void zaehlerZeigen();
    // Gives up the hidden window's painted picture.
    void freigeben();
    std::function<void()> m_onClose;
    int m_startbildBreite = 0;
    // During the start display the window keeps the start picture's height.
    bool m_startanzeige = false;
    qint64 m_werte = 0;
    bool m_zifferInZeile = false;
    // The prompt says that data comes.
    bool m_empfangGemeldet = false;
    QTimer m_anzeigeTakt;
    bool m_zaehlerOffen = false;
    int m_fortschrittOffen = -1;

public:
    // Pieces come a few dozen times a second: painting count and bar at each cost more than
    // the whole reception.
    static constexpr int kAnzeigeTaktMs = 250;
};
