#include "SimInstrument.h"

SimInstrument::~SimInstrument() = default;

LineSettings SimInstrument::line() const
{
    return {};
}

SimInstrument::Mismatch SimInstrument::onMismatch() const
{
    return GarbleAndIgnore;
}

void SimInstrument::portOpened(InstrumentSimulator &) {}

void SimInstrument::portClosed(InstrumentSimulator &) {}

void SimInstrument::received(InstrumentSimulator &, const QByteArray &) {}

void SimInstrument::triggered(InstrumentSimulator &, const QString &) {}
