// Accelerator tables and TranslateAccelerator.
#include "user/menu.h"

#include <algorithm>

namespace win16::user {

namespace {

// Tables are found by handle value. Numbering starts at 1, and the number of a destroyed table is
// not handed out again until a reset.
struct AccelTable {
    std::unordered_map<DWORD, std::vector<ACCEL>> tables;
    DWORD next = 1;
};

AccelTable& Accels() {
    static AccelTable t;
    return t;
}

// GetKeyState sets the top bit of its signed result while the key is down, which makes it
// negative.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

bool Matches(const ACCEL& a, const MSG& msg) {
    // Bit 29 of a key message's lParam is set while Alt is held.
    bool alt = (static_cast<DWORD>(msg.lParam) & (1u << 29)) != 0;
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        // Modifiers must agree exactly: an entry with FCONTROL alone does not match Ctrl+Shift
        // with the same key.
        return msg.wParam == a.key && Down(VK_SHIFT) == ((a.fVirt & FSHIFT) != 0) &&
               Down(VK_CONTROL) == ((a.fVirt & FCONTROL) != 0) && alt == ((a.fVirt & FALT) != 0);
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    // Shift and Ctrl are not compared here, as the character code already reflects them.
    return (msg.wParam & 0xFF) == a.key && alt == ((a.fVirt & FALT) != 0);
}

// Lets the owner bring the menu up to date, then tells whether the command is enabled.
bool CommandEnabled(Window& w, HMENU menu, UINT cmd) {
    // A command that is in no menu has nothing to grey it, so it counts as enabled.
    auto [holder, index] = LocateItem(menu, cmd, MF_BYCOMMAND);
    if (!holder)
        return true;
    HWND h = w.handle;
    SendMessage(h, WM_INITMENU, menu.value, 0);
    if (holder->handle != menu) {
        Menu* bar = M(menu);
        for (std::size_t i = 0; bar && i < bar->items.size(); ++i)
            if (bar->items[i].popup == holder->handle)
                SendMessage(h, WM_INITMENUPOPUP, holder->handle.value,
                            MAKELPARAM(static_cast<WORD>(i), 0));
    }
    // The state is read only after the messages, since the owner may grey or remove the item while
    // handling them; 0xFFFF means it is gone.
    UINT state = GetMenuState(menu, cmd, MF_BYCOMMAND);
    return state == 0xFFFF || !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

void ResetAccelerators() {
    Accels().tables.clear();
    Accels().next = 1;
}

}  // namespace win16::user

using namespace win16::user;

// The entries are copied, so the caller may free its array at once.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0)
        return HACCEL();
    AccelTable& t = Accels();
    DWORD v = t.next++;
    t.tables[v].assign(entries, entries + count);
    return HACCEL(v);
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
    return Accels().tables.erase(accel.value) ? TRUE : FALSE;
}

// Returns 1 when the keystroke is used up, even if no command was sent because its menu item is
// disabled. The first matching entry decides.
int TranslateAccelerator(HWND hwnd, HACCEL accel, const MSG* msg) {
    Window* w = W(hwnd);
    auto it = Accels().tables.find(accel.value);
    if (!w || !msg || it == Accels().tables.end())
        return 0;
    for (const ACCEL& a : it->second) {
        if (!Matches(a, *msg))
            continue;
        // A child window's menu slot holds its control ID, so it is not looked up as a menu.
        HMENU menu = (w->style & WS_CHILD) ? HMENU() : w->menu;
        bool iconic = (w->style & WS_MINIMIZE) != 0;
        if (menu && !iconic && !CommandEnabled(*w, menu, a.cmd))
            return 1;
        // The menu messages may have destroyed the window, so this test comes before w is used
        // again.
        if (!IsWindow(hwnd))
            return 1;
        // Commands found in the system menu go out as WM_SYSCOMMAND; the rest go as WM_COMMAND
        // with 1 in the high word, which marks an accelerator.
        if (w->sysMenu && LocateItem(w->sysMenu, a.cmd, MF_BYCOMMAND).first)
            SendMessage(hwnd, WM_SYSCOMMAND, a.cmd, 0);
        else
            SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
