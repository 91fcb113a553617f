#include "Datentransfer.h"
#include "SpeicherInstrument.h"
#include "TransferStrecke.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
using Art = SpeicherInstrument::Art;
using Kind = SimTranscript::Kind;
using Handler = void (Datentransfer::*)();

// The instrument's key: none (the program starts it), at once, or once the request is out.
enum class Taste { Keine, Sofort, NachAnfrage };

// The transcript's times are taken on the simulator's thread, which a loaded machine may wake
// late for the first of two events: a margin that still tells a missing wait (200 ms at least).
constexpr double kSpielraumMs = 100;

struct Umgebung : TransferStrecke {
    Datentransfer transfer{z, reihe, shell, dialoge, link, fenster};

    bool simulator(Art art, const QStringList &zeilen = {})
    {
        SimOptions o;
        o.delayMs = 20;
        o.lines = zeilen;
        return anschliessen(std::make_unique<SpeicherInstrument>(art, o));
    }
    std::function<bool()> bereit()
    {
        return [this] { return fenster.shown && transfer.laeuft() && sim.programConnected(); };
    }
    void starten(Handler handler)
    {
        ablauf.start();
        (transfer.*handler)();
        ablauf.stop();
    }
};

QStringList zeilenVon(Art art)
{
    return SpeicherInstrument::beispielZeilen(art);
}
} // namespace

Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(Art)
Q_DECLARE_METATYPE(Taste)

class tst_Datentransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importe_data();
    void importe();
    void startsignalKommtNicht();
    void escBeimWartenAufStartsignal();
    void ardaNachFL900WartetAufStartsignal();
    void kabelEscVorDerAntwort();
    void kabelAdapterGezogen();
    void kabelAntwortInZweiLesungen();
    void funkSchlussbefehlNachEsc();
    void stEscInDerAnlaufzeit();
    void fl40WieZentraFN();
};

