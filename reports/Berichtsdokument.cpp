#include "Berichtsdokument.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

Berichtsdokument::Berichtsdokument(const QString &ordner) : m_ordner(ordner) {}

void Berichtsdokument::schliessen()
{
    m_pfad.clear();
    m_texte.clear();
    m_groesse = -1;
}

bool Berichtsdokument::dateiWieGeschrieben() const
{
    const QFileInfo info(m_pfad);
    return info.exists() && info.size() == m_groesse && info.lastModified() == m_geschrieben;
}

QString Berichtsdokument::neuerPfad() const
{
    const QString stamm = QStringLiteral("Messdaten_") + QDateTime::currentDateTime().toString(
                                                             QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString pfad = QDir(m_ordner).filePath(stamm + QStringLiteral(".odt"));
    for (int n = 2; QFileInfo::exists(pfad); ++n)
        pfad = QDir(m_ordner).filePath(stamm + QLatin1Char('_') + QString::number(n) +
                                       QStringLiteral(".odt"));
    return pfad;
}

bool Berichtsdokument::anhaengen(const QString &text)
{
    m_fehler.clear();
    // A document changed or removed since it was written (edited and saved by the user) is
    // not overwritten: the text begins a new document.
    if (!m_pfad.isEmpty() && !dateiWieGeschrieben())
        schliessen();
    if (m_pfad.isEmpty()) {
        const QString pfad = neuerPfad();
        if (!QDir().mkpath(m_ordner)) {
            m_fehler = QStringLiteral("Das Dokument \"%1\" kann nicht geschrieben werden: Der "
                                      "Ordner \"%2\" kann nicht angelegt werden.")
                           .arg(QDir::toNativeSeparators(pfad), QDir::toNativeSeparators(m_ordner));
            return false;
        }
        if (!schreiben(pfad, {text}))
            return false;
        m_pfad = pfad;
        m_texte = QStringList{text};
    } else {
        if (!schreiben(m_pfad, m_texte + QStringList{text}))
            return false;
        m_texte.append(text);
    }
    const QFileInfo info(m_pfad);
    m_groesse = info.size();
    m_geschrieben = info.lastModified();
    return true;
}

bool Berichtsdokument::schreiben(const QString &pfad, const QStringList &texte)
{
    QTextDocument doc;
    const QFont fest = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QTextCharFormat format;
    // The family the desktop resolves its monospaced font to, so the word processor finds it.
    const QString familie = QFontInfo(fest).family();
    format.setFontFamilies({familie});
    // Qt's document writer before 6.5 writes the family only when it also finds the old
    // property.
    format.setProperty(QTextFormat::OldFontFamily, familie);
    format.setFontFixedPitch(true);
    format.setFontPointSize(11);
    QTextCursor cursor(&doc);
    cursor.setBlockCharFormat(format);
    bool erste = true;
    for (const QString &text : texte) {
        for (const QString &zeile : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            if (!erste)
                cursor.insertBlock(QTextBlockFormat(), format);
            erste = false;
            cursor.insertText(zeile, format);
        }
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&doc)) {
        m_fehler = QStringLiteral("Das Dokument \"%1\" kann nicht erstellt werden.")
                       .arg(QDir::toNativeSeparators(pfad));
        return false;
    }
    QSaveFile file(pfad);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok) {
        const QString grund = file.errorString();
        file.cancelWriting();
        m_fehler = QStringLiteral("Das Dokument \"%1\" kann nicht geschrieben werden: %2")
                       .arg(QDir::toNativeSeparators(pfad), grund);
    }
    return ok;
}
