#pragma once

#include <QString>

// The dialog of the calibration commands as they use it: its texts, which buttons it shows,
// and whether a transfer runs (its buttons then wait).
class KalibrierFenster {
public:
    enum class Feld { CalText1, CalText2, CalText3, CalText4, Tip };
    // Save: OKButton1 and CancelButton; send: OKButton2.
    enum class Variante { Speichern, Senden };

    virtual ~KalibrierFenster() = default;
    virtual void zeigen(Variante variante) = 0;
    // Hides the dialog and gives the main window the focus.
    virtual void schliessen() = 0;
    virtual QString text(Feld feld) const = 0;
    virtual void setText(Feld feld, const QString &text) = 0;
    virtual void setUebertragungLaeuft(bool laeuft) = 0;
};
