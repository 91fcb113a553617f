/*
 * Checks LinuxSystemquelle, which gathers the facts of this system into a Systemangaben through
 * sammeln(). The object is built from up to three parts that the tests replace: a callable giving
 * the chosen port number, a callable giving the PortMap from port numbers to device paths, and the
 * device folder to scan. The tests run in a TestHome and build their own device folders of plain
 * files and symbolic links. The expected interfaces, port numbers, aliases and access rights
 * therefore follow from the files made here, not from the machine's real devices.
 */
#include "AlsNobody.h"
#include "LinuxSystemquelle.h"
#include "ProgramFolder.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <grp.h>
#include <unistd.h>

namespace {
// Creates an empty file at pfad, making any missing parent folders first, and then gives it
// exactly these rights. The rights are set after the file was written and closed, so a file with
// no rights at all can still be made. A failing QVERIFY returns from this helper only; the calling
// test goes on with the failure recorded.
void anlegen(const QString &pfad, QFileDevice::Permissions rechte)
{
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(f.setPermissions(rechte));
}

// Returns a pointer into a.schnittstellen to the first interface whose device path equals pfad, or
// nullptr if there is none. The pointer stays valid only as long as a does.
const Systemangaben::Schnittstelle *mit(const Systemangaben &a, const QString &pfad)
{
    for (const Systemangaben::Schnittstelle &s : a.schnittstellen)
        if (s.geraet == pfad)
            return &s;
    return nullptr;
}
} // namespace

// The facts of this system, with a device folder of the test's own: which devices are
// listed under which names, and whether the user may open them.
class tst_LinuxSystemquelle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemFacts();
    void withoutSerialDevices();
    void devices();
};

void tst_LinuxSystemquelle::systemFacts()
{
    TestHome home;
    // Only the chosen-port callable is given, and it returns port 3. The expected /dev/ttyS2 below
    // is the device the default port map gives that port.
    LinuxSystemquelle q([] { return 3; });
    const std::optional<Systemangaben> a = q.sammeln();
    QVERIFY(a);
    QCOMPARE(a->programm, QStringLiteral("Quira - 8"));
    QCOMPARE(a->version, QStringLiteral("17.2.0"));
    QCOMPARE(a->programmordner, ProgramFolder::path());
    QVERIFY(a->kernel.startsWith(QStringLiteral("Linux ")));
    QVERIFY(!a->architektur.isEmpty());
    QVERIFY(!a->betriebssystem.isEmpty());
    QCOMPARE(a->qtLaufzeit, QString::fromLatin1(qVersion()));
    QCOMPARE(a->qtErstellt, QStringLiteral(QT_VERSION_STR));
    QVERIFY(!a->benutzer.isEmpty());
    // The name of the process's effective group must be among the groups listed for the user.
    QVERIFY(a->gruppen.contains(QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name)));
    QCOMPARE(a->gewaehlterPort, 3);
    QCOMPARE(a->gewaehltesGeraet, QStringLiteral("/dev/ttyS2"));
}

