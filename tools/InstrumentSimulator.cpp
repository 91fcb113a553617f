/*
 * Plays an instrument on the master side of a pseudo-terminal whose slave the program opens as its
 * serial port. Callers on any thread queue output, rules, timers and triggers under m_mutex and
 * call wake(). The thread in run() then notices openings and closings, reads the program's bytes,
 * answers matching rules, fires triggers and timers, and writes due output at the configured pace.
 * Each event goes into the transcript and signals m_changed, which the wait functions block on.
 * open() must come first; vanish(), which the destructor also calls, stops the thread before
 * closing its descriptors.
 */
#include "InstrumentSimulator.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {
// Longest single poll wait and the upper bound of writeDue's result. It also limits how much idle
// time pacing may catch up, and sets the per-write share of the byte rate (a hundredth of a
// second).
constexpr int kIdlePollMs = 10;
// Where openings cannot be watched, the thread looks this often while the port is closed.
constexpr int kClosedPollMs = 3;
// handleInput trims m_heard only once it exceeds sixteen times this (1 MiB), and then keeps the
// last 64 KiB.
constexpr qsizetype kHeardKeep = 64 * 1024;

// The instrument whose hook runs on this thread, so that a hook of a replaced instrument
// that is still running cannot queue output for its successor.
thread_local const InstrumentSimulator *t_hookSim = nullptr;
// Generation of m_instrument at the time the running hook or timer action began;
// droppedForStaleHook compares it with m_generation.
thread_local quint64 t_hookGeneration = 0;

// Data handed between the threads is copied, not shared: an implicitly shared Qt container
// checks for other owners with a relaxed load, which a thread sanitizer rightly reports.
QByteArray own(const QByteArray &bytes)
{
    // Built from pointer and size, so the result has storage of its own and is not a shared
    // reference to the caller's data.
    return QByteArray(bytes.constData(), bytes.size());
}

QString own(const QString &text)
{
    return QString(text.constData(), text.size());
}

SimRule own(const SimRule &rule)
{
    // Every byte container of the rule is replaced by its own copy; the fault list is rebuilt from
    // iterators for the same reason.
    SimRule copy = rule;
    copy.request = own(rule.request);
    copy.trigger = own(rule.trigger);
    if (rule.holdUntil)
        copy.holdUntil = own(*rule.holdUntil);
    copy.answers.clear();
    for (const QByteArray &a : rule.answers)
        copy.answers.append(own(a));
    copy.faults = QList<SimRule::Fault>(rule.faults.begin(), rule.faults.end());
    return copy;
}

SimTranscript::Entry own(const SimTranscript::Entry &entry)
{
    SimTranscript::Entry copy = entry;
    copy.bytes = own(entry.bytes);
    return copy;
}

// Monotonic clock, so transcript times never jump with changes to the wall clock.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// m_startNs is the origin of every microsecond time the simulator records.
InstrumentSimulator::InstrumentSimulator() : m_startNs(steadyNs()) {}

InstrumentSimulator::~InstrumentSimulator()
{
    vanish();
}

qint64 InstrumentSimulator::nowUs() const
{
    // Microseconds since construction, e.g. 2.5 s after construction gives 2500000.
    return (steadyNs() - m_startNs) / 1000;
}

