#pragma once

#include "SimInstrument.h"

// An instrument switched to its print output: once the port is open it prints its stored
// lines, each with CR LF, and then "End". It ignores whatever the program sends.
class PrintStreamInstrument : public SimInstrument {
public:
    explicit PrintStreamInstrument(const SimOptions &options);
    void portOpened(InstrumentSimulator &sim) override;

    // The bytes of one printout.
    QByteArray printout() const;
    static QStringList sampleLines();

private:
    SimOptions m_options;
    bool m_played = false;
};
