#include "Ablauf.h"
#include "AnzeigeStandIn.h"
#include "EscState.h"
#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "OnlineInstrument.h"
#include "OnlineMessung.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "STMessung.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "ZeichnerStandIn.h"
#include "ZentraGaugeSTInstrument.h"
#include "Zufallsstuecke.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every online mode and the ZENTRA-GAUGE ST display against its simulated gauge twice: once
// with each line arriving whole, once cut into random pieces of 1 to 3 bytes with random
// gaps, as USB serial adapters hand bytes on. The series, the window's values and the
// messages must come out the same.
namespace {
enum class Lauf { ArdaGauge, ZentraMaster, NiloGauge, ZentraFN, FL900, ZentraST };

struct Ergebnis {
    QStringList eintraege;
    QString bericht;
    QStringList anzeigen;
    QStringList meldungen;
    qsizetype groesstesStueck = 0;
};

OnlineInstrument::Art artVon(Lauf lauf)
{
    switch (lauf) {
    case Lauf::ArdaGauge:
        return OnlineInstrument::Art::ArdaGauge;
    case Lauf::NiloGauge:
        return OnlineInstrument::Art::NiloGauge;
    case Lauf::ZentraFN:
        return OnlineInstrument::Art::ZentraFN;
    case Lauf::FL900:
        return OnlineInstrument::Art::FL900;
    default:
        return OnlineInstrument::Art::ZentraMaster;
    }
}

// The readings played: the gauge's sample (with its start signal and delete message) and
// a run of further readings, so that the cuts fall everywhere in a line.
QStringList zeilenVon(Lauf lauf)
{
    QStringList z = OnlineInstrument::beispielZeilen(artVon(lauf));
    const QStringList einheiten{"µm  FE", "mils FE", "ym FE", "µm NFE", "mT"};
    for (int i = 0; i < 12; ++i)
        z << QStringLiteral("   %1.%2 %3")
                 .arg(20 + i * 7)
                 .arg(i % 10)
                 .arg(einheiten.at(lauf == Lauf::FL900 ? 4 : int(lauf) % 4));
    return z;
}

QList<QByteArray> saetzeST()
{
    const auto mal = [](int n, char a, char b, int wert) {
        return QList<QByteArray>(n, ZentraGaugeSTInstrument::statussatz(a, b, wert));
    };
    const QList<QByteArray> ab = mal(1, '0', '0', 0);
    return mal(6, '0', '1', 1234) + ab + mal(6, '0', '1', 2518) + ab + mal(7, '1', '0', 87) + ab +
           mal(3, '0', '1', 1234) + mal(6, '0', '1', 1240) + ab + mal(8, 'x', 'y', 555) +
           mal(6, '1', '1', 10234);
}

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
    OnlineMessung online{z, reihe, shell, dialoge, link, anzeige, &zeichner};
    STMessung st{z, reihe, shell, dialoge, link, anzeige, online};
    ZentraGaugeSTInstrument *gauge = nullptr; // owned by sim
    Ablauf ablauf{[this] { z.OnlineStop = true; }};
    int gewaehlt = -1;

    Umgebung()
    {
        EscState::instance().reset();
        PortMap map;
        map.setDevice(3, dir.filePath(QStringLiteral("com3")));
        link.setPortMap(map);
        link.setCommPort(3);
        // The value list's selection: a reading selects its entry, a new list nothing.
        QObject::connect(&reihe, &Messreihe::listEntrySet, [this](qsizetype i, bool select) {
            if (select)
                gewaehlt = int(i);
        });
        QObject::connect(&reihe, &Messreihe::listChanged, [this] { gewaehlt = -1; });
        online.setAuswahl([this] { return gewaehlt; });
    }
    ~Umgebung() { EscState::instance().reset(); }
};

