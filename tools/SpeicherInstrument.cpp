#include "SpeicherInstrument.h"

#include "InstrumentSimulator.h"
#include "Win1252.h"

namespace {
const QByteArray kAnfrage("$lima0i$\r\n");
const QByteArray kWeckruf("$lim10\n\r");
const QByteArray kStart("T4");
// What the cable NILO-GAUGE answers the call that wakes it.
const QByteArray kWachAntwort("\r\n");
constexpr qsizetype kGehoertBehalten = 64;
} // namespace

SpeicherInstrument::SpeicherInstrument(Art art, const SimOptions &options)
    : m_art(art), m_options(options)
{
    if (m_options.lines.isEmpty())
        m_options.lines = beispielZeilen(art);
}

QList<SpeicherInstrument::Art> SpeicherInstrument::alle()
{
    return {Art::ArdaGauge, Art::ZentraMaster, Art::NiloKabel, Art::NiloFunk, Art::ZentraFN,
            Art::ZentraST,  Art::VrxST2,       Art::FLX,       Art::FL40,     Art::FL900};
}

QString SpeicherInstrument::name(Art art)
{
    switch (art) {
    case Art::ArdaGauge:
        return QStringLiteral("arda-gauge-memory");
    case Art::ZentraMaster:
        return QStringLiteral("zentra-master-memory");
    case Art::NiloKabel:
        return QStringLiteral("nilo-cable-memory");
    case Art::NiloFunk:
        return QStringLiteral("nilo-radio-memory");
    case Art::ZentraFN:
        return QStringLiteral("zentra-fn-memory");
    case Art::ZentraST:
        return QStringLiteral("zentra-st-memory");
    case Art::VrxST2:
        return QStringLiteral("vrx-st2-memory");
    case Art::FLX:
        return QStringLiteral("flx-st-memory");
    case Art::FL40:
        return QStringLiteral("fl40-memory");
    case Art::FL900:
        return QStringLiteral("fl900-memory");
    }
    return QString();
}

QString SpeicherInstrument::beschreibung(Art art)
{
    switch (art) {
    case Art::ArdaGauge:
        return QStringLiteral("memory on the key once the request came (\"&1 ARDA-GAUGE FE-K / "
                              "FN-K\")");
    case Art::ZentraMaster:
        return QStringLiteral("key sends \"$s$\", memory on the request (\"&2 ZENTRA-GAUGE Prime "
                              "- Master\")");
    case Art::NiloKabel:
        return QStringLiteral("wakes on the third call, then its memory (\"&3 NILO-GAUGE FE-L / "
                              "FN m. Kabelanschluss\")");
    case Art::NiloFunk:
        return QStringLiteral("prints its memory on the key (\"&4 NILO-GAUGE FE-L / FN m. Radio "
                              "Control\")");
    case Art::ZentraFN:
        return QStringLiteral("prints its memory on the key (\"&5 ZENTRA-GAUGE FE-L / FN\")");
    case Art::ZentraST:
        return QStringLiteral("memory on \"T4\" (\"&6 ZENTRA-GAUGE 2F / 2FN / 15 / 30 / 70F - "
                              "ST \")");
    case Art::VrxST2:
        return QStringLiteral("memory in mm on \"T4\" (\"&7 VRX-ST II \")");
    case Art::FLX:
        return QStringLiteral("prints its memory on the key, 7-bit (\"&1 Feldmesser FLX-ST\")");
    case Art::FL40:
        return QStringLiteral("prints its memory on the key (\"&2 Feldmesser FL-40\")");
    case Art::FL900:
        return QStringLiteral("key sends \"$s$\", memory on the request (\"&3 Feldmesser "
                              "FL-900\")");
    }
    return QString();
}

