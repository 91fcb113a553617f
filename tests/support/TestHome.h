#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary program folder for one test.
class TestHome {
public:
    TestHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // A file's bytes; "<missing>" when it cannot be read, so a comparison says why.
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_dir;
};
