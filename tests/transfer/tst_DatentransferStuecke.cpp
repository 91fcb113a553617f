#include "Datentransfer.h"
#include "SpeicherInstrument.h"
#include "TransferStrecke.h"
#include "Zufallsstuecke.h"

#include <QHash>
#include <QTest>

// Every import against its simulated instrument twice: once with the memory arriving in whole
// lines, once cut into random pieces of 1 to 3 bytes with random gaps, as USB serial adapters
// hand bytes on. The series must come out the same.
namespace {
using Art = SpeicherInstrument::Art;
using Handler = void (Datentransfer::*)();

// The instrument's key: none (the program starts it), at once, or once the request is out.
enum class Taste { Keine, Sofort, NachAnfrage };

struct Ergebnis {
    QStringList eintraege;
    QString bericht;
    QStringList meldungen;
    bool einheitMM = false;
    QByteArray empfangen; // what the instrument sent up to "End"
    qsizetype groesstesStueck = 0;
};

Ergebnis einlesen(Handler handler, Art art, Taste taste, quint32 seed, QString &fehler)
{
    TransferStrecke u;
    Datentransfer transfer{u.z, u.reihe, u.shell, u.dialoge, u.link, u.fenster};
    SimOptions o;
    o.delayMs = 20;
    auto instrument = std::make_unique<SpeicherInstrument>(art, o);
    if (art == Art::ZentraMaster || art == Art::FL900)
        instrument->setStartsignal({"$s", "$\r"});
    if (!u.anschliessen(std::move(instrument))) {
        fehler = u.sim.errorString();
        return {};
    }
    if (seed == 0)
        u.sim.setPacing(0); // the whole memory in one write
    else
        u.sim.setRandomSplit(seed, Zufallsstuecke::kStueck, Zufallsstuecke::kLueckeUs);

    u.ablauf.dann(
        QStringLiteral("transfer window"),
        [&] { return u.fenster.shown && transfer.laeuft() && u.sim.programConnected(); },
        [&] {
            if (taste == Taste::Sofort)
                u.sim.trigger();
        });
    if (taste == Taste::NachAnfrage)
        u.ablauf.dann(
            QStringLiteral("request"), [&] { return u.sim.received().contains("$lima0i$\r\n"); },
            [&] { u.sim.trigger(); });
    u.ablauf.start();
    (transfer.*handler)();
    u.ablauf.stop();
    if (!u.ablauf.fertig())
        fehler = u.ablauf.fehler();
    const SimTranscript t = u.protokoll();
    // The port may close before the line end after "End".
    QByteArray empfangen = t.bytes(SimTranscript::Kind::ToProgram);
    empfangen.truncate(empfangen.indexOf("End") + 3);
    qsizetype groesstes = 0;
    for (const SimTranscript::Entry &e : t.entries())
        if (e.kind == SimTranscript::Kind::ToProgram)
            groesstes = qMax(groesstes, e.bytes.size());
    return {u.z.stat1Mess, u.reihe.berichtText(), u.dialoge.messages(), u.z.EinheitMM, empfangen,
            groesstes};
}
} // namespace

Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(Art)
Q_DECLARE_METATYPE(Taste)

class tst_DatentransferStuecke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gleicheReihe_data();
    void gleicheReihe();

private:
    // The whole-line result of each import, taken once.
    QHash<QString, Ergebnis> m_ganz;
};