void tst_LinuxSystemquelle::withoutSerialDevices()
{
    TestHome home;
    const QString dev = home.file(QStringLiteral("dev"));
    QDir().mkpath(dev);
    // A device file that is present but, as the empty list below requires, is not counted as a
    // serial interface.
    anlegen(dev + QStringLiteral("/tty0"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    PortMap map;
    // Every port from kFirst to kLast names a file that does not exist, so no port contributes a
    // device.
    for (int n = PortMap::kFirst; n <= PortMap::kLast; ++n)
        map.setDevice(n, dev + QStringLiteral("/fehlt%1").arg(n));
    LinuxSystemquelle q(
        {}, [map] { return map; }, dev);
    const std::optional<Systemangaben> a = q.sammeln();
    QVERIFY(a);
    QVERIFY(a->schnittstellen.isEmpty());
    QCOMPARE(a->gewaehlterPort, 0);
    QVERIFY(a->text().contains(QStringLiteral("Keine gefunden")));
}

void tst_LinuxSystemquelle::devices()
{
    // Root may open any device: the refused one is only refused to an ordinary user.
    ALS_NOBODY();
    TestHome home;
    const QString dev = home.file(QStringLiteral("dev"));
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::WriteGroup;
    anlegen(dev + QStringLiteral("/ttyUSB0"), rw);
    // This file has no rights at all, so the ordinary user this test runs as cannot open it.
    anlegen(dev + QStringLiteral("/ttyUSB1"), {});
    anlegen(dev + QStringLiteral("/ttyACM0"), rw);
    anlegen(dev + QStringLiteral("/ttyS0"), rw); // not a USB or ACM device, named by no port
    // This device lies outside the device folder. It is reached only through a by-id link and is
    // listed under its canonical path.
    anlegen(home.file(QStringLiteral("anderswo/ttyXR0")), rw);
    QDir().mkpath(dev + QStringLiteral("/serial/by-id"));
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"),
                        dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A1-if00-port0")));
    QVERIFY(QFile::link(home.file(QStringLiteral("anderswo/ttyXR0")),
                        dev + QStringLiteral("/serial/by-id/usb-Exar_XR21-if00")));
    // This link is dangling, and the expected list below leaves it out.
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB7"),
                        dev + QStringLiteral("/serial/by-id/usb-weg-if00")));

    PortMap map;
    for (int n = PortMap::kFirst; n <= PortMap::kLast; ++n)
        map.setDevice(n, dev + QStringLiteral("/fehlt%1").arg(n));
    map.setDevice(5, dev + QStringLiteral("/ttyUSB0"));
    map.setDevice(12, dev + QStringLiteral("/ttyUSB1"));
    // The chosen port is 12, which the map resolves to ttyUSB1.
    LinuxSystemquelle q([] { return 12; }, [map] { return map; }, dev);
    const std::optional<Systemangaben> a = q.sammeln();
    QVERIFY(a);
    QCOMPARE(a->gewaehltesGeraet, dev + QStringLiteral("/ttyUSB1"));

    // Ports first, in their order; then the devices no port names; each device once.
    QStringList geraete;
    for (const Systemangaben::Schnittstelle &s : a->schnittstellen)
        geraete << s.geraet;
    // First come the ports in order: ttyUSB0 (port 5), then ttyUSB1 (port 12). Then come the
    // devices with no port: ttyACM0, then ttyXR0. ttyS0 and the dangling link are absent.
    QCOMPARE(
        geraete,
        (QStringList{dev + QStringLiteral("/ttyUSB0"), dev + QStringLiteral("/ttyUSB1"),
                     dev + QStringLiteral("/ttyACM0"),
                     QFileInfo(home.file(QStringLiteral("anderswo/ttyXR0"))).canonicalFilePath()}));

    const auto *usb0 = mit(*a, dev + QStringLiteral("/ttyUSB0"));
    QCOMPARE(usb0->com, 5);
    QVERIFY(usb0->zugriff);
    QCOMPARE(usb0->aliase,
             QStringList{dev + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A1-if00-port0")});
    const QString eigeneGruppe = QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
    // The process created the test files, so their group is its effective group.
    QCOMPARE(usb0->gruppe, eigeneGruppe);
    // A device that no port names has com 0.
    QCOMPARE(mit(*a, dev + QStringLiteral("/ttyACM0"))->com, 0);
    QCOMPARE(a->schnittstellen.last().aliase,
             QStringList{dev + QStringLiteral("/serial/by-id/usb-Exar_XR21-if00")});

    const auto *usb1 = mit(*a, dev + QStringLiteral("/ttyUSB1"));
    QCOMPARE(usb1->com, 12);
    QVERIFY(!usb1->zugriff);
    // The user has the device's group already: the device's own rights refuse.
    QCOMPARE(usb1->mitglied, Systemangaben::Schnittstelle::Mitglied::Ja);
    QVERIFY(a->text().contains(QStringLiteral("trotz der Gruppe")));
}

QTEST_MAIN(tst_LinuxSystemquelle)
#include "tst_LinuxSystemquelle.moc"
