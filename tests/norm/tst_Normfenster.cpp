#include "Ablauf.h"
#include "EscState.h"
#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Normfenster.h"
#include "OnlineAnzeige.h"
#include "OnlineInstrument.h"
#include "OnlineMessung.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
class AnzeigeStandIn : public OnlineAnzeige {
public:
    bool shown = false;
    void zeigen() override { shown = true; }
    void verbergen() override { shown = false; }
    bool sichtbar() const override { return shown; }
    void setWert(const QString &) override {}
    void setEinheit(const QString &) override {}
    void setHilfethema(int) override {}
};

struct Umgebung {
    TestHome home;
    QTemporaryDir dir;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe{z, shell, dialoge, clipboard, nullptr};
    Normfenster fenster{reihe};

    // The series as an evaluation of these value lines leaves it.
    void werte(const QStringList &zeilen, const QString &tolmin = QString(),
               const QString &tolmax = QString())
    {
        reihe.Reset_Statistic();
        z.txtTolmin = tolmin;
        z.txtTolmax = tolmax;
        QStringList nummeriert;
        for (int i = 0; i < zeilen.size(); ++i)
            nummeriert << QStringLiteral("%1:  %2").arg(i + 1).arg(zeilen.at(i));
        reihe.zeilenAuswerten(nummeriert);
        reihe.aktualisiereAnzeigen();
    }
    QStringList spalte(int c) const
    {
        QStringList s;
        for (int r = 0; r < fenster.tblKriterien->rowCount(); ++r)
            s << fenster.tblKriterien->item(r, c)->text();
        return s;
    }
};

void speichern(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The chart lays itself out in the event loop.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w.grab().save(QDir(folder).filePath(name));
}
} // namespace

class tst_Normfenster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdictAndColours();
    void noVerdict_data();
    void noVerdict();
    void proposalFromLowerTolerance();
    void standardChangesInputs();
    void histogram();
    void followsDelete();
    void followsOnlineReadings();
};

void tst_Normfenster::verdictAndColours()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm",
             "85.0 µm", "85.0 µm", "85.0 µm"},
            QStringLiteral("100"), QStringLiteral("120"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 10);
    // 30 % from 80 % to 100 % of NDFT: the one criterion that fails.
    QCOMPARE(u.spalte(3), (QStringList{"erfüllt", "erfüllt", "nicht erfüllt", "erfüllt"}));
    QCOMPARE(u.spalte(1), (QStringList{"102,5 µm", "85,00 µm", "30,0 % (3 von 10)", "110,0 µm"}));
    QCOMPARE(u.fenster.tblKriterien->item(0, 3)->foreground().color(), QColor(0, 128, 0));
    QCOMPARE(u.fenster.tblKriterien->item(2, 3)->foreground().color(), QColor(192, 0, 0));
    QCOMPARE(u.fenster.lblErgebnis->text(),
             QStringLiteral("ISO 19840, 10 Messwerte: nicht erfüllt"));
    QCOMPARE(u.fenster.lblErgebnis->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    QVERIFY(u.fenster.lblFaehigkeit->text().contains(QStringLiteral("Cp: ")));
    speichern(u.fenster, QStringLiteral("Normfenster_iso.png"));

    // One fewer reading in the band: the table turns green.
    u.werte({"110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm", "110.0 µm",
             "110.0 µm", "85.0 µm", "85.0 µm"},
            QStringLiteral("100"), QStringLiteral("120"));
    QTRY_VERIFY(u.fenster.ergebnis().erfuellt);
    QCOMPARE(u.spalte(3), QStringList(4, QStringLiteral("erfüllt")));
    QCOMPARE(u.fenster.lblErgebnis->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

void tst_Normfenster::noVerdict_data()
{
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("grund");
    QTest::newRow("empty") << QStringList{} << "100"
                           << "die Messreihe hat 0";
    QTest::newRow("one reading") << QStringList{"110.0 µm"} << "100"
                                 << "die Messreihe hat 1";
    QTest::newRow("mT") << QStringList{"12.5 mT", "13.5 mT"} << "10"
                        << "in mT gemessen, einer Einheit der Feldmessgeräte";
    QTest::newRow("NDFT 0") << QStringList{"110.0 µm", "111.0 µm"} << "0"
                            << "NDFT) muss größer als 0 sein";
    QTest::newRow("NDFT empty") << QStringList{"110.0 µm", "111.0 µm"} << ""
                                << "NDFT) muss größer als 0 sein";
}

void tst_Normfenster::noVerdict()
{
    QFETCH(QStringList, zeilen);
    QFETCH(QString, soll);
    QFETCH(QString, grund);
    Umgebung u;
    u.fenster.show();
    u.werte(zeilen);
    u.fenster.txtSoll->setText(soll);
    u.fenster.aktualisieren();
    QVERIFY(!u.fenster.ergebnis().bewertet);
    QVERIFY2(u.fenster.lblErgebnis->text().startsWith(
                 QStringLiteral("Keine Bewertung nach ISO 19840: ")),
             qPrintable(u.fenster.lblErgebnis->text()));
    QVERIFY2(u.fenster.lblErgebnis->text().contains(grund),
             qPrintable(u.fenster.lblErgebnis->text()));
    QCOMPARE(u.fenster.tblKriterien->rowCount(), 0);
    if (QTest::currentDataTag() == QByteArray("mT"))
        speichern(u.fenster, QStringLiteral("Normfenster_feldmesser.png"));
}

void tst_Normfenster::proposalFromLowerTolerance()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "120.0 µm"}, QStringLiteral("95,5"));
    QTRY_COMPARE(u.fenster.txtSoll->text(), QStringLiteral("95,5"));
    QCOMPARE(u.fenster.ergebnis().eingaben.soll, 95.5);
    // A new tolerance gives a new proposal while the user has entered none of their own.
    u.werte({"110.0 µm", "120.0 µm"}, QStringLiteral("90"));
    QTRY_COMPARE(u.fenster.txtSoll->text(), QStringLiteral("90"));
    QTest::keyClicks(u.fenster.txtSoll, QStringLiteral("0"));
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.soll, 900.0);
    u.werte({"110.0 µm", "120.0 µm"}, QStringLiteral("80"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 2);
    QCOMPARE(u.fenster.txtSoll->text(), QStringLiteral("900"));
    QVERIFY(!u.fenster.ergebnis().erfuellt);
}

