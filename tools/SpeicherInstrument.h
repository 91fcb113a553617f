#pragma once

#include "SimInstrument.h"
#include "SimOptions.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// An instrument handing over the readings stored in its memory, as the ten entries of
// "Daten-&Transfer von.." fetch them. Each kind speaks its own protocol at its own line
// settings and reacts only to what it reacts to:
//
// | Art          | quira8-sim name      | Line        | Hands over its memory                |
// |--------------|----------------------|-------------|--------------------------------------|
// | ArdaGauge    | arda-gauge-memory    | 38400,n,8,1 | on its key (SENDEN), once the request|
// |              |                      |             | "$lima0i$" CR LF has come            |
// | ZentraMaster | zentra-master-memory | 38400,n,8,1 | its key sends "$s$" CR; then on the  |
// | FL900        | fl900-memory         | 38400,n,8,1 | request "$lima0i$" CR LF             |
// | NiloKabel    | nilo-cable-memory    | 9600,n,8,1  | wakes on the n-th call "$lim10" LF CR|
// |              |                      |             | (default 3): answers CR LF at once,  |
// |              |                      |             | its memory kWachMs later             |
// | NiloFunk     | nilo-radio-memory    | 1200,n,8,1  | on its key (print output)            |
// | ZentraFN     | zentra-fn-memory     | 1200,n,8,1  | on its key                           |
// | FL40         | fl40-memory          | 1200,n,8,1  | on its key                           |
// | FLX          | flx-st-memory        | 1200,n,7,2  | on its key, 7-bit characters         |
// | ZentraST     | zentra-st-memory     | 9600,n,8,1  | on "T4"                              |
// | VrxST2       | vrx-st2-memory       | 9600,n,8,1  | on "T4", wall thickness in mm        |
//
// The memory printout is the maker's banner (with "HOLVAN-SENSIQ"), header lines ("Date :",
// "Low  :", "High :" where the kind prints them), the numbered readings in the kind's units
// with "FE"/"NFE" where it tells the substrate, and "End", each line ending in CR LF; the
// options' lines (quira8-sim --lines) replace everything before "End". It goes out
// delayMs after the key, the request or "T4". Everything the program sends is in the
// simulator's transcript, the closing command "$lima1" LF CR included.
class SpeicherInstrument : public SimInstrument {
public:
    enum class Art {
        ArdaGauge,
        ZentraMaster,
        NiloKabel,
        NiloFunk,
        ZentraFN,
        ZentraST,
        VrxST2,
        FLX,
        FL40,
        FL900
    };
    // From the cable NILO-GAUGE's answer to its memory.
    static constexpr int kWachMs = 1000;
    // Between the pieces of a start signal given in pieces.
    static constexpr int kPauseMs = 40;

    SpeicherInstrument(Art art, const SimOptions &options);

    LineSettings line() const override;
    void portOpened(InstrumentSimulator &sim) override;
    void received(InstrumentSimulator &sim, const QByteArray &bytes) override;
    void triggered(InstrumentSimulator &sim, const QString &name) override;

    Art art() const { return m_art; }
    // The cable NILO-GAUGE wakes on this call (1: the first).
    void setWeckruf(int n) { m_weckruf = qMax(1, n); }
    // The master's and the FL-900's start signal sent in these pieces, kPauseMs apart (set
    // before the instrument is handed to the simulator).
    void setStartsignal(const QList<QByteArray> &stuecke) { m_startsignal = stuecke; }

    // The bytes of the memory printout.
    QByteArray speicherauszug() const;
    // The lines before "End".
    QStringList zeilen() const { return m_options.lines; }

    static QList<Art> alle();
    static QString name(Art art);
    static QString beschreibung(Art art);
    static QStringList beispielZeilen(Art art);

private:
    bool gehoert(const QByteArray &text);

    Art m_art;
    SimOptions m_options;
    QByteArray m_gehoert;
    bool m_angefragt = false;    // ARDA-GAUGE: the request has come
    bool m_angekuendigt = false; // master, FL-900: "$s$" has gone out
    int m_rufe = 0;              // cable NILO-GAUGE: calls heard
    int m_weckruf = 3;
    bool m_wach = false;
    QList<QByteArray> m_startsignal{QByteArray("$s$\r")};
};
