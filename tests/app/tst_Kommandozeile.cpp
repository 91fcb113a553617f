#include "Kommandozeilenbericht.h"
#include "Normbewertung.h"
#include "TestHome.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

// The program run as a command: --report needs no display and keeps to its exit codes.
class tst_Kommandozeile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void report_data();
    void report();
    void helpListsReport();
    void norm_data();
    void norm();

private:
    QProcess *run(const QStringList &args);
    TestHome m_home;
    QProcess m_process;
};

QProcess *tst_Kommandozeile::run(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display: a window system would fail at once.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_process.setProcessEnvironment(env);
    m_process.start(QStringLiteral(QUIRA8_BINARY),
                    args + QStringList{QStringLiteral("--home"), m_home.path()});
    if (!m_process.waitForFinished(60000))
        return nullptr;
    return &m_process;
}

void tst_Kommandozeile::report_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    QTest::newRow("fixture") << QStringList{"--report", fixture} << 0 << QString();
    QTest::newRow("missing file") << QStringList{"--report", m_home.file("fehlt.mes")} << 1
                                  << QStringLiteral("kann nicht geöffnet werden");
    QTest::newRow("directory") << QStringList{"--report", m_home.path()} << 1
                               << QStringLiteral("kann nicht geöffnet werden");
    // Devices, pipes and oversized files are refused at once with a message, never read
    // until the memory runs out or waited on.
    const QString fifo = m_home.file(QStringLiteral("pipe.mes"));
    QFile::remove(fifo);
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString gross = m_home.file(QStringLiteral("gross.mes"));
    {
        QFile f(gross);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(200 * 1024 * 1024)); // sparse
    }
    QTest::newRow("/dev/zero") << QStringList{"--report", "/dev/zero"} << 1
                               << QStringLiteral("\"/dev/zero\" kann nicht geöffnet werden");
    QTest::newRow("fifo") << QStringList{"--report", fifo} << 1
                          << QStringLiteral("keine gewöhnliche Datei");
    QTest::newRow("200 MB") << QStringList{"--report", gross} << 1
                            << QStringLiteral("\"%1\" ist zu groß").arg(gross);
    QTest::newRow("no file") << QStringList{"--report"} << 2 << QStringLiteral("Aufruf:");
    QTest::newRow("extra argument")
        << QStringList{"--report", fixture, "x"} << 2 << QStringLiteral("Aufruf:");
}

void tst_Kommandozeile::report()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QProcess *p = run(args);
    QVERIFY(p);
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), exitCode);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    // No copy of a refused file left behind as the temporary file.
    QVERIFY(QFile(m_home.file(QStringLiteral("dummy.mes"))).size() < 1024 * 1024);
    const QByteArray out = p->readAllStandardOutput();
    if (exitCode == 0) {
        const auto expected = Kommandozeilenbericht::erstellen(args.at(1));
        QCOMPARE(QString::fromUtf8(out), expected.text);
        QVERIFY(!out.contains('\r'));
        QVERIFY(out.contains("Pr\xc3\xbc"
                             "fer :J\xc3\xbcrgen\n")); // UTF-8
        QVERIFY(out.contains("\nNo:        3\n"));
    } else {
        QVERIFY(out.isEmpty());
    }
}

void tst_Kommandozeile::helpListsReport()
{
    QProcess *p = run({QStringLiteral("--help")});
    QVERIFY(p);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(p->readAllStandardOutput().contains("--report <FILE>"));
}

void tst_Kommandozeile::norm_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    const QStringList r{"--report", fixture};
    QTest::newRow("iso") << r + QStringList{"--norm", "iso19840", "--soll", "10", "--rauheit", "10"}
                         << 0 << QString();
    QTest::newRow("imo comma") << r + QStringList{"--norm", "imo", "--soll", "9,5"} << 0
                               << QString();
    QTest::newRow("sspc") << r + QStringList{"--norm", "sspc", "--soll", "10", "--max", "20"} << 0
                          << QString();
    QTest::newRow("unreadable file")
        << QStringList{"--report", m_home.file("fehlt.mes"), "--norm", "imo", "--soll", "10"} << 1
        << QStringLiteral("kann nicht geöffnet werden");
    QTest::newRow("no --soll") << r + QStringList{"--norm", "imo"} << 2
                               << QStringLiteral("--norm braucht --soll");
    QTest::newRow("--soll alone") << r + QStringList{"--soll", "10"} << 2
                                  << QStringLiteral("nur mit --norm");
    QTest::newRow("unknown norm") << r + QStringList{"--norm", "din", "--soll", "10"} << 2
                                  << QStringLiteral("\"din\" ist keine bekannte Norm");
    QTest::newRow("soll no number") << r + QStringList{"--norm", "imo", "--soll", "zehn"} << 2
                                    << QStringLiteral("\"zehn\" ist keine Zahl");
    QTest::newRow("roughness 5") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                    "10",     "--rauheit", "5"}
                                 << 2 << QStringLiteral("0, 10, 25 oder 40");
    QTest::newRow("roughness with sspc")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--rauheit", "10"} << 2
        << QStringLiteral("nur für iso19840");
}

void tst_Kommandozeile::norm()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QProcess *p = run(args);
    QVERIFY(p);
    QCOMPARE(p->exitCode(), exitCode);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    if (exitCode == 2)
        QVERIFY2(err.contains(QStringLiteral("Aufruf: quira8 --report DATEI.mes")),
                 qPrintable(err));
    if (exitCode != 0) {
        QVERIFY(!out.contains(QStringLiteral("Bewertung nach")));
        return;
    }
    // The report as without --norm, then the verdict block on the same series.
    const auto bericht = Kommandozeilenbericht::erstellen(args.at(1));
    QVERIFY(out.startsWith(bericht.text));
    const auto norm = Normbewertung::ausKurzname(args.at(3));
    QVERIFY(norm);
    Normbewertung::Eingaben in{*norm, Normbewertung::toleranz(args.at(5)).value_or(0), {}, 0};
    if (args.size() > 7 && args.at(6) == QLatin1String("--max"))
        in.max = args.at(7).toDouble();
    if (args.size() > 7 && args.at(6) == QLatin1String("--rauheit"))
        in.rauheitUm = args.at(7).toDouble();
    const QStringList block = Normbewertung::zeilen(Normbewertung::bewerten(bericht.zustand, in));
    QCOMPARE(out.mid(bericht.text.size()), block.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(!out.contains(QLatin1Char('\r')));
    QVERIFY(block.contains(QStringLiteral("Messwerte: 3")));
    QVERIFY(block.contains(QStringLiteral("Unter Toleranz: 2   Innerhalb: 0   Über Toleranz: 1")));
}

QTEST_GUILESS_MAIN(tst_Kommandozeile)
#include "tst_Kommandozeile.moc"
