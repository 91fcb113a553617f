#include "Quira.h"

#include "MDIMain.h"

Quira::Quira() : m_main(std::make_unique<MDIMain>(state))
{
    dialogs.setParent(m_main.get());
}

Quira::~Quira() = default;

void Quira::Begin(double startDisplayMs)
{
    m_main->Begin(startDisplayMs);
}
