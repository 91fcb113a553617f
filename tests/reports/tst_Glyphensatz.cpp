/*
 * Checks that Glyphensatz sets text exactly as QFontMetricsF measures it and QPainter::drawText
 * draws it. The width test compares breite with horizontalAdvance at two point sizes. The drawing
 * test writes the same rows into two PDFs, one through Glyphensatz and one through drawText. It
 * then requires identical pdftotext output and an identical pdftoppm raster, byte for byte. seite
 * builds such a page, using the font from PdfBericht::schrift with the same PDF writer as the
 * device for both painter and metrics.
 */
#include "Ausfuehren.h"
#include "DocumentText.h"
#include "Glyphensatz.h"
#include "PdfBericht.h"
#include "TestHome.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// A page with the texts in rows, each row once from the left and once right-aligned, the
// way the value list of a report sets them: with Glyphensatz or with drawText.
QString seite(const QString &pfad, const QStringList &texte, bool glyphensatz)
{
    QFile datei(pfad);
    // If the file cannot be opened, the path comes back empty, and the caller treats that as
    // failure.
    if (!datei.open(QIODevice::WriteOnly))
        return QString();
    QPdfWriter writer(&datei);
    // Painter, Glyphensatz and metrics all use this 300 dpi writer, so their widths are in the
    // same device units.
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setCreator(QStringLiteral("tst_Glyphensatz"));
    const QFont font = PdfBericht::schrift(9);
    QPainter p(&writer);
    p.setFont(font);
    // Glyphensatz is built on the writer, not the screen, like the QFontMetricsF below, so both
    // measure for the same device.
    Glyphensatz satz(font, &writer);
    const QFontMetricsF fm(font, &writer);
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QString &t = texte.at(i);
        // Positions off the grid of the text engine, as the layout of a report gives them.
        const double y = 60.37 + i * 47.781;
        // The left edge drifts by 0.3 units per row, so each row starts at a different fraction.
        const QPointF links(21.4219 + i * 0.3, y);
        // Right-aligned texts end at one fixed x; with drawText, the start is this x minus the
        // measured advance.
        const QPointF ende(611.113, y);
        // Every third row (i = 2, 5, 8, …) is red, so pen changes between rows are covered too.
        p.setPen(i % 3 == 2 ? QColor(200, 0, 0) : QColor(0, 0, 0));
        if (glyphensatz) {
            satz.zeichnen(p, links, t);
            satz.zeichnenBis(p, ende, t);
            // ausgeben runs once per row, after both placements and while that row's pen is set.
            satz.ausgeben(p);
        } else {
            p.drawText(links, t);
            p.drawText(QPointF(ende.x() - fm.horizontalAdvance(t), y), t);
        }
    }
    // The path is returned only when the painter finished the PDF.
    return p.end() ? pfad : QString();
}

} // namespace

class tst_Glyphensatz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void widthAsTheFontMetrics_data();
    void widthAsTheFontMetrics();
    void drawnAsDrawTextDrawsThem_data();
    void drawnAsDrawTextDrawsThem();
};

void tst_Glyphensatz::widthAsTheFontMetrics_data()
{
    QTest::addColumn<QStringList>("texte");
    QTest::newRow("numbers") << QStringList{
        "1", "10", "0815", "10000", "123456789012345678", "1234567890123456789"};
    QTest::newRow("values") << QStringList{"50,3", "-1,25", "123456789,125", "0"};
    QTest::newRow("units and substrates")
        << QStringList{"µm", "mils", "Oe(G)", "kA/m", "mT", "FE", "NFE"};
    QTest::newRow("marks") << QStringList{"<", ">"};
    QTest::newRow("kerning and ligatures") << QStringList{"AV", "To", "ffi", "Wa.", "1,1"};
    QTest::newRow("umlauts and signs") << QStringList{"Prüfer", "±0,5", "≥", "Ω", "u\u0308"};
    // Whitespace-only and tab texts cover strings with no visible glyph.
    QTest::newRow("blanks") << QStringList{"a b", " 12", "12 ", "\t"};
    QTest::newRow("empty") << QStringList{""};
}

