// Window classes: registration, look-up by name or atom, class words and longs.
#include "user/state.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

namespace win16::user {

namespace {

// Class names may be passed as atoms: a pointer value below 0x10000 is a number and must not be
// read as a string.
bool IsAtomName(LPCSTR name) {
    return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

WindowClass* FindByArg(LPCSTR name) {
    // Null is also below 0x10000, so it is turned away before the atom test.
    if (!name)
        return nullptr;
    if (IsAtomName(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& c : S().classes)
            if (c->atom == atom)
                return c.get();
        return nullptr;
    }
    return FindClass(name);
}

// Words are kept low byte first: 0x34 followed by 0x12 reads as 0x1234. The caller checks the
// range with FitsExtra().
WORD ReadWord(const std::vector<BYTE>& bytes, int index) {
    return static_cast<WORD>(bytes[index] | (bytes[index + 1] << 8));
}

void WriteWord(std::vector<BYTE>& bytes, int index, WORD value) {
    bytes[index] = LOBYTE(value);
    bytes[index + 1] = HIBYTE(value);
}

// The sign is tested before the cast, as a negative index would turn into a huge one. With 4 extra
// bytes, a word fits at index 2 but not at 3.
bool FitsExtra(const std::vector<BYTE>& bytes, int index, int size) {
    return index >= 0 && static_cast<std::size_t>(index) + size <= bytes.size();
}

}  // namespace

// Case is ignored. The lengths are compared first, so a name never matches a longer one that
// starts with it, and the view needs no terminating zero.
WindowClass* FindClass(std::string_view name) {
    for (auto& c : S().classes)
        if (c->name.size() == name.size() &&
            strncasecmp(c->name.c_str(), name.data(), name.size()) == 0)
            return c.get();
    return nullptr;
}

WindowClass* ClassOfArg(LPCSTR name) {
    return FindByArg(name);
}

}  // namespace win16::user

using namespace win16::user;

// Returns the new atom, or 0 on refusal. All checks come before anything changes, so a refused
// class uses up no atom and leaves no entry.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    if (reinterpret_cast<std::uintptr_t>(wc->lpszClassName) < 0x10000)
        return 0;
    // Negative sizes would become enormous in the cast to size_t below, and the upper bound keeps
    // them in the range of a signed 16-bit int.
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 0x7FFF ||
        wc->cbWndExtra > 0x7FFF)
        return 0;
    // Names are unique across all instances, since FindClass() does not look at the owner.
    if (*wc->lpszClassName == 0 || FindClass(wc->lpszClassName))
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->atom = S().nextAtom++;
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        auto v = reinterpret_cast<std::uintptr_t>(wc->lpszMenuName);
        // A menu given by number is stored as text, so resource 5 becomes "#5" and one string
        // field serves both kinds.
        c->menuName = v < 0x10000 ? "#" + std::to_string(v) : std::string(wc->lpszMenuName);
    }
    c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    c->windowExtra = wc->cbWndExtra;
    // The atom is saved first because c is empty once it has been moved into the list.
    ATOM atom = c->atom;
    S().classes.push_back(std::move(c));
    return atom;
}

// The instance is ignored; the name or atom alone picks the class.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    WindowClass* c = FindByArg(className);
    if (!c)
        return FALSE;
    // Windows point straight at their class, so erasing one in use would leave those pointers
    // dangling.
    for (auto& [handle, w] : S().windows)
        if (w->cls == c)
            return FALSE;  // still in use
    auto& v = S().classes;
    v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
    WindowClass* c = FindByArg(className);
    if (!c || !out)
        return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = static_cast<int>(c->extra.size());
    out->cbWndExtra = c->windowExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // Both names point into the class's own strings, so they last only as long as the class stays
    // registered. A numbered menu comes back in its "#5" form.
    out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = W(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminating zero: "Button" in a buffer of 5 gives "Butt" and
    // returns 4.
    int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    switch (index) {
        case GCW_HBRBACKGROUND:
            // Handles are cut to their low 16 bits to fit the WORD result, here and in the cases
            // below.
            return static_cast<WORD>(c.background.value);
        case GCW_HCURSOR:
            return static_cast<WORD>(c.cursor.value);
        case GCW_HICON:
            return static_cast<WORD>(c.icon.value);
        case GCW_HMODULE:
            return static_cast<WORD>(c.instance.value);
        case GCW_CBWNDEXTRA:
            return static_cast<WORD>(c.windowExtra);
        case GCW_CBCLSEXTRA:
            return static_cast<WORD>(c.extra.size());
        case GCW_STYLE:
            return c.style;
        default:
            // The named indices are negative; from 0 up, the index is a byte offset into the
            // class's extra bytes, and one that does not fit gives 0.
            return FitsExtra(c.extra, index, 2) ? ReadWord(c.extra, index) : 0;
    }
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    // The old value is read before the switch overwrites it. A 0 result may mean either failure or
    // an old value of 0.
    WORD old = GetClassWord(hwnd, index);
    switch (index) {
        case GCW_HBRBACKGROUND:
            // The class takes the new handle; the brush it replaces is not deleted here, so that
            // stays with the caller.
            c.background = HBRUSH(DWORD{value});
            break;
        case GCW_HCURSOR:
            c.cursor = HCURSOR(DWORD{value});
            break;
        case GCW_HICON:
            c.icon = HICON(DWORD{value});
            break;
        case GCW_STYLE:
            c.style = value;
            break;
        default:
            // The sizes and the module have no case above, so their negative indices end here and
            // are refused.
            if (!FitsExtra(c.extra, index, 2))
                return 0;
            WriteWord(c.extra, index, value);
    }
    return old;
}

LONG GetClassLong(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    if (index == GCL_WNDPROC)
        return WndProcToLong(c.proc);
    if (!FitsExtra(c.extra, index, 4))
        return 0;
    // The low word comes first: the bytes 78 56 34 12 give 0x12345678. SetClassLong() writes them
    // in the same order.
    return static_cast<LONG>(MAKELONG(ReadWord(c.extra, index), ReadWord(c.extra, index + 2)));
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    LONG old = GetClassLong(hwnd, index);
    if (index == GCL_WNDPROC) {
        WNDPROC proc = LongToWndProc(value);
        // A value that stands for no procedure leaves the class as it was.
        if (!proc)
            return 0;
        c.proc = proc;
        return old;
    }
    // All 4 bytes must fit before the first word is written, so a refused call never leaves half a
    // value behind.
    if (!FitsExtra(c.extra, index, 4))
        return 0;
    WriteWord(c.extra, index, LOWORD(static_cast<DWORD>(value)));
    WriteWord(c.extra, index + 2, HIWORD(static_cast<DWORD>(value)));
    return old;
}
