/*
 * Checks PdfBericht, the PDF report built from Exportinhalt, by writing PDFs and reading them back
 * with poppler tools through DocumentText and ausfuehren. Reihe bundles a state, test services,
 * the diagrams and a Messreihe. It evaluates a text as opening a file would, and builds a report
 * with a fixed print date so footers can be compared. The tests cover header, statistics and
 * footer text, value pages for ten thousand values, every kind of list entry, vector diagrams,
 * extra sections, an inspection record, and red marking of values outside tolerance. init skips
 * every test when the PDF tool is missing.
 */
#include "Ausfuehren.h"
#include "BarGraph.h"
#include "Diagramme.h"
#include "DocumentText.h"
#include "Exportinhalt.h"
#include "LineGraph.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "PdfBericht.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// A series with its diagrams, evaluated as "&Öffnen" would.
struct Reihe {
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    // Declared after the state and services they take, so those are constructed first: members are
    // built in declaration order.
    Diagramme diagramme{z, dialoge, shell};
    Messreihe reihe{z, shell, dialoge, clipboard, &diagramme};

    void auswerten(const QString &text)
    {
        // The statistics are reset before each evaluation of the buffer.
        reihe.Reset_Statistic();
        z.Datenpuffer = text;
        reihe.Auswerten();
    }
    PdfBericht bericht(bool mitDiagrammen = true)
    {
        PdfBericht b(Exportinhalt::aus(z));
        // Without diagrams the report has no chart pages, as diagramsAreVectorGraphicsWithText
        // checks.
        if (mitDiagrammen)
            b.setDiagramme(diagramme.lineWindow()->LineGraph1, diagramme.barWindow()->BarGraph1);
        // A fixed print date keeps the footer text predictable.
        b.setDruckdatum(QDate(2026, 3, 4));
        return b;
    }
    // Writes the report into the test folder; empty on failure.
    QString schreiben(PdfBericht &b, const QString &name = QStringLiteral("bericht.pdf"))
    {
        const QString pfad = home.file(name);
        QFile f(pfad);
        // Both an unopenable file and a failed write give an empty path.
        if (!f.open(QIODevice::WriteOnly) || !b.schreiben(&f))
            return QString();
        return pfad;
    }
};

// n values from 10 to 16.x µm, every seventh above 15 when the tolerance is 15.
QString werte(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QString::number(i) + QStringLiteral(": ") + QString::number(10 + i % 7) +
                QStringLiteral(".5 µm FE\r\n");
    return text;
}

QString einfach(const QString &text)
{
    // Collapses whitespace and line breaks to single blanks, so text can be searched across the
    // line breaks pdftotext emits.
    return text.simplified();
}

// Pixels of a page that are plainly red, as pdftoppm draws the page.
int rotePixel(const QString &pdf, int seite, const QString &ordner)
{
    const QString basis = ordner + QStringLiteral("/seite");
    // Renders only the requested page, at 40 dpi, as a single PNG named after basis.
    ausfuehren(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(seite),
                QStringLiteral("-l"), QString::number(seite), pdf, basis});
    const QImage bild(basis + QStringLiteral(".png"));
    // Returns -1 when no picture came out, so a failed render cannot pass as zero red pixels.
    if (bild.isNull())
        return -1;
    int n = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            // A pixel counts only when it is clearly red: red above 150, green and blue both below
            // 90.
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

} // namespace

class tst_PdfBericht : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void textHoldsHeaderStatisticsAndEveryValue();
    void tenThousandValuesOnTheirPages();
    void everyKindOfEntryAsTheListHasIt_data();
    void everyKindOfEntryAsTheListHasIt();
    void diagramsAreVectorGraphicsWithText();
    void furtherSectionsFollowTheStatistics();
    void inspectionRecordOnTheFirstPage();
    void valuesOutsideToleranceInRed();

private:
    QString m_skip;
};

void tst_PdfBericht::init()
{
    // Checked in init, so every test is skipped when the tool is missing.
    m_skip = DocumentText::pdfToolMissing();
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
}

