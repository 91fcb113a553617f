#include "Quira.h"

#include "ComPortAuswahl.h"
#include "ComboPort1.h"
#include "Diagramme.h"
#include "MDIMain.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QAction>

Quira::Quira() : m_main(std::make_unique<MDIMain>(state))
{
    dialogs.setParent(m_main.get());
    wireDiagramme();
    wireSerial();
}

// Serial link and port choice: the port map, the port file at start-up, the menu entry
// "Schnittstelle wählen", the link closed when the program ends.
void Quira::wireSerial()
{
    const PortMap map = PortMap::fromProgramFolder();
    MSComm1.setPortMap(map);
    ComPortAuswahl::createPortFileForNewFolder(map);
    m_portAuswahl =
        std::make_unique<ComPortAuswahl>(state, MSComm1, dialogs, [this](const QString &caption) {
            m_main->setWindowTitle(caption);
        });
    MDIMain &m = *m_main;
    m.setHandler(QStringLiteral("Lese_ComPort"), [this] { m_portAuswahl->Lese_ComPort(); });
    m.setHandler(QStringLiteral("mnuInterface1"), [this] {
        ComboPort1::mnuInterface1_Click(*m_portAuswahl, state, MSComm1, m_main.get());
    });
    m.setEndHook([this] { MSComm1.setPortOpen(false); });
}

// Line and bar diagram: their windows, the colour entries and the bitmap entries.
void Quira::wireDiagramme()
{
    m_diagramme = std::make_unique<Diagramme>(state, dialogs, *m_main);
    MDIMain &m = *m_main;
    m.setChildWidget(m.frmLine, m_diagramme->lineWindow());
    m.setChildWidget(m.frmBar, m_diagramme->barWindow());
    for (int i = 0; i < 6; ++i)
        m.setHandler(QStringLiteral("mnuColorSub") + QString::number(i),
                     [this, i] { m_diagramme->mnuColorSub_Click(i); });
    m.setHandler(QStringLiteral("mnuFileSavePictureLine"),
                 [this] { m_diagramme->mnuFileSavePictureLine_Click(); });
    m.setHandler(QStringLiteral("mnuFileSavePictureBar"),
                 [this] { m_diagramme->mnuFileSavePictureBar_Click(); });
    QObject::connect(m_diagramme.get(), &Diagramme::lineSwitchChecked, m_main.get(), [this] {
        if (QAction *a = m_main->action(QStringLiteral("mnuLineSwitch")))
            a->setChecked(true);
    });
}

Quira::~Quira() = default;

void Quira::Begin(double startDisplayMs)
{
    m_main->Begin(startDisplayMs);
}
