#pragma once

#include "Systemangaben.h"

#include <QWidget>

class Clipboard;
class DialogService;
class QPlainTextEdit;
class QPushButton;
class Systemquelle;

// The system-information window behind "&System-Info...": the facts support asks first
// (system, Qt, program version and folder, the serial devices with the user's access to
// them), a button that gathers them again (an adapter plugged in meanwhile) and one that
// copies them all as text.
class frmSysInfo : public QWidget {
    Q_OBJECT
public:
    frmSysInfo(Systemquelle &quelle, DialogService &dialogs, Clipboard &clipboard,
               QWidget *parent = nullptr);
    void setQuelle(Systemquelle &quelle) { m_quelle = &quelle; }

    // Shows the facts; the window keeps them until they are gathered again.
    void anzeigen(const Systemangaben &angaben);
    // Gathers the facts and shows them. When that is not possible now, the message
    // "System-Informationen sind augenblicklich nicht verfügbar." and false; what the
    // window showed stays.
    bool aktualisieren();
    void cmdKopieren_Click();
    QString text() const;

    QPlainTextEdit *txtInfo = nullptr;
    QPushButton *cmdAktualisieren = nullptr;
    QPushButton *cmdKopieren = nullptr;
    QPushButton *cmdSchliessen = nullptr;

private:
    Systemquelle *m_quelle;
    DialogService &m_dialogs;
    Clipboard &m_clipboard;
};