QStringList SpeicherInstrument::beispielZeilen(Art art)
{
    const QString datum = QStringLiteral("Date :  14.03.2024");
    switch (art) {
    case Art::ArdaGauge:
        return {QStringLiteral("HOLVAN-SENSIQ   ARDA-GAUGE FE-K/FN-K"),
                datum,
                QStringLiteral("Low  :   40.0 µm"),
                QStringLiteral("High :   60.0 µm"),
                QStringLiteral("  1:    48.2 µm  FE"),
                QStringLiteral("  2:    51.7 µm  FE"),
                QStringLiteral("  3:    39.5 µm  FE"),
                QStringLiteral("  4:    50.3 µm NFE"),
                QStringLiteral("  5:    62.1 µm NFE"),
                QStringLiteral("  6:    49.8 µm  FE")};
    case Art::ZentraMaster:
        return {QStringLiteral("HOLVAN-SENSIQ   ZENTRA-GAUGE Prime-Master"),
                datum,
                QStringLiteral("  1:    2.15 mils FE"),
                QStringLiteral("  2:    2.31 mils FE"),
                QStringLiteral("  3:    2.08 mils NFE"),
                QStringLiteral("  4:    2.27 mils FE"),
                QStringLiteral("  5:    2.19 mils FE")};
    case Art::NiloKabel:
        return {QStringLiteral("HOLVAN-SENSIQ   NILO-GAUGE FE-L"),
                datum,
                QStringLiteral("  1:   125.4 ym FE"),
                QStringLiteral("  2:   131.0 ym FE"),
                QStringLiteral("  3:   128.7 ym FE"),
                QStringLiteral("  4:    1.25 MM FE")};
    case Art::NiloFunk:
        return {QStringLiteral("HOLVAN-SENSIQ   NILO-GAUGE FN"),
                QStringLiteral("  1:    85.2 ym NFE"), QStringLiteral("  2:    88.9 ym NFE"),
                QStringLiteral("  3:    84.1 ym NFE")};
    case Art::ZentraFN:
        return {QStringLiteral("HOLVAN-SENSIQ   ZENTRA-GAUGE FN"),
                QStringLiteral("  1:    48.2 µm  FE"), QStringLiteral("  2:    51.7 µm  FE"),
                QStringLiteral("  3:    49.9 µm NFE")};
    case Art::ZentraST:
        return {QStringLiteral("HOLVAN-SENSIQ   ZENTRA-GAUGE 2F-ST"),
                datum,
                QStringLiteral("Low  :  100.0 µm"),
                QStringLiteral("High :  150.0 µm"),
                QStringLiteral("  1:   120.5 µm  FE"),
                QStringLiteral("  2:   118.0 µm  FE"),
                QStringLiteral("  3:   151.3 µm  FE"),
                QStringLiteral("  4:   124.9 µm  FE")};
    case Art::VrxST2:
        return {QStringLiteral("HOLVAN-SENSIQ   VRX-ST II"), datum,
                QStringLiteral("  1:    4.25 mm"),           QStringLiteral("  2:    4.31 mm"),
                QStringLiteral("  3:    3.98 mm"),           QStringLiteral("  4:    4.12 mm")};
    case Art::FLX:
        return {QStringLiteral("HOLVAN-SENSIQ   FLX-ST"), datum,
                QStringLiteral("  1:    12.5 kA/m"), QStringLiteral("  2:    13.1 kA/m"),
                QStringLiteral("  3:    11.8 kA/m")};
    case Art::FL40:
        return {QStringLiteral("HOLVAN-SENSIQ   FL-40"), QStringLiteral("  1:    25.4 A/cm"),
                QStringLiteral("  2:    26.0 A/cm"), QStringLiteral("  3:    24.7 A/cm")};
    case Art::FL900:
        return {QStringLiteral("HOLVAN-SENSIQ   FL-900"), datum,
                QStringLiteral("  1:   250.5 mT"),        QStringLiteral("  2:    25.5 mT"),
                QStringLiteral("  3:  1250.0 mT"),        QStringLiteral("  4:   248.0 mT")};
    }
    return {};
}

