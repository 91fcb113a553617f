#include "EscState.h"
#include "Kalibriertransfer.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "SimulierterGauge.h"
#include "TestHome.h"
#include "UCHTEST.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <functional>

using Feld = KalibrierFenster::Feld;
using Variante = KalibrierFenster::Variante;
using Gauge = ZentraGaugeSTInstrument;

namespace {
// The dialog as the commands see it.
struct FensterAttrappe : KalibrierFenster {
    bool sichtbar = false;
    Variante variante = Variante::Speichern;
    int geschlossen = 0;
    bool laeuft = false;
    QMap<Feld, QString> texte;
    QStringList tips;

    void zeigen(Variante v) override
    {
        sichtbar = true;
        variante = v;
    }
    void schliessen() override
    {
        sichtbar = false;
        ++geschlossen;
    }
    QString text(Feld f) const override { return texte.value(f); }
    void setText(Feld f, const QString &t) override
    {
        texte[f] = t;
        if (f == Feld::Tip)
            tips << t;
    }
    void setUebertragungLaeuft(bool l) override { laeuft = l; }
};

// A user who presses Esc inside the file dialog (to close a list in it) and then picks a file.
// Also runs beiDatei when the file is chosen.
struct EscImDialog : ScriptedDialogService {
    bool esc = false;
    std::function<void()> beiDatei;
    QString openFile(const FileRequest &request) override
    {
        if (esc)
            EscState::instance().press(), EscState::instance().release();
        if (beiDatei)
            beiDatei();
        return ScriptedDialogService::openFile(request);
    }
};

struct Umgebung {
    TestHome home;
    SimulierterGauge g;
    RecordingShell shell;
    EscImDialog dialoge;
    Programmzustand z;
    UCHTEST modul{g.link, shell};
    Kalibriertransfer t{g.link, z, shell, dialoge, modul};
    FensterAttrappe fenster;

