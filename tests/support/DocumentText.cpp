#include "DocumentText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}
} // namespace

QString DocumentText::pdfToolMissing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return QStringLiteral("pdftotext is missing: install poppler-utils (scripts/deps.sh)");
    return QString();
}

QString DocumentText::odtToolMissing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        return QStringLiteral("unzip is missing: install unzip (scripts/deps.sh)");
    return QString();
}

QStringList DocumentText::pdfPages(const QString &path)
{
    const QByteArray out =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (out.isEmpty())
        return {};
    // Every page ends in a form feed.
    QStringList pages = QString::fromUtf8(out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList DocumentText::pdfPageSizes(const QString &path)
{
    const QString info = QString::fromUtf8(
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("1000"), path}));
    // "Page    2 size: 841.89 x 595.276 pts (A4)"
    static const QRegularExpression re(
        QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption);
    QStringList sizes;
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QString::number(qRound(m.captured(1).toDouble())) + QLatin1Char('x') +
                     QString::number(qRound(m.captured(2).toDouble())));
    }
    return sizes;
}

QString DocumentText::odtContent(const QString &path)
{
    return QString::fromUtf8(
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("content.xml")}));
}

QStringList DocumentText::odtParagraphs(const QString &path)
{
    QStringList paragraphs;
    QXmlStreamReader xml(odtContent(path));
    QString current;
    int depth = 0; // inside text:p or text:h
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.qualifiedName();
            if (name == QLatin1String("text:p") || name == QLatin1String("text:h")) {
                if (depth++ == 0)
                    current.clear();
            } else if (name == QLatin1String("text:s")) {
                const QString c = xml.attributes().value(QLatin1String("text:c")).toString();
                current += QString(c.isEmpty() ? 1 : c.toInt(), QLatin1Char(' '));
            } else if (name == QLatin1String("text:tab")) {
                current += QLatin1Char('\t');
            } else if (name == QLatin1String("text:line-break")) {
                current += QLatin1Char('\n');
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.qualifiedName();
            if ((name == QLatin1String("text:p") || name == QLatin1String("text:h")) &&
                --depth == 0)
                paragraphs.append(current);
        } else if (xml.isCharacters() && depth > 0) {
            current += xml.text();
        }
    }
    return paragraphs;
}
