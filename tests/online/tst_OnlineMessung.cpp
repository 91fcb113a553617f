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
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "ZeichnerStandIn.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
using Modus = OnlineMessung::Modus;
using Art = OnlineInstrument::Art;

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
    Ablauf ablauf{[this] { z.OnlineStop = true; }};
    // The value list's selection as the window keeps it: a reading selects its entry, a
    // new list selects nothing.
    int gewaehlt = -1;
    bool auswahlAus = false;

    Umgebung()
    {
        EscState::instance().reset();
        PortMap map;
        map.setDevice(3, dir.filePath(QStringLiteral("com3")));
        map.setDevice(4, dir.filePath(QStringLiteral("fehlt")));
        link.setPortMap(map);
        link.setCommPort(3);
        QObject::connect(&reihe, &Messreihe::listEntrySet, [this](qsizetype i, bool select) {
            if (select && !auswahlAus)
                gewaehlt = int(i);
        });
        QObject::connect(&reihe, &Messreihe::listChanged, [this] { gewaehlt = -1; });
        online.setAuswahl([this] { return gewaehlt; });
    }
    ~Umgebung() { EscState::instance().reset(); }

    bool simulator(Art art, bool timer = false)
    {
        if (!sim.open(dir.filePath(QStringLiteral("com3"))))
            return false;
        SimOptions o;
        o.startOnOpen = timer;
        o.delayMs = 50;
        sim.setInstrument(std::make_unique<OnlineInstrument>(art, o));
        return true;
    }
    // The run is under way: the port open at the instrument's side, the window shown.
    std::function<bool()> laeuft()
    {
        return [this] { return anzeige.shown && online.laeuft() && sim.programConnected(); };
    }
    std::function<bool()> eintraege(int n)
    {
        return [this, n] { return z.stat1Mess.size() == n; };
    }
    // Everything sent has been read and the list holds n entries.
    std::function<bool()> ruhig(int n)
    {
        return [this, n] {
            return sim.pendingBytes() == 0 && link.InBufferCount() == 0 && z.stat1Mess.size() == n;
        };
    }
    std::function<void()> stopp()
    {
        return [this] { z.OnlineStop = true; };
    }
    std::function<void()> tasten(const QStringList &namen)
    {
        return [this, namen] {
            for (const QString &n : namen)
                sim.trigger(n);
        };
    }
    void starten(const std::function<void()> &start)
    {
        ablauf.start();
        start();
        ablauf.stop();
    }
    void starten(Modus modus)
    {
        starten([this, modus] { online.starten(modus); });
    }
};

Modus modusVon(Art art)
{
    switch (art) {
    case Art::ArdaGauge:
        return Modus::ArdaGauge;
    case Art::NiloGauge:
        return Modus::NiloGauge;
    case Art::FL900:
        return Modus::FL900;
    default:
        return Modus::ZentraMaster;
    }
}
} // namespace

class tst_OnlineMessung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anzeigewert_data();
    void anzeigewert();
    void messwerttext_data();
    void messwerttext();
    void feldmesserGrenze_data();
    void feldmesserGrenze();

    void modeSettingsAndModemLines_data();
    void modeSettingsAndModemLines();
    void loopOnClosedPortOpensWithLinkSettings();
    void readingsOfAMode_data();
    void readingsOfAMode();
    void displayTexts_data();
    void displayTexts();
    void otherUnitRefusedOnce();
    void clipboardAfterEachReading();
    void deleteMessageWithSelection();
    void deleteMessageWithoutSelection();
    void escHeldAtTheEnd();
    void escNeverReleasedEndsAnyway();
    void escPressedBeforeTheRun();
    void thousandReadingsBackToBack();
    void unplugDuringRun();
    void portCannotBeOpened_data();
    void portCannotBeOpened();
    void settingsRefused_data();
    void settingsRefused();
    void saveQuestionBeforeRun();
    void closedWindowsStartANewSeries();
    void valueListDeleteDuringRun();
    void reEvaluationInTheYieldOfAReading_data();
    void reEvaluationInTheYieldOfAReading();
    void floodWithoutLineEnd();
};

