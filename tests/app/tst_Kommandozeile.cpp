#include "DocumentText.h"
#include "MesText.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void exportForms_data();
    void exportForms();
    void norm_data();
    void norm();
    void normInPdf();

private:
    QProcess *run(const QStringList &args);
    // An expected output, kept beside this test; "<missing>" when it is not there.
    static QByteArray erwartet(const QString &name)
    {
        return TestHome::readFile(QStringLiteral(QUIRA_KOMMANDOZEILE_FIXTURES "/") + name);
    }
    // Compared line by line, so that a difference names its line.
    static QStringList zeilen(const QByteArray &text)
    {
        return QString::fromUtf8(text).split(QLatin1Char('\n'));
    }
    static QString zwanzigWerte()
    {
        return QStringLiteral(QUIRA_KOMMANDOZEILE_FIXTURES "/zwanzig_werte.mes");
    }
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
    // As in a desktop session: else Qt warns on standard error that the runtime folder is
    // missing (a run as root in CI has none).
    const QString laufzeit = m_home.file(QStringLiteral("laufzeit"));
    QDir().mkpath(laufzeit);
    QFile::setPermissions(laufzeit, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), laufzeit);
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
    QTest::addColumn<QString>("stderrHas");  // empty: nothing on standard error
    QTest::addColumn<QString>("stdoutFile"); // the expected standard output; empty: none
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    QTest::newRow("fixture") << QStringList{"--report", fixture} << 0 << QString()
                             << QStringLiteral("kopf_aus_dialog.txt");
    QTest::newRow("tolerance marks") << QStringList{"--report", zwanzigWerte()} << 0 << QString()
                                     << QStringLiteral("zwanzig_werte.txt");
    QTest::newRow("missing file") << QStringList{"--report", m_home.file("fehlt.mes")} << 1
                                  << QStringLiteral("kann nicht geöffnet werden") << QString();
    QTest::newRow("directory") << QStringList{"--report", m_home.path()} << 1
                               << QStringLiteral("kann nicht geöffnet werden") << QString();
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
                               << QStringLiteral("\"/dev/zero\" kann nicht geöffnet werden")
                               << QString();
    QTest::newRow("fifo") << QStringList{"--report", fifo} << 1
                          << QStringLiteral("keine gewöhnliche Datei") << QString();
    QTest::newRow("200 MB") << QStringList{"--report", gross} << 1
                            << QStringLiteral("\"%1\" ist zu groß").arg(gross) << QString();
    QTest::newRow("no file") << QStringList{"--report"} << 2 << QStringLiteral("Aufruf:")
                             << QString();
    QTest::newRow("extra argument")
        << QStringList{"--report", fixture, "x"} << 2 << QStringLiteral("Aufruf:") << QString();
}

void tst_Kommandozeile::report()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QFETCH(QString, stdoutFile);
    QProcess *p = run(args);
    QVERIFY(p);
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), exitCode);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    if (stderrHas.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
    // No copy of a refused file left behind as the temporary file.
    QVERIFY(QFile(m_home.file(QStringLiteral("dummy.mes"))).size() < 1024 * 1024);
    // UTF-8 with LF line ends, whatever the file's encoding.
    const QByteArray out = p->readAllStandardOutput();
    if (stdoutFile.isEmpty())
        QCOMPARE(out, QByteArray());
    else
        QCOMPARE(zeilen(out), zeilen(erwartet(stdoutFile)));
}

