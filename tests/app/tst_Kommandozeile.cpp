#include "DocumentText.h"
#include "Kommandozeilenbericht.h"
#include "MesText.h"
#include "Normbewertung.h"
#include "TestHome.h"

#include <QDir>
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
    void exportForms_data();
    void exportForms();
    void norm_data();
    void norm();
    void normInPdf();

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
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    if (exitCode != 2)
        QCOMPARE(p->readAllStandardOutput(), QByteArray());
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden), written);
    for (const QString &name : written) {
        const QString path = out.filePath(name);
        if (name.endsWith(QLatin1String(".csv"))) {
            const QByteArray csv = TestHome::readFile(path);
            QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                                   "Kunde;M\xC3\xBCller GmbH;\r\n"));
            QVERIFY(csv.endsWith("\r\n1;10,0;\xC2\xB5m;FE;<\r\n2;25,5;\xC2\xB5m;FE;>\r\n"
                                 "3;8,0;\xC2\xB5m;;<\r\n"));
        } else if (DocumentText::pdfToolMissing().isEmpty()) {
            const QString text = DocumentText::pdfPages(path).join(QLatin1Char(' ')).simplified();
            QVERIFY(text.contains(QStringLiteral("Kunde: Müller GmbH")));
            QVERIFY(text.contains(QStringLiteral("1 10,0 µm FE < 2 25,5 µm FE > 3 8,0 µm <")));
            QVERIFY(text.contains(QStringLiteral("kopf_aus_dialog.mes Gedruckt am")));
            QVERIFY(text.contains(QStringLiteral("Seite 1 von ")));
        }
    }
}

