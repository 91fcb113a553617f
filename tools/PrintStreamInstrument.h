#pragma once

#include "SimInstrument.h"
#include "SimOptions.h"

// An instrument switched to its print output: it prints its stored lines, each with CR LF,
// and then "End" when a key is pressed on it (a trigger) and, unless told otherwise, each time
// the program opens the port. It ignores whatever the program sends. Its line is
// "1200,n,8,1" unless the options say otherwise ("1200,n,7,2" for a 7-bit printer port).
class PrintStreamInstrument : public SimInstrument {
public:
    explicit PrintStreamInstrument(const SimOptions &options);
    LineSettings line() const override;
    void portOpened(InstrumentSimulator &sim) override;
    void triggered(InstrumentSimulator &sim, const QString &name) override;

    // The bytes of one printout.
    QByteArray printout() const;
    static QStringList sampleLines();

private:
    SimOptions m_options;
    bool m_played = false;
};