// The entries the played lines must give: the sample's readings less the one its delete
// message removes, then the run of further readings in the series' unit.
QStringList eintraegeVon(Lauf lauf)
{
    const auto lauter = [](QStringList z, const QString &einheit) {
        for (int i = 0; i < 12; ++i)
            z << QStringLiteral("%1: %2,%3 %4")
                     .arg(z.size() + 1)
                     .arg(20 + i * 7)
                     .arg(i % 10)
                     .arg(einheit);
        return z;
    };
    switch (lauf) {
    case Lauf::ArdaGauge:
        return lauter({"1: 12,5 µm  FE", "2: 13,1 µm  FE", "3: 14,2 µm NFE", "4: 125,7 µm  FE",
                       "5: 13,4 µm  FE"},
                      QStringLiteral("µm  FE"));
    case Lauf::ZentraMaster:
        // 0.842 mm in mils: 842 / 25.4 = 33.1496.
        return lauter({"1: 12,5 mils  FE", "2: 11,8 mils  FE", "3: 13,0 mils NFE",
                       "4: 33,15 mils  FE", "5: 12,2 mils  FE"},
                      QStringLiteral("mils  FE"));
    case Lauf::NiloGauge:
        return lauter({"1: 25,4 µm  FE", "2: 26,1 µm  FE", "3: 24,8 µm  FE", "4: 25,0 µm  FE"},
                      QStringLiteral("µm  FE"));
    case Lauf::ZentraFN:
        return lauter({"1: 48,2 µm  FE", "2: 51,7 µm  FE", "3: 50,3 µm  FE"},
                      QStringLiteral("µm NFE"));
    case Lauf::FL900:
        // 0.9 A/cm and 0.05 mT are under the field meter's limits; the readings in other
        // units stay out of a series in A/cm; the delete message, read as the number 0, is
        // under the limit too.
        return {"1: 12,5 A/cm", "2: 1,0 A/cm", "3: 13,0 A/cm"};
    case Lauf::ZentraST:
        // One value for each steady reading before a lift-off; not the unsteady one, the
        // invalid records or the last one without a lift-off.
        return {"1: 123 µm", "2: 252 µm", "3: 8,7 µm", "4: 124 µm"};
    }
    return {};
}

// seed 0: whole lines. erwartet: the number of entries the lines give.
Ergebnis messen(Lauf lauf, quint32 seed, qsizetype erwartet, QString &fehler)
{
    Umgebung u;
    if (!u.sim.open(u.dir.filePath(QStringLiteral("com3")))) {
        fehler = u.sim.errorString();
        return {};
    }
    if (lauf == Lauf::ZentraST) {
        auto g = std::make_unique<ZentraGaugeSTInstrument>();
        u.gauge = g.get();
        u.gauge->setBeschaeftigt(0);
        u.gauge->setStatussaetze({ZentraGaugeSTInstrument::statussatz('0', '0', 0)});
        u.sim.setInstrument(std::move(g));
        u.dialoge.answers.enqueue(DialogService::Answer::No); // no P-22 probe
    } else {
        SimOptions o;
        o.startOnOpen = false;
        u.sim.setInstrument(std::make_unique<OnlineInstrument>(artVon(lauf), o));
    }
    u.dialoge.answers.enqueue(DialogService::Answer::No); // the save question
    if (seed == 0)
        u.sim.setPacing(0);
    else
        u.sim.setRandomSplit(seed, Zufallsstuecke::kStueck, Zufallsstuecke::kLueckeUs);

    const auto laeuft = [&] {
        return u.anzeige.shown && (u.online.laeuft() || u.st.laeuft()) &&
               u.sim.programConnected() && u.sim.lineAccepted();
    };
    const auto spielen = [&] {
        if (u.gauge)
            u.gauge->setStatussaetze(saetzeST(), false);
        else
            for (const QString &zeile : zeilenVon(lauf))
                u.sim.trigger(zeile);
    };
    const auto abgespielt = [&] {
        return (!u.gauge || u.gauge->statusAbgespielt()) && u.sim.pendingBytes() == 0 &&
               u.link.InBufferCount() == 0;
    };
    // Once all is read: as many entries as the lines give, or a generous while (then the
    // comparison shows what is missing).
    auto seit = std::make_shared<QElapsedTimer>();
    const auto fertig = [&, seit] {
        if (!seit->isValid())
            seit->start();
        return u.z.stat1Mess.size() == erwartet || seit->elapsed() > 5000;
    };
    u.ablauf.dann(QStringLiteral("run"), laeuft, spielen)
        .dann(QStringLiteral("played"), abgespielt, [] {})
        .dann(QStringLiteral("settled"), fertig, [] {})
        .warten(200)
        .dann(
            QStringLiteral("stop"), [] { return true; }, [&] { u.z.OnlineStop = true; });
    u.ablauf.start();
    switch (lauf) {
    case Lauf::ArdaGauge:
        u.online.starten(OnlineMessung::Modus::ArdaGauge);
        break;
    case Lauf::ZentraMaster:
        u.online.starten(OnlineMessung::Modus::ZentraMaster);
        break;
    case Lauf::NiloGauge:
        u.online.starten(OnlineMessung::Modus::NiloGauge);
        break;
    case Lauf::FL900:
        u.online.starten(OnlineMessung::Modus::FL900);
        break;
    case Lauf::ZentraFN:
        u.link.setSettings(QStringLiteral("1200,n,8,1"));
        u.online.mnuOnlineFN_Click();
        break;
    case Lauf::ZentraST:
        u.st.mnuDisplay_Click();
        break;
    }
    u.ablauf.stop();
    if (!u.ablauf.fertig())
        fehler = u.ablauf.fehler();

    qsizetype groesstes = 0;
    const SimTranscript t = u.sim.transcript();
    for (const SimTranscript::Entry &e : t.entries())
        if (e.kind == SimTranscript::Kind::ToProgram)
            groesstes = qMax(groesstes, e.bytes.size());
    return {u.z.stat1Mess, u.reihe.berichtText(), u.anzeige.werte, u.dialoge.messages(), groesstes};
}
} // namespace

