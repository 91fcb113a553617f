#pragma once

#include <QRegularExpression>
#include <QString>

// What gives away a text the program shows or prints as not its own: English words and the
// phrases of Qt and of the database systems. Empty when there is none (the text may be
// German throughout); else the first such word, for the failure message.
inline QString englischImText(const QString &text)
{
    static const QRegularExpression englisch(
        QStringLiteral("\\b(the|database|error|failed|unable|cannot|could not|connection|"
                       "disk|full|locked|readonly|read-only|malformed|attempt|terminating|"
                       "FATAL|WARNING|ERROR|PANIC|QSql\\w*|QPSQL|QSQLITE|SQLite error|"
                       "still in use|statement|query|driver)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return englisch.match(text).captured(0);
}