    Umgebung() { t.setFenster(&fenster); }
    QString cal(const QString &name) const { return home.file(QStringLiteral("cal/") + name); }
    void schreibe(const QString &name, const QByteArray &bytes) const
    {
        QFile f(cal(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // The save command up to the written file, the dialog answered with name.
    void speichern(const QString &name)
    {
        t.mnuCalMem_Click();
        fenster.texte[Feld::CalText2] = QStringLiteral("Folie 50 µm");
        fenster.texte[Feld::CalText3] = QStringLiteral("M-4711");
        fenster.texte[Feld::CalText4] = QStringLiteral("17.05.24");
        dialoge.files.enqueue(name.isEmpty() ? QString() : cal(name));
        t.OKButton1_Click();
    }
    void senden(const QString &name)
    {
        dialoge.files.enqueue(name.isEmpty() ? QString() : cal(name));
        t.mnuCalTrans_Click();
    }
    QStringList meldungen() const { return dialoge.messages(); }
};

QByteArray mitWerten(QByteArray satz, const std::array<int, 4> &w)
{
    for (int i = 0; i < 4; ++i) {
        const int o = Gauge::offset(32 + i);
        satz[o] = static_cast<char>(w[i] >> 8);
        satz[o + 1] = static_cast<char>(w[i] & 0xFF);
    }
    return satz;
}

QByteArray ohneZweiten()
{
    QByteArray s = Gauge::beispielSatz(1);
    s[0] = 0;
    return s;
}

const QByteArray kKopf("Folie 50 \xB5m\r\nM-4711\r\n17.05.24\r\n            \r\n");
const QList<quint8> kLesen = {42, 44, 46, 47, 43, 42};
const QList<quint8> kSchreiben = {42, 46, 47, 45, 42};
} // namespace

class tst_Kalibriertransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { EscState::instance().reset(); }
    void cleanup() { EscState::instance().reset(); }

    void speichern_data()
    {
        QTest::addColumn<bool>("zweiter");
        QTest::addColumn<QByteArray>("datei");
        QTest::newRow("one record") << false << kKopf + "1000\r\n2000\r\n3000\r\n 4000 \r\n";
        QTest::newRow("two records") << true
                                     << kKopf + "1000\r\n2000\r\n3000\r\n 4000 \r\n"
                                                "1100\r\n2100\r\n3100\r\n 4100 \r\n";
    }
    // The presence check, the dialog with today's date, then the gauge read into the file.
    void speichern()
    {
        QFETCH(bool, zweiter);
        QFETCH(QByteArray, datei);
        Umgebung u;
        QVERIFY(u.g.bereit);
        if (!zweiter)
            u.g.gauge->setSatz(1, ohneZweiten());
        u.g.gauge->setBeschaeftigt(1);

        u.t.mnuCalMem_Click();
        QVERIFY(u.shell.locked);
        QVERIFY(u.fenster.sichtbar);
        QCOMPARE(u.fenster.variante, Variante::Speichern);
        QCOMPARE(u.fenster.texte[Feld::CalText1],
                 QStringLiteral("           K A L I B R I E R D A T E N :"));
        QCOMPARE(u.fenster.texte[Feld::Tip],
                 QStringLiteral("Bitte Kalibrierdaten eingeben - Danach OK anklicken !"));
        QCOMPARE(u.fenster.texte[Feld::CalText4],
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(!u.g.link.PortOpen());
        QCOMPARE(u.g.gauge->befehle(), (QList<quint8>{41, 42}));

        u.fenster.texte[Feld::CalText2] = QStringLiteral("Folie 50 µm");
        u.fenster.texte[Feld::CalText3] = QStringLiteral("M-4711");
        u.fenster.texte[Feld::CalText4] = QStringLiteral("17.05.24");
        u.dialoge.files.enqueue(u.cal(QStringLiteral("a.cal")));
        u.t.OKButton1_Click();

        QCOMPARE(TestHome::readFile(u.cal(QStringLiteral("a.cal"))), datei);
        QVERIFY(u.meldungen().isEmpty());
        QCOMPARE(u.dialoge.calls.size(), 1);
        const DialogService::FileRequest &req = u.dialoge.calls[0].file;
        QCOMPARE(u.dialoge.calls[0].kind, QStringLiteral("save"));
        QCOMPARE(QDir(req.directory), QDir(u.home.file(QStringLiteral("cal"))));
        QCOMPARE(req.filter, QStringLiteral("Kalibrier-Dateien (*.cal)"));
        const QList<quint8> befehle = QList<quint8>{41, 42, 45} + kLesen + QList<quint8>{42};
        QCOMPARE(u.g.gauge->befehle(), befehle);
        QVERIFY(u.fenster.tips.contains(QStringLiteral("Übertragung läuft! - Bitte warten")));
        QVERIFY(!u.shell.locked);
        QVERIFY(!u.fenster.sichtbar);
        QVERIFY(!u.fenster.laeuft);
        QVERIFY(!u.g.link.PortOpen());
        QCOMPARE(u.g.link.InputMode(), MSComm::InputModeKind::Text);
        QCOMPARE(u.t.vorschlag(), QStringLiteral("a.cal"));
    }

    void datumMitJahrhundert_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("C") << QLocale::c();
    }
    // The proposed date has a four-digit year in every locale ("13.12.2026", not "13.12.26").
    void datumMitJahrhundert()
    {
        QFETCH(QLocale, locale);
        const QLocale vorher;
        QLocale::setDefault(locale);
        Umgebung u;
        QVERIFY(u.g.bereit);
        const QDate heute = QDate::currentDate();
        u.t.mnuCalMem_Click();
        QLocale::setDefault(vorher);
        const QString datum = u.fenster.texte[Feld::CalText4];
        QVERIFY2(datum == heute.toString(QStringLiteral("dd.MM.yyyy")) ||
                     datum == QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                 qPrintable(datum));
        u.t.CancelButton_Click();
        QVERIFY(!u.shell.locked);
    }

    // A cancelled file dialog writes nothing, still ends the gauge's exchange with 42, closes
    // the port, and makes "MasterTest1.cal" the next proposal.
    void speichernAbgebrochen()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.speichern(QString());
        QCOMPARE(QDir(u.home.file(QStringLiteral("cal"))).entryList(QDir::Files), QStringList());
        QVERIFY(u.g.vomProgramm().endsWith("T*"));
        QCOMPARE(u.g.gauge->befehle().last(), 42);
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
        QVERIFY(u.meldungen().isEmpty());
        QCOMPARE(u.t.vorschlag(), QStringLiteral("MasterTest1.cal"));

        u.dialoge.files.enqueue(u.cal(QStringLiteral("b.cal")));
        u.t.OKButton1_Click();
        QCOMPARE(u.dialoge.calls.last().file.fileName, QStringLiteral("MasterTest1.cal"));
        QVERIFY(QFile::exists(u.cal(QStringLiteral("b.cal"))));
    }