Q_DECLARE_METATYPE(Lauf)

class tst_OnlineMessungStuecke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gleicheReihe_data();
    void gleicheReihe();

private:
    QHash<int, Ergebnis> m_ganz;
};

void tst_OnlineMessungStuecke::gleicheReihe_data()
{
    QTest::addColumn<Lauf>("lauf");
    QTest::addColumn<quint32>("seed");
    const std::pair<const char *, Lauf> laeufe[] = {
        {"ARDA-GAUGE FE-K / FN-K", Lauf::ArdaGauge},
        {"ZENTRA-GAUGE -Prime-Master-", Lauf::ZentraMaster},
        {"NILO-GAUGE FE / FE-L / FN", Lauf::NiloGauge},
        {"ZENTRA-GAUGE FE / FE-L / FN", Lauf::ZentraFN},
        {"FL-900 Feldmessgerät", Lauf::FL900},
        {"ZENTRA-GAUGE ST", Lauf::ZentraST},
    };
    for (const quint32 seed : Zufallsstuecke::seeds())
        for (const auto &[name, lauf] : laeufe)
            QTest::addRow("%s, seed %u", name, seed) << lauf << seed;
}

void tst_OnlineMessungStuecke::gleicheReihe()
{
    QFETCH(Lauf, lauf);
    QFETCH(quint32, seed);

    QString fehler;
    const QStringList erwartet = eintraegeVon(lauf);
    if (!m_ganz.contains(int(lauf))) {
        const Ergebnis ganz = messen(lauf, 0, erwartet.size(), fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(QStringLiteral("whole lines: ") + fehler));
        // Nothing lost in either mode: the whole lines give every entry.
        QCOMPARE(ganz.eintraege, erwartet);
        m_ganz.insert(int(lauf), ganz);
    }
    const Ergebnis &ganz = m_ganz[int(lauf)];

    const Ergebnis stuecke = messen(lauf, seed, erwartet.size(), fehler);
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
    QVERIFY(stuecke.groesstesStueck <= Zufallsstuecke::kStueck);
    QCOMPARE(stuecke.eintraege, ganz.eintraege);
    QCOMPARE(stuecke.bericht, ganz.bericht);
    QCOMPARE(stuecke.anzeigen, ganz.anzeigen);
    QCOMPARE(stuecke.meldungen, ganz.meldungen);
}

QTEST_GUILESS_MAIN(tst_OnlineMessungStuecke)
#include "tst_OnlineMessungStuecke.moc"
