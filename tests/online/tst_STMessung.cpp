#include "Ablauf.h"
#include "AnzeigeStandIn.h"
#include "EscState.h"
#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "OnlineMessung.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "STMessung.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "ZeichnerStandIn.h"
#include "ZentraGaugeSTInstrument.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
QByteArray satz(char a, char b, int wert)
{
    return ZentraGaugeSTInstrument::statussatz(a, b, wert);
}

// n records of one kind.
QList<QByteArray> mal(int n, char a, char b, int wert)
{
    return QList<QByteArray>(n, satz(a, b, wert));
}

// The probe lifted: flags 0, value 0.
const QByteArray kAbgehoben = satz('0', '0', 0);

// The ST display against a simulated ZENTRA-GAUGE ST behind COM3; COM4 leads nowhere.
struct Umgebung {
    TestHome home;
    QTemporaryDir dir;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    ZeichnerStandIn zeichner;
    Messreihe reihe{z, shell, dialoge, clipboard, &zeichner};
    AnzeigeStandIn anzeige;
    MSComm link;
    InstrumentSimulator sim;
    ZentraGaugeSTInstrument *gauge = nullptr; // owned by sim
    OnlineMessung online{z, reihe, shell, dialoge, link, anzeige, &zeichner};
    STMessung st{z, reihe, shell, dialoge, link, anzeige, online};
    Ablauf ablauf{[this] { z.OnlineStop = true; }};

    Umgebung()
    {
        EscState::instance().reset();
        PortMap map;
        map.setDevice(3, dir.filePath(QStringLiteral("com3")));
        map.setDevice(4, dir.filePath(QStringLiteral("fehlt")));
        link.setPortMap(map);
        link.setCommPort(3);
    }
    ~Umgebung() { EscState::instance().reset(); }

    // The gauge with its probe lifted until a test plays records.
    bool simulator()
    {
        if (!sim.open(dir.filePath(QStringLiteral("com3"))))
            return false;
        auto g = std::make_unique<ZentraGaugeSTInstrument>();
        gauge = g.get();
        gauge->setBeschaeftigt(0);
        gauge->setStatussaetze({kAbgehoben});
        sim.setInstrument(std::move(g));
        return true;
    }
    std::function<bool()> laeuft()
    {
        return [this] { return anzeige.shown && st.laeuft() && sim.programConnected(); };
    }
    // Plays the records once, from the next tick on.
    std::function<void()> spielen(const QList<QByteArray> &saetze)
    {
        return [this, saetze] { gauge->setStatussaetze(saetze, false); };
    }
    // All played records are out and read.
    std::function<bool()> abgespielt()
    {
        return [this] {
            return gauge->statusAbgespielt() && sim.pendingBytes() == 0 &&
                   link.InBufferCount() == 0;
        };
    }
    std::function<void()> stopp()
    {
        return [this] { z.OnlineStop = true; };
    }
    // A run that plays the records, lets them settle and stops.
    void durchlauf(const QList<QByteArray> &saetze)
    {
        ablauf.dann(QStringLiteral("run"), laeuft(), spielen(saetze))
            .dann(QStringLiteral("played"), abgespielt(), [] {})
            .warten(300)
            .dann(
                QStringLiteral("stop"), [] { return true; }, stopp());
        starten();
    }
    void starten()
    {
        ablauf.start();
        st.mnuDisplay_Click();
        ablauf.stop();
    }
    QList<quint8> befehle() const { return gauge->befehle(); }
};
} // namespace

class tst_STMessung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void satzwert_data();
    void satzwert();
    void skalierung_data();
    void skalierung();

    void readings_data();
    void readings();
    void letterFlagsStillSetThePreviousValue();
    void countStopsAt255();
    void countLeftFromAnEarlierRun();
    void noGauge_data();
    void noGauge();
    void escWhileWaitingForTheLineFeed();
    void escInTheMiddleOfARecord();
    void recordThatNeverCompletes();
    void unplugDuringRun();
    void portCannotBeOpened();
    void settingsRefused_data();
    void settingsRefused();
    void saveQuestionBeforeRun();
};

void tst_STMessung::satzwert_data()
{
    QTest::addColumn<QByteArray>("feld"); // positions 31 to 37
    QTest::addColumn<QString>("wert");
    QTest::newRow("right-aligned") << QByteArray("   1234") << "1234";
    QTest::newRow("negative, decimal point") << QByteArray("  -12.5") << "12,5";
    QTest::newRow("no number") << QByteArray("  abc  ") << "0";
    QTest::newRow("number and rest") << QByteArray("87 µm") << "87";
}

