#include "Importrahmen.h"
#include "TransferStrecke.h"
#include "Win1252.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
using Ende = Importrahmen::Ende;

struct Umgebung : TransferStrecke {
    Importrahmen rahmen{z, reihe, shell, dialoge, link, fenster};

    Umgebung()
    {
        // COM4 names a device that is not there.
        PortMap map = link.portMap();
        map.setDevice(4, dir.filePath(QStringLiteral("fehlt")));
        link.setPortMap(map);
        link.setCommPort(3);
    }

    // An instrument that sends only what the test queues, as fast as the line takes it.
    bool simulator()
    {
        if (!anschliessen(std::make_unique<SimInstrument>()))
            return false;
        sim.setPacing(0);
        return true;
    }
    std::function<bool()> empfangsbereit()
    {
        return [this] { return fenster.shown && sim.programConnected(); };
    }
    // Queues pieces 80 ms apart (they may still arrive together).
    std::function<void()> stuecke(const QList<QByteArray> &teile)
    {
        return [this, teile] {
            int ms = 0;
            for (const QByteArray &t : teile) {
                sim.send(t, ms);
                ms += 80;
            }
        };
    }
    // Sends each piece once the program has taken the one before, so that each is a read of
    // its own however busy the machine is.
    void stueckweise(const QList<QByteArray> &teile)
    {
        std::function<bool()> bereit = empfangsbereit();
        for (const QByteArray &t : teile) {
            ablauf.dann(QStringLiteral("piece ") + QString::fromLatin1(t.toPercentEncoding()),
                        bereit, [this, t] { sim.send(t); });
            // A dropped piece leaves no trace: give the driver time to hand it over.
            auto gesendet = std::make_shared<QElapsedTimer>();
            bereit = [this, t, gesendet] {
                if (!sim.waitUntilSent(0) || link.InBufferCount() > 0)
                    return false;
                if (Importrahmen::behalten(t))
                    return z.Datenpuffer.endsWith(Win1252::decode(t));
                if (!gesendet->isValid())
                    gesendet->start();
                return gesendet->elapsed() >= 100 && link.InBufferCount() == 0;
            };
        }
    }
    // The frame as an importer runs it; vorher runs between the start and the receive loop.
    bool importieren(int maximum = 50, const std::function<void()> &vorher = {}, int nachlaufMs = 0)
    {
        ablauf.start();
        const bool gestartet = rahmen.Startsequenz(QStringLiteral("38400,n,8,1"));
        if (gestartet) {
            rahmen.hinweisZeigen(QStringLiteral("Bitte senden"), 7);
            rahmen.fortschrittBeginnen(maximum);
            if (vorher)
                vorher();
            rahmen.Empfange_Daten(nachlaufMs);
            fenster.verbergen();
            shell.MenueFrei();
            rahmen.Transfer_Ende();
        }
        ablauf.stop();
        return gestartet;
    }
};

const QByteArray kKopf("HOLVAN-SENSIQ   TEST-GAUGE\r\n");
} // namespace

class tst_Importrahmen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void behalten_data();
    void behalten();
    void endeUeberZweiLesungen();
    void textNachEndeBleibt();
    void auswertungInDerNachlaufzeit();
    void stoerstueckVerworfenMikroBehalten();
    void escVorDenDaten();
    void escVorherLosgelassenStopptNicht();
    void fortschrittZaehltUndBeginntNeu();
    void nachSchreibenErstAbSchwelle();
    void verbindungGehtVerloren();
    void portGeschlossenWaehrendEmpfang();
    void portOeffnetNicht_data();
    void portOeffnetNicht();
    void speicherfrageVorDemImport();
    void zehntausendMesswerte();
    void wartenEndetAufEscUndDaten();
    void escNimmtWasUnterDerSchwelleWartet();
    void hoechstens32MB();
};

void tst_Importrahmen::behalten_data()
{
    QTest::addColumn<QByteArray>("stueck");
    QTest::addColumn<bool>("behalten");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("  1:   12.5 \xB5m\r\n") << true;
    QTest::newRow("code 126") << QByteArray("~x") << true;
    QTest::newRow("code 127") << QByteArray("\x7F  1: 12.5 ym\r\n") << false;
    QTest::newRow("code 255") << QByteArray("\xFF\r\nEnd") << false;
    QTest::newRow("micro sign first") << QByteArray("\xB5m  FE\r\n") << true;
    QTest::newRow("micro sign inside") << QByteArray("x\xB5") << true;
}

void tst_Importrahmen::behalten()
{
    QFETCH(QByteArray, stueck);
    QFETCH(bool, behalten);
    QCOMPARE(Importrahmen::behalten(stueck), behalten);
}