bool InstrumentSimulator::open(const QString &linkPath)
{
    // A second open while the master is held fails and leaves the running session untouched.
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
    // Lets other threads cut short the poll in run() through wake().
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        m_error = QStringLiteral("eventfd: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(master);
        return false;
    }
    // The link is optional; an existing file or dangling link at that path is removed first so
    // symlink can succeed.
    if (!linkPath.isEmpty()) {
        const QFileInfo info(linkPath);
        if (info.isSymLink() || info.exists())
            QFile::remove(linkPath);
        if (::symlink(name, QFile::encodeName(linkPath).constData()) != 0) {
            m_error = QStringLiteral("Verknüpfung %1 nicht anlegbar: %2")
                          .arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(master);
            ::close(wakeFd);
            return false;
        }
        m_linkPath = linkPath;
    }
    // Members are set only once every step that can fail has succeeded, so a failed open leaves
    // nothing open.
    m_master = master;
    m_wake = wakeFd;
    m_slavePath = QString::fromLocal8Bit(name);
    // Openings and closings of the slave as they happen, also one too quick to be seen in the
    // hang-up state. Without it the thread polls.
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without inotify, or if the watch cannot be added, m_notify stays -1 and run() falls back to
    // the hang-up state, polling every kClosedPollMs while closed.
    if (m_notify >= 0 &&
        ::inotify_add_watch(m_notify, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(m_notify);
        m_notify = -1;
    }
    {
        // The starting line settings come from the master's termios, so the first pollLine records
        // only real changes.
        std::lock_guard lock(m_mutex);
        termios now{};
        if (::tcgetattr(m_master, &now) == 0)
            m_line = LineSettings::fromTermios(now);
    }
    // Reset before the thread starts, so a simulator reopened after vanish() runs again.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void InstrumentSimulator::stopThread()
{
    // The flag is set before the wake, so the woken poll sees it and the thread exits at once
    // instead of after up to waitMs.
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
}

void InstrumentSimulator::vanish()
{
    // The thread stops before any descriptor is closed, because run() polls and reads them.
    stopThread();
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    if (m_notify >= 0) {
        ::close(m_notify);
        m_notify = -1;
    }
    if (!m_linkPath.isEmpty()) {
        QFile::remove(m_linkPath);
        m_linkPath.clear();
    }
    std::lock_guard lock(m_mutex);
    // Waiters in waitForProgramConnected(false) and waitUntilSent are released, since the output
    // queue is now empty.
    m_connected = false;
    m_out.clear();
    m_held.clear();
    m_changed.notify_all();
}

void InstrumentSimulator::wake()
{
    // Only the owner closes it, after the thread has stopped.
    if (m_wake >= 0) {
        const quint64 one = 1;
        // Adds one to the eventfd counter; run() reads it back to zero so the next poll blocks
        // again.
        [[maybe_unused]] const auto n = ::write(m_wake, &one, sizeof one);
    }
}

bool InstrumentSimulator::waitForProgramConnected(bool connected, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Returns true as soon as the state matches, false only after the timeout; opened() and
    // closed() notify m_changed.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connected.load() == connected; });
}

// --- The instrument's side of the line ----------------------------------------------------

int InstrumentSimulator::bytesPerSecond(int baud, int bitsPerCharacter)
{
    // Characters per second on the line, e.g. 38400 baud at 10 bits per character gives 3840; both
    // divisor and result are at least 1.
    return qMax(1, baud / qMax(1, bitsPerCharacter));
}

void InstrumentSimulator::setPacing(int bytesPerSecond)
{
    std::lock_guard lock(m_mutex);
    // Zero turns pacing off; writeDue then writes as fast as the pseudo-terminal takes it.
    m_bytesPerSecond = qMax(0, bytesPerSecond);
}

void InstrumentSimulator::setSplit(int chunk, int pauseMs)
{
    std::lock_guard lock(m_mutex);
    // A chunk of 0 means pieces are not split; the pause applies only together with a chunk.
    m_chunk = qMax(0, chunk);
    m_pauseMs = qMax(0, pauseMs);
}

void InstrumentSimulator::setRandomSplit(quint32 seed, int maxChunk, int maxPauseUs)
{
    std::lock_guard lock(m_mutex);
    // A seed of 0 turns random splitting off.
    m_random = seed != 0;
    m_randomChunk = qMax(1, maxChunk);
    m_randomPauseUs = qMax(0, maxPauseUs);
    m_rng.seed(seed);
}

void InstrumentSimulator::setDataBits(int bits)
{
    std::lock_guard lock(m_mutex);
    // Any value other than 7 counts as 8; with 7, writeDue clears the top bit of each byte.
    m_dataBits = bits == 7 ? 7 : 8;
}

int InstrumentSimulator::dataBits() const
{
    std::lock_guard lock(m_mutex);
    return m_dataBits;
}

void InstrumentSimulator::setExpectedLine(const LineSettings &line,
                                          SimInstrument::Mismatch onMismatch)
{
    std::lock_guard lock(m_mutex);
    m_expected = line;
    m_onMismatch = onMismatch;
}

LineSettings InstrumentSimulator::expectedLine() const
{
    std::lock_guard lock(m_mutex);
    return m_expected;
}

LineSettings InstrumentSimulator::line() const
{
    std::lock_guard lock(m_mutex);
    return m_line;
}

bool InstrumentSimulator::lineAccepted() const
{
    std::lock_guard lock(m_mutex);
    return lineFits();
}

bool InstrumentSimulator::lineFits() const
{
    // Caller must hold m_mutex; lineAccepted is the locking form.
    return m_expected.accepts(m_line);
}

// --- Playing ------------------------------------------------------------------------------

void InstrumentSimulator::setInstrument(std::unique_ptr<SimInstrument> instrument)
{
    // Shared ownership lets callHook keep an instrument alive while its hook runs without the
    // lock, even if it is replaced meanwhile.
    std::shared_ptr<SimInstrument> next(std::move(instrument));
    std::shared_ptr<SimInstrument> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::move(m_instrument);
        m_instrument = next;
        // The new generation makes send and after from hooks of the previous instrument drop their
        // output; queued output, timers and held replies go with it.
        ++m_generation;
        m_out.clear();
        m_timers.clear();
        m_held.clear();
        if (next) {
            const LineSettings line = next->line();
            m_expected = line;
            m_onMismatch = next->onMismatch();
            m_dataBits = line.dataBits == 7 ? 7 : 8;
            // Pacing follows the instrument's baud only when it names one; otherwise the previous
            // rate stays.
            if (line.baud > 0)
                m_bytesPerSecond = bytesPerSecond(line.baud, line.bitsPerCharacter());
        } else {
            m_expected = {};
            m_onMismatch = SimInstrument::Tolerate;
        }
        // If the program is already connected, runTriggers gives the new instrument its portOpened
        // on the next round.
        m_greet = next && m_connected;
        m_changed.notify_all();
    }
    wake();
    // previous goes here or, if one of its hooks is running, when that returns.
}

bool InstrumentSimulator::droppedForStaleHook() const
{
    // True only on the simulator's thread inside a hook or timer action of an older generation;
    // calls from other threads are never dropped.
    return t_hookSim == this && t_hookGeneration != m_generation;
}

void InstrumentSimulator::send(const QByteArray &bytes, int delayMs)
{
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (droppedForStaleHook())
            return;
        // The delay is counted from now, so pieces sent with rising delays go out in that order.
        enqueue(own(bytes), delayMs, nowUs());
    }
    wake();
}

