#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// O_NONBLOCK: opening a FIFO must not wait for a writer. It has no effect on regular files.
int openNonBlocking(const QString &path, int flags)
{
    if (path.isEmpty())
        return -1;
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                    0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads up to limit bytes; false on a read error.
bool readUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray &out)
{
    out.clear();
    out.reserve(static_cast<qsizetype>(qBound<qint64>(0, sizeHint, limit)));
    constexpr qint64 kChunk = 64 * 1024;
    while (out.size() < limit) {
        const qsizetype old = out.size();
        const qsizetype want = static_cast<qsizetype>(qMin(kChunk, limit - old));
        out.resize(old + want);
        const ssize_t got = ::read(fd, out.data() + old, static_cast<size_t>(want));
        if (got < 0) {
            out.resize(old);
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        out.resize(old + got);
        if (got == 0)
            break;
    }
    return true;
}

RegularFile::Status read(const QString &path, qint64 maxBytes, bool whole, QByteArray &bytes)
{
    bytes.clear();
    Descriptor fd(openNonBlocking(path, O_RDONLY));
    if (fd.get() < 0)
        return errno == EISDIR ? RegularFile::Status::NotRegular : RegularFile::Status::CannotOpen;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return RegularFile::Status::CannotOpen;
    if (!S_ISREG(st.st_mode))
        return RegularFile::Status::NotRegular;
    maxBytes = qBound<qint64>(0, maxBytes, std::numeric_limits<qint64>::max() - 1);
    if (whole && st.st_size > maxBytes)
        return RegularFile::Status::TooLarge;
    // The size is only a hint: a file can grow while it is read, and some report none.
    if (!readUpTo(fd.get(), whole ? maxBytes + 1 : maxBytes, st.st_size, bytes))
        return RegularFile::Status::CannotOpen;
    if (bytes.size() > maxBytes) {
        bytes.clear();
        return RegularFile::Status::TooLarge;
    }
    return RegularFile::Status::Ok;
}
} // namespace

QString RegularFile::grund(const QString &path, Status status, qint64 maxBytes)
{
    // Looked at again after the fact: only for the message.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    switch (status) {
    case Status::Ok:
        return {};
    case Status::TooLarge:
        return QStringLiteral("sie ist zu groß (mehr als %1 MB)").arg(maxBytes / (1024 * 1024));
    case Status::NotRegular:
        if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            return QStringLiteral("sie ist ein Ordner");
        if (::stat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode))
            return QStringLiteral("sie ist keine gewöhnliche Datei, sondern eine Pipe");
        if (::stat(name.constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            return QStringLiteral("sie ist keine gewöhnliche Datei, sondern ein Socket");
        return QStringLiteral("sie ist keine gewöhnliche Datei, sondern ein Gerät");
    case Status::CannotOpen:
        break;
    }
    if (::stat(name.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return QStringLiteral("es gibt sie nicht");
    if (::access(name.constData(), R_OK) != 0 && errno == EACCES)
        return QStringLiteral("es fehlt die Berechtigung, sie zu lesen");
    return QStringLiteral("sie kann nicht gelesen werden");
}

RegularFile::Status RegularFile::readAll(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    return read(path, maxBytes, true, bytes);
}

RegularFile::Status RegularFile::readHead(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    return read(path, maxBytes, false, bytes);
}

bool RegularFile::replaceAtomically(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    QString ziel = path;
    if (const QFileInfo info(path); info.isSymLink() && info.exists())
        ziel = info.canonicalFilePath();
    const QByteArray zielName = QFile::encodeName(ziel);

    // O_EXCL: a name left behind by an earlier process of the same ID is never taken over.
    static std::atomic<unsigned> zaehler{0};
    QByteArray tmpName;
    int fd = -1;
    for (int versuch = 0; fd < 0 && versuch < 100; ++versuch) {
        tmpName = zielName + '.' + QByteArray::number(qint64(::getpid())) + '.' +
                  QByteArray::number(zaehler++) + ".tmp";
        do {
            fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                        0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    Descriptor datei(fd);
    bool ok = true;
    for (qsizetype geschrieben = 0; ok && geschrieben < bytes.size();) {
        const ssize_t n = ::write(datei.get(), bytes.constData() + geschrieben,
                                  static_cast<size_t>(bytes.size() - geschrieben));
        if (n > 0)
            geschrieben += n;
        else if (n == 0 || errno != EINTR)
            ok = false;
    }
    ok = ::close(datei.release()) == 0 && ok;
    if (ok && ::rename(tmpName.constData(), zielName.constData()) == 0)
        return true;
    ::unlink(tmpName.constData());
    return false;
}
