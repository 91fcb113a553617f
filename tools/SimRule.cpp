#include "SimRule.h"

SimRule SimRule::onRequest(const QByteArray &request)
{
    SimRule r;
    r.on = On::Request;
    r.request = request;
    return r;
}

SimRule SimRule::onOpen()
{
    SimRule r;
    r.on = On::Open;
    return r;
}

SimRule SimRule::onTrigger(const QString &name)
{
    SimRule r;
    r.on = On::Trigger;
    r.trigger = name;
    return r;
}

SimRule &SimRule::send(const QByteArray &answer)
{
    answers.append(answer);
    return *this;
}

SimRule &SimRule::every()
{
    count = 0;
    return *this;
}

SimRule &SimRule::times(int n)
{
    count = qMax(0, n);
    return *this;
}

SimRule &SimRule::from(int occurrence)
{
    first = qMax(1, occurrence);
    return *this;
}

SimRule &SimRule::delay(int ms)
{
    delayMs = qMax(0, ms);
    return *this;
}

SimRule &SimRule::holdFor(const QString &trigger)
{
    holdUntil = trigger;
    return *this;
}

SimRule &SimRule::withhold(int occurrence)
{
    faults.append({FaultKind::Withhold, occurrence, 0});
    return *this;
}

SimRule &SimRule::cut(int occurrence, int bytes)
{
    faults.append({FaultKind::Cut, occurrence, qMax(0, bytes)});
    return *this;
}

SimRule &SimRule::corrupt(int occurrence, int at)
{
    faults.append({FaultKind::Corrupt, occurrence, qMax(0, at)});
    return *this;
}

SimRule &SimRule::late(int occurrence, int ms)
{
    faults.append({FaultKind::Late, occurrence, qMax(0, ms)});
    return *this;
}

std::optional<SimRule::Reply> SimRule::replyTo(int occurrence) const
{
    if (answers.isEmpty() || occurrence < first || (count > 0 && occurrence >= first + count))
        return std::nullopt;
    Reply reply{answers[(occurrence - first) % answers.size()], delayMs};
    for (const Fault &f : faults) {
        if (f.occurrence != 0 && f.occurrence != occurrence)
            continue;
        switch (f.kind) {
        case FaultKind::Withhold:
            return std::nullopt;
        case FaultKind::Cut:
            reply.bytes.truncate(f.value);
            break;
        case FaultKind::Corrupt:
            if (f.value < reply.bytes.size())
                reply.bytes[f.value] = char(~reply.bytes[f.value]);
            break;
        case FaultKind::Late:
            reply.delayMs += f.value;
            break;
        }
    }
    return reply;
}