// "End" that comes as "En" and "d" in two reads still ends the transfer.
void tst_Importrahmen::endeUeberZweiLesungen()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.stueckweise({kKopf + "  1:   10.0 \xB5m\r\n", "  2:   20.0 \xB5m\r\nEn", "d\r\n"});
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Laeuft); // ended by "End", not by Esc
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.fenster.shown && !u.fenster.fortschrittSichtbar && !u.fenster.bild);
    QCOMPARE(u.fenster.thema, 1);
    QVERIFY(u.fenster.text.isEmpty());
    QVERIFY(!u.shell.locked);
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(u.z.Einheit.isEmpty());
    QVERIFY(u.dialoge.messages().isEmpty());
}

// What follows "End" in the same read reaches the evaluation.
void tst_Importrahmen::textNachEndeBleibt()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf.dann(
        QStringLiteral("ready"), u.empfangsbereit(),
        u.stuecke(
            {kKopf + "  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\nEnd\r\n  3:   30.0 \xB5m\r\n"}));
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm", "3: 30,0 µm"}));
}

// The trailing time after "End" keeps the line up for the instrument; the evaluation runs
// meanwhile, and the port closes once the time is over, not before.
void tst_Importrahmen::auswertungInDerNachlaufzeit()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(),
                  u.stuecke({kKopf + "  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\nEnd\r\n"}));
    bool ausgewertet = false, offenBeimAuswerten = false;
    u.shell.beimYield = [&] {
        if (!ausgewertet && !u.z.stat1Mess.isEmpty()) {
            ausgewertet = true;
            offenBeimAuswerten = u.link.PortOpen();
        }
    };
    QVERIFY(u.importieren(50, {}, 200));
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QVERIFY(ausgewertet);
    QVERIFY(offenBeimAuswerten);
    QVERIFY(!u.link.PortOpen());
    // The simulator may notice the closing late, never early.
    const SimTranscript t = u.protokoll();
    QVERIFY2(t.timeOf(SimTranscript::Kind::Closed) -
                     t.endOf(SimTranscript::Kind::ToProgram, "End") >=
                 200,
             qPrintable(t.dump()));
}

// A read that begins with noise is dropped whole; one that begins with the micro sign (a
// reading cut just before its unit) is kept.
void tst_Importrahmen::stoerstueckVerworfenMikroBehalten()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.stueckweise({kKopf + "  1:   10.0 ", "\xB5m  FE\r\n", "\x80\xFE  2:   99.0 \xB5m\r\n",
                   "  2:   20.0 \xB5m\r\nEnd\r\n"});
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm  FE", "2: 20,0 µm"}));
}

// Esc before any data: the loop ends at once, the empty series is evaluated with its
// warning, the port is closed and the menus are free.
void tst_Importrahmen::escVorDenDaten()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(),
                  [] { EscState::instance().press(); });
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Esc);
    QVERIFY(u.z.stat1Mess.isEmpty());
    QCOMPARE(u.dialoge.messages(), QStringList{"Die Einlesedaten sind ungültig!"});
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.fenster.shown);
    // Nothing came: nothing to save.
    QVERIFY(!u.z.Ungespeichert);
    QVERIFY(u.sim.waitForProgramConnected(false, 10000));
}

// An Esc pressed and let go before the import (closing a message) does not stop it.
void tst_Importrahmen::escVorherLosgelassenStopptNicht()
{
    Umgebung u;
    QVERIFY(u.simulator());
    EscState::instance().press();
    EscState::instance().release();
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(),
                  u.stuecke({kKopf + "  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\nEnd\r\n"}));
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess.size(), 2);
}

// Each kept read with a carriage return moves the bar; past its maximum less one it starts
// at 0 again.
void tst_Importrahmen::fortschrittZaehltUndBeginntNeu()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.stueckweise({kKopf, "  1:   10.0 \xB5m\r\n", "  2:   20", ".0 \xB5m\r\n",
                   "  3:   30.0 \xB5m\r\n", "  4:   40.0 \xB5m\r\n", "End"});
    QVERIFY(u.importieren(3));
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.fenster.maximum, 3);
    QCOMPARE(u.fenster.werte, (QList<int>{1, 2, 0, 1, 2}));
    QCOMPARE(u.z.stat1Mess.size(), 4);
}

// After the program wrote (the request), reading waits until 25 characters have gathered.
void tst_Importrahmen::nachSchreibenErstAbSchwelle()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(), [&] { u.sim.send(kKopf.left(20)); })
        .dann(
            QStringLiteral("20 waiting"), [&] { return u.link.InBufferCount() == 20; }, [] {})
        .warten(300)
        .dann(
            QStringLiteral("still unread"),
            [&] { return u.z.Datenpuffer.isEmpty() && u.link.InBufferCount() == 20; },
            u.stuecke({kKopf.mid(20) + "  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\nEnd\r\n"}));
    QVERIFY(u.importieren(50, [&] { u.rahmen.senden("$lima0i$\r\n"); }));
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess.size(), 2);
    QCOMPARE(u.empfangen(), QByteArray("$lima0i$\r\n"));
}

