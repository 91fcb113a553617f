#pragma once

#include "KalibrierFenster.h"

#include <QDialog>

class Kalibriertransfer;
class QLabel;
class QLineEdit;
class QPushButton;

// "ZENTRA-GAUGE ST Kalibrierung": master name, number and date, and the progress of the
// calibration commands. Modeless. While a transfer runs its buttons, Esc and the close box
// wait (Esc then ends the transfer instead); otherwise Esc and the close box act as
// "&Abbrechen" in the save command and as "&OK" in the send command, so the menus never
// stay locked behind a closed dialog.
class frmZentraCal1 : public QDialog, public KalibrierFenster {
    Q_OBJECT
public:
    explicit frmZentraCal1(Kalibriertransfer &transfer, QWidget *parent = nullptr);

    QLineEdit *CalText1 = nullptr;
    QLabel *CalLabel2 = nullptr;
    QLineEdit *CalText2 = nullptr;
    QLabel *CalLabel3 = nullptr;
    QLineEdit *CalText3 = nullptr;
    QLabel *CalLabel4 = nullptr;
    QLineEdit *CalText4 = nullptr;
    QLineEdit *Tip = nullptr;
    QPushButton *OKButton1 = nullptr;
    QPushButton *OKButton2 = nullptr;
    QPushButton *CancelButton = nullptr;

    // KalibrierFenster
    void zeigen(Variante variante) override;
    void schliessen() override;
    QString text(Feld feld) const override;
    void setText(Feld feld, const QString &text) override;
    void setUebertragungLaeuft(bool laeuft) override;

    Variante variante() const { return m_variante; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *feld(Feld feld) const;

    Kalibriertransfer &m_transfer;
    Variante m_variante = Variante::Speichern;
    bool m_laeuft = false;
};
