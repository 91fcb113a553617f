#pragma once

#include <QLabel>

#include <functional>

class QMdiArea;

// The empty main window says where to begin: a sample series, an instrument or the
// simulator, the manual. It stands in the middle of the window area while no child window
// is shown; its links run menu entries.
class Wegweiser : public QLabel {
    Q_OBJECT
public:
    // ausfuehren runs a menu entry by its name ("mnuOpen", "mnuHelp1").
    Wegweiser(QMdiArea *bereich, std::function<void(const QString &)> ausfuehren);

    // Shown exactly while the area shows no child window.
    void aktualisieren();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void platzieren();

    QMdiArea *m_bereich;
};
