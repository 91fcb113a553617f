#include "EscState.h"

EscState &EscState::instance()
{
    static EscState state;
    return state;
}

void EscState::press()
{
    m_down = true;
    m_pressed = true;
}

void EscState::release()
{
    m_down = false;
}

bool EscState::pressedSinceLastQuery()
{
    const bool was = m_pressed;
    m_pressed = false;
    return was;
}

bool EscState::query()
{
    const bool since = pressedSinceLastQuery();
    return m_down || since;
}

void EscState::reset()
{
    m_down = false;
    m_pressed = false;
}