void tst_Kommandozeile::helpListsReport()
{
    QProcess *p = run({QStringLiteral("--help")});
    QVERIFY(p);
    QCOMPARE(p->exitCode(), 0);
    const QByteArray hilfe = p->readAllStandardOutput();
    QVERIFY(hilfe.contains("--report <FILE>"));
    QVERIFY(hilfe.contains("--pdf <OUT>"));
    QVERIFY(hilfe.contains("--csv <OUT>"));
    QVERIFY(hilfe.contains("--stufe <N>"));
    QVERIFY(hilfe.contains("--je-punkt <N>"));
    QVERIFY(hilfe.contains("--flaeche <FLAECHE>"));
    // German throughout: our options and Qt's own words.
    const QString text = QString::fromUtf8(hilfe);
    QVERIFY2(text.contains(QStringLiteral("Zeigt diese Hilfe und endet.")), qPrintable(text));
    // What a script reads from the exit status with --norm.
    QVERIFY2(text.simplified().contains(QStringLiteral("Rückgabe 0: erfüllt, 3: nicht erfüllt, 4: "
                                                       "keine Bewertung")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Optionen:")), qPrintable(text));
    for (const char *englisch : {"Displays", "Usage:", "Options:"})
        QVERIFY2(!text.contains(QLatin1String(englisch)), englisch);
}

void tst_Kommandozeile::exportForms_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<QStringList>("written"); // files in the output folder afterwards
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    const QString out = m_home.file(QStringLiteral("out/"));
    QTest::newRow("pdf and csv") << QStringList{"--report",    fixture, "--pdf",
                                                out + "a.pdf", "--csv", out + "a.csv"}
                                 << 0 << QString() << QStringList{"a.csv", "a.pdf"};
    QTest::newRow("several of each")
        << QStringList{"--report", fixture,       "--csv", out + "1.csv", "--pdf=" + out + "1.pdf",
                       "--csv",    out + "2.csv", "--pdf", out + "2.pdf"}
        << 0 << QString() << QStringList{"1.csv", "1.pdf", "2.csv", "2.pdf"};
    QTest::newRow("csv alone") << QStringList{"--report", fixture, "--csv", out + "a.csv"} << 0
                               << QString() << QStringList{"a.csv"};
    QTest::newRow("unreadable series")
        << QStringList{"--report", m_home.file("fehlt.mes"), "--pdf", out + "a.pdf"} << 1
        << QStringLiteral("kann nicht geöffnet werden") << QStringList();
    QTest::newRow("output folder missing")
        << QStringList{"--report", fixture, "--csv", out + "nicht/da.csv", "--pdf", out + "a.pdf"}
        << 1 << QStringLiteral("/nicht/da.csv\" konnte nicht geschrieben werden")
        << QStringList{"a.pdf"};
    QTest::newRow("pdf without report")
        << QStringList{"--pdf", out + "a.pdf"} << 2 << QStringLiteral("Aufruf: quira8 --report")
        << QStringList();
    QTest::newRow("pdf without file") << QStringList{"--report", fixture, "--pdf"} << 2
                                      << QStringLiteral("Aufruf:") << QStringList();
}

// --report FILE with --pdf and --csv writes the files, and nothing to standard output; runs
// without a display and keeps to the exit codes of --report.
void tst_Kommandozeile::exportForms()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QFETCH(QStringList, written);
    QDir out(m_home.file(QStringLiteral("out")));
    out.removeRecursively();
    QVERIFY(out.mkpath(QStringLiteral(".")));
    QProcess *p = run(args);
    QVERIFY(p);
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(p->exitCode() == exitCode, qPrintable(err));
    if (stderrHas.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
    if (exitCode != 2)
        QCOMPARE(p->readAllStandardOutput(), QByteArray());
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden), written);
    const QStringList pdfs = written.filter(QStringLiteral(".pdf"));
    for (const QString &name : written.filter(QStringLiteral(".csv")))
        QCOMPARE(zeilen(TestHome::readFile(out.filePath(name))),
                 zeilen(erwartet(QStringLiteral("kopf_aus_dialog.csv"))));
    if (pdfs.isEmpty())
        return;
    if (!DocumentText::pdfToolMissing().isEmpty())
        QSKIP(qPrintable(DocumentText::pdfToolMissing()));
    for (const QString &name : pdfs) {
        const QString text =
            DocumentText::pdfPages(out.filePath(name)).join(QLatin1Char(' ')).simplified();
        QVERIFY(text.contains(QStringLiteral("Kunde: Müller GmbH")));
        QVERIFY(text.contains(QStringLiteral("1 10,0 µm FE < 2 25,5 µm FE > 3 8,0 µm <")));
        QVERIFY(text.contains(QStringLiteral("kopf_aus_dialog.mes Gedruckt am")));
        QVERIFY(text.contains(QStringLiteral("Seite 1 von ")));
    }
}

