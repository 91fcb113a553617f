#include "Kommandozeilenbericht.h"

#include "HeadlessDialogService.h"
#include "HeadlessShell.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"

Kommandozeilenbericht::Ergebnis Kommandozeilenbericht::erstellen(const QString &path)
{
    Programmzustand zustand;
    HeadlessShell shell;
    HeadlessDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe(zustand, shell, dialoge, clipboard, nullptr);

    Ergebnis e;
    if (!reihe.oeffnen(path)) {
        e.exitCode = 1;
    } else {
        e.text = clipboard.content;
        e.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        e.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    for (QString m : dialoge.messages) {
        m.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        e.meldungen.append(m);
    }
    e.zustand = zustand;
    return e;
}
