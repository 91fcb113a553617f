/*
 * Tests three parts of Programmzustand, each on a fresh instance: unit detection from a raw line,
 * formatting of a list entry with its tolerance mark, and assembly of the header text from the
 * form fields. Unit detection sets Einheit and a one-based EinheitPos, and a line without any unit
 * leaves both unchanged.
 */
#include "Programmzustand.h"

#include <QTest>

class tst_Programmzustand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void einheitErkennen_data();
    void einheitErkennen();
    void lineWithoutUnitKeepsPrevious();
    void entryLine_data();
    void entryLine();
    void kopftext();
};

void tst_Programmzustand::einheitErkennen_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("pos");
    // EinheitPos is one-based: "µ" sits at index 8, so the position is 9.
    QTest::newRow("µm") << "1: 12.5 µm "
                        << "µm" << 9;
    // "ym" in the line is reported as "µm".
    QTest::newRow("ym") << "1:   12 ym "
                        << "µm" << 9;
    QTest::newRow("mils") << "2: 0.5 mils"
                          << "mils" << 8;
    // Uppercase "MM" is reported as "mm", found at index 9, position 10.
    QTest::newRow("MM") << "1: 1.234 MM"
                        << "mm" << 10;
    // A/cm is reported although "mT" also occurs later in the line.
    QTest::newRow("A/cm before mT") << "1: 5 A/cm mT"
                                    << "A/cm" << 6;
    QTest::newRow("kA/m not A/cm") << "1: 3.2 kA/m"
                                   << "kA/m" << 8;
    QTest::newRow("Oe") << "1: 45 Oe"
                        << "Oe(G)" << 7;
    QTest::newRow("G") << "1: 45 G"
                       << "Oe(G)" << 7;
    // Oe wins over G even though G comes first in the line; position 6 is that of "Oe", at index
    // 5.
    QTest::newRow("Oe before G") << "G 45 Oe"
                                 << "Oe(G)" << 6;
    // mils wins over "mm" standing earlier in the line, so the order of the checks decides, not
    // the position.
    QTest::newRow("mm before MM and mils") << "mm mils"
                                           << "mils" << 4;
    QTest::newRow("mT") << "1: 40 mT"
                        << "mT" << 7;
}

void tst_Programmzustand::einheitErkennen()
{
    QFETCH(QString, line);
    QFETCH(QString, unit);
    QFETCH(int, pos);
    Programmzustand z;
    z.Rohzeile = line;
    z.Einheit_erkennen();
    QCOMPARE(z.Einheit, unit);
    QCOMPARE(int(z.EinheitPos), pos);
}

void tst_Programmzustand::lineWithoutUnitKeepsPrevious()
{
    Programmzustand z;
    z.Rohzeile = QStringLiteral("1: 12 µm ");
    z.Einheit_erkennen();
    z.Rohzeile = QStringLiteral("Date : 12.03.2024 ");
    z.Einheit_erkennen();
    QCOMPARE(z.Einheit, QStringLiteral("µm"));
    // Position 7 is that of "µ" in the first line, at index 6, kept because the date line holds no
    // unit.
    QCOMPARE(int(z.EinheitPos), 7);
}

void tst_Programmzustand::entryLine_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("entry");
    // An FE tag moves to a column of its own after the unit, followed by the mark.
    QTest::newRow("FE below") << "3: 12.5 um FE"
                              << "     <"
                              << "3: 12,5 µm  FE     <";
    // "NFE" is recognised as its own tag rather than as FE, and the empty mark adds nothing.
    QTest::newRow("NFE wins") << "3: 12.5 um NFE"
                              << ""
                              << "3: 12,5 µm NFE";
    QTest::newRow("no tag above") << "3: 12.5"
                                  << "     >"
                                  << "3: 12,5 µm     >";
    // Lowercase "fe" is not a tag, so the entry ends at the unit.
    QTest::newRow("case-sensitive") << "3: 12.5 fe"
                                    << ""
                                    << "3: 12,5 µm";
}

void tst_Programmzustand::entryLine()
{
    QFETCH(QString, raw);
    QFETCH(QString, mark);
    QFETCH(QString, entry);
    // Number, value and unit come from the arguments; the raw line contributes only its tag, so
    // "12.5" appears as the given "12,5".
    QCOMPARE(Programmzustand::entryLine(3, QStringLiteral("12,5"), QStringLiteral("µm"), raw, mark),
             entry);
}

void tst_Programmzustand::kopftext()
{
    Programmzustand z;
    z.txtEingabe1 = QStringLiteral("Kunde A");
    z.txtEingabe5 = QStringLiteral("01.02.2026");
    z.txtTolmin = QStringLiteral("12.5");
    // Each of the eight labelled fields ends in CRLF and keeps its label when empty; two empty
    // lines follow, and the tolerance is copied verbatim with its decimal point.
    z.Formular_Texteingabe();
    QCOMPARE(z.Kopftext, QStringLiteral("Kunde  :Kunde A\r\nTitel  :\r\nLos-Nr.:\r\nPrüfer :\r\n"
                                        "Datum  :01.02.2026\r\nFirma  :\r\nMin.Toleranz:12.5\r\n"
                                        "Max.Toleranz:\r\n\r\n\r\n"));
}

QTEST_GUILESS_MAIN(tst_Programmzustand)
#include "tst_Programmzustand.moc"
