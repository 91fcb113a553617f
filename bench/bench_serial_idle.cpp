// CPU use of a receive loop waiting on a silent instrument: the loop yields to the message
// loop once per pass and, with nothing waiting, waits briefly on the port.
#include "InstrumentSimulator.h"
#include "MSComm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {
double threadCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    const auto seconds = [](const timeval &tv) { return double(tv.tv_sec) + tv.tv_usec / 1e6; };
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

// One second of the receive loop per iteration; waitMs 0 is the loop without the wait.
void idleLoop(benchmark::State &state)
{
    const int waitMs = int(state.range(0));
    int argc = 1;
    char name[] = "bench_serial_idle";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTemporaryDir dir;
    InstrumentSimulator sim;
    if (!sim.open(dir.filePath(QStringLiteral("com3")))) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    MSComm link;
    PortMap map;
    map.setDevice(3, sim.portPath());
    link.setPortMap(map);
    link.setCommPort(3);
    link.setSettings(QStringLiteral("38400,n,8,1"));
    link.setRThreshold(25);
    if (!link.setPortOpen(true)) {
        state.SkipWithError("port does not open");
        return;
    }
    double cpu = 0, wall = 0;
    qint64 passes = 0;
    for (auto _ : state) {
        const double c0 = threadCpuSeconds();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000) {
            QCoreApplication::processEvents();
            ++passes;
            if (link.CommEvent() != MSComm::Event::Receive || link.InBufferCount() == 0) {
                if (waitMs > 0)
                    link.WarteAufEmpfang(waitMs);
                continue;
            }
            benchmark::DoNotOptimize(link.Input());
        }
        cpu += threadCpuSeconds() - c0;
        wall += double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["passes_per_s"] = double(passes) / wall;
}
BENCHMARK(idleLoop)->Arg(10)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
