#include "HeadlessDialogService.h"
#include "MemoryClipboard.h"
#include "MesDatei.h"
#include "Messreihe.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "Reihendaten.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QFile>
#include <QtTest>

namespace {
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(QUIRA_SERIES_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_Reihendaten : public QObject {
    Q_OBJECT
    TestHome m_home;
private Q_SLOTS:
    void initTestCase() { ProgramFolder::init(m_home.path()); }
    void ausMes_data();
    void ausMes();
    void ausZustandWieSpeichern();
    void ausEintraegen();
    void messdatum_data();
    void messdatum();
};

void tst_Reihendaten::ausMes_data()
{
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("kunde");
    QTest::addColumn<QString>("tolmin");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<bool>("mm");
    QTest::newRow("Kopf aus dem Dialog") << "kopf_aus_dialog.mes" << QStringLiteral("Müller GmbH")
                                         << "10.5" << QStringLiteral("µm") << false;
    QTest::newRow("unit_mm") << "einheit_mm.mes" << QString() << QString() << "mm" << true;
    QTest::newRow("nur Messwerte")
        << "nur_messwerte.mes" << QString() << QString() << QStringLiteral("µm") << false;
}

void tst_Reihendaten::ausMes()
{
    QFETCH(QString, datei);
    QFETCH(QString, kunde);
    QFETCH(QString, tolmin);
    QFETCH(QString, einheit);
    QFETCH(bool, mm);
    const QByteArray mes = fixture(datei);
    QVERIFY(!mes.isEmpty());
    const Reihendaten d = Reihendaten::ausMes(mes);
    QCOMPARE(d.mes, mes);
    QCOMPARE(d.felder[0], kunde);
    QCOMPARE(d.tolmin, tolmin);
    QCOMPARE(d.einheit, einheit);
    QCOMPARE(d.einheitMM, mm);

    // The same figures as opening the file in the program.
    TestHome home;
    const QString pfad = home.file(datei);
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(mes);
    f.close();
    Programmzustand z;
    RecordingShell shell;
    HeadlessDialogService dialoge;
    MemoryClipboard clip;
    Messreihe reihe(z, shell, dialoge, clip, nullptr);
    QVERIFY(reihe.oeffnen(pfad));
    QCOMPARE(d.anzahl, z.StatAnzahl);
    QVERIFY(d.anzahl > 0);
    QCOMPARE(d.minText, z.MinText);
    QCOMPARE(d.maxText, z.MaxText);
    if (z.StatAnzahl > 1)
        QCOMPARE(d.mittelText, z.MittelText);
    QCOMPARE(d.minimum, z.StatMin);
    QCOMPARE(d.maximum, z.StatMax);
}

void tst_Reihendaten::ausZustandWieSpeichern()
{
    TestHome home;
    const QString quelle = home.file(QStringLiteral("a.mes"));
    QFile f(quelle);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fixture(QStringLiteral("kopf_aus_dialog.mes")));
    f.close();
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clip;
    Messreihe reihe(z, shell, dialoge, clip, nullptr);
    QVERIFY(reihe.oeffnen(quelle));
    // A value deleted from the list: the numbering closes up as a save writes it.
    z.stat1Mess[1] = QStringLiteral("DEL");
    const QStringList liste = z.stat1Mess;
    const QString puffer = z.Datenpuffer;
    const Reihendaten d = Reihendaten::ausZustand(z);
    QCOMPARE(z.stat1Mess, liste);
    QCOMPARE(z.Datenpuffer, puffer);

    dialoge.files.enqueue(home.file(QStringLiteral("b.mes")));
    QVERIFY(reihe.mnuSpeichern_Click());
    QCOMPARE(d.mes, TestHome::readFile(home.file(QStringLiteral("b.mes"))));
    QCOMPARE(d.anzahl, z.StatAnzahl);
}

void tst_Reihendaten::ausEintraegen()
{
    const Reihendaten d = Reihendaten::ausEintraegen(
        QStringLiteral("Kunde  :K\r\nTitel  :\r\nLos-Nr.:\r\nPrüfer :\r\nDatum  :\r\nFirma  :\r\n"
                       "Min.Toleranz:\r\nMax.Toleranz:\r\n"),
        true,
        {QStringLiteral("1: 2,5 mm"), QStringLiteral("2: 3,5 mm"), QStringLiteral("3: 4,5 mm")});
    QCOMPARE(d.anzahl, 3);
    QCOMPARE(d.felder[0], QStringLiteral("K"));
    QVERIFY(d.einheitMM);
    QCOMPARE(d.einheit, QStringLiteral("mm"));
    QCOMPARE(d.mittelText, QStringLiteral("3,50"));
    QVERIFY(d.mes.startsWith("unit_mm\r\n\r\nKunde  :K\r\n"));
    QVERIFY(d.mes.contains("\r\n1: 2,5 mm\r\n2: 3,5 mm\r\n3: 4,5 mm\r\n"));
}

void tst_Reihendaten::messdatum_data()
{
    const int jahr = QDate::currentDate().year();
    const QString naechstes = QString::number(jahr + 1).right(2);
    const QString uebernaechstes = QString::number(jahr + 2).right(2);
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("iso");
    QTest::newRow("dd.MM.yyyy") << "01.02.2026"
                                << "2026-02-01";
    QTest::newRow("dd.MM.yy") << "03.04.25"
                              << "2025-04-03";
    QTest::newRow("einstellig") << "1.2.2019"
                                << "2019-02-01";
    QTest::newRow("Blanks um") << " 01.02.2026  "
                               << "2026-02-01";
    QTest::newRow("yy im nächsten Jahr")
        << QStringLiteral("01.01.") + naechstes << QStringLiteral("%1-01-01").arg(jahr + 1);
    QTest::newRow("yy weiter voraus: voriges Jahrhundert")
        << QStringLiteral("01.01.") + uebernaechstes
        << QStringLiteral("%1-01-01").arg(jahr + 2 - 100);
    QTest::newRow("kein Tag") << "31.02.2024"
                              << "";
    QTest::newRow("ISO") << "2024-02-01"
                         << "";
    QTest::newRow("amerikanisch") << "02/01/2024"
                                  << "";
    QTest::newRow("Text") << "heute"
                          << "";
    QTest::newRow("mit Uhrzeit") << "01.02.2026 10:00"
                                 << "";
    QTest::newRow("leer") << ""
                          << "";
}

void tst_Reihendaten::messdatum()
{
    QFETCH(QString, datum);
    QFETCH(QString, iso);
    QCOMPARE(Reihendaten::messdatumAus(datum), iso);
    // Taken from the header of the file.
    const QByteArray mes =
        Win1252::encode(QStringLiteral("Kunde  :K\r\nTitel  :T\r\nLos-Nr.:L\r\nPrüfer :P\r\n"
                                       "Datum  :%1\r\nFirma  :F\r\nMin.Toleranz:\r\n"
                                       "Max.Toleranz:\r\n\r\n\r\n1: 1,5 µm  FE\r\n"
                                       "2: 2,5 µm  FE\r\n\r\n")
                            .arg(datum.left(20)));
    QCOMPARE(Reihendaten::ausMes(mes).messdatum, iso);
}

QTEST_GUILESS_MAIN(tst_Reihendaten)
#include "tst_Reihendaten.moc"
