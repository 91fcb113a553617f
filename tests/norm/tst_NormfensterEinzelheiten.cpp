/*
 * Tests of Normfenster's input checks and of what it lists beside the verdict. inputsOutOfRange
 * sets each field out of range for one standard, checks that the verdict is withheld and that only
 * that field is marked with the reason, then corrects the field and expects a verdict.
 * spotsAndAreasNamed checks the SSPC-PA 2 table of spots and areas, including an incomplete last
 * area. readingsNamed checks the list of reading numbers that each ISO 19840 and IMO PSPC limit
 * names.
 */
#include "NormfensterUmgebung.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QTest>

// The window's inputs out of range, and what it names beside the verdict: every spot and
// area of SSPC-PA 2, the readings each limit of ISO 19840 and IMO PSPC names.
class tst_NormfensterEinzelheiten : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputsOutOfRange_data();
    void inputsOutOfRange();
    void spotsAndAreasNamed();
    void readingsNamed_data();
    void readingsNamed();
};

// Inputs out of range give no verdict: the field is marked and says why; a valid input
// clears the mark.
void tst_NormfensterEinzelheiten::inputsOutOfRange_data()
{
    QTest::addColumn<int>("norm");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("flaeche");
    QTest::addColumn<int>("flaecheEinheit");
    QTest::addColumn<QString>("feld"); // the marked field
    QTest::addColumn<QString>("grund");
    QTest::newRow("NDFT 0") << 0 << "0"
                            << ""
                            << "" << 0 << "soll"
                            << "Die Sollschichtdicke (NDFT) muss größer als 0 sein.";
    QTest::newRow("NDFT no number") << 1 << "zwölf"
                                    << ""
                                    << "" << 0 << "soll"
                                    << "Die Sollschichtdicke (NDFT) muss größer als 0 sein.";
    // A 1 followed by 400 zeros does not fit a double, so it is rejected like a value of 0; under
    // SSPC-PA 2 the field is named the minimum thickness.
    QTest::newRow("minimum beyond any number") << 2 << "1" + QString(400, QLatin1Char('0')) << ""
                                               << "" << 0 << "soll"
                                               << "Die Mindestschichtdicke muss größer als 0 sein.";
    QTest::newRow("maximum 0") << 0 << "100"
                               << "0"
                               << "" << 0 << "max"
                               << "Die Höchstschichtdicke muss größer als 0 sein.";
    QTest::newRow("maximum no number") << 1 << "100"
                                       << "viel"
                                       << "" << 0 << "max"
                                       << "Die Höchstschichtdicke muss größer als 0 sein.";
    // The inputs as entered, with all their decimals.
    QTest::newRow("maximum below NDFT")
        << 1 << "100"
        << "99,995"
        << "" << 0 << "max"
        << "Die Höchstschichtdicke (99,995 µm) ist kleiner als die NDFT (100,0 µm).";
    QTest::newRow("maximum below minimum")
        << 2 << "100"
        << "50"
        << "" << 0 << "max"
        << "Die Höchstschichtdicke (50,00 µm) ist kleiner als die Mindestschichtdicke (100,0 µm).";
    // The upper area limit is the same in both units: 10 000 000 m² is given as 107 639 104 ft².
    const QString flaeche = QStringLiteral("Die Prüffläche muss größer als 0 und höchstens "
                                           "10 000 000 m² (107 639 104 ft²) sein.");
    QTest::newRow("area 0") << 0 << "100"
                            << ""
                            << "0" << 0 << "flaeche" << flaeche;
    // Under SSPC-PA 2 an area of 1e23 is out of range as well.
    QTest::newRow("area 1e23") << 2 << "100"
                               << ""
                               << "1" + QString(23, QLatin1Char('0')) << 0 << "flaeche" << flaeche;
    QTest::newRow("area beyond 10 000 000 m2") << 0 << "100"
                                               << ""
                                               << "10000000,01" << 0 << "flaeche" << flaeche;
    // 107639105 ft² is one square foot over the limit shown in the message.
    QTest::newRow("area beyond in ft2") << 2 << "100"
                                        << ""
                                        << "107639105" << 1 << "flaeche" << flaeche;
    QTest::newRow("area no number") << 2 << "100"
                                    << ""
                                    << "groß" << 0 << "flaeche" << flaeche;
}