void InstrumentSimulator::enqueue(const QByteArray &bytes, int delayMs, qint64 now)
{
    if (bytes.isEmpty())
        return;
    // Negative delays count as zero; times are in microseconds on the nowUs clock.
    m_out.push_back({bytes, now + qint64(qMax(0, delayMs)) * 1000});
    m_changed.notify_all();
}

void InstrumentSimulator::after(int delayMs, Action action)
{
    if (!action)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (droppedForStaleHook())
            return;
        // Timers are kept unsorted here; runTimers orders them when it looks for due ones.
        m_timers.push_back({nowUs() + qint64(qMax(0, delayMs)) * 1000, std::move(action)});
    }
    wake();
}

void InstrumentSimulator::trigger(const QString &name)
{
    {
        std::lock_guard lock(m_mutex);
        // Triggers are only queued; the thread handles them in runTriggers.
        m_triggers.append(own(name));
    }
    wake();
}

int InstrumentSimulator::addRule(const SimRule &rule)
{
    std::lock_guard lock(m_mutex);
    const int id = m_nextRuleId++;
    m_rules.append({id, own(rule)});
    // A request that came before the rule does not count.
    m_rules.last().from = m_heard.size();
    return id;
}

void InstrumentSimulator::respond(const QByteArray &request, const QByteArray &answer, bool once)
{
    SimRule rule = SimRule::onRequest(request).send(answer);
    if (!once)
        rule.every();
    addRule(rule);
}

void InstrumentSimulator::clearRules()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    m_held.clear();
}

int InstrumentSimulator::ruleHits(int id) const
{
    std::lock_guard lock(m_mutex);
    for (const ActiveRule &r : m_rules)
        if (r.id == id)
            return r.hits;
    // An unknown id reads as zero hits.
    return 0;
}

void InstrumentSimulator::answer(ActiveRule &rule, qint64 now)
{
    // Counted before replyTo, so the first match asks for reply 1.
    ++rule.hits;
    const auto reply = rule.rule.replyTo(rule.hits);
    if (!reply || reply->bytes.isEmpty())
        return;
    // A held reply waits in m_held until runTriggers sees a trigger of that name.
    if (rule.rule.holdUntil)
        m_held.append({reply->bytes, reply->delayMs, *rule.rule.holdUntil});
    else
        enqueue(reply->bytes, reply->delayMs, now);
}