void tst_Datentransfer::importe_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Art>("art");
    QTest::addColumn<QStringList>("speicher"); // empty: the instrument's own sample
    QTest::addColumn<Taste>("taste");
    QTest::addColumn<QString>("einstellungen");
    QTest::addColumn<QByteArray>("gesendet"); // everything the program sent, in order
    QTest::addColumn<QStringList>("hinweise");
    QTest::addColumn<QList<int>>("themen");
    QTest::addColumn<bool>("mm");
    QTest::addColumn<QStringList>("eintraege");

    const QString anfrage = Datentransfer::kHinweisAnfrage;
    const QString prn = Datentransfer::kHinweisPRN;
    const QString automatik = Datentransfer::kHinweisAutomatik;
    const QByteArray schluss = Datentransfer::kSchlussbefehl;

    QTest::newRow("&1 ARDA-GAUGE")
        << &Datentransfer::mnuAG_Click << Art::ArdaGauge << QStringList() << Taste::NachAnfrage
        << "38400,n,8,1" << QByteArray("$lima0i$\r\n")
        << QStringList{anfrage, Datentransfer::kHinweisSenden} << QList<int>{7, 7} << false
        << QStringList{"1: 48,2 µm  FE", "2: 51,7 µm  FE",       "3: 39,5 µm  FE     <",
                       "4: 50,3 µm NFE", "5: 62,1 µm NFE     >", "6: 49,8 µm  FE"};
    QTest::newRow("&2 ZENTRA-GAUGE Prime - Master, $s$ in two reads")
        << &Datentransfer::mnuMaster_Click << Art::ZentraMaster << QStringList() << Taste::Sofort
        << "38400,n,8,1" << QByteArray("$lima0i$\r\n")
        << QStringList{anfrage, Datentransfer::kHinweisWarten} << QList<int>{7, 7} << false
        << QStringList{"1: 2,15 mils  FE", "2: 2,31 mils  FE", "3: 2,08 mils NFE",
                       "4: 2,27 mils  FE", "5: 2,19 mils  FE"};
    QTest::newRow("&3 NILO-GAUGE cable")
        << &Datentransfer::mnuNilo_Cable_Click << Art::NiloKabel << QStringList() << Taste::Keine
        << "9600,n,8,1" << Datentransfer::kWeckruf.repeated(3) << QStringList{automatik}
        << QList<int>{7} << false
        << QStringList{"1: 125,4 µm  FE", "2: 131 µm  FE", "3: 128,7 µm  FE", "4: 1250 µm  FE"};
    QTest::newRow("&4 NILO-GAUGE radio")
        << &Datentransfer::mnuNilo_Radio_Click << Art::NiloFunk << QStringList() << Taste::Sofort
        << "1200,n,8,1" << schluss << QStringList{prn} << QList<int>{6} << false
        << QStringList{"1: 85,2 µm NFE", "2: 88,9 µm NFE", "3: 84,1 µm NFE"};
    QTest::newRow("&5 ZENTRA-GAUGE FE-L / FN")
        << &Datentransfer::mnuZentraFN_Click << Art::ZentraFN << QStringList() << Taste::Sofort
        << "1200,n,8,1" << QByteArray() << QStringList{prn} << QList<int>{6} << false
        << QStringList{"1: 48,2 µm  FE", "2: 51,7 µm  FE", "3: 49,9 µm NFE"};
    QTest::newRow("&6 ZENTRA-GAUGE ST")
        << &Datentransfer::mnuZentraST_Click << Art::ZentraST << QStringList() << Taste::Keine
        << "9600,n,8,1" << QByteArray("T4") + schluss << QStringList{automatik} << QList<int>{7}
        << false
        << QStringList{"1: 120,5 µm  FE", "2: 118 µm  FE", "3: 151,3 µm  FE     >",
                       "4: 124,9 µm  FE"};
    QTest::newRow("&7 VRX-ST II keeps mm")
        << &Datentransfer::mnuVRX_2_Click << Art::VrxST2 << QStringList() << Taste::Keine
        << "9600,n,8,1" << QByteArray("T4") + schluss << QStringList{automatik} << QList<int>{7}
        << true << QStringList{"1: 4,25 mm", "2: 4,31 mm", "3: 3,98 mm", "4: 4,12 mm"};
    QTest::newRow("&6 with the VRX-ST II's readings: mm become µm")
        << &Datentransfer::mnuZentraST_Click << Art::ZentraST << zeilenVon(Art::VrxST2)
        << Taste::Keine << "9600,n,8,1" << QByteArray("T4") + schluss << QStringList{automatik}
        << QList<int>{7} << false
        << QStringList{"1: 4250 µm", "2: 4310 µm", "3: 3980 µm", "4: 4120 µm"};
    QTest::newRow("&1 Feldmesser FLX-ST")
        << &Datentransfer::mnuFLX_Click << Art::FLX << QStringList() << Taste::Sofort
        << "1200,n,7,2" << QByteArray() << QStringList{Datentransfer::kHinweisFLX} << QList<int>{9}
        << false << QStringList{"1: 12,50 kA/m", "2: 13,10 kA/m", "3: 11,80 kA/m"};
    QTest::newRow("&2 Feldmesser FL-40")
        << &Datentransfer::mnuFL40_Click << Art::FL40 << QStringList() << Taste::Sofort
        << "1200,n,8,1" << QByteArray() << QStringList{prn} << QList<int>{6} << false
        << QStringList{"1: 25,4 A/cm", "2: 26,0 A/cm", "3: 24,7 A/cm"};
    QTest::newRow("&3 Feldmesser FL-900")
        << &Datentransfer::mnuFL900_Click << Art::FL900 << QStringList() << Taste::Sofort
        << "38400,n,8,1" << QByteArray("$lima0i$\r\n")
        << QStringList{anfrage, Datentransfer::kHinweisWarten} << QList<int>{7, 7} << false
        << QStringList{"1: 250,5 mT", "2: 25,50 mT", "3: 1250 mT", "4: 248,0 mT"};
}