void tst_NormfensterEinzelheiten::inputsOutOfRange()
{
    QFETCH(int, norm);
    QFETCH(QString, soll);
    QFETCH(QString, max);
    QFETCH(QString, flaeche);
    QFETCH(int, flaecheEinheit);
    QFETCH(QString, feld);
    QFETCH(QString, grund);
    Umgebung u;
    u.fenster.show();
    // Fifteen readings of 150 are enough for every standard, so the only reason for no verdict is
    // the bad input.
    QStringList zeilen(15, QStringLiteral("150.0 µm"));
    u.werte(zeilen);
    u.fenster.cboNorm->setCurrentIndex(norm);
    u.fenster.txtSoll->setText(soll);
    u.fenster.txtMax->setText(max);
    u.fenster.txtFlaeche->setText(flaeche);
    u.fenster.cboFlaecheEinheit->setCurrentIndex(flaecheEinheit);
    u.fenster.aktualisieren();
    QVERIFY(!u.fenster.ergebnis().bewertet);
    QVERIFY2(u.fenster.lblErgebnis->text().endsWith(QStringLiteral(": ") + grund),
             qPrintable(u.fenster.lblErgebnis->text()));
    // For each field, the error property and the red Base colour must be set exactly when it is
    // the one named in the data row.
    const QMap<QString, QLineEdit *> felder{{QStringLiteral("soll"), u.fenster.txtSoll},
                                            {QStringLiteral("max"), u.fenster.txtMax},
                                            {QStringLiteral("flaeche"), u.fenster.txtFlaeche}};
    for (auto it = felder.cbegin(); it != felder.cend(); ++it) {
        QCOMPARE(it.value()->property("eingabefehler").toBool(), it.key() == feld);
        QCOMPARE(it.value()->palette().color(QPalette::Base) == QColor(255, 208, 208),
                 it.key() == feld);
    }
    // The field's tooltip repeats the reason given in the verdict.
    QCOMPARE(felder.value(feld)->toolTip(), grund);
    if (QTest::currentDataTag() == QByteArray("maximum below NDFT"))
        speichern(u.fenster, QStringLiteral("Normfenster_eingabefehler.png"));

    // Put right, the mark goes and the verdict comes.
    felder.value(feld)->setText(feld == QLatin1String("max")    ? QStringLiteral("200")
                                : feld == QLatin1String("soll") ? QStringLiteral("100")
                                                                : QStringLiteral("20"));
    u.fenster.aktualisieren();
    QVERIFY2(u.fenster.ergebnis().bewertet, qPrintable(u.fenster.lblErgebnis->text()));
    QVERIFY(!felder.value(feld)->property("eingabefehler").toBool());
    QVERIFY(felder.value(feld)->palette().color(QPalette::Base) != QColor(255, 208, 208));
}

// Every spot and area of SSPC-PA 2 in the table, a failing spot of the incomplete last area
// too, though only complete areas make the verdict.
void tst_NormfensterEinzelheiten::spotsAndAreasNamed()
{
    Umgebung u;
    u.fenster.show();
    QStringList zeilen(18, QStringLiteral("110.0 µm"));
    // Eighteen readings of 110 are six spots; the three readings of 50 form spot 7.
    zeilen << QStringLiteral("50.0 µm") << QStringLiteral("50.0 µm") << QStringLiteral("50.0 µm");
    u.werte(zeilen);
    u.fenster.cboNorm->setCurrentIndex(2);
    u.fenster.txtSoll->setText(QStringLiteral("100"));
    u.fenster.txtMax->setText(QStringLiteral("200"));
    u.fenster.aktualisieren();
    QVERIFY(u.fenster.ergebnis().erfuellt);
    QTableWidget *t = u.fenster.tblPunkte;
    QVERIFY(!t->isHidden());
    // Seven spots of three: spots 1–5 make area 1, spots 6–7 the incomplete area 2, so the table
    // has 7 spot rows and 2 area rows.
    QCOMPARE(t->rowCount(), 9);
    const auto zeile = [t](int r) {
        QStringList z;
        for (int c = 0; c < t->columnCount(); ++c)
            z << t->item(r, c)->text();
        return z;
    };
    // Spot limits are 80 % of the minimum 100 and 120 % of the maximum 200, which gives 80 to 240.
    QCOMPARE(zeile(0), (QStringList{"Messpunkt 1", "Messwerte 1–3", "110,0 µm", "80,00 … 240,0 µm",
                                    "erfüllt"}));
    QCOMPARE(zeile(5), (QStringList{"Fläche 1", "Messpunkte 1–5", "110,0 µm", "100,0 … 200,0 µm",
                                    "erfüllt"}));
    QCOMPARE(zeile(7), (QStringList{"Messpunkt 7", "Messwerte 19–21", "50,00 µm",
                                    "80,00 … 240,0 µm", "nicht erfüllt"}));
    // Area 2 averages (3 × 110 + 3 × 50) / 6 = 80 but is not judged, and is shown in grey; the
    // verdict uses complete areas only, which is why it passes.
    QCOMPARE(zeile(8), (QStringList{"Fläche 2 (unvollständig)", "Messpunkte 6–7", "80,00 µm",
                                    "100,0 … 200,0 µm", "nicht bewertet"}));
    QCOMPARE(t->item(5, 4)->foreground().color(), QColor(0, 128, 0));
    QCOMPARE(t->item(7, 4)->foreground().color(), QColor(192, 0, 0));
    QCOMPARE(t->item(8, 4)->foreground().color(), QColor(110, 110, 110));
    QVERIFY2(u.fenster.lblWarnungen->text().contains(
                 QStringLiteral("Messpunkt 7 der unvollständigen letzten Fläche liegt außerhalb "
                                "der Grenzen der Messpunkte")),
             qPrintable(u.fenster.lblWarnungen->text()));
    QVERIFY(u.fenster.lblEinzelne->isHidden());
    speichern(u.fenster, QStringLiteral("Normfenster_messpunkte.png"));

    // ISO 19840 has no spots.
    u.fenster.cboNorm->setCurrentIndex(0);
    QTRY_COMPARE(u.fenster.ergebnis().eingaben.norm, Normbewertung::Norm::Iso19840);
    QVERIFY(t->isHidden());
}

