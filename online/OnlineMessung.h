#pragma once

#include "Zeilenempfang.h"

#include <QString>
#include <functional>

class DiagrammZeichner;
class DialogService;
class MSComm;
class Messreihe;
class OnlineAnzeige;
class Programmzustand;
class Shell;

// Online measurement: readings taken one by one from a connected instrument, each added to
// the series at once. The instrument pushes every reading as a line of text ending in a
// carriage return; the program sends nothing. Four start operations set the link up for an
// instrument family and run the common loop mnuOnlineFN_Click, which is also a menu entry
// of its own. A run ends by Esc, by the window's "ENDE " or its close box, or when the
// adapter is unplugged; the program then offers to save the series.
//
// Before a run replaces the series, an unsaved series gets the save question
// (Messreihe::Reihe_sichern); a cancelled save leaves everything as it was. A port that
// cannot be opened, or that refuses the mode's baud rate or stop bits, is reported (which
// port, and why) and nothing starts.
//
// Per reading the work does not grow with the series: the value list gets one entry, the
// line diagram one point, the statistics text, the clipboard and the window are rewritten.
//
// Everything runs on the user-interface thread: the loop yields to the message loop once
// per read and once per line, and while nothing arrives it waits a few ms on the link, so
// that a silent instrument costs next to no processor time.
class OnlineMessung {
public:
    enum class Modus { ArdaGauge, ZentraMaster, NiloGauge, FL900 };

    // zeichner may be null: nothing is drawn then.
    OnlineMessung(Programmzustand &zustand, Messreihe &reihe, Shell &shell, DialogService &dialoge,
                  MSComm &link, OnlineAnzeige &anzeige, DiagrammZeichner *zeichner);

    // The row selected in the value list, -1 for none; a delete message deletes it.
    void setAuswahl(std::function<int()> auswahl) { m_auswahl = std::move(auswahl); }

    // The menu entries and tool-bar buttons of "&Online-Messung".
    void mnuOnlineAG_Online_Click() { starten(Modus::ArdaGauge); }
    void mnuOnlineZG_Master_Click() { starten(Modus::ZentraMaster); }
    void mnuOnlineNiloFN_Click() { starten(Modus::NiloGauge); }
    void mnuOnlineFL900_Click() { starten(Modus::FL900); }
    // The loop on the link as it stands; a closed port is opened with its settings.
    void mnuOnlineFN_Click();
    // Sets the link up for a mode (text reception, settings, RTS and DTR on, 1 s for the
    // instrument), runs the loop, then undoes the mode's flags.
    void starten(Modus modus);

    bool laeuft() const { return m_laeuft; }
    // How the run cuts the reads into lines (whether it is dropping an overlong line).
    const Zeilenempfang &empfang() const { return m_empfang; }

    // "38400,n,8,1" or "1200,n,8,1".
    static QString Einstellungen(Modus modus);
    // The value as the window shows it: a decimal point and at most two decimals (1234.56,
    // 12.35, 123.5).
    static QString Anzeigewert(double zahl, const QString &einheit);
    // The value text cut out of a reading line by the positions of "FE", "Fe" and "mils".
    static QString Messwerttext(const QString &zeile);
    // The FL-900 filter: readings below 0.1 (mT, kA/m) or 1.0 (other units) are dropped.
    static bool unterFeldmesserGrenze(const QString &zeile, const QString &einheit);

    // The steps of a run, for the loops of this folder (the online loop, the ZENTRA-GAUGE ST
    // display) and the benchmark.
    // Step 1: an empty series, the window shown with the help topic, the line rules reset,
    // an Esc pressed before forgotten; from now on notes go to the window (see OnlineAnzeige).
    void laufBeginnen(int hilfethema = kHilfethema);
    // The run has ended: notes are message boxes again.
    void laufHinweiseEnden();
    // Esc or a stop request ("ENDE ", the window's close box).
    bool stopp();
    // After a yield during a run: what the user did meanwhile must not undo the run (see
    // lauf()); the menus stay locked.
    void laufZustandHalten();
    // One complete line of the instrument: unit, filter, delete message, the reading.
    void zeileVerarbeiten(const QString &zeile);
    // Adds one reading as both online loops do: Rohzeile becomes the next value number, ":"
    // and rohText, and the parser takes it. When that gives an entry line, the value list
    // gets that one entry (selected and scrolled into view), the statistics window, the run
    // text and the clipboard follow, the window shows anzeigeText (a null text: the display
    // value of the reading) with the unit, and the diagrams draw. False when the parser took
    // no value.
    bool messwertEintragen(const QString &rohText, const QString &anzeigeText = QString());
    // After the series was evaluated again during a run (the delete message): the run text
    // is taken from the list as it now stands.
    void laufTextAusListe();
    // The end of a run: waits for a held Esc to be let go (at most kEscLoslassenMs).
    void escLoslassenAbwarten();
    // The port did not open or does not take the settings: which port, its device and why
    // (grund, else the link's error text); the run does not start.
    void portFehlerMelden(QString grund = QString());
    // The adapter went during a run: the link's text and that the run has ended.
    void verbindungVerlorenMelden();
    // Once per run: a line longer than Zeilenempfang::kMaxZeile came and is dropped.
    void ueberlangMelden();
    // "Möchten Sie Ihre Messwerte speichern ?" when the list holds entries; Yes saves.
    void speichernAnbieten();

    // With nothing received the loop waits this long on the link before it yields again.
    static constexpr int kWarteMs = 10;
    // The end of a run waits at most this long for Esc to be let go (a key release that
    // went to another program never comes).
    static constexpr int kEscLoslassenMs = 10000;
    // From RTS and DTR on to the first read, for the instrument to wake up.
    static constexpr int kAnlaufMs = 1000;
    static constexpr int kHilfethema = 230;

private:
    enum class Ende { Stop, Verloren, Geschlossen };
    bool portOeffnen();
    Ende lauf();
    void loeschmeldung();
    void nachZeile();
    void beenden(Ende ende);
    void berichtSetzen();

    Programmzustand &m_z;
    Messreihe &m_reihe;
    Shell &m_shell;
    DialogService &m_dialoge;
    MSComm &m_link;
    OnlineAnzeige &m_anzeige;
    DiagrammZeichner *m_zeichner;
    std::function<int()> m_auswahl;

    Zeilenempfang m_empfang;
    // The entry lines of this run, each with CR LF, for the clipboard.
    QString m_laufText;
    bool m_laeuft = false;
};
