// A 10000-value series in µm with both tolerances: from the series text to the filled value
// list, statistics text and clipboard; and the parse-and-statistics pass alone.
#include "Clipboard.h"
#include "DialogService.h"
#include "Messreihe.h"
#include "MesswertlisteWidget.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "Shell.h"
#include "StatistikWidget.h"
#include "Win1252.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class StillShell : public Shell {
public:
    void Open_Form() override {}
    void Close_Form() override {}
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void UpdateMenu() override {}
    void DisplayMessage(const QString &, bool) override {}
    void yield() override { QCoreApplication::processEvents(); }
};

class StillDialogs : public DialogService {
public:
    Answer message(const QString &, const QString &, Icon, Buttons) override { return Answer::Ok; }
    QString openFile(const FileRequest &) override { return {}; }
    QString saveFile(const FileRequest &) override { return {}; }
    std::optional<quint32> chooseColor(quint32) override { return std::nullopt; }
    bool choosePrinter(QPrinter &) override { return false; }
};

class TextClipboard : public Clipboard {
public:
    QString content;
    void clear() override { content.clear(); }
    void setText(const QString &text) override { content = text; }
    QString text() const override { return content; }
};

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

void BM_EvaluateToWindows(benchmark::State &state)
{
    Programmzustand z;
    StillShell shell;
    StillDialogs dialogs;
    TextClipboard clipboard;
    Messreihe reihe(z, shell, dialogs, clipboard, nullptr);
    MesswertlisteWidget liste(reihe);
    StatistikWidget statistik(reihe);
    liste.resize(300, 400);
    statistik.resize(300, 200);
    liste.show();
    statistik.show();
    z.txtTolmin = QStringLiteral("10,5");
    z.txtTolmax = QStringLiteral("30");
    const QString text = seriesText();
    for (auto _ : state) {
        reihe.Reset_Statistic();
        z.Datenpuffer = text;
        reihe.Auswerten();
        benchmark::DoNotOptimize(clipboard.content.size());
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
    Programmzustand z;
    StillShell shell;
    StillDialogs dialogs;
    TextClipboard clipboard;
    Messreihe reihe(z, shell, dialogs, clipboard, nullptr);
    z.txtTolmin = QStringLiteral("10,5");
    z.txtTolmax = QStringLiteral("30");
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
    Programmzustand z;
    StillShell shell;
    StillDialogs dialogs;
    TextClipboard clipboard;
    Messreihe reihe(z, shell, dialogs, clipboard, nullptr);
    z.txtTolmin = QStringLiteral("10,5");
    z.txtTolmax = QStringLiteral("30");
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
BENCHMARK(BM_ParseOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    ProgramFolder::init(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
