#pragma once

#include "Systemangaben.h"

#include <optional>

// Where the system-information window gets its facts; no value when they cannot be
// gathered.
class Systemquelle {
public:
    virtual ~Systemquelle() = default;
    virtual std::optional<Systemangaben> sammeln() = 0;
};
