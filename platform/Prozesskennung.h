#pragma once

#include <QString>
#include <optional>

// Who a process is, beyond its id: an id is given again after a reboot or once the process
// has ended, so a process is the same one only if the machine has not been started since
// (boot id) and the process with that id began at the same moment (start time).
class Prozesskennung {
public:
    QString bootId; // empty when the system does not say
    qint64 pid = 0;
    qint64 startzeit = 0; // in clock ticks after the boot; 0 when unknown

    // This process.
    static Prozesskennung eigene();
    // The running system's boot id (/proc/sys/kernel/random/boot_id).
    static QString aktuelleBootId();
    // When the process with this id began (/proc/PID/stat); none when there is no such process.
    static std::optional<qint64> startzeitVon(qint64 pid);

    // The process named by these facts still runs on this machine. Facts that are unknown
    // (older records) are not held against it: then the id alone decides.
    bool laeuft() const;
};