// The adapter goes in the middle: the loop ends as by Esc, what came is evaluated and a
// message says the connection was lost.
void tst_Importrahmen::verbindungGehtVerloren()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf
        .dann(QStringLiteral("ready"), u.empfangsbereit(),
              u.stuecke({kKopf + "  1:   10.0 \xB5m\r\n", "  2:   20.0 \xB5m\r\n"}))
        .dann(
            QStringLiteral("two readings"),
            [&] { return u.z.Datenpuffer.contains(QStringLiteral("2:")); },
            [&] { u.sim.vanish(); });
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Verloren);
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().contains(QStringLiteral("COM3")) &&
                 m.first().contains(QStringLiteral("unterbrochen")) &&
                 m.first().contains(QStringLiteral("Datenübertragung wurde beendet")),
             qPrintable(m.first()));
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.fenster.shown);
    QVERIFY(!u.link.PortOpen());
    QVERIFY(u.z.Ungespeichert);
}

// The port closed under the import (the program ends because the transfer window was
// closed): the loop ends and nothing is evaluated or asked.
void tst_Importrahmen::portGeschlossenWaehrendEmpfang()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.ablauf
        .dann(QStringLiteral("ready"), u.empfangsbereit(),
              u.stuecke({kKopf + "  1:   10.0 \xB5m\r\n"}))
        .dann(
            QStringLiteral("a reading"),
            [&] { return u.z.Datenpuffer.contains(QStringLiteral("1:")); },
            [&] { u.link.setPortOpen(false); });
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Geschlossen);
    QVERIFY(u.dialoge.calls.isEmpty());
    QVERIFY(!u.fenster.shown);
    QVERIFY(!u.shell.log.contains(QStringLiteral("Open_Form")));
    QCOMPARE(u.shell.log.count(QStringLiteral("Close_Form")), 1); // the start's only
}

void tst_Importrahmen::portOeffnetNicht_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("grund");
    QTest::newRow("missing device") << 4 << "nicht vorhanden";
    QTest::newRow("taken by another program") << 3 << "belegt";
}

// A port that does not open: a message names the port, its device and the likely cause;
// the menus are free, the window hidden, the series and its unit stay as they were and
// nothing is evaluated.
void tst_Importrahmen::portOeffnetNicht()
{
    QFETCH(int, port);
    QFETCH(QString, grund);
    Umgebung u;
    QVERIFY(u.simulator());
    MSComm andere;
    if (port == 3) {
        andere.setPortMap(u.link.portMap());
        QVERIFY(andere.setCommPort(3));
        QVERIFY(andere.setPortOpen(true));
        MSComm probe;
        probe.setPortMap(u.link.portMap());
        probe.setCommPort(3);
        if (probe.setPortOpen(true))
            QSKIP("the device allows a second opening here (root ignores the exclusive lock)");
    }
    u.z.Datenpuffer = QStringLiteral("1: 5 mm\r\n2: 6 mm\r\n");
    u.z.EinheitMM = true;
    u.reihe.Auswerten();
    u.shell.log.clear();
    QVERIFY(u.link.setCommPort(port));

    QVERIFY(!u.importieren());

    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().contains(QStringLiteral("COM%1").arg(port)) &&
                 m.first().contains(u.link.deviceName()) && m.first().contains(grund) &&
                 m.first().contains(QStringLiteral("nicht gestartet")),
             qPrintable(m.first()));
    QVERIFY(!u.shell.locked);
    QVERIFY(u.shell.log.contains(QStringLiteral("MenueFrei")));
    QVERIFY(!u.shell.log.contains(QStringLiteral("Close_Form")));
    QVERIFY(!u.fenster.shown);
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 5,0 mm", "2: 6,0 mm"}));
    QVERIFY(u.z.EinheitMM);
    QVERIFY(!u.link.PortOpen());
}

// An unsaved series gets the save question before the import replaces it; a cancelled save
// starts nothing.
void tst_Importrahmen::speicherfrageVorDemImport()
{
    Umgebung u;
    QVERIFY(u.simulator());
    u.z.Datenpuffer = QStringLiteral("1: 5 µm\r\n2: 6 µm\r\n");
    u.reihe.Auswerten();
    u.z.Ungespeichert = true;
    u.dialoge.answers.enqueue(DialogService::Answer::Yes); // then the save dialog is cancelled
    QVERIFY(!u.importieren());
    QCOMPARE(u.dialoge.messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QCOMPARE(u.dialoge.calls.last().kind, QStringLiteral("save"));
    QVERIFY(!u.link.PortOpen());
    QCOMPARE(u.z.stat1Mess.size(), 2);
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(!u.fenster.shown);

    u.dialoge.calls.clear();
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(),
                  u.stuecke({kKopf + "  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\nEnd\r\n"}));
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.dialoge.messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
}

