#include "Berichtsexport.h"

#include "BarGraph.h"
#include "CsvExport.h"
#include "Diagramme.h"
#include "DialogService.h"
#include "Exportinhalt.h"
#include "LineGraph.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

Berichtsexport::Berichtsexport(Programmzustand &zustand, DialogService &dialoge,
                               Diagramme *diagramme)
    : m_z(zustand), m_dialoge(dialoge), m_diagramme(diagramme)
{
}

PdfBericht Berichtsexport::pdfBericht(const Programmzustand &zustand, Graph *linie, Graph *balken,
                                      const Zusatzquelle &zusatz)
{
    PdfBericht bericht(Exportinhalt::aus(zustand));
    bericht.setDiagramme(linie, balken);
    if (zusatz)
        bericht.setZusatzabschnitte(zusatz(zustand));
    return bericht;
}

bool Berichtsexport::dateiSchreiben(const QString &pfad,
                                    const std::function<bool(QIODevice *)> &schreiber,
                                    QString *fehler)
{
    const QString name = QDir::toNativeSeparators(pfad);
    const auto misslungen = [&](const QString &grund) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                          .arg(name, grund);
        return false;
    };
    if (QFileInfo(pfad).isDir())
        return misslungen(QStringLiteral("Das ist ein Ordner."));
    // The content is made in memory first and reaches the file in one write, whose failure
    // (a full disk, say) QSaveFile then sees for certain; many small writes that failed only
    // in the buffer's last flush could otherwise pass as written.
    QByteArray inhalt;
    {
        QBuffer puffer(&inhalt);
        puffer.open(QIODevice::WriteOnly);
        if (!schreiber(&puffer))
            return misslungen(QStringLiteral("Der Inhalt konnte nicht erzeugt werden."));
    }
    QSaveFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly))
        return misslungen(datei.errorString());
    if (datei.write(inhalt) != inhalt.size() || !datei.flush()) {
        const QString grund = datei.errorString();
        datei.cancelWriting();
        return misslungen(grund);
    }
    if (!datei.commit())
        return misslungen(datei.errorString());
    return true;
}

void Berichtsexport::mnuPdf_Click()
{
    Graph *linie = m_diagramme ? m_diagramme->lineWindow()->LineGraph1 : nullptr;
    Graph *balken = m_diagramme ? m_diagramme->barWindow()->BarGraph1 : nullptr;
    exportieren(QStringLiteral("Bericht als PDF speichern"),
                QStringLiteral("PDF-Dokumente (*.pdf)"), QStringLiteral("pdf"),
                [&](QIODevice *out, const QString &pfad) {
                    PdfBericht bericht = pdfBericht(m_z, linie, balken, m_zusatz);
                    bericht.setDateinameFallsLeer(QFileInfo(pfad).fileName());
                    return bericht.schreiben(out);
                });
}

void Berichtsexport::mnuCsv_Click()
{
    exportieren(QStringLiteral("Messwerte als CSV exportieren"),
                QStringLiteral("CSV-Tabellen (*.csv)"), QStringLiteral("csv"),
                [this](QIODevice *out, const QString &) {
                    return CsvExport::schreiben(out, Exportinhalt::aus(m_z));
                });
}

void Berichtsexport::exportieren(const QString &titel, const QString &filter, const QString &endung,
                                 const Schreiber &schreiber)
{
    // The entries are disabled without a series; a shortcut or a caller may still come here.
    if (!Exportinhalt::reiheGeladen(m_z)) {
        m_dialoge.message(QStringLiteral("Kein Daten-File geöffnet!"), QString(),
                          DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
        return;
    }
    DialogService::FileRequest req;
    req.title = titel;
    req.directory = ProgramFolder::file(QStringLiteral("mes"));
    QDir().mkpath(req.directory);
    const QString basis = m_z.stat1MessToolTip.isEmpty()
                              ? QStringLiteral("Messreihe")
                              : QFileInfo(m_z.stat1MessToolTip).completeBaseName();
    req.fileName = basis + QLatin1Char('.') + endung;
    req.filter = filter;
    req.defaultSuffix = endung;
    req.confirmOverwrite = true;
    const QString pfad = m_dialoge.saveFileInExistingFolder(req);
    if (pfad.isEmpty())
        return;
    QString fehler;
    if (!dateiSchreiben(
            pfad, [&](QIODevice *out) { return schreiber(out, pfad); }, &fehler))
        m_dialoge.message(fehler, QString(), DialogService::Icon::Exclamation,
                          DialogService::Buttons::Ok);
}