void tst_Kommandozeile::norm_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    // After the report of the series, the verdict block expected from this file; without one
    // the exit status alone says the verdict.
    QTest::addColumn<QString>("block");
    // 10,0, 25,5 and 8,0 µm.
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    const QStringList r{"--report", fixture};
    // Twenty readings: enough for every standard to judge, five spots of four or six of three.
    const QStringList r20{"--report", zwanzigWerte()};
    // The verdict as the exit status: 0 met, 3 not met, 4 no verdict.
    QTest::newRow("iso") << r20 +
                                QStringList{"--norm", "iso19840", "--soll", "50", "--rauheit", "10"}
                         << 3 << QString() << QStringLiteral("iso_rauheit_10.txt");
    QTest::newRow("imo not met, comma") << r + QStringList{"--norm", "imo", "--soll", "9,5"} << 3
                                        << QString() << QStringLiteral("imo_9_5.txt");
    QTest::newRow("sspc") << r20 + QStringList{"--norm", "sspc", "--soll", "50", "--max", "80"} << 0
                          << QString() << QStringLiteral("sspc.txt");
    // Neither the level nor the readings a spot are the defaults: four readings make five
    // spots, one of them below the minimum, which only level 1 fails.
    QTest::newRow("sspc level and spots")
        << r20 + QStringList{"--norm", "sspc",    "--soll", "50",         "--max",
                             "80",     "--stufe", "1",      "--je-punkt", "4"}
        << 3 << QString() << QStringLiteral("sspc_stufe_1_je_4.txt");
    // 35 m² asks for 30 readings: a warning, the verdict stands.
    QTest::newRow("iso area") << r20 + QStringList{"--norm", "iso19840",  "--soll",
                                                   "50",     "--flaeche", "35"}
                              << 0 << QString() << QStringLiteral("iso_flaeche_35.txt");
    QTest::newRow("imo met") << r + QStringList{"--norm", "imo", "--soll", "8"} << 0 << QString()
                             << QString();
    // IMO PSPC judges the manufacturer's maximum when one is given.
    QTest::newRow("imo above the maximum")
        << r + QStringList{"--norm", "imo", "--soll", "8", "--max", "25,4"} << 3 << QString()
        << QString();
    QTest::newRow("imo at the maximum")
        << r + QStringList{"--norm", "imo", "--soll", "8", "--max", "25,5"} << 0 << QString()
        << QString();
    QTest::newRow("iso out of scope")
        << r + QStringList{"--norm", "iso19840", "--soll", "10", "--rauheit", "10"} << 4
        << QString() << QString();
    QTest::newRow("sspc no complete area")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--max", "20"} << 4 << QString()
        << QString();
    QTest::newRow("iso area 12,5") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                      "40",     "--flaeche", "12,5"}
                                   << 3 << QString() << QString();
    QTest::newRow("sspc area in ft2")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "12500ft2"} << 4
        << QString() << QString();
    QTest::newRow("largest area") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                     "40",     "--flaeche", "10000000m2"}
                                  << 3 << QString() << QString();
    // 1 and 2 keep their meaning.
    QTest::newRow("unreadable file")
        << QStringList{"--report", m_home.file("fehlt.mes"), "--norm", "imo", "--soll", "10"} << 1
        << QStringLiteral("kann nicht geöffnet werden") << QString();
    QTest::newRow("no --soll") << r + QStringList{"--norm", "imo"} << 2
                               << QStringLiteral("--norm braucht --soll") << QString();
    QTest::newRow("--soll alone") << r + QStringList{"--soll", "10"} << 2
                                  << QStringLiteral("nur mit --norm") << QString();
    QTest::newRow("unknown norm") << r + QStringList{"--norm", "din", "--soll", "10"} << 2
                                  << QStringLiteral("\"din\" ist keine bekannte Norm") << QString();
    QTest::newRow("soll no number") << r + QStringList{"--norm", "imo", "--soll", "zehn"} << 2
                                    << QStringLiteral("\"zehn\" ist keine Zahl") << QString();
    QTest::newRow("soll 0") << r + QStringList{"--norm", "imo", "--soll", "0"} << 2
                            << QStringLiteral("--soll: Die Sollschichtdicke (NDFT) muss größer "
                                              "als 0 sein.")
                            << QString();
    QTest::newRow("soll beyond any number")
        << r + QStringList{"--norm", "imo", "--soll", "1" + QString(400, QLatin1Char('0'))} << 2
        << QStringLiteral("--soll: Die Sollschichtdicke (NDFT) muss größer als 0 sein.")
        << QString();
    QTest::newRow("max 0") << r + QStringList{"--norm", "iso19840", "--soll", "40", "--max", "0"}
                           << 2 << QStringLiteral("--max: Die Höchstschichtdicke muss größer")
                           << QString();
    QTest::newRow("imo with max below NDFT")
        << r + QStringList{"--norm", "imo", "--soll", "9", "--max", "5"} << 2
        << QStringLiteral("--max: Die Höchstschichtdicke (5,00) ist kleiner als die NDFT (9,00).")
        << QString();
    QTest::newRow("roughness 5") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                    "10",     "--rauheit", "5"}
                                 << 2 << QStringLiteral("0, 10, 25 oder 40") << QString();
    QTest::newRow("level 0") << r + QStringList{"--norm", "sspc", "--soll", "10", "--stufe", "0"}
                             << 2 << QStringLiteral("--stufe: 1, 2, 3, 4 oder 5") << QString();
    QTest::newRow("level 6") << r + QStringList{"--norm", "sspc", "--soll", "10", "--stufe", "6"}
                             << 2 << QStringLiteral("--stufe: 1, 2, 3, 4 oder 5") << QString();
    QTest::newRow("level 2,5") << r + QStringList{"--norm", "sspc",    "--soll",
                                                  "10",     "--stufe", "2,5"}
                               << 2 << QStringLiteral("--stufe: 1, 2, 3, 4 oder 5") << QString();
    QTest::newRow("level with iso")
        << r + QStringList{"--norm", "iso19840", "--soll", "10", "--stufe", "3"} << 2
        << QStringLiteral("nur für sspc") << QString();
    QTest::newRow("2 a spot") << r + QStringList{"--norm", "sspc",       "--soll",
                                                 "10",     "--je-punkt", "2"}
                              << 2 << QStringLiteral("--je-punkt: eine ganze Zahl von 3 bis 10")
                              << QString();
    QTest::newRow("11 a spot") << r + QStringList{"--norm", "sspc",       "--soll",
                                                  "10",     "--je-punkt", "11"}
                               << 2 << QStringLiteral("--je-punkt: eine ganze Zahl von 3 bis 10")
                               << QString();
    const QString flaecheFalsch =
        QStringLiteral("--flaeche: Die Prüffläche muss größer als 0 und höchstens 10 000 000 m²");
    QTest::newRow("area 0") << r + QStringList{"--norm", "iso19840",  "--soll",
                                               "40",     "--flaeche", "0"}
                            << 2 << flaecheFalsch << QString();
    // Beyond the range of a 64-bit count of readings: refused, never converted.
    QTest::newRow("area 1e23") << r + QStringList{"--norm",    "iso19840",
                                                  "--soll",    "40",
                                                  "--flaeche", "1" + QString(23, QLatin1Char('0'))}
                               << 2 << flaecheFalsch << QString();
    QTest::newRow("area just too large")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "10000000,1"} << 2
        << flaecheFalsch << QString();
    QTest::newRow("area too large in ft2")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "107639105ft2"} << 2
        << flaecheFalsch << QString();
    QTest::newRow("area in acres")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "3acres"} << 2
        << QStringLiteral("\"3acres\" ist keine Fläche") << QString();
    QTest::newRow("area alone") << r + QStringList{"--flaeche", "10"} << 2
                                << QStringLiteral("nur mit --norm") << QString();
    QTest::newRow("roughness with sspc")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--rauheit", "10"} << 2
        << QStringLiteral("nur für iso19840") << QString();
}

