#pragma once

namespace quiv::ui {

// The program's pointer: the hourglass while a command works. One pointer for the whole
// program, as the original's single property was: both calls may repeat, and a restore ends
// the hourglass whoever showed it. Without a window system (tests, the engine) nothing happens.
void showHourglass();
void restorePointer();
bool hourglassShown();

// The hourglass for as long as the guard lives.
class BusyCursor
{
public:
    BusyCursor() { showHourglass(); }
    ~BusyCursor() { restorePointer(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// While it lives the hourglass steps aside (a message box waits for the user); it comes back
// afterwards when it was shown before.
class PointerPause
{
public:
    PointerPause();
    ~PointerPause();
    PointerPause(const PointerPause &) = delete;
    PointerPause &operator=(const PointerPause &) = delete;

private:
    bool m_was;
};

} // namespace quiv::ui