void tst_PdfBericht::textHoldsHeaderStatisticsAndEveryValue()
{
    Reihe r;
    r.z.txtEingabe1 = QStringLiteral("Müller; Söhne GmbH");
    r.z.txtEingabe2 = QStringLiteral("Lackprüfung");
    r.z.txtEingabe3 = QStringLiteral("L-7");
    r.z.txtEingabe4 = QStringLiteral("Jürgen");
    r.z.txtEingabe5 = QStringLiteral("01.02.2026");
    r.z.txtEingabe6 = QStringLiteral("Holvan");
    r.z.txtTolmin = QStringLiteral("11");
    r.z.txtTolmax = QStringLiteral("15,5");
    r.z.Formular_Texteingabe();
    // Only the file name of this path appears in the footer.
    r.z.stat1MessToolTip = r.home.file(QStringLiteral("Los7.mes"));
    r.auswerten(werte(250));
    PdfBericht b = r.bericht();
    const QString pdf = r.schreiben(b);
    QVERIFY(!pdf.isEmpty());

    const QStringList seiten = DocumentText::pdfPages(pdf);
    // The page count the report computes must match the pages actually written.
    QCOMPARE(seiten.size(), b.seitenzahl());
    QVERIFY(seiten.size() >= 3);
    // Every page is 595x842 points, the A4 size.
    QCOMPARE(DocumentText::pdfPageSizes(pdf),
             QStringList(seiten.size(), QStringLiteral("595x842")));
    const QString erste = einfach(seiten.first());
    for (const char *s :
         {"QUIRA-8 – Messbericht", "Kunde: Müller; Söhne GmbH", "Titel: Lackprüfung",
          "Los-Nr.: L-7", "Prüfer: Jürgen", "Datum: 01.02.2026", "Firma: Holvan",
          "Min.Toleranz: 11 µm", "Max.Toleranz: 15,5 µm", "Anzahl: 250"})
        QVERIFY2(erste.contains(QString::fromUtf8(s)), qPrintable(s));
    // The expected statistics texts come from the evaluated state, so the check does not depend on
    // the computed numbers.
    for (const QString &s :
         {QStringLiteral("Minimum: ") + r.z.MinText + QStringLiteral(" µm"),
          QStringLiteral("Maximum: ") + r.z.MaxText + QStringLiteral(" µm"),
          QStringLiteral("Mittelwert: ") + r.z.MittelText + QStringLiteral(" µm"),
          QStringLiteral("Standardabweichung: ") + r.z.StdAbwText + QStringLiteral(" µm")})
        QVERIFY2(erste.contains(s), qPrintable(s));

    // Every page ends with its footer.
    for (int i = 0; i < seiten.size(); ++i) {
        const QString s = einfach(seiten.at(i));
        QVERIFY2(s.endsWith(QStringLiteral("Los7.mes Gedruckt am 04.03.2026 Seite %1 von %2")
                                .arg(i + 1)
                                .arg(seiten.size())),
                 qPrintable(s.right(80)));
    }
    // Every value once, with its substrate and mark, as the value list has it.
    const QString alles = einfach(seiten.join(QLatin1Char(' ')));
    for (const QString &eintrag : std::as_const(r.z.stat1Mess)) {
        Exportinhalt::Messwert w;
        QVERIFY(Exportinhalt::eintragLesen(eintrag, w));
        // Anchoring at the start or after a blank keeps number 1 from matching the end of 21; the
        // value is escaped before it goes into the pattern.
        QString muster =
            QStringLiteral("(^| )%1 %2 µm FE").arg(w.nr, QRegularExpression::escape(w.wert));
        // With no mark, the value must be followed by a blank or the end; with a mark, the escaped
        // mark must follow.
        muster += w.marke.isEmpty() ? QStringLiteral("( |$)") : QStringLiteral(" \\") + w.marke;
        // Exactly one match: each value appears once in the whole report.
        QCOMPARE(alles.count(QRegularExpression(muster)), 1);
    }
    QVERIFY(alles.contains(QStringLiteral("Messwerte (250)")));
}

