/*
 * Sets up the program at start-up. It fixes the program folder, and a new folder gets its port
 * file and the sample series. It then opens the library, builds the Quira composition, keeps every
 * window inside the screen and connects the library if it opened. starten runs the start sequence
 * and, from the event loop, reports why the library is missing or offers what to restore.
 */
#include "Programmstart.h"

#include "Bibliotheksanschluss.h"
#include "Bildschirmrand.h"
#include "ComPortAuswahl.h"
#include "MDIMain.h"
#include "PortMap.h"
#include "ProgramFolder.h"
#include "Quira.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

// Resources of a static library are linked only when something names them.
static void initBeispiele()
{
    Q_INIT_RESOURCE(beispiele);
}

Programmstart::Programmstart(const QString &home, const QString &library, DialogService *dialoge,
                             Clipboard *clipboard, Desktop *desktop)
{
    ProgramFolder::init(home);
    // Whether the folder is new is decided before anything of the program is in it: the
    // library creates its files when it opens.
    m_neu = ComPortAuswahl::createPortFileForNewFolder(PortMap::fromProgramFolder());
    if (m_neu)
        beispieleSchreiben(ProgramFolder::file(QStringLiteral("mes/Beispiele")));
    m_mitBibliothek = m_bibliothek.oeffnen(Bibliothek::standardOrt(library));
    m_quira = std::make_unique<Quira>(dialoge, clipboard, desktop);
    // Every window the program opens keeps inside the screen.
    qApp->installEventFilter(new Bildschirmrand(&m_quira->main()));
    if (m_mitBibliothek)
        m_quira->bibliothekAnschliessen(m_bibliothek);
}

Programmstart::~Programmstart()
{
    // The composition goes first, while the library it writes to still exists.
    m_quira.reset();
}

void Programmstart::starten(double startDisplayMs)
{
    m_quira->Begin(startDisplayMs);
    // A zero timeout runs the lambda from the event loop, after Begin has put the windows up, so
    // the message has a window to sit over.
    QTimer::singleShot(0, &m_quira->main(), [this] {
        if (!m_mitBibliothek)
            m_quira->dialogs.message(m_bibliothek.fehler() + QLatin1Char('\n') +
                                     Bibliothek::ohneBibliothekWeiter());
        else
            m_quira->bibliotheksanschluss()->wiederherstellenAnbieten();
    });
}

QStringList Programmstart::beispiele()
{
    initBeispiele();
    QStringList namen;
    QDirIterator it(QStringLiteral(":/beispiele"), {QStringLiteral("*.mes")}, QDir::Files);
    while (it.hasNext())
        namen.append(it.next());
    // Sorting gives a fixed order, since QDirIterator promises none.
    namen.sort();
    return namen;
}

bool Programmstart::beispieleSchreiben(const QString &ordner)
{
    if (!QDir().mkpath(ordner))
        return false;
    bool ok = true;
    for (const QString &name : beispiele()) {
        const QString ziel = QDir(ordner).filePath(QFileInfo(name).fileName());
        // A file already in the folder stays untouched and does not make the result false.
        if (QFileInfo::exists(ziel))
            continue;
        QFile quelle(name);
        const QByteArray bytes = quelle.open(QIODevice::ReadOnly) ? quelle.readAll() : QByteArray();
        QSaveFile datei(ziel);
        // With ok last, one failed file keeps the result false while the remaining files are still
        // written; an empty or unreadable resource counts as failed.
        ok = !bytes.isEmpty() && datei.open(QIODevice::WriteOnly) &&
             datei.write(bytes) == bytes.size() && datei.commit() && ok;
    }
    return ok;
}