// --- Observing ----------------------------------------------------------------------------

qsizetype InstrumentSimulator::pendingBytes() const
{
    std::lock_guard lock(m_mutex);
    qsizetype n = 0;
    // Includes the unwritten rest of a piece that is partly written.
    for (const Piece &p : m_out)
        n += p.bytes.size();
    return n;
}

bool InstrumentSimulator::waitUntilSent(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // A timeout of 0 still checks the condition once and returns at once.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_out.empty(); });
}

QByteArray InstrumentSimulator::received() const
{
    std::lock_guard lock(m_mutex);
    return own(m_received);
}

void InstrumentSimulator::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
    // m_heard is emptied, so every rule offset into it is reset to 0.
    m_heard.clear();
    for (ActiveRule &r : m_rules)
        r.from = 0;
}

bool InstrumentSimulator::waitForReceived(const QByteArray &needle, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.contains(needle); });
}

SimTranscript InstrumentSimulator::transcript() const
{
    std::lock_guard lock(m_mutex);
    // Returns a detached copy taken under the lock, so later recording does not change it.
    return m_transcript.detached();
}

void InstrumentSimulator::clearTranscript()
{
    std::lock_guard lock(m_mutex);
    m_transcript.clear();
}

bool InstrumentSimulator::waitForTranscript(const std::function<bool(const SimTranscript &)> &done,
                                            int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return done(m_transcript); });
}

void InstrumentSimulator::setTranscriptObserver(Observer observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
    // Entries gathered for an earlier observer are dropped rather than handed to the new one.
    m_unnotified.clear();
}

void InstrumentSimulator::record(SimTranscript::Kind kind, qint64 now, const QByteArray &bytes,
                                 bool faulty)
{
    SimTranscript::Entry e;
    // Caller holds m_mutex; the entry records the line settings in force, and the observer copy is
    // delivered later by notifyObserver outside the lock.
    e.us = now;
    e.kind = kind;
    e.bytes = bytes;
    e.line = m_line;
    e.faulty = faulty;
    m_transcript.append(e);
    if (m_observer)
        m_unnotified.append(own(e));
    m_changed.notify_all();
}

QByteArray InstrumentSimulator::noise(int count, quint32 seed)
{
    QByteArray out;
    out.reserve(count);
    // Linear congruential generator; a seed of 0 is replaced by 1. From its top eight bits r, r %
    // 5 == 0 gives NUL, 1 gives 127 + r % 129 (at most 255), else 32 + r % 95 (printable). E.g. r
    // = 1 gives 128.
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

QByteArray InstrumentSimulator::garble(const QByteArray &bytes)
{
    // A start bit stretched over several bits of the receiver reads as a run of zeros, the
    // idle line between characters as ones: NULs and codes with the high bits set.
    static const char kSeen[] = {'\x00', '\x80', '\xE0', '\xF0', '\xF8', '\xFC', '\xFE', '\xFF'};
    // The table index depends only on the input byte, (c ^ (c >> 3)) % 8: for 'A' (65), 65 ^ 8 =
    // 73 and 73 % 8 = 1, so the same input always garbles the same way.
    QByteArray out = bytes;
    for (char &c : out)
        c = kSeen[(quint8(c) ^ (quint8(c) >> 3)) % 8];
    return out;
}

// --- The simulator's thread -----------------------------------------------------------------

void InstrumentSimulator::callHook(const Hook &hook)
{
    // The pointer and generation are taken under the lock; the hook itself runs without it, so it
    // can call send, after and the other locking members.
    std::shared_ptr<SimInstrument> instrument;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        instrument = m_instrument;
        generation = m_generation;
    }
    if (!instrument)
        return;
    // The outer marks are saved and restored, so a nested call leaves the enclosing hook's
    // generation in place.
    const InstrumentSimulator *outerSim = t_hookSim;
    const quint64 outerGeneration = t_hookGeneration;
    t_hookSim = this;
    t_hookGeneration = generation;
    hook(*instrument);
    t_hookSim = outerSim;
    t_hookGeneration = outerGeneration;
}

QByteArray InstrumentSimulator::readInput()
{
    QByteArray in;
    char buf[4096];
    for (;;) {
        // The master is non-blocking: the loop ends at 0, or at -1 with no more data or a closed
        // slave.
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        in.append(buf, n);
    }
    return in;
}

