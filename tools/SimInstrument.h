#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class InstrumentSimulator;

// One kind of instrument the simulator can play. The hooks run on the simulator's thread;
// answers go out through sim.send().
class SimInstrument {
public:
    virtual ~SimInstrument();
    // The program opened the port.
    virtual void portOpened(InstrumentSimulator &sim);
    // The program closed the port.
    virtual void portClosed(InstrumentSimulator &sim);
    // Bytes the program sent.
    virtual void received(InstrumentSimulator &sim, const QByteArray &bytes);
};

// Options of the command line, as far as an instrument uses them.
struct SimOptions {
    QStringList lines;  // stored readings
    int delayMs = 2000; // from the port being opened to the first byte
    int baud = 1200;
    bool repeat = true; // play again each time the program opens the port
};

// The instruments by name, for quira8-sim. Each instrument adds one line to registerAll().
class SimInstrumentRegistry {
public:
    using Factory = std::function<std::unique_ptr<SimInstrument>(const SimOptions &)>;
    struct Entry {
        QString name;
        QString description;
        int defaultBaud;
        Factory create;
    };

    static const QList<Entry> &entries();
    static const Entry *find(const QString &name);
};