void tst_STMessung::satzwert()
{
    QFETCH(QByteArray, feld);
    QFETCH(QString, wert);
    QByteArray s(40, 'x');
    s.replace(30, 7, feld.leftJustified(7, ' ', true));
    QCOMPARE(STMessung::Satzwert(s), wert);
}

void tst_STMessung::skalierung_data()
{
    QTest::addColumn<QString>("vorwert");
    QTest::addColumn<bool>("mm");
    QTest::addColumn<double>("wert");
    QTest::addColumn<QString>("anzeige");
    QTest::newRow("1234 µm") << "1234" << false << 123.0 << "123";
    QTest::newRow("1234 mm") << "1234" << true << 12.34 << "12.34";
    QTest::newRow("87 µm") << "87" << false << 8.7 << "8.7";
    QTest::newRow("5 mm") << "5" << true << 0.05 << "0.05";
    QTest::newRow("2515 µm: half to even") << "2515" << false << 252.0 << "252";
    QTest::newRow("2525 µm: half to even") << "2525" << false << 252.0 << "252";
    QTest::newRow("999,6 µm rounds to 1000") << "999,6" << false << 100.0 << "100";
    QTest::newRow("12,5 µm rounds to 12") << "12,5" << false << 1.2 << "1.2";
    QTest::newRow("1234567 mm") << "1234567" << true << 12345.67 << "12345.67";
}

void tst_STMessung::skalierung()
{
    QFETCH(QString, vorwert);
    QFETCH(bool, mm);
    QFETCH(double, wert);
    QFETCH(QString, anzeige);
    const double w = STMessung::skaliert(vorwert, mm);
    QCOMPARE(w, wert);
    QCOMPARE(STMessung::Anzeigetext(w), anzeige);
}

void tst_STMessung::readings_data()
{
    QTest::addColumn<bool>("mm"); // the answer to the probe question
    QTest::addColumn<QList<QByteArray>>("saetze");
    QTest::addColumn<QStringList>("eintraege");
    QTest::addColumn<QStringList>("anzeigen");

    QTest::newRow("1234 flag B six times")
        << false << mal(6, '0', '1', 1234) << QStringList{"1: 123 µm"} << QStringList{"123"};
    QTest::newRow("1234 flag B five times")
        << false << mal(5, '0', '1', 1234) << QStringList{} << QStringList{};
    QTest::newRow("mm mode") << true << mal(6, '0', '1', 1234) << QStringList{"1: 12,34 mm"}
                             << QStringList{"12.34"};
    QTest::newRow("87 flag A") << false << mal(6, '1', '0', 87) << QStringList{"1: 8,7 µm"}
                               << QStringList{"8.7"};
    QTest::newRow("flag A mm mode")
        << true << mal(6, '1', '1', 1234) << QStringList{"1: 12,34 mm"} << QStringList{"12.34"};
    // The probe held on: the value is taken once.
    QTest::newRow("held on") << false << mal(12, '0', '1', 1234) << QStringList{"1: 123 µm"}
                             << QStringList{"123"};
    QTest::newRow("both flags 0 re-arm")
        << false << mal(6, '0', '1', 1234) + QList<QByteArray>{kAbgehoben} + mal(6, '0', '1', 2518)
        << QStringList{"1: 123 µm", "2: 252 µm"} << QStringList{"123", "252"};
    QTest::newRow("the same value again after lifting")
        << false << mal(6, '0', '1', 1234) + QList<QByteArray>{kAbgehoben} + mal(6, '0', '1', 1234)
        << QStringList{"1: 123 µm", "2: 123 µm"} << QStringList{"123", "123"};
    QTest::newRow("letter flags add nothing")
        << false << mal(8, 'x', 'y', 1234) << QStringList{} << QStringList{};
    // Letters are no lifted probe.
    QTest::newRow("letter flags do not re-arm")
        << false << mal(6, '0', '1', 1234) + mal(1, 'a', 'b', 0) + mal(6, '0', '1', 1234)
        << QStringList{"1: 123 µm"} << QStringList{"123"};
    // The value drifts while the flag stays: nothing more for the same placement.
    QTest::newRow("drift after the reading")
        << false
        << mal(6, '0', '1', 1234) + QList<QByteArray>{satz('0', '1', 1240), satz('0', '1', 1250)}
        << QStringList{"1: 123 µm"} << QStringList{"123"};
    // Two repetitions, a different value, then four more of it: the count goes on (a value
    // that changes is no lifted probe) and takes the new value at its fifth repetition.
    QTest::newRow("count goes on over a change")
        << false << mal(3, '0', '1', 1234) + mal(4, '0', '1', 1240) << QStringList{"1: 124 µm"}
        << QStringList{"124"};
}

