#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_path;
}

QString ProgramFolder::init(const QString &overrideDir)
{
    QString dir = overrideDir;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("QUIRA8_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/quira8");
    QDir d;
    d.mkpath(dir);
    g_path = QDir(dir).absolutePath();
    d.mkpath(g_path + QStringLiteral("/mes"));
    d.mkpath(g_path + QStringLiteral("/cal"));
    return g_path;
}

QString ProgramFolder::path()
{
    if (g_path.isEmpty())
        init();
    return g_path;
}

QString ProgramFolder::file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString ProgramFolder::dataPath()
{
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString installed = QDir(appDir).absoluteFilePath(QStringLiteral("../share/quira8"));
    if (QDir(installed).exists())
        return QDir(installed).absolutePath();
    return appDir;
}
