#pragma once

#include "SimRule.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An answer script: the rules of a scripted instrument as text, for quira8-sim --script and
// for tests. A rule begins with "on" and runs up to the next "on"; it may span lines.
//
//   # the request protocol: the memory, 300 ms after the request
//   on "$lima0i$\r\n" delay 300
//      send "HOLVAN-SENSIQ\r\n" "  1:    12.5 µm  FE\r\n" "End\r\n"
//   # ready polls of the byte protocol: busy, busy, ready, and so on
//   on "G" send "\x01" then "\x01" then "\x00" repeat
//   # wakes on the third call only
//   on "$lim10\n\r" from 3 send "\r\n"
//   # the start signal when a key is pressed (Enter in quira8-sim)
//   on trigger send "$s$"
//
// What the rule answers:
//   on "REQUEST"          the program sent these bytes
//   on open               the program opened the port
//   on trigger ["NAME"]   a trigger came (any, or only the one of that name)
// Options:
//   send "A" "B"          the answer; adjacent strings are joined
//   then "C"              the next answer in turn (after the last the first again)
//   delay MS              from the end of the request to the first byte of the answer
//   from N                the first occurrence answered; earlier ones get nothing
//   times N | repeat      how many occurrences are answered (default 1) | every one
//   hold ["NAME"]         the answer waits for a trigger (any, or the named one)
//   withhold N            occurrence N gets nothing
//   cut N BYTES           the answer to occurrence N stops after BYTES bytes
//   corrupt N AT          the byte at index AT of that answer is sent inverted
//   late N MS             that answer comes MS later
// N is 1-based, or * for every occurrence. Strings are Windows-1252 bytes (the file may be
// UTF-8 or Windows-1252) with the escapes \r \n \t \0 \\ \" and \xHH. "#" starts a comment.
class SimScript {
public:
    // False with errorString() ("line 3: ...") on the first fault; rules() is then empty.
    bool parse(const QString &text);
    bool load(const QString &path);
    const QList<SimRule> &rules() const { return m_rules; }
    QString errorString() const { return m_error; }

    // Bytes in the notation of the strings above, quotes included.
    static QString quote(const QByteArray &bytes);

private:
    QList<SimRule> m_rules;
    QString m_error;
};
