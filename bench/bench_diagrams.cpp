// A 10000-value series through the line and bar diagram: every draw step, the completion
// with tolerance lines and bars, and one render of both graphs to an image.
// QUIRA_BENCH_PNG=<folder> also writes the two images there for a look.
#include "BarGraph.h"
#include "Diagramme.h"
#include "HeadlessDialogService.h"
#include "HeadlessShell.h"
#include "LineGraph.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QDir>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void BM_Diagramme10000(benchmark::State &state)
{
    Programmzustand z;
    HeadlessShell shell;
    HeadlessDialogService dialogs;
    MemoryClipboard clipboard;
    Diagramme diagramme(z, dialogs, shell);
    Messreihe reihe(z, shell, dialogs, clipboard, &diagramme);
    z.Einheit = QStringLiteral("µm");
    z.txtEingabe3 = QStringLiteral("2024-117");
    z.txtTolmin = QStringLiteral("40");
    z.txtTolmax = QStringLiteral("60");
    const QSize size(800, 500);
    QImage line, bar;
    for (auto _ : state) {
        z.StatAnzahl = 0;
        z.MessNr = 0;
        diagramme.Reset_Diagramm();
        for (int i = 1; i <= 10000; ++i) {
            ++z.StatAnzahl;
            ++z.MessNr;
            z.MesswertZahl = 50 + 6 * std::sin(i / 300.0) + ((i * 7919) % 13 - 6) * 0.4;
            reihe.Linien_diagramm();
        }
        diagramme.Zeichne_Toleranz();
        line = diagramme.lineWindow()->LineGraph1->toImage(size);
        bar = diagramme.barWindow()->BarGraph1->toImage(size);
        benchmark::DoNotOptimize(line.constBits());
        benchmark::DoNotOptimize(bar.constBits());
    }
    const QString folder = qEnvironmentVariable("QUIRA_BENCH_PNG");
    if (!folder.isEmpty()) {
        line.save(QDir(folder).filePath(QStringLiteral("liniendiagramm.png")));
        bar.save(QDir(folder).filePath(QStringLiteral("balkendiagramm.png")));
    }
}
// Fifteen repetitions: on a shared machine single ones vary by a third.
BENCHMARK(BM_Diagramme10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace
