#include "InstrumentSimulator.h"
#include "MSComm.h"
#include "SimInstrumentRegistry.h"
#include "SpeicherInstrument.h"
#include "Win1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Art = SpeicherInstrument::Art;
using Kind = SimTranscript::Kind;
} // namespace

Q_DECLARE_METATYPE(Art)

// The simulated instruments of the imports: their memory printouts, their line settings and
// what each one reacts to.
class tst_SpeicherInstrument : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    struct Strecke {
        InstrumentSimulator sim;
        MSComm link;
        SpeicherInstrument *instrument = nullptr;
    };
    // The instrument on a pseudo-terminal, the program's link open with these settings.
    bool aufbauen(Strecke &s, Art art, const QString &settings,
                  const std::function<void(SpeicherInstrument &)> &vorher = {})
    {
        if (!s.sim.open(m_dir.filePath(SpeicherInstrument::name(art))))
            return false;
        SimOptions o;
        o.delayMs = 0;
        auto instrument = std::make_unique<SpeicherInstrument>(art, o);
        if (vorher)
            vorher(*instrument);
        s.instrument = instrument.get();
        s.sim.setInstrument(std::move(instrument));
        PortMap map;
        map.setDevice(5, s.sim.portPath());
        s.link.setPortMap(map);
        return s.link.setCommPort(5) && s.link.setSettings(settings) && s.link.setPortOpen(true) &&
               s.sim.waitForProgramConnected(true, 10000) &&
               s.sim.waitForTranscript(
                   [&](const SimTranscript &t) {
                       LineSettings l;
                       LineSettings::parse(settings, l);
                       return t.lineAt(1e12).baud == l.baud;
                   },
                   10000);
    }
    // Reads until the bytes end with `ende` or ms pass.
    static QByteArray lesen(MSComm &link, const QByteArray &ende, int ms = 20000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (!(ende.size() && got.endsWith(ende)) && t.elapsed() < ms) {
            QCoreApplication::processEvents();
            link.WarteAufEmpfang(10);
            got += link.InputBytes();
        }
        return got;
    }

private Q_SLOTS:
    void beispiele_data();
    void beispiele();
    void eigeneZeilen();
    void ardaSendetNurNachAnfrage();
    void masterKuendigtSichAn();
    void kabelWachtBeimDrittenRuf();
    void stStartetAufT4();
    void druckausgabeAufTaste_data();
    void druckausgabeAufTaste();
    void flxMitFalschenStoppbitsUnlesbar();
};

void tst_SpeicherInstrument::beispiele_data()
{
    QTest::addColumn<Art>("art");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("einheit"); // the unit token of the readings
    const auto zeile = [](Art art, const char *line, const char *einheit) {
        QTest::newRow(qPrintable(SpeicherInstrument::name(art)))
            << art << QString::fromLatin1(line) << QString::fromUtf8(einheit);
    };
    zeile(Art::ArdaGauge, "38400,n,8,1", "µm");
    zeile(Art::ZentraMaster, "38400,n,8,1", "mils");
    zeile(Art::NiloKabel, "9600,n,8,1", "ym|MM");
    zeile(Art::NiloFunk, "1200,n,8,1", "ym");
    zeile(Art::ZentraFN, "1200,n,8,1", "µm");
    zeile(Art::ZentraST, "9600,n,8,1", "µm");
    zeile(Art::VrxST2, "9600,n,8,1", "mm");
    zeile(Art::FLX, "1200,n,7,2", "kA/m");
    zeile(Art::FL40, "1200,n,8,1", "A/cm");
    zeile(Art::FL900, "38400,n,8,1", "mT");
}

// Each printout: the maker's banner first, readings numbered from 1 in the kind's units,
// "End" once at the end, CR LF line ends; playable by its name in quira8-sim.
void tst_SpeicherInstrument::beispiele()
{
    QFETCH(Art, art);
    QFETCH(QString, line);
    QFETCH(QString, einheit);
    const SpeicherInstrument instrument(art, SimOptions{});
    QCOMPARE(instrument.line().text(), line);
    const auto *eintrag = SimInstrumentRegistry::find(SpeicherInstrument::name(art));
    QVERIFY(eintrag);
    QCOMPARE(eintrag->create(SimOptions{})->line().text(), line);

    const QByteArray auszug = instrument.speicherauszug();
    QVERIFY(auszug.endsWith("\r\nEnd\r\n"));
    QCOMPARE(auszug.count("End"), 1);
    const QStringList zeilen = Win1252::decode(auszug).split(QStringLiteral("\r\n"));
    QVERIFY(zeilen.first().startsWith(QStringLiteral("HOLVAN-SENSIQ")));
    const QRegularExpression messwert(
        QStringLiteral("^ +(\\d+): +\\d+\\.\\d+ (%1)( +N?FE)?$").arg(einheit));
    int nummer = 0;
    for (const QString &z : zeilen) {
        const auto m = messwert.match(z);
        if (m.hasMatch())
            QCOMPARE(m.captured(1).toInt(), ++nummer);
    }
    QVERIFY2(nummer >= 3, qPrintable(zeilen.join('|')));
    if (art == Art::FLX)
        QVERIFY(!auszug.contains('\xB5')); // a 7-bit instrument
}

// The options' lines replace everything before "End".
void tst_SpeicherInstrument::eigeneZeilen()
{
    SimOptions o;
    o.lines = {QStringLiteral("  1:    12.5 µm")};
    QCOMPARE(SpeicherInstrument(Art::ZentraST, o).speicherauszug(),
             QByteArray("  1:    12.5 \xB5m\r\nEnd\r\n"));
}