// Records played while the display runs: the entries and the window's values; the value
// list, the clipboard and the end as in every online run.
void tst_STMessung::readings()
{
    QFETCH(bool, mm);
    QFETCH(QList<QByteArray>, saetze);
    QFETCH(QStringList, eintraege);
    QFETCH(QStringList, anzeigen);
    Umgebung u;
    QVERIFY(u.simulator());
    u.dialoge.answers.enqueue(mm ? DialogService::Answer::Yes : DialogService::Answer::No);
    u.dialoge.answers.enqueue(DialogService::Answer::No); // the save question
    int thema = 0;
    bool gesperrt = false, online = false;
    u.ablauf.dann(QStringLiteral("help topic"), u.laeuft(), [&] {
        thema = u.anzeige.thema;
        gesperrt = u.shell.locked;
        online = u.z.OnlineAktiv;
    });
    u.durchlauf(saetze);

    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, eintraege);
    QCOMPARE(u.anzeige.werte, anzeigen);
    QCOMPARE(thema, 240);
    QVERIFY(gesperrt);
    QVERIFY(online);
    // The probe question first.
    QVERIFY(!u.dialoge.calls.isEmpty());
    const auto &frage = u.dialoge.calls.first();
    QCOMPARE(frage.text, QStringLiteral("Ist am ZENTRA-GAUGE Gerät die P-22 Sonde angeschlossen?"));
    QCOMPARE(frage.title, QStringLiteral("MESSONDE"));
    QCOMPARE(frage.icon, DialogService::Icon::Question);
    QCOMPARE(frage.buttons, DialogService::Buttons::YesNo);
    // The save question only when readings were taken.
    QStringList fragen{frage.text};
    if (!eintraege.isEmpty()) {
        fragen << QStringLiteral("Möchten Sie Ihre Messwerte speichern ?");
        QCOMPARE(u.anzeige.einheit, mm ? QStringLiteral("mm") : QStringLiteral("µm"));
        QVERIFY(u.clipboard.content.endsWith(eintraege.join(QStringLiteral("\r\n")) +
                                             QStringLiteral("\r\n\r\n\r\n")));
    }
    QCOMPARE(u.dialoge.messages(), fragen);
    QCOMPARE(u.z.Ungespeichert, !eintraege.isEmpty());
    // The end: command 42 after 41, port closed, menus free, the online state undone.
    QCOMPARE(u.befehle(), (QList<quint8>{41, 42}));
    QTRY_VERIFY_WITH_TIMEOUT(!u.gauge->sendetStatus(), 10000);
    QVERIFY(!u.link.PortOpen());
    QCOMPARE(u.link.InputMode(), MSComm::InputModeKind::Text);
    QVERIFY(!u.link.DTREnable() && !u.link.RTSEnable());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QCOMPARE(u.anzeige.thema, 230);
    QVERIFY(!u.z.OnlineAktiv);
    QVERIFY(u.z.Einheit.isEmpty());
    QVERIFY(u.st.ST_Vorwert.isEmpty());
    // The probe's unit stays in force.
    QCOMPARE(u.z.EinheitMM, mm);
    QVERIFY(u.sim.waitForProgramConnected(false, 10000));
}

// A record whose flags are letters adds nothing, yet its value becomes the previous value:
// five of them and one with flag B make the fifth repetition.
void tst_STMessung::letterFlagsStillSetThePreviousValue()
{
    Umgebung u;
    u.z.Einheit = QStringLiteral("µm");
    u.online.laufBeginnen(STMessung::kHilfethema);
    u.st.satzVerarbeiten(satz('x', '1', 1234));
    QCOMPARE(u.st.ST_Vorwert, QStringLiteral("1234"));
    for (int i = 0; i < 4; ++i)
        u.st.satzVerarbeiten(satz('x', '1', 1234));
    QVERIFY(u.z.stat1Mess.isEmpty());
    QCOMPARE(u.st.ST_Gleich, quint8(4));
    u.st.satzVerarbeiten(satz('0', '1', 1234));
    QCOMPARE(u.z.stat1Mess, QStringList{"1: 123 µm"});
}