void tst_OnlineMessung::anzeigewert_data()
{
    QTest::addColumn<double>("zahl");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QString>("text");
    QTest::newRow("1234.567 mT") << 1234.567 << "mT"
                                 << "1234.56";
    QTest::newRow("12.35 mT") << 12.35 << "mT"
                              << "12.35";
    QTest::newRow("250.5 kA/m") << 250.5 << "kA/m"
                                << "250.5";
    QTest::newRow("0.1 mT") << 0.1 << "mT"
                            << "0.10";
    QTest::newRow("123.456 µm") << 123.456 << "µm"
                                << "123.5";
    QTest::newRow("12.5 µm") << 12.5 << "µm"
                             << "12.5";
    QTest::newRow("1000 µm") << 1000.0 << "µm"
                             << "1000";
    QTest::newRow("1234.5 A/cm") << 1234.5 << "A/cm"
                                 << "1234.5";
    QTest::newRow("99.96 Oe(G)") << 99.96 << "Oe(G)"
                                 << "100.0";
}

void tst_OnlineMessung::anzeigewert()
{
    QFETCH(double, zahl);
    QFETCH(QString, einheit);
    QFETCH(QString, text);
    QCOMPARE(OnlineMessung::Anzeigewert(zahl, einheit), text);
}

void tst_OnlineMessung::messwerttext_data()
{
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("text");
    QTest::newRow("FE at 15: from 5") << "#01712.5 µm   FE\r"
                                      << "12.5 µm   FE\r";
    QTest::newRow("FE at 11: whole line") << "  12.5 µm FE\r"
                                          << "  12.5 µm FE\r";
    QTest::newRow("no FE: whole line") << " 0.05 mT\r"
                                       << " 0.05 mT\r";
    QTest::newRow("Fe at 13: from 3") << "ab12.5 ym   Fe\r"
                                      << "12.5 ym   Fe\r";
    QTest::newRow("mils, FE at 15: from 4") << "    12.5 mils FE\r"
                                            << " 12.5 mils FE\r";
    QTest::newRow("MILS without FE: from 2") << "x1.5 MILS\r"
                                             << "1.5 MILS\r";
}

void tst_OnlineMessung::messwerttext()
{
    QFETCH(QString, zeile);
    QFETCH(QString, text);
    QCOMPARE(OnlineMessung::Messwerttext(zeile), text);
}

void tst_OnlineMessung::feldmesserGrenze_data()
{
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<bool>("darunter");
    QTest::newRow("0.05 mT") << "   0.05 mT\r"
                             << "mT" << true;
    QTest::newRow("0.1 mT") << "    0.1 mT\r"
                            << "mT" << false;
    QTest::newRow("-0.05 kA/m") << "  -0.05 kA/m\r"
                                << "kA/m" << true;
    QTest::newRow("0.9 A/cm") << "    0.9 A/cm\r"
                              << "A/cm" << true;
    QTest::newRow("1.0 A/cm") << "    1.0 A/cm\r"
                              << "A/cm" << false;
    QTest::newRow("-12 Oe") << "    -12 Oe\r"
                            << "Oe(G)" << false;
}

void tst_OnlineMessung::feldmesserGrenze()
{
    QFETCH(QString, zeile);
    QFETCH(QString, einheit);
    QFETCH(bool, darunter);
    QCOMPARE(OnlineMessung::unterFeldmesserGrenze(zeile, einheit), darunter);
}

void tst_OnlineMessung::modeSettingsAndModemLines_data()
{
    QTest::addColumn<Modus>("modus");
    QTest::addColumn<Art>("art");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("auswahl");
    QTest::addColumn<bool>("filter");
    QTest::newRow("ARDA-GAUGE") << Modus::ArdaGauge << Art::ArdaGauge << "38400,n,8,1" << 255
                                << false;
    QTest::newRow("ZENTRA-GAUGE Prime-Master")
        << Modus::ZentraMaster << Art::ZentraMaster << "38400,n,8,1" << 0 << false;
    QTest::newRow("NILO-GAUGE") << Modus::NiloGauge << Art::NiloGauge << "1200,n,8,1" << 0 << false;
    QTest::newRow("FL-900") << Modus::FL900 << Art::FL900 << "38400,n,8,1" << 0 << true;
}

