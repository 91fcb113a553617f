#include "SimTranscript.h"

#include "SimScript.h"

#include <algorithm>

void SimTranscript::append(const Entry &entry)
{
    m_entries.append(entry);
    m_bytes += entry.bytes.size();
    if (m_bytes <= m_limit)
        return;
    // A long session: keep the newer half.
    qsizetype drop = 0, freed = 0;
    while (drop < m_entries.size() - 1 && freed < m_bytes / 2)
        freed += m_entries[drop++].bytes.size();
    m_entries.remove(0, drop);
    m_bytes -= freed;
    m_dropped += drop;
}

SimTranscript SimTranscript::detached() const
{
    SimTranscript copy;
    copy.m_entries.reserve(m_entries.size());
    for (const Entry &e : m_entries) {
        Entry c = e;
        c.bytes = QByteArray(e.bytes.constData(), e.bytes.size());
        copy.m_entries.append(c);
    }
    copy.m_bytes = m_bytes;
    copy.m_limit = m_limit;
    copy.m_dropped = m_dropped;
    return copy;
}

void SimTranscript::clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_dropped = 0;
}

QByteArray SimTranscript::bytes(Kind direction) const
{
    QByteArray out;
    for (const Entry &e : m_entries)
        if (e.kind == direction)
            out += e.bytes;
    return out;
}

qsizetype SimTranscript::find(Kind direction, const QByteArray &needle, int occurrence) const
{
    if (needle.isEmpty() || occurrence < 1)
        return -1;
    const QByteArray all = bytes(direction);
    qsizetype at = -needle.size();
    for (int n = 0; n < occurrence; ++n) {
        at = all.indexOf(needle, at + needle.size());
        if (at < 0)
            return -1;
    }
    return at;
}

double SimTranscript::timeAtOffset(Kind direction, qsizetype offset) const
{
    qsizetype seen = 0;
    for (const Entry &e : m_entries) {
        if (e.kind != direction)
            continue;
        seen += e.bytes.size();
        if (offset < seen)
            return e.ms();
    }
    return -1;
}

double SimTranscript::startOf(Kind direction, const QByteArray &needle, int occurrence) const
{
    const qsizetype at = find(direction, needle, occurrence);
    return at < 0 ? -1 : timeAtOffset(direction, at);
}

double SimTranscript::endOf(Kind direction, const QByteArray &needle, int occurrence) const
{
    const qsizetype at = find(direction, needle, occurrence);
    return at < 0 ? -1 : timeAtOffset(direction, at + needle.size() - 1);
}

double SimTranscript::timeOf(Kind kind, int occurrence) const
{
    int n = 0;
    for (const Entry &e : m_entries)
        if (e.kind == kind && ++n == occurrence)
            return e.ms();
    return -1;
}

int SimTranscript::count(Kind kind) const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [kind](const Entry &e) { return e.kind == kind; }));
}

LineSettings SimTranscript::lineAt(double ms) const
{
    LineSettings line;
    for (const Entry &e : m_entries) {
        if (e.ms() > ms)
            break;
        if (e.kind == Kind::Opened || e.kind == Kind::Line)
            line = e.line;
    }
    return line;
}

QString SimTranscript::format(const Entry &e)
{
    static const char *const names[] = {"open",    "close",      "line",
                                        "program", "instrument", "trigger"};
    QString text = QStringLiteral("%1 ms  %2 ")
                       .arg(e.ms(), 11, 'f', 3)
                       .arg(QLatin1String(names[int(e.kind)]), -10);
    switch (e.kind) {
    case Kind::Opened:
    case Kind::Line:
        text += e.line.text();
        break;
    case Kind::Closed:
        break;
    case Kind::Trigger:
        text += SimScript::quote(e.bytes);
        break;
    case Kind::FromProgram:
    case Kind::ToProgram:
        text += SimScript::quote(e.bytes);
        if (e.faulty)
            text += e.kind == Kind::FromProgram
                        ? QStringLiteral("  (ignored: settings do not fit)")
                        : QStringLiteral("  (garbled: settings do not fit)");
        break;
    }
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

bool SimTranscript::continuesRun(const Entry &previous, const Entry &next)
{
    return (next.kind == Kind::FromProgram || next.kind == Kind::ToProgram) &&
           next.kind == previous.kind && next.faulty == previous.faulty &&
           next.us - previous.us < qint64(kRunGapMs) * 1000;
}

QString SimTranscript::dump() const
{
    QString out;
    if (m_dropped > 0)
        out += QStringLiteral("(%1 older entries dropped)\n").arg(m_dropped);
    for (qsizetype i = 0; i < m_entries.size();) {
        Entry run = m_entries[i++];
        for (; i < m_entries.size() && continuesRun(m_entries[i - 1], m_entries[i]); ++i)
            run.bytes += m_entries[i].bytes;
        out += format(run) + QLatin1Char('\n');
    }
    return out;
}
