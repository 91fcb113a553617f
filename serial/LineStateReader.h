#pragma once

#include <QtGlobal>

// Reads the modem lines and the driver's line-error counters of an open serial device. MSComm
// polls through it; a test puts a scripted reader in its place, because a pseudo-terminal has
// neither modem lines nor counters.
class LineStateReader {
public:
    virtual ~LineStateReader();
    // CTS, DSR, CD and RI as TIOCM_* bits (TIOCMGET); false when the device has no modem
    // lines.
    virtual bool modemLines(int fd, int &bits);
    // Framing, overrun, parity, break and buffer-overrun errors counted so far (TIOCGICOUNT);
    // false when the driver keeps no counters, as many USB adapters do.
    virtual bool lineErrors(int fd, qint64 &count);
};