// During the run the link holds the mode's settings with RTS and DTR on and the mode's
// flags are set; a run ended without a reading closes the port, frees the menus, undoes
// the flags and asks nothing.
void tst_OnlineMessung::modeSettingsAndModemLines()
{
    QFETCH(Modus, modus);
    QFETCH(Art, art);
    QFETCH(QString, settings);
    QFETCH(int, auswahl);
    QFETCH(bool, filter);
    Umgebung u;
    QVERIFY(u.simulator(art));
    u.z.EinheitMM = true;
    u.link.setSettings(QStringLiteral("9600,n,8,1"));
    QString gesehen;
    bool rtsDtr = false, gesperrt = false;
    int geraet = -1;
    bool feldfilter = !filter, mm = true;
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), [&] {
        gesehen = u.link.Settings();
        rtsDtr = u.link.RTSEnable() && u.link.DTREnable();
        gesperrt = u.shell.locked;
        geraet = u.z.GeraeteAuswahl;
        feldfilter = u.z.FeldmesserFilter;
        mm = u.z.EinheitMM;
    });
    u.ablauf.dann(
        QStringLiteral("settings at the instrument"),
        [&] { return u.sim.line().text() == settings; }, u.stopp());

    u.starten(modus);

    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(gesehen, settings);
    QVERIFY(rtsDtr);
    QVERIFY(gesperrt);
    QCOMPARE(geraet, auswahl);
    QCOMPARE(feldfilter, filter);
    QVERIFY(!mm);
    QCOMPARE(u.anzeige.thema, 230);
    // The end.
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.link.RTSEnable() && !u.link.DTREnable());
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QVERIFY(!u.z.OnlineAktiv);
    QCOMPARE(u.z.GeraeteAuswahl, quint8(0));
    QVERIFY(!u.z.FeldmesserFilter);
    QVERIFY(u.dialoge.calls.isEmpty());
    QVERIFY(!u.z.Ungespeichert);
    QVERIFY(u.sim.waitForProgramConnected(false, 10000));
}

// "ZENTRA-GAUGE FE / FE-L / FN" is the loop alone: on a closed port it opens it with what
// the link holds and locks the menus itself; the mode flags stay as they were.
void tst_OnlineMessung::loopOnClosedPortOpensWithLinkSettings()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraFN));
    u.link.setSettings(QStringLiteral("1200,n,8,1"));
    u.z.GeraeteAuswahl = 0;
    bool gesperrt = false;
    u.ablauf
        .dann(
            QStringLiteral("settings"), [&] { return u.laeuft()() && u.sim.line().baud == 1200; },
            u.tasten({QString()}))
        .dann(QStringLiteral("reading"), u.eintraege(1), [&] {
            gesperrt = u.shell.locked;
            u.z.OnlineStop = true;
        });

    u.starten([&] { u.online.mnuOnlineFN_Click(); });

    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(gesperrt);
    QCOMPARE(u.link.Settings(), QStringLiteral("1200,n,8,1"));
    QCOMPARE(u.z.stat1Mess, QStringList{QStringLiteral("1: 48,2 µm  FE")});
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.link.PortOpen());
}

void tst_OnlineMessung::readingsOfAMode_data()
{
    QTest::addColumn<Art>("art");
    QTest::addColumn<QStringList>("zeilen"); // named keys: each is sent as one line with CR
    QTest::addColumn<QStringList>("eintraege");

    // Pairs of lone carriage returns: one entry each; the start signal is no reading.
    QTest::newRow("ARDA-GAUGE pairs of CRs, start signal")
        << Art::ArdaGauge
        << QStringList{"$s$", "    12.5 µm  FE", "    13.1 µm  FE", "    14.2 µm NFE"}
        << QStringList{"1: 12,5 µm  FE", "2: 13,1 µm  FE", "3: 14,2 µm NFE"};
    // A reading in another thickness unit is converted to the series' unit, with all its
    // digits: 0.842 mm = 33.15 mils.
    QTest::newRow("start signal") << Art::ZentraMaster
                                  << QStringList{"$s$", "   12.5 mils FE", "$s$", "   0.842 mm FE"}
                                  << QStringList{"1: 12,5 mils  FE", "2: 33,15 mils  FE"};
    // One field unit a run: a series never mixes them (see otherUnitRefusedOnce).
    QTest::newRow("FL-900 filter limit in mT")
        << Art::FL900 << QStringList{"   0.05 mT", "    0.1 mT", "  250.5 mT"}
        << QStringList{"1: 0,10 mT", "2: 250,5 mT"};
    QTest::newRow("FL-900 filter limit in A/cm")
        << Art::FL900 << QStringList{"    0.9 A/cm", "    1.0 A/cm"} << QStringList{"1: 1,0 A/cm"};
    QTest::newRow("FL-900 kA/m") << Art::FL900 << QStringList{"   1.25 kA/m"}
                                 << QStringList{"1: 1,25 kA/m"};
    QTest::newRow("FL-900 Oe and G") << Art::FL900 << QStringList{"   45.0 Oe", "     44 G"}
                                     << QStringList{"1: 45 Oe(G)", "2: 44 Oe(G)"};
    QTest::newRow("NILO-GAUGE ym and MM")
        << Art::NiloGauge << QStringList{"   25.4 ym FE", "  1.25 MM FE"}
        << QStringList{"1: 25,4 µm  FE", "2: 1250 µm  FE"};
    QTest::newRow("FE at position 15")
        << Art::ZentraMaster << QStringList{"#01712.5 µm   FE"} << QStringList{"1: 12,5 µm  FE"};
    // The first reading names no unit: nothing is added, and no value number is used up.
    QTest::newRow("first reading without unit")
        << Art::ZentraMaster << QStringList{"   12.5", "   13.0 µm"} << QStringList{"1: 13,0 µm"};
    // A carriage return on its own is no reading, whichever gauge sends it.
    QTest::newRow("lone CR of another gauge")
        << Art::ZentraMaster << QStringList{"   12.5 µm", "\r", "  ", "   13.0 µm"}
        << QStringList{"1: 12,5 µm", "2: 13,0 µm"};
}