    // A file that cannot be written is reported; nothing half-written stays.
    void speichernNichtMoeglich()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        QVERIFY(QDir().mkpath(u.cal(QStringLiteral("ordner.cal"))));
        u.speichern(QStringLiteral("ordner.cal"));
        QCOMPARE(u.meldungen().size(), 1);
        QVERIFY2(u.meldungen()[0].contains(QStringLiteral("ordner.cal")) &&
                     u.meldungen()[0].contains(QStringLiteral("nicht gespeichert")),
                 qPrintable(u.meldungen()[0]));
        QCOMPARE(QDir(u.home.file(QStringLiteral("cal"))).entryList(QDir::Files), QStringList());
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
    }

    void senden_data()
    {
        QTest::addColumn<bool>("zweiter");
        QTest::addColumn<bool>("zwoelf");
        QTest::addColumn<bool>("escImDialog");
        QTest::newRow("two records, 8 lines") << true << false << false;
        QTest::newRow("two records, 12 lines") << true << true << false;
        QTest::newRow("one record, 8 lines") << false << false << false;
        QTest::newRow("one record, 12 lines") << false << true << false;
        QTest::newRow("Esc inside the file dialog") << true << false << true;
    }
    // The gauge is read, items 32 to 35 replaced from the file, both records written back;
    // a record the file does not name goes back as it was.
    void senden()
    {
        QFETCH(bool, zweiter);
        QFETCH(bool, zwoelf);
        QFETCH(bool, escImDialog);
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.dialoge.esc = escImDialog;
        const QByteArray erster = Gauge::beispielSatz(0);
        const QByteArray zweiterSatz = zweiter ? Gauge::beispielSatz(1) : ohneZweiten();
        u.g.gauge->setSatz(1, zweiterSatz);
        QByteArray datei(
            "Master X\r\n17\r\n01.02.24\r\n            \r\n11\r\n22\r\n33\r\n 44 \r\n");
        if (zwoelf)
            datei += "55\r\n66\r\n77\r\n 65535 \r\n";
        u.schreibe(QStringLiteral("x.cal"), datei);

        u.senden(QStringLiteral("x.cal"));

        QVERIFY2(u.meldungen().isEmpty(), qPrintable(u.meldungen().join(u'|')));
        QCOMPARE(u.g.gauge->satz(0), mitWerten(erster, {11, 22, 33, 44}));
        QCOMPARE(u.g.gauge->satz(1),
                 zweiter && zwoelf ? mitWerten(zweiterSatz, {55, 66, 77, 65535}) : zweiterSatz);
        // Read, written, read back for the check.
        const QList<quint8> befehle =
            QList<quint8>{41, 42} + kLesen + kSchreiben + kLesen + QList<quint8>{42};
        QCOMPARE(u.g.gauge->befehle(), befehle);
        QCOMPARE(u.fenster.texte[Feld::CalText2], QStringLiteral("Master X"));
        QCOMPARE(u.fenster.texte[Feld::CalText3], QStringLiteral("17"));
        QCOMPARE(u.fenster.texte[Feld::CalText4], QStringLiteral("01.02.24"));
        QCOMPARE(u.fenster.tips,
                 (QStringList{QStringLiteral("Um Kalibrierdaten zu speichern, OK anklicken!"),
                              QStringLiteral("Bitte Warten, danach zu übertragende Sonden-Datei "
                                             "auswählen !"),
                              QStringLiteral("Übertragung läuft! - Bitte warten"),
                              QStringLiteral("Daten wurden erfolgreich übertragen!"), QString()}));
        QCOMPARE(u.dialoge.calls[0].kind, QStringLiteral("open"));
        QCOMPARE(u.dialoge.calls[0].file.filter, QStringLiteral("Kalibrier-Dateien (*.cal)"));
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
        // The dialog stays until its OK.
        QVERIFY(u.fenster.sichtbar);
        QCOMPARE(u.fenster.variante, Variante::Senden);
        u.t.OKButton2_Click();
        QVERIFY(!u.fenster.sichtbar);
        QVERIFY(!u.shell.locked);
    }

