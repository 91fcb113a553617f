#pragma once

#include <QString>

class QIODevice;

// COM1..COM16 name Linux devices. The file "ports.conf" in the program folder may name any of
// them ("COM3=/dev/ttyUSB0", a /dev/serial/by-id path works too); the others keep defaults.
class PortMap {
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 16;

    PortMap();
    // Reads "ports.conf" of the program folder; a missing file leaves the defaults.
    static PortMap fromProgramFolder();
    // Lines "COMn=path"; blanks around both sides, empty lines and lines starting with '#'
    // are ignored, as are lines naming no port 1..16.
    void read(QIODevice &dev);

    // Device path of COMn, empty outside 1..16.
    QString device(int n) const;
    void setDevice(int n, const QString &path);
    static QString defaultDevice(int n);

private:
    QString m_devices[kLast + 1];
};
