/*
 * Checks Kommandozeilenbericht::erstellen, which takes the path of a .mes file and returns an exit
 * code, the report text and a list of messages. One test compares the complete report of a
 * fixture, lines ending in plain \n. A data-driven test covers a missing file, a folder, a device
 * and a file with only one value; each of these must produce exactly one message.
 */
#include "Kommandozeilenbericht.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
QString fixture(const QString &name)
{
    // Fixtures live in the folder named by the build macro QUIRA_SERIES_FIXTURES.
    return QStringLiteral(QUIRA_SERIES_FIXTURES "/") + name;
}
} // namespace

class tst_Kommandozeilenbericht : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportOfFixture();
    void messagesAndFailures_data();
    void messagesAndFailures();
};

void tst_Kommandozeilenbericht::reportOfFixture()
{
    TestHome home;
    const auto e = Kommandozeilenbericht::erstellen(fixture(QStringLiteral("kopf_aus_dialog.mes")));
    QCOMPARE(e.exitCode, 0);
    QVERIFY(e.meldungen.isEmpty());
    // Worked figures: the values 10, 25.5 and 8 give a mean of 14.5. The sample deviation is
    // sqrt((20.25 + 121 + 42.25) / 2) = 9.58. Against 10.5 and 20, the value 25.5 gets > and both
    // 10 and 8 get <. The tolerance lines keep the dot as it appears in the header.
    QCOMPARE(e.text, QStringLiteral("Kunde  :Müller GmbH\nTitel  :Lack\nLos-Nr.:L-7\n"
                                    "Prüfer :Jürgen\nDatum  :01.02.2026\nFirma  :Holvan\n"
                                    "Min.Toleranz:10.5\nMax.Toleranz:20\n\n\n\n"
                                    "No:        3\nMin:       8,00 µm\nMax:      25,50 µm\n"
                                    "Mean:    14,50 µm\nStd.Dev:9,58 µm\nTol.<:  10.5 µm\n"
                                    "Tol.>:  20 µm\n\n"
                                    "1: 10,0 µm  FE     <\n2: 25,5 µm  FE     >\n"
                                    "3: 8,0 µm     <\n\n\n"));
}

void tst_Kommandozeilenbericht::messagesAndFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("missing file") << "fehlt.mes" << 1 << "kann nicht geöffnet werden";
    QTest::newRow("directory") << "." << 1 << "kann nicht geöffnet werden";
    QTest::newRow("one value") << "einer.mes" << 0 << "Die Einlesedaten sind ungültig!";
    QTest::newRow("device") << "/dev/zero" << 1 << "keine gewöhnliche Datei";
}

void tst_Kommandozeilenbericht::messagesAndFailures()
{
    QFETCH(QString, path);
    QFETCH(int, exitCode);
    QFETCH(QString, meldung);
    TestHome home;
    {
        // Written for every row but read only by the one value row. The byte \xb5 is the
        // single-byte µ the files use.
        QFile f(home.file(QStringLiteral("einer.mes")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1: 5 \xb5m\r\n");
    }
    const auto e =
        Kommandozeilenbericht::erstellen(QDir::isAbsolutePath(path) ? path : home.file(path));
    QCOMPARE(e.exitCode, exitCode);
    QCOMPARE(e.meldungen.size(), 1);
    QVERIFY2(e.meldungen.first().contains(meldung), qPrintable(e.meldungen.first()));
    // A single value gives exit code 0 and still produces a report holding that value, but no
    // statistics block.
    if (exitCode == 0)
        QVERIFY(e.text.endsWith(QStringLiteral("\n\n\n1: 5,0 µm\n\n\n")));
}

QTEST_GUILESS_MAIN(tst_Kommandozeilenbericht)
#include "tst_Kommandozeilenbericht.moc"
