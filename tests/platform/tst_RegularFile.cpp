/*
 * Checks RegularFile's bounded reads and its atomic replace against several targets built in a
 * temporary folder: regular files, a missing name, a folder, device files, a symlink to a device
 * and a fifo. Reads use a 100-byte limit: readAll refuses larger files, readHead returns their
 * first 100 bytes, and non-regular targets are refused without blocking. replaceAtomically must
 * write regular or missing targets and leave every other kind untouched, down to inode and mode.
 * It must also keep an open reader on the old content, follow a symlink to its target, and give
 * new files the same permissions as an ordinary QFile write.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
using Status = RegularFile::Status;

// What a name in the test folder leads to.
QString make(const QTemporaryDir &dir, const QString &kind)
{
    // Every kind uses the one name x, so each test folder holds at most one entry of its own.
    const QString path = dir.filePath(QStringLiteral("x"));
    if (kind == QLatin1String("missing"))
        return path;
    if (kind == QLatin1String("folder"))
        return dir.path();
    // An empty string reports a setup failure, which the callers turn into a failed QVERIFY.
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    if (kind == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
    // An absolute path such as /dev/zero is used as given, outside the test folder.
    if (kind.startsWith(QLatin1String("/")))
        return kind;
    // "<n> bytes": a regular file of n bytes.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // The number is the first word of the kind, so "300000 bytes" writes 300000 'a' bytes.
    f.write(QByteArray(kind.section(QLatin1Char(' '), 0, 0).toInt(), 'a'));
    return path;
}
} // namespace

class tst_RegularFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void replaceAtomically_data();
    void replaceAtomically();
    void replaceAtomicallyThroughLink();
    void replaceAtomicallyKeepsUsualPermissions();
};

void tst_RegularFile::read_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Status>("whole");
    QTest::addColumn<int>("wholeSize");
    QTest::addColumn<Status>("head");
    QTest::addColumn<int>("headSize");
    // Limit 100 bytes.
    QTest::newRow("empty") << "0 bytes" << Status::Ok << 0 << Status::Ok << 0;
    QTest::newRow("small") << "7 bytes" << Status::Ok << 7 << Status::Ok << 7;
    QTest::newRow("at the limit") << "100 bytes" << Status::Ok << 100 << Status::Ok << 100;
    // One byte over the limit, readAll refuses the whole file while readHead still delivers the
    // first 100 bytes.
    QTest::newRow("one beyond") << "101 bytes" << Status::TooLarge << 0 << Status::Ok << 100;
    QTest::newRow("much larger") << "300000 bytes" << Status::TooLarge << 0 << Status::Ok << 100;
    QTest::newRow("missing") << "missing" << Status::CannotOpen << 0 << Status::CannotOpen << 0;
    QTest::newRow("folder") << "folder" << Status::NotRegular << 0 << Status::NotRegular << 0;
    // Endless devices and a pipe without a writer: refused at once.
    QTest::newRow("/dev/zero") << "/dev/zero" << Status::NotRegular << 0 << Status::NotRegular << 0;
    QTest::newRow("/dev/urandom") << "/dev/urandom" << Status::NotRegular << 0 << Status::NotRegular
                                  << 0;
    QTest::newRow("link to /dev/zero")
        << "link to /dev/zero" << Status::NotRegular << 0 << Status::NotRegular << 0;
    QTest::newRow("fifo") << "fifo" << Status::NotRegular << 0 << Status::NotRegular << 0;
}

void tst_RegularFile::read()
{
    QFETCH(QString, kind);
    QFETCH(Status, whole);
    QFETCH(int, wholeSize);
    QFETCH(Status, head);
    QFETCH(int, headSize);
    QTemporaryDir dir;
    const QString path = make(dir, kind);
    QVERIFY(!path.isEmpty());
    // The buffer is pre-filled with 3 bytes, so an expected size of 0 proves that a refusal
    // empties it rather than leaving it as it was.
    QByteArray bytes("old");
    QCOMPARE(RegularFile::readAll(path, 100, bytes), whole);
    QCOMPARE(bytes.size(), wholeSize);
    bytes = "old";
    QCOMPARE(RegularFile::readHead(path, 100, bytes), head);
    QCOMPARE(bytes.size(), headSize);
    // The head must be the file's own leading bytes, all 'a' as make wrote them.
    if (headSize > 0)
        QCOMPARE(bytes, QByteArray(headSize, 'a'));
}

void tst_RegularFile::replaceAtomically_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("missing") << "missing" << true;
    QTest::newRow("regular") << "20 bytes" << true;
    QTest::newRow("folder") << "folder" << false;
    // A pipe without a reader would block an ordinary open for writing for ever.
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "link to /dev/zero" << false;
    QTest::newRow("/dev/null") << "/dev/null" << false;
}

void tst_RegularFile::replaceAtomically()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaces);
    QTemporaryDir dir;
    const QString path = make(dir, kind);
    QVERIFY(!path.isEmpty());
    struct stat vorher;
    // The stat before the call succeeds for every kind but missing; its inode and mode are
    // compared afterwards for the refused kinds.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &vorher) == 0, kind != "missing");
    // A reader that has the old file open keeps reading the old file.
    QFile leser(path);
    // Only the regular file is opened for reading before the replace.
    const bool liest = kind == QLatin1String("20 bytes") && leser.open(QIODevice::ReadOnly);
    QCOMPARE(RegularFile::replaceAtomically(path, "1: 5 \xb5m\r\n"), replaces);
    if (liest)
        QCOMPARE(leser.readAll(), QByteArray(20, 'a'));
    // Nothing of ours is left behind beside it.
    const bool ausserhalb = kind == QLatin1String("folder") || kind.startsWith(QLatin1Char('/'));
    // The folder kind is the test folder itself and absolute kinds lie outside it, so both leave
    // the folder empty. Every other kind leaves exactly the one entry x, with no temporary file
    // beside it. System is included so that the fifo and the device link are counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), ausserhalb ? 0 : 1);
    if (!replaces) {
        struct stat nachher;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &nachher), 0);
        // A refused target is left as it was, with the same inode and the same file type and
        // permissions.
        QCOMPARE(nachher.st_ino, vorher.st_ino);
        QCOMPARE(nachher.st_mode, vorher.st_mode);
        return;
    }
    QByteArray bytes;
    QCOMPARE(RegularFile::readAll(path, 100, bytes), Status::Ok);
    QCOMPARE(bytes, QByteArray("1: 5 \xb5m\r\n"));
}

// A link to the file stays a link; the file it points at is replaced.
void tst_RegularFile::replaceAtomicallyThroughLink()
{
    QTemporaryDir dir;
    const QString ziel = make(dir, QStringLiteral("3 bytes"));
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(ziel, link));
    QVERIFY(RegularFile::replaceAtomically(link, "neu"));
    QVERIFY(QFileInfo(link).isSymLink());
    QByteArray bytes;
    QCOMPARE(RegularFile::readAll(ziel, 100, bytes), Status::Ok);
    QCOMPARE(bytes, QByteArray("neu"));
}

// Both come from one creation mask: the file is as readable for other programs as any
// file the program writes.
void tst_RegularFile::replaceAtomicallyKeepsUsualPermissions()
{
    QTemporaryDir dir;
    const QString neu = dir.filePath(QStringLiteral("neu"));
    const QString normal = dir.filePath(QStringLiteral("normal"));
    QVERIFY(RegularFile::replaceAtomically(neu, "x"));
    QFile f(normal);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The comparison is with a file created through QFile, so the expectation follows the current
    // creation mask rather than a fixed mode.
    QCOMPARE(QFileInfo(neu).permissions(), QFileInfo(normal).permissions());
}

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_RegularFile.moc"
