#pragma once

#include "Programmzustand.h"
#include "QtClipboard.h"
#include "QtDialogService.h"

#include <memory>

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

private:
    void wireDiagramme();

    std::unique_ptr<MDIMain> m_main;
    std::unique_ptr<Diagramme> m_diagramme;
};
