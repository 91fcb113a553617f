#pragma once

#include "SimOptions.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class SimInstrument;

// The instruments by name, for quira8-sim. Each instrument adds one entry to entries().
class SimInstrumentRegistry {
public:
    using Factory = std::function<std::unique_ptr<SimInstrument>(const SimOptions &)>;
    struct Entry {
        QString name;
        QString description;
        Factory create;
    };

    static const QList<Entry> &entries();
    static const Entry *find(const QString &name);
};
