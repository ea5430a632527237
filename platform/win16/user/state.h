// The inside of USER: windows, classes, the queue and the input state of the one desktop.
// Only files of the user, display, desktop and testing areas include this.
#pragma once

#include <windows.h>

#include "user/region.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win16::user {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    WORD style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    std::string menuName;  // "#12" for a numbered menu
    std::vector<BYTE> extra;
    int windowExtra = 0;
};

struct ScrollBarState {
    int min = 0;
    int max = 100;
    int pos = 0;
};

struct Window {
    HWND handle;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    std::string text;
    struct Window* parent = nullptr;  // the desktop for top-level windows
    HWND owner;
    std::vector<Window*> children;  // z-order, topmost first
    RECT window{};                  // relative to the parent's client area
    RECT client{};                  // the same
    WORD id = 0;                    // child windows: the control id
    HMENU menu;                     // top-level windows: the menu bar
    HMENU sysMenu;
    HINSTANCE instance;
    std::vector<BYTE> extra;
    RectRegion update;  // client coordinates
    bool erase = false;
    bool frameDirty = false;
    bool frameActive = false;
    bool zoomed = false;
    RECT restore{};
    bool iconicRestoreZoomed = false;
    bool destroying = false;
    bool created = false;
    ScrollBarState hscroll;
    ScrollBarState vscroll;
    HDC ownDC;  // CS_OWNDC and CS_CLASSDC windows keep one DC
};

// One input event as the display delivered it, before it is a message.
struct RawInput {
    enum class Kind { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp };
    Kind kind = Kind::MouseMove;
    int button = 0;  // 0 left, 1 right, 2 middle
    POINT pt;        // screen
    int vk = 0;
    int scan = 0;
    bool extended = false;
    WPARAM mouseKeys = 0;  // MK_ flags at the time of the event
    bool altDown = false;
    bool previouslyDown = false;
    DWORD time = 0;
};

struct InputItem {
    RawInput raw;
    std::optional<MSG> cooked;  // the message it became, once looked at
    bool dropped = false;       // swallowed by a hook or by activation
};

struct Timer {
    HWND hwnd;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0;
};

struct HookEntry {
    HOOKPROC proc = nullptr;
};

struct State {
    std::unordered_map<DWORD, std::unique_ptr<Window>> windows;
    DWORD nextHandle = 0x100;
    Window* desktop = nullptr;
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;

    std::deque<MSG> posted;
    std::size_t postLimit = 8;
    std::deque<InputItem> input;
    MSG last{};  // the last message taken from the queue

    HWND capture;
    HWND focus;
    HWND active;
    POINT cursor{};
    std::array<BYTE, 256> keys{};       // as of the last message taken
    std::array<BYTE, 256> asyncKeys{};  // as of the last input
    WORD doubleClickTime = 500;
    struct {
        HWND hwnd;
        int button = -1;
        DWORD time = 0;
        POINT pt;
        bool nonClient = false;
    } lastClick;

    std::vector<Timer> timers;
    UINT nextTimerId = 1;

    std::vector<HOOKPROC> keyboardHooks;  // most recent first
    std::vector<std::size_t> hookCallStack;

    std::vector<WNDPROC> procTokens;
};

State& S();
// Puts USER back to its start-up state: every window, timer, hook, queued message and class
// goes, except classes registered with CS_GLOBALCLASS.
void Reset();

Window* W(HWND hwnd);
Window& Desktop();
bool IsTopLevel(const Window& w);
Window* TopLevelOf(Window* w);
bool IsVisibleOnScreen(const Window& w);  // it and all its ancestors are visible
WindowClass* FindClass(std::string_view name);

// Geometry.
POINT ClientOrigin(const Window& w);  // screen coordinates of the client area's top-left
RECT WindowScreenRect(const Window& w);
RECT ClientScreenRect(const Window& w);
RectRegion VisibleRegion(const Window& w, bool clientOnly);  // screen coordinates
void RecalcClient(Window& w);
// Every window that shows part of the screen rectangle repaints that part.
void ExposeScreenRect(const RECT& screen);

// The non-client layout the window manager draws, relative to the window's top-left.
struct FrameLayout {
    RECT client{};
    int border = 0;  // width of the frame on each side
    bool thick = false;
    bool dialogFrame = false;
    RECT caption{};  // empty without WS_CAPTION
    RECT sysBox{};
    RECT minBox{};
    RECT maxBox{};
    RECT menuBar{};
    RECT vscroll{};
    RECT hscroll{};
    RECT sizeBox{};  // the corner between two scroll bars
};
FrameLayout LayoutFrame(const Window& w);
int FrameHitTest(const Window& w, POINT screen);

// Messages.
LRESULT Send(Window& w, UINT message, WPARAM wParam, LPARAM lParam);
// The window under a screen point as mouse input finds it, skipping children that answer
// HTTRANSPARENT; with `hit` given, the found window's WM_NCHITTEST code. Null over nothing.
Window* WindowAtPoint(POINT pt, int* hit);
LPARAM PackPoint(int x, int y);
POINT UnpackPoint(LPARAM lParam);
// Runs the queue in a nested loop until `done` holds, dispatching everything; `idleKind` (a
// MSGF_ value) is sent to the owner with WM_ENTERIDLE whenever the queue runs empty.
void RemoveMessagesOf(HWND hwnd);
// Sends the message to every top-level window of this program, one after the other.
void SendToTopLevels(UINT message, WPARAM wParam, LPARAM lParam);

// Input.
void OnWindowDestroyed(Window& w);
void OnWindowHidden(Window& w);
void ActivateWindow(Window* w, WPARAM how);
Window* NextToActivate(const Window& w);  // the owner first, else the next in z-order
void QueueInput(RawInput r);
bool CookInput(InputItem& item);
void TakeInput(const InputItem& item);
// Another key or a button pressed while Alt is down: releasing Alt then no longer opens the
// menu bar, even when an accelerator took the key before any window procedure saw it.
void ForgetLoneAlt();

// Painting.
// A screen DC on the window's client area (or whole window) limited to what of it shows, and
// further to `limit` (screen coordinates) when given. Released with DeleteDC.
HDC MakeWindowDC(const Window& w, bool client, const RectRegion* limit);
HRGN MakeRegionHandle(const RectRegion& region);
RectRegion RegionOfHandle(HRGN rgn);
void ReleaseWindowDCs(Window& w);
HBRUSH SysColorBrush(int index);
HBRUSH BrushOfBackground(HBRUSH background);
bool NeedsPaint(const Window& w);
Window* FindWindowToPaint(HWND filter);
void RedrawFrame(Window& w);
void InvalidateClient(Window& w, const RECT* rect, bool erase);

// Timers and the clock.
DWORD Now();
std::optional<MSG> DueTimer(HWND filter, bool remove);
void KillTimersOf(HWND hwnd);

// Menus.
void DestroyMenuTree(HMENU menu);

// Display: lets the backend deliver events and show what changed; Wait blocks for an event
// until `until` (the clock's time) and tells whether anything may still come.
void PumpDisplay();
bool WaitForInput(std::optional<DWORD> until);

}  // namespace win16::user
