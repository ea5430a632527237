// Cursors: the standard shapes and cursor resources, the current cursor and its show count.
#include "user/state.h"

#include "display/display.h"
#include "user/icon.h"

namespace win16::user {

namespace {

// Standard cursors are handles 0x7F00 + (IDC number - 32512), which never meet a resource's.
constexpr DWORD kStandardBase = 0x7F00;

// The cursor counts as shown while showCount is 0 or more, so the starting 0 means visible.
// ShowCursor moves the count; SetCursor only reads it.
struct CursorState {
    HCURSOR current;
    int showCount = 0;
};

CursorState& C() {
    static CursorState c;
    return c;
}

// Two separate ranges are accepted, so an id between them, such as 32600, is refused.
bool IsStandardId(std::uintptr_t id) {
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645);
}

}  // namespace

HCURSOR CursorForHit(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            return LoadCursor(HINSTANCE(), IDC_SIZEWE);
        case HTTOP:
        case HTBOTTOM:
            return LoadCursor(HINSTANCE(), IDC_SIZENS);
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
        case HTGROWBOX:
            return LoadCursor(HINSTANCE(), IDC_SIZENWSE);
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return LoadCursor(HINSTANCE(), IDC_SIZENESW);
        default:
            return LoadCursor(HINSTANCE(), IDC_ARROW);
    }
}

// The IDC number of a standard cursor, 0 for any other.
int StandardCursorId(HCURSOR cursor) {
    // This test also keeps the subtraction below from wrapping for small handle values.
    if (cursor.value < kStandardBase)
        return 0;
    std::uintptr_t id = cursor.value - kStandardBase + 32512;
    return IsStandardId(id) ? static_cast<int>(id) : 0;
}

// The state is written directly, without cursorChanged, so the display is not told of the reset
// from here.
void ResetCursors() {
    C().current = LoadCursor(HINSTANCE(), IDC_ARROW);
    C().showCount = 0;
}

}  // namespace win16::user

using namespace win16::user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // The pointer may carry a number instead of a string. With a null instance it is only compared
    // as a number and not read through.
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (!instance)
        return IsStandardId(id) ? HCURSOR(static_cast<DWORD>(kStandardBase + id - 32512))
                                : HCURSOR();
    return LoadCursorResource(instance, name);
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = C().current;
    // Setting the same cursor again returns here, so repeated WM_SETCURSOR handling does not
    // notify the display each time.
    if (old == cursor)
        return old;
    C().current = cursor;
    win16::display::Current().cursorChanged(cursor, C().showCount >= 0);
    return old;
}

HCURSOR GetCursor() {
    return C().current;
}

// Calls add up: after two hides the count is -2, and two shows are needed before the cursor is
// visible again.
int ShowCursor(BOOL show) {
    C().showCount += show ? 1 : -1;
    win16::display::Current().cursorChanged(C().current, C().showCount >= 0);
    return C().showCount;
}
