#include "Win1252.h"

#include <QBuffer>
#include <QTest>

class tst_Win1252 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void unmappable();
    void lines_data();
    void lines();
};

void tst_Win1252::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("micro") << QByteArray("12 \xb5m") << QString::fromUtf8("12 µm");
    QTest::newRow("umlaut") << QByteArray("Pr\xfc"
                                          "fer")
                            << QString::fromUtf8("Prüfer");
    QTest::newRow("euro 0x80") << QByteArray("\x80") << QString::fromUtf8("€");
    QTest::newRow("quotes 0x93 0x94") << QByteArray("\x93x\x94") << QString::fromUtf8("“x”");
    QTest::newRow("undefined 0x81 kept") << QByteArray("\x81") << QString(QChar(0x81));
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3)
                              << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
}

void tst_Win1252::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Win1252::decode(bytes), text);
    QCOMPARE(Win1252::encode(text), bytes);
    QCOMPARE(Win1252::decode(bytes).size(), bytes.size());
}

void tst_Win1252::unmappable()
{
    QCOMPARE(Win1252::encode(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
}

void tst_Win1252::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("cr only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("lone lf stays") << QByteArray("a\nb\r\nc") << QStringList{"a\nb", "c"};
    QTest::newRow("blank lines") << QByteArray("\r\n\r\nx\r\n") << QStringList{"", "", "x"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("crlf across a block")
        << QByteArray(4095, 'a') + "\r\nb" << QStringList{QString(4095, QLatin1Char('a')), "b"};
    QTest::newRow("long line") << QByteArray(100000, 'x') + "\ry"
                               << QStringList{QString(100000, QLatin1Char('x')), "y"};
}

void tst_Win1252::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(Win1252::splitLines(Win1252::decode(bytes)), lines);

    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QStringList read;
    QString line;
    while (Win1252::readLine(buf, line))
        read << line;
    QCOMPARE(read, lines);
}

QTEST_GUILESS_MAIN(tst_Win1252)
#include "tst_Win1252.moc"
