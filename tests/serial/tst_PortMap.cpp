#include "PortMap.h"
#include "TestHome.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

class tst_PortMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << 1 << "/dev/ttyS0";
        QTest::newRow("COM4") << 4 << "/dev/ttyS3";
        QTest::newRow("COM5") << 5 << "/dev/ttyUSB0";
        QTest::newRow("COM12") << 12 << "/dev/ttyUSB7";
        QTest::newRow("COM13") << 13 << "/dev/ttyACM0";
        QTest::newRow("COM16") << 16 << "/dev/ttyACM3";
        QTest::newRow("COM0") << 0 << "";
        QTest::newRow("COM17") << 17 << "";
    }
    void defaults()
    {
        QFETCH(int, n);
        QFETCH(QString, device);
        QCOMPARE(PortMap().device(n), device);
    }

    void readsFileLines()
    {
        QByteArray text = "# adapters\r\n"
                          "COM3=/dev/ttyUSB0\r\n"
                          "  com5 = /dev/serial/by-id/usb-FTDI_FT232R-if00-port0  \n"
                          "COM17=/dev/ttyUSB9\n"
                          "COM6=\n"
                          "nonsense\n";
        QBuffer buf(&text);
        buf.open(QIODevice::ReadOnly);
        PortMap map;
        map.read(buf);
        QCOMPARE(map.device(3), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(map.device(5), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
        QCOMPARE(map.device(6), QStringLiteral("/dev/ttyUSB1")); // empty right side: default
        QCOMPARE(map.device(4), QStringLiteral("/dev/ttyS3"));
        QCOMPARE(map.device(17), QString());
    }

    void fromProgramFolder()
    {
        TestHome home;
        QCOMPARE(PortMap::fromProgramFolder().device(3), QStringLiteral("/dev/ttyS2"));
        QFile f(home.file(QStringLiteral("ports.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("COM3=/tmp/quira-com3\r\n");
        f.close();
        QCOMPARE(PortMap::fromProgramFolder().device(3), QStringLiteral("/tmp/quira-com3"));
    }

    // A pipe or a device named ports.conf is passed over at once.
    void fromProgramFolderNotRegular_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "link";
    }
    void fromProgramFolderNotRegular()
    {
        QFETCH(QString, kind);
        TestHome home;
        const QString path = home.file(QStringLiteral("ports.conf"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        QCOMPARE(PortMap::fromProgramFolder().device(3), QStringLiteral("/dev/ttyS2"));
    }
};

QTEST_GUILESS_MAIN(tst_PortMap)
#include "tst_PortMap.moc"
