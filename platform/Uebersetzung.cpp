#include "Uebersetzung.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString Uebersetzung::katalogOrdner()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool Uebersetzung::installieren(const QString &ordner)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    QLocale::setDefault(deutsch);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    auto *qtbase = new QTranslator(app);
    if (!qtbase->load(deutsch, QStringLiteral("qtbase"), QStringLiteral("_"), ordner)) {
        delete qtbase;
        qWarning("Qt-Übersetzung qtbase_de fehlt in %s (Paket qt6-translations-l10n); "
                 "Qts Schaltflächen und Dialoge bleiben englisch.",
                 qPrintable(ordner));
        return false;
    }
    QCoreApplication::installTranslator(qtbase);
    return true;
}