void tst_Kommandozeile::norm()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QFETCH(QString, block);
    QProcess *p = run(args);
    QVERIFY(p);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(p->exitCode() == exitCode, qPrintable(err));
    if (stderrHas.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
    const QByteArray out = p->readAllStandardOutput();
    if (exitCode == 2)
        QVERIFY2(err.contains(QStringLiteral("Aufruf: quira8 --report DATEI.mes")),
                 qPrintable(err));
    if (exitCode == 1 || exitCode == 2) {
        QCOMPARE(out, QByteArray());
        return;
    }
    // The report as without --norm, then the verdict block on the same series.
    const QString bericht = QFileInfo(args.at(1)).baseName() + QStringLiteral(".txt");
    if (block.isEmpty()) {
        QVERIFY(out.startsWith(erwartet(bericht)));
        QVERIFY(out.contains("Bewertung nach"));
        return;
    }
    QCOMPARE(zeilen(out), zeilen(erwartet(bericht) + erwartet(block)));
}

// With --pdf the verdict goes into the report (in columns of a fixed font) and, as asked
// for, to standard output; a table alone still shows it.
void tst_Kommandozeile::normInPdf()
{
    if (!DocumentText::pdfToolMissing().isEmpty())
        QSKIP(qPrintable(DocumentText::pdfToolMissing()));
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    const QString pdf = m_home.file(QStringLiteral("norm.pdf"));
    const QStringList norm{"--norm", "imo", "--soll", "9"};
    QProcess *p = run(QStringList{"--report", fixture, "--pdf", pdf} + norm);
    QVERIFY(p);
    QCOMPARE(p->exitCode(), 3); // not met
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("Bewertung nach IMO PSPC")), qPrintable(out));
    const QString text = DocumentText::pdfPages(pdf).join(QLatin1Char(' ')).simplified();
    QVERIFY(text.contains(QStringLiteral("Bewertung nach Norm Bewertung nach IMO PSPC")));
    // 8,0 µm of three readings is under 90 % of 9: the series fails.
    QVERIFY2(text.contains(QStringLiteral("Ergebnis: nicht erfüllt")), qPrintable(text));
    // The inspection record on the first page: inputs, criteria, histogram.
    const QString erste = DocumentText::pdfPages(pdf).first().simplified();
    QVERIFY2(erste.contains(QStringLiteral("NDFT: 9,00 µm")), qPrintable(erste));
    QVERIFY(erste.contains(QStringLiteral("Kriterium Wert Grenze Ergebnis")));
    QVERIFY(erste.contains(QStringLiteral("Messwerte (Anzahl je Klasse) in µm")));

    p = run(QStringList{"--report", fixture, "--csv", m_home.file(QStringLiteral("n.csv"))} + norm);
    QVERIFY(p);
    QCOMPARE(p->exitCode(), 3);
    QVERIFY(p->readAllStandardOutput().contains("Ergebnis: nicht erf\xC3\xBCllt"));

    // SSPC-PA 2 in mils: every spot and area in the record, the one that fails among them;
    // (6.3 + 6.37 + 6.5) / 3 = 6.39 is below 80 % of 8.
    QStringList werte(12, QStringLiteral("9.00"));
    werte << QStringLiteral("6.30") << QStringLiteral("6.37") << QStringLiteral("6.50");
    const QString mils = m_home.file(QStringLiteral("mils.mes"));
    QFile datei(mils);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write(
        mesMit(QStringLiteral("Werft"), QStringLiteral("Tank"), werte, QStringLiteral("mils")));
    datei.close();
    p = run(QStringList{"--report", mils, "--pdf", pdf, "--norm", "sspc", "--soll", "8", "--max",
                        "12"});
    QVERIFY(p);
    QCOMPARE(p->exitCode(), 3);
    const QString blatt = DocumentText::pdfPages(pdf).join(QLatin1Char(' ')).simplified();
    for (const char *teil :
         {"Jeder Messpunkt ≥ 80 % Mindestdicke 6,39 mils ≥ 6,40 mils nicht erfüllt",
          "Messpunkt/Fläche Mittel aus Mittelwert Grenzen Ergebnis",
          "Messpunkt 5 Messwerte 13–15 6,39 mils 6,40 … 14,40 mils nicht erfüllt",
          "Fläche 1 Messpunkte 1–5 8,48 mils 8,00 … 12,00 mils erfüllt", "14 6,37 mils FE"})
        QVERIFY2(blatt.contains(QString::fromUtf8(teil)), teil);
}

QTEST_GUILESS_MAIN(tst_Kommandozeile)
#include "tst_Kommandozeile.moc"
