// The window tree: creation, destruction, relations, text, window words and subclassing.
#include "user/state.h"

#include "desktop/link.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

namespace win16::user {

WindowClass* ClassOfArg(LPCSTR name);
HMENU LoadClassMenu(const WindowClass& cls);
LRESULT DesktopProc(HWND, UINT, WPARAM, LPARAM);
void ResetInputState();
void ResetDisplay();
void ResetMenus();
void ResetCursors();
void ResetCaret();
void ResetDCs();
void ResetSysColors();
void ResetAccelerators();
void ResetDefaultProcState();
void ResetWindowManager();
void ResetImages();
void RegisterScrollBarClass();
void SetPlacement(Window& w, int command);
void DestroyCaretOf(HWND hwnd);
void ResetClipboard();
void ClipboardWindowDestroyed(HWND hwnd);

namespace {

// Window coordinates are kept in 16 bits and wrap beyond that: 40000 becomes -25536.
std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

// Window handles fit 16 bits: WM_COMMAND and WM_PARENTNOTIFY carry them in a word.
HWND NewHandle() {
    State& s = S();
    // Values run from 0x100 to 0xFFFE and then start over, passing by those still in use, so a
    // freed handle is not given out again until the counter comes round. The number of tries
    // exceeds the range, so null means that every handle is taken.
    for (int tries = 0; tries < 0x10000; ++tries) {
        DWORD v = s.nextHandle++;
        if (s.nextHandle >= 0xFFFF)
            s.nextHandle = 0x100;
        if (!s.windows.count(v))
            return HWND(v);
    }
    return HWND();
}

// Runs while S().desktop is still null. Nothing called from here may use Desktop() or look up a
// handle through W, or it would start making the desktop again.
Window* MakeDesktop() {
    static WNDCLASS desktopClass = [] {
        WNDCLASS wc;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DesktopProc;
        wc.hbrBackground = HBRUSH(DWORD{COLOR_BACKGROUND + 1});
        wc.lpszClassName = "#32769";
        return wc;
    }();
    // The class is global and so survives Reset; a second desktop finds it already registered.
    if (!FindClass(desktopClass.lpszClassName))
        RegisterClass(&desktopClass);
    RegisterScrollBarClass();
    auto w = std::make_unique<Window>();
    w->handle = NewHandle();
    w->cls = FindClass(desktopClass.lpszClassName);
    w->proc = w->cls->proc;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN;
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    w->window = w->client = RECT{0, 0, I16(cx), I16(cy)};
    w->created = true;
    // The desktop paints its background first thing.
    w->update.add(w->client);
    w->erase = true;
    // The pointer is taken before the move empties w. It stays good because the map owns the
    // Window on the heap and only moves the owning pointer.
    Window* raw = w.get();
    S().windows[raw->handle.value] = std::move(w);
    return raw;
}

// Only the parent's list changes; w.parent still holds the old parent, and SetParent overwrites it
// next.
void Unlink(Window& w) {
    if (!w.parent)
        return;
    auto& v = w.parent->children;
    v.erase(std::remove(v.begin(), v.end(), &w), v.end());
}

int CountTopLevels() {
    int n = 0;
    for (Window* c : Desktop().children)
        if (c->created)
            ++n;
    return n;
}

// For a top-level window x alone decides whether the position is defaulted, and cx alone the size;
// y and cy are then ignored. Positions cascade by 20 + 4 = 24 pixels: with three created windows
// the next goes to 72, 72, and after eight the row starts again at 0. A 640 x 480 desktop gives a
// size of 480 x 360.
void DefaultPlacement(const Window& parentWindow, bool child, int& x, int& y, int& cx, int& cy) {
    if (child) {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (cx == CW_USEDEFAULT)
            cx = cy = 0;
        return;
    }
    int sx = parentWindow.client.right, sy = parentWindow.client.bottom;
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    if (x == CW_USEDEFAULT) {
        int n = CountTopLevels() % 8;
        x = n * step;
        y = n * step;
    }
    if (cx == CW_USEDEFAULT) {
        cx = sx * 3 / 4;
        cy = sy * 3 / 4;
    }
}

// A parent hears WM_DESTROY before its children, while the whole tree still exists. Free then
// works in the opposite direction.
void SendDestroy(Window& w) {
    ClipboardWindowDestroyed(w.handle);
    Send(w, WM_DESTROY, 0, 0);
    std::vector<Window*> kids = w.children;
    for (Window* c : kids)
        if (W(c->handle))
            SendDestroy(*c);
}

void Free(Window& w) {
    // A copy is needed because each child's Free takes it out of w.children.
    std::vector<Window*> kids = w.children;
    for (Window* c : kids)
        Free(*c);
    // The window is still in the map here, so its procedure can use the handle one last time.
    // Timers, queued messages and DCs are cleared afterwards, which also catches what the
    // procedure added during this message.
    Send(w, WM_NCDESTROY, 0, 0);
    KillTimersOf(w.handle);
    RemoveMessagesOf(w.handle);
    ReleaseWindowDCs(w);
    DestroyCaretOf(w.handle);
    // Menus belong to top-level windows and die with them. For a child, CreateWindow stores the
    // menu argument as the control id instead.
    if (!(w.style & WS_CHILD)) {
        if (w.menu)
            DestroyMenuTree(w.menu);
        if (w.sysMenu)
            DestroyMenuTree(w.sysMenu);
    }
    // A window refused at WM_NCCREATE or WM_CREATE never had created set, so its end is not
    // reported.
    if (!(w.style & WS_CHILD) && w.created)
        win16::desktop::TopLevelDestroyed(w.handle);
    // The parent must lose its pointer before the erase deletes the Window; w is dangling after
    // the last line.
    Unlink(w);
    S().windows.erase(w.handle.value);
}

}  // namespace

State& S() {
    static State state;
    return state;
}

// The first lookup of a non-null handle also makes the desktop. The pointer lasts only until Free,
// and any message sent may lead there, so callers look the handle up again after Send.
Window* W(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    State& s = S();
    if (!s.desktop)
        s.desktop = MakeDesktop();
    auto it = s.windows.find(hwnd.value);
    return it == s.windows.end() ? nullptr : it->second.get();
}

Window& Desktop() {
    State& s = S();
    if (!s.desktop)
        s.desktop = MakeDesktop();
    return *s.desktop;
}

// The parent decides, not the style: a WS_CHILD window placed directly on the desktop counts as
// top-level too.
bool IsTopLevel(const Window& w) {
    return w.parent == S().desktop;
}

// Climbs until the parent is the desktop. Null and the desktop itself both give null.
Window* TopLevelOf(Window* w) {
    while (w && w->parent && !IsTopLevel(*w))
        w = w->parent;
    return w && w != S().desktop ? w : nullptr;
}

bool IsVisibleOnScreen(const Window& w) {
    for (const Window* p = &w; p; p = p->parent)
        if (!(p->style & WS_VISIBLE))
            return false;
    return true;
}

// Calls the procedure directly, past the queue, and reads w.proc at each call so that subclassing
// takes effect at once.
LRESULT Send(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(w.proc, w.handle, message, wParam, lParam);
}

// Each coordinate keeps its low 16 bits and UnpackPoint restores the sign: (-1, 5) packs to
// 0x0005FFFF and comes back as (-1, 5).
LPARAM PackPoint(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)),
                      static_cast<WORD>(static_cast<std::int16_t>(y)));
}