// 10000 readings sent as fast as the line takes them (faster than 38400 baud): none is
// lost. The paced run at 38400 baud with its timing is bench_transfer.
void tst_Importrahmen::zehntausendMesswerte()
{
    Umgebung u;
    QVERIFY(u.simulator());
    QByteArray alle = kKopf;
    QStringList erwartet;
    for (int i = 1; i <= 10000; ++i) {
        const QString wert = QStringLiteral("%1.%2").arg(10 + i % 90).arg(i % 10);
        alle += QStringLiteral("%1: %2 µm  FE\r\n").arg(i, 5).arg(wert, 6).toLatin1();
        erwartet << QStringLiteral("%1: %2 µm  FE").arg(i).arg(QString(wert).replace('.', ','));
    }
    alle += "End\r\n";
    // Latin-1 and Windows-1252 agree on the micro sign.
    QVERIFY(alle.contains("\xB5m"));
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(), [&] { u.sim.send(alle); });
    QVERIFY(u.importieren(300));
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Laeuft);
    QCOMPARE(u.z.stat1Mess.size(), 10000);
    QCOMPARE(u.z.stat1Mess, erwartet);
}

// The protocol's pauses: never shorter than asked, ended by Esc, and by data when asked.
void tst_Importrahmen::wartenEndetAufEscUndDaten()
{
    Umgebung u;
    QVERIFY(u.simulator());
    QVERIFY(u.rahmen.Startsequenz(QStringLiteral("9600,n,8,1")));
    QElapsedTimer t;
    t.start();
    QVERIFY(u.rahmen.warten(150));
    QVERIFY(t.elapsed() >= 150);

    u.sim.send("x", 100);
    t.restart();
    QVERIFY(u.rahmen.warten(5000, true));
    QVERIFY(t.elapsed() < 4000);
    u.link.setInBufferCount(0);

    QTimer::singleShot(100, [] { EscState::instance().press(); });
    t.restart();
    QVERIFY(!u.rahmen.warten(5000));
    QVERIFY(t.elapsed() < 4000);
    QCOMPARE(u.rahmen.ende(), Ende::Esc);
    // Stopped stays stopped.
    EscState::instance().reset();
    QVERIFY(!u.rahmen.warten(10));
    u.rahmen.Transfer_Ende();
    QVERIFY(!u.link.PortOpen());
}

// Fewer characters than the threshold came (or came after a modem-line change or a line
// error, which ends the receive event): Esc still takes them, through the noise filter.
void tst_Importrahmen::escNimmtWasUnterDerSchwelleWartet()
{
    Umgebung u;
    QVERIFY(u.simulator());
    const QByteArray zwei("1: 10.0 \xB5m\r\n2: 20.0 \xB5m\r\n");
    QCOMPARE(zwei.size(), Importrahmen::kSchwelle - 1);
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(), [&] { u.sim.send(zwei); })
        .dann(
            QStringLiteral("waiting unread"),
            [&] { return u.link.InBufferCount() == zwei.size() && u.z.Datenpuffer.isEmpty(); },
            [] { EscState::instance().press(); });
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Esc);
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QVERIFY(u.dialoge.messages().isEmpty());
}

// An instrument that never sends "End": the import stops at 32 MB by itself, says so, and
// evaluates what came.
void tst_Importrahmen::hoechstens32MB()
{
    Umgebung u;
    QVERIFY(u.simulator());
    QByteArray alle = kKopf + "  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\n";
    const QByteArray fueller = QByteArray(1022, 'x') + "\r\n";
    while (alle.size() <= Importrahmen::kMaxZeichen)
        alle += fueller;
    alle += "  3:   30.0 \xB5m\r\nEnd\r\n";
    u.ablauf.dann(QStringLiteral("ready"), u.empfangsbereit(), [&] {
        u.sim.send(alle);
        alle.clear();
    });
    QVERIFY(u.importieren());
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.rahmen.ende(), Ende::Laeuft);
    QVERIFY(u.rahmen.voll());
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    const QStringList m = u.dialoge.messages();
    QVERIFY2(!m.isEmpty() && m.first().contains(QStringLiteral("32 MB")) &&
                 m.first().contains(QStringLiteral("„End“")),
             qPrintable(m.join('|')));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
}

QTEST_GUILESS_MAIN(tst_Importrahmen)
#include "tst_Importrahmen.moc"
