#pragma once

#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "ZentraGaugeSTInstrument.h"

#include <QTemporaryDir>

#include <memory>

// A simulated ZENTRA-GAUGE ST behind COM3 of a link of its own; COM4 leads nowhere. Ready
// polls are answered ready at once unless a test says otherwise.
struct SimulierterGauge {
    QTemporaryDir dir;
    InstrumentSimulator sim;
    ZentraGaugeSTInstrument *gauge = nullptr; // owned by sim
    MSComm link;
    bool bereit = false;

    explicit SimulierterGauge(bool mitGauge = true)
    {
        bereit = sim.open(dir.filePath(QStringLiteral("com3")));
        if (mitGauge) {
            auto g = std::make_unique<ZentraGaugeSTInstrument>();
            gauge = g.get();
            gauge->setBeschaeftigt(0);
            sim.setInstrument(std::move(g));
        } else {
            // Only the port: nothing answers.
            sim.setExpectedLine({9600, 'n', 8, 1});
        }
        PortMap map;
        map.setDevice(3, dir.filePath(QStringLiteral("com3")));
        map.setDevice(4, dir.filePath(QStringLiteral("fehlt")));
        link.setPortMap(map);
        bereit = bereit && link.setCommPort(3);
    }

    QByteArray vomProgramm() const
    {
        return sim.transcript().bytes(SimTranscript::Kind::FromProgram);
    }
    // The byte pairs 178 + data byte the program sent, as the data bytes alone.
    QByteArray geschrieben() const
    {
        const QByteArray b = vomProgramm();
        QByteArray out;
        // Commands ("T" + code) and polls are single bytes apart from 178's partner.
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b.at(i) == 'T')
                ++i;
            else if (static_cast<quint8>(b.at(i)) == 178 && i + 1 < b.size())
                out.append(b.at(++i));
        }
        return out;
    }
};
