#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

class DialogService;
class MSComm;
class Messreihe;
class Programmzustand;
class Shell;
class TransferFenster;

// The frame every import of "Daten-&Transfer von.." runs in: the start sequence, the
// common receive loop Empfange_Daten and the end step Transfer_Ende. The importers
// (Datentransfer) put their exchange between these.
//
// An import replaces the series, so an unsaved one gets the save question first. A port
// that cannot be opened or set up is reported (which port, which device, why) and nothing
// starts. Every wait of an import can be ended: Esc ends it as the user's stop, an
// unplugged adapter ends it the same way and is reported, and a port closed under it (the
// program ends because the transfer window was closed) ends it without anything more.
//
// Everything runs on the user-interface thread. The loops yield to the message loop once
// per pass and otherwise wait on the link, so that a silent instrument costs next to no
// processor time.
class Importrahmen {
public:
    // Why the exchange ended.
    enum class Ende {
        Laeuft,     // not yet: the exchange goes on
        Esc,        // the user's stop
        Verloren,   // the adapter went away
        Geschlossen // the port was closed under the import: the program ends
    };

    Importrahmen(Programmzustand &zustand, Messreihe &reihe, Shell &shell, DialogService &dialoge,
                 MSComm &link, TransferFenster &fenster);

    // The start sequence with the link's settings, e.g. "38400,n,8,1": the save question,
    // text reception, the port opened and set, the child windows hidden, the menus locked,
    // the series emptied, receive threshold 25. einheitMM: the series stays in millimetres.
    // False when the import does not start (save cancelled, port failed); the menus are
    // free and the transfer window hidden then.
    bool Startsequenz(const QString &einstellungen, bool einheitMM = false);

    // Appends what arrives to Datenpuffer until "End" is anywhere in it, the exchange is
    // stopped or kMaxZeichen have come, then takes what still waits on the link. The port
    // stays open nachlaufMs from then (Transfer_Ende waits what is left of it). Reads only while
    // the link's most recent event is the receive event, and after a read lets the next piece
    // gather up to kSammelMs (not when "End" comes). A piece whose first character has code 127 or
    // more is dropped, unless it begins with the micro sign. Each kept piece holding a carriage
    // return moves the progress bar, which starts again at its maximum.
    void Empfange_Daten(int nachlaufMs);

    // The end: menus free, transfer window tidied, the received text evaluated (with the
    // evaluation's warnings; an unplugged adapter is reported first), then, once the trailing
    // time of Empfange_Daten is over, RTS and DTR off and the port closed. The evaluation
    // runs within the trailing time: Datenpuffer takes nothing after the receive loop, so
    // only the port's closing has to wait for it. When the program ends meanwhile, only the
    // window is tidied.
    void Transfer_Ende();

    // A fixed pause of the protocol. It yields, so the window paints and Esc, the close
    // box and an unplugged adapter act; false when the exchange was stopped.
    // bisDaten: it also ends as soon as something waits on the link.
    bool warten(int ms, bool bisDaten = false);
    // Checks for a stop (Esc, adapter gone, port closed); true once stopped.
    bool gestoppt();
    // Stops the exchange as Esc does (the program is to end once the import has): what came
    // is still evaluated.
    void anhalten();
    Ende ende() const { return m_ende; }
    // The receive loop ended because kMaxZeichen had come; Transfer_Ende says so.
    bool voll() const { return m_voll; }

    // Hands bytes to the link and lets them leave the port before anything else happens
    // (emptying the transmit buffer waits for them, then drops a rest that did not go).
    void senden(const QByteArray &bytes);

    // The prompt and its help topic, the box shown, the window shown modeless.
    void hinweisZeigen(const QString &text, int hilfethema);
    // Progress bar and picture shown, the bar at 0 with this maximum.
    void fortschrittBeginnen(int maximum);

    // Whether the receive loop keeps a piece.
    static bool behalten(const QByteArray &stueck);

    // Between two looks at a silent link the loops wait this long on it.
    static constexpr int kWarteMs = 10;
    // After a read the receive loop lets the next piece gather this long (at 38400 baud
    // adapters hand bytes on every few milliseconds), unless "End" comes: every wake-up of
    // the loop costs more than the bytes it reads.
    static constexpr int kSammelMs = 80;
    // Meanwhile it looks for "End" this often.
    static constexpr int kSammelBlickMs = 20;
    // Threshold of the receive event during an import.
    static constexpr int kSchwelle = 25;
    // An import takes at most this many characters, as much as a measurement file may hold.
    static constexpr qsizetype kMaxZeichen = 32 * 1024 * 1024;
    // Whether "End" stands in puffer, which was searched up to gesucht before: what was
    // searched holds none, so only the new text and the two characters before it need a look.
    static bool endeImNeuenText(const QString &puffer, qsizetype gesucht);

private:
    bool einstellen(const QString &einstellungen);
    void nichtGestartet(const QString &grund);
    void aufnehmen(const QByteArray &stueck);
    // Waits ms while characters gather on the link; returns early when "End" is among them
    // (true), or the port closed.
    bool sammeln(int ms);
    // RTS and DTR off, the port closed.
    void leitungAus();

    Programmzustand &m_z;
    Messreihe &m_reihe;
    Shell &m_shell;
    DialogService &m_dialoge;
    MSComm &m_link;
    TransferFenster &m_fenster;

    Ende m_ende = Ende::Laeuft;
    bool m_endeEmpfangen = false;
    bool m_voll = false;
    int m_fortschritt = 0;
    int m_maximum = 0;
    // Datenpuffer has been searched for "End" up to here.
    qsizetype m_gesucht = 0;
    // The port closes no sooner than this: the trailing time of the receive loop.
    QDeadlineTimer m_nachlauf = QDeadlineTimer(0);
};
