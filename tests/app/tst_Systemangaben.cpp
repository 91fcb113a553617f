/*
 * Checks the text that Systemangaben::text() builds from its fields: a heading, label and value
 * lines whose values start in one column, a section listing serial interfaces with their access
 * state, and hints on what to do about group membership. grund() fills the shared facts, geraet()
 * builds one interface, and zeileMit() picks out one line so a test can check how it starts or
 * ends. Each test copies grund(), changes only the fields it is about and renders text() again.
 */
#include "Systemangaben.h"

#include <QTest>

namespace {
// Has no interfaces and no chosen port, so withoutSerialDevices uses it unchanged; qtLaufzeit and
// qtErstellt are equal, so the Qt line shows a single version.
Systemangaben grund()
{
    Systemangaben a;
    a.programm = QStringLiteral("Quira - 8");
    a.version = QStringLiteral("17.2.0");
    a.programmordner = QStringLiteral("/home/anna/.local/share/quira8");
    a.betriebssystem = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    a.kernel = QStringLiteral("Linux 6.1.0-25-amd64");
    a.architektur = QStringLiteral("x86_64");
    a.qtLaufzeit = a.qtErstellt = QStringLiteral("6.4.2");
    a.benutzer = QStringLiteral("anna");
    a.gruppen = {QStringLiteral("anna"), QStringLiteral("plugdev")};
    return a;
}

// The group is always "dialout"; mitglied defaults to Nein, and only the group hint tests pass
// another value.
Systemangaben::Schnittstelle geraet(
    int com, const QString &pfad, bool zugriff,
    Systemangaben::Schnittstelle::Mitglied mitglied = Systemangaben::Schnittstelle::Mitglied::Nein)
{
    Systemangaben::Schnittstelle s;
    s.com = com;
    s.geraet = pfad;
    s.zugriff = zugriff;
    s.gruppe = QStringLiteral("dialout");
    s.mitglied = mitglied;
    return s;
}

// The line of the text that names a device.
QString zeileMit(const QString &text, const QString &was)
{
    // Only the first match is returned, so the searched text must occur in just one line of the
    // output.
    for (const QString &z : text.split(QLatin1Char('\n')))
        if (z.contains(was))
            return z;
    // With no match the result is empty, so the startsWith or endsWith check that follows fails.
    return QString();
}
} // namespace

// The system information as text: what support asks first, and what to do about a device
// the user may not open.
class tst_Systemangaben : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void facts();
    void withoutSerialDevices();
    void devicesAndAccess();
    void groupHints_data();
    void groupHints();
    void deviceWithoutComName();
};

void tst_Systemangaben::facts()
{
    Systemangaben a = grund();
    // Port 5 with its device path must come out as "COM5 (/dev/ttyUSB0)".
    a.gewaehlterPort = 5;
    a.gewaehltesGeraet = QStringLiteral("/dev/ttyUSB0");
    const QString t = a.text();
    QVERIFY(t.startsWith(QStringLiteral("Quira - 8 – System-Informationen\n")));
    QVERIFY(zeileMit(t, QStringLiteral("Programm:"))
                .endsWith(QStringLiteral("Quira - 8, Version 17.2.0")));
    QVERIFY(zeileMit(t, QStringLiteral("Programmordner:")).endsWith(a.programmordner));
    QVERIFY(zeileMit(t, QStringLiteral("Betriebssystem:")).endsWith(a.betriebssystem));
    QVERIFY(zeileMit(t, QStringLiteral("Kernel:"))
                .endsWith(QStringLiteral("Linux 6.1.0-25-amd64 (x86_64)")));
    QVERIFY(zeileMit(t, QStringLiteral("Qt:")).endsWith(QStringLiteral(" 6.4.2")));
    QVERIFY(zeileMit(t, QStringLiteral("Gruppen:")).endsWith(QStringLiteral("anna, plugdev")));
    QVERIFY(zeileMit(t, QStringLiteral("Gewählter Anschluss:"))
                .endsWith(QStringLiteral("COM5 (/dev/ttyUSB0)")));
    // The values start in one column.
    const int spalte = zeileMit(t, QStringLiteral("Kernel:")).indexOf(QStringLiteral("Linux"));
    // The user name must start in the same column as the kernel value, which proves that the
    // labels are padded to one width.
    QCOMPARE(zeileMit(t, QStringLiteral("Benutzer:")).indexOf(QStringLiteral("anna")), spalte);
    // The longest label too stands apart from its value.
    QCOMPARE(zeileMit(t, QStringLiteral("Gewählter Anschluss:")).indexOf(QStringLiteral("COM5")),
             spalte);
    // The character before the value must be a space, so even the longest label, "Gewählter
    // Anschluss:", is not run into its value.
    QCOMPARE(zeileMit(t, QStringLiteral("Gewählter Anschluss:")).at(spalte - 1), QLatin1Char(' '));
    // Once the build version differs from the runtime version, the Qt line adds it in brackets.
    a.qtErstellt = QStringLiteral("6.4.0");
    QVERIFY(zeileMit(a.text(), QStringLiteral("Qt:"))
                .endsWith(QStringLiteral("6.4.2 (erstellt mit 6.4.0)")));
}