void tst_PdfBericht::tenThousandValuesOnTheirPages()
{
    Reihe r;
    r.auswerten(werte(10000));
    // The evaluation counted all ten thousand values.
    QCOMPARE(r.z.StatAnzahl, 10000);
    PdfBericht b = r.bericht();
    const QString pdf = r.schreiben(b, QStringLiteral("gross.pdf"));
    QVERIFY(!pdf.isEmpty());
    const QStringList seiten = DocumentText::pdfPages(pdf);
    QCOMPARE(seiten.size(), b.seitenzahl());
    // Three columns of about sixty values a page after the pages of header and diagrams.
    QVERIFY2(seiten.size() >= 50 && seiten.size() <= 70,
             qPrintable(QString::number(seiten.size())));
    // The first value page starts with 1, the last holds 10000 and nothing is left out.
    int naechster = 1;
    for (int i = 0; i < seiten.size(); ++i) {
        const QString s = einfach(seiten.at(i));
        // Every page ends with its footer page number, counting from 1.
        QVERIFY(s.endsWith(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(seiten.size())));
        // Static, so the expression is compiled once for all pages.
        static const QRegularExpression wert(QStringLiteral("(?:^| )(\\d+) \\d+,\\d µm FE"));
        QList<int> nummern;
        for (auto it = wert.globalMatch(s); it.hasNext();)
            nummern.append(it.next().captured(1).toInt());
        // Sorted per page, so the order in which the columns come out does not matter; across
        // pages the numbers must still rise without gap or repeat.
        std::sort(nummern.begin(), nummern.end());
        for (int n : nummern)
            QCOMPARE(n, naechster++);
    }
    // The counter ends at 10001 only if every number from 1 to 10000 appeared exactly once.
    QCOMPARE(naechster, 10001);
    QVERIFY(einfach(seiten.last()).contains(QStringLiteral("10000 ")));
}

void tst_PdfBericht::everyKindOfEntryAsTheListHasIt_data()
{
    // Each entry: number, value, unit, substrate, mark.
    QTest::addColumn<QList<QStringList>>("eintraege");
    QTest::newRow("marks and substrates") << QList<QStringList>{{"1", "10,0", "µm", "FE", "<"},
                                                                {"2", "25,5", "µm", "NFE", ">"},
                                                                {"3", "12,0", "µm", "FE", ""},
                                                                {"4", "12,5", "µm", "", "<"},
                                                                {"5", "13,0", "µm", "", ""}};
    QTest::newRow("no unit, no substrate")
        << QList<QStringList>{{"1", "8,0", "", "", ""}, {"2", "9,0", "", "", ">"}};
    QTest::newRow("other units") << QList<QStringList>{{"7", "8,0", "mils", "", "<"},
                                                       {"8", "123,4", "Oe(G)", "", ""},
                                                       {"9", "0,55", "kA/m", "", ""},
                                                       {"10", "101", "mT", "", ">"}};
    QTest::newRow("negative and large numbers")
        << QList<QStringList>{{"9999", "1234,5", "kA/m", "", ""},
                              {"10000", "-0,5", "mT", "", "<"},
                              {"123456", "0", "µm", "NFE", ""}};
}

