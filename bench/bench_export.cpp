// A 10000-value series exported: the CSV table and the PDF report (about sixty pages, with
// both diagrams), each written into memory as the export does before the file.
// QUIRA_BENCH_PDF=<folder> also writes the report there for a look.
#include "BarGraph.h"
#include "CsvExport.h"
#include "Diagramme.h"
#include "Exportinhalt.h"
#include "HeadlessDialogService.h"
#include "HeadlessShell.h"
#include "LineGraph.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "PdfBericht.h"
#include "Programmzustand.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// One evaluated series of 10000 values with its diagrams, shared by the benchmarks.
struct Reihe {
    Programmzustand z;
    HeadlessShell shell;
    HeadlessDialogService dialogs;
    MemoryClipboard clipboard;
    Diagramme diagramme{z, dialogs, shell};
    Messreihe reihe{z, shell, dialogs, clipboard, &diagramme};

    Reihe()
    {
        z.txtEingabe1 = QStringLiteral("Müller GmbH");
        z.txtEingabe3 = QStringLiteral("2024-117");
        z.txtTolmin = QStringLiteral("40");
        z.txtTolmax = QStringLiteral("60");
        z.Formular_Texteingabe();
        QString text;
        for (int i = 1; i <= 10000; ++i) {
            const double v = 50 + 12 * std::sin(i / 300.0) + ((i * 7919) % 13 - 6) * 0.4;
            text += QStringLiteral("%1: %2 µm  FE\r\n").arg(i).arg(v, 0, 'f', 1);
        }
        z.Datenpuffer = text;
        reihe.Auswerten();
    }
    static Reihe &eine()
    {
        static Reihe r;
        return r;
    }
};

void BM_Csv10000(benchmark::State &state)
{
    Reihe &r = Reihe::eine();
    qint64 groesse = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer puffer(&bytes);
        puffer.open(QIODevice::WriteOnly);
        CsvExport::schreiben(&puffer, Exportinhalt::aus(r.z));
        groesse = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(groesse);
}
BENCHMARK(BM_Csv10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Pdf10000(benchmark::State &state)
{
    Reihe &r = Reihe::eine();
    QByteArray bytes;
    int seiten = 0;
    for (auto _ : state) {
        bytes.clear();
        QBuffer puffer(&bytes);
        puffer.open(QIODevice::WriteOnly);
        PdfBericht bericht(Exportinhalt::aus(r.z));
        bericht.setDiagramme(r.diagramme.lineWindow()->LineGraph1,
                             r.diagramme.barWindow()->BarGraph1);
        bericht.schreiben(&puffer);
        seiten = bericht.seitenzahl();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["pages"] = seiten;
    state.counters["bytes"] = double(bytes.size());
    const QString folder = qEnvironmentVariable("QUIRA_BENCH_PDF");
    if (!folder.isEmpty()) {
        QFile f(QDir(folder).filePath(QStringLiteral("bericht_10000.pdf")));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
}
BENCHMARK(BM_Pdf10000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