// The ARDA-GAUGE sends on its key only once the request has come.
void tst_SpeicherInstrument::ardaSendetNurNachAnfrage()
{
    Strecke s;
    QVERIFY(aufbauen(s, Art::ArdaGauge, QStringLiteral("38400,n,8,1")));
    s.sim.trigger();
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
    s.link.Output(QStringLiteral("$lima0i$\r\n"));
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
    s.sim.trigger();
    QCOMPARE(lesen(s.link, "End\r\n"), s.instrument->speicherauszug());
}

// The master announces itself with "$s$" on its key and answers the request only then; its
// start signal may come in pieces.
void tst_SpeicherInstrument::masterKuendigtSichAn()
{
    Strecke s;
    QVERIFY(
        aufbauen(s, Art::ZentraMaster, QStringLiteral("38400,n,8,1"), [](SpeicherInstrument &i) {
            i.setStartsignal({"$s", "$\r"});
        }));
    s.link.Output(QStringLiteral("$lima0i$\r\n"));
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
    s.sim.trigger();
    QCOMPARE(lesen(s.link, "$\r"), QByteArray("$s$\r"));
    const SimTranscript t = s.sim.transcript();
    QVERIFY(t.startOf(Kind::ToProgram, "$\r") - t.startOf(Kind::ToProgram, "$s") >=
            SpeicherInstrument::kPauseMs - 5);
    s.link.Output(QStringLiteral("$lima0i$\r\n"));
    QCOMPARE(lesen(s.link, "End\r\n"), s.instrument->speicherauszug());
}

// The cable NILO-GAUGE wakes on the third call "$lim10" LF CR (not on CR LF): it answers
// CR LF at once and sends its memory a second later.
void tst_SpeicherInstrument::kabelWachtBeimDrittenRuf()
{
    Strecke s;
    QVERIFY(aufbauen(s, Art::NiloKabel, QStringLiteral("9600,n,8,1")));
    for (int i = 0; i < 3; ++i)
        s.link.Output(QStringLiteral("$lim10\r\n"));
    s.link.Output(QStringLiteral("$lim10\n\r$lim10\n\r"));
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
    s.link.Output(QStringLiteral("$lim10\n\r"));
    QCOMPARE(lesen(s.link, "\r\n"), QByteArray("\r\n"));
    QCOMPARE(lesen(s.link, "End\r\n"), s.instrument->speicherauszug());
    const SimTranscript t = s.sim.transcript();
    QVERIFY(t.startOf(Kind::ToProgram, "HOLVAN") - t.startOf(Kind::ToProgram, "\r\n") >=
            SpeicherInstrument::kWachMs - 5);
    // Awake, it takes no more calls.
    s.link.Output(QStringLiteral("$lim10\n\r"));
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
}

// The ST gauges start on "T4", and only then.
void tst_SpeicherInstrument::stStartetAufT4()
{
    Strecke s;
    QVERIFY(aufbauen(s, Art::VrxST2, QStringLiteral("9600,n,8,1")));
    s.sim.trigger();
    s.link.Output(QStringLiteral("T"));
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
    s.link.Output(QStringLiteral("4"));
    QCOMPARE(lesen(s.link, "End\r\n"), s.instrument->speicherauszug());
}

void tst_SpeicherInstrument::druckausgabeAufTaste_data()
{
    QTest::addColumn<Art>("art");
    QTest::addColumn<QString>("settings");
    QTest::newRow("nilo-radio-memory") << Art::NiloFunk << "1200,n,8,1";
    QTest::newRow("zentra-fn-memory") << Art::ZentraFN << "1200,n,8,1";
    QTest::newRow("fl40-memory") << Art::FL40 << "1200,n,8,1";
    QTest::newRow("flx-st-memory") << Art::FLX << "1200,n,7,2";
}

// The print output: nothing the program sends starts it, the key does, paced at 1200 baud.
void tst_SpeicherInstrument::druckausgabeAufTaste()
{
    QFETCH(Art, art);
    QFETCH(QString, settings);
    Strecke s;
    QVERIFY(aufbauen(s, art, settings));
    s.link.Output(QStringLiteral("$lima0i$\r\nT4$lim10\n\r$lima1\n\r"));
    QTest::qWait(200);
    QCOMPARE(s.link.InBufferCount(), 0);
    QElapsedTimer uhr;
    uhr.start();
    s.sim.trigger();
    const QByteArray auszug = s.instrument->speicherauszug();
    QCOMPARE(lesen(s.link, "End\r\n"), auszug);
    const int bits = 10; // start bit, 8 data bits and 1 stop bit, or 7 and 2
    QVERIFY(uhr.elapsed() >= qint64(auszug.size()) * bits * 1000 / 1200 - 50);
    QVERIFY(s.sim.received().endsWith("$lima1\n\r"));
}

// The FLX-ST prints 7-bit characters with two stop bits: a port set to one stop bit reads
// garbage.
void tst_SpeicherInstrument::flxMitFalschenStoppbitsUnlesbar()
{
    Strecke s;
    QVERIFY(aufbauen(s, Art::FLX, QStringLiteral("1200,n,7,1")));
    s.sim.trigger();
    QTRY_VERIFY_WITH_TIMEOUT(s.link.InBufferCount() >= 20, 20000);
    const QByteArray gelesen = s.link.InputBytes();
    QVERIFY(!gelesen.isEmpty());
    QVERIFY(!s.instrument->speicherauszug().startsWith(gelesen));
}

QTEST_GUILESS_MAIN(tst_SpeicherInstrument)
#include "tst_SpeicherInstrument.moc"
