// Display backends: what shows the screen framebuffer to a person and feeds their mouse and
// keyboard into USER's input. Headless is the default under tests and without a display; the
// SDL2 backend opens a real window when KORVA_DISPLAY is "sdl", or when it is unset and a
// display is there.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

namespace win16::display {

class Backend {
  public:
    virtual ~Backend() = default;
    // Delivers pending events into USER's input and shows what changed on the screen.
    virtual void pump() = 0;
    // Blocks until an event comes or `timeoutMs` passes (forever without one). False when no
    // event can ever come.
    virtual bool wait(std::optional<DWORD> timeoutMs) = 0;
    virtual void cursorChanged(HCURSOR, bool /*visible*/) {}
    // The program put the mouse pointer at a screen point (SetCursorPos): the person's pointer
    // goes there too.
    virtual void movePointer(POINT) {}
    // Where the person's pointer is shown, in screen coordinates; nullopt when the display
    // does not know.
    virtual std::optional<POINT> shownPointer() { return std::nullopt; }
    virtual void beep() {}
    // The colour a person sees at a screen point, read back from the real window; CLR_INVALID
    // where nothing is shown.
    virtual COLORREF shownPixel(int, int) { return CLR_INVALID; }
    virtual const char* name() const = 0;
};

Backend& Current();
void Use(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> MakeHeadless();
// Null when SDL2 cannot open a window.
std::unique_ptr<Backend> MakeSdl();

// The handler a headless message loop calls when it runs out of messages: tests script what
// the user does next. It returns false when it has nothing more to do.
void SetIdleHandler(std::function<bool()> handler);

}  // namespace win16::display