// Each entry against its simulated instrument: the settings at the instrument, what the
// program sent and when, the prompts with their help topics, the value list, and the end
// (port closed, menus free, window tidied, the series unsaved and saved with its unit).
void tst_Datentransfer::importe()
{
    QFETCH(Handler, handler);
    QFETCH(Art, art);
    QFETCH(QStringList, speicher);
    QFETCH(Taste, taste);
    QFETCH(QString, einstellungen);
    QFETCH(QByteArray, gesendet);
    QFETCH(QStringList, hinweise);
    QFETCH(QList<int>, themen);
    QFETCH(bool, mm);
    QFETCH(QStringList, eintraege);

    Umgebung u;
    SimOptions o;
    o.delayMs = 20;
    o.lines = speicher;
    auto instrument = std::make_unique<SpeicherInstrument>(art, o);
    if (art == Art::ZentraMaster)
        instrument->setStartsignal({"$s", "$\r"});
    const QByteArray auszug = instrument->speicherauszug();
    QVERIFY(u.anschliessen(std::move(instrument)));
    u.z.EinheitMM = !mm;
    u.link.setRTSEnable(true);
    u.link.setDTREnable(false);

    bool gesperrt = false, verborgen = false, rts = false, dtr = false;
    QString linkEinstellungen;
    u.ablauf.dann(QStringLiteral("transfer window"), u.bereit(), [&] {
        gesperrt = u.shell.locked;
        verborgen = !u.shell.formsOpen && u.shell.log.contains(QStringLiteral("Close_Form"));
        linkEinstellungen = u.link.Settings();
        rts = u.link.RTSEnable();
        dtr = u.link.DTREnable();
        if (taste == Taste::Sofort)
            u.sim.trigger();
    });
    if (taste == Taste::NachAnfrage)
        u.ablauf.dann(
            QStringLiteral("request"), [&] { return u.sim.received().contains("$lima0i$\r\n"); },
            [&] { u.sim.trigger(); });

    u.starten(handler);

    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    const SimTranscript t = u.protokoll();
    QVERIFY2(u.dialoge.messages().isEmpty(), qPrintable(u.dialoge.messages().join('|')));
    QCOMPARE(t.count(Kind::Opened), 1);
    // A pseudo-terminal keeps the baud rate and the stop bits; the link holds all four.
    LineSettings erwartet;
    QVERIFY(LineSettings::parse(einstellungen, erwartet));
    // Read while the memory came: on closing, the driver's own settings come back, and the
    // simulator may see that a moment before it sees the port close.
    const LineSettings angelegt = t.lineAt(t.endOf(Kind::ToProgram, "End"));
    QCOMPARE(angelegt.baud, erwartet.baud);
    QCOMPARE(angelegt.stopBits, erwartet.stopBits);
    QCOMPARE(linkEinstellungen, einstellungen);
    QCOMPARE(t.bytes(Kind::FromProgram), gesendet);
    // The whole memory up to "End" came (the port may close before the line end after it).
    QVERIFY(t.bytes(Kind::ToProgram).contains(auszug.left(auszug.indexOf("End") + 3)));
    // Everything sent reached the instrument before the port closed.
    if (!gesendet.isEmpty())
        QVERIFY(t.endOf(Kind::FromProgram, gesendet.right(4)) <= t.timeOf(Kind::Closed));
    QCOMPARE(u.fenster.hinweise, hinweise);
    QCOMPARE(u.fenster.themen, themen);
    QVERIFY(gesperrt);
    QVERIFY(verborgen);

    // The modem lines: on, off, or (FLX) as they were.
    if (art == Art::FLX) {
        QVERIFY(rts && !dtr);
    } else {
        const bool an = art != Art::NiloKabel;
        QCOMPARE(rts, an);
        QCOMPARE(dtr, an);
    }

    // The waits the instruments rely on.
    const double geoeffnet = t.timeOf(Kind::Opened);
    const double geschlossen = t.timeOf(Kind::Closed);
    if (gesendet.startsWith("$lima0i$")) {
        // Nothing before the start signal; the rest of the answer gets 200 ms.
        if (taste == Taste::Sofort)
            QVERIFY(t.startOf(Kind::FromProgram, gesendet) >= t.endOf(Kind::ToProgram, "$s$"));
        else // the ARDA-GAUGE: the request is out before the key
            QVERIFY(t.startOf(Kind::FromProgram, gesendet) <= t.timeOf(Kind::Trigger));
        QVERIFY(geschlossen - t.endOf(Kind::ToProgram, "End") >=
                Datentransfer::kAnfrageNachlaufMs - kSpielraumMs);
    }
    if (gesendet.startsWith("$lim10")) {
        QCOMPARE(t.count(Kind::FromProgram) >= 3, true);
        for (int i = 2; i <= 3; ++i)
            QVERIFY2(t.startOf(Kind::FromProgram, Datentransfer::kWeckruf, i) -
                             t.startOf(Kind::FromProgram, Datentransfer::kWeckruf, i - 1) >=
                         Datentransfer::kWeckrufMs - kSpielraumMs,
                     qPrintable(t.dump()));
    }
    if (gesendet.startsWith("T4"))
        QVERIFY2(t.startOf(Kind::FromProgram, "T4") - geoeffnet >=
                     Datentransfer::kSTAnlaufMs + Datentransfer::kSTFensterMs - kSpielraumMs,
                 qPrintable(t.dump()));
    if (gesendet.endsWith(Datentransfer::kSchlussbefehl))
        QVERIFY(t.startOf(Kind::FromProgram, Datentransfer::kSchlussbefehl) >=
                t.endOf(Kind::ToProgram, "End"));

    QCOMPARE(u.z.stat1Mess, eintraege);
    QCOMPARE(u.z.EinheitMM, mm);
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(u.z.Einheit.isEmpty());
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(u.shell.formsOpen);
    QVERIFY(!u.fenster.shown && !u.fenster.fortschrittSichtbar && !u.fenster.bild);
    QCOMPARE(u.fenster.thema, 1);
    QVERIFY(u.fenster.text.isEmpty());
    if (SpeicherInstrument::beispielZeilen(art).contains(QStringLiteral("Date :  14.03.2024")))
        QCOMPARE(u.z.txtEingabe5, QStringLiteral("14.03.2024"));

    // Saved, the series keeps its unit.
    const QString datei = u.home.file(QStringLiteral("mes/import.mes"));
    u.dialoge.files.enqueue(datei);
    QVERIFY(u.reihe.mnuSpeichern_Click());
    QCOMPARE(TestHome::readFile(datei).contains("unit_mm"), mm);
}

