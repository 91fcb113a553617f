#include "Bibliothek.h"
#include "Bibliothekskommandos.h"
#include "EscFilter.h"
#include "Kommandozeilenbericht.h"
#include "Kommandozeilenexport.h"
#include "Normbewertung.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "Programmstart.h"
#include "Quira.h"
#include "Serveradresse.h"
#include "Uebersetzung.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QString::fromUtf8("QUIRA-8 – Statistik-Programm für Schichtdicken- und Feldmessgeräte"));
    // Our own help and version options: their texts in German like the rest.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QString::fromUtf8("Zeigt diese Hilfe und endet.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")},
                      QString::fromUtf8("Zeigt die Versionsnummer und endet.")});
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
    parser.addOption({QStringLiteral("norm"),
                      QString::fromUtf8("Mit --report: bewertet die Messwerte nach der Norm "
                                        "iso19840 (ISO 19840), imo (IMO PSPC 90/10) oder sspc "
                                        "(SSPC-PA 2) und gibt die Bewertung nach dem Bericht "
                                        "aus. Rückgabe 0: erfüllt, 3: nicht erfüllt, 4: keine "
                                        "Bewertung (außerhalb der Norm, keine vollständige "
                                        "Fläche, zu wenige Messwerte); 1 und 2 wie bei "
                                        "--report."),
                      QStringLiteral("NORM")});
    parser.addOption({QStringLiteral("soll"),
                      QString::fromUtf8("Mit --norm: Sollschichtdicke NDFT (bei sspc die "
                                        "Mindestschichtdicke) in der Einheit der Messreihe."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("max"),
                      QString::fromUtf8("Mit --norm: höchste Schichtdicke (iso19840: ohne "
                                        "Angabe 3 × NDFT; imo: Herstellerangabe, ohne Angabe "
                                        "nicht geprüft; sspc: ohne Angabe keine Obergrenze)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("stufe"),
                      QString::fromUtf8("Mit --norm sspc: Stufe der Schichtdicken-Einschränkung "
                                        "1 (streng) bis 5; ohne Angabe 3."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("je-punkt"),
                      QString::fromUtf8("Mit --norm sspc: Messwerte je Messpunkt, 3 bis 10; "
                                        "ohne Angabe 3."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("flaeche"),
                      QString::fromUtf8("Mit --norm iso19840 oder sspc: Größe der Prüffläche in "
                                        "m² (12,5 oder 12,5m2) oder in Quadratfuß (12500ft2), "
                                        "höchstens 10 000 000 m²; warnt, wenn die Messreihe "
                                        "weniger Messwerte hat, als die Norm dafür verlangt "
                                        "(imo: nicht verwendet)."),
                      QStringLiteral("FLAECHE")});
    parser.addOption({QStringLiteral("rauheit"),
                      QString::fromUtf8("Mit --norm iso19840: Rauheitskorrektur in µm, die von "
                                        "jedem Messwert abgezogen wird: 0, 10 (fein), 25 "
                                        "(mittel oder unbekannt) oder 40 (grob)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("pdf"),
                      QString::fromUtf8("Mit --report: schreibt den Bericht als PDF-Datei OUT "
                                        "(A4, mit Diagrammen) statt ihn auszugeben; mehrfach "
                                        "möglich."),
                      QStringLiteral("OUT")});
    parser.addOption({QStringLiteral("library"),
                      QString::fromUtf8("Bibliothek der Messreihen: eine SQLite-Datei (PFAD "
                                        "oder sqlite:PFAD) oder ein PostgreSQL-Server "
                                        "(postgresql://BENUTZER@RECHNER[:PORT]/DATENBANK, "
                                        "Passwort aus ~/.pgpass, nicht in der Adresse: sie "
                                        "steht in der Prozessliste); sonst $QUIRA8_LIBRARY oder "
                                        "bibliothek.sqlite im Programmordner."),
                      QStringLiteral("URL")});
    parser.addOption({QStringLiteral("library-add"),
                      QString::fromUtf8("Übernimmt die Messdateien FILE.mes ... in die "
                                        "Bibliothek, von einem Ordner alle .mes-Dateien darin "
                                        "und in seinen Unterordnern, bei - die Pfade von der "
                                        "Standardeingabe (einer je Zeile); je Datei eine Zeile: "
                                        "ID, Tabulator, Pfad. Eine Datei, die nicht lesbar oder "
                                        "keine Messreihe ist (leer, ohne oder mit nur einem "
                                        "Messwert, Zeilenende nur LF), wird mit dem Grund "
                                        "genannt und nicht übernommen: Rückgabe 1.")});
    parser.addOption({QStringLiteral("library-list"),
                      QString::fromUtf8("Listet die Messreihen der Bibliothek, älteste zuerst: "
                                        "ID, gespeichert (ISO 8601), Kunde, Titel, Los-Nr., "
                                        "Anzahl, Einheit, Mittelwert, Messdatum (aus dem Kopf, "
                                        "ISO 8601), durch Tabulatoren getrennt.")});
    parser.addOption({QStringLiteral("library-check"),
                      QString::fromUtf8("Prüft die Bibliothek auf Beschädigung (jede Seite der "
                                        "Datei, die Messdaten jeder Messreihe). Rückgabe 0: in "
                                        "Ordnung, 1: beschädigt oder nicht lesbar.")});
    parser.addOption({QStringLiteral("library-backup"),
                      QString::fromUtf8("Sichert die Bibliothek (eine SQLite-Datei) in die neue "
                                        "Datei FILE, auch während andere sie verwenden; eine "
                                        "Bibliothek auf einem PostgreSQL-Server sichert "
                                        "pg_dump."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("search"),
                      QString::fromUtf8("Mit --library-list: nur Messreihen, in deren Kopf "
                                        "(Kunde, Titel, Los-Nr., Prüfer, Datum, Firma) TEXT "
                                        "vorkommt."),
                      QStringLiteral("TEXT")});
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
        if (a == "--library-add" || a == "--library-list" || a == "--library-check" ||
            a == "--library-backup" || a.startsWith("--library-backup="))
            return true;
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

// A password on the command line can be read by every user of this machine: said once.
void passwortWarnen(const QCommandLineParser &parser)
{
    const QString ort = parser.value(QStringLiteral("library"));
    if (Serveradresse::mitPasswort(ort))
        ausgeben(stderr, Serveradresse::prozesslistenWarnung() + QLatin1Char('\n'));
}

// An area with its unit: "12,5", "12,5m2", "12500 ft2" (also m², ft²).
std::optional<std::pair<double, Normbewertung::Flaecheneinheit>> flaecheAus(QString text)
{
    text = text.trimmed();
    auto einheit = Normbewertung::Flaecheneinheit::M2;
    for (const auto &[endung, e] :
         {std::pair{QStringLiteral("ft2"), Normbewertung::Flaecheneinheit::Ft2},
          std::pair{QStringLiteral("ft²"), Normbewertung::Flaecheneinheit::Ft2},
          std::pair{QStringLiteral("m2"), Normbewertung::Flaecheneinheit::M2},
          std::pair{QStringLiteral("m²"), Normbewertung::Flaecheneinheit::M2}})
        if (text.endsWith(endung, Qt::CaseInsensitive)) {
            text.chop(endung.size());
            einheit = e;
            break;
        }
    if (!Numbers::isNumeric(text))
        return std::nullopt;
    return std::pair{Numbers::read(text), einheit};
}

// The command-line option of an input the verdict refuses.
QString optionZu(Normbewertung::Feld feld)
{
    switch (feld) {
    case Normbewertung::Feld::Soll:
        return QStringLiteral("--soll");
    case Normbewertung::Feld::Max:
        return QStringLiteral("--max");
    case Normbewertung::Feld::Stufe:
        return QStringLiteral("--stufe");
    case Normbewertung::Feld::JePunkt:
        return QStringLiteral("--je-punkt");
    case Normbewertung::Feld::Flaeche:
        return QStringLiteral("--flaeche");
    }
    return {};
}

// --norm with its inputs; false (with a message) when they do not fit together or lie
// outside the range the verdict takes.
bool normEingaben(const QCommandLineParser &parser, std::optional<Normbewertung::Eingaben> &norm)
{
    const auto zahl = [&parser](const char *name, std::optional<double> &wert) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            return true;
        const QString text = parser.value(option);
        if (!Numbers::isNumeric(text)) {
            ausgeben(stderr, QStringLiteral("--%1: \"%2\" ist keine Zahl.\n").arg(option, text));
            return false;
        }
        wert = Numbers::read(text);
        return true;
    };
    std::optional<double> soll, max, rauheit, stufe, jePunkt;
    if (!zahl("soll", soll) || !zahl("max", max) || !zahl("rauheit", rauheit) ||
        !zahl("stufe", stufe) || !zahl("je-punkt", jePunkt))
        return false;
    std::optional<std::pair<double, Normbewertung::Flaecheneinheit>> flaeche;
    if (parser.isSet(QStringLiteral("flaeche"))) {
        flaeche = flaecheAus(parser.value(QStringLiteral("flaeche")));
        if (!flaeche) {
            ausgeben(stderr, QStringLiteral("--flaeche: \"%1\" ist keine Fläche (etwa 12,5, "
                                            "12,5m2 oder 12500ft2).\n")
                                 .arg(parser.value(QStringLiteral("flaeche"))));
            return false;
        }
    }
    if (!parser.isSet(QStringLiteral("norm"))) {
        if (soll || max || rauheit || stufe || jePunkt || flaeche) {
            ausgeben(stderr, QStringLiteral("--soll, --max, --rauheit, --stufe, --je-punkt und "
                                            "--flaeche gelten nur mit --norm.\n"));
            return false;
        }
        return true;
    }
    const auto welche = Normbewertung::ausKurzname(parser.value(QStringLiteral("norm")));
    if (!welche) {
        ausgeben(stderr, QStringLiteral("--norm: \"%1\" ist keine bekannte Norm (iso19840, imo, "
                                        "sspc).\n")
                             .arg(parser.value(QStringLiteral("norm"))));
        return false;
    }
    if (!soll) {
        ausgeben(stderr, QStringLiteral("--norm braucht --soll.\n"));
        return false;
    }
    if (rauheit && *welche != Normbewertung::Norm::Iso19840) {
        ausgeben(stderr, QStringLiteral("--rauheit gilt nur für iso19840.\n"));
        return false;
    }
    if (rauheit && *rauheit != 0 && *rauheit != 10 && *rauheit != 25 && *rauheit != 40) {
        ausgeben(stderr, QStringLiteral("--rauheit: 0, 10, 25 oder 40 µm.\n"));
        return false;
    }
    if ((stufe || jePunkt) && *welche != Normbewertung::Norm::Sspc) {
        ausgeben(stderr, QStringLiteral("--stufe und --je-punkt gelten nur für sspc.\n"));
        return false;
    }
    if (stufe && (*stufe != std::floor(*stufe) || *stufe < 1 || *stufe > 5)) {
        ausgeben(stderr, QStringLiteral("--stufe: 1, 2, 3, 4 oder 5.\n"));
        return false;
    }
    if (jePunkt && (*jePunkt != std::floor(*jePunkt) || *jePunkt < 3 || *jePunkt > 10)) {
        ausgeben(stderr, QStringLiteral("--je-punkt: eine ganze Zahl von 3 bis 10.\n"));
        return false;
    }
    Normbewertung::Eingaben in{*welche, *soll, max, rauheit.value_or(0)};
    in.stufe = int(stufe.value_or(3));
    in.jePunkt = int(jePunkt.value_or(3));
    if (flaeche) {
        in.flaeche = flaeche->first;
        in.flaecheEinheit = flaeche->second;
    }
    // The ranges the verdict takes, in the window's words, named by their option.
    const QList<Normbewertung::Eingabefehler> fehler = Normbewertung::eingabefehler(in, QString());
    for (const Normbewertung::Eingabefehler &f : fehler)
        ausgeben(stderr, optionZu(f.feld) + QStringLiteral(": ") + f.text + QLatin1Char('\n'));
    if (!fehler.isEmpty())
        return false;
    norm = in;
    return true;
}

// On the command line standard error carries the program's German messages. Qt's own
// diagnostics are English and for developers (such as a statement a server that went away
// could not free); what went wrong is said by the program itself.
void nurErnsteQtMeldungen(QtMsgType typ, const QMessageLogContext &, const QString &text)
{
    if (typ == QtCriticalMsg || typ == QtFatalMsg)
        ausgeben(stderr, text + QLatin1Char('\n'));
}

// The verdict as the exit status: 0 met, 3 not met, 4 no verdict.
int normStatus(const Normbewertung::Ergebnis &e)
{
    return !e.bewertet ? 4 : e.erfuellt ? 0 : 3;
}

int berichtAusfuehren(int argc, char *argv[])
{
    qInstallMessageHandler(nurErnsteQtMeldungen);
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
    // Qt's own words in the help ("Aufruf", "Optionen") in German as well.
    Uebersetzung::installieren();
    QCommandLineParser parser;
    addOptions(parser);
    const QString aufruf = QString::fromUtf8(
        "Aufruf: quira8 --report DATEI.mes|@ID [--pdf AUS.pdf] [--csv AUS.csv] [--home DIR] "
        "[--library URL] [--norm iso19840|imo|sspc --soll N [--max N] [--rauheit N] [--stufe N] "
        "[--je-punkt N] [--flaeche FLAECHE]]\n"
        "        quira8 --library-add DATEI.mes|ORDNER|- [...] [--library URL]\n"
        "        quira8 --library-list [--search TEXT] [--library URL]\n"
        "        quira8 --library-check [--library URL]\n"
        "        quira8 --library-backup DATEI [--library URL]\n");
    if (!parser.parse(QCoreApplication::arguments())) {
        ausgeben(stderr, parser.errorText() + QLatin1Char('\n') + aufruf);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    passwortWarnen(parser);
    const bool hinzufuegen = parser.isSet(QStringLiteral("library-add"));
    const bool auflisten = parser.isSet(QStringLiteral("library-list"));
    const bool pruefen = parser.isSet(QStringLiteral("library-check"));
    const bool sichern = parser.isSet(QStringLiteral("library-backup"));
    if (hinzufuegen || auflisten || pruefen || sichern) {
        if (int(hinzufuegen) + int(auflisten) + int(pruefen) + int(sichern) > 1 ||
            parser.isSet(QStringLiteral("report")) ||
            (hinzufuegen && parser.positionalArguments().isEmpty()) ||
            (!hinzufuegen && !parser.positionalArguments().isEmpty()) ||
            (!auflisten && parser.isSet(QStringLiteral("search")))) {
            ausgeben(stderr, aufruf);
            return 2;
        }
        ProgramFolder::init(parser.value(QStringLiteral("home")));
        QTextStream out(stdout), err(stderr);
        out.setEncoding(QStringConverter::Utf8);
        err.setEncoding(QStringConverter::Utf8);
        Bibliothek bibliothek;
        // Only adding writes: the others read a library another program keeps locked for
        // writing, or one that only reads.
        if (!bibliothek.oeffnen(Bibliothek::standardOrt(parser.value(QStringLiteral("library"))),
                                hinzufuegen ? Bibliothek::Zugriff::Schreiben
                                            : Bibliothek::Zugriff::Lesen)) {
            err << bibliothek.fehler() << '\n';
            return 1;
        }
        if (hinzufuegen) {
            // "-": the paths come on standard input (more than fit on a command line).
            QFile eingabe;
            if (parser.positionalArguments().contains(QStringLiteral("-")))
                eingabe.open(stdin, QIODevice::ReadOnly);
            return Bibliothekskommandos::hinzufuegen(bibliothek, parser.positionalArguments(), out,
                                                     err, &eingabe, ::isatty(STDERR_FILENO) == 1);
        }
        if (pruefen)
            return Bibliothekskommandos::pruefen(bibliothek, out, err);
        if (sichern)
            return Bibliothekskommandos::sichern(
                bibliothek, parser.value(QStringLiteral("library-backup")), out, err);
        return Bibliothekskommandos::auflisten(bibliothek, parser.value(QStringLiteral("search")),
                                               out, err);
    }
    QString datei = parser.value(QStringLiteral("report"));
    if (datei.isEmpty() || !parser.positionalArguments().isEmpty() ||
        parser.isSet(QStringLiteral("search"))) {
        ausgeben(stderr, aufruf);
        return 2;
    }
    std::optional<Normbewertung::Eingaben> norm;
    if (!normEingaben(parser, norm)) {
        ausgeben(stderr, aufruf);
        return 2;
    }
    ProgramFolder::init(parser.value(QStringLiteral("home")));
    // @ID: the stored series, evaluated as its file would be.
    QTemporaryDir ordner;
    if (datei.startsWith(QLatin1Char('@'))) {
        QTextStream err(stderr);
        err.setEncoding(QStringConverter::Utf8);
        Bibliothek bibliothek;
        if (!bibliothek.oeffnen(Bibliothek::standardOrt(parser.value(QStringLiteral("library"))),
                                Bibliothek::Zugriff::Lesen)) {
            err << bibliothek.fehler() << '\n';
            return 1;
        }
        datei = Bibliothekskommandos::alsDatei(bibliothek, datei, ordner, err);
        if (datei.isEmpty())
            return 1;
    }
    const QStringList pdfs = parser.values(QStringLiteral("pdf"));
    const QStringList csvs = parser.values(QStringLiteral("csv"));
    if (!pdfs.isEmpty() || !csvs.isEmpty()) {
        // The files are the output; standard output holds only a verdict asked for.
        Berichtsexport::Zusatzquelle zusatz;
        std::optional<Normbewertung::Ergebnis> urteil;
        if (norm)
            zusatz = [&norm, &urteil](const Programmzustand &z) {
                urteil = Normbewertung::bewerten(z, *norm);
                return QList<PdfBericht::Abschnitt>{Quira::normAbschnitt(z, *norm)};
            };
        const Kommandozeilenexport::Ergebnis x =
            Kommandozeilenexport::erstellen(datei, pdfs, csvs, zusatz);
        if (norm && pdfs.isEmpty() && x.exitCode == 0)
            urteil =
                Normbewertung::bewerten(Kommandozeilenbericht::erstellen(datei).zustand, *norm);
        if (urteil)
            ausgeben(stdout,
                     Normbewertung::zeilen(*urteil).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        for (const QString &m : x.meldungen)
            ausgeben(stderr, m + QLatin1Char('\n'));
        // A file not written (1) outweighs the verdict.
        return x.exitCode == 0 && urteil ? normStatus(*urteil) : x.exitCode;
    }
    const Kommandozeilenbericht::Ergebnis e = Kommandozeilenbericht::erstellen(datei);
    ausgeben(stdout, e.text);
    std::optional<Normbewertung::Ergebnis> urteil;
    if (norm && e.exitCode == 0) {
        urteil = Normbewertung::bewerten(e.zustand, *norm);
        ausgeben(stdout,
                 Normbewertung::zeilen(*urteil).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    for (const QString &m : e.meldungen)
        ausgeben(stderr, m + QLatin1Char('\n'));
    return e.exitCode == 0 && urteil ? normStatus(*urteil) : e.exitCode;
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
    passwortWarnen(parser);

    app.installEventFilter(new EscFilter(&app));
    Programmstart start(parser.value(QStringLiteral("home")),
                        parser.value(QStringLiteral("library")));
    start.starten();
    return app.exec();
}
