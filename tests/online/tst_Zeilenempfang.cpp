#include "Zeilenempfang.h"

#include <QTest>

// How the reads of the link become lines: however the bytes were cut into reads, each
// reading comes out once and whole.
class tst_Zeilenempfang : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void restWaitsForItsCarriageReturn();
    void newRunForgetsTheOld();
};

using Chunks = QList<QByteArray>;

void tst_Zeilenempfang::lines_data()
{
    QTest::addColumn<bool>("ardaGauge");
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one read, one reading")
        << false << Chunks{"  12.5 \xB5m  FE\r"} << QStringList{"  12.5 µm  FE\r"};
    QTest::newRow("a reading over three reads")
        << false << Chunks{"  12", ".5 ", "ym\r"} << QStringList{"  12.5 ym\r"};
    QTest::newRow("three readings and a part in one read")
        << false << Chunks{"  1.0 ym\r  2.0 ym\r  3.0 ym\r  4", ".0 ym\r"}
        << QStringList{"  1.0 ym\r", "  2.0 ym\r", "  3.0 ym\r", "  4.0 ym\r"};
    // The micro sign has the code 181: as the first byte of a read it is no noise.
    QTest::newRow("read begins with the micro sign")
        << false << Chunks{"  12.5 ", "\xB5m  FE\r"} << QStringList{"  12.5 µm  FE\r"};
    QTest::newRow("noise dropped")
        << false << Chunks{"  12.5 ym\r", "\xFF\x80\xFE noise", "  13.0 ym\r"}
        << QStringList{"  12.5 ym\r", "  13.0 ym\r"};
    QTest::newRow("brace dropped, code 122 kept")
        << false << Chunks{"{", "{x", "z\r"} << QStringList{"z\r"};
    // Its carriage return still ends what came before it.
    QTest::newRow("dropped read ends the line")
        << false << Chunks{"  12.5 ym", "{x\rmore"} << QStringList{"  12.5 ym"};
    QTest::newRow("dropped read without text before")
        << false << Chunks{"\x90\r", "  1.0 ym\r"} << QStringList{"  1.0 ym\r"};
    QTest::newRow("start signal") << false << Chunks{"$s$\r", "  12.5 ym\r"}
                                  << QStringList{"  12.5 ym\r"};
    QTest::newRow("start signal over two reads, reading behind it")
        << false << Chunks{"$s", "$\r  12.5 ym\r"} << QStringList{"  12.5 ym\r"};
    QTest::newRow("start signal without its carriage return stays")
        << false << Chunks{"$s$ \r"} << QStringList{"$s$ \r"};
    // The gauge's pairs of lone carriage returns: the first ends the line, the second goes.
    QTest::newRow("ARDA-GAUGE lone pairs")
        << true << Chunks{"  12.5 ym", "\r", "\r", "  13.1 ym", "\r", "\r"}
        << QStringList{"  12.5 ym\r", "  13.1 ym\r"};
    QTest::newRow("ARDA-GAUGE reading with its CR, then the lone one")
        << true << Chunks{"  12.5 ym\r", "\r", "  13.1 ym\r", "\r"}
        << QStringList{"  12.5 ym\r", "\r", "  13.1 ym\r"};
    QTest::newRow("ARDA-GAUGE both in one read")
        << true << Chunks{"  12.5 ym\r\r"} << QStringList{"  12.5 ym\r", "\r"};
    QTest::newRow("other gauges keep every lone CR")
        << false << Chunks{"  12.5 ym", "\r", "\r"} << QStringList{"  12.5 ym\r", "\r"};
}

void tst_Zeilenempfang::lines()
{
    QFETCH(bool, ardaGauge);
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    Zeilenempfang e;
    e.beginnen(ardaGauge);
    QStringList got;
    for (const QByteArray &chunk : chunks)
        got += e.aufnehmen(chunk);
    QCOMPARE(got, expected);
}

void tst_Zeilenempfang::restWaitsForItsCarriageReturn()
{
    Zeilenempfang e;
    e.beginnen(false);
    QCOMPARE(e.aufnehmen("  12.5 ym\r  13"), QStringList{"  12.5 ym\r"});
    QCOMPARE(e.rest(), QByteArray("  13"));
    QVERIFY(e.aufnehmen(QByteArray()).isEmpty());
    QCOMPARE(e.aufnehmen(".0 ym\r"), QStringList{"  13.0 ym\r"});
    QVERIFY(e.rest().isEmpty());
}

void tst_Zeilenempfang::newRunForgetsTheOld()
{
    Zeilenempfang e;
    e.beginnen(true);
    e.aufnehmen("half a line");
    e.aufnehmen("\r");
    e.beginnen(true);
    QVERIFY(e.rest().isEmpty());
    // The toggle starts cleared again: this lone CR is the first of a pair.
    QCOMPARE(e.aufnehmen("  1.0 ym"), QStringList());
    QCOMPARE(e.aufnehmen("\r"), QStringList{"  1.0 ym\r"});
}

QTEST_GUILESS_MAIN(tst_Zeilenempfang)
#include "tst_Zeilenempfang.moc"