// The master never announces itself: after 1100 polls of at least 10 ms the import gives up
// without sending anything, and the empty series is evaluated.
void tst_Datentransfer::startsignalKommtNicht()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    QElapsedTimer uhr;
    uhr.start();
    u.starten(&Datentransfer::mnuMaster_Click);
    QVERIFY(uhr.elapsed() >= Datentransfer::kStartsignalPolls * Datentransfer::kStartsignalPollMs);
    QVERIFY(u.empfangen().isEmpty());
    QCOMPARE(u.dialoge.messages(), QStringList{"Die Einlesedaten sind ungültig!"});
    QCOMPARE(u.fenster.hinweise, QStringList{Datentransfer::kHinweisAnfrage});
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.fenster.shown);
}

// Esc ends the wait for "$s$" at once; nothing is sent.
void tst_Datentransfer::escBeimWartenAufStartsignal()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::FL900));
    u.ablauf.warten(300).dann(QStringLiteral("transfer window"), u.bereit(),
                              [] { EscState::instance().press(); });
    QElapsedTimer uhr;
    uhr.start();
    u.starten(&Datentransfer::mnuFL900_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(uhr.elapsed() < 5000);
    QVERIFY(u.empfangen().isEmpty());
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QCOMPARE(u.dialoge.messages(), QStringList{"Die Einlesedaten sind ungültig!"});
}

// After an ARDA-GAUGE import the selector stays 255; the FL-900 still waits for "$s$" and
// says "BITTE WARTEN!".
void tst_Datentransfer::ardaNachFL900WartetAufStartsignal()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::FL900));
    u.z.GeraeteAuswahl = 255;
    bool vorSignalNichts = false;
    u.ablauf.dann(QStringLiteral("transfer window"), u.bereit(), [] {})
        .warten(200)
        .dann(
            QStringLiteral("key"), [] { return true; },
            [&] {
                vorSignalNichts = u.sim.received().isEmpty();
                u.sim.trigger();
            });
    u.starten(&Datentransfer::mnuFL900_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(vorSignalNichts);
    QCOMPARE(u.z.GeraeteAuswahl, quint8(255));
    QCOMPARE(u.fenster.hinweise.last(), Datentransfer::kHinweisWarten);
    QCOMPARE(u.z.stat1Mess.size(), 4);
}

// The cable NILO-GAUGE stays off: the calls go out every 500 ms until Esc; the window is
// hidden, the port closed, the menus free and the empty series evaluated.
void tst_Datentransfer::kabelEscVorDerAntwort()
{
    Umgebung u;
    auto instrument = std::make_unique<SpeicherInstrument>(Art::NiloKabel, SimOptions{});
    instrument->setWeckruf(1000);
    QVERIFY(u.anschliessen(std::move(instrument)));
    u.ablauf.dann(
        QStringLiteral("two calls"),
        [&] { return u.sim.received().count(Datentransfer::kWeckruf) == 2; },
        [] { EscState::instance().press(); });
    u.starten(&Datentransfer::mnuNilo_Cable_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.empfangen(), Datentransfer::kWeckruf.repeated(2));
    QCOMPARE(u.dialoge.messages(), QStringList{"Die Einlesedaten sind ungültig!"});
    QVERIFY(!u.fenster.shown);
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QVERIFY(u.z.stat1Mess.isEmpty());
}