POINT UnpackPoint(LPARAM lParam) {
    auto v = static_cast<DWORD>(lParam);
    return POINT{static_cast<std::int16_t>(LOWORD(v)), static_cast<std::int16_t>(HIWORD(v))};
}

void Reset() {
    State& s = S();
    ResetClipboard();
    // Windows go through DestroyWindow so that their procedures get the closing messages while
    // classes, menus and input state still exist. The list is copied because each call changes it,
    // and destroying an owner takes its owned windows along.
    if (s.desktop) {
        std::vector<Window*> tops = s.desktop->children;
        for (Window* w : tops)
            if (W(w->handle))
                DestroyWindow(w->handle);
    }
    s.windows.clear();
    // Clearing the map deleted the desktop as well; with the pointer null the next W or Desktop
    // call builds a new one.
    s.desktop = nullptr;
    // Classes may go only after the windows, which hold plain pointers to them.
    s.classes.erase(std::remove_if(s.classes.begin(), s.classes.end(),
                                   [](auto& c) { return !(c->style & CS_GLOBALCLASS); }),
                    s.classes.end());
    s.posted.clear();
    s.postLimit = 8;
    s.input.clear();
    s.last = MSG{};
    s.timers.clear();
    s.nextTimerId = 1;
    s.keyboardHooks.clear();
    s.hookCallStack.clear();
    s.nextHandle = 0x100;
    ResetInputState();
    ResetCaret();
    ResetMenus();
    ResetAccelerators();
    ResetImages();
    ResetCursors();
    ResetDCs();
    ResetSysColors();
    ResetDefaultProcState();
    ResetWindowManager();
    ResetDisplay();
}

}  // namespace win16::user