// The probe held on for a long time: the count does not start over, so the placement is not
// taken a second time.
void tst_STMessung::countStopsAt255()
{
    Umgebung u;
    u.z.Einheit = QStringLiteral("µm");
    u.online.laufBeginnen(STMessung::kHilfethema);
    for (int i = 0; i < 300; ++i)
        u.st.satzVerarbeiten(satz('0', '1', 1234));
    QCOMPARE(u.z.stat1Mess, QStringList{"1: 123 µm"});
    QCOMPARE(u.st.ST_Gleich, quint8(255));
    u.st.satzVerarbeiten(kAbgehoben);
    QCOMPARE(u.st.ST_Gleich, quint8(0));
}

// The probe stays on the surface from one run to the next: each run takes the value once,
// however far the last run had counted.
void tst_STMessung::countLeftFromAnEarlierRun()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.gauge->setStatussaetze({satz('0', '1', 1234)});
    for (int lauf = 1; lauf <= 2; ++lauf) {
        if (lauf == 2)
            u.dialoge.answers.enqueue(DialogService::Answer::No); // the series of run 1
        u.dialoge.answers.enqueue(DialogService::Answer::No);
        u.dialoge.answers.enqueue(DialogService::Answer::No);
        int bis = 0;
        u.ablauf
            .dann(QStringLiteral("run"), u.laeuft(), [&] { bis = u.gauge->statusGesendet() + 10; })
            .dann(
                QStringLiteral("ten records"),
                [&] { return u.gauge->statusGesendet() >= bis && u.link.InBufferCount() == 0; },
                [] {})
            .warten(200)
            .dann(
                QStringLiteral("stop"), [] { return true; }, u.stopp());
        u.starten();
        QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
        QCOMPARE(u.z.stat1Mess, QStringList{"1: 123 µm"});
        QVERIFY(u.st.ST_Gleich > STMessung::kWiederholungen);
    }
}

void tst_STMessung::noGauge_data()
{
    QTest::addColumn<bool>("mitReihe");
    QTest::newRow("empty list") << false;
    QTest::newRow("list with entries") << true;
}

// A gauge switched off: the message, then the normal end (command 42, port closed, menus
// free); the save question only when the list holds entries, which stay as they were.
void tst_STMessung::noGauge()
{
    QFETCH(bool, mitReihe);
    Umgebung u;
    QVERIFY(u.simulator());
    u.gauge->setEingeschaltet(false);
    if (mitReihe) {
        u.z.Datenpuffer = QStringLiteral("1: 5 µm\r\n2: 6 µm\r\n");
        u.reihe.Auswerten();
    }
    u.dialoge.answers.enqueue(DialogService::Answer::Ok);
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    u.starten();

    QStringList erwartet{
        QStringLiteral("Kein ZENTRA-GAUGE ST angeschlossen oder Gerät nicht eingeschaltet!")};
    if (mitReihe)
        erwartet << QStringLiteral("Möchten Sie Ihre Messwerte speichern ?");
    QCOMPARE(u.dialoge.messages(), erwartet);
    QCOMPARE(u.dialoge.calls.first().title, QStringLiteral("GERÄTEFEHLER"));
    QCOMPARE(u.dialoge.calls.first().icon, DialogService::Icon::Exclamation);
    QCOMPARE(u.dialoge.calls.first().buttons, DialogService::Buttons::Ok);
    QCOMPARE(u.z.stat1Mess.size(), mitReihe ? 2 : 0);
    // The simulator's thread may still be reading the last command when the run returns.
    QVERIFY(u.sim.waitForProgramConnected(false, 10000));
    QVERIFY(u.sim.received().startsWith("T)"));
    QVERIFY(u.sim.received().endsWith("T*"));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QCOMPARE(u.anzeige.thema, 230);
    QVERIFY(!u.st.laeuft());
}

// Esc while the display waits for the next record: the gauge gets command 42, the port
// closes.
void tst_STMessung::escWhileWaitingForTheLineFeed()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.spielen({}))
        .warten(300)
        .dann(
            QStringLiteral("esc"), [] { return true; },
            [] {
                EscState::instance().press();
                EscState::instance().release();
            });
    u.starten();
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(!u.st.laeuft());
    QCOMPARE(u.befehle(), (QList<quint8>{41, 42}));
    QVERIFY(!u.gauge->sendetStatus());
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QCOMPARE(u.dialoge.messages().size(), 1); // the probe question, no save question
}

// Esc while a record has begun and its rest does not come: the wait ends on it.
void tst_STMessung::escInTheMiddleOfARecord()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf
        .dann(QStringLiteral("run"), u.laeuft(),
              [&] {
                  u.gauge->setStatussaetze({}, false);
                  u.sim.send('\n' + satz('0', '1', 1234).left(20), 300);
              })
        .dann(
            QStringLiteral("half a record"),
            [&] { return u.sim.pendingBytes() == 0 && u.link.InBufferCount() == 20; },
            [] { EscState::instance().press(); })
        .dann(
            QStringLiteral("release"), [] { return true; }, [] { EscState::instance().release(); });
    u.starten();
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.befehle(), (QList<quint8>{41, 42}));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
}