void tst_OnlineMessung::readingsOfAMode()
{
    QFETCH(Art, art);
    QFETCH(QStringList, zeilen);
    QFETCH(QStringList, eintraege);
    Umgebung u;
    QVERIFY(u.simulator(art));
    bool ungespeichert = false;
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten(zeilen));
    u.ablauf.dann(QStringLiteral("entries"), u.ruhig(int(eintraege.size())),
                  [&] { ungespeichert = u.z.Ungespeichert; });
    u.ablauf.warten(150).dann(
        QStringLiteral("stop"), [] { return true; }, u.stopp());

    u.starten(modusVon(art));

    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, eintraege);
    QCOMPARE(u.z.MessNr, qint64(eintraege.size()));
    // Unsaved from the first reading on, so that ending the program asks.
    QVERIFY(ungespeichert);
    QVERIFY(u.z.Ungespeichert);
    // The end asks to save.
    QCOMPARE(u.dialoge.messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("SPEICHERN"));
    QCOMPARE(u.dialoge.calls.last().buttons, DialogService::Buttons::YesNo);
    QVERIFY(u.z.Einheit.isEmpty());
}

void tst_OnlineMessung::displayTexts_data()
{
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QStringList>("werte");
    QTest::addColumn<QStringList>("eintraege");
    QTest::newRow("field") << QStringList{"  1234.567 mT", "   12.3456 mT", "  250.5 mT"}
                           << QStringList{"1234.56", "12.35", "250.5"}
                           << QStringList{"1: 1234,567 mT", "2: 12,35 mT", "3: 250,5 mT"};
    QTest::newRow("thickness") << QStringList{"  123.456 µm", "   12.34 µm", "  1234.5 µm"}
                               << QStringList{"123.5", "12.3", "1234.5"}
                               << QStringList{"1: 123,456 µm", "2: 12,3 µm", "3: 1234,5 µm"};
}

void tst_OnlineMessung::displayTexts()
{
    QFETCH(QStringList, zeilen);
    QFETCH(QStringList, werte);
    QFETCH(QStringList, eintraege);
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten(zeilen))
        .dann(QStringLiteral("entries"), u.ruhig(3), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.anzeige.werte, werte);
    QCOMPARE(u.z.stat1Mess, eintraege);
    // Line diagram with its tolerances from the second reading on.
    QCOMPARE(u.zeichner.toleranz, 2);
}

// A reading of another quantity during a run is not counted: the user is told once, the
// next reading takes its number, and readings in another thickness unit are converted.
void tst_OnlineMessung::otherUnitRefusedOnce()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.ablauf
        .dann(QStringLiteral("run"), u.laeuft(),
              u.tasten({"   12.5 µm", "    5.0 mT", "    6.0 mT", "   0.5 mils", "   13.0 µm"}))
        .dann(QStringLiteral("entries"), u.ruhig(3), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 12,5 µm", "2: 12,7 µm", "3: 13,0 µm"}));
    QCOMPARE(u.z.StatAnzahl, qint64(3));
    // Told in the window, not in a box that would halt the run; the save question at its end.
    QCOMPARE(u.anzeige.hinweise.size(), 1);
    QVERIFY(u.anzeige.hinweise.first().startsWith(
        QStringLiteral("Messwerte in mT werden nicht übernommen: die Messreihe ist in µm")));
    QCOMPARE(u.dialoge.messages(),
             QStringList{QStringLiteral("Möchten Sie Ihre Messwerte speichern ?")});
    // After the run a note is a box again.
    u.reihe.hinweisen(QStringLiteral("danach"));
    QCOMPARE(u.dialoge.messages().last(), QStringLiteral("danach"));
    QCOMPARE(u.anzeige.hinweise.size(), 1);
}

