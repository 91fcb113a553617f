// quira8-sim: plays an instrument on a pseudo-terminal so the program can be tried without
// one. Example:
//   quira8-sim --link /tmp/quira-com3 --instrument print-stream --lines readings.txt
// then name the link in ports.conf of the program folder (COM3=/tmp/quira-com3).
#include "InstrumentSimulator.h"
#include "SimInstrument.h"
#include "Win1252.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {
std::atomic<bool> g_quit{false};

void onSignal(int)
{
    g_quit = true;
}

// Files of the program are Windows-1252; a file written as UTF-8 is taken as such.
QStringList readLines(const QString &path, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Win1252::decode(bytes);
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quira8-sim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays a HOLVAN-SENSIQ instrument on a pseudo-terminal for QUIRA-8.\n"
                       "Name the link in ports.conf of the program folder, e.g. "
                       "COM3=/tmp/quira-com3, and choose COM3 in the program."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Path of the symlink to the port."),
                                  QStringLiteral("path"), QStringLiteral("/tmp/quira-com3"));
    const QCommandLineOption instrument(QStringLiteral("instrument"),
                                        QStringLiteral("Instrument to play (see --list)."),
                                        QStringLiteral("name"), QStringLiteral("print-stream"));
    const QCommandLineOption lines(QStringLiteral("lines"),
                                   QStringLiteral("Text file of the stored lines to send."),
                                   QStringLiteral("file"));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Milliseconds from the port being opened to the "
                                                  "first byte (default 2000)."),
                                   QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Pace the output like this baud rate "
                                                 "(default: the instrument's)."),
                                  QStringLiteral("rate"));
    const QCommandLineOption once(QStringLiteral("once"),
                                  QStringLiteral("Play only the first time the port is opened."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the instruments."));
    parser.addOptions({link, instrument, lines, delay, baud, once, list});
    parser.process(app);

    if (parser.isSet(list)) {
        for (const auto &e : SimInstrumentRegistry::entries())
            out << e.name << "  (" << e.defaultBaud << " baud) " << e.description << Qt::endl;
        return 0;
    }
    const auto *entry = SimInstrumentRegistry::find(parser.value(instrument));
    if (!entry) {
        err << "unknown instrument " << parser.value(instrument) << " (see --list)" << Qt::endl;
        return 2;
    }
    SimOptions options;
    options.delayMs = parser.value(delay).toInt();
    options.baud = parser.isSet(baud) ? parser.value(baud).toInt() : entry->defaultBaud;
    options.repeat = !parser.isSet(once);
    if (parser.isSet(lines)) {
        QString error;
        options.lines = readLines(parser.value(lines), error);
        if (!error.isEmpty()) {
            err << error << Qt::endl;
            return 2;
        }
    }

    InstrumentSimulator sim;
    sim.setPacing(InstrumentSimulator::bytesPerSecond(qMax(1, options.baud)));
    sim.setInstrument(entry->create(options));
    if (!sim.open(parser.value(link))) {
        err << sim.errorString() << Qt::endl;
        return 1;
    }
    out << "Playing " << entry->name << " at " << options.baud << " baud on " << sim.slavePath()
        << ", reachable as " << sim.portPath() << Qt::endl
        << "Put \"COM3=" << sim.portPath() << "\" into ports.conf of the program folder and "
        << "start a transfer from the program. Ctrl+C ends." << Qt::endl;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    bool connected = false;
    while (!g_quit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (sim.programConnected() != connected) {
            connected = !connected;
            out << (connected ? "program opened the port" : "program closed the port") << Qt::endl;
        }
    }
    sim.vanish();
    return 0;
}