using namespace win16::user;

// The window enters the tree hidden, then gets WM_NCCREATE, its client area, WM_CREATE, size and
// position messages, and is shown last. Its procedure may destroy it during these messages, so the
// handle is looked up again before later steps.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass* cls = ClassOfArg(className);
    if (!cls)
        return HWND();
    Window* parentWindow = nullptr;
    HWND owner;
    // A child needs a living parent. Otherwise the parent argument names the owner, raised to its
    // top-level window: a button inside a dialog makes the dialog the owner. The desktop given as
    // parent means no owner.
    if (style & WS_CHILD) {
        parentWindow = W(parent);
        if (!parentWindow)
            return HWND();
    } else {
        parentWindow = &Desktop();
        if (Window* o = W(parent))
            owner = TopLevelOf(o) ? TopLevelOf(o)->handle : HWND();
    }
    // DestroyWindow has already marked the tree below such a parent, and a child added now would
    // miss the mark.
    if (parentWindow->destroying)
        return HWND();
    HWND handle = NewHandle();
    if (!handle)
        return HWND();

    bool child = (style & WS_CHILD) != 0;
    DefaultPlacement(*parentWindow, child, x, y, width, height);

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.handle = handle;
    w.cls = cls;
    w.proc = cls->proc;
    // Visibility is held back so that ShowWindow at the end finds a hidden window and does the
    // showing.
    w.style = style & ~WS_VISIBLE;
    w.parent = parentWindow;
    w.owner = owner;
    w.instance = instance;
    w.extra.assign(static_cast<std::size_t>(cls->windowExtra), 0);
    if (child) {
        w.id = static_cast<WORD>(menu.value);
    } else {
        w.menu = menu ? menu : LoadClassMenu(*cls);
    }
    w.window = RECT{I16(x), I16(y), I16(x + width), I16(y + height)};
    w.client = w.window;
    // The map entry must exist before the first message, since the procedure will use the handle.
    // The reference w stays good after the move. The new window goes in at the front, on top of
    // its siblings.
    S().windows[handle.value] = std::move(owned);
    parentWindow->children.insert(parentWindow->children.begin(), &w);

    // Holds the position and size after defaults were filled in, and the style with WS_VISIBLE
    // still in it. It lives on this stack frame, so the procedure must copy what it wants to keep.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = style;
    // The title travels only in this structure; w.text is whatever the window's handling of the
    // messages stores.
    cs.lpszName = windowName;
    cs.lpszClass = cls->name.c_str();
    auto csParam = reinterpret_cast<LPARAM>(&cs);

    // A refusal here frees the window without WM_DESTROY, whereas -1 from WM_CREATE goes through
    // the full DestroyWindow.
    if (!Send(w, WM_NCCREATE, 0, csParam)) {
        Free(w);
        return HWND();
    }
    RecalcClient(w);
    if (Send(w, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(handle);
        return HWND();
    }
    if (!W(handle))
        return HWND();
    // From here on FindWindow, EnumWindows and the cascade count the window.
    w.created = true;
    // With both styles set, minimizing wins.
    if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
        SetPlacement(w, (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE);
    } else {
        // The rectangle is copied first, so WM_MOVE reports this position even if the WM_SIZE
        // handler moves the window.
        RECT c = w.client;
        Send(w, WM_SIZE, SIZENORMAL, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        if (W(handle))
            Send(w, WM_MOVE, 0, PackPoint(c.left, c.top));
    }
    if (!W(handle))
        return HWND();
    if (!child)
        win16::desktop::TopLevelCreated(handle, w.cls->name, w.text);
    if (child && W(parent))
        Send(*W(parent), WM_PARENTNOTIFY, WM_CREATE,
             MAKELPARAM(static_cast<WORD>(handle.value), w.id));
    if (W(handle) && (style & WS_VISIBLE))
        ShowWindow(handle, SW_SHOW);
    return W(handle) ? handle : HWND();
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || w == S().desktop || w->destroying)
        return FALSE;
    // Owned top-level windows go first, as in Windows.
    if (!(w->style & WS_CHILD)) {
        // Handles are collected first because each nested call changes the desktop's list; a
        // handle that has died meanwhile just gives FALSE.
        std::vector<HWND> owned;
        for (Window* t : Desktop().children)
            if (t->owner == hwnd)
                owned.push_back(t->handle);
        for (HWND o : owned)
            DestroyWindow(o);
    }
    w->destroying = true;
    // Marks every descendant before any closing message is sent to this tree. From then on
    // DestroyWindow refuses these windows and CreateWindow gives them no new children, so handlers
    // cannot pull the tree apart during the walk.
    std::vector<Window*> stack{w};
    while (!stack.empty()) {
        Window* x = stack.back();
        stack.pop_back();
        x->destroying = true;
        for (Window* c : x->children)
            stack.push_back(c);
    }
    if (w->style & WS_VISIBLE) {
        // Visibility is cleared before the area is exposed, so the repaint goes to what lies
        // behind and not to this window.
        RECT r = WindowScreenRect(*w);
        w->style &= ~WS_VISIBLE;
        OnWindowHidden(*w);
        ExposeScreenRect(r);
    }
    OnWindowDestroyed(*w);
    // Only the window named in the call notifies its parent; descendants go through SendDestroy
    // and Free, which send no such message.
    if ((w->style & WS_CHILD) && w->parent && !w->parent->destroying)
        Send(*w->parent, WM_PARENTNOTIFY, WM_DESTROY,
             MAKELPARAM(static_cast<WORD>(hwnd.value), w->id));
    if (!W(hwnd))
        return TRUE;
    SendDestroy(*w);
    if (W(hwnd))
        Free(*w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    // Proxy handles are not in the window map, so the desktop link answers for them. The desktop
    // window itself gives FALSE.
    if (win16::desktop::IsProxy(hwnd))
        return win16::desktop::ProxyAlive(hwnd) ? TRUE : FALSE;
    Window* w = W(hwnd);
    return w && w != S().desktop;
}

HWND GetDesktopWindow() {
    return Desktop().handle;
}

// For a window without WS_CHILD this is the owner, not the desktop it hangs from, and null if it
// has none.
HWND GetParent(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || w == S().desktop)
        return HWND();
    if (w->style & WS_CHILD)
        return w->parent->handle;
    return w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = W(child);
    Window* p = newParent ? W(newParent) : &Desktop();
    if (!w || !p || w == S().desktop)
        return HWND();
    // Climbing from the new parent also catches a window given as its own parent, as the walk
    // starts there.
    for (Window* a = p; a; a = a->parent)
        if (a == w)
            return HWND();  // no cycles
    HWND old = w->parent->handle;
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Hiding before the move and showing after it lets the old and the new place each be handled
    // with the right parent. The stored rectangle does not change, so the same numbers now count
    // from the new parent's client area.
    if (visible)
        ShowWindow(child, SW_HIDE);
    Unlink(*w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    if (visible)
        ShowWindow(child, SW_SHOW);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = W(hwnd);
    if (!w)
        return HWND();
    // Child and owner are answered before the parent check, so GW_CHILD works for the desktop,
    // which has no parent.
    if (relation == GW_CHILD)
        return w->children.empty() ? HWND() : w->children.front()->handle;
    if (relation == GW_OWNER)
        return w->owner;
    if (!w->parent)
        return HWND();
    const auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (relation) {
        case GW_HWNDFIRST:
            return sib.front()->handle;
        case GW_HWNDLAST:
            return sib.back()->handle;
        case GW_HWNDNEXT:
            return (it + 1) == sib.end() ? HWND() : (*(it + 1))->handle;
        case GW_HWNDPREV:
            return it == sib.begin() ? HWND() : (*(it - 1))->handle;
        default:
            return HWND();
    }
}

HWND GetTopWindow(HWND hwnd) {
    return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation) {
    return GetWindow(hwnd, relation);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = W(hwnd);
    Window* p = W(parent);
    if (!w || !p)
        return FALSE;
    // The climb stops at the first window without WS_CHILD, so an owned dialog is no child of its
    // owner. A window is not its own child.
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p)
            return TRUE;
    return FALSE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    WindowClass* cls = className ? ClassOfArg(className) : nullptr;
    // A class unknown here may still exist in another program, so the search goes on there; it
    // also does when no local window matches.
    if (className && !cls)
        return win16::desktop::FindRemoteWindow(className, windowName);
    for (Window* t : Desktop().children) {
        if (!t->created || t->destroying)
            continue;
        if (cls && t->cls != cls)
            continue;
        // Titles compare without regard to case, and a null title or class matches anything. The
        // topmost match wins.
        if (windowName && strcasecmp(t->text.c_str(), windowName) != 0)
            continue;
        return t->handle;
    }
    return win16::desktop::FindRemoteWindow(className, windowName);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc)
        return FALSE;
    // The callback may create or destroy windows, so it runs over a copy of the handles, each
    // checked just before its call. Windows created meanwhile are not visited.
    std::vector<HWND> tops;
    for (Window* t : Desktop().children)
        if (t->created)
            tops.push_back(t->handle);
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    Window* p = W(parent);
    if (!p || !proc)
        return FALSE;
    std::vector<HWND> all;
    // Children are pushed in reverse so that the topmost is popped first, and each window comes
    // before its own children: A with A1 and A2, then B, gives A, A1, A2, B.
    std::vector<Window*> stack(p->children.rbegin(), p->children.rend());
    while (!stack.empty()) {
        Window* c = stack.back();
        stack.pop_back();
        all.push_back(c->handle);
        for (auto it = c->children.rbegin(); it != c->children.rend(); ++it)
            stack.push_back(*it);
    }
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* p = W(parent);
    if (!p)
        return HWND();
    // Looks at direct children only, and of equal ids the topmost wins. The id is cut to 16 bits,
    // so -1 finds 0xFFFF.
    for (Window* c : p->children)
        if (c->id == static_cast<WORD>(id))
            return c->handle;
    return HWND();
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->id : 0;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    Window* w = W(hwnd);
    if (!w)
        return;
    Send(*w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    // The procedure may have destroyed the window or stored another text, so the handle is looked
    // up again and the stored text is reported, not the argument.
    if ((w = W(hwnd)) && IsTopLevel(*w) && w->created)
        win16::desktop::TopLevelRetitled(hwnd, w->text);
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    Window* w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // A procedure that ignores WM_GETTEXT thus leaves an empty string.
    buffer[0] = 0;
    return static_cast<int>(
        Send(*w, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? static_cast<int>(Send(*w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

namespace {

bool FitsExtra(const Window& w, int index, int size) {
    // The sign is tested first because a negative index would turn into a huge unsigned one. With
    // 4 extra bytes a word fits at index 2 but not at 3, and a long only at 0.
    return index >= 0 && static_cast<std::size_t>(index) + size <= w.extra.size();
}

WORD ReadExtraWord(const Window& w, int index) {
    // The low byte comes first: 0x34, 0x12 reads as 0x1234. Working by bytes allows odd indexes;
    // callers check FitsExtra beforehand.
    return static_cast<WORD>(w.extra[index] | (w.extra[index + 1] << 8));
}

void WriteExtraWord(Window& w, int index, WORD value) {
    w.extra[index] = LOBYTE(value);
    w.extra[index + 1] = HIBYTE(value);
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (index) {
        case GWW_ID:
            return w->id;
        case GWW_HINSTANCE:
            return static_cast<WORD>(w->instance.value);
        case GWW_HWNDPARENT:
            return static_cast<WORD>(GetParent(hwnd).value);
        default:
            return FitsExtra(*w, index, 2) ? ReadExtraWord(*w, index) : 0;
    }
}

// Returns the old value. Zero also stands for failure, so a caller cannot tell it from an old
// value of zero.
WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
        case GWW_ID:
            w->id = value;
            break;
        case GWW_HINSTANCE:
            w->instance = HINSTANCE(DWORD{value});
            break;
        case GWW_HWNDPARENT:
            return 0;  // SetParent changes the parent
        default:
            if (!FitsExtra(*w, index, 2))
                return 0;
            WriteExtraWord(*w, index, value);
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    if (index == GWL_WNDPROC)
        return WndProcToLong(w->proc);
    if (index == GWL_STYLE)
        return static_cast<LONG>(w->style);
    if (!FitsExtra(*w, index, 4))
        return 0;
    return static_cast<LONG>(MAKELONG(ReadExtraWord(*w, index), ReadExtraWord(*w, index + 2)));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    LONG old = GetWindowLong(hwnd, index);
    if (index == GWL_WNDPROC) {
        // An unknown token leaves the current procedure in place. The old token returned on
        // success is what a subclass passes to CallWindowProc to reach the previous procedure.
        WNDPROC proc = LongToWndProc(value);
        if (!proc)
            return 0;
        w->proc = proc;
    } else if (index == GWL_STYLE) {
        // Only the stored bits change; nothing is laid out or repainted here.
        w->style = static_cast<DWORD>(value);
    } else {
        if (!FitsExtra(*w, index, 4))
            return 0;
        WriteExtraWord(*w, index, LOWORD(static_cast<DWORD>(value)));
        WriteExtraWord(*w, index + 2, HIWORD(static_cast<DWORD>(value)));
    }
    return old;
}

// Procedure tokens are 0x7F000000 plus the procedure's place in the table, so that no token is
// a small number a caller might pass by mistake.
LONG WndProcToLong(WNDPROC proc) {
    if (!proc)
        return 0;
    // The table only grows at its end, so a procedure keeps the token it first got; the third one
    // entered has 0x7F000002.
    auto& t = S().procTokens;
    auto it = std::find(t.begin(), t.end(), proc);
    if (it == t.end())
        it = t.insert(t.end(), proc);
    return static_cast<LONG>(0x7F000000 + (it - t.begin()));
}

WNDPROC LongToWndProc(LONG token) {
    auto& t = S().procTokens;
    // Zero and other small numbers give a negative index and so a null procedure, for which
    // CallWindowProc returns 0.
    LONG index = token - 0x7F000000;
    if (index < 0 || static_cast<std::size_t>(index) >= t.size())
        return nullptr;
    return t[static_cast<std::size_t>(index)];
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProc(LONG procToken, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(LongToWndProc(procToken), hwnd, message, wParam, lParam);
}
