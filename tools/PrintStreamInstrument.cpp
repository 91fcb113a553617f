#include "PrintStreamInstrument.h"

#include "InstrumentSimulator.h"
#include "Win1252.h"

PrintStreamInstrument::PrintStreamInstrument(const SimOptions &options) : m_options(options)
{
    if (m_options.lines.isEmpty())
        m_options.lines = sampleLines();
}

QStringList PrintStreamInstrument::sampleLines()
{
    return {QStringLiteral("HOLVAN-SENSIQ"),       QStringLiteral("  1:    12.5 µm  FE"),
            QStringLiteral("  2:    14.1 µm  FE"), QStringLiteral("  3:    13.7 µm  FE"),
            QStringLiteral("  4:    15.0 µm  FE"), QStringLiteral("  5:    12.9 µm  FE")};
}

LineSettings PrintStreamInstrument::line() const
{
    return {m_options.baud ? m_options.baud : 1200, 'n',
            m_options.dataBits ? m_options.dataBits : 8,
            m_options.stopBits ? m_options.stopBits : 1};
}

QByteArray PrintStreamInstrument::printout() const
{
    QByteArray out;
    for (const QString &line : m_options.lines)
        out += Win1252::encode(line) + "\r\n";
    out += "End\r\n";
    return out;
}

void PrintStreamInstrument::portOpened(InstrumentSimulator &sim)
{
    if (!m_options.startOnOpen || (m_played && !m_options.repeat))
        return;
    m_played = true;
    sim.send(printout(), m_options.delayMs);
}

void PrintStreamInstrument::triggered(InstrumentSimulator &sim, const QString &)
{
    // The print key: one printout each time it is pressed.
    sim.send(printout(), m_options.delayMs);
}
