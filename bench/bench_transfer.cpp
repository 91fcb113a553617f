// An import of 10000 readings at 38400 baud in the assembled program (main window and
// transfer window shown, offscreen), from the simulated ARDA-GAUGE paced at its baud rate:
// "&1 ARDA-GAUGE FE-K / FN-K" sends its request, the gauge's key is pressed, the memory comes
// 3 s later. Reported per run:
// - values: readings in the value list (all 10000 must arrive, in order);
// - wire_s: from the first to the last byte of the memory on the line;
// - end_after_wire_ms: from the last byte on the line to the import's end (the 200 ms
//   trailing wait, closing the port and the evaluation of the 10000 values with both
//   diagrams included); the target is at most 250 ms;
// - cpu_transfer_percent: processor time of the program's thread per wall-clock time from
//   the first byte to the last look (every 50 ms) while the bytes came (target at most 1 %);
// - cpu_wait_percent: the same while it waits for the first byte (target at most 2 %).
#include "Datentransfer.h"
#include "HeadlessDialogService.h"
#include "InstrumentSimulator.h"
#include "MDIMain.h"
#include "MSComm.h"
#include "Programmzustand.h"
#include "Quira.h"
#include "SpeicherInstrument.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {
constexpr int kWerte = 10000;
constexpr int kVerzugMs = 3000;

double threadCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    const auto seconds = [](const timeval &tv) { return double(tv.tv_sec) + tv.tv_usec / 1e6; };
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

QStringList speicher(QStringList &eintraege)
{
    QStringList zeilen{QStringLiteral("HOLVAN-SENSIQ   ARDA-GAUGE FE-K/FN-K"),
                       QStringLiteral("Date :  14.03.2024")};
    for (int i = 1; i <= kWerte; ++i) {
        const QString wert = QStringLiteral("%1.%2").arg(20 + i % 70).arg(i % 10);
        zeilen << QStringLiteral("%1:  %2 µm  FE").arg(i, 5).arg(wert, 6);
        eintraege << QStringLiteral("%1: %2 µm  FE").arg(i).arg(QString(wert).replace('.', ','));
    }
    return zeilen;
}

void BM_Import10000(benchmark::State &state)
{
    HeadlessDialogService dialogs;
    Quira quira(&dialogs);
    MDIMain &m = quira.main();
    m.resize(1280, 800);
    m.show();
    m.Formulare_laden();
    QTemporaryDir dir;
    InstrumentSimulator sim;
    if (!sim.open(dir.filePath(QStringLiteral("com3")))) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    QStringList eintraege;
    SimOptions o;
    o.delayMs = kVerzugMs;
    o.lines = speicher(eintraege);
    sim.setInstrument(std::make_unique<SpeicherInstrument>(SpeicherInstrument::Art::ArdaGauge, o));
    PortMap map;
    map.setDevice(3, sim.portPath());
    quira.MSComm1().setPortMap(map);
    quira.MSComm1().setCommPort(3);
    Programmzustand &z = quira.state;

    for (auto _ : state) {
        sim.clearTranscript();
        sim.clearReceived();
        z.Ungespeichert = false;
        // The steps look every 50 ms, during the import's yields.
        int schritt = 0;
        QElapsedTimer uhr;
        uhr.start();
        qint64 taste = 0, warteAnfang = 0, warteEnde = 0, erstes = 0, ende = 0;
        double cpuWarteAnfang = 0, cpuWarteEnde = 0, cpuErstes = 0, cpuEnde = 0;
        QTimer beobachter;
        QObject::connect(&beobachter, &QTimer::timeout, [&] {
            const qint64 jetzt = uhr.elapsed();
            switch (schritt) {
            case 0:
                if (sim.received().contains("$lima0i$\r\n")) {
                    sim.trigger();
                    taste = jetzt;
                    ++schritt;
                }
                break;
            case 1:
                if (jetzt - taste >= 200) {
                    warteAnfang = jetzt;
                    cpuWarteAnfang = threadCpuSeconds();
                    ++schritt;
                }
                break;
            case 2:
                if (jetzt - taste >= kVerzugMs - 200) {
                    warteEnde = jetzt;
                    cpuWarteEnde = threadCpuSeconds();
                    ++schritt;
                }
                break;
            case 3:
                if (!z.Datenpuffer.isEmpty()) {
                    erstes = jetzt;
                    cpuErstes = threadCpuSeconds();
                    ++schritt;
                }
                break;
            case 4:
                // The last look while receiving: the end step may clear Datenpuffer before a
                // look sees "End" in it (it evaluates at once now).
                if (!z.Datenpuffer.isEmpty()) {
                    ende = jetzt;
                    cpuEnde = threadCpuSeconds();
                }
                if (z.Datenpuffer.right(8).contains(QStringLiteral("End")))
                    ++schritt;
                break;
            default:
                break;
            }
        });
        beobachter.start(50);
        m.run(QStringLiteral("mnuAG"));
        const qint64 fertig = uhr.elapsed();
        beobachter.stop();

        const SimTranscript t = sim.transcript();
        const double ersterBytes = t.startOf(SimTranscript::Kind::ToProgram, "HOLVAN");
        const double letztesByte = t.endOf(SimTranscript::Kind::ToProgram, "End");
        // The simulator's clock against the program's: the key was pressed at both.
        const double versatz = double(taste) - t.timeOf(SimTranscript::Kind::Trigger);
        if (schritt < 4 || ende <= erstes || ersterBytes < 0 || letztesByte < 0) {
            state.SkipWithError("the import did not run through");
            return;
        }
        state.counters["values"] = double(z.stat1Mess.size());
        state.counters["all_arrived"] = z.stat1Mess == eintraege ? 1 : 0;
        state.counters["wire_s"] = (letztesByte - ersterBytes) / 1000.0;
        state.counters["end_after_wire_ms"] = double(fertig) - (letztesByte + versatz);
        state.counters["cpu_transfer_percent"] =
            100.0 * (cpuEnde - cpuErstes) / (double(ende - erstes) / 1000.0);
        state.counters["cpu_wait_percent"] =
            100.0 * (cpuWarteEnde - cpuWarteAnfang) / (double(warteEnde - warteAnfang) / 1000.0);
    }
}
BENCHMARK(BM_Import10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