void InstrumentSimulator::pollLine(qint64 now)
{
    termios tio{};
    if (::tcgetattr(m_master, &tio) != 0)
        return;
    const LineSettings line = LineSettings::fromTermios(tio);
    std::lock_guard lock(m_mutex);
    // Only changes are stored; while closed they are kept silently, and the next opening records
    // them with its entry.
    if (line == m_line)
        return;
    m_line = line;
    // While closed the change belongs to the next opening, which records the line.
    if (m_connected)
        record(SimTranscript::Kind::Line, now);
}

void InstrumentSimulator::opened(qint64 now)
{
    {
        std::lock_guard lock(m_mutex);
        m_connected = true;
        m_openedUs = now;
        // Pacing starts afresh, and the pending greeting is cancelled because portOpened is called
        // right here.
        m_nextWriteUs = 0;
        m_greet = false;
        record(SimTranscript::Kind::Opened, now);
        for (ActiveRule &r : m_rules)
            if (r.rule.on == SimRule::On::Open)
                answer(r, now);
    }
    callHook([this](SimInstrument &i) { i.portOpened(*this); });
}

void InstrumentSimulator::handleInput(const QByteArray &bytes, qint64 now)
{
    {
        std::lock_guard lock(m_mutex);
        m_received += bytes;
        // On a mismatched line with IgnoreInput, the bytes still go to received() and the
        // transcript, marked faulty, but match no rule and reach no hook.
        const bool ignore = !lineFits() && (m_onMismatch & SimInstrument::IgnoreInput);
        record(SimTranscript::Kind::FromProgram, now, bytes, ignore);
        if (ignore)
            return;
        m_heard += bytes;
        for (ActiveRule &r : m_rules) {
            if (r.rule.on != SimRule::On::Request || r.rule.request.isEmpty())
                continue;
            // Each match moves the rule's offset past it, so every request answers once, and
            // overlapping occurrences count only once.
            for (;;) {
                const qsizetype at = m_heard.indexOf(r.rule.request, r.from);
                if (at < 0)
                    break;
                r.from = at + r.rule.request.size();
                answer(r, now);
            }
        }
        // Only the tail can still be part of a request to come.
        if (m_heard.size() > 16 * kHeardKeep) {
            const qsizetype drop = m_heard.size() - kHeardKeep;
            m_heard.remove(0, drop);
            for (ActiveRule &r : m_rules)
                r.from = qMax<qsizetype>(0, r.from - drop);
        }
    }
    // The reference capture is valid because the hook runs before this function returns.
    callHook([this, &bytes](SimInstrument &i) { i.received(*this, bytes); });
}

void InstrumentSimulator::closed(qint64 now)
{
    {
        std::lock_guard lock(m_mutex);
        // Output and held replies are dropped; timers, rules and the transcript stay.
        m_connected = false;
        // What the program no longer listens to is lost.
        m_out.clear();
        m_held.clear();
        m_greet = false;
        record(SimTranscript::Kind::Closed, now);
    }
    callHook([this](SimInstrument &i) { i.portClosed(*this); });
}

void InstrumentSimulator::runTriggers(qint64 now)
{
    QStringList triggers;
    bool greet = false;
    {
        std::lock_guard lock(m_mutex);
        // Takes all pending triggers at once; triggers raised while these are handled wait for the
        // next round.
        triggers.swap(m_triggers);
        // The greeting is given only if the program is still connected.
        greet = m_greet && m_connected;
        m_greet = false;
    }
    if (greet)
        callHook([this](SimInstrument &i) { i.portOpened(*this); });
    for (const QString &name : std::as_const(triggers)) {
        {
            std::lock_guard lock(m_mutex);
            record(SimTranscript::Kind::Trigger, now, name.toUtf8());
            for (ActiveRule &r : m_rules)
                if (r.rule.on == SimRule::On::Trigger &&
                    (r.rule.trigger.isEmpty() || r.rule.trigger == name))
                    answer(r, now);
            for (qsizetype i = 0; i < m_held.size();) {
                // A hold without a name is released by any trigger.
                if (m_held[i].trigger.isEmpty() || m_held[i].trigger == name) {
                    enqueue(m_held[i].bytes, m_held[i].delayMs, now);
                    m_held.removeAt(i);
                } else {
                    ++i;
                }
            }
        }
        // After the lock is released, so the hook can send or raise triggers of its own.
        callHook([this, &name](SimInstrument &i) { i.triggered(*this, name); });
    }
}

