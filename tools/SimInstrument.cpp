#include "SimInstrument.h"

#include "PrintStreamInstrument.h"

SimInstrument::~SimInstrument() = default;

void SimInstrument::portOpened(InstrumentSimulator &) {}

void SimInstrument::portClosed(InstrumentSimulator &) {}

void SimInstrument::received(InstrumentSimulator &, const QByteArray &) {}

const QList<SimInstrumentRegistry::Entry> &SimInstrumentRegistry::entries()
{
    static const QList<Entry> all = {
        {QStringLiteral("print-stream"),
         QStringLiteral("prints the stored lines and \"End\" each time the port is opened "
                        "(the 1200-baud print output)"),
         1200, [](const SimOptions &o) { return std::make_unique<PrintStreamInstrument>(o); }},
    };
    return all;
}

const SimInstrumentRegistry::Entry *SimInstrumentRegistry::find(const QString &name)
{
    for (const Entry &e : entries())
        if (e.name == name)
            return &e;
    return nullptr;
}
