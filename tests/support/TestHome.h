#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary program folder for one test.
class TestHome {
public:
    TestHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
