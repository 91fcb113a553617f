#pragma once

#include "PortMap.h"
#include "Systemquelle.h"

#include <functional>

// The facts of this Linux system: distribution, kernel, Qt, the program folder, the user and
// the session's groups, and the serial devices: those the ports COM1..COM16 name that
// exist, and every USB-serial and ACM device in the device folder and /dev/serial/by-id,
// each with whether the user may open it and the group that owns it.
class LinuxSystemquelle : public Systemquelle {
public:
    // `portMap` is read at each gathering (ports.conf may have changed); `gewaehlterPort`
    // gives the chosen port number, 0 for none. The device folder is /dev but for tests.
    explicit LinuxSystemquelle(std::function<int()> gewaehlterPort = {},
                               std::function<PortMap()> portMap = &PortMap::fromProgramFolder,
                               const QString &geraeteOrdner = QStringLiteral("/dev"));

    std::optional<Systemangaben> sammeln() override;

private:
    std::function<int()> m_port;
    std::function<PortMap()> m_portMap;
    QString m_dev;
};