void tst_Normfenster::standardChangesInputs()
{
    Umgebung u;
    QVERIFY(!u.fenster.gewaehlt());
    u.fenster.show();
    QList<QString> zeilen;
    for (int i = 0; i < 17; ++i)
        zeilen << QStringLiteral("150.0 µm");
    u.werte(zeilen, QStringLiteral("100"));
    u.fenster.cboNorm->setCurrentIndex(2);
    QCOMPARE(u.fenster.lblSoll->text(), QStringLiteral("Mindestdicke:"));
    QCOMPARE(u.fenster.lblMax->text(), QStringLiteral("Höchstdicke:"));
    QVERIFY(u.fenster.cboRauheit->isHidden());
    u.fenster.txtMax->setText(QStringLiteral("200"));
    u.fenster.aktualisieren();
    QCOMPARE(u.fenster.ergebnis().eingaben.norm, Normbewertung::Norm::Sspc);
    QVERIFY(u.fenster.gewaehlt());
    QCOMPARE(u.fenster.gewaehlt()->norm, Normbewertung::Norm::Sspc);
    QCOMPARE(u.fenster.gewaehlt()->max, std::optional<double>(200));
    QCOMPARE(u.spalte(0).size(), 4);
    QVERIFY(u.fenster.ergebnis().erfuellt);
    // The two readings left over are named below the table.
    QVERIFY2(u.fenster.lblHinweise->text().contains(
                 QStringLiteral("Letzter Messpunkt unvollständig (2 von 3")),
             qPrintable(u.fenster.lblHinweise->text()));
    QVERIFY(!u.fenster.lblHinweise->isHidden());
    speichern(u.fenster, QStringLiteral("Normfenster_sspc.png"));

    u.fenster.cboNorm->setCurrentIndex(1);
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.norm, Normbewertung::Norm::ImoPspc);
    QVERIFY(u.fenster.txtMax->isHidden());
    QCOMPARE(u.spalte(0).size(), 2);

    u.fenster.cboNorm->setCurrentIndex(0);
    u.fenster.cboRauheit->setCurrentIndex(4); // profile unknown
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.rauheitUm, 25.0);
    QCOMPARE(u.fenster.ergebnis().kriterien.first().wert, 125.0);
}

