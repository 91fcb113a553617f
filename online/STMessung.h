#pragma once

#include <QByteArray>
#include <QString>

class DialogService;
class MSComm;
class Messreihe;
class OnlineAnzeige;
class OnlineMessung;
class Programmzustand;
class Shell;

// The ZENTRA-GAUGE ST display ("&Online-Messung" → "ZENTRA-GAUGE ST"). While the gauge is on,
// it streams status records, a line feed and 40 characters each: flag A at position 1, flag
// B at 2, the raw value in positions 31 to 37. A reading goes into the series once per
// placement of the probe: on the record that repeats the previous value for the fifth time,
// when flag A or flag B is 1. A record with both flags 0 (the probe lifted) lets the next
// placement count again.
//
// Scaling: with the probe P-22 (millimetres) the raw value is in hundredths of a mm, else in
// tenths of a µm (from 1000 on rounded to whole µm). Flag A takes the value as the window
// shows it (a decimal point, at most two decimals), flag B the value itself.
//
// A run replaces the series (an unsaved one is offered for saving first), checks that a gauge
// answers, asks which probe is on, and adds the readings as the online runs do
// (OnlineMessung::messwertEintragen). It ends by Esc, "ENDE ", the window's close box or an
// unplugged adapter: the gauge gets command 42, the port is closed, and the save question
// follows when the list holds entries. Every wait yields, also the wait for the rest of a
// record, which gives up after kSatzMs so that a gauge switched off in the middle of a record
// cannot hold the program.
class STMessung {
public:
    STMessung(Programmzustand &zustand, Messreihe &reihe, Shell &shell, DialogService &dialoge,
              MSComm &link, OnlineAnzeige &anzeige, OnlineMessung &online);

    // The menu entry: the whole run; returns when it has ended.
    void mnuDisplay_Click();
    // After a line feed: waits for the 40 characters of the record and processes it. Returns
    // without a record on a stop, a lost or closed port, or after kSatzMs.
    void ST_Satz_lesen();
    // One record of 40 characters, as ST_Satz_lesen processes it after the read.
    void satzVerarbeiten(const QByteArray &satz);

    bool laeuft() const { return m_laeuft; }

    // The value of the previous record (as text, decimal comma), emptied at the end of every
    // run; the scaled value; how often the value came again in a row (it stops at 255).
    QString ST_Vorwert;
    double ST_Wert = 0;
    quint8 ST_Gleich = 0;

    // The value text of a record: the absolute value of the number in positions 31 to 37.
    static QString Satzwert(const QByteArray &satz);
    // ST_Wert from a value text, in mm or µm.
    static double skaliert(const QString &wert, bool mm);
    // As the window shows it: a decimal point and at most two decimals (12.34, 8.7, 123).
    static QString Anzeigetext(double wert);

    static constexpr int kSatzLaenge = 40;
    // The value that repeats this often is taken.
    static constexpr int kWiederholungen = 5;
    static constexpr int kHilfethema = 240;
    // A record takes about 45 ms at 9600 baud; the rest of one begun may be this late.
    static constexpr int kSatzMs = 2000;
    // From command 41 to the look whether the gauge answered, and after command 42.
    static constexpr int kBefehlMs = 500;
    // The message "no gauge" stays this long before the end.
    static constexpr int kFehlendMs = 1000;
    static constexpr quint8 kStopp = 42;

    // Tests shorten the wait for a record.
    void setSatzGrenze(int ms) { m_satzMs = ms; }

private:
    enum class Ende { Stop, Verloren, Geschlossen };
    Ende lauf();
    bool gestoppt();
    bool wartenBeendet();
    void beenden(Ende ende);

    Programmzustand &m_z;
    Messreihe &m_reihe;
    Shell &m_shell;
    DialogService &m_dialoge;
    MSComm &m_link;
    OnlineAnzeige &m_anzeige;
    OnlineMessung &m_online;
    int m_satzMs = kSatzMs;
    bool m_laeuft = false;
    bool m_gestoppt = false;
};
