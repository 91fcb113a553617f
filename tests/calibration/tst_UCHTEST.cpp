#include "RecordingShell.h"
#include "SimulierterGauge.h"
#include "UCHTEST.h"
#include "Verbindungsmodus.h"

#include <QTest>

using Gauge = ZentraGaugeSTInstrument;

class tst_UCHTEST : public QObject {
    Q_OBJECT
private:
    SimulierterGauge *m_g = nullptr;
    RecordingShell m_shell;
    UCHTEST *m_m = nullptr;

private Q_SLOTS:
    void init()
    {
        m_g = new SimulierterGauge;
        QVERIFY(m_g->bereit);
        QVERIFY(Verbindungsmodus::ComPort_Binaermodus(m_g->link));
        QVERIFY(m_g->sim.waitForProgramConnected(true, 10000));
        m_m = new UCHTEST(m_g->link, m_shell);
    }
    void cleanup()
    {
        delete m_m;
        delete m_g;
    }

    // Both records in the gauge's order of commands; each sequence begins and ends with 42.
    void readBoth()
    {
        m_g->gauge->setBeschaeftigt(1);
        QVERIFY(m_m->Lese_Kalibrierdaten());
        QCOMPARE(m_g->gauge->befehle(), (QList<quint8>{42, 44, 46, 47, 43, 42}));
        const KalibrierSatz &a = m_m->KalibrierDaten[0];
        const KalibrierSatz &b = m_m->KalibrierDaten[1];
        QCOMPARE(a.text(1), QStringLiteral("P-22  "));
        QCOMPARE(b.text(2), QStringLiteral("NFE "));
        QCOMPARE(a.zahl(30), -5);
        QCOMPARE(a.zahl(31), -120);
        QCOMPARE(a.zahl(32), 1000);
        QCOMPARE(a.zahl(35), 4000);
        QCOMPARE(a.zahl(37), 60000);
        QCOMPARE(b.zahl(31), -1);
        QCOMPARE(b.zahl(35), 4100);
        QVERIFY(m_m->zweiterSatzVorhanden());
        // 6 commands, 2 × 144 reads, and every ready wait answered busy once, then ready.
        const QByteArray aus = m_g->vomProgramm();
        QCOMPARE(aus.count('\xB4'), 288);
        QCOMPARE(aus.count('T'), 6);
        QCOMPARE(aus.count('G'), 16);
    }

    // Written back unchanged, the gauge's memory stays as it was, byte for byte: negative
    // 16-bit items and the bytes behind a text's first 0 byte included.
    void writeBackUnchanged()
    {
        QByteArray satz = Gauge::beispielSatz(0);
        satz.replace(Gauge::offset(5), 7, QByteArray("A\0xyzw\x01", 7));
        m_g->gauge->setSatz(0, satz);
        const QByteArray vorher = m_g->gauge->speicher();
        QVERIFY(m_m->Lese_Kalibrierdaten());
        for (bool erster : {true, false}) {
            m_m->ErsterSatz = erster;
            m_m->Satz_zu_Zeilen();
            QVERIFY(m_m->Zeilen_zu_Satz());
        }
        QVERIFY(m_m->Sende_Kalibrierdaten());
        QCOMPARE(m_g->gauge->befehle().mid(6), (QList<quint8>{42, 46, 47, 45, 42}));
        QCOMPARE(m_g->gauge->speicher(), vorher);
        QCOMPARE(m_g->geschrieben(), vorher);
    }

    // A gauge that falls silent while being read leaves the records held before.
    void failedReadKeepsRecords()
    {
        m_m->KalibrierDaten[1].setZahl(0, 7);
        m_m->verbindung().setGrenzen(300, 1000, 1000);
        m_g->gauge->verstummeNach(ZentraGaugeSTInstrument::Austausch::Lesen, 200);
        QVERIFY(!m_m->Lese_Kalibrierdaten());
        QCOMPARE(m_m->KalibrierDaten[1].zahl(0), 7);
        QCOMPARE(m_m->KalibrierDaten[0].zahl(32), 0);
    }

