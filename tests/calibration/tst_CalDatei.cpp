#include "CalDatei.h"

#include <QBuffer>
#include <QTest>

namespace {
CalDatei::Inhalt beispiel(bool zweiter)
{
    CalDatei::Inhalt in;
    in.master = QStringLiteral("Folie 50 µm");
    in.nummer = QStringLiteral("M-4711");
    in.datum = QStringLiteral("17.05.24");
    in.erster = {1000, 2000, 3000, 1234};
    in.mitZweitem = zweiter;
    in.zweiter = {0, 65535, 7, 0};
    return in;
}

bool lies(const QByteArray &bytes, CalDatei::Inhalt &in, QString &fehler)
{
    QByteArray b = bytes;
    QBuffer buf(&b);
    buf.open(QIODevice::ReadOnly);
    return CalDatei::lesen(&buf, in, fehler);
}
} // namespace

class tst_CalDatei : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bytes_data()
    {
        QTest::addColumn<bool>("zweiter");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray kopf("Folie 50 \xB5m\r\nM-4711\r\n17.05.24\r\n            \r\n");
        QTest::newRow("one record") << false << kopf + "1000\r\n2000\r\n3000\r\n 1234 \r\n";
        QTest::newRow("two records")
            << true << kopf + "1000\r\n2000\r\n3000\r\n 1234 \r\n0\r\n65535\r\n7\r\n 0 \r\n";
    }
    // Windows-1252, CR LF, line 8 as blank, digits, blank; lines 9 to 12 only with a second
    // record.
    void bytes()
    {
        QFETCH(bool, zweiter);
        QFETCH(QByteArray, bytes);
        QCOMPARE(CalDatei::bytes(beispiel(zweiter)), bytes);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        QVERIFY(CalDatei::schreiben(&buf, beispiel(zweiter)));
        QCOMPARE(buf.data(), bytes);
    }

    void negativeAndFields()
    {
        CalDatei::Inhalt in = beispiel(false);
        in.erster[3] = -5;
        in.master = QStringLiteral("zwei\r\nZeilen");
        QCOMPARE(CalDatei::bytes(in),
                 QByteArray("zwei  Zeilen\r\nM-4711\r\n17.05.24\r\n            \r\n1000\r\n2000\r\n"
                            "3000\r\n-5 \r\n"));
    }

    void readBack_data()
    {
        QTest::addColumn<bool>("zweiter");
        QTest::newRow("8 lines") << false;
        QTest::newRow("12 lines") << true;
    }
    void readBack()
    {
        QFETCH(bool, zweiter);
        CalDatei::Inhalt in;
        QString fehler;
        QVERIFY(lies(CalDatei::bytes(beispiel(zweiter)), in, fehler));
        const CalDatei::Inhalt soll = beispiel(zweiter);
        QCOMPARE(in.master, soll.master);
        QCOMPARE(in.nummer, soll.nummer);
        QCOMPARE(in.datum, soll.datum);
        QCOMPARE(in.erster, soll.erster);
        QCOMPARE(in.mitZweitem, zweiter);
        if (zweiter)
            QCOMPARE(in.zweiter, soll.zweiter);
    }

    void lesen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fehler"); // empty: read
        QTest::addColumn<qint32>("zeile8");
        QTest::addColumn<bool>("zweiter");
        const QByteArray kopf("M\r\nN\r\nD\r\n            \r\n");
        QTest::newRow("line 8 with blanks") << kopf + "1\r\n2\r\n3\r\n 1234 \r\n"
                                            << "" << 1234 << false;
        QTest::newRow("no end after line 8") << kopf + "1\r\n2\r\n3\r\n4"
                                             << "" << 4 << false;
        QTest::newRow("LF only") << QByteArray("M\nN\nD\n \n1\n2\n3\n 9 \n") << "" << 9 << false;
        QTest::newRow("CR only") << QByteArray("M\rN\rD\r \r1\r2\r3\r9\r") << "" << 9 << false;
        QTest::newRow("line 9 empty") << kopf + "1\r\n2\r\n3\r\n4\r\n\r\nx\r\n"
                                      << "" << 4 << false;
        QTest::newRow("line 9 blank") << kopf + "1\r\n2\r\n3\r\n4\r\n  \r\n"
                                      << "" << 4 << false;
        QTest::newRow("second block") << kopf + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n 8 \r\n"
                                      << "" << 4 << true;
        QTest::newRow("letters in line 6") << kopf + "1\r\nzwei\r\n3\r\n4\r\n"
                                           << "Zeile 6 („zwei“)" << 0 << false;
        QTest::newRow("7 lines") << kopf + "1\r\n2\r\n3\r\n"
                                 << "7 Zeilen" << 0 << false;
        QTest::newRow("empty file") << QByteArray() << "0 Zeilen" << 0 << false;
        QTest::newRow("beyond 65535") << kopf + "70000\r\n2\r\n3\r\n4\r\n"
                                      << "Zeile 5 („70000“)" << 0 << false;
        QTest::newRow("negative") << kopf + "1\r\n2\r\n3\r\n-5 \r\n"
                                  << "Zeile 8" << 0 << false;
        QTest::newRow("decimal") << kopf + "1\r\n2\r\n3,5\r\n4\r\n"
                                 << "Zeile 7" << 0 << false;
        QTest::newRow("empty value line") << kopf + "1\r\n\r\n3\r\n4\r\n"
                                          << "Zeile 6" << 0 << false;
        QTest::newRow("second block cut") << kopf + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"
                                          << "Zeile 11 fehlt" << 0 << false;
        QTest::newRow("second block bad") << kopf + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nsieben\r\n8\r\n"
                                          << "Zeile 11" << 0 << false;
        QTest::newRow("too large")
            << QByteArray(CalDatei::kMaxBytes + 1, '1') << "zu groß" << 0 << false;
    }
    // The whole file is checked before anything of it is taken; a bad one is named by line.
    void lesen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fehler);
        QFETCH(qint32, zeile8);
        QFETCH(bool, zweiter);
        CalDatei::Inhalt in;
        in.erster = {-1, -1, -1, -1};
        QString text;
        const bool ok = lies(bytes, in, text);
        if (fehler.isEmpty()) {
            QVERIFY2(ok, qPrintable(text));
            QCOMPARE(in.erster[3], zeile8);
            QCOMPARE(in.mitZweitem, zweiter);
        } else {
            QVERIFY(!ok);
            QVERIFY2(text.contains(fehler), qPrintable(text));
            QCOMPARE(in.erster[0], -1); // untouched
        }
    }
};

QTEST_GUILESS_MAIN(tst_CalDatei)
#include "tst_CalDatei.moc"
