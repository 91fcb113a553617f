// Online measurement in the assembled program (main window with its four child windows and
// the online window shown, offscreen):
// - BM_Reading/n: one reading into a series that holds n - 1 values, from the complete line
//   until every window shows it painted: the loop's yields, then the events until none that
//   updates, lays out or paints is left (Qt Charts draws its scene a few events later).
//   Reported: the median of the repetitions; paints, the paint events per reading; settle_ms,
//   the wall time of the events after the reading's own yields. n = 100 and n = 10000 show
//   whether the cost grows with the series.
// - BM_ReadingUpdate/n: the same without the yields and without waiting for the painting:
//   the work of the reading up to every window's content updated.
// - BM_IdleRun: processor time of a run waiting on a silent instrument, per wall-clock time.
#include "Diagramme.h"
#include "HeadlessDialogService.h"
#include "InstrumentSimulator.h"
#include "MDIMain.h"
#include "MSComm.h"
#include "Messreihe.h"
#include "Online1.h"
#include "OnlineInstrument.h"
#include "OnlineMessung.h"
#include "Programmzustand.h"
#include "Quira.h"
#include "Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QString seriesText(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("%1:  %2 µm FE\r\n")
                    .arg(i)
                    .arg(5.0 + (i * 7919 % 3000) / 100.0, 0, 'f', 1);
    return text;
}

// Counts the events that update, lay out or paint a window, wherever they go.
class Zeichenereignisse : public QObject {
public:
    int gesehen = 0;
    int gemalt = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Paint:
            ++gemalt;
            [[fallthrough]];
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::LayoutRequest:
        case QEvent::MetaCall: // the scenes' queued updates and dirty items
        case QEvent::PolishRequest:
        case QEvent::Polish:
            ++gesehen;
            break;
        default:
            break;
        }
        return false;
    }
};

Zeichenereignisse &ereignisse()
{
    static Zeichenereignisse *e = [] {
        auto *filter = new Zeichenereignisse;
        qApp->installEventFilter(filter);
        return filter;
    }();
    return *e;
}

// Processes events until a pass delivers none of them: then every window is painted.
// False when the windows never came to rest.
bool settle()
{
    for (int durchgang = 0; durchgang < 1000; ++durchgang) {
        ereignisse().gesehen = 0;
        QApplication::processEvents();
        if (ereignisse().gesehen == 0)
            return true;
    }
    return false;
}

struct Programm {
    HeadlessDialogService dialogs;
    Quira quira{&dialogs};
    Programm()
    {
        quira.main().resize(1280, 800);
        quira.main().show();
        quira.state.txtTolmin = QStringLiteral("10,5");
        quira.state.txtTolmax = QStringLiteral("30");
        settle();
    }
};

// The main window without its yields.
class OhneYield : public Shell {
public:
    explicit OhneYield(Shell &s) : m_s(s) {}
    void Open_Form() override { m_s.Open_Form(); }
    void Close_Form() override { m_s.Close_Form(); }
    void MenueGesperrt() override { m_s.MenueGesperrt(); }
    void MenueFrei() override { m_s.MenueFrei(); }
    void UpdateMenu() override { m_s.UpdateMenu(); }
    void DisplayMessage(const QString &msg, bool erase) override { m_s.DisplayMessage(msg, erase); }
    void yield() override {}

private:
    Shell &m_s;
};

void lesen(benchmark::State &state, bool zeichnen)
{
    const int n = int(state.range(0));
    Programm p;
    Programmzustand &z = p.quira.state;
    Messreihe &reihe = p.quira.reihe();
    OhneYield ohneYield(p.quira.main());
    OnlineMessung ohnePaint(z, reihe, ohneYield, p.quira.dialogs, p.quira.MSComm1(),
                            p.quira.online1(), &p.quira.diagramme());
    OnlineMessung &online = zeichnen ? p.quira.onlineMessung() : ohnePaint;
    const QString text = seriesText(n - 1);
    const QString zeile = QStringLiteral("   17.3 µm  FE\r");
    qint64 gemalt = 0;
    qint64 nachlauf = 0; // ns in the events after the reading's own yields
    bool ruhig = true;
    for (auto _ : state) {
        state.PauseTiming();
        // A run with n - 1 readings: the series as the loop leaves it after them.
        online.laufBeginnen();
        z.Datenpuffer = text;
        reihe.Auswerten();
        p.quira.main().MenueGesperrt();
        online.laufTextAusListe();
        p.quira.online1().zeigen();
        settle();
        state.ResumeTiming();

        const int vorher = ereignisse().gemalt;
        online.zeileVerarbeiten(zeile);
        if (zeichnen) {
            QElapsedTimer t;
            t.start();
            ruhig = settle() && ruhig;
            nachlauf += t.nsecsElapsed();
        }
        gemalt += ereignisse().gemalt - vorher;
    }
    if (zeichnen) {
        state.counters["paints"] =
            benchmark::Counter(double(gemalt), benchmark::Counter::kAvgIterations);
        state.counters["settle_ms"] =
            benchmark::Counter(double(nachlauf) / 1e6, benchmark::Counter::kAvgIterations);
        if (!ruhig)
            state.SkipWithError("the windows never came to rest");
        else if (gemalt == 0)
            state.SkipWithError("nothing painted");
    }
    if (z.stat1Mess.size() != n || !z.stat1Mess.last().startsWith(QString::number(n) + ':'))
        state.SkipWithError("reading not added");
    z.OnlineAktiv = false;
}

void BM_Reading(benchmark::State &state)
{
    lesen(state, true);
}
void BM_ReadingUpdate(benchmark::State &state)
{
    lesen(state, false);
}
// Fifteen repetitions: on a shared machine single ones vary by a third.
BENCHMARK(BM_Reading)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(10)
    ->Repetitions(15)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingUpdate)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

double threadCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    const auto seconds = [](const timeval &tv) { return double(tv.tv_sec) + tv.tv_usec / 1e6; };
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

// A run ("ZENTRA-GAUGE FE / FE-L / FN" on the open link) with the instrument silent: the
// processor time of the three seconds after the first, once the run has settled (its start
// shows and draws the windows, which a wait need not pay for).
void BM_IdleRun(benchmark::State &state)
{
    Programm p;
    QTemporaryDir dir;
    InstrumentSimulator sim;
    if (!sim.open(dir.filePath(QStringLiteral("com3")))) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    SimOptions o;
    o.startOnOpen = false;
    sim.setInstrument(std::make_unique<OnlineInstrument>(OnlineInstrument::Art::ZentraFN, o));
    MSComm &link = p.quira.MSComm1();
    PortMap map;
    map.setDevice(3, sim.portPath());
    link.setPortMap(map);
    link.setCommPort(3);
    link.setSettings(QStringLiteral("1200,n,8,1"));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double c0 = 0;
        QElapsedTimer t;
        QTimer::singleShot(1000, [&] {
            c0 = threadCpuSeconds();
            t.start();
        });
        QTimer::singleShot(4000, [&] {
            cpu += threadCpuSeconds() - c0;
            wall += double(t.nsecsElapsed()) / 1e9;
            p.quira.state.OnlineStop = true;
        });
        p.quira.onlineMessung().mnuOnlineFN_Click();
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_IdleRun)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