// The gauge stops in the middle of a record and sends whole ones later: the rest of the
// broken record is given up after the time limit, and the later records count from their
// own line feeds.
void tst_STMessung::recordThatNeverCompletes()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.st.setSatzGrenze(300);
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    QByteArray spaeter;
    for (const QByteArray &s : mal(6, '0', '1', 1234))
        spaeter += '\n' + s;
    u.ablauf
        .dann(QStringLiteral("run"), u.laeuft(),
              [&] {
                  u.gauge->setStatussaetze({}, false);
                  u.sim.send('\n' + satz('0', '1', 1234).left(20), 200);
                  u.sim.send(spaeter, 1200);
              })
        .dann(
            QStringLiteral("sent"),
            [&] { return u.sim.pendingBytes() == 0 && u.link.InBufferCount() == 0; }, [] {})
        .warten(300)
        .dann(
            QStringLiteral("stop"), [] { return true; }, u.stopp());
    u.starten();
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, QStringList{"1: 123 µm"});
}

// The adapter goes in the middle of a run: the run ends as by Esc, the reading stays, a
// message says why, and the save question follows.
void tst_STMessung::unplugDuringRun()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    u.dialoge.answers.enqueue(DialogService::Answer::Ok);
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.spielen(mal(6, '0', '1', 1234)))
        .dann(
            QStringLiteral("reading"), [&] { return u.z.stat1Mess.size() == 1; },
            [&] { u.sim.vanish(); });
    u.starten();
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, QStringList{"1: 123 µm"});
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 3);
    QVERIFY2(m.at(1).contains(QStringLiteral("COM3")) &&
                 m.at(1).contains(QStringLiteral("unterbrochen")),
             qPrintable(m.at(1)));
    QCOMPARE(m.at(2), QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QVERIFY(!u.z.OnlineAktiv);
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(!u.st.laeuft());
}

// A port that does not open: its device and the cause, nothing starts.
void tst_STMessung::portCannotBeOpened()
{
    Umgebung u;
    QVERIFY(u.link.setCommPort(4));
    u.st.mnuDisplay_Click();
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().contains(QStringLiteral("COM4")) &&
                 m.first().contains(u.link.deviceName()) &&
                 m.first().contains(QStringLiteral("nicht vorhanden")),
             qPrintable(m.first()));
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QVERIFY(!u.st.laeuft());
    QVERIFY(!u.link.PortOpen());
}

void tst_STMessung::settingsRefused_data()
{
    QTest::addColumn<QString>("teil");
    QTest::newRow("baud rate") << "Baudrate";
    QTest::newRow("stop bits") << "Stoppbits";
}

// A port that does not take "9600,n,8,1" (an adapter without that baud rate): a message
// names the port and what it refused, the gauge gets no command, nothing runs.
void tst_STMessung::settingsRefused()
{
    QFETCH(QString, teil);
    Umgebung u;
    QVERIFY(u.simulator());
    u.link.setVerweigert({teil});
    u.st.mnuDisplay_Click();
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().contains(QStringLiteral("COM3")) &&
                 m.first().contains(QStringLiteral("„9600,n,8,1“")) && m.first().contains(teil) &&
                 m.first().contains(QStringLiteral("nicht gestartet")),
             qPrintable(m.first()));
    QVERIFY(u.sim.received().isEmpty());
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QVERIFY(!u.st.laeuft());
    QVERIFY(!u.z.OnlineAktiv);
}

// An unsaved series: the save question before anything else; a cancelled save starts
// nothing and leaves the gauge alone.
void tst_STMessung::saveQuestionBeforeRun()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.z.Datenpuffer = QStringLiteral("1: 5 µm\r\n2: 6 µm\r\n");
    u.reihe.Auswerten();
    u.z.Ungespeichert = true;
    u.dialoge.answers.enqueue(DialogService::Answer::Yes); // the save dialog is cancelled
    u.st.mnuDisplay_Click();
    QCOMPARE(u.dialoge.messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QCOMPARE(u.dialoge.calls.last().kind, QStringLiteral("save"));
    QVERIFY(u.sim.received().isEmpty());
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QCOMPARE(u.z.stat1Mess.size(), 2);
    QVERIFY(u.z.Ungespeichert);
}

QTEST_GUILESS_MAIN(tst_STMessung)
#include "tst_STMessung.moc"
