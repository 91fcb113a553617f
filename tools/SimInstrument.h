#pragma once

#include "LineSettings.h"

#include <QByteArray>
#include <QString>

class InstrumentSimulator;

// One kind of instrument the simulator can play. An instrument is written by overriding the
// hooks below; the simulator does the pseudo-terminal, the pacing, the settings check and the
// transcript.
//
// - line(): the instrument's own interface settings, e.g. {1200, 'n', 7, 2} for
//   "1200,n,7,2". InstrumentSimulator::setInstrument() takes them over: it paces the output at
//   that baud rate, masks it to 7 bits for 7 data bits, and compares the settings the program
//   applies with the baud rate and the stop bits; onMismatch() says what a difference does.
// - portOpened() / portClosed(): the program opened or closed the port (seen at once where
//   the kernel reports openings, else within a few ms, when a quick opening can be missed).
//   A real instrument does not see the port at all: what the user starts on it (a print
//   key) belongs in triggered().
// - received(): bytes the program sent, as they came; a request may arrive in pieces, so
//   collect them. Bytes sent while the settings did not fit are not passed on when
//   onMismatch() includes IgnoreInput.
// - triggered(): InstrumentSimulator::trigger(name) was called (in quira8-sim: a line on
//   standard input or in the trigger FIFO), i.e. the user pressed a key on the instrument.
//
// All hooks run on the simulator's thread, one at a time, so an instrument needs no locks of
// its own; they must not block. Inside a hook the instrument answers with sim.send(bytes,
// delayMs) (queued behind what is queued, paced at the baud rate), schedules later steps with
// sim.after(ms, action), and may look at sim.line() and sim.lineAccepted(). Answers to fixed
// requests need no code: see SimRule and InstrumentSimulator::addRule().
class SimInstrument {
public:
    // What the instrument does while the program's settings do not fit line().
    enum Mismatch {
        Tolerate = 0,
        GarbleOutput = 1, // its output reaches the program as garbage (high codes and NULs)
        IgnoreInput = 2,  // it does not understand what the program sends
        GarbleAndIgnore = GarbleOutput | IgnoreInput
    };

    virtual ~SimInstrument();
    // Default: anything is accepted.
    virtual LineSettings line() const;
    // Default: GarbleAndIgnore, as a real instrument on a wrongly set port.
    virtual Mismatch onMismatch() const;
    virtual void portOpened(InstrumentSimulator &sim);
    virtual void portClosed(InstrumentSimulator &sim);
    virtual void received(InstrumentSimulator &sim, const QByteArray &bytes);
    virtual void triggered(InstrumentSimulator &sim, const QString &name);
};
