// Memory of the assembled program with a 10000-value series, as a user sees it: the program
// as it starts (Qt's German catalogue, the Esc filter, the library in the program folder, the
// main window maximized on an X display of 1920 × 1080, the start window), then "&Öffnen" of
// a 10000-value .mes file with all four child windows (value list, statistics, line and bar
// diagram) shown and painted, then a second of idling. Run by scripts/bench_memory.sh, which
// starts a private Xvfb; on any other platform or screen it reports an error, not a figure.
// Reported, in MB of the whole process, counted page by page from /proc/self/smaps (the
// kernel's running totals in /proc/self/status may be off by a megabyte or more):
// - start_MB, start_own_MB: resident memory after the start, before the file is opened, and
//   of it the program's own;
// - peak_MB: the highest resident memory it ever had (VmHWM, from those running totals), the
//   start included;
// - idle_MB: resident memory after the second of idling with the series shown, split into
//   idle_own_MB, the program's own (anonymous: heap, stacks, the libraries' written pages),
//   idle_libs_MB, the pages of the program's and the shared libraries' and plug-ins' files,
//   idle_files_MB, other mapped files (fonts, caches), and idle_shm_MB, memory shared with
//   the X server (the windows' pictures);
// - values: values in the list (all 10000 must be there).
// Run it alone: the peak is the process's, so it is one run per process.
// QUIRA_BENCH_OHNE_BIBLIOTHEK=1: without the library, to see its share.
// QUIRA_BENCH_SMAPS=<file>: writes the mappings after the idling.
#include "Bibliothek.h"
#include "ChildWindow.h"
#include "EscFilter.h"
#include "HeadlessDialogService.h"
#include "MDIMain.h"
#include "MesDatei.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "Quira.h"
#include "Uebersetzung.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {
constexpr int kWerte = 10000;
constexpr QSize kBildschirm(1920, 1080);

// One field of /proc/self/status in MB.
double statusMB(const char *feld)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(feld))
            return line.mid(qsizetype(qstrlen(feld))).trimmed().split(' ').first().toDouble() /
                   1024.0;
    return -1;
}

// The resident memory by kind, from the mappings in /proc/self/smaps, in MB.
struct Aufteilung {
    double eigen = 0, bibliotheken = 0, dateien = 0, geteilt = 0;
    double gesamt() const { return eigen + bibliotheken + dateien + geteilt; }
};

Aufteilung aufteilen(const QByteArray &smaps)
{
    static const QRegularExpression bibliothek(QStringLiteral("\\.so(\\.[0-9.]+)?$"));
    const QString programm = QCoreApplication::applicationFilePath();
    Aufteilung a;
    QString pfad;
    double rss = 0;
    const auto abschliessen = [&](double anonym) {
        // What a mapping holds beyond its anonymous pages belongs to its file.
        const double datei = rss - anonym;
        a.eigen += anonym;
        if (pfad.startsWith(QLatin1String("/SYSV")) ||
            pfad.startsWith(QLatin1String("/dev/shm/")) ||
            pfad.startsWith(QLatin1String("/memfd:")))
            a.geteilt += datei;
        else if (pfad == programm ||
                 bibliothek.match(pfad.section(QLatin1String(" (deleted)"), 0, 0)).hasMatch())
            a.bibliotheken += datei;
        else if (pfad.startsWith(QLatin1Char('/')))
            a.dateien += datei;
        else
            a.eigen += datei; // [heap], [stack], [vdso] and anonymous mappings
    };
    for (const QByteArray &zeile : smaps.split('\n')) {
        const QList<QByteArray> teile = zeile.simplified().split(' ');
        if (teile.isEmpty() || teile.first().isEmpty())
            continue;
        if (teile.first().contains('-') && !teile.first().endsWith(':')) {
            // A new mapping: address range, permissions, offset, device, inode, path.
            pfad = QString::fromUtf8(zeile).section(QLatin1Char(' '), 5).trimmed();
            rss = 0;
        } else if (teile.first() == "Rss:" && teile.size() > 1) {
            rss = teile.at(1).toDouble() / 1024.0;
        } else if (teile.first() == "Anonymous:" && teile.size() > 1) {
            abschliessen(teile.at(1).toDouble() / 1024.0);
        }
    }
    return a;
}