void tst_Normfenster::histogram()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"8.0 µm", "10.0 µm", "12.0 µm", "10.5 µm", "9.5 µm"}, QStringLiteral("7"),
            QStringLiteral("13"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 5);
    const QList<QAbstractSeries *> s = u.fenster.histogramm->chart()->series();
    QStringList namen;
    for (const QAbstractSeries *a : s)
        namen << a->name();
    QCOMPARE(namen, (QStringList{"Messwerte", "Normalverteilung", "Untere Toleranz",
                                 "Obere Toleranz", "NDFT"}));
    // Bars of the five readings add up to five.
    const auto *balken = qobject_cast<QAreaSeries *>(s.first());
    QVERIFY(balken);
    const QList<QPointF> p = balken->upperSeries()->points();
    double summe = 0;
    QCOMPARE(p.size() % 4, 0);
    for (qsizetype i = 1; i < p.size(); i += 4)
        summe += p.at(i).y();
    QCOMPARE(summe, 5.0);
    QCOMPARE(qobject_cast<QLineSeries *>(s.at(2))->at(0).x(), 7.0);
    QCOMPARE(qobject_cast<QLineSeries *>(s.at(4))->at(0).x(), 7.0);
}

void tst_Normfenster::followsDelete()
{
    Umgebung u;
    u.fenster.show();
    u.werte({"110.0 µm", "120.0 µm", "130.0 µm"}, QStringLiteral("100"));
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 3);
    u.dialoge.answers.enqueue(DialogService::Answer::Yes);
    u.reihe.mnuDelete_Click(2);
    QTRY_COMPARE(u.fenster.ergebnis().anzahl, 2);
    QCOMPARE(u.fenster.ergebnis().faehigkeit->mittel, 115.0);
}

// Each reading of an online run reaches the window while the run goes on.
void tst_Normfenster::followsOnlineReadings()
{
    EscState::instance().reset();
    Umgebung u;
    PortMap map;
    map.setDevice(3, u.dir.filePath(QStringLiteral("com3")));
    MSComm link;
    link.setPortMap(map);
    link.setCommPort(3);
    InstrumentSimulator sim;
    QVERIFY(sim.open(u.dir.filePath(QStringLiteral("com3"))));
    SimOptions o;
    o.startOnOpen = false;
    o.delayMs = 50;
    sim.setInstrument(std::make_unique<OnlineInstrument>(OnlineInstrument::Art::ZentraMaster, o));
    AnzeigeStandIn anzeige;
    OnlineMessung online{u.z, u.reihe, u.shell, u.dialoge, link, anzeige, nullptr};
    u.z.txtTolmin = QStringLiteral("100");
    u.fenster.show();

    QStringList gesehen;
    Ablauf ablauf{[&u] { u.z.OnlineStop = true; }};
    const auto anzahl = [&u](int n) {
        return [&u, n] { return u.fenster.ergebnis().anzahl == n; };
    };
    ablauf
        .dann(
            QStringLiteral("run"),
            [&] { return anzeige.shown && online.laeuft() && sim.programConnected(); },
            [&] { sim.trigger(QStringLiteral("  110.0 µm")); })
        .dann(QStringLiteral("first reading shown"), anzahl(1),
              [&] {
                  gesehen << u.fenster.lblErgebnis->text();
                  sim.trigger(QStringLiteral("   89.0 µm"));
              })
        .dann(QStringLiteral("second reading shown"), anzahl(2),
              [&] {
                  gesehen << u.fenster.lblErgebnis->text();
                  sim.trigger(QStringLiteral("  121.0 µm"));
              })
        .dann(QStringLiteral("third reading shown"), anzahl(3), [&] {
            gesehen << u.fenster.lblErgebnis->text();
            speichern(u.fenster, QStringLiteral("Normfenster_online.png"));
            u.z.OnlineStop = true;
        });
    ablauf.start();
    online.starten(OnlineMessung::Modus::ZentraMaster);
    ablauf.stop();
    QVERIFY2(ablauf.fertig(), qPrintable(ablauf.fehler()));
    QCOMPARE(gesehen.size(), 3);
    QVERIFY2(gesehen.at(0).contains(QStringLiteral("die Messreihe hat 1")),
             qPrintable(gesehen.at(0)));
    // 110 and 89: one of the two readings from 80 % to under 100 % of NDFT.
    QCOMPARE(gesehen.at(1), QStringLiteral("ISO 19840, 2 Messwerte: nicht erfüllt"));
    // 110, 89, 121: mean 106,67, one of three in the band (33 %).
    QCOMPARE(gesehen.at(2), QStringLiteral("ISO 19840, 3 Messwerte: nicht erfüllt"));
    QCOMPARE(u.fenster.ergebnis().kriterien.at(2).wertText, QStringLiteral("33,3 % (1 von 3)"));
    QCOMPARE(u.fenster.txtSoll->text(), QStringLiteral("100"));
    EscState::instance().reset();
}

QTEST_MAIN(tst_Normfenster)
#include "tst_Normfenster.moc"
