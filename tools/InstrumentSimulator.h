#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class SimInstrument;

// An instrument on the far end of a pseudo-terminal. The program opens the slave side like a
// serial port (through a symlink when one is given); the simulator reads and writes the
// master side on a thread of its own, so the instrument keeps talking while the program
// blocks in a fixed wait, just as a real one does.
//
// Bytes to send are paced (bytes per second, the way a baud rate limits them) and may be
// split into separate writes so that they reach the program in several reads. Output is
// held until the program has opened the port; what a real instrument sends into a closed
// port is lost anyway.
class InstrumentSimulator {
public:
    InstrumentSimulator();
    ~InstrumentSimulator();
    InstrumentSimulator(const InstrumentSimulator &) = delete;
    InstrumentSimulator &operator=(const InstrumentSimulator &) = delete;

    // Creates the pair, raw mode, and the symlink linkPath → slave (replacing an old link);
    // starts the thread. False with errorString() on failure.
    bool open(const QString &linkPath = QString());
    QString errorString() const { return m_error; }
    QString slavePath() const { return m_slavePath; }
    // The path the program opens: the link when one was given, else the slave.
    QString portPath() const { return m_linkPath.isEmpty() ? m_slavePath : m_linkPath; }

    // Characters per second on the wire: baud / (start + data + parity + stop bits).
    static int bytesPerSecond(int baud, int bitsPerCharacter = 10);
    // 0: as fast as the pseudo-terminal takes them.
    void setPacing(int bytesPerSecond);
    // Writes at most chunk bytes at a time with pauseMs between them (0: whole pieces).
    void setSplit(int chunk, int pauseMs);

    // Queues bytes, sent after delayMs from now (and after whatever is queued before).
    void send(const QByteArray &bytes, int delayMs = 0);
    // Queued and not yet written.
    qsizetype pendingBytes() const;
    bool waitUntilSent(int timeoutMs);

    // Every byte received from the program so far.
    QByteArray received() const;
    void clearReceived();
    bool waitForReceived(const QByteArray &needle, int timeoutMs);

    // Script: when the received bytes (since the last match) contain request, queue answer.
    void respond(const QByteArray &request, const QByteArray &answer, bool once = true);

    // The instrument played; called on the simulator's thread.
    void setInstrument(std::unique_ptr<SimInstrument> instrument);

    // Whether the program holds the port open now.
    bool programConnected() const { return m_connected.load(); }
    bool waitForProgramConnected(bool connected, int timeoutMs);

    // As an unplugged USB adapter: closes the master and removes the link.
    void vanish();
    bool isOpen() const { return m_master >= 0; }

    // Bytes for robustness tests: printable noise, NULs and bytes of 127 and above.
    static QByteArray noise(int count, quint32 seed);

private:
    struct Rule {
        QByteArray request;
        QByteArray answer;
        bool once;
    };
    struct Piece {
        QByteArray bytes;
        qint64 notBeforeMs;
    };

    void run();
    void handleInput(const QByteArray &bytes);
    bool writeSome(qint64 nowMs, int &waitMs);
    qint64 nowMs() const;
    void stopThread();

    int m_master = -1;
    QString m_slavePath;
    QString m_linkPath;
    QString m_error;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_out;
    QByteArray m_received;
    qsizetype m_matchFrom = 0;
    QList<Rule> m_rules;
    std::unique_ptr<SimInstrument> m_instrument;
    int m_bytesPerSecond = 0;
    int m_chunk = 0;
    int m_pauseMs = 0;
    double m_nextWriteMs = 0;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::thread m_thread;
    qint64 m_startNs = 0;
};
