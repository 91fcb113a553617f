// A 10000-value series in µm with both tolerances: from the series text to the filled value
// list, statistics text and clipboard; and the parse-and-statistics pass alone.
#include "HeadlessDialogService.h"
#include "HeadlessShell.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "MesswertlisteWidget.h"
#include "Programmzustand.h"
#include "StatistikWidget.h"
#include "Win1252.h"

#include <QListView>
#include <benchmark/benchmark.h>

namespace {

// Instrument-like lines: number, value with a decimal point, unit, substrate tag.
QString seriesText()
{
    QString text;
    for (int i = 1; i <= Messreihe::kMaxWerte; ++i) {
        const double v = 5.0 + (i * 7919 % 3000) / 100.0;
        text += QString::number(i) + QStringLiteral(":  ") + QString::number(v, 'f', 1) +
                QStringLiteral(" µm FE\r\n");
    }
    return text;
}

// One series in µm with both tolerances, evaluated headless.
struct Fixture {
    Programmzustand z;
    HeadlessShell shell;
    HeadlessDialogService dialogs;
    MemoryClipboard clipboard;
    Messreihe reihe{z, shell, dialogs, clipboard, nullptr};
    Fixture()
    {
        z.txtTolmin = QStringLiteral("10,5");
        z.txtTolmax = QStringLiteral("30");
    }
};

void BM_EvaluateToWindows(benchmark::State &state)
{
    Fixture f;
    Programmzustand &z = f.z;
    Messreihe &reihe = f.reihe;
    MesswertlisteWidget liste(reihe);
    StatistikWidget statistik(reihe);
    liste.resize(300, 400);
    statistik.resize(300, 200);
    liste.show();
    statistik.show();
    const QString text = seriesText();
    for (auto _ : state) {
        reihe.Reset_Statistic();
        z.Datenpuffer = text;
        reihe.Auswerten();
        benchmark::DoNotOptimize(f.clipboard.content.size());
    }
    if (liste.liste()->model()->rowCount() != Messreihe::kMaxWerte || z.zeige_stat.isEmpty())
        state.SkipWithError("series not evaluated");
}
BENCHMARK(BM_EvaluateToWindows)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_ParseAndStatistics(benchmark::State &state)
{
    Fixture f;
    Programmzustand &z = f.z;
    Messreihe &reihe = f.reihe;
    const QStringList lines = Win1252::splitLines(seriesText());
    for (auto _ : state) {
        reihe.Reset_Statistic();
        benchmark::DoNotOptimize(reihe.zeilenAuswerten(lines).size());
    }
    if (z.StatAnzahl != Messreihe::kMaxWerte || z.zeige_stat.isEmpty())
        state.SkipWithError("values not counted");
}
BENCHMARK(BM_ParseAndStatistics)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// As an online run feeds readings: the statistics text is rewritten after every value.
void BM_ParseOneByOne(benchmark::State &state)
{
    Fixture f;
    Programmzustand &z = f.z;
    Messreihe &reihe = f.reihe;
    const QStringList lines = Win1252::splitLines(seriesText());
    for (auto _ : state) {
        reihe.Reset_Statistic();
        for (const QString &line : lines) {
            z.Rohzeile = line + QLatin1Char(' ');
            z.ListenEintrag.clear();
            reihe.Zeile_auswerten();
        }
        benchmark::DoNotOptimize(z.zeige_stat.size());
    }
    if (z.StatAnzahl != Messreihe::kMaxWerte)
        state.SkipWithError("values not counted");
}
BENCHMARK(BM_ParseOneByOne)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace
