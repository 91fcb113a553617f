/*
 * Checks Exportinhalt, which turns the program state into export content. eintragLesen splits one
 * value-list entry into number, value, unit, substrate and mark, or rejects it; reiheGeladen and
 * aus build the content from a Programmzustand. The data-driven slots pair with their _data
 * functions, which supply one row per case. The other slots build a default Programmzustand, set a
 * few fields and inspect the resulting header, statistics and value list.
 */
#include "Exportinhalt.h"
#include "Programmzustand.h"

#include <QTest>

class tst_Exportinhalt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eintragLesen_data();
    void eintragLesen();
    void listEndsAtFirstEmptyEntry();
    void tolerancesAsTheProgramWritesNumbers_data();
    void tolerancesAsTheProgramWritesNumbers();
    void fileNameAndUnit();
};

void tst_Exportinhalt::eintragLesen_data()
{
    QTest::addColumn<QString>("eintrag");
    QTest::addColumn<bool>("gelesen");
    QTest::addColumn<QStringList>("spalten"); // nr, wert, einheit, substrat, marke
    QTest::newRow("FE below") << "1: 10,0 µm  FE     <" << true
                              << QStringList{"1", "10,0", "µm", "FE", "<"};
    QTest::newRow("NFE above") << "12: 25,5 µm NFE     >" << true
                               << QStringList{"12", "25,5", "µm", "NFE", ">"};
    QTest::newRow("no tag, no mark")
        << "3: 8,0 µm" << true << QStringList{"3", "8,0", "µm", "", ""};
    QTest::newRow("no tag, mark") << "3: 8,0 mils     <" << true
                                  << QStringList{"3", "8,0", "mils", "", "<"};
    // The unit may contain parentheses and is taken exactly as written.
    QTest::newRow("field unit") << "9999: 123,4 Oe(G)" << true
                                << QStringList{"9999", "123,4", "Oe(G)", "", ""};
    QTest::newRow("long plain value")
        << "2: 123456789,125 kA/m" << true << QStringList{"2", "123456789,125", "kA/m", "", ""};
    // A deletion marker, an empty string and a line without a leading number all give false, so no
    // columns are compared for them.
    QTest::newRow("deleted") << "DEL" << false << QStringList();
    QTest::newRow("empty") << "" << false << QStringList();
    QTest::newRow("no number") << "Kunde  :A" << false << QStringList();
}

void tst_Exportinhalt::eintragLesen()
{
    QFETCH(QString, eintrag);
    QFETCH(bool, gelesen);
    QFETCH(QStringList, spalten);
    Exportinhalt::Messwert w;
    QCOMPARE(Exportinhalt::eintragLesen(eintrag, w), gelesen);
    // The fields are compared only when the entry was read; after a false result the Messwert is
    // not checked at all.
    if (gelesen)
        QCOMPARE((QStringList{w.nr, w.wert, w.einheit, w.substrat, w.marke}), spalten);
}

void tst_Exportinhalt::listEndsAtFirstEmptyEntry()
{
    Programmzustand z;
    // A default state holds no values, so no series counts as loaded.
    QVERIFY(!Exportinhalt::reiheGeladen(z));
    // An empty first entry already means no series, even though a valid entry follows it.
    z.stat1Mess = {QString(), QStringLiteral("1: 10,0 µm")};
    QVERIFY(!Exportinhalt::reiheGeladen(z));
    z.stat1Mess = {QStringLiteral("1: 10,0 µm"), QStringLiteral("2: 11,0 µm"), QString(),
                   QStringLiteral("3: 12,0 µm")};
    // The list stops at the first empty entry: of the four entries, only the two before it become
    // values and the fourth is never reached.
    QVERIFY(Exportinhalt::reiheGeladen(z));
    QCOMPARE(Exportinhalt::aus(z).werte.size(), 2);
}

void tst_Exportinhalt::tolerancesAsTheProgramWritesNumbers_data()
{
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("gezeigt");
    QTest::addColumn<QString>("einheit");
    // A point, as a file may hold it, comes out as a decimal comma.
    QTest::newRow("point from a file") << "10.5"
                                       << "10,5"
                                       << "µm";
    QTest::newRow("comma") << "10,5"
                           << "10,5"
                           << "µm";
    QTest::newRow("whole") << "20"
                           << "20"
                           << "µm";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("text") << "ca. 5"
                          << "ca. 5"
                          << "µm";
}

void tst_Exportinhalt::tolerancesAsTheProgramWritesNumbers()
{
    QFETCH(QString, feld);
    QFETCH(QString, gezeigt);
    QFETCH(QString, einheit);
    Programmzustand z;
    z.txtTolmin = feld;
    const Exportinhalt e = Exportinhalt::aus(z);
    // Header row 6 is the minimum tolerance: text passes through unchanged, and the unit is left
    // empty only when the field is empty.
    QCOMPARE(e.kopf.at(6).name, QStringLiteral("Min.Toleranz"));
    QCOMPARE(e.kopf.at(6).wert, gezeigt);
    QCOMPARE(e.kopf.at(6).einheit, einheit);
}

void tst_Exportinhalt::fileNameAndUnit()
{
    Programmzustand z;
    z.Einheit = QStringLiteral("mT");
    z.MinText = QStringLiteral("1,50");
    // The tooltip holds the full path; the content keeps only its last component, spaces included.
    z.stat1MessToolTip = QStringLiteral("/home/p/mes/Los 7.mes");
    const Exportinhalt e = Exportinhalt::aus(z);
    QCOMPARE(e.dateiname, QStringLiteral("Los 7.mes"));
    QCOMPARE(e.einheit, QStringLiteral("mT"));
    // The minimum (statistics row 1) has a text, so it carries the series unit.
    QCOMPARE(e.statistik.at(1).einheit, QStringLiteral("mT"));
    // No mean yet: no unit beside an empty field.
    QCOMPARE(e.statistik.at(3).einheit, QString());
}

QTEST_GUILESS_MAIN(tst_Exportinhalt)
#include "tst_Exportinhalt.moc"