    void schlechteDatei_data()
    {
        QTest::addColumn<QByteArray>("datei"); // empty: no such file
        QTest::addColumn<QString>("grund");
        const QByteArray kopf("M\r\nN\r\nD\r\n            \r\n");
        QTest::newRow("letters in line 6") << kopf + "1\r\nzwo\r\n3\r\n 4 \r\n"
                                           << "Zeile 6";
        QTest::newRow("7 lines") << kopf + "1\r\n2\r\n3\r\n"
                                 << "7 Zeilen";
        QTest::newRow("second block cut") << kopf + "1\r\n2\r\n3\r\n4\r\n5\r\n"
                                          << "Zeile 10 fehlt";
        QTest::newRow("missing") << QByteArray() << "nicht gelesen";
    }
    // A bad file is named with its line, and not a byte of it reaches the gauge.
    void schlechteDatei()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QString, grund);
        Umgebung u;
        QVERIFY(u.g.bereit);
        const QByteArray vorher = u.g.gauge->speicher();
        if (!datei.isEmpty())
            u.schreibe(QStringLiteral("x.cal"), datei);
        u.senden(QStringLiteral("x.cal"));

        QCOMPARE(u.g.geschrieben(), QByteArray());
        QCOMPARE(u.g.gauge->speicher(), vorher);
        QCOMPARE(u.meldungen().size(), 1);
        QVERIFY2(u.meldungen()[0].contains(grund) &&
                     u.meldungen()[0].contains(QStringLiteral("x.cal")) &&
                     u.meldungen()[0].contains(QStringLiteral("nichts gesendet")),
                 qPrintable(u.meldungen()[0]));
        QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("KALIBRIER-DATEI"));
        QVERIFY(!u.fenster.tips.contains(QStringLiteral("Daten wurden erfolgreich übertragen!")));
        QCOMPARE(u.fenster.texte[Feld::Tip], QString());
        QVERIFY(!u.g.link.PortOpen());
        QCOMPARE(u.g.gauge->befehle().last(), 42);
        QVERIFY(!u.shell.locked);
    }

    void sendenAbgebrochen()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.senden(QString());
        QCOMPARE(u.g.geschrieben(), QByteArray());
        QVERIFY(u.meldungen().isEmpty());
        QCOMPARE(u.g.gauge->befehle().last(), 42);
        QVERIFY(!u.g.link.PortOpen());
        QCOMPARE(u.fenster.texte[Feld::Tip], QString());
        QVERIFY(!u.shell.locked);
    }

    // Read, save, send back: the gauge's memory is as it was, byte for byte, negative 16-bit
    // items and bytes behind a text's 0 byte included.
    void rundreise()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        QByteArray erster = Gauge::beispielSatz(0);
        erster.replace(Gauge::offset(6), 7, QByteArray("24\0\x01\x02\x03\x04", 7));
        u.g.gauge->setSatz(0, erster);
        const QByteArray vorher = u.g.gauge->speicher();
        QCOMPARE(vorher.mid(Gauge::offset(30), 4), QByteArray("\xFF\xFB\xFF\x88"));

        u.speichern(QStringLiteral("rund.cal"));
        QVERIFY(QFile::exists(u.cal(QStringLiteral("rund.cal"))));
        u.senden(QStringLiteral("rund.cal"));

        QVERIFY2(u.meldungen().isEmpty(), qPrintable(u.meldungen().join(u'|')));
        QVERIFY(u.g.geschrieben().size() == 2 * Gauge::kSatzBytes);
        QCOMPARE(u.g.gauge->speicher(), vorher);
    }

    void versatzBeimLesen_data()
    {
        QTest::addColumn<bool>("senden");
        QTest::addColumn<int>("nach");    // the read exchange with a stray byte behind its answer
        QTest::addColumn<int>("spaeter"); // ms after the answer
        QTest::newRow("send, first record") << true << 10 << 0;
        QTest::newRow("send, second record, later") << true << 144 + 30 << 3;
        QTest::newRow("send, after the first record") << true << 144 << 0;
        QTest::newRow("save, first record") << false << 70 << 0;
        QTest::newRow("save, after the second record") << false << 288 << 20;
    }
    // A stray byte on the line while the gauge is read: the read counts as failed, nothing is
    // written to the gauge and no file is saved.
    void versatzBeimLesen()
    {
        QFETCH(bool, senden);
        QFETCH(int, nach);
        QFETCH(int, spaeter);
        Umgebung u;
        QVERIFY(u.g.bereit);
        const QByteArray vorher = u.g.gauge->speicher();
        u.g.gauge->sendeZusaetzlich(Gauge::Austausch::Lesen, nach, "\x2A", spaeter);
        u.schreibe(QStringLiteral("x.cal"), kKopf + "1\r\n2\r\n3\r\n 4 \r\n");
        if (senden)
            u.senden(QStringLiteral("x.cal"));
        else
            u.speichern(QStringLiteral("neu.cal"));

        QCOMPARE(u.meldungen().size(), 1);
        const QString m = u.meldungen()[0];
        QVERIFY2(m.contains(QStringLiteral("mehr Bytes")) &&
                     m.contains(senden ? QStringLiteral("Zum Gerät wurde nichts gesendet.")
                                       : QStringLiteral("keine Kalibrier-Datei gespeichert")),
                 qPrintable(m));
        QCOMPARE(u.g.geschrieben(), QByteArray());
        QCOMPARE(u.g.gauge->speicher(), vorher);
        QVERIFY(!QFile::exists(u.cal(QStringLiteral("neu.cal"))));
        for (const auto &c : u.dialoge.calls)
            QVERIFY(c.kind != QLatin1String("save") && c.kind != QLatin1String("open"));
        QVERIFY(!u.fenster.tips.contains(QStringLiteral("Daten wurden erfolgreich übertragen!")));
        QCOMPARE(u.g.gauge->befehle().last(), 42);
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
    }

    void kontrolleNachDemSenden_data()
    {
        QTest::addColumn<int>("falschesByte"); // the written byte the gauge keeps changed; 0: none
        QTest::addColumn<int>("zusatzNach");   // the read exchange (of the read-back) with a stray
                                               // byte behind its answer; 0: none
        QTest::addColumn<QString>("meldung");  // empty: success
        QTest::newRow("first record, item 33") << Gauge::offset(33) + 2 << 0 << "(Satz 1, Wert 33)";
        QTest::newRow("second record, text item 1")
            << Gauge::kSatzBytes + Gauge::offset(1) + 1 << 0 << "(Satz 2, Wert 1)";
        QTest::newRow("stray byte while reading back")
            << 0 << 100 << "nicht zur Kontrolle zurücklesen";
        QTest::newRow("all as sent") << 0 << 0 << "";
    }
    // After the send both records are read back and compared with what went out; a gauge
    // that keeps something else is reported plainly, and no success is shown.
    void kontrolleNachDemSenden()
    {
        QFETCH(int, falschesByte);
        QFETCH(int, zusatzNach);
        QFETCH(QString, meldung);
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.schreibe(QStringLiteral("x.cal"),
                   kKopf + "11\r\n22\r\n33\r\n 44 \r\n55\r\n66\r\n77\r\n 88 \r\n");
        // Counted from the send on: the first read is over once the file is chosen.
        u.dialoge.beiDatei = [&] {
            if (falschesByte)
                u.g.gauge->verfaelscheGeschriebenes(falschesByte);
            if (zusatzNach)
                u.g.gauge->sendeZusaetzlich(Gauge::Austausch::Lesen, zusatzNach, "\x01");
        };
        u.senden(QStringLiteral("x.cal"));

        QCOMPARE(u.g.geschrieben().size(), 2 * Gauge::kSatzBytes);
        const QList<quint8> befehle = u.g.gauge->befehle();
        QCOMPARE(befehle.mid(0, 13), (QList<quint8>{41, 42} + kLesen + kSchreiben));
        // Read back: whole, or up to the fault, then the closing command.
        if (!zusatzNach)
            QCOMPARE(befehle.mid(13), kLesen + QList<quint8>{42});
        QCOMPARE(befehle.last(), 42);
        const bool erfolg =
            u.fenster.tips.contains(QStringLiteral("Daten wurden erfolgreich übertragen!"));
        if (meldung.isEmpty()) {
            QVERIFY2(u.meldungen().isEmpty(), qPrintable(u.meldungen().join(u'|')));
            QVERIFY(erfolg);
        } else {
            QCOMPARE(u.meldungen().size(), 1);
            const QString m = u.meldungen()[0];
            QVERIFY2(m.contains(meldung) && m.contains(QStringLiteral("wiederholen")),
                     qPrintable(m));
            QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("ÜBERTRAGUNG"));
            QVERIFY(!erfolg);
        }
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
    }

    // Asked to end the program while the gauge is written: refused with the warning, the
    // transfer goes on to its end, and afterwards the end is allowed.
    void beendenWaehrendDesSendens()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.schreibe(QStringLiteral("x.cal"), kKopf + "11\r\n22\r\n33\r\n 44 \r\n");
        const QByteArray erwartet =
            mitWerten(Gauge::beispielSatz(0), {11, 22, 33, 44}) + Gauge::beispielSatz(1);
        QVERIFY(u.t.beendenErlaubt());
        int gefragt = 0;
        bool erlaubt = true;
        QTimer abfrage;
        abfrage.setInterval(2);
        QObject::connect(&abfrage, &QTimer::timeout, [&] {
            if (gefragt || u.g.gauge->austausche(Gauge::Austausch::Schreiben) < 50)
                return;
            ++gefragt;
            EscState::instance().press(); // the key that closes the warning
            EscState::instance().release();
            erlaubt = u.t.beendenErlaubt();
        });
        abfrage.start();
        u.senden(QStringLiteral("x.cal"));
        abfrage.stop();

        QCOMPARE(gefragt, 1);
        QVERIFY(!erlaubt);
        QCOMPARE(u.meldungen().size(), 1);
        QVERIFY2(u.meldungen()[0].contains(QStringLiteral("läuft noch")),
                 qPrintable(u.meldungen()[0]));
        QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("BEENDEN"));
        QCOMPARE(u.g.gauge->speicher(), erwartet);
        QVERIFY(u.fenster.tips.contains(QStringLiteral("Daten wurden erfolgreich übertragen!")));
        QVERIFY(u.t.beendenErlaubt());
        QCOMPARE(u.meldungen().size(), 1);
    }

    // A gauge switched off in the middle of the send: the transfer ends by itself, says the
    // calibration may be incomplete, closes the port and frees the menus.
    void verstummtBeimSenden()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.modul.verbindung().setGrenzen(500, 3000, 3000);
        u.g.gauge->verstummeNach(Gauge::Austausch::Schreiben, 50);
        u.schreibe(QStringLiteral("x.cal"), kKopf + "1\r\n2\r\n3\r\n 4 \r\n");
        QElapsedTimer t;
        t.start();
        u.senden(QStringLiteral("x.cal"));
        QVERIFY(t.elapsed() < 30000);
        QCOMPARE(u.g.gauge->austausche(Gauge::Austausch::Schreiben), 50);
        QCOMPARE(u.meldungen().size(), 1);
        const QString m = u.meldungen()[0];
        QVERIFY2(m.contains(QStringLiteral("antwortet nicht")) &&
                     m.contains(QStringLiteral("möglicherweise unvollständig")) &&
                     m.contains(QStringLiteral("wiederholen")),
                 qPrintable(m));
        QCOMPARE(u.dialoge.calls.last().title, QStringLiteral("ÜBERTRAGUNG"));
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
        QCOMPARE(u.fenster.texte[Feld::Tip], QString());
        QVERIFY(!u.fenster.tips.contains(QStringLiteral("Daten wurden erfolgreich übertragen!")));
        QVERIFY(!u.fenster.laeuft);
    }

    // Falling silent while it is read for the file: no dialog, no file, the message.
    void verstummtBeimLesen()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.modul.verbindung().setGrenzen(500, 3000, 3000);
        u.g.gauge->verstummeNach(Gauge::Austausch::Lesen, 100);
        u.speichern(QStringLiteral("a.cal"));
        QCOMPARE(u.meldungen().size(), 1);
        QVERIFY2(u.meldungen()[0].contains(QStringLiteral("keine Kalibrier-Datei gespeichert")),
                 qPrintable(u.meldungen()[0]));
        for (const auto &c : u.dialoge.calls)
            QVERIFY(c.kind != QLatin1String("save"));
        QVERIFY(!QFile::exists(u.cal(QStringLiteral("a.cal"))));
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
        QVERIFY(!u.fenster.sichtbar);
    }

    // Esc while the gauge keeps reporting busy: ended at once, nothing sent.
    void escBeimLesen()
    {
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.g.gauge->setBeschaeftigt(1000000);
        u.modul.verbindung().setGrenzen(60000, 60000, 60000);
        QTimer::singleShot(2500, [] { EscState::instance().press(); });
        QElapsedTimer t;
        t.start();
        u.senden(QStringLiteral("x.cal"));
        QVERIFY(t.elapsed() < 20000);
        QCOMPARE(u.meldungen().size(), 1);
        QVERIFY2(u.meldungen()[0].contains(QStringLiteral("mit Esc abgebrochen")) &&
                     u.meldungen()[0].contains(QStringLiteral("nichts gesendet")),
                 qPrintable(u.meldungen()[0]));
        QCOMPARE(u.g.geschrieben(), QByteArray());
        QVERIFY(!u.g.link.PortOpen());
        QVERIFY(!u.shell.locked);
    }

    void keinGeraet_data()
    {
        QTest::addColumn<bool>("senden");
        QTest::newRow("save") << false;
        QTest::newRow("send") << true;
    }
    // No answer to the presence check: the message, the port closed, the menus free.
    void keinGeraet()
    {
        QFETCH(bool, senden);
        Umgebung u;
        QVERIFY(u.g.bereit);
        u.g.gauge->setEingeschaltet(false);
        u.fenster.sichtbar = true; // from an earlier send
        if (senden)
            u.t.mnuCalTrans_Click();
        else
            u.t.mnuCalMem_Click();
        QCOMPARE(u.meldungen(),
                 QStringList{QStringLiteral(
                     "Kein ZENTRA-GAUGE ST angeschlossen oder Gerät nicht eingeschaltet!")});
        QCOMPARE(u.shell.log,
                 (QStringList{QStringLiteral("MenueGesperrt"), QStringLiteral("MenueFrei")}));
        QCOMPARE(u.fenster.sichtbar, !senden);
        QCOMPARE(u.g.vomProgramm(), QByteArray("T)"));
        QVERIFY(!u.g.link.PortOpen());
        // The message is the only dialog: no file is asked for.
        QCOMPARE(u.dialoge.calls.size(), 1);
    }

    // A port that does not open: its name and the cause, the menus free.
    void schnittstelleFehlt()
    {
        Umgebung u;
        QVERIFY(u.g.link.setCommPort(4));
        u.t.mnuCalMem_Click();
        QCOMPARE(u.meldungen().size(), 1);
        QVERIFY2(u.meldungen()[0].contains(QStringLiteral("COM4")) &&
                     u.meldungen()[0].contains(QStringLiteral("fehlt")) &&
                     u.meldungen()[0].contains(QStringLiteral("nicht vorhanden")),
                 qPrintable(u.meldungen()[0]));
        QCOMPARE(u.dialoge.calls[0].title, QStringLiteral("SCHNITTSTELLE"));
        QVERIFY(!u.shell.locked);
        QVERIFY(!u.fenster.sichtbar);
    }
};

QTEST_GUILESS_MAIN(tst_Kalibriertransfer)
#include "tst_Kalibriertransfer.moc"
