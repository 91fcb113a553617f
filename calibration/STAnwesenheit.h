#pragma once

class DialogService;
class MSComm;
class Programmzustand;
class Shell;

// Whether a ZENTRA-GAUGE ST answers: the start of both calibration commands and of the ST
// display. The gauge answers command 41 by sending its status records.
class STAnwesenheit {
public:
    // Expects the link set up by ComPort_Binaermodus (and whatever the caller adds). Sends
    // command 41, waits 500 ms, yields, resets the link to text reception (opening the port if
    // it is closed) and reads what came: true when anything did. The gauge keeps sending
    // until it gets command 42.
    static bool antwortet(MSComm &link, Programmzustand &zustand, Shell &shell);
    // "Kein ZENTRA-GAUGE ST angeschlossen oder Gerät nicht eingeschaltet!", "GERÄTEFEHLER".
    static void meldeFehlend(DialogService &dialoge);
};