    void zeilen()
    {
        KalibrierSatz &s = m_m->KalibrierDaten[1];
        s.setZahl(0, 255);
        s.setText(1, QStringLiteral("AB"));
        s.setZahl(30, -5);
        s.setZahl(35, 65535);
        m_m->ErsterSatz = false;
        m_m->Satz_zu_Zeilen();
        QCOMPARE(m_m->KalibrierZeilen[0], QStringLiteral("255"));
        QCOMPARE(m_m->KalibrierZeilen[1], QStringLiteral("AB    "));
        QCOMPARE(m_m->KalibrierZeilen[2], QStringLiteral("    "));
        QCOMPARE(m_m->KalibrierZeilen[30], QStringLiteral("-5"));
        QCOMPARE(m_m->KalibrierZeilen[35], QStringLiteral("65535"));
        QCOMPARE(m_m->KalibrierZeilen[36], QStringLiteral("0"));
        m_m->ErsterSatz = true;
        m_m->Satz_zu_Zeilen();
        QCOMPARE(m_m->KalibrierZeilen[0], QStringLiteral("0"));
    }

    void zeilenZuSatz_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint32>("wert");
        QTest::newRow("byte") << 0 << "255" << true << 255;
        QTest::newRow("byte too large") << 0 << "256" << false << 0;
        QTest::newRow("byte negative") << 3 << "-1" << false << 0;
        QTest::newRow("16 bit negative") << 30 << "-32768" << true << -32768;
        QTest::newRow("16 bit too small") << 31 << "-32769" << false << 0;
        QTest::newRow("16 bit too large") << 31 << "32768" << false << 0;
        QTest::newRow("32 bit, blanks") << 35 << " 1234 " << true << 1234;
        QTest::newRow("32 bit, sign") << 35 << "+70000" << true << 70000;
        QTest::newRow("letters") << 33 << "12a4" << false << 0;
        QTest::newRow("decimal") << 33 << "12,5" << false << 0;
        QTest::newRow("empty") << 33 << "" << false << 0;
        QTest::newRow("sign alone") << 33 << "-" << false << 0;
        QTest::newRow("beyond 32 bits") << 33 << "2147483648" << false << 0;
    }
    // Every number text must be a whole number in range for its item; a bad one changes
    // nothing in the record.
    void zeilenZuSatz()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint32, wert);
        m_m->ErsterSatz = true;
        m_m->KalibrierDaten[0].setZahl(63, 9);
        m_m->Satz_zu_Zeilen();
        m_m->KalibrierZeilen[63] = QStringLiteral("10");
        m_m->KalibrierZeilen[item] = text;
        int fehler = -1;
        QCOMPARE(m_m->Zeilen_zu_Satz(&fehler), ok);
        if (ok) {
            QCOMPARE(m_m->KalibrierDaten[0].zahl(item), wert);
            QCOMPARE(m_m->KalibrierDaten[0].zahl(63), 10);
        } else {
            QCOMPARE(fehler, item);
            QCOMPARE(m_m->KalibrierDaten[0].zahl(63), 9);
        }
    }

    // Text items are cut or filled to their length.
    void textZuSatz()
    {
        m_m->ErsterSatz = true;
        m_m->Satz_zu_Zeilen();
        m_m->KalibrierZeilen[2] = QStringLiteral("NFE-LONG");
        m_m->KalibrierZeilen[17] = QStringLiteral("X");
        QVERIFY(m_m->Zeilen_zu_Satz());
        QCOMPARE(m_m->KalibrierDaten[0].text(2), QStringLiteral("NFE-"));
        QCOMPARE(m_m->KalibrierDaten[0].textBytes(17), QByteArray("X     \0", 7));
    }
};

QTEST_GUILESS_MAIN(tst_UCHTEST)
#include "tst_UCHTEST.moc"