void InstrumentSimulator::runTimers(qint64 now)
{
    std::vector<Timer> due;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // In the order they fall due; those of the same time in the order they were set.
        std::stable_sort(m_timers.begin(), m_timers.end(),
                         [](const Timer &a, const Timer &b) { return a.dueUs < b.dueUs; });
        auto end = m_timers.begin();
        // After sorting, the due timers form the front of the list.
        while (end != m_timers.end() && end->dueUs <= now)
            ++end;
        due.assign(std::make_move_iterator(m_timers.begin()), std::make_move_iterator(end));
        m_timers.erase(m_timers.begin(), end);
        // One generation for all due actions, taken with them under the lock; they run outside the
        // lock with the same thread marks as hooks.
        generation = m_generation;
    }
    for (Timer &t : due) {
        const InstrumentSimulator *outerSim = t_hookSim;
        const quint64 outerGeneration = t_hookGeneration;
        t_hookSim = this;
        t_hookGeneration = generation;
        t.action(*this);
        t_hookSim = outerSim;
        t_hookGeneration = outerGeneration;
    }
}

// Writes what is due; returns the ms until something will be due next.
int InstrumentSimulator::writeDue(qint64 now)
{
    std::lock_guard lock(m_mutex);
    // Starts at the idle limit and shrinks to the nearest timer; a past due time drives it below
    // zero, which the final bound turns into 0.
    qint64 waitUs = qint64(kIdlePollMs) * 1000;
    for (const Timer &t : m_timers)
        waitUs = qMin(waitUs, t.dueUs - now);
    const auto waitFor = [&](double due) {
        // Adds just under a millisecond, so the poll does not wake before the due time.
        waitUs = qMin(waitUs, qint64(due - double(now)) + 999);
    };
    // Output only goes out while connected; a closing clears it.
    while (m_connected && !m_out.empty()) {
        Piece &piece = m_out.front();
        // A piece is due at the later of its own time and the pacing time of the previous write.
        const double due = std::max(double(piece.notBeforeUs), m_nextWriteUs);
        if (now < due) {
            waitFor(due);
            break;
        }
        // Right after an opening the program is still applying its settings.
        const qint64 settled = m_openedUs + qint64(kSettleMs) * 1000;
        // During the settle time after an opening, output on a mismatched line waits, looking
        // again at least every millisecond.
        if (now < settled && !lineFits()) {
            waitUs = qMin<qint64>(waitUs, qMin<qint64>(settled - now, 1000));
            break;
        }
        // The write size is the smallest of the rest of the piece, the chunk, a hundredth of the
        // byte rate (3840 B/s gives 38) and a random draw.
        qsizetype n = piece.bytes.size();
        if (m_chunk > 0)
            n = qMin<qsizetype>(n, m_chunk);
        if (m_bytesPerSecond > 0) // about 10 ms worth of characters per write
            n = qMin<qsizetype>(n, qMax(1, m_bytesPerSecond / 100));
        if (m_random)
            n = qMin<qsizetype>(n, std::uniform_int_distribution<int>(1, m_randomChunk)(m_rng));
        QByteArray bytes = piece.bytes.left(n);
        // Masking happens after the split and before garbling, as on a 7-bit line.
        if (m_dataBits == 7)
            for (char &c : bytes)
                c = char(c & 0x7F);
        const bool garbled = !lineFits() && (m_onMismatch & SimInstrument::GarbleOutput);
        if (garbled)
            bytes = garble(bytes);
        // A short write is possible; only what went out is recorded and removed from the piece.
        const ssize_t written = ::write(m_master, bytes.constData(), size_t(bytes.size()));
        if (written <= 0) {
            // The program does not read and the pseudo-terminal is full: try again soon.
            waitUs = qMin<qint64>(waitUs, 1000);
            break;
        }
        bytes.truncate(written);
        record(SimTranscript::Kind::ToProgram, now, bytes, garbled);
        piece.bytes.remove(0, written);
        double next = double(now);
        // The next write waits for the written bytes at the byte rate, e.g. 38 bytes at 3840 B/s
        // take about 9896 µs. Starting from no earlier than 10 ms ago lets a late round catch up
        // at most that much.
        if (m_bytesPerSecond > 0)
            next = qMax(m_nextWriteUs, double(now) - kIdlePollMs * 1000.0) +
                   double(written) * 1e6 / m_bytesPerSecond;
        if (m_chunk > 0 && m_pauseMs > 0)
            next = qMax(next, double(now + qint64(m_pauseMs) * 1000));
        if (m_random)
            next = qMax(
                next, double(now + std::uniform_int_distribution<int>(0, m_randomPauseUs)(m_rng)));
        m_nextWriteUs = next;
        if (piece.bytes.isEmpty())
            m_out.pop_front();
        m_changed.notify_all();
        // Without pacing, split or random pause, next equals now and the loop goes on to the next
        // piece until the pseudo-terminal is full.
        if (next > double(now)) {
            waitFor(next);
            break;
        }
    }
    // Rounded up to whole milliseconds and bounded to 0..kIdlePollMs.
    return int(qBound(qint64(0), (waitUs + 999) / 1000, qint64(kIdlePollMs)));
}

