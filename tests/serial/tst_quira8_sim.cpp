// The simulator's command line: quira8-sim run as a process, as a user runs it.
#include "MSComm.h"
#include "SimInstrument.h"
#include "SimInstrumentRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

class tst_quira8_sim : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // The simulator's path is the string macro QUIRA8_SIM, which the build has to define.
    static QString program() { return QStringLiteral(QUIRA8_SIM); }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    // A failing QVERIFY inside this void helper only returns from the helper. The calling test
    // carries on, but it is already marked failed.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gathers what the port delivers until n bytes have come or 20 seconds have passed, so it can
    // return fewer bytes than asked; the caller's comparison then shows what did arrive. Each pass
    // runs the event loop, waits up to 10 ms for input and appends the bytes received.
    static QByteArray readBytes(MSComm &link, qsizetype n)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < 20000) {
            QCoreApplication::processEvents();
            link.WarteAufEmpfang(10);
            got += link.InputBytes();
        }
        return got;
    }

private Q_SLOTS:
    // With --list the simulator prints one line per registered instrument: the name, two spaces,
    // then its settings in parentheses. The line count must match the registry exactly, so one
    // extra or missing line fails the test.
    void listsEveryInstrument()
    {
        QProcess p;
        p.start(program(), {QStringLiteral("--list")});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList out =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // True if any output line starts with the given text.
        const auto listed = [&out](const QString &start) {
            return std::any_of(out.begin(), out.end(),
                               [&](const QString &l) { return l.startsWith(start); });
        };
        QCOMPARE(out.size(), SimInstrumentRegistry::entries().size());
        for (const auto &e : SimInstrumentRegistry::entries())
            QVERIFY2(listed(e.name + QStringLiteral("  (")), qPrintable(e.name));
        // Two instruments are checked together with their settings: print-stream fixed at
        // 1200,n,8,1, and script accepting any settings.
        QVERIFY(listed(QStringLiteral("print-stream  (1200,n,8,1) ")));
        QVERIFY(listed(QStringLiteral("script  (any settings) ")));
    }

    void refusesABadScript()
    {
        // The first line is valid and the second has an unknown word in the place of send.
        writeFile(path("bad.txt"), "on open send \"x\"\non \"y\" sned \"z\"\n");
        QProcess p;
        p.start(program(), {QStringLiteral("--instrument"), QStringLiteral("script"),
                            QStringLiteral("--script"), path("bad.txt"), QStringLiteral("--link"),
                            path("com4")});
        QVERIFY(p.waitForFinished(20000));
        // A script that does not parse ends the simulator with exit code 2 and names the offending
        // line on standard error. It stops before the link is created, so com4 must not exist.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("line 2")));
        QVERIFY(!QFileInfo::exists(path("com4")));
    }

    // A scripted 7-bit instrument answering a request, and keys from the named pipe and
    // from standard input; the transcript on file; all tidied away at the end.
    void playsAScript()
    {
        // Two rules: a reply to one exact request line, and "$s$" sent again on every trigger
        // because of repeat.
        writeFile(path("answers.txt"),
                  "on \"$lima0i$\\r\\n\" send \"  1:   12.5 µm\\r\\nEnd\\r\\n\"\n"
                  "on trigger send \"$s$\" repeat\n");
        QProcess p;
        p.start(program(),
                {QStringLiteral("--instrument"), QStringLiteral("script"),
                 QStringLiteral("--script"), path("answers.txt"), QStringLiteral("--baud"),
                 QStringLiteral("1200"), QStringLiteral("--bits"), QStringLiteral("7"),
                 QStringLiteral("--stop-bits"), QStringLiteral("2"), QStringLiteral("--link"),
                 path("com3"), QStringLiteral("--fifo"), path("keys"),
                 QStringLiteral("--transcript"), path("transcript.txt")});
        QVERIFY(p.waitForStarted(20000));
        // If a check fails before the orderly stop below, the guard kills the simulator, so no
        // process outlives the test.
        const auto stop = qScopeGuard([&p] {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(20000);
            }
        });
        // The symlink and the pipe appear only once the simulator is ready. Polling for both keeps
        // the port from being opened too early.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(path("com3")).isSymLink() && QFileInfo::exists(path("keys")), 20000);

        MSComm link;
        // The port map ties port number 3 to the symlink, so MSComm opens the simulator's link as
        // port 3.
        PortMap map;
        map.setDevice(3, path("com3"));
        link.setPortMap(map);
        QVERIFY(link.setCommPort(3));
        QVERIFY(link.setSettings(QStringLiteral("1200,n,7,2")));
        QVERIFY(link.setPortOpen(true));
        link.Output(QStringLiteral("$lima0i$\r\n"));
        // The reply is 21 bytes long, so µ travels as a single byte. With 7 data bits that byte
        // loses its top bit: 0xB5, the Latin-1 µ, becomes 0x35, the digit 5.
        QCOMPARE(readBytes(link, 21), QByteArray("  1:   12.5 5m\r\nEnd\r\n"));

        // On a FIFO, a non-blocking open for writing fails unless a reader already has the pipe
        // open. Success therefore also shows the simulator is listening, and the open cannot hang.
        const int keys = ::open(QFile::encodeName(path("keys")).constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(keys >= 0);
        // One newline written into the pipe counts as one trigger.
        QCOMPARE(::write(keys, "\n", 1), ssize_t(1));
        ::close(keys);
        QCOMPARE(readBytes(link, 3), QByteArray("$s$"));
        // A line on the simulator's standard input is a second trigger source, and repeat makes
        // the rule fire again.
        p.write("senden\n");
        QCOMPARE(readBytes(link, 3), QByteArray("$s$"));
        link.setPortOpen(false);

        // terminate() sends SIGTERM. The simulator must then end normally with code 0 and remove
        // its symlink and pipe.
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFileInfo(path("com3")).isSymLink());
        QVERIFY(!QFileInfo::exists(path("keys")));
        QFile transcript(path("transcript.txt"));
        QVERIFY(transcript.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(transcript.readAll());
        // The transcript logs the request as a quoted, escaped string of kind program, the stdin
        // trigger by its text, and the settings the simulator records.
        QVERIFY2(text.contains(QStringLiteral("program    \"$lima0i$\\r\\n\"")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("trigger    \"senden\"")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1200,n,8,2")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(tst_quira8_sim)
#include "tst_quira8_sim.moc"