LineSettings SpeicherInstrument::line() const
{
    LineSettings l{1200, 'n', 8, 1};
    switch (m_art) {
    case Art::ArdaGauge:
    case Art::ZentraMaster:
    case Art::FL900:
        l.baud = 38400;
        break;
    case Art::NiloKabel:
    case Art::ZentraST:
    case Art::VrxST2:
        l.baud = 9600;
        break;
    case Art::FLX:
        l.dataBits = 7;
        l.stopBits = 2;
        break;
    case Art::NiloFunk:
    case Art::ZentraFN:
    case Art::FL40:
        break;
    }
    if (m_options.baud)
        l.baud = m_options.baud;
    if (m_options.dataBits)
        l.dataBits = m_options.dataBits;
    if (m_options.stopBits)
        l.stopBits = m_options.stopBits;
    return l;
}

QByteArray SpeicherInstrument::speicherauszug() const
{
    QByteArray out;
    for (const QString &zeile : m_options.lines)
        out += Win1252::encode(zeile) + "\r\n";
    out += "End\r\n";
    return out;
}

void SpeicherInstrument::portOpened(InstrumentSimulator &)
{
    // A new transfer: the instrument starts from its menu again.
    m_gehoert.clear();
    m_angefragt = false;
    m_angekuendigt = false;
    m_rufe = 0;
    m_wach = false;
}

bool SpeicherInstrument::gehoert(const QByteArray &text)
{
    const qsizetype at = m_gehoert.indexOf(text);
    if (at < 0)
        return false;
    m_gehoert.remove(0, at + text.size());
    return true;
}

void SpeicherInstrument::received(InstrumentSimulator &sim, const QByteArray &bytes)
{
    m_gehoert += bytes;
    switch (m_art) {
    case Art::ArdaGauge:
        if (gehoert(kAnfrage))
            m_angefragt = true;
        break;
    case Art::ZentraMaster:
    case Art::FL900:
        // A request before the instrument announced itself goes unheard.
        if (gehoert(kAnfrage) && m_angekuendigt) {
            m_angekuendigt = false;
            sim.send(speicherauszug(), m_options.delayMs);
        }
        break;
    case Art::NiloKabel:
        while (!m_wach && gehoert(kWeckruf)) {
            if (++m_rufe < m_weckruf)
                continue;
            m_wach = true;
            sim.send(kWachAntwort);
            sim.send(speicherauszug(), qMax(kWachMs, m_options.delayMs));
        }
        break;
    case Art::ZentraST:
    case Art::VrxST2:
        if (gehoert(kStart))
            sim.send(speicherauszug(), m_options.delayMs);
        break;
    case Art::NiloFunk:
    case Art::ZentraFN:
    case Art::FLX:
    case Art::FL40:
        // The print output listens to nothing (the closing command is in the transcript).
        break;
    }
    if (m_gehoert.size() > kGehoertBehalten)
        m_gehoert.remove(0, m_gehoert.size() - kGehoertBehalten);
}

void SpeicherInstrument::triggered(InstrumentSimulator &sim, const QString &)
{
    switch (m_art) {
    case Art::ArdaGauge:
        // "SENDEN": the memory goes out only to a program that has asked for it.
        if (m_angefragt) {
            m_angefragt = false;
            sim.send(speicherauszug(), m_options.delayMs);
        }
        break;
    case Art::ZentraMaster:
    case Art::FL900: {
        // "Drucken+PC", "Senden zum PC": the instrument announces itself.
        m_angekuendigt = true;
        int pause = 0;
        for (const QByteArray &stueck : std::as_const(m_startsignal)) {
            sim.send(stueck, pause);
            pause = kPauseMs;
        }
        break;
    }
    case Art::NiloFunk:
    case Art::ZentraFN:
    case Art::FLX:
    case Art::FL40:
        sim.send(speicherauszug(), m_options.delayMs);
        break;
    case Art::NiloKabel:
    case Art::ZentraST:
    case Art::VrxST2:
        // They start from the program, not from a key.
        break;
    }
}