void tst_DatentransferStuecke::gleicheReihe_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Art>("art");
    QTest::addColumn<Taste>("taste");
    QTest::addColumn<quint32>("seed");
    // Every reading of the instrument's memory, in the series' unit, with its tolerance mark.
    QTest::addColumn<QStringList>("eintraege");

    struct Import {
        const char *name;
        Handler handler;
        Art art;
        Taste taste;
        QStringList eintraege;
    };
    const Import importe[] = {
        {"&1 ARDA-GAUGE",
         &Datentransfer::mnuAG_Click,
         Art::ArdaGauge,
         Taste::NachAnfrage,
         {"1: 48,2 µm  FE", "2: 51,7 µm  FE", "3: 39,5 µm  FE     <", "4: 50,3 µm NFE",
          "5: 62,1 µm NFE     >", "6: 49,8 µm  FE"}},
        {"&2 ZENTRA-GAUGE Prime - Master",
         &Datentransfer::mnuMaster_Click,
         Art::ZentraMaster,
         Taste::Sofort,
         {"1: 2,15 mils  FE", "2: 2,31 mils  FE", "3: 2,08 mils NFE", "4: 2,27 mils  FE",
          "5: 2,19 mils  FE"}},
        {"&3 NILO-GAUGE cable",
         &Datentransfer::mnuNilo_Cable_Click,
         Art::NiloKabel,
         Taste::Keine,
         {"1: 125,4 µm  FE", "2: 131 µm  FE", "3: 128,7 µm  FE", "4: 1250 µm  FE"}},
        {"&4 NILO-GAUGE radio",
         &Datentransfer::mnuNilo_Radio_Click,
         Art::NiloFunk,
         Taste::Sofort,
         {"1: 85,2 µm NFE", "2: 88,9 µm NFE", "3: 84,1 µm NFE"}},
        {"&5 ZENTRA-GAUGE FE-L / FN",
         &Datentransfer::mnuZentraFN_Click,
         Art::ZentraFN,
         Taste::Sofort,
         {"1: 48,2 µm  FE", "2: 51,7 µm  FE", "3: 49,9 µm NFE"}},
        {"&6 ZENTRA-GAUGE ST",
         &Datentransfer::mnuZentraST_Click,
         Art::ZentraST,
         Taste::Keine,
         {"1: 120,5 µm  FE", "2: 118 µm  FE", "3: 151,3 µm  FE     >", "4: 124,9 µm  FE"}},
        {"&7 VRX-ST II",
         &Datentransfer::mnuVRX_2_Click,
         Art::VrxST2,
         Taste::Keine,
         {"1: 4,25 mm", "2: 4,31 mm", "3: 3,98 mm", "4: 4,12 mm"}},
        {"&1 Feldmesser FLX-ST",
         &Datentransfer::mnuFLX_Click,
         Art::FLX,
         Taste::Sofort,
         {"1: 12,50 kA/m", "2: 13,10 kA/m", "3: 11,80 kA/m"}},
        {"&2 Feldmesser FL-40",
         &Datentransfer::mnuFL40_Click,
         Art::FL40,
         Taste::Sofort,
         {"1: 25,4 A/cm", "2: 26,0 A/cm", "3: 24,7 A/cm"}},
        {"&3 Feldmesser FL-900",
         &Datentransfer::mnuFL900_Click,
         Art::FL900,
         Taste::Sofort,
         {"1: 250,5 mT", "2: 25,50 mT", "3: 1250 mT", "4: 248,0 mT"}},
    };
    for (const quint32 seed : Zufallsstuecke::seeds())
        for (const Import &i : importe)
            QTest::addRow("%s, seed %u", i.name, seed)
                << i.handler << i.art << i.taste << seed << i.eintraege;
}

void tst_DatentransferStuecke::gleicheReihe()
{
    QFETCH(Handler, handler);
    QFETCH(Art, art);
    QFETCH(Taste, taste);
    QFETCH(quint32, seed);
    QFETCH(QStringList, eintraege);

    QString fehler;
    const QString name = SpeicherInstrument::name(art);
    if (!m_ganz.contains(name)) {
        const Ergebnis ganz = einlesen(handler, art, taste, 0, fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(QStringLiteral("whole lines: ") + fehler));
        // Nothing lost in either mode: the whole lines give every reading.
        QVERIFY2(ganz.meldungen.isEmpty(), qPrintable(ganz.meldungen.join('|')));
        QCOMPARE(ganz.eintraege, eintraege);
        m_ganz.insert(name, ganz);
    }
    const Ergebnis &ganz = m_ganz[name];

    const Ergebnis stuecke = einlesen(handler, art, taste, seed, fehler);
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
    QVERIFY(stuecke.groesstesStueck <= Zufallsstuecke::kStueck);
    // The same bytes came, only cut otherwise.
    QCOMPARE(stuecke.empfangen, ganz.empfangen);
    QCOMPARE(stuecke.eintraege, ganz.eintraege);
    QCOMPARE(stuecke.bericht, ganz.bericht);
    QCOMPARE(stuecke.meldungen, ganz.meldungen);
    QCOMPARE(stuecke.einheitMM, ganz.einheitMM);
}

QTEST_GUILESS_MAIN(tst_DatentransferStuecke)
#include "tst_DatentransferStuecke.moc"
