// The testing API of USER and the display: a fresh headless desktop, scripted mouse and keys,
// the clock, running the queue, reading the screen and saving it as PNG. Only tests (and test
// fixtures of other layers) call these.
#pragma once

#include <win16/kernel_testing.h>
#include <windows.h>

#include <functional>
#include <string>

namespace win16::testing {

// Destroys every window, timer, hook, menu and queued message, forgets the key state and makes
// the display headless with a screen of the given size; from then on a message loop that would
// wait for input with nothing scripted (OnIdle) stops the test with a message. Classes
// registered with CS_GLOBALCLASS stay. Call it after the kernel's ResetKernel, whose test
// clock (SetTickCount, AdvanceClock in <win16/kernel_testing.h>) drives timers, double clicks
// and the caret.
void ResetDesktop(int width = 640, int height = 480);

// Input, queued as if the user did it now (at the clock's current time). Buttons: 0 left,
// 1 right, 2 middle. Points are screen coordinates; ClientPoint converts.
POINT ClientPoint(HWND hwnd, int x, int y);
void MouseMove(POINT screen);
void MouseDown(POINT screen, int button = 0);
void MouseUp(POINT screen, int button = 0);
void Click(POINT screen, int button = 0);
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
void Key(int virtualKey);  // down and up
// Each character as its key (with Shift where the US keyboard needs it).
void TypeText(const std::string& text);

// Takes and dispatches messages (translating keys) until the queue is empty, as a message
// loop would; stops early at WM_QUIT and tells whether it saw one.
bool RunUntilIdle(int maxMessages = 100000);
// Called when a message loop would wait with nothing to do (a modal loop, GetMessage): it
// scripts what happens next and returns false when it has nothing more.
void OnIdle(std::function<bool()> handler);

// The screen. ResizeScreen changes its size as a person resizing the real window would: the
// desktop follows and maximised windows fill it again.
void ResizeScreen(int width, int height);
COLORREF ScreenPixel(int x, int y);
COLORREF ClientPixel(HWND hwnd, int x, int y);
// Writes the screen, or a window's whole rectangle, as a 24-bit PNG; 0 on failure.
BOOL SaveScreenPng(const std::string& path);
BOOL SaveWindowPng(HWND hwnd, const std::string& path);
BOOL SaveRectPng(const RECT& screen, const std::string& path);

// Shows the desktop in a real SDL2 window from now on (the input stays scripted); FALSE when
// no window can be opened (no display). ShownPixel reads back what the window shows.
BOOL UseRealDisplay();
COLORREF ShownPixel(int x, int y);
// Where the display shows the person's mouse pointer: in the real window the pointer itself;
// headless, where the program last put it (SetCursorPos), (-1, -1) before that.
POINT ShownPointer();

// The current cursor's standard IDC number (IDC_ARROW is 32512), 0 for another cursor.
int CurrentCursorId();
// Whether the caret is drawn on the screen now.
bool CaretVisible();

}  // namespace win16::testing
