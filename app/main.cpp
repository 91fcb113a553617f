#include "EscFilter.h"
#include "Kommandozeilenbericht.h"
#include "ProgramFolder.h"
#include "Quira.h"
#include "Uebersetzung.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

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
}

// --report, --help and --version need no display, so they run before any window exists.
bool ohneAnzeige(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--report" || a.startsWith("--report=") || a == "--help" || a == "-h" ||
            a == "--help-all" || a == "--version" || a == "-v")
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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quira - 8"));
    QCoreApplication::setApplicationVersion(QStringLiteral("17.2.0"));
    QCommandLineParser parser;
    addOptions(parser);
    const QString aufruf = QString::fromUtf8("Aufruf: quira8 --report DATEI.mes [--home DIR]\n");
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
