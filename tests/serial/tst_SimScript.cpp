#include "SimScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_SimScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsRules()
    {
        SimScript script;
        QVERIFY2(script.parse(QStringLiteral(
                     "# the request protocol\n"
                     "on \"$lima0i$\\r\\n\" delay 300\n"
                     "   send \"HOLVAN\\r\\n\" \"  1:    12.5 µm  FE\\r\\n\"   # joined\n"
                     "        \"End\\r\\n\"\n"
                     "on \"G\" send \"\\x01\" then \"\\x01\" then \"\\x00\" repeat\n"
                     "on \"$lim10\\n\\r\" from 3 times 2 send \"\\r\\n\" withhold 4 cut * 1\n"
                     "   corrupt 5 0 late 6 250\n"
                     "on open send \"$s$\"\n"
                     "on trigger \"senden\" send \"x\"\n"
                     "on \"\\xB4\" hold send \"\\x06\"\n"
                     "on trigger send \"y\" hold \"weiter\"\n")),
                 qPrintable(script.errorString()));
        const QList<SimRule> r = script.rules();
        QCOMPARE(r.size(), 7);

        QCOMPARE(r[0].on, SimRule::On::Request);
        QCOMPARE(r[0].request, QByteArray("$lima0i$\r\n"));
        QCOMPARE(r[0].answers, QByteArrayList{"HOLVAN\r\n  1:    12.5 \xB5m  FE\r\nEnd\r\n"});
        QCOMPARE(r[0].delayMs, 300);
        QCOMPARE(r[0].count, 1);

        QCOMPARE(r[1].answers, (QByteArrayList{"\x01", "\x01", QByteArray(1, '\0')}));
        QCOMPARE(r[1].count, 0);

        QCOMPARE(r[2].first, 3);
        QCOMPARE(r[2].count, 2);
        QCOMPARE(r[2].faults.size(), 4);
        QCOMPARE(r[2].faults[0].kind, SimRule::FaultKind::Withhold);
        QCOMPARE(r[2].faults[0].occurrence, 4);
        QCOMPARE(r[2].faults[1].kind, SimRule::FaultKind::Cut);
        QCOMPARE(r[2].faults[1].occurrence, 0);
        QCOMPARE(r[2].faults[1].value, 1);
        QCOMPARE(r[2].faults[2].kind, SimRule::FaultKind::Corrupt);
        QCOMPARE(r[2].faults[3].kind, SimRule::FaultKind::Late);
        QCOMPARE(r[2].faults[3].value, 250);

        QCOMPARE(r[3].on, SimRule::On::Open);
        QCOMPARE(r[3].answers, QByteArrayList{"$s$"});
        QCOMPARE(r[4].on, SimRule::On::Trigger);
        QCOMPARE(r[4].trigger, QStringLiteral("senden"));
        QCOMPARE(r[5].request, QByteArray("\xB4"));
        QCOMPARE(r[5].holdUntil, std::optional<QString>(QString()));
        QCOMPARE(r[6].trigger, QString());
        QCOMPARE(r[6].holdUntil, std::optional<QString>(QStringLiteral("weiter")));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no on") << "send \"x\""
                               << "line 1: a rule begins with \"on\"";
        QTest::newRow("on nothing") << "on\n"
                                    << "line 1: \"on\" needs";
        QTest::newRow("empty request") << "on \"\" send \"x\""
                                       << "line 1: empty request";
        QTest::newRow("unknown word") << "on open\n  sned \"x\""
                                      << "line 2: unknown word \"sned\"";
        QTest::newRow("string not closed") << "on \"abc\n"
                                           << "line 1: string not closed";
        QTest::newRow("bad escape") << "on \"\\q\""
                                    << "line 1: unknown escape \\q";
        QTest::newRow("short hex") << "on \"\\x4\""
                                   << "line 1: \\x needs two hex digits";
        QTest::newRow("no Windows-1252 code") << "on open send \"Ω\""
                                              << "line 1: character Ω";
        QTest::newRow("delay without number") << "on open delay soon"
                                              << "line 1: number expected";
        QTest::newRow("negative") << "on open delay -5"
                                  << "line 1: number expected";
        QTest::newRow("occurrence 0") << "on open withhold 0"
                                      << "line 1: occurrences count";
        QTest::newRow("then first") << "on open then \"x\""
                                    << "line 1: \"then\" before";
        QTest::newRow("loose string") << "on open \"x\""
                                      << "line 1: string without";
        QTest::newRow("times 0") << "on open times 0"
                                 << "line 1: times needs";
    }
    void faults()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        SimScript script;
        QVERIFY(!script.parse(text));
        QVERIFY2(script.errorString().startsWith(error), qPrintable(script.errorString()));
        QVERIFY(script.rules().isEmpty());
    }

    // Every byte survives quoting and reading back; the transcript shows bytes this way.
    void quoteReadsBack()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        SimScript script;
        QVERIFY2(script.parse(QStringLiteral("on open send ") + SimScript::quote(all)),
                 qPrintable(script.errorString()));
        QCOMPARE(script.rules().value(0).answers.value(0), all);
        QCOMPARE(SimScript::quote("$lima1\n\r\xB5"), QStringLiteral("\"$lima1\\n\\r\\xB5\""));
    }

    // A file may be UTF-8 or Windows-1252; the bytes on the wire are Windows-1252 either way.
    void loadsEitherEncoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("UTF-8") << QByteArray("on open send \"12 \xC2\xB5m \xE2\x82\xAC\"\n");
        QTest::newRow("Windows-1252") << QByteArray("on open send \"12 \xB5m \x80\"\n");
    }
    void loadsEitherEncoding()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("answers.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        SimScript script;
        QVERIFY2(script.load(f.fileName()), qPrintable(script.errorString()));
        QCOMPARE(script.rules().value(0).answers, QByteArrayList{"12 \xB5m \x80"});
        QVERIFY(!script.load(dir.filePath(QStringLiteral("missing.txt"))));
        QVERIFY(script.errorString().contains(QStringLiteral("missing.txt")));
    }
};

QTEST_GUILESS_MAIN(tst_SimScript)
#include "tst_SimScript.moc"
