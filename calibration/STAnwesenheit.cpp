#include "STAnwesenheit.h"

#include "Byteverbindung.h"
#include "DialogService.h"
#include "MSComm.h"
#include "Shell.h"
#include "Verbindungsmodus.h"
#include "Warte.h"

bool STAnwesenheit::antwortet(MSComm &link, Programmzustand &zustand, Shell &shell)
{
    Byteverbindung::Sende_Befehl(link, 41);
    Warte(500);
    shell.yield();
    Verbindungsmodus::ComPort_Textmodus(link, zustand);
    if (!link.PortOpen() && !link.setPortOpen(true))
        return false;
    return !link.InputBytes().isEmpty();
}

void STAnwesenheit::meldeFehlend(DialogService &dialoge)
{
    dialoge.message(
        QStringLiteral("Kein ZENTRA-GAUGE ST angeschlossen oder Gerät nicht eingeschaltet!"),
        QStringLiteral("GERÄTEFEHLER"), DialogService::Icon::Exclamation,
        DialogService::Buttons::Ok);
}
