#pragma once

#include "SimInstrument.h"
#include "SimOptions.h"

#include <QStringList>

// A gauge or field meter in its online mode: as the user measures, it pushes each reading
// as a line of text ending in a carriage return, paced at its baud rate; it ignores what
// the program sends. One class for the five online modes of the program, which differ in
// their line settings, their line ends and the readings they give:
//
// | Art          | quira8-sim name       | Line         | Readings                          |
// |--------------|-----------------------|--------------|-----------------------------------|
// | ArdaGauge    | arda-gauge-online     | 38400,n,8,1  | µm, FE/NFE; each line is followed |
// |              |                       |              | by a second, lone CR              |
// | ZentraMaster | zentra-master-online  | 38400,n,8,1  | mils and mm                       |
// | NiloGauge    | nilo-gauge-online     | 1200,n,8,1   | "ym" (µm) and "MM" (mm)           |
// | ZentraFN     | zentra-fn-online      | 1200,n,8,1   | µm, FE/NFE                        |
// | FL900        | fl900-online          | 38400,n,8,1  | A/cm, kA/m, mT, Oe, G, also below |
// |              |                       |              | the program's filter limits       |
//
// The readings are the lines of the options (quira8-sim --lines) or the sample lines of the
// kind, which also hold the start signal "$s$" and a delete message "del". The gauge sends:
// - with the options' startOnOpen (the default), from each opening of the port on, the next
//   reading every delayMs (the user measuring at that pace), through the list and, with
//   repeat, again from its top; closing the port stops it;
// - on the plain key (a trigger without a name), the next reading at once;
// - on a named key, the name itself as one line: "del", "$s$", "12.5 µm  FE", "0.05 mT".
// The ARDA-GAUGE sends the text of a reading, its carriage return kPauseMs later and the
// lone second one kPauseMs after that, so that they reach the program as reads of their own.
class OnlineInstrument : public SimInstrument {
public:
    enum class Art { ArdaGauge, ZentraMaster, NiloGauge, ZentraFN, FL900 };
    static constexpr int kPauseMs = 20;

    OnlineInstrument(Art art, const SimOptions &options);

    LineSettings line() const override;
    void portOpened(InstrumentSimulator &sim) override;
    void portClosed(InstrumentSimulator &sim) override;
    void triggered(InstrumentSimulator &sim, const QString &name) override;

    Art art() const { return m_art; }
    // The readings played, in order.
    QStringList zeilen() const { return m_options.lines; }
    // Queues one line as this gauge sends it (from a hook or an action of the simulator).
    void zeileSenden(InstrumentSimulator &sim, const QString &text);
    // The bytes of one line: Windows-1252 text and CR (the ARDA-GAUGE's lone second CR
    // follows separately).
    static QByteArray bytes(const QString &text);

    static QString name(Art art);
    static QString beschreibung(Art art);
    static QStringList beispielZeilen(Art art);

private:
    void naechste(InstrumentSimulator &sim);
    void takt(InstrumentSimulator &sim, quint64 lauf);

    Art m_art;
    SimOptions m_options;
    qsizetype m_naechste = 0;
    // Raised at each opening and closing: a pending step of an earlier opening stops.
    quint64 m_lauf = 0;
};
