#include "Warte.h"

#include <QDeadlineTimer>
#include <QThread>

void Warte(double ms)
{
    if (!(ms > 0))
        return;
    const qint64 ns = static_cast<qint64>(ms * 1e6);
    QDeadlineTimer deadline(std::chrono::nanoseconds(ns), Qt::PreciseTimer);
    // Sleep in short slices instead of spinning; never return early.
    while (!deadline.hasExpired()) {
        const qint64 left = deadline.remainingTimeNSecs();
        if (left <= 0)
            break;
        QThread::usleep(static_cast<unsigned long>(qMin<qint64>(left / 1000 + 1, 5000)));
    }
}
