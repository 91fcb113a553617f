#include "Prozesskennung.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>

namespace {
QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    // /proc files report no size: read what there is.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QString Prozesskennung::aktuelleBootId()
{
    return QString::fromLatin1(lesen(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
}

std::optional<qint64> Prozesskennung::startzeitVon(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray stat = lesen(QStringLiteral("/proc/%1/stat").arg(pid));
    // "PID (NAME) STATE ..." — the name may hold blanks and parentheses: the fields count
    // from the last ')'. The start time is the 22nd field, the 20th after the name.
    const qsizetype ende = stat.lastIndexOf(')');
    if (ende < 0)
        return std::nullopt;
    const QList<QByteArray> felder = stat.mid(ende + 1).simplified().split(' ');
    if (felder.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qint64 t = felder.at(19).toLongLong(&ok);
    return ok ? std::optional<qint64>(t) : std::nullopt;
}

Prozesskennung Prozesskennung::eigene()
{
    Prozesskennung k;
    k.bootId = aktuelleBootId();
    k.pid = QCoreApplication::applicationPid();
    k.startzeit = startzeitVon(k.pid).value_or(0);
    return k;
}

bool Prozesskennung::laeuft() const
{
    if (pid <= 0)
        return false;
    if (!bootId.isEmpty()) {
        const QString jetzt = aktuelleBootId();
        // Started again since: no process of before runs any more.
        if (!jetzt.isEmpty() && jetzt != bootId)
            return false;
    }
    if (startzeit > 0) {
        // Gone, or its id given to a process begun later.
        const auto t = startzeitVon(pid);
        if (t)
            return *t == startzeit;
        // /proc not mounted: only the id can say.
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