// The value list of the report holds each entry once, with all its columns, whatever it
// holds; the texts marked red and black alike.
void tst_PdfBericht::everyKindOfEntryAsTheListHasIt()
{
    QFETCH(QList<QStringList>, eintraege);
    TestHome home;
    Exportinhalt inhalt;
    // An Exportinhalt filled directly, with values but no header or statistics.
    for (const QStringList &e : std::as_const(eintraege))
        inhalt.werte.append({e.at(0), e.at(1), e.at(2), e.at(3), e.at(4)});
    PdfBericht b(inhalt);
    b.setDruckdatum(QDate(2026, 3, 4));
    QFile f(home.file(QStringLiteral("werte.pdf")));
    QVERIFY(f.open(QIODevice::WriteOnly) && b.schreiben(&f));
    f.close();
    const QString alles = einfach(DocumentText::pdfPages(f.fileName()).join(QLatin1Char(' ')));
    // The column headings of the value list.
    QVERIFY(alles.contains(QStringLiteral("Nr Wert Einheit Subst. Tol.")));
    for (QStringList e : std::as_const(eintraege)) {
        // Empty columns leave no text, so they are dropped before joining: {4, 12,5, µm, "", <}
        // becomes "4 12,5 µm <".
        e.removeAll(QString());
        const QString muster = QStringLiteral("(^| )") +
                               QRegularExpression::escape(e.join(QLatin1Char(' '))) +
                               QStringLiteral("( |$)");
        // On failure, the pattern and the whole text are printed.
        QVERIFY2(alles.count(QRegularExpression(muster)) == 1, qPrintable(muster + alles));
    }
}

void tst_PdfBericht::diagramsAreVectorGraphicsWithText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("pdfimages is missing: install poppler-utils (scripts/deps.sh)");
    Reihe r;
    r.z.txtEingabe3 = QStringLiteral("L-42");
    r.z.txtTolmin = QStringLiteral("11");
    r.auswerten(werte(40));
    PdfBericht b = r.bericht();
    const QString pdf = r.schreiben(b);
    const QString alles = einfach(DocumentText::pdfPages(pdf).join(QLatin1Char(' ')));
    QVERIFY(alles.contains(QStringLiteral("Liniendiagramm")));
    QVERIFY(alles.contains(QStringLiteral("Balkendiagramm")));
    // Titles and axis texts of the charts are text, not pixels.
    QVERIFY(alles.count(QStringLiteral("Los-Nr.:L-42")) >= 2);
    QVERIFY(alles.contains(QStringLiteral("Anzahl [ N ]")));
    // No picture anywhere: the diagrams are drawn as lines and areas.
    const QByteArray liste =
        ausfuehren(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // pdfimages -list prints two heading lines plus one line per image, so two lines means no
    // image.
    QCOMPARE(liste.trimmed().split('\n').size(), 2); // the two heading lines only
    // Without graphs the report goes straight from the statistics to the values.
    PdfBericht ohne = r.bericht(false);
    const QString ohnePdf = r.schreiben(ohne, QStringLiteral("ohne.pdf"));
    // The same series, reported without graphs.
    QVERIFY(!einfach(DocumentText::pdfPages(ohnePdf).join(' ')).contains("Liniendiagramm"));
}

void tst_PdfBericht::furtherSectionsFollowTheStatistics()
{
    Reihe r;
    r.auswerten(werte(5));
    PdfBericht b = r.bericht();
    b.setZusatzabschnitte(
        {{QStringLiteral("Bewertung"),
          {QStringLiteral("Norm: Beispielnorm 1"), QStringLiteral("Ergebnis: bestanden")}},
         {QStringLiteral("Bemerkung"), {QStringLiteral("Zweite Schicht")}}});
    const QString alles = einfach(DocumentText::pdfPages(r.schreiben(b)).join(QLatin1Char(' ')));
    const qsizetype statistik = alles.indexOf(QStringLiteral("Standardabweichung:"));
    const qsizetype bewertung =
        alles.indexOf(QStringLiteral("Bewertung Norm: Beispielnorm 1 Ergebnis: bestanden"));
    const qsizetype bemerkung = alles.indexOf(QStringLiteral("Bemerkung Zweite Schicht"));
    const qsizetype diagramm = alles.indexOf(QStringLiteral("Liniendiagramm"));
    // An indexOf of -1 fails these checks, so each text must be present, in this order:
    // statistics, the two sections as given, then the diagrams.
    QVERIFY(statistik > 0);
    QVERIFY(bewertung > statistik);
    QVERIFY(bemerkung > bewertung);
    QVERIFY(diagramm > bemerkung);
}

