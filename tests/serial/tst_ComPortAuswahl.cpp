#include "ComPortAuswahl.h"
#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "PortMap.h"
#include "Programmzustand.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {
PortMap mapInto(const QString &dir)
{
    PortMap map;
    for (int n = PortMap::kFirst; n <= PortMap::kLast; ++n)
        map.setDevice(n, dir + QStringLiteral("/com%1").arg(n));
    return map;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_ComPortAuswahl : public QObject {
    Q_OBJECT
private:
    struct Fixture {
        TestHome home;
        Programmzustand z;
        MSComm link;
        ScriptedDialogService dialogs;
        QStringList captions;
        ComPortAuswahl auswahl{z, link, dialogs, [this](const QString &c) { captions << c; }};
        Fixture() { link.setPortMap(mapInto(home.path())); }
    };

private Q_SLOTS:
    void readPortNumber_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("port"); // -1: unusable
        QTest::newRow("plain") << QByteArray("3\r\n") << 3;
        QTest::newRow("leading blank") << QByteArray(" 4\r\n") << 4;
        QTest::newRow("trailing letters") << QByteArray("4abc\r\n") << 4;
        QTest::newRow("only first line") << QByteArray("12\r\n7\r\n") << 12;
        QTest::newRow("no line end") << QByteArray("9") << 9;
        QTest::newRow("half to even down") << QByteArray("2.5\r\n") << 2;
        QTest::newRow("half to even up") << QByteArray("3.5\r\n") << 4;
        QTest::newRow("fraction") << QByteArray("6.7\r\n") << 7;
        QTest::newRow("decimal comma") << QByteArray("4,5\r\n") << 4;
        QTest::newRow("letters only read as 0") << QByteArray("COM3\r\n") << 0;
        QTest::newRow("255") << QByteArray("255\r\n") << 255;
        QTest::newRow("256") << QByteArray("256\r\n") << -1;
        QTest::newRow("negative") << QByteArray("-3\r\n") << -1;
        QTest::newRow("empty file") << QByteArray() << -1;
    }
    void readPortNumber()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, port);
        QBuffer buf(&file);
        buf.open(QIODevice::ReadOnly);
        const auto n = ComPortAuswahl::readPortNumber(buf);
        QCOMPARE(n.value_or(-1), port);
    }

    void caption()
    {
        QCOMPARE(ComPortAuswahl::caption(3),
                 QStringLiteral(" QUIRA-8 Version 17.2.0 / Gerät angeschlossen an COM3"));
    }

    void leseComPortFromFile()
    {
        Fixture f;
        writeFile(f.home.file(QStringLiteral("Port.txt")), " 4abc\r\n");
        f.auswahl.Lese_ComPort();
        QCOMPARE(f.z.ComPortNr, qint16(4));
        QCOMPARE(f.link.CommPort(), 4);
        QCOMPARE(f.captions, QStringList{ComPortAuswahl::caption(4)});
        QVERIFY(f.dialogs.calls.isEmpty());
        QCOMPARE(f.auswahl.PortFilePath, f.home.file(QStringLiteral("Port.txt")));
    }

    // A port number the link does not take (0, 17..255) counts as unusable.
    void leseComPortUnusable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("0") << QByteArray("0\r\n") << true;
        QTest::newRow("17") << QByteArray("17\r\n") << true;
        QTest::newRow("300") << QByteArray("300\r\n") << true;
    }
    void leseComPortUnusable()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        Fixture f;
        if (exists)
            writeFile(f.home.file(QStringLiteral("Port.txt")), content);
        f.dialogs.files.enqueue(QString()); // cancelled
        f.auswahl.Lese_ComPort();
        QCOMPARE(f.dialogs.calls.size(), 2);
        QCOMPARE(f.dialogs.calls[0].kind, QStringLiteral("open"));
        QCOMPARE(f.dialogs.calls[0].file.filter, QStringLiteral("Port File (*.txt)"));
        QCOMPARE(f.dialogs.calls[1].kind, QStringLiteral("message"));
        QVERIFY(f.dialogs.calls[1].text.contains(QStringLiteral("Portdatei")));
        QCOMPARE(f.z.ComPortNr, qint16(0));
        QVERIFY(f.captions.isEmpty()); // the design-time caption stays
    }

    // A pipe or a device named Port.txt neither blocks the start nor fills the memory.
    void leseComPortNotRegular_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to /dev/zero") << "link";
    }
    void leseComPortNotRegular()
    {
        QFETCH(QString, kind);
        Fixture f;
        const QString path = f.home.file(QStringLiteral("Port.txt"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        f.dialogs.files.enqueue(path); // the same again in the dialog
        f.auswahl.Lese_ComPort();
        QCOMPARE(f.dialogs.calls.size(), 2);
        QCOMPARE(f.dialogs.calls[0].kind, QStringLiteral("open"));
        QVERIFY(f.dialogs.calls[1].text.contains(QStringLiteral("Portdatei")));
        QCOMPARE(f.z.ComPortNr, qint16(0));
    }

    void fallbackDialogGivesThePort()
    {
        Fixture f;
        const QString other = f.home.file(QStringLiteral("anderer.txt"));
        writeFile(other, "7\r\n");
        f.dialogs.files.enqueue(other);
        f.auswahl.Lese_ComPort();
        QCOMPARE(f.z.ComPortNr, qint16(7));
        QCOMPARE(f.link.CommPort(), 7);
        QCOMPARE(f.auswahl.PortFilePath, other);
        QVERIFY(f.captions.isEmpty());
        QCOMPARE(f.dialogs.messages(), QStringList());
    }

    void unusableFallbackKeepsThePort()
    {
        Fixture f;
        f.z.ComPortNr = 5;
        QVERIFY(f.link.setCommPort(5));
        const QString other = f.home.file(QStringLiteral("leer.txt"));
        writeFile(other, "");
        f.dialogs.files.enqueue(other);
        f.auswahl.Lese_ComPort();
        QCOMPARE(f.z.ComPortNr, qint16(5));
        QCOMPARE(f.link.CommPort(), 5);
        QCOMPARE(f.auswahl.PortFilePath, other); // the chosen file, usable or not
        QCOMPARE(f.dialogs.messages().size(), 1);
        QVERIFY(f.dialogs.messages().first().contains(QStringLiteral("COM5")));
    }

    void speichereComPort()
    {
        Fixture f;
        f.z.ComPortNr = 12;
        f.auswahl.Speichere_ComPort();
        QCOMPARE(TestHome::readFile(f.home.file(QStringLiteral("Port.txt"))), QByteArray("12\r\n"));
        QCOMPARE(f.captions.last(), ComPortAuswahl::caption(12));
        f.z.ComPortNr = 3; // replaces the whole file
        f.auswahl.Speichere_ComPort();
        QCOMPARE(TestHome::readFile(f.home.file(QStringLiteral("Port.txt"))), QByteArray("3\r\n"));
    }

    void testeComPort()
    {
        Fixture f;
        InstrumentSimulator sim;
        QVERIFY(sim.open(f.home.file(QStringLiteral("com3"))));
        QVERIFY(f.auswahl.Teste_ComPort(3));
        QCOMPARE(f.link.CommPort(), 3);
        QVERIFY(!f.link.PortOpen());
        QVERIFY(!f.auswahl.Teste_ComPort(4));
        QCOMPARE(f.auswahl.probe(4), ComPortAuswahl::Probe::Missing);
        QVERIFY(!f.auswahl.Teste_ComPort(17));
    }

    void firstStartPortFile()
    {
        Fixture f;
        const PortMap map = mapInto(f.home.path());
        QCOMPARE(ComPortAuswahl::firstPresentPort(map), 1); // nothing present
        InstrumentSimulator sim;
        QVERIFY(sim.open(f.home.file(QStringLiteral("com6"))));
        QVERIFY(ComPortAuswahl::createPortFileIfMissing(map));
        QCOMPARE(TestHome::readFile(f.home.file(QStringLiteral("Port.txt"))), QByteArray("6\r\n"));
        writeFile(f.home.file(QStringLiteral("Port.txt")), "2\r\n");
        QVERIFY(!ComPortAuswahl::createPortFileIfMissing(map)); // an existing file stays
        QCOMPARE(TestHome::readFile(f.home.file(QStringLiteral("Port.txt"))), QByteArray("2\r\n"));
    }

    void portFileOnlyForANewFolder()
    {
        Fixture f;
        const PortMap map = mapInto(f.home.path());
        writeFile(f.home.file(QStringLiteral("mes/serie.mes")), "x");
        QVERIFY(!ComPortAuswahl::createPortFileForNewFolder(map)); // a used folder
        QVERIFY(!QFile::exists(f.home.file(QStringLiteral("Port.txt"))));
        QVERIFY(QFile::remove(f.home.file(QStringLiteral("mes/serie.mes"))));
        // A port map placed beforehand does not make the folder a used one.
        writeFile(f.home.file(QStringLiteral("ports.conf")), "COM6=/dev/ttyUSB3\r\n");
        QVERIFY(ComPortAuswahl::createPortFileForNewFolder(map));
        QCOMPARE(TestHome::readFile(f.home.file(QStringLiteral("Port.txt"))), QByteArray("1\r\n"));
        f.auswahl.Lese_ComPort(); // no fallback dialog on the first start
        QVERIFY(f.dialogs.calls.isEmpty());
        QCOMPARE(f.z.ComPortNr, qint16(1));
    }
};

QTEST_GUILESS_MAIN(tst_ComPortAuswahl)
#include "tst_ComPortAuswahl.moc"
