#include "InstrumentSimulator.h"

#include "SimInstrument.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int kIdlePollMs = 10;
}

InstrumentSimulator::InstrumentSimulator()
{
    m_startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
}

InstrumentSimulator::~InstrumentSimulator()
{
    vanish();
}

qint64 InstrumentSimulator::nowMs() const
{
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    return (ns - m_startNs) / 1000000;
}

bool InstrumentSimulator::open(const QString &linkPath)
{
    if (m_master >= 0) {
        m_error = QStringLiteral("Simulator läuft bereits.");
        return false;
    }
    int master = -1, slave = -1;
    char name[256] = {};
    termios tio{};
    ::cfmakeraw(&tio);
    if (::openpty(&master, &slave, name, &tio, nullptr) != 0) {
        m_error = QStringLiteral("Pseudo-Terminal nicht verfügbar: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    // Only the program holds the slave open, so the master sees when it opens and closes it.
    ::close(slave);
    m_master = master;
    m_slavePath = QString::fromLocal8Bit(name);
    if (!linkPath.isEmpty()) {
        const QFileInfo info(linkPath);
        if (info.isSymLink() || info.exists())
            QFile::remove(linkPath);
        if (::symlink(name, QFile::encodeName(linkPath).constData()) != 0) {
            m_error = QStringLiteral("Verknüpfung %1 nicht anlegbar: %2")
                          .arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(m_master);
            m_master = -1;
            return false;
        }
        m_linkPath = linkPath;
    }
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

int InstrumentSimulator::bytesPerSecond(int baud, int bitsPerCharacter)
{
    return qMax(1, baud / qMax(1, bitsPerCharacter));
}

void InstrumentSimulator::setPacing(int bytesPerSecond)
{
    std::lock_guard lock(m_mutex);
    m_bytesPerSecond = qMax(0, bytesPerSecond);
}

void InstrumentSimulator::setSplit(int chunk, int pauseMs)
{
    std::lock_guard lock(m_mutex);
    m_chunk = qMax(0, chunk);
    m_pauseMs = qMax(0, pauseMs);
}

void InstrumentSimulator::send(const QByteArray &bytes, int delayMs)
{
    if (bytes.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    m_out.push_back({bytes, nowMs() + qMax(0, delayMs)});
    m_changed.notify_all();
}

qsizetype InstrumentSimulator::pendingBytes() const
{
    std::lock_guard lock(m_mutex);
    qsizetype n = 0;
    for (const Piece &p : m_out)
        n += p.bytes.size();
    return n;
}

bool InstrumentSimulator::waitUntilSent(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_out.empty(); });
}

QByteArray InstrumentSimulator::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void InstrumentSimulator::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
    m_matchFrom = 0;
}

bool InstrumentSimulator::waitForReceived(const QByteArray &needle, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.contains(needle); });
}

void InstrumentSimulator::respond(const QByteArray &request, const QByteArray &answer, bool once)
{
    std::lock_guard lock(m_mutex);
    m_rules.append({request, answer, once});
}

void InstrumentSimulator::setInstrument(std::unique_ptr<SimInstrument> instrument)
{
    std::lock_guard lock(m_mutex);
    m_instrument = std::move(instrument);
}

bool InstrumentSimulator::waitForProgramConnected(bool connected, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connected.load() == connected; });
}

