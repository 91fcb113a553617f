#pragma once

#include "LineSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What passed between the program and the simulated instrument, with time stamps: the
// openings and closings of the port, the line settings the program applied, the bytes in
// both directions and the triggers. InstrumentSimulator::transcript() hands out a copy.
//
// Times are milliseconds since the simulator was made, taken on the simulator's thread when it
// read or wrote the bytes or learnt of the opening: usually within a millisecond, later on a
// busy machine. Both ends of a measured wait carry such a delay, so a check of a wait of the
// program (e.g. "T4" at least 3000 ms after the opening) needs a margin of a few ms.
class SimTranscript {
public:
    enum class Kind {
        Opened,      // the program opened the port; `line` as it was then
        Closed,      // the program closed the port
        Line,        // the program changed the line settings to `line`
        FromProgram, // bytes the program sent; `faulty`: ignored (settings did not fit)
        ToProgram,   // bytes written to the program; `faulty`: garbled (settings did not fit)
        Trigger      // trigger(); `bytes` holds its name
    };
    struct Entry {
        qint64 us = 0; // microseconds since the simulator was made
        Kind kind = Kind::Opened;
        QByteArray bytes;
        LineSettings line;
        bool faulty = false;
        double ms() const { return double(us) / 1000.0; }
    };

    void append(const Entry &entry);
    // A copy that shares no data with this one, to hand to another thread.
    SimTranscript detached() const;
    void clear();
    const QList<Entry> &entries() const { return m_entries; }
    // Entries dropped from the front to keep the size limit.
    qint64 dropped() const { return m_dropped; }
    // Bytes kept at most; the oldest half goes when more come (default 16 MiB).
    void setLimit(qsizetype bytes) { m_limit = qMax<qsizetype>(1024, bytes); }

    // All bytes of one direction (FromProgram or ToProgram), in order.
    QByteArray bytes(Kind direction) const;
    // When the n-th occurrence (1-based, not overlapping) of needle in one direction began
    // (its first byte) or was complete (its last byte); -1 when there is none.
    double startOf(Kind direction, const QByteArray &needle, int occurrence = 1) const;
    double endOf(Kind direction, const QByteArray &needle, int occurrence = 1) const;
    // When the n-th entry of that kind came; -1 when there is none.
    double timeOf(Kind kind, int occurrence = 1) const;
    int count(Kind kind) const;
    // The settings the program had applied at that time (from the openings and changes).
    LineSettings lineAt(double ms) const;

    // One line an entry: time, kind, settings or the bytes in C notation.
    static QString format(const Entry &entry);
    // For reading: whether next continues the run of bytes that previous belongs to (same
    // direction, less than kRunGapMs later), so that a paced stream is one line, not one a
    // byte.
    static constexpr int kRunGapMs = 50;
    static bool continuesRun(const Entry &previous, const Entry &next);
    // The whole transcript, runs of bytes joined, as lines of format().
    QString dump() const;

private:
    // Offset of the n-th occurrence in the stream of a direction, or -1.
    qsizetype find(Kind direction, const QByteArray &needle, int occurrence) const;
    double timeAtOffset(Kind direction, qsizetype offset) const;

    QList<Entry> m_entries;
    qsizetype m_bytes = 0;
    qsizetype m_limit = 16 * 1024 * 1024;
    qint64 m_dropped = 0;
};
