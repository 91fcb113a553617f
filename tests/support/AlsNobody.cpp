#include "AlsNobody.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

AlsNobody::AlsNobody()
{
    if (::geteuid() != 0)
        return;
    m_elternteil = true;
    const passwd *pw = ::getpwnam("nobody");
    if (!pw) {
        m_fehler = QStringLiteral("there is no user \"nobody\" to run this row as");
        return;
    }
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t kind = ::fork();
    if (kind < 0) {
        m_fehler = QStringLiteral("fork failed");
        return;
    }
    if (kind == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        m_elternteil = false;
        m_kind = true;
        return;
    }
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
    }
    m_gelungen = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!m_gelungen)
        m_fehler = WIFEXITED(status) && WEXITSTATUS(status) == 3
                       ? QStringLiteral("could not become \"nobody\"")
                       : QStringLiteral("the row failed when run as \"nobody\" (see above)");
}

AlsNobody::~AlsNobody()
{
    if (!m_kind)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructors, no atexit: the parent's objects (a test server, temporary folders)
    // are the parent's.
    ::_exit(QTest::currentTestFailed() ? 1 : 0);
}

QString NobodyKopie::programm(const QString &pfad)
{
    if (::geteuid() != 0)
        return pfad;
    if (!m_ordner) {
        m_ordner = std::make_unique<QTemporaryDir>();
        QFile::setPermissions(m_ordner->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup);
    }
    const QString kopie = m_ordner->filePath(QFileInfo(pfad).fileName());
    if (QFileInfo::exists(kopie))
        return kopie;
    // A hard link where the folders share a file system, else a copy.
    if (::link(QFile::encodeName(pfad).constData(), QFile::encodeName(kopie).constData()) != 0 &&
        !QFile::copy(pfad, kopie))
        return pfad;
    QFile::setPermissions(kopie, QFile::permissions(kopie) | QFileDevice::ExeOther |
                                     QFileDevice::ReadOther);
    return kopie;
}
