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

#include <algorithm>
#include <charconv>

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
// The pass and its yardstick are compared: run them with
// --benchmark_enable_random_interleaving=true, so that both meet the same moods of a shared
// machine (its speed changes by half within minutes), fifteen times each.
BENCHMARK(BM_ParseAndStatistics)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly();

// The yardstick for BM_ParseAndStatistics: a bare loop over the same lines that reads the
// number after the colon, sums the values and writes an entry text per line ("1: 12,5 µm
// FE" with the decimal comma), without any of the parser's rules.
void BM_BareLoop(benchmark::State &state)
{
    const QStringList lines = Win1252::splitLines(seriesText());
    const QString einheit = QStringLiteral(" µm  FE");
    double summe = 0;
    for (auto _ : state) {
        summe = 0;
        QString eintraege;
        qint64 nummer = 0;
        for (const QString &line : lines) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            char zahl[32];
            int n = 0;
            for (qsizetype i = colon + 1; i < line.size() && n < 31; ++i) {
                const char16_t c = line.at(i).unicode();
                if ((c >= u'0' && c <= u'9') || c == u'.')
                    zahl[n++] = char(c);
                else if (n > 0)
                    break;
            }
            double v = 0;
            std::from_chars(zahl, zahl + n, v);
            summe += v;
            char text[48];
            char *p = std::to_chars(text, text + 24, ++nummer).ptr;
            *p++ = ':';
            *p++ = ' ';
            char *wert = p;
            p = std::to_chars(p, text + 46, v, std::chars_format::fixed, 1).ptr;
            std::replace(wert, p, '.', ',');
            eintraege.append(QLatin1String(text, p - text)).append(einheit).append(u"\r\n");
        }
        benchmark::DoNotOptimize(eintraege.size());
    }
    if (summe <= 0)
        state.SkipWithError("nothing summed");
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly();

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
