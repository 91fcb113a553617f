/*
 * Checks that installing the German Qt catalogue makes Qt's own texts and the default locale
 * German, and that a missing catalogue leaves English in place with a warning.
 * missingCatalogueKeepsEnglish must run before germanThroughout, because Qt Test runs slots in
 * declaration order and an installed catalogue would change the English title.
 */
#include "Uebersetzung.h"

#include <QApplication>
#include <QColorDialog>
#include <QLocale>
#include <QTest>

// Qt's own texts in German whatever the desktop's language.
class tst_Uebersetzung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void missingCatalogueKeepsEnglish();
    void germanThroughout();
};

void tst_Uebersetzung::initTestCase()
{
    // As on an English desktop.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_Uebersetzung::missingCatalogueKeepsEnglish()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qtbase_de fehlt")));
    // A folder without the catalogue makes installieren return false.
    QVERIFY(!Uebersetzung::installieren(QStringLiteral("/nonexistent")));
    QColorDialog dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Color"));
}

void tst_Uebersetzung::germanThroughout()
{
    QVERIFY2(Uebersetzung::installieren(),
             qPrintable(QStringLiteral("qtbase_de.qm not in %1 (scripts/deps.sh installs "
                                       "qt6-translations-l10n)")
                            .arg(Uebersetzung::katalogOrdner())));
    QColorDialog dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Farbauswahl"));
    QCOMPARE(QLocale().language(), QLocale::German);
    QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}

QTEST_MAIN(tst_Uebersetzung)
#include "tst_Uebersetzung.moc"
