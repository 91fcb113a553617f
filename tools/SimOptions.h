#pragma once

#include <QStringList>

// Options of the command line, as far as an instrument uses them. A field of 0 leaves the
// instrument's own value.
struct SimOptions {
    QStringList lines;  // stored readings
    int delayMs = 2000; // from the port being opened (or the trigger) to the first byte
    int baud = 0;
    int dataBits = 0; // 7: the instrument sends 7-bit characters
    int stopBits = 0;
    bool repeat = true;      // play again each time the program opens the port
    bool startOnOpen = true; // false: only a trigger (a key pressed on the instrument) starts it
};