void tst_Kommandozeile::norm_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    // 10,0, 25,5 and 8,0 µm.
    const QString fixture = QStringLiteral(QUIRA_SERIES_FIXTURES "/kopf_aus_dialog.mes");
    const QStringList r{"--report", fixture};
    // The verdict as the exit status: 0 met, 3 not met, 4 no verdict.
    QTest::newRow("imo met") << r + QStringList{"--norm", "imo", "--soll", "8"} << 0 << QString();
    QTest::newRow("imo not met, comma")
        << r + QStringList{"--norm", "imo", "--soll", "9,5"} << 3 << QString();
    // IMO PSPC judges the manufacturer's maximum when one is given.
    QTest::newRow("imo above the maximum")
        << r + QStringList{"--norm", "imo", "--soll", "8", "--max", "25,4"} << 3 << QString();
    QTest::newRow("imo at the maximum")
        << r + QStringList{"--norm", "imo", "--soll", "8", "--max", "25,5"} << 0 << QString();
    QTest::newRow("iso out of scope")
        << r + QStringList{"--norm", "iso19840", "--soll", "10", "--rauheit", "10"} << 4
        << QString();
    QTest::newRow("sspc no complete area")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--max", "20"} << 4 << QString();
    QTest::newRow("sspc level and spots")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--stufe", "1", "--je-punkt", "3"} << 4
        << QString();
    QTest::newRow("iso area") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                 "40",     "--flaeche", "12,5"}
                              << 3 << QString();
    QTest::newRow("sspc area in ft2")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "12500ft2"} << 4
        << QString();
    QTest::newRow("largest area") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                     "40",     "--flaeche", "10000000m2"}
                                  << 3 << QString();
    // 1 and 2 keep their meaning.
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
    QTest::newRow("soll 0") << r + QStringList{"--norm", "imo", "--soll", "0"} << 2
                            << QStringLiteral("--soll: Die Sollschichtdicke (NDFT) muss größer "
                                              "als 0 sein.");
    QTest::newRow("soll beyond any number")
        << r + QStringList{"--norm", "imo", "--soll", "1" + QString(400, QLatin1Char('0'))} << 2
        << QStringLiteral("--soll: Die Sollschichtdicke (NDFT) muss größer als 0 sein.");
    QTest::newRow("max 0") << r + QStringList{"--norm", "iso19840", "--soll", "40", "--max", "0"}
                           << 2 << QStringLiteral("--max: Die Höchstschichtdicke muss größer");
    QTest::newRow("imo with max below NDFT")
        << r + QStringList{"--norm", "imo", "--soll", "9", "--max", "5"} << 2
        << QStringLiteral("--max: Die Höchstschichtdicke (5,00) ist kleiner als die NDFT (9,00).");
    QTest::newRow("roughness 5") << r + QStringList{"--norm", "iso19840",  "--soll",
                                                    "10",     "--rauheit", "5"}
                                 << 2 << QStringLiteral("0, 10, 25 oder 40");
    QTest::newRow("level 0") << r + QStringList{"--norm", "sspc", "--soll", "10", "--stufe", "0"}
                             << 2 << QStringLiteral("--stufe: 1, 2, 3, 4 oder 5");
    QTest::newRow("level 6") << r + QStringList{"--norm", "sspc", "--soll", "10", "--stufe", "6"}
                             << 2 << QStringLiteral("--stufe: 1, 2, 3, 4 oder 5");
    QTest::newRow("level 2,5") << r + QStringList{"--norm", "sspc",    "--soll",
                                                  "10",     "--stufe", "2,5"}
                               << 2 << QStringLiteral("--stufe: 1, 2, 3, 4 oder 5");
    QTest::newRow("level with iso")
        << r + QStringList{"--norm", "iso19840", "--soll", "10", "--stufe", "3"} << 2
        << QStringLiteral("nur für sspc");
    QTest::newRow("2 a spot") << r + QStringList{"--norm", "sspc",       "--soll",
                                                 "10",     "--je-punkt", "2"}
                              << 2 << QStringLiteral("--je-punkt: eine ganze Zahl von 3 bis 10");
    QTest::newRow("11 a spot") << r + QStringList{"--norm", "sspc",       "--soll",
                                                  "10",     "--je-punkt", "11"}
                               << 2 << QStringLiteral("--je-punkt: eine ganze Zahl von 3 bis 10");
    const QString flaecheFalsch =
        QStringLiteral("--flaeche: Die Prüffläche muss größer als 0 und höchstens 10 000 000 m²");
    QTest::newRow("area 0") << r + QStringList{"--norm", "iso19840",  "--soll",
                                               "40",     "--flaeche", "0"}
                            << 2 << flaecheFalsch;
    // Beyond the range of a 64-bit count of readings: refused, never converted.
    QTest::newRow("area 1e23") << r + QStringList{"--norm",    "iso19840",
                                                  "--soll",    "40",
                                                  "--flaeche", "1" + QString(23, QLatin1Char('0'))}
                               << 2 << flaecheFalsch;
    QTest::newRow("area just too large")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "10000000,1"} << 2
        << flaecheFalsch;
    QTest::newRow("area too large in ft2")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "107639105ft2"} << 2
        << flaecheFalsch;
    QTest::newRow("area in acres")
        << r + QStringList{"--norm", "sspc", "--soll", "10", "--flaeche", "3acres"} << 2
        << QStringLiteral("\"3acres\" ist keine Fläche");
    QTest::newRow("area alone") << r + QStringList{"--flaeche", "10"} << 2
                                << QStringLiteral("nur mit --norm");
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
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(p->exitCode() == exitCode, qPrintable(err));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    if (exitCode == 2)
        QVERIFY2(err.contains(QStringLiteral("Aufruf: quira8 --report DATEI.mes")),
                 qPrintable(err));
    if (exitCode == 1 || exitCode == 2) {
        QVERIFY(!out.contains(QStringLiteral("Bewertung nach")));
        return;
    }
    // The report as without --norm, then the verdict block on the same series.
    const auto bericht = Kommandozeilenbericht::erstellen(args.at(1));
    QVERIFY(out.startsWith(bericht.text));
    const auto norm = Normbewertung::ausKurzname(args.at(3));
    QVERIFY(norm);
    Normbewertung::Eingaben in{*norm, Normbewertung::toleranz(args.at(5)).value_or(0), {}, 0};
    for (qsizetype i = 6; i + 1 < args.size(); i += 2) {
        QString text = args.at(i + 1);
        if (text.endsWith(QLatin1String("ft2"))) {
            text.chop(3);
            in.flaecheEinheit = Normbewertung::Flaecheneinheit::Ft2;
        } else if (text.endsWith(QLatin1String("m2"))) {
            text.chop(2);
        }
        const double wert = Normbewertung::toleranz(text).value_or(-1);
        if (args.at(i) == QLatin1String("--max"))
            in.max = wert;
        else if (args.at(i) == QLatin1String("--rauheit"))
            in.rauheitUm = wert;
        else if (args.at(i) == QLatin1String("--stufe"))
            in.stufe = int(wert);
        else if (args.at(i) == QLatin1String("--je-punkt"))
            in.jePunkt = int(wert);
        else if (args.at(i) == QLatin1String("--flaeche"))
            in.flaeche = wert;
    }
    const auto urteil = Normbewertung::bewerten(bericht.zustand, in);
    QCOMPARE(exitCode, !urteil.bewertet ? 4 : urteil.erfuellt ? 0 : 3);
    const QStringList block = Normbewertung::zeilen(urteil);
    QCOMPARE(out.mid(bericht.text.size()), block.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(!out.contains(QLatin1Char('\r')));
    QVERIFY(block.contains(QStringLiteral("Messwerte: 3")));
    QVERIFY(block.contains(QStringLiteral("Unter Toleranz: 2   Innerhalb: 0   Über Toleranz: 1")));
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