QByteArray smaps()
{
    QFile quelle(QStringLiteral("/proc/self/smaps"));
    return quelle.open(QIODevice::ReadOnly) ? quelle.readAll() : QByteArray();
}

void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// "&Öffnen" answers with the benchmark's file.
class Oeffnen : public HeadlessDialogService {
public:
    QString pfad;
    QString openFile(const FileRequest &) override { return pfad; }
};

QString messdatei()
{
    const QString pfad = ProgramFolder::file(QStringLiteral("reihe10000.mes"));
    const QString kopf = QStringLiteral("Kunde  :Müller GmbH\r\nTitel  :Lack\r\nLos-Nr.:L-7\r\n"
                                        "Prüfer :Jürgen\r\nDatum  :01.02.2026\r\nFirma  :Holvan\r\n"
                                        "Min.Toleranz:10.5\r\nMax.Toleranz:40\r\n");
    QString werte;
    for (int i = 1; i <= kWerte; ++i)
        werte += QStringLiteral("%1: %2 µm  FE\r\n")
                     .arg(i)
                     .arg(QString::number(5.0 + (i * 7919 % 3000) / 100.0, 'f', 1)
                              .replace(QLatin1Char('.'), QLatin1Char(',')));
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || !MesDatei::schreiben(&f, false, kopf, werte))
        return QString();
    return pfad;
}

void BM_Memory10000(benchmark::State &state)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !screen ||
        screen->size() != kBildschirm) {
        state.SkipWithError("needs an X display of 1920 x 1080: run scripts/bench_memory.sh");
        return;
    }
    const QString pfad = messdatei();
    if (pfad.isEmpty()) {
        state.SkipWithError("no file");
        return;
    }
    for (auto _ : state) {
        // As the program starts: names, Qt's German texts, the Esc filter, the library, then
        // the program and its start window.
        QApplication::setApplicationName(QStringLiteral("Quira - 8"));
        QApplication::setApplicationVersion(QStringLiteral("17.2.0"));
        Uebersetzung::installieren();
        qApp->installEventFilter(new EscFilter(qApp));
        static Oeffnen dialoge;
        dialoge.pfad = pfad;
        // Both are left to the end of the process, as the program leaves them to its end.
        auto *bibliothek = new Bibliothek;
        const bool mitBibliothek =
            bibliothek->oeffnen(ProgramFolder::file(QStringLiteral("bibliothek.sqlite")));
        auto *quira = new Quira(&dialoge);
        if (mitBibliothek && qEnvironmentVariableIsEmpty("QUIRA_BENCH_OHNE_BIBLIOTHEK"))
            quira->bibliothekAnschliessen(*bibliothek);
        quira->Begin(100);
        idle(500);
        MDIMain &m = quira->main();
        // A window manager would have maximized it; a bare Xvfb has none.
        if (m.size() != screen->availableSize()) {
            m.setGeometry(screen->availableGeometry());
            idle(100);
        }
        if (m.size() != screen->availableSize()) {
            state.SkipWithError("the main window does not fill the screen");
            return;
        }
        const Aufteilung start = aufteilen(smaps());
        state.counters["start_MB"] = start.gesamt();
        state.counters["start_own_MB"] = start.eigen;

        m.run(QStringLiteral("mnuOpen"));
        m.Open_Form();
        idle(1000);
        const QByteArray karte = smaps();
        const Aufteilung a = aufteilen(karte);
        state.counters["peak_MB"] = statusMB("VmHWM:");
        state.counters["idle_MB"] = a.gesamt();
        state.counters["idle_own_MB"] = a.eigen;
        state.counters["idle_libs_MB"] = a.bibliotheken;
        state.counters["idle_files_MB"] = a.dateien;
        state.counters["idle_shm_MB"] = a.geteilt;
        if (const QString ziel = qEnvironmentVariable("QUIRA_BENCH_SMAPS"); !ziel.isEmpty()) {
            QFile datei(ziel);
            if (datei.open(QIODevice::WriteOnly))
                datei.write(karte);
        }
        state.counters["values"] = double(quira->state.stat1Mess.size());
        bool alle = quira->state.stat1Mess.size() == kWerte;
        for (ChildWindow *w : {m.stat1, m.statistic1, m.frmLine, m.frmBar})
            alle = alle && w->isVisible();
        if (!alle)
            state.SkipWithError("the series or a window is missing");
    }
}
BENCHMARK(BM_Memory10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
