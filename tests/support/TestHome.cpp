#include "TestHome.h"

#include "ProgramFolder.h"

#include <QFile>

TestHome::TestHome()
{
    ProgramFolder::init(m_dir.path());
}

QByteArray TestHome::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