// The adapter goes while the cable NILO-GAUGE is being called: the calls stop, the message
// says so, and nothing hangs.
void tst_Datentransfer::kabelAdapterGezogen()
{
    Umgebung u;
    auto instrument = std::make_unique<SpeicherInstrument>(Art::NiloKabel, SimOptions{});
    instrument->setWeckruf(1000);
    QVERIFY(u.anschliessen(std::move(instrument)));
    u.ablauf.dann(
        QStringLiteral("a call"),
        [&] { return u.sim.received().contains(Datentransfer::kWeckruf); },
        [&] { u.sim.vanish(); });
    u.starten(&Datentransfer::mnuNilo_Cable_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.transfer.rahmen().ende(), Importrahmen::Ende::Verloren);
    const QStringList m = u.dialoge.messages();
    QVERIFY2(!m.isEmpty() && m.first().contains(QStringLiteral("unterbrochen")),
             qPrintable(m.join('|')));
    QVERIFY(!u.fenster.shown);
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.link.PortOpen());
}

namespace {
// A cable NILO-GAUGE whose wake-up answer reaches the program in two reads, 60 ms apart (the
// second piece looks like the first reading), and whose memory follows a second later.
class ZweiteiligeAntwort : public SimInstrument {
public:
    void received(InstrumentSimulator &sim, const QByteArray &bytes) override
    {
        m_gehoert += bytes;
        if (m_wach || !m_gehoert.contains(Datentransfer::kWeckruf))
            return;
        m_wach = true;
        sim.send("NILO ");
        sim.send("  1:   77.7 \xB5m\r\n", 60);
        sim.send("HOLVAN-SENSIQ   NILO-GAUGE\r\n  1:   10.0 \xB5m\r\n  2:   20.0 \xB5m\r\nEnd\r\n",
                 1000);
    }

private:
    QByteArray m_gehoert;
    bool m_wach = false;
};
} // namespace

// The wake-up answer in two reads: its tail is no part of the series.
void tst_Datentransfer::kabelAntwortInZweiLesungen()
{
    Umgebung u;
    QVERIFY(u.anschliessen(std::make_unique<ZweiteiligeAntwort>()));
    u.sim.setPacing(0);
    u.starten(&Datentransfer::mnuNilo_Cable_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QCOMPARE(u.empfangen(), Datentransfer::kWeckruf);
    QVERIFY(!u.link.PortOpen());
}

// Entry 4 sends its closing command also after Esc with nothing received.
void tst_Datentransfer::funkSchlussbefehlNachEsc()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::NiloFunk));
    u.ablauf.dann(QStringLiteral("transfer window"), u.bereit(),
                  [] { EscState::instance().press(); });
    u.starten(&Datentransfer::mnuNilo_Radio_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    const SimTranscript t = u.protokoll();
    QCOMPARE(t.bytes(Kind::FromProgram), Datentransfer::kSchlussbefehl);
    QVERIFY(t.endOf(Kind::FromProgram, Datentransfer::kSchlussbefehl) <= t.timeOf(Kind::Closed));
    QVERIFY(t.bytes(Kind::ToProgram).isEmpty());
    QCOMPARE(u.dialoge.messages(), QStringList{"Die Einlesedaten sind ungültig!"});
    QVERIFY(!u.link.PortOpen());
}

// Esc during the settling pauses of the ST gauges: no "T4", but the closing command.
void tst_Datentransfer::stEscInDerAnlaufzeit()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraST));
    u.ablauf.dann(QStringLiteral("transfer window"), u.bereit(),
                  [] { EscState::instance().press(); });
    QElapsedTimer uhr;
    uhr.start();
    u.starten(&Datentransfer::mnuVRX_2_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(uhr.elapsed() < Datentransfer::kSTAnlaufMs + Datentransfer::kSTFensterMs);
    QCOMPARE(u.empfangen(), Datentransfer::kSchlussbefehl);
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
}

// "&2 Feldmesser FL-40" is "&5 ZENTRA-GAUGE FE-L / FN": also its help topic 6 is set only
// over topic 1.
void tst_Datentransfer::fl40WieZentraFN()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::FL40));
    u.fenster.thema = 5;
    u.ablauf.dann(QStringLiteral("transfer window"), u.bereit(), [&] { u.sim.trigger(); });
    u.starten(&Datentransfer::mnuFL40_Click);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.fenster.themen, QList<int>{5});
    QCOMPARE(u.z.stat1Mess.size(), 3);
    QCOMPARE(u.fenster.thema, 1);
}

QTEST_GUILESS_MAIN(tst_Datentransfer)
#include "tst_Datentransfer.moc"
