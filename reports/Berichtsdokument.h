#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The document of the Word export: an OpenDocument text in a folder of its own, named after
// the date and time it was begun. Every text handed to it is appended, one paragraph a line in
// a monospaced font so the report's columns stay aligned, and the file is written anew, so it
// is never left half-written.
class Berichtsdokument {
public:
    explicit Berichtsdokument(const QString &ordner);

    // The document's file; empty until a text has been written.
    QString pfad() const { return m_pfad; }
    // Appends the text and writes the document. False when the folder or the file cannot be
    // written; fehler() then names the file and the reason, and the document is as before.
    bool anhaengen(const QString &text);
    QString fehler() const { return m_fehler; }
    // Forgets the document: the next text begins a new one.
    void schliessen();

private:
    bool dateiWieGeschrieben() const;
    QString neuerPfad() const;
    bool schreiben(const QString &pfad, const QStringList &texte);

    QString m_ordner;
    QString m_pfad;
    QString m_fehler;
    QStringList m_texte;
    QDateTime m_geschrieben;
    qint64 m_groesse = -1;
};
