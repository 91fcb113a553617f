#pragma once

#include <QString>

struct termios;

// Serial line settings in the link's own notation "baud,parity,data bits,stop bits", e.g.
// "1200,n,7,2". The simulator reads the settings the program applied from the pseudo-terminal;
// an instrument states its own side with the same type, where a field of 0 takes anything.
struct LineSettings {
    int baud = 0;
    char parity = 0;  // 'n', 'e', 'o', 'm', 's'; 0: any
    int dataBits = 0; // 5 to 8; 0: any
    int stopBits = 0; // 1 or 2; 0: any

    bool operator==(const LineSettings &) const = default;

    // "1200,n,7,2"; false for anything else (blanks around the fields are allowed).
    static bool parse(const QString &text, LineSettings &out);
    // The settings text; a field that takes anything is "*".
    QString text() const;
    // What a terminal is set to. On a pseudo-terminal the baud rate and the stop bits are
    // what the program asked for; data bits and parity always read 8 and none.
    static LineSettings fromTermios(const termios &tio);
    // Bits on the wire per character: start, data, parity and stop bits (8N1 for what is open).
    int bitsPerCharacter() const;
    // Whether settings the program applied fit these (the instrument's side): compares the
    // baud rate and the stop bits, the two a pseudo-terminal keeps. Data bits and parity are
    // checked through the program's serial link in its own tests.
    bool accepts(const LineSettings &applied) const;
};
