#include "EscFilter.h"
#include "Kommandozeilenbericht.h"
#include "Kommandozeilenexport.h"
#include "ProgramFolder.h"
#include "Quira.h"
#include "Uebersetzung.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <memory>

namespace {
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QString::fromUtf8("QUIRA-8 – Statistik-Programm für Schichtdicken- und Feldmessgeräte"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("home"),
                      QString::fromUtf8("Programmordner (Port.txt, mes/, cal/); sonst "
                                        "$QUIRA8_HOME oder der Benutzerordner."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("report"),
                      QString::fromUtf8("Wertet die Messdatei FILE aus wie „Öffnen“ und gibt den "
                                        "Bericht (Kopf, Statistik, Messwerte) als UTF-8 auf der "
                                        "Standardausgabe aus, Meldungen auf der Fehlerausgabe; "
                                        "ohne Anzeige. Rückgabe 0: gelesen, 1: nicht lesbar, "
                                        "2: Aufruf falsch."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("pdf"),
                      QString::fromUtf8("Mit --report: schreibt den Bericht als PDF-Datei OUT "
                                        "(A4, mit Diagrammen) statt ihn auszugeben; mehrfach "
                                        "möglich."),
                      QStringLiteral("OUT")});
    parser.addOption({QStringLiteral("csv"),
                      QString::fromUtf8("Mit --report: schreibt die Messwerte als CSV-Tabelle OUT "
                                        "(UTF-8, Semikolon, Dezimalkomma); mehrfach möglich."),
                      QStringLiteral("OUT")});
}

bool hatOption(int argc, char *argv[], const char *name)
{
    const QByteArray lang = QByteArray("--") + name;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == lang || a.startsWith(lang + '='))
            return true;
    }
    return false;
}

// --report, --help and --version need no display, so they run before any window exists.
bool ohneAnzeige(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--report" || a.startsWith("--report=") || a == "--pdf" ||
            a.startsWith("--pdf=") || a == "--csv" || a.startsWith("--csv=") || a == "--help" ||
            a == "-h" || a == "--help-all" || a == "--version" || a == "-v")
            return true;
    }
    return false;
}

void ausgeben(FILE *stream, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
}

int berichtAusfuehren(int argc, char *argv[])
{
    // The diagrams of a PDF are drawn by Qt Charts, which needs a QApplication; without a
    // display it runs on the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    if (hatOption(argc, argv, "pdf")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Quira - 8"));
    QCoreApplication::setApplicationVersion(QStringLiteral("17.2.0"));
    QCommandLineParser parser;
    addOptions(parser);
    const QString aufruf = QString::fromUtf8(
        "Aufruf: quira8 --report DATEI.mes [--pdf AUS.pdf] [--csv AUS.csv] [--home DIR]\n");
    if (!parser.parse(QCoreApplication::arguments())) {
        ausgeben(stderr, parser.errorText() + QLatin1Char('\n') + aufruf);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QString datei = parser.value(QStringLiteral("report"));
    if (datei.isEmpty() || !parser.positionalArguments().isEmpty()) {
        ausgeben(stderr, aufruf);
        return 2;
    }
    ProgramFolder::init(parser.value(QStringLiteral("home")));
    const QStringList pdfs = parser.values(QStringLiteral("pdf"));
    const QStringList csvs = parser.values(QStringLiteral("csv"));
    if (!pdfs.isEmpty() || !csvs.isEmpty()) {
        // The files are the output; standard output stays empty.
        const Kommandozeilenexport::Ergebnis x = Kommandozeilenexport::erstellen(datei, pdfs, csvs);
        for (const QString &m : x.meldungen)
            ausgeben(stderr, m + QLatin1Char('\n'));
        return x.exitCode;
    }
    const Kommandozeilenbericht::Ergebnis e = Kommandozeilenbericht::erstellen(datei);
    ausgeben(stdout, e.text);
    for (const QString &m : e.meldungen)
        ausgeben(stderr, m + QLatin1Char('\n'));
    return e.exitCode;
}
} // namespace

int main(int argc, char *argv[])
{
    if (ohneAnzeige(argc, argv))
        return berichtAusfuehren(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quira - 8"));
    QApplication::setApplicationVersion(QStringLiteral("17.2.0"));
    // Before the first window: Qt's buttons and dialogs in German on any desktop.
    Uebersetzung::installieren();

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);
    ProgramFolder::init(parser.value(QStringLiteral("home")));

    app.installEventFilter(new EscFilter(&app));
    Quira quira;
    quira.Begin();
    return app.exec();
}