// After each reading the clipboard, and the report text that printing takes, hold the
// header, the statistics and the readings so far, one a line: the same text an evaluation
// of the list would give.
void tst_OnlineMessung::clipboardAfterEachReading()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.z.txtEingabe1 = QStringLiteral("Kunde A");
    u.z.Formular_Texteingabe();
    QStringList ablage, erwartet, bericht;
    u.anzeige.beiWert = [&] {
        ablage << u.clipboard.content;
        bericht << u.z.Berichtstext;
        erwartet << u.reihe.berichtText();
    };
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm"}))
        .dann(QStringLiteral("entries"), u.ruhig(2), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(ablage.size(), 2);
    QCOMPARE(ablage, erwartet);
    QCOMPARE(bericht, erwartet);
    QCOMPARE(ablage.at(0), u.z.Kopftext + QStringLiteral("\r\n\r\n\r\n1: 10,0 µm\r\n\r\n\r\n"));
    QVERIFY(ablage.at(1).contains(QStringLiteral("Mean:    15,00 µm\r\n")));
    QVERIFY(ablage.at(1).endsWith(QStringLiteral("\r\n1: 10,0 µm\r\n2: 20,0 µm\r\n\r\n\r\n")));
}

// "del" with the last reading selected: the entry shows "DELETE !", the series is evaluated
// again without it, the display is emptied and "Messwert einfügen" offers it back. The run
// goes on with the menus locked.
void tst_OnlineMessung::deleteMessageWithSelection()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    QStringList geschrieben;
    QObject::connect(&u.reihe, &Messreihe::listEntrySet,
                     [&](qsizetype i, bool) { geschrieben << u.z.stat1Mess.at(i); });
    bool gesperrt = false;
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm"}))
        .dann(QStringLiteral("two"), u.ruhig(2), u.tasten({"del"}))
        .dann(
            QStringLiteral("deleted"), [&] { return geschrieben.contains("DELETE !"); }, [] {})
        // The display is emptied.
        .dann(
            QStringLiteral("one left"), [&] { return u.ruhig(1)() && u.anzeige.wert.isEmpty(); },
            u.tasten({"   30.0 µm"}))
        .dann(QStringLiteral("next reading"), u.ruhig(2), [&] {
            gesperrt = u.shell.locked;
            u.z.OnlineStop = true;
        });
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(geschrieben, (QStringList{"1: 10,0 µm", "2: 20,0 µm", "DELETE !", "2: 30,0 µm"}));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 30,0 µm"}));
    QCOMPARE(u.z.KopieWert, QStringLiteral("2: 20,0 µm"));
    QVERIFY(u.reihe.insertEnabled());
    QVERIFY(gesperrt);
    QVERIFY(
        u.clipboard.content.endsWith(QStringLiteral("\r\n1: 10,0 µm\r\n2: 30,0 µm\r\n\r\n\r\n")));
    QVERIFY(!u.dialoge.messages().contains(QStringLiteral("Die Einlesedaten sind ungültig!")));
}

void tst_OnlineMessung::deleteMessageWithoutSelection()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.auswahlAus = true;
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm", "del"}))
        .dann(QStringLiteral("entries"), u.ruhig(2), [] {})
        .warten(150)
        .dann(
            QStringLiteral("stop"), [] { return true; }, u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    QVERIFY(u.z.KopieWert.isEmpty());
    QVERIFY(!u.reihe.insertEnabled());
    QCOMPARE(u.anzeige.wert, QStringLiteral("20.0"));
}

// Esc held down when the run ends: the window goes only once it is let go.
void tst_OnlineMessung::escHeldAtTheEnd()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    EscState &esc = EscState::instance();
    bool sichtbarBeimLoslassen = false;
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm"}))
        .dann(QStringLiteral("reading"), u.ruhig(1), [&] { esc.press(); })
        .warten(300)
        .dann(
            QStringLiteral("release"), [] { return true; },
            [&] {
                sichtbarBeimLoslassen = u.anzeige.shown && u.online.laeuft();
                esc.release();
            });
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(sichtbarBeimLoslassen);
    QVERIFY(!u.anzeige.shown);
    QCOMPARE(u.z.stat1Mess.size(), 1);
}

