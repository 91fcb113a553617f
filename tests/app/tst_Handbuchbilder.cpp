#include "Handbuchbilder.h"
#include "ProgramFolder.h"
#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The manual's pictures come from the program's own windows. With QUIRA_HANDBUCH_BILDER set
// to the manual's picture folder (the target handbuch-bilder does that) they are written
// there; otherwise into a folder of the test's own.
class tst_Handbuchbilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPictureMade();
};

void tst_Handbuchbilder::everyPictureMade()
{
    TestHome home;
    QTemporaryDir eigener;
    QString ordner = qEnvironmentVariable("QUIRA_HANDBUCH_BILDER");
    if (ordner.isEmpty())
        ordner = eigener.path();
    const QStringList dateien = Handbuchbilder::erzeugen(ordner);
    QCOMPARE(dateien.size(), Handbuchbilder::namen().size());
    for (const QString &name : Handbuchbilder::namen()) {
        const QImage bild(QDir(ordner).filePath(name));
        QVERIFY2(!bild.isNull(), qPrintable(name));
        QVERIFY2(bild.width() >= 150 && bild.height() >= 100, qPrintable(name));
        // Modest in size, for the resources.
        QVERIFY2(QFileInfo(QDir(ordner).filePath(name)).size() < 200 * 1024, qPrintable(name));
        // A window, not an empty area: more than a handful of colours.
        QSet<QRgb> farben;
        for (int y = 0; y < bild.height() && farben.size() < 20; y += 3)
            for (int x = 0; x < bild.width(); x += 3)
                farben.insert(bild.pixel(x, y));
        QVERIFY2(farben.size() >= 20, qPrintable(name));
    }
    // The user's program folder is left as it was.
    QCOMPARE(ProgramFolder::path(), home.path());
}

QTEST_MAIN(tst_Handbuchbilder)
#include "tst_Handbuchbilder.moc"
