/*
 * Checks MesDatei::lesen and MesDatei::schreiben, the reader and writer of .mes series files,
 * through in-memory QBuffers. Reading fills an Inhalt: six header fields, both tolerance texts,
 * the header text, the data lines and the mm flag. The tests pin down how the header block at the
 * start is recognised, how short, odd or cut-off input is read, and that writing yields the
 * fixture files byte for byte. kKopf and kWerte hold the header and value lines the fixtures
 * share.
 */
#include "MesDatei.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(QUIRA_SERIES_FIXTURES "/") + name);
    // A missing fixture reads as empty, so the comparison fails instead of the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes are taken by value because QBuffer reads from the array it is given, and this local
// copy outlives the read.
MesDatei::Inhalt lies(QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    return MesDatei::lesen(&buf);
}

// The eight header lines as the fixtures hold them: six named fields, then the two tolerances,
// each ending in CRLF.
const QString kKopf = QStringLiteral("Kunde  :Müller GmbH\r\nTitel  :Lack\r\nLos-Nr.:L-7\r\n"
                                     "Prüfer :Jürgen\r\nDatum  :01.02.2026\r\nFirma  :Holvan\r\n"
                                     "Min.Toleranz:10.5\r\nMax.Toleranz:20\r\n");
const QString kWerte = QStringLiteral("1: 10,0 µm  FE     <\r\n2: 25,5 µm  FE     >\r\n"
                                      "3: 8,0 µm     <\r\n");
} // namespace

class tst_MesDatei : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readHeaderBlock();
    void secondHeaderIsOrdinary();
    void shortAndOddFiles_data();
    void shortAndOddFiles();
    void bytesEqualFixture_data();
    void bytesEqualFixture();
};

void tst_MesDatei::readHeaderBlock()
{
    const MesDatei::Inhalt in = lies(fixture(QStringLiteral("kopf_aus_dialog.mes")));
    QVERIFY(!in.einheitMM);
    const QString felder[6] = {"Müller GmbH", "Lack", "L-7", "Jürgen", "01.02.2026", "Holvan"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(in.felder[i], felder[i]);
    QCOMPARE(in.tolmin, QStringLiteral("10.5"));
    QCOMPARE(in.tolmax, QStringLiteral("20"));
    // Nine lines: the block and the line after it.
    QCOMPARE(in.kopftext, kKopf + "\r\n");
    // On reading, each data line gets a blank before its CRLF.
    QCOMPARE(in.datenpuffer, QStringLiteral("1: 10,0 µm  FE     < \r\n2: 25,5 µm  FE     > \r\n"
                                            "3: 8,0 µm     < \r\n"));
}

void tst_MesDatei::secondHeaderIsOrdinary()
{
    // Only a block at the very start counts as the header. Header-like lines further down stay in
    // datenpuffer as ordinary lines.
    const MesDatei::Inhalt in = lies(fixture(QStringLiteral("zwei_koepfe.mes")));
    QCOMPARE(in.felder[0], QStringLiteral("Müller GmbH"));
    QCOMPARE(in.felder[1], QStringLiteral("Lack"));
    QCOMPARE(in.kopftext, kKopf + "\r\n");
    QCOMPARE(in.datenpuffer, QStringLiteral("1: 5 µm \r\nKunde  :Zweiter \r\nTitel  :X \r\n"
                                            "2: 6 µm \r\n"));
}

void tst_MesDatei::shortAndOddFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("einheitMM");
    QTest::addColumn<QString>("kunde");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("datenpuffer");
    // Empty input leaves every part empty and the mm flag unset.
    QTest::newRow("empty") << QByteArray() << false << ""
                           << ""
                           << "";
    // A unit_mm line, even as the last line with no line end, sets einheitMM and is not kept as
    // data.
    QTest::newRow("marker last") << QByteArray("1: 2 mm\r\nunit_mm") << true << ""
                                 << ""
                                 << "1: 2 mm \r\n";
    // The file ends inside the block: Kunde is still read, and the Titel line lands in
    // datenpuffer.
    QTest::newRow("block cut by the end") << QByteArray("Kunde  :A\r\nTitel  :B") << false << "A"
                                          << ""
                                          << "Titel  :B \r\n";
    // Kunde, 24 characters in the file, is cut to 20, and "12.345" is cut to "12.3". The tolerance
    // line itself also shows up in datenpuffer.
    QTest::newRow("long fields cut") << QByteArray("Kunde  :123456789012345678901234\r\n"
                                                   "\r\n\r\n\r\n\r\n\r\nMin.Toleranz:12.345\r\n")
                                     << false << "12345678901234567890"
                                     << "12.3"
                                     << "Min.Toleranz:12.345 \r\n";
    // A lone LF stays inside the line and a lone CR ends it. The unterminated last line still gets
    // " \r\n", and \xb5 reads as µ.
    QTest::newRow("lone LF stays, CR ends")
        << QByteArray("1: 1\n2 \xb5m\r2: 3 \xb5m") << false << ""
        << ""
        << "1: 1\n2 µm \r\n2: 3 µm \r\n";
}

void tst_MesDatei::shortAndOddFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, einheitMM);
    QFETCH(QString, kunde);
    QFETCH(QString, tolmin);
    QFETCH(QString, datenpuffer);
    const MesDatei::Inhalt in = lies(bytes);
    QCOMPARE(in.einheitMM, einheitMM);
    QCOMPARE(in.felder[0], kunde);
    QCOMPARE(in.tolmin, tolmin);
    QCOMPARE(in.datenpuffer, datenpuffer);
}

void tst_MesDatei::bytesEqualFixture_data()
{
    QTest::addColumn<bool>("einheitMM");
    QTest::addColumn<QString>("kopftext");
    QTest::addColumn<QString>("datenpuffer");
    QTest::addColumn<QString>("fixture");
    // The two header rows differ only by one extra CRLF in kopftext, which matches the difference
    // between the two fixtures.
    QTest::newRow("header from the dialog") << false << kKopf + "\r\n\r\n"
                                            << kWerte << "kopf_aus_dialog.mes";
    QTest::newRow("header from a file") << false << kKopf + "\r\n"
                                        << kWerte << "kopf_aus_datei.mes";
    QTest::newRow("no header") << false << ""
                               << "1: 10,0 µm  FE\r\n2: 25,5 µm  FE\r\n"
                               << "ohne_kopf.mes";
    QTest::newRow("unit_mm") << true << ""
                             << "1: 2,5 mm\r\n2: 3,8 mm\r\n"
                             << "einheit_mm.mes";
}

void tst_MesDatei::bytesEqualFixture()
{
    QFETCH(bool, einheitMM);
    QFETCH(QString, kopftext);
    QFETCH(QString, datenpuffer);
    QFETCH(QString, fixture);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // schreiben must report success and produce bytes identical to the fixture, including the
    // encoding of µ and the CRLF line ends.
    QVERIFY(MesDatei::schreiben(&buf, einheitMM, kopftext, datenpuffer));
    QCOMPARE(out, ::fixture(fixture));
}

QTEST_GUILESS_MAIN(tst_MesDatei)
#include "tst_MesDatei.moc"