// A release that never comes (it went to another program) does not hold the program.
void tst_OnlineMessung::escNeverReleasedEndsAnyway()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), [] { EscState::instance().press(); });
    QElapsedTimer t;
    t.start();
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QVERIFY(!u.online.laeuft());
    QVERIFY(!u.anzeige.shown);
    QVERIFY(t.elapsed() >= OnlineMessung::kEscLoslassenMs);
}

// An Esc pressed and let go before the run (closing a message) does not end it.
void tst_OnlineMessung::escPressedBeforeTheRun()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    EscState::instance().press();
    EscState::instance().release();
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm"}))
        .dann(QStringLiteral("reading"), u.ruhig(1), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, QStringList{"1: 10,0 µm"});
}

// Readings back to back at 38400 baud arrive several to a read: each gives one entry.
void tst_OnlineMessung::thousandReadingsBackToBack()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    QByteArray alle;
    QStringList erwartet;
    for (int i = 1; i <= 1000; ++i) {
        const QString wert =
            QString::number(10 + (i % 90)) + QStringLiteral(".") + QString::number(i % 10);
        alle += OnlineInstrument::bytes(QStringLiteral("   ") + wert + QStringLiteral(" µm  FE"));
        erwartet << QStringLiteral("%1: %2 µm  FE").arg(i).arg(QString(wert).replace('.', ','));
    }
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), [&] { u.sim.send(alle); });
    u.ablauf.dann(QStringLiteral("1000 entries"), u.ruhig(1000), [] {})
        .warten(100)
        .dann(
            QStringLiteral("stop"), [] { return true; }, u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess.size(), 1000);
    QCOMPARE(u.z.stat1Mess, erwartet);
    QCOMPARE(u.z.StatAnzahl, qint64(1000));
}

// The adapter goes in the middle of a run: the run ends as by Esc, the readings stay, a
// message says why, and the save question still comes.
void tst_OnlineMessung::unplugDuringRun()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm"}))
        .dann(QStringLiteral("two"), u.ruhig(2), [&] { u.sim.vanish(); });
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm"}));
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 2);
    QVERIFY2(m.at(0).contains(QStringLiteral("COM3")) &&
                 m.at(0).contains(QStringLiteral("unterbrochen")),
             qPrintable(m.at(0)));
    QCOMPARE(m.at(1), QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"));
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.anzeige.shown);
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(!u.z.OnlineAktiv);
}

void tst_OnlineMessung::portCannotBeOpened_data()
{
    QTest::addColumn<bool>("schleife");
    QTest::newRow("start operation") << false;
    QTest::newRow("loop on a closed port") << true;
}

// A missing device: a message names the port, its device and the cause; no run.
void tst_OnlineMessung::portCannotBeOpened()
{
    QFETCH(bool, schleife);
    Umgebung u;
    QVERIFY(u.link.setCommPort(4));
    if (schleife)
        u.online.mnuOnlineFN_Click();
    else
        u.online.mnuOnlineAG_Online_Click();
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().contains(QStringLiteral("COM4")) &&
                 m.first().contains(u.link.deviceName()) &&
                 m.first().contains(QStringLiteral("nicht vorhanden")),
             qPrintable(m.first()));
    QVERIFY(!u.shell.locked);
    QVERIFY(u.shell.log.contains(QStringLiteral("MenueFrei")));
    QVERIFY(!u.anzeige.shown);
    QVERIFY(!u.online.laeuft());
    QCOMPARE(u.z.GeraeteAuswahl, quint8(0));
}

void tst_OnlineMessung::settingsRefused_data()
{
    QTest::addColumn<Modus>("modus");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("teil");
    QTest::newRow("NILO-GAUGE, no 1200 baud") << Modus::NiloGauge << "1200,n,8,1"
                                              << "Baudrate";
    QTest::newRow("ARDA-GAUGE, stop bits") << Modus::ArdaGauge << "38400,n,8,1"
                                           << "Stoppbits";
}