// The readings each limit names, by their numbers in the value list.
void tst_NormfensterEinzelheiten::readingsNamed_data()
{
    QTest::addColumn<int>("norm");
    QTest::addColumn<QStringList>("zeilen");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("text");
    // With NDFT 100: 79,9 and 75 (readings 2 and 7) are below 80; 80 and 99,9 (3 and 4) lie in the
    // band, while 100 does not; 300,1 (6) is above 300.
    QTest::newRow("iso") << 0 << QStringList{"110.0 µm", "79.9 µm",  "80.0 µm", "99.9 µm",
                                             "100.0 µm", "300.1 µm", "75.0 µm"}
                         << ""
                         << "Messwerte unter 80 % NDFT (< 80,00 µm): 2, 7\n"
                            "Messwerte von 80 % bis unter 100 % NDFT: 3, 4\n"
                            "Messwerte über 3 × NDFT (> 300,0 µm): 6";
    // With a maximum of 250 it replaces 3 × NDFT; 250,0 equals the limit, so only reading 3 is
    // above it.
    QTest::newRow("iso with max") << 0 << QStringList{"110.0 µm", "250.0 µm", "250.1 µm"} << "250"
                                  << "Messwerte unter 80 % NDFT (< 80,00 µm): keine\n"
                                     "Messwerte von 80 % bis unter 100 % NDFT: keine\n"
                                     "Messwerte über max. DFT (> 250,0 µm): 3";
    // Readings 2 to 6 are below 100 and are shown as the range 2–6; 90,0 is not below 90, so the
    // second limit names only 4–6.
    QTest::newRow("imo") << 1 << QStringList{"100.0 µm", "99.9 µm", "90.0 µm", "89.9 µm",
                                             "89.0 µm",  "88.0 µm", "120 µm"}
                         << ""
                         << "Messwerte unter NDFT (< 100,0 µm): 2–6\n"
                            "Messwerte unter 90 % NDFT (< 90,00 µm): 4–6";
    // 150,0 equals the manufacturer's maximum and does not count; only 150,1, reading 3, is above
    // it.
    QTest::newRow("imo with max") << 1 << QStringList{"100.0 µm", "150.0 µm", "150.1 µm"} << "150"
                                  << "Messwerte unter NDFT (< 100,0 µm): keine\n"
                                     "Messwerte unter 90 % NDFT (< 90,00 µm): keine\n"
                                     "Messwerte über der Höchstschichtdicke (> 150,0 µm): 3";
}

void tst_NormfensterEinzelheiten::readingsNamed()
{
    QFETCH(int, norm);
    QFETCH(QStringList, zeilen);
    QFETCH(QString, max);
    QFETCH(QString, text);
    Umgebung u;
    u.fenster.show();
    // NDFT is proposed from tolerance 100; whatever max holds, an empty value included, decides
    // which upper limit the list names.
    u.werte(zeilen, QStringLiteral("100"));
    u.fenster.cboNorm->setCurrentIndex(norm);
    u.fenster.txtMax->setText(max);
    u.fenster.aktualisieren();
    QVERIFY2(u.fenster.ergebnis().bewertet, qPrintable(u.fenster.lblErgebnis->text()));
    QVERIFY(!u.fenster.lblEinzelne->isHidden());
    QCOMPARE(u.fenster.lblEinzelne->text(), text);
    QVERIFY(u.fenster.tblPunkte->isHidden());
}

QTEST_MAIN(tst_NormfensterEinzelheiten)
#include "tst_NormfensterEinzelheiten.moc"