// Right-aligned texts end where they ended with QFontMetricsF, to the last bit.
void tst_Glyphensatz::widthAsTheFontMetrics()
{
    QFETCH(QStringList, texte);
    TestHome home;
    QFile datei(home.file(QStringLiteral("leer.pdf")));
    QVERIFY(datei.open(QIODevice::WriteOnly));
    QPdfWriter writer(&datei);
    writer.setResolution(300);
    // Each point size gets a new Glyphensatz, so nothing measured at one size is reused at the
    // other.
    for (const double punkte : {8.0, 9.0}) {
        const QFont font = PdfBericht::schrift(punkte);
        Glyphensatz satz(font, &writer);
        const QFontMetricsF fm(font, &writer);
        for (int zweimal = 0; zweimal < 2; ++zweimal) // laid out, then from what was kept
            for (const QString &t : std::as_const(texte))
                QCOMPARE(satz.breite(t), fm.horizontalAdvance(t));
    }
}

void tst_Glyphensatz::drawnAsDrawTextDrawsThem_data()
{
    // Same rows as the width test.
    widthAsTheFontMetrics_data();
}

// The same glyphs at the same places as drawText: the same text in the same order for
// pdftotext, the same pixels for pdftoppm.
void tst_Glyphensatz::drawnAsDrawTextDrawsThem()
{
    QFETCH(QStringList, texte);
    // Skips with the message pdfToolMissing gives when it reports a missing tool.
    const QString fehlt = DocumentText::pdfToolMissing();
    if (!fehlt.isEmpty())
        QSKIP(qPrintable(fehlt));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is missing: install poppler-utils (scripts/deps.sh)");
    TestHome home;
    const QString mit = seite(home.file(QStringLiteral("mit.pdf")), texte, true);
    const QString ohne = seite(home.file(QStringLiteral("ohne.pdf")), texte, false);
    QVERIFY(!mit.isEmpty() && !ohne.isEmpty());

    // Both the raw stream order and the layout-preserving mode must agree between the two files.
    for (const QString &art : {QStringLiteral("-raw"), QStringLiteral("-layout")}) {
        const QByteArray text = ausfuehren(
            QStringLiteral("pdftotext"),
            {art, QStringLiteral("-enc"), QStringLiteral("UTF-8"), mit, QStringLiteral("-")});
        QCOMPARE(text, ausfuehren(QStringLiteral("pdftotext"),
                                  {art, QStringLiteral("-enc"), QStringLiteral("UTF-8"), ohne,
                                   QStringLiteral("-")}));
        // The output must not be the failure text, since two failures would also compare equal.
        QVERIFY(text != "<failed>");
        // For rows with visible text, the raw extraction must begin with the first text once
        // whitespace is collapsed; for whitespace-only rows nothing is expected.
        if (art == QStringLiteral("-raw") && !texte.join(QString()).trimmed().isEmpty())
            QVERIFY2(QString::fromUtf8(text).simplified().startsWith(texte.first().simplified()),
                     text.constData());
    }
    const auto bild = [&](const QString &pdf) {
        const QString basis = pdf + QStringLiteral(".bild");
        // pdftoppm at 150 dpi writes a single PPM named after basis.
        ausfuehren(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"),
                                                QStringLiteral("-singlefile"), pdf, basis});
        return TestHome::readFile(basis + QStringLiteral(".ppm"));
    };
    const QByteArray bildMit = bild(mit);
    // P6 is the binary PPM header, so an empty or failed render cannot pass the equality below.
    QVERIFY(bildMit.startsWith("P6"));
    QVERIFY(bildMit == bild(ohne));
}

QTEST_MAIN(tst_Glyphensatz)
#include "tst_Glyphensatz.moc"
