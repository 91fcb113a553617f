#pragma once

#include "MSComm.h"
#include "Programmzustand.h"
#include "QtClipboard.h"
#include "QtDialogService.h"

#include <memory>

class ComPortAuswahl;
class Diagramme;
class MDIMain;

// Composition root: creates the program-wide state, the platform services, the main window
// and the subsystems, and connects the menu entries to their operations.
class Quira {
public:
    Quira();
    ~Quira();

    Programmzustand state;
    QtDialogService dialogs;
    QtClipboard clipboard;
    MDIMain &main() { return *m_main; }

    void Begin(double startDisplayMs = 2500);

    Diagramme &diagramme() { return *m_diagramme; }

    // The program's one serial link and its port number.
    MSComm MSComm1;
    ComPortAuswahl &portAuswahl() { return *m_portAuswahl; }

private:
    void wireDiagramme();
    void wireSerial();

    std::unique_ptr<MDIMain> m_main;
    std::unique_ptr<Diagramme> m_diagramme;
    std::unique_ptr<ComPortAuswahl> m_portAuswahl;
};
