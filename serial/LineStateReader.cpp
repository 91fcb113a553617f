#include "LineStateReader.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

LineStateReader::~LineStateReader() = default;

bool LineStateReader::modemLines(int fd, int &bits)
{
    return fd >= 0 && ::ioctl(fd, TIOCMGET, &bits) == 0;
}

bool LineStateReader::lineErrors(int fd, qint64 &count)
{
    serial_icounter_struct counts{};
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &counts) != 0)
        return false;
    count = qint64(counts.frame) + counts.overrun + counts.parity + counts.brk + counts.buf_overrun;
    return true;
}
