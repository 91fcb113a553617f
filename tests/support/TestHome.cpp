#include "TestHome.h"

#include "ProgramFolder.h"

TestHome::TestHome()
{
    ProgramFolder::init(m_dir.path());
}