void InstrumentSimulator::stopThread()
{
    m_stop = true;
    {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void InstrumentSimulator::vanish()
{
    stopThread();
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    if (!m_linkPath.isEmpty()) {
        QFile::remove(m_linkPath);
        m_linkPath.clear();
    }
    std::lock_guard lock(m_mutex);
    m_connected = false;
    m_out.clear();
    m_changed.notify_all();
}

QByteArray InstrumentSimulator::noise(int count, quint32 seed)
{
    QByteArray out;
    out.reserve(count);
    quint32 x = seed ? seed : 1;
    for (int i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        const quint32 r = x >> 24;
        if (r % 5 == 0)
            out.append('\0');
        else if (r % 5 == 1)
            out.append(static_cast<char>(127 + (r % 129)));
        else
            out.append(static_cast<char>(32 + (r % 95)));
    }
    return out;
}

void InstrumentSimulator::handleInput(const QByteArray &bytes)
{
    SimInstrument *instrument = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_received += bytes;
        for (qsizetype i = 0; i < m_rules.size();) {
            const qsizetype at = m_received.indexOf(m_rules[i].request, m_matchFrom);
            if (at < 0) {
                ++i;
                continue;
            }
            m_out.push_back({m_rules[i].answer, nowMs()});
            m_matchFrom = at + m_rules[i].request.size();
            if (m_rules[i].once)
                m_rules.removeAt(i);
            else
                ++i;
        }
        instrument = m_instrument.get();
        m_changed.notify_all();
    }
    if (instrument)
        instrument->received(*this, bytes);
}

// Writes what is due; waitMs tells when something will be due next.
bool InstrumentSimulator::writeSome(qint64 now, int &waitMs)
{
    std::lock_guard lock(m_mutex);
    waitMs = kIdlePollMs;
    if (m_out.empty())
        return false;
    Piece &piece = m_out.front();
    const double due = qMax(double(piece.notBeforeMs), m_nextWriteMs);
    if (now < due) {
        waitMs = qBound(1, static_cast<int>(due - now + 0.999), kIdlePollMs);
        return false;
    }
    qsizetype n = piece.bytes.size();
    if (m_chunk > 0)
        n = qMin<qsizetype>(n, m_chunk);
    if (m_bytesPerSecond > 0) // about 10 ms worth of characters per write
        n = qMin<qsizetype>(n, qMax(1, m_bytesPerSecond / 100));
    const ssize_t written = ::write(m_master, piece.bytes.constData(), static_cast<size_t>(n));
    if (written <= 0) {
        waitMs = 1;
        return false;
    }
    piece.bytes.remove(0, written);
    double next = now;
    if (m_bytesPerSecond > 0)
        next = qMax(m_nextWriteMs, double(now - kIdlePollMs)) + written * 1000.0 / m_bytesPerSecond;
    if (m_chunk > 0 && m_pauseMs > 0)
        next = qMax(next, double(now + m_pauseMs));
    m_nextWriteMs = next;
    if (piece.bytes.isEmpty())
        m_out.pop_front();
    m_changed.notify_all();
    waitMs = 0;
    return true;
}

void InstrumentSimulator::run()
{
    char buf[4096];
    int waitMs = kIdlePollMs;
    while (!m_stop) {
        pollfd pfd{m_master, POLLIN, 0};
        ::poll(&pfd, 1, m_connected ? waitMs : kIdlePollMs);
        const bool hangup = (pfd.revents & POLLHUP) != 0;
        // Read before looking at a hang-up: the last bytes of a program that has just
        // closed the port are still waiting.
        if (pfd.revents & POLLIN) {
            for (;;) {
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n <= 0)
                    break;
                handleInput(QByteArray(buf, n));
            }
        }
        if (hangup != !m_connected.load()) {
            SimInstrument *instrument = nullptr;
            {
                std::lock_guard lock(m_mutex);
                m_connected = !hangup;
                if (hangup)
                    m_out.clear(); // what the program no longer listens to is lost
                m_nextWriteMs = 0;
                instrument = m_instrument.get();
                m_changed.notify_all();
            }
            if (instrument) {
                if (hangup)
                    instrument->portClosed(*this);
                else
                    instrument->portOpened(*this);
            }
        }
        if (hangup) {
            // A closed slave keeps reporting the hang-up at once; do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePollMs));
            continue;
        }
        waitMs = kIdlePollMs;
        while (!m_stop && writeSome(nowMs(), waitMs)) {
        }
    }
}
