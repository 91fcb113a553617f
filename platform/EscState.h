#pragma once

// The Esc key as the long loops ask for it: down now, and pressed since the last query.
// An application-wide event filter feeds it while a window of the program has the focus.
class EscState {
public:
    static EscState &instance();

    void press();
    void release();
    bool isDown() const { return m_down; }
    // True once after each press; the query clears it.
    bool pressedSinceLastQuery();
    // Both "down now" or "pressed since" — what the loops test for a stop.
    bool query();
    void reset();

private:
    bool m_down = false;
    bool m_pressed = false;
};
