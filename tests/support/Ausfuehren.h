#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a helper tool (pdftotext, pdftoppm) and returns what it printed; "<failed>" when it
// did not run through, so a comparison shows the failure instead of empty text.
inline QByteArray ausfuehren(const QString &programm, const QStringList &args)
{
    QProcess p;
    p.start(programm, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QByteArray("<failed>");
    return p.readAllStandardOutput();
}
