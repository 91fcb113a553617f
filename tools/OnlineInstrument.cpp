#include "OnlineInstrument.h"

#include "InstrumentSimulator.h"
#include "Win1252.h"

OnlineInstrument::OnlineInstrument(Art art, const SimOptions &options)
    : m_art(art), m_options(options)
{
    if (m_options.lines.isEmpty())
        m_options.lines = beispielZeilen(art);
}

QString OnlineInstrument::name(Art art)
{
    switch (art) {
    case Art::ArdaGauge:
        return QStringLiteral("arda-gauge-online");
    case Art::ZentraMaster:
        return QStringLiteral("zentra-master-online");
    case Art::NiloGauge:
        return QStringLiteral("nilo-gauge-online");
    case Art::ZentraFN:
        return QStringLiteral("zentra-fn-online");
    case Art::FL900:
        return QStringLiteral("fl900-online");
    }
    return QString();
}

QString OnlineInstrument::beschreibung(Art art)
{
    switch (art) {
    case Art::ArdaGauge:
        return QStringLiteral("online readings in µm with FE/NFE, each followed by a lone CR "
                              "(\"ARDA-GAUGE FE-K / FN-K\")");
    case Art::ZentraMaster:
        return QStringLiteral("online readings in mils and mm (\"ZENTRA-GAUGE -Prime-Master-\")");
    case Art::NiloGauge:
        return QStringLiteral("online readings in ym and MM (\"NILO-GAUGE FE / FE-L / FN\")");
    case Art::ZentraFN:
        return QStringLiteral(
            "online readings in µm with FE/NFE (\"ZENTRA-GAUGE FE / FE-L / FN\")");
    case Art::FL900:
        return QStringLiteral("online field readings in A/cm, kA/m, mT, Oe, G, some below the "
                              "filter limits (\"FL-900 Feldmessgerät\")");
    }
    return QString();
}

QStringList OnlineInstrument::beispielZeilen(Art art)
{
    switch (art) {
    case Art::ArdaGauge:
        return {QStringLiteral("$s$"),
                QStringLiteral("    12.5 µm  FE"),
                QStringLiteral("    13.1 µm  FE"),
                QStringLiteral("    14.2 µm NFE"),
                QStringLiteral("   125.7 µm  FE"),
                QStringLiteral("    12.9 µm  FE"),
                QStringLiteral("del"),
                QStringLiteral("    13.4 µm  FE")};
    case Art::ZentraMaster:
        return {QStringLiteral("$s$"),
                QStringLiteral("   12.5 mils FE"),
                QStringLiteral("   11.8 mils FE"),
                QStringLiteral("   13.0 mils NFE"),
                QStringLiteral("   0.842 mm FE"),
                QStringLiteral("   0.815 mm FE"),
                QStringLiteral("del"),
                QStringLiteral("   12.2 mils FE")};
    case Art::NiloGauge:
        return {QStringLiteral("   25.4 ym FE"), QStringLiteral("   26.1 ym FE"),
                QStringLiteral("   24.8 ym FE"), QStringLiteral("  1.25 MM FE"),
                QStringLiteral("del"),           QStringLiteral("   25.0 ym FE")};
    case Art::ZentraFN:
        return {QStringLiteral("   48.2 µm  FE"), QStringLiteral("   51.7 µm  FE"),
                QStringLiteral("   49.9 µm NFE"), QStringLiteral("del"),
                QStringLiteral("   50.3 µm  FE")};
    case Art::FL900:
        return {QStringLiteral("   12.5 A/cm"), QStringLiteral("    0.9 A/cm"),
                QStringLiteral("    1.0 A/cm"), QStringLiteral("   0.05 mT"),
                QStringLiteral("    0.1 mT"),   QStringLiteral("  250.5 mT"),
                QStringLiteral("   1.25 kA/m"), QStringLiteral("   45.0 Oe"),
                QStringLiteral("     44 G"),    QStringLiteral("del"),
                QStringLiteral("   13.0 A/cm")};
    }
    return {};
}

LineSettings OnlineInstrument::line() const
{
    const bool langsam = m_art == Art::NiloGauge || m_art == Art::ZentraFN;
    return {m_options.baud ? m_options.baud : (langsam ? 1200 : 38400), 'n',
            m_options.dataBits ? m_options.dataBits : 8,
            m_options.stopBits ? m_options.stopBits : 1};
}

QByteArray OnlineInstrument::bytes(const QString &text)
{
    return Win1252::encode(text) + '\r';
}

void OnlineInstrument::zeileSenden(InstrumentSimulator &sim, const QString &text)
{
    if (m_art != Art::ArdaGauge) {
        sim.send(bytes(text));
        return;
    }
    // Text, carriage return, lone carriage return: three pieces with pauses between them.
    // The queue keeps the order, so a reading that follows at once comes after both.
    sim.send(Win1252::encode(text));
    sim.send("\r", kPauseMs);
    sim.send("\r", 2 * kPauseMs);
}

void OnlineInstrument::naechste(InstrumentSimulator &sim)
{
    if (m_options.lines.isEmpty())
        return;
    if (m_naechste >= m_options.lines.size())
        m_naechste = 0;
    zeileSenden(sim, m_options.lines.at(m_naechste++));
}

void OnlineInstrument::takt(InstrumentSimulator &sim, quint64 lauf)
{
    if (lauf != m_lauf)
        return;
    if (!m_options.repeat && m_naechste >= m_options.lines.size())
        return;
    naechste(sim);
    sim.after(qMax(1, m_options.delayMs), [this, lauf](InstrumentSimulator &s) { takt(s, lauf); });
}

void OnlineInstrument::portOpened(InstrumentSimulator &sim)
{
    const quint64 lauf = ++m_lauf;
    if (!m_options.startOnOpen)
        return;
    sim.after(qMax(0, m_options.delayMs), [this, lauf](InstrumentSimulator &s) { takt(s, lauf); });
}

void OnlineInstrument::portClosed(InstrumentSimulator &)
{
    ++m_lauf;
}

void OnlineInstrument::triggered(InstrumentSimulator &sim, const QString &name)
{
    if (name.isEmpty())
        naechste(sim);
    else
        zeileSenden(sim, name);
}
