#pragma once

#include <QByteArray>
#include <QString>

// Files the program reads by name, and its temporary file: only regular files are taken,
// never more than a limit of them is read, and nothing waits on a pipe or a device. A name
// that leads to /dev/zero or a FIFO must neither fill the memory nor hang the program.
class RegularFile {
public:
    enum class Status {
        Ok,
        CannotOpen, // missing, no permission, or a read error
        NotRegular, // a folder, a device, a pipe or a socket
        TooLarge,   // more than the limit
    };

    // Why path could not be read, in German, as a message's second half ("es gibt sie nicht",
    // "sie ist ein Ordner", ...), the file seen as "sie". Empty for Ok.
    static QString grund(const QString &path, Status status, qint64 maxBytes);
    // The whole file, when it holds at most maxBytes; otherwise bytes stays empty.
    static Status readAll(const QString &path, qint64 maxBytes, QByteArray &bytes);
    // The first maxBytes of the file at most (for files of which only the start counts).
    static Status readHead(const QString &path, qint64 maxBytes, QByteArray &bytes);
    // Replaces the file at path by bytes in one step: written under a name of this process's
    // own in the same folder, then renamed over it, so a reader sees the old content or the
    // new one, never a part, and two processes writing the same file never write into one
    // another's. A link keeps pointing at its file. False, without waiting and without
    // touching it, when the name leads to anything but a regular file or a missing one, or
    // the folder cannot be written.
    static bool replaceAtomically(const QString &path, const QByteArray &bytes);
};
