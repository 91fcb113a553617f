#include "EscFilter.h"
#include "ProgramFolder.h"
#include "Quira.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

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
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quira - 8"));
    QApplication::setApplicationVersion(QStringLiteral("17.2.0"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quira8.png")));

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);
    ProgramFolder::init(parser.value(QStringLiteral("home")));

    app.installEventFilter(new EscFilter(&app));
    Quira quira;
    quira.Begin();
    return app.exec();
}
