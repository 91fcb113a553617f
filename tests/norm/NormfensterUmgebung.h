#pragma once

#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Normfenster.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

// The window on a series of its own, headless; the series as an evaluation of value lines
// leaves it.
struct Umgebung {
    TestHome home;
    QTemporaryDir dir;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe{z, shell, dialoge, clipboard, nullptr};
    Normfenster fenster{reihe};

    // The series as an evaluation of these value lines leaves it.
    void werte(const QStringList &zeilen, const QString &tolmin = QString(),
               const QString &tolmax = QString())
    {
        reihe.Reset_Statistic();
        z.txtTolmin = tolmin;
        z.txtTolmax = tolmax;
        QStringList nummeriert;
        for (int i = 0; i < zeilen.size(); ++i)
            nummeriert << QStringLiteral("%1:  %2").arg(i + 1).arg(zeilen.at(i));
        reihe.zeilenAuswerten(nummeriert);
        reihe.aktualisiereAnzeigen();
    }
    QStringList spalte(int c) const
    {
        QStringList s;
        for (int r = 0; r < fenster.tblKriterien->rowCount(); ++r)
            s << fenster.tblKriterien->item(r, c)->text();
        return s;
    }
};

// The window as PNG into $QUIRA_TEST_PNG, when set, to look at.
inline void speichern(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUIRA_TEST_PNG");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The chart lays itself out in the event loop.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w.grab().save(QDir(folder).filePath(name));
}
