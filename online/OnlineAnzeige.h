#pragma once

#include <QString>

// What the online runs need of the online window (Online1): it shows the current reading in
// large digits beside its unit while a run goes on. Online1 implements it; tests without
// windows pass a stand-in. Ending a run belongs to the window itself: its "ENDE " button
// and its close box set Programmzustand::OnlineStop, which the loops test before each read.
// The ZENTRA-GAUGE ST display shows its readings in the same window.
class OnlineAnzeige {
public:
    virtual ~OnlineAnzeige() = default;
    // Shows the window modeless where the main window's layout placed it; showing a shown
    // window changes nothing.
    virtual void zeigen() = 0;
    virtual void verbergen() = 0;
    virtual bool sichtbar() const = 0;
    // The value box AdwText1 and the unit box AdwText_Unit; an empty text empties the box.
    virtual void setWert(const QString &wert) = 0;
    virtual void setEinheit(const QString &einheit) = 0;
    // Help topic of the window and both boxes (230 for the online runs, 240 for the ST
    // display).
    virtual void setHilfethema(int thema) = 0;
    // A note that comes during a run: it shows in the window's status line and goes into the
    // run's log, and the run goes on (a message box would halt it). hinweiseLeeren starts
    // the log of a new run.
    virtual void hinweis(const QString &text) = 0;
    virtual void hinweiseLeeren() = 0;
};