// A port that does not take the mode's settings: a message names the port, the settings
// and what was refused; the menus are free, no window opens, nothing runs, the port is
// closed and the mode's flags are undone.
void tst_OnlineMessung::settingsRefused()
{
    QFETCH(Modus, modus);
    QFETCH(QString, settings);
    QFETCH(QString, teil);
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.link.setVerweigert({teil});
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.stopp());
    u.ablauf.start();
    u.online.starten(modus);
    u.ablauf.stop();
    const QStringList m = u.dialoge.messages();
    QCOMPARE(m.size(), 1);
    QVERIFY2(m.first().contains(QStringLiteral("COM3")) &&
                 m.first().contains(QStringLiteral("„%1“").arg(settings)) &&
                 m.first().contains(teil) && m.first().contains(QStringLiteral("nicht gestartet")),
             qPrintable(m.first()));
    QVERIFY(!u.online.laeuft());
    QVERIFY(!u.anzeige.shown);
    QVERIFY(!u.shell.locked);
    QVERIFY(!u.shell.log.contains(QStringLiteral("Open_Form")));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.z.OnlineAktiv);
    QCOMPARE(u.z.GeraeteAuswahl, quint8(0));
}

// An unsaved series: the save question comes before the run replaces it; a cancelled save
// starts nothing and leaves the port alone, "Nein" goes on.
void tst_OnlineMessung::saveQuestionBeforeRun()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.z.Datenpuffer = QStringLiteral("1: 5 µm\r\n2: 6 µm\r\n");
    u.reihe.Auswerten();
    u.z.Ungespeichert = true;
    u.dialoge.answers.enqueue(DialogService::Answer::Yes); // the save dialog is cancelled

    u.online.mnuOnlineZG_Master_Click();

    QCOMPARE(u.dialoge.messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QCOMPARE(u.dialoge.calls.last().kind, QStringLiteral("save"));
    QVERIFY(!u.link.PortOpen());
    QVERIFY(!u.shell.locked);
    QCOMPARE(u.z.stat1Mess.size(), 2);
    QVERIFY(u.z.Ungespeichert);
    QVERIFY(!u.anzeige.shown);

    u.dialoge.calls.clear();
    u.dialoge.answers.enqueue(DialogService::Answer::No);
    u.z.stat1MessToolTip = u.z.zeige_statToolTip = QStringLiteral("/messungen/alt.mes");
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.dialoge.messages(), QStringList{"Möchten Sie Ihre Messwerte speichern ?"});
    QVERIFY(u.z.stat1Mess.isEmpty());
    // The run's series is no file's: the reports do not name the old one.
    QVERIFY(u.z.stat1MessToolTip.isEmpty());
    QVERIFY(u.z.zeige_statToolTip.isEmpty());
}

// Closing the child windows during a run discards the list (after the save question): the
// run goes on with a new series numbered from 1.
void tst_OnlineMessung::closedWindowsStartANewSeries()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm"}))
        .dann(QStringLiteral("two"), u.ruhig(2),
              [&] {
                  u.dialoge.answers.enqueue(DialogService::Answer::No);
                  QVERIFY(u.reihe.beforeCloseValueList());
              })
        .warten(50)
        .dann(
            QStringLiteral("next"), [] { return true; }, u.tasten({"   30.0 µm"}))
        .dann(QStringLiteral("one"), u.ruhig(1), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, QStringList{"1: 30,0 µm"});
    QCOMPARE(u.dialoge.messages().first(),
             QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"));
    QVERIFY(u.z.zeige_stat.isEmpty());
}

// Deleting a value with the value list's own menu during a run evaluates the series again
// (which frees the menus and clears the online state): the run takes both back and goes on.
void tst_OnlineMessung::valueListDeleteDuringRun()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    bool gesperrt = false, online = false;
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm"}))
        .dann(QStringLiteral("two"), u.ruhig(2),
              [&] {
                  u.dialoge.answers.enqueue(DialogService::Answer::Yes);
                  u.reihe.mnuDelete_Click(0);
              })
        .dann(QStringLiteral("one"), u.ruhig(1), u.tasten({"   30.0 µm"}))
        .dann(QStringLiteral("next"), u.ruhig(2), [&] {
            gesperrt = u.shell.locked;
            online = u.z.OnlineAktiv;
            u.z.OnlineStop = true;
        });
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 20,0 µm", "2: 30,0 µm"}));
    QVERIFY(gesperrt);
    QVERIFY(online);
    QVERIFY(
        u.clipboard.content.endsWith(QStringLiteral("\r\n1: 20,0 µm\r\n2: 30,0 µm\r\n\r\n\r\n")));
}

void tst_OnlineMessung::reEvaluationInTheYieldOfAReading_data()
{
    QTest::addColumn<bool>("loeschen");
    QTest::addColumn<QStringList>("eintraege");
    QTest::newRow("O.K. in the header dialog")
        << false << QStringList{"1: 10,0 µm", "2: 20,0 µm", "3: 30,0 µm"};
    QTest::newRow("value deleted in the list") << true << QStringList{"1: 20,0 µm", "2: 30,0 µm"};
}