// An inspection record goes on the first page after the header block: inputs, the criteria
// table, the verdict, the histogram with its legend; what is left of its lines follows the
// statistics.
void tst_PdfBericht::inspectionRecordOnTheFirstPage()
{
    Reihe r;
    r.auswerten(werte(40));
    PdfBericht b = r.bericht();
    PdfBericht::Pruefblatt blatt;
    blatt.titel = QStringLiteral("Bewertung nach Beispielnorm");
    blatt.angaben = {QStringLiteral("Soll: 12,00 µm   Stufe 2"), QStringLiteral("Messwerte: 40")};
    blatt.tabelle = {{QStringLiteral("Mittelwert ≥ Soll"), QStringLiteral("13,00 µm"),
                      QStringLiteral("≥ 12,00 µm"), QStringLiteral("erfüllt")},
                     {QStringLiteral("Kleinster Wert"), QStringLiteral("10,00 µm"),
                      QStringLiteral("≥ 11,00 µm"), QStringLiteral("nicht erfüllt")}};
    // One flag per table row: the first criterion is met, the second is not.
    blatt.erfuellt = {true, false};
    blatt.einzelne = {QStringLiteral("Messwerte unter 11,00 µm: 3, 7–9")};
    blatt.hinweise = {QStringLiteral("Warnung: zu wenige Messwerte")};
    blatt.ergebnis = QStringLiteral("Ergebnis: nicht erfüllt");
    for (int i = 0; i < 40; ++i)
        blatt.werte << 10 + (i % 7) * 0.5;
    blatt.werteName = QStringLiteral("Messwerte");
    blatt.einheit = QStringLiteral("µm");
    blatt.linien = {{QStringLiteral("Soll"), 12.0}};
    // Spots and areas after the histogram, as many as there are, over the page break.
    blatt.punkteKopf = {QStringLiteral("Messpunkt/Fläche"), QStringLiteral("Mittel aus"),
                        QStringLiteral("Mittelwert"), QStringLiteral("Grenzen"),
                        QStringLiteral("Ergebnis")};
    // Eighty spot rows, so the table continues after the first page.
    for (int i = 1; i <= 80; ++i) {
        blatt.punkte.append(
            {QStringLiteral("Messpunkt %1").arg(i),
             QStringLiteral("Messwerte %1–%2").arg(3 * i - 2).arg(3 * i),
             QStringLiteral("12,00 µm"), QStringLiteral("9,60 … 14,40 µm"),
             i == 80 ? QStringLiteral("nicht erfüllt") : QStringLiteral("erfüllt")});
        blatt.punkteErfuellt.append(i != 80);
    }
    // A last row without a verdict: its flag is nullopt rather than true or false.
    blatt.punkte.append({QStringLiteral("Fläche 17 (unvollständig)"),
                         QStringLiteral("Messpunkte 81–80"), QStringLiteral("12,00 µm"),
                         QStringLiteral("12,00 … 12,00 µm"), QStringLiteral("nicht bewertet")});
    blatt.punkteErfuellt.append(std::nullopt);
    b.setZusatzabschnitte(
        {{QStringLiteral("Bewertung nach Norm"),
          {QStringLiteral("Kopfzeile"), QStringLiteral("Ergebnis: doppelt"), QString(),
           QStringLiteral("Prozessleistung"), QStringLiteral("Pp: 1,00")},
          true,
          blatt}});
    const QStringList seiten = DocumentText::pdfPages(r.schreiben(b));
    const QString erste = einfach(seiten.first());
    // The record must come after the header block on the first page, under the section title
    // followed by its own title.
    const qsizetype kopf = erste.indexOf(QStringLiteral("Kopfdaten"));
    const qsizetype titel =
        erste.indexOf(QStringLiteral("Bewertung nach Norm Bewertung nach Beispielnorm"));
    QVERIFY(kopf >= 0);
    QVERIFY2(titel > kopf, qPrintable(erste));
    for (const char *teil :
         {"Soll: 12,00 µm Stufe 2", "Kriterium Wert Grenze Ergebnis",
          "Mittelwert ≥ Soll 13,00 µm ≥ 12,00 µm erfüllt",
          "Kleinster Wert 10,00 µm ≥ 11,00 µm nicht erfüllt", "Warnung: zu wenige Messwerte",
          "Ergebnis: nicht erfüllt", "Messwerte (Anzahl je Klasse) in µm Soll"})
        QVERIFY2(erste.contains(QString::fromUtf8(teil)), teil);
    // The named readings before the verdict; the spot table after the histogram.
    QVERIFY(erste.indexOf(QStringLiteral("Messwerte unter 11,00 µm: 3, 7–9")) <
            erste.indexOf(QStringLiteral("Ergebnis: nicht erfüllt")));
    const qsizetype punkte =
        erste.indexOf(QStringLiteral("Messpunkt/Fläche Mittel aus Mittelwert Grenzen Ergebnis"));
    QVERIFY2(punkte > erste.indexOf(QStringLiteral("Messwerte (Anzahl je Klasse)")),
             qPrintable(erste));
    QVERIFY(erste.contains(QStringLiteral("Messpunkt 1 Messwerte 1–3 12,00 µm 9,60 … 14,40 µm "
                                          "erfüllt")));
    // The round ticks of the histogram, in the decimal comma.
    QVERIFY2(erste.contains(QStringLiteral("10,0")) && erste.contains(QStringLiteral("13,0")),
             qPrintable(erste));
    // The lines before the empty one are the record's; the rest follows the statistics.
    const QString alles = einfach(seiten.join(QLatin1Char(' ')));
    QVERIFY(!alles.contains(QStringLiteral("Ergebnis: doppelt")));
    // Every row whole on its page, in order, the last one too.
    for (int i = 2; i <= 80; ++i)
        QVERIFY2(alles.contains(QStringLiteral("Messpunkt %1 Messwerte %2–%3 12,00 µm")
                                    .arg(i)
                                    .arg(3 * i - 2)
                                    .arg(3 * i)),
                 qPrintable(QString::number(i)));
    // Spot 80 and the incomplete area follow each other directly, so the last rows are neither
    // split nor lost.
    QVERIFY(alles.contains(QStringLiteral("Messpunkt 80 Messwerte 238–240 12,00 µm 9,60 … 14,40 µm "
                                          "nicht erfüllt Fläche 17 (unvollständig)")));
    // The statistics after the whole record.
    QVERIFY(alles.indexOf(QStringLiteral("Statistik"), alles.indexOf(QStringLiteral("Fläche 17"))) >
            0);
    // Prozessleistung, which follows the empty line, is placed after the statistics.
    QVERIFY(alles.indexOf(QStringLiteral("Prozessleistung Pp: 1,00")) >
            alles.indexOf(QStringLiteral("Standardabweichung:")));
}

void tst_PdfBericht::valuesOutsideToleranceInRed()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is missing: install poppler-utils (scripts/deps.sh)");
    Reihe innen;
    // A maximum of 30 keeps every value from 10.5 to 16.5 inside, so no red is expected.
    innen.z.txtTolmax = QStringLiteral("30");
    innen.auswerten(werte(100));
    PdfBericht b1 = innen.bericht(false);
    const QString pdf1 = innen.schreiben(b1);
    // Only the last page is rendered and counted.
    QCOMPARE(rotePixel(pdf1, b1.seitenzahl(), innen.home.path()), 0);

    Reihe aussen;
    // A maximum of 15 puts the values 15.5 and 16.5 outside.
    aussen.z.txtTolmax = QStringLiteral("15");
    aussen.auswerten(werte(100));
    PdfBericht b2 = aussen.bericht(false);
    const QString pdf2 = aussen.schreiben(b2);
    // Equal page counts mean the same page is compared, so only the colour differs.
    QCOMPARE(b2.seitenzahl(), b1.seitenzahl());
    QVERIFY(rotePixel(pdf2, b2.seitenzahl(), aussen.home.path()) > 50);
}

QTEST_MAIN(tst_PdfBericht)
#include "tst_PdfBericht.moc"