void tst_Systemangaben::withoutSerialDevices()
{
    const QString t = grund().text();
    QVERIFY(t.contains(QStringLiteral("Serielle Schnittstellen\nKeine gefunden. Ist das Gerät "
                                      "oder der USB-Seriell-Adapter eingesteckt?\n")));
    QVERIFY(zeileMit(t, QStringLiteral("Gewählter Anschluss:"))
                .endsWith(QStringLiteral("noch keiner")));
    // With nothing to map, the text must not mention ports.conf at all.
    QVERIFY(!t.contains(QStringLiteral("ports.conf")));
}

void tst_Systemangaben::devicesAndAccess()
{
    Systemangaben a = grund();
    Systemangaben::Schnittstelle usb = geraet(5, QStringLiteral("/dev/ttyUSB0"), true);
    // An alias is expected on a line of its own that starts with "auch:".
    usb.aliase << QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    // One interface without access and one with access, so both "nein" and "ja" must appear.
    a.schnittstellen = {geraet(1, QStringLiteral("/dev/ttyS0"), false), usb};
    const QString t = a.text();
    QVERIFY(!t.contains(QStringLiteral("Keine gefunden")));
    const QString s0 = zeileMit(t, QStringLiteral("/dev/ttyS0"));
    // The COM name is followed by two spaces and then the device path.
    QVERIFY(s0.startsWith(QStringLiteral("COM1  /dev/ttyS0")));
    QVERIFY(s0.contains(QStringLiteral("Zugriff: nein")));
    const QString u0 = zeileMit(t, QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(u0.startsWith(QStringLiteral("COM5  /dev/ttyUSB0")));
    QVERIFY(u0.endsWith(QStringLiteral("Zugriff: ja")));
    // The alias line is the only line that contains "by-id".
    QCOMPARE(zeileMit(t, QStringLiteral("by-id")).trimmed(),
             QStringLiteral("auch: /dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
    // The access column lines up.
    QCOMPARE(s0.indexOf(QStringLiteral("Zugriff")), u0.indexOf(QStringLiteral("Zugriff")));
}

// The Mitglied value is stored as an int and cast back in groupHints; each row gives the hint that
// the device line must end with.
void tst_Systemangaben::groupHints_data()
{
    using M = Systemangaben::Schnittstelle::Mitglied;
    QTest::addColumn<int>("mitglied");
    QTest::addColumn<QString>("hinweis");
    QTest::newRow("not in the group")
        << int(M::Nein)
        << QStringLiteral("Zugriff: nein – Gruppe „dialout“ fehlt: sudo usermod -aG dialout anna, "
                          "danach neu anmelden");
    QTest::newRow("entered, not yet logged in again")
        << int(M::Eingetragen)
        << QStringLiteral("Zugriff: nein – in der Gruppe „dialout“ eingetragen, wirksam erst nach "
                          "neuer Anmeldung");
    QTest::newRow("in the group, device refuses")
        << int(M::Ja)
        << QStringLiteral("Zugriff: nein – trotz der Gruppe „dialout“; die Rechte des Geräts "
                          "erlauben kein Lesen und Schreiben");
}

void tst_Systemangaben::groupHints()
{
    QFETCH(int, mitglied);
    QFETCH(QString, hinweis);
    Systemangaben a = grund();
    // A single interface at COM13 without access, so the line that contains ttyACM0 carries the
    // hint.
    a.schnittstellen = {geraet(13, QStringLiteral("/dev/ttyACM0"), false,
                               Systemangaben::Schnittstelle::Mitglied(mitglied))};
    QVERIFY(zeileMit(a.text(), QStringLiteral("ttyACM0")).endsWith(hinweis));
}

// A com value of 0 means the device has no COM name.
void tst_Systemangaben::deviceWithoutComName()
{
    Systemangaben a = grund();
    a.schnittstellen = {geraet(0, QStringLiteral("/dev/ttyUSB9"), true)};
    const QString t = a.text();
    // The dash and five spaces take the six characters that "COM1" and two spaces take, so the
    // path still lines up with the named devices.
    QVERIFY(
        zeileMit(t, QStringLiteral("ttyUSB9")).startsWith(QStringLiteral("–     /dev/ttyUSB9")));
    // A device without a COM name also gets a hint to map it, with COM3 as the example.
    QVERIFY(t.contains(QStringLiteral("einem freien COM-Port zuordnen, z. B. COM3=/dev/ttyUSB9")));
}

QTEST_MAIN(tst_Systemangaben)
#include "tst_Systemangaben.moc"
