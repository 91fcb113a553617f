#include "RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
using Status = RegularFile::Status;

// What a name in the test folder leads to.
QString make(const QTemporaryDir &dir, const QString &kind)
{
    const QString path = dir.filePath(QStringLiteral("x"));
    if (kind == QLatin1String("missing"))
        return path;
    if (kind == QLatin1String("folder"))
        return dir.path();
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    if (kind == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
    if (kind.startsWith(QLatin1String("/")))
        return kind;
    // "<n> bytes": a regular file of n bytes.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QByteArray(kind.section(QLatin1Char(' '), 0, 0).toInt(), 'a'));
    return path;
}
} // namespace

class tst_RegularFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void openForWriting_data();
    void openForWriting();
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
    QByteArray bytes("old");
    QCOMPARE(RegularFile::readAll(path, 100, bytes), whole);
    QCOMPARE(bytes.size(), wholeSize);
    bytes = "old";
    QCOMPARE(RegularFile::readHead(path, 100, bytes), head);
    QCOMPARE(bytes.size(), headSize);
    if (headSize > 0)
        QCOMPARE(bytes, QByteArray(headSize, 'a'));
}

void tst_RegularFile::openForWriting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("missing") << "missing" << true;
    QTest::newRow("regular") << "20 bytes" << true;
    QTest::newRow("folder") << "folder" << false;
    // A pipe without a reader would block an ordinary open for writing for ever.
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "link to /dev/zero" << false;
    QTest::newRow("/dev/null") << "/dev/null" << false;
}

void tst_RegularFile::openForWriting()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    const QString path = make(dir, kind);
    QVERIFY(!path.isEmpty());
    QFile file;
    QCOMPARE(RegularFile::openForWriting(file, path), opens);
    QCOMPARE(file.isOpen(), opens);
    if (!opens)
        return;
    QCOMPARE(file.write("1: 5 \xb5m\r\n"), qint64(9));
    file.close();
    QByteArray bytes;
    QCOMPARE(RegularFile::readAll(path, 100, bytes), Status::Ok);
    QCOMPARE(bytes, QByteArray("1: 5 \xb5m\r\n"));
}

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_RegularFile.moc"