// The series is evaluated again in the yield right after a reading was written (the user
// acts in that very moment): the next reading follows directly, no empty entry cuts the
// list short for saving, and at no yield of the run are the menus free.
void tst_OnlineMessung::reEvaluationInTheYieldOfAReading()
{
    QFETCH(bool, loeschen);
    QFETCH(QStringList, eintraege);
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    bool getan = false, freiImLauf = false;
    u.shell.beimYield = [&] {
        if (u.online.laeuft() && !u.shell.locked)
            freiImLauf = true;
        if (getan || u.z.stat1Mess.size() != 2 || u.z.stat1Mess.at(1).isEmpty())
            return;
        getan = true;
        if (loeschen) {
            u.dialoge.answers.enqueue(DialogService::Answer::Yes);
            u.reihe.mnuDelete_Click(0);
        } else {
            u.reihe.cmdOK_Click();
        }
    };
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), u.tasten({"   10.0 µm", "   20.0 µm"}))
        .dann(
            QStringLiteral("evaluated"),
            [&] { return getan && u.ruhig(int(eintraege.size()) - 1)(); }, u.tasten({"   30.0 µm"}))
        .dann(
            QStringLiteral("third reading"), [&] { return u.anzeige.wert == "30.0"; }, u.stopp());
    u.starten(Modus::ZentraMaster);
    u.shell.beimYield = nullptr;
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, eintraege);
    QVERIFY(!freiImLauf);
    QVERIFY(!u.shell.locked);
    // What a save writes holds every reading.
    u.reihe.stat1_Refresh();
    QVERIFY2(u.z.Datenpuffer.contains(QStringLiteral("30,0 µm")), qPrintable(u.z.Datenpuffer));
}

// A gauge first sends 16 MB without a carriage return (readings with LF line ends), pauses,
// and then sends three readings with CR: the three are taken at once, the user is told once
// about the overlong line, and the line held never grows past its limit.
void tst_OnlineMessung::floodWithoutLineEnd()
{
    Umgebung u;
    QVERIFY(u.simulator(Art::ZentraMaster));
    u.sim.setPacing(0);
    const QByteArray stueck = QByteArray("   99.9 \xB5m\n").repeated(64 * 1024 / 12 + 1);
    constexpr qsizetype kFlut = 16 * 1024 * 1024;
    qsizetype gesendet = 0;
    qsizetype groessteZeile = 0;
    // The flood goes out in pieces as the line takes them, so that the test itself holds
    // little of it.
    auto fluten = [&] {
        groessteZeile = qMax(groessteZeile, u.online.empfang().rest().size());
        while (gesendet < kFlut && u.sim.pendingBytes() < 4 * stueck.size()) {
            u.sim.send(stueck);
            gesendet += stueck.size();
        }
        return gesendet >= kFlut && u.sim.pendingBytes() == 0 && u.link.InBufferCount() == 0;
    };
    u.ablauf.dann(QStringLiteral("run"), u.laeuft(), [] {})
        .dann(QStringLiteral("16 MB sent and read"), fluten, [] {})
        .dann(
            QStringLiteral("the gauge's pause ends the overlong line"),
            [&] { return !u.online.empfang().verwirft(); },
            u.tasten({"   10.0 µm", "   20.0 µm", "   30.0 µm"}))
        .dann(QStringLiteral("three readings"), u.ruhig(3), u.stopp());
    u.starten(Modus::ZentraMaster);
    QVERIFY2(u.ablauf.fertig(), qPrintable(u.ablauf.fehler()));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 µm", "2: 20,0 µm", "3: 30,0 µm"}));
    QVERIFY(groessteZeile <= Zeilenempfang::kMaxZeile);
    // The note goes to the window while the readings go on; no box halts the run.
    QCOMPARE(u.anzeige.hinweise.size(), 1);
    QVERIFY2(u.anzeige.hinweise.first().contains(QStringLiteral("ohne Zeilenende")),
             qPrintable(u.anzeige.hinweise.first()));
    QCOMPARE(u.dialoge.messages(),
             QStringList{QStringLiteral("Möchten Sie Ihre Messwerte speichern ?")});
}

QTEST_GUILESS_MAIN(tst_OnlineMessung)
#include "tst_OnlineMessung.moc"