// Entries are taken under the lock and delivered outside it, so the observer may call into the
// simulator.
void InstrumentSimulator::notifyObserver()
{
    QList<SimTranscript::Entry> entries;
    Observer observer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_observer || m_unnotified.isEmpty())
            return;
        entries.swap(m_unnotified);
        observer = m_observer;
    }
    for (const SimTranscript::Entry &e : std::as_const(entries))
        observer(e);
}

// true for each opening and false for each closing of the slave, in the order they happened; empty
// without inotify.
QList<bool> InstrumentSimulator::readOpenings()
{
    QList<bool> doors;
    if (m_notify < 0)
        return doors;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_notify, buf, sizeof buf);
        if (n <= 0)
            break;
        // Events carry a name of e->len bytes after the header, so the offset advances by both.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
            if (e->mask & IN_OPEN)
                doors.append(true);
            if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                doors.append(false);
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    return doors;
}

void InstrumentSimulator::run()
{
    int waitMs = kIdlePollMs;
    while (!m_stop) {
        // Poll ignores a negative descriptor, so a missing inotify watch simply never reports.
        pollfd fds[3] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}, {m_notify, POLLIN, 0}};
        // While closed, the master reports POLLHUP at once and would make the poll spin, so the
        // thread waits on the wake and inotify descriptors and then only glances at the master.
        if (m_connected) {
            ::poll(fds, 3, waitMs);
        } else {
            // A closed slave reports the hang-up at once: wait on the rest, then look.
            ::poll(fds + 1, 2, m_notify >= 0 ? waitMs : kClosedPollMs);
            ::poll(fds, 1, 0);
        }
        // Draining the counter keeps the next poll from waking again for the same wake.
        if (fds[1].revents & POLLIN) {
            quint64 count = 0;
            [[maybe_unused]] const auto n = ::read(m_wake, &count, sizeof count);
        }
        if (m_stop)
            break;
        const qint64 now = nowUs();
        pollLine(now);
        const bool hangup = (fds[0].revents & POLLHUP) != 0;
        // The openings and closings in the order they happened; then the bytes, so that the
        // last bytes of a program that has just closed the port are all there.
        const QList<bool> doors = readOpenings();
        // A closing may have woken the poll before the program's last bytes were there to
        // see; they are in the pty by the time the closing is read, so look again.
        QByteArray input =
            ((fds[0].revents & POLLIN) || !doors.isEmpty()) ? readInput() : QByteArray();
        // The line was looked at before the bytes were read: a program that opened, set its
        // line and wrote meanwhile would be judged by the line of before its settings.
        if (!input.isEmpty())
            pollLine(nowUs());
        // Openings and closings that match the current state are skipped; input read before a
        // closing is handed over first, so it belongs to the session that sent it.
        for (const bool open : doors) {
            if (open && !m_connected) {
                opened(now);
            } else if (!open && m_connected) {
                if (!input.isEmpty())
                    handleInput(std::exchange(input, {}), now);
                closed(now);
            }
        }
        // Bytes while closed: the program opened the port between two looks.
        if (!input.isEmpty() && !m_connected)
            opened(now);
        if (!input.isEmpty())
            handleInput(input, now);
        // Without news of openings the hang-up state tells; it may be older than the news.
        if (doors.isEmpty() && hangup != !m_connected) {
            if (hangup)
                closed(now);
            else
                opened(now);
        }
        // Triggers and timers run before writing, so output they queue can go out in this round;
        // writeDue gets a fresh time because the steps before take time.
        runTriggers(now);
        runTimers(now);
        waitMs = writeDue(nowUs());
        notifyObserver();
    }
}
