#pragma once

#include <QString>
#include <QStringList>

// Reads back what the program wrote: the text of a PDF (pdftotext, poppler-utils) and of an
// OpenDocument text (content.xml through unzip).
class DocumentText {
public:
    // Empty when the tool is there; otherwise a message for QSKIP.
    static QString pdfToolMissing();
    static QString odtToolMissing();
    // The text of each page, laid out as on the page; empty on failure.
    static QStringList pdfPages(const QString &path);
    // The size of each page in whole points, "595x842" for A4 upright (pdfinfo).
    static QStringList pdfPageSizes(const QString &path);
    // content.xml of the document; empty on failure.
    static QString odtContent(const QString &path);
    // The paragraphs of the document as plain text, runs of blanks expanded.
    static QStringList odtParagraphs(const QString &path);
};
