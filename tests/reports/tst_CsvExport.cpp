#include "CsvExport.h"
#include "Exportinhalt.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QBuffer>
#include <QTest>

namespace {

// A series evaluated as "&Öffnen" would, without windows.
struct Reihe {
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe{z, shell, dialoge, clipboard, nullptr};

    void auswerten(const QString &text)
    {
        reihe.Reset_Statistic();
        z.Datenpuffer = text;
        reihe.Auswerten();
    }
    QByteArray csv()
    {
        QByteArray bytes;
        QBuffer puffer(&bytes);
        puffer.open(QIODevice::WriteOnly);
        if (!CsvExport::schreiben(&puffer, Exportinhalt::aus(z)))
            return QByteArray("<failed>");
        return bytes;
    }
};

// Reads a table back as a spreadsheet does: RFC 4180 quoting, rows ending at CR LF.
QList<QStringList> lesen(const QString &text)
{
    QList<QStringList> zeilen;
    QStringList zeile;
    QString feld;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                feld += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                feld += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u';') {
            zeile.append(feld);
            feld.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            zeile.append(feld);
            zeilen.append(zeile);
            zeile.clear();
            feld.clear();
            ++i;
        } else {
            feld += c;
        }
    }
    return zeilen;
}

} // namespace

class tst_CsvExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smallSeriesReadsBackFieldByField();
    void feld_data();
    void feld();
    void refusedWriteIsReported();
};

void tst_CsvExport::smallSeriesReadsBackFieldByField()
{
    Reihe r;
    r.z.txtEingabe1 = QStringLiteral("Müller; Söhne \"Lack\"");
    r.z.txtEingabe2 = QStringLiteral("Zeile 1\nZeile 2");
    r.z.txtEingabe3 = QStringLiteral("L-7");
    r.z.txtTolmin = QStringLiteral("10.5");
    r.z.txtTolmax = QStringLiteral("20");
    r.z.Formular_Texteingabe();
    r.auswerten(
        QStringLiteral("1: 10.0 µm FE\r\n2: 25.5 µm NFE\r\n3: 12.25 µm\r\n4: 15 µm FE\r\n"));

    const QByteArray bytes = r.csv();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Every line ends in CR LF; no lone LF except the one quoted inside the title.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n') - 1);
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QStringList> t = lesen(QString::fromUtf8(bytes.mid(3)));

    const QList<QStringList> erwartet = {
        {"Kunde", "Müller; Söhne \"Lack\"", ""},
        {"Titel", "Zeile 1\nZeile 2", ""},
        {"Los-Nr.", "L-7", ""},
        {"Prüfer", "", ""},
        {"Datum", r.z.txtEingabe5, ""},
        {"Firma", "", ""},
        {"Min.Toleranz", "10,5", "µm"},
        {"Max.Toleranz", "20", "µm"},
        {"Anzahl", "4", ""},
        {"Minimum", "10,00", "µm"},
        {"Maximum", "25,50", "µm"},
        {"Mittelwert", r.z.MittelText, "µm"},
        {"Standardabweichung", r.z.StdAbwText, "µm"},
        {""},
        {"Nr", "Wert", "Einheit", "Substrat", "Toleranz"},
        {"1", "10,0", "µm", "FE", "<"},
        {"2", "25,5", "µm", "NFE", ">"},
        {"3", "12,3", "µm", "", ""},
        {"4", "15,0", "µm", "FE", ""},
    };
    QCOMPARE(t, erwartet);
    // The same numbers as the value list and the statistics window show.
    QCOMPARE(r.z.stat1Mess.at(2), QStringLiteral("3: 12,3 µm"));
    QVERIFY(r.z.zeige_stat.contains(QStringLiteral("Mean:    ") + r.z.MittelText));
    QVERIFY(!r.z.MittelText.isEmpty());
}

void tst_CsvExport::feld_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("feld");
    QTest::newRow("plain") << "Lack 2"
                           << "Lack 2";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("semicolon") << "a;b"
                               << "\"a;b\"";
    QTest::newRow("quote") << "12\" Rohr"
                           << "\"12\"\" Rohr\"";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "\"a\r\nb\"";
    QTest::newRow("LF") << "a\nb"
                        << "\"a\nb\"";
    QTest::newRow("comma stays bare") << "12,5"
                                      << "12,5";
}

void tst_CsvExport::feld()
{
    QFETCH(QString, text);
    QFETCH(QString, feld);
    QCOMPARE(CsvExport::feld(text), feld);
}

void tst_CsvExport::refusedWriteIsReported()
{
    Reihe r;
    r.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    QBuffer nurLesen;
    nurLesen.open(QIODevice::ReadOnly);
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!CsvExport::schreiben(&nurLesen, Exportinhalt::aus(r.z)));
}

QTEST_GUILESS_MAIN(tst_CsvExport)
#include "tst_CsvExport.moc"
