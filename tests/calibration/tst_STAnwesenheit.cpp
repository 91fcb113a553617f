#include "Programmzustand.h"
#include "RecordingShell.h"
#include "STAnwesenheit.h"
#include "ScriptedDialogService.h"
#include "SimulierterGauge.h"
#include "Verbindungsmodus.h"

#include <QElapsedTimer>
#include <QTest>

class tst_STAnwesenheit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void antwortet_data()
    {
        QTest::addColumn<bool>("eingeschaltet");
        QTest::newRow("gauge") << true;
        QTest::newRow("switched off") << false;
    }
    // Command 41, then the text reset: whatever came means a gauge; its status records run on
    // until command 42.
    void antwortet()
    {
        QFETCH(bool, eingeschaltet);
        SimulierterGauge g;
        QVERIFY(g.bereit);
        g.gauge->setEingeschaltet(eingeschaltet);
        RecordingShell shell;
        Programmzustand z;
        z.Rohzeile = QStringLiteral("x");
        QVERIFY(Verbindungsmodus::ComPort_Binaermodus(g.link));
        QElapsedTimer t;
        t.start();
        QCOMPARE(STAnwesenheit::antwortet(g.link, z, shell), eingeschaltet);
        QVERIFY(t.elapsed() >= 500);
        QCOMPARE(g.vomProgramm(), QByteArray("T)"));
        QVERIFY(g.link.PortOpen());
        QCOMPARE(g.link.InputMode(), MSComm::InputModeKind::Text);
        QVERIFY(z.Rohzeile.isEmpty());
        QCOMPARE(g.gauge->sendetStatus(), eingeschaltet);
    }

    void meldung()
    {
        ScriptedDialogService d;
        STAnwesenheit::meldeFehlend(d);
        QCOMPARE(d.calls.size(), 1);
        QCOMPARE(
            d.calls[0].text,
            QStringLiteral("Kein ZENTRA-GAUGE ST angeschlossen oder Gerät nicht eingeschaltet!"));
        QCOMPARE(d.calls[0].title, QStringLiteral("GERÄTEFEHLER"));
        QCOMPARE(d.calls[0].icon, DialogService::Icon::Exclamation);
        QCOMPARE(d.calls[0].buttons, DialogService::Buttons::Ok);
    }
};

QTEST_GUILESS_MAIN(tst_STAnwesenheit)
#include "tst_STAnwesenheit.moc"
