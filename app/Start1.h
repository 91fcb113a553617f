#pragma once

#include "MSComm.h"

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QTextEdit;

// The start window, shown for a fixed time at start-up and later the transfer window of
// every import: prompt box, progress bar and the program's one serial link.
class Start1 : public QWidget {
    Q_OBJECT
public:
    explicit Start1(QWidget *parent = nullptr);

    QLabel *Picture2 = nullptr;
    QLabel *Picture3 = nullptr;
    QTextEdit *WarnText2 = nullptr;
    QProgressBar *DatenScroll1 = nullptr;
    // The program's one serial link.
    MSComm MSComm1;

    // Places the window: left 0, top 100·s, width 8000, height 6000·s (twips).
    void place(double skalierung, double pxPerTwip);
    // The timed start-up display; the wait blocks the user interface as the delay does.
    void Starten(const std::function<void()> &menueFrei, double displayMs = 2500);
    // Closing by the close box ends the program.
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_onClose;
};
