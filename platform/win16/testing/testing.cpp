// The testing API: scripted input, the clock, running the queue and reading the screen.
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include "display/display.h"
#include "user/state.h"

#include <png.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace win16::user {
// Queues scripted mouse and key input, runs the message queue, and reads the result back as pixels
// or PNG files. The input functions only add records to the input queue; a message loop, such as
// `RunUntilIdle` or a dialog's own, has to run before windows react. `ResetDesktop` belongs at the
// start of a test, since it chooses the headless display and turns scripted input on. Pixels come
// from the screen GDI draws on, except for the `Shown` functions, which ask the current display.
void SetInputScripted(bool on);
void OnScreenResized();
int StandardCursorId(HCURSOR cursor);
bool CaretIsDrawn();
}  // namespace win16::user

namespace win16::testing {

namespace {

using user::RawInput;

// Fields a kind doesn't use are passed as zero: `vk` for the mouse, the point and button for keys.
void Queue(RawInput::Kind kind, POINT pt, int button, int vk) {
    RawInput r;
    r.kind = kind;
    r.pt = pt;
    r.button = button;
    r.vk = vk;
    user::QueueInput(r);
}

// The key and shift state that type a character on the US keyboard.
bool KeyOfChar(char c, int& vk, bool& shift) {
    // The position of a sign is its digit key: '!' is at 1, so it becomes key '1' with shift, and
    // ')' at 0 becomes '0'.
    static const char shifted[] = ")!@#$%^&*(";
    // Cleared first, so the branches that return without touching it mean an unshifted key. `vk`
    // is left unset when the result is false.
    shift = false;
    if (std::isalpha(static_cast<unsigned char>(c))) {
        vk = std::toupper(static_cast<unsigned char>(c));
        shift = std::isupper(static_cast<unsigned char>(c)) != 0;
        return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        vk = c;
        return true;
    }
    // Stops at 10 to leave out the string's terminating zero, which would otherwise match a zero
    // character.
    for (int i = 0; i < 10; ++i)
        if (shifted[i] == c) {
            vk = '0' + i;
            shift = true;
            return true;
        }
    struct Pair {
        char plain, upper;
        int vk;
    };
    static const Pair keys[] = {{';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC},
                                {'-', '_', 0xBD}, {'.', '>', 0xBE}, {'/', '?', 0xBF},
                                {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC},
                                {']', '}', 0xDD}, {'\'', '"', 0xDE}};
    // Either character of a pair gives the same key; ':' gives 0xBA with shift and ';' gives 0xBA
    // without.
    for (const Pair& p : keys) {
        if (c == p.plain || c == p.upper) {
            vk = p.vk;
            shift = c == p.upper;
            return true;
        }
    }
    switch (c) {
        case ' ':
            vk = VK_SPACE;
            return true;
        case '\r':
        case '\n':
            vk = VK_RETURN;
            return true;
        case '\t':
            vk = VK_TAB;
            return true;
        case '\b':
            vk = VK_BACK;
            return true;
        default:
            return false;
    }
}

// Saves the part of `area` that lies on the screen. If nothing does, it returns FALSE before a
// file is created.
BOOL WritePng(const RECT& area, const std::string& path) {
    RECT r = area;
    SIZE screen = gdi::GetScreenSize();
    RECT bounds{0, 0, screen.cx, screen.cy};
    // On a screen 640 wide, an area from 600 to 700 is cut to 600 to 640, giving a picture 40
    // wide. It also keeps the pixel index below within the row.
    IntersectRect(&r, &r, &bounds);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return FALSE;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return FALSE;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this `setjmp`, so failures while writing share
    // the cleanup of failed creation, and the partial file is removed.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        return FALSE;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    for (int y = r.top; y < r.bottom; ++y) {
        auto pixels = gdi::ScreenRow(y);
        for (int x = 0; x < width; ++x) {
            // The source is indexed by screen column, the output row from 0, hence the added
            // `r.left`.
            COLORREF c = pixels[static_cast<std::size_t>(r.left + x)];
            row[static_cast<std::size_t>(x) * 3] = GetRValue(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = GetGValue(c);
            row[static_cast<std::size_t>(x) * 3 + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a write that fails only here also gives FALSE.
    return std::fclose(file) == 0 ? TRUE : FALSE;
}

}  // namespace

// Also drops queued dialog scripts and message box answers, so those must be queued after this
// call.
void ResetDesktop(int width, int height) {
    display::Use(display::MakeHeadless());
    user::Reset();
    gdi::SetScreenSize(width, height);
    user::SetInputScripted(true);
    ResetDialogScripts();
}

POINT ClientPoint(HWND hwnd, int x, int y) {
    // Coordinates are cut to 16 bits, so values outside -32768 to 32767 wrap.
    POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    ClientToScreen(hwnd, &p);
    return p;
}

void MouseMove(POINT screen) {
    Queue(RawInput::Kind::MouseMove, screen, 0, 0);
}
void MouseDown(POINT screen, int button) {
    Queue(RawInput::Kind::ButtonDown, screen, button, 0);
}
void MouseUp(POINT screen, int button) {
    Queue(RawInput::Kind::ButtonUp, screen, button, 0);
}

// Queues no move first; the press carries its own position.
void Click(POINT screen, int button) {
    MouseDown(screen, button);
    MouseUp(screen, button);
}

void KeyDown(int virtualKey) {
    Queue(RawInput::Kind::KeyDown, POINT{}, 0, virtualKey);
}
void KeyUp(int virtualKey) {
    Queue(RawInput::Kind::KeyUp, POINT{}, 0, virtualKey);
}

void Key(int virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

// Characters with no key in `KeyOfChar` are skipped. "A" queues shift down, A down, A up, shift
// up; "a" only the middle two.
void TypeText(const std::string& text) {
    for (char c : text) {
        int vk;
        bool shift;
        if (!KeyOfChar(c, vk, shift))
            continue;
        if (shift)
            KeyDown(VK_SHIFT);
        Key(vk);
        if (shift)
            KeyUp(VK_SHIFT);
    }
}

// True means WM_QUIT was taken off the queue. False means either an empty queue or that
// `maxMessages` were handled, and the limit is tested first so that no extra message is removed.
bool RunUntilIdle(int maxMessages) {
    MSG m;
    for (int n = 0; n < maxMessages && PeekMessage(&m, HWND(), 0, 0, PM_REMOVE); ++n) {
        if (m.message == WM_QUIT)
            return true;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return false;
}

void OnIdle(std::function<bool()> handler) {
    display::SetIdleHandler(std::move(handler));
}

void ResizeScreen(int width, int height) {
    // Windows are told only if the new size was taken.
    if (gdi::SetScreenSize(width, height))
        user::OnScreenResized();
}

COLORREF ScreenPixel(int x, int y) {
    return gdi::ScreenPixel(x, y);
}

COLORREF ClientPixel(HWND hwnd, int x, int y) {
    POINT p = ClientPoint(hwnd, x, y);
    return gdi::ScreenPixel(p.x, p.y);
}

BOOL SaveScreenPng(const std::string& path) {
    SIZE s = gdi::GetScreenSize();
    return WritePng(RECT{0, 0, s.cx, s.cy}, path);
}

// The picture is cut from the screen, so it includes the frame, shows whatever covers the window
// and loses parts beyond the edge.
BOOL SaveWindowPng(HWND hwnd, const std::string& path) {
    if (!IsWindow(hwnd))
        return FALSE;
    RECT r;
    GetWindowRect(hwnd, &r);
    return WritePng(r, path);
}

BOOL SaveRectPng(const RECT& screen, const std::string& path) {
    return WritePng(screen, path);
}

// If SDL can't be set up, the current display stays in use. Otherwise all windows are invalidated
// so that they are painted again for the new one.
BOOL UseRealDisplay() {
    auto sdl = display::MakeSdl();
    if (!sdl)
        return FALSE;
    display::Use(std::move(sdl));
    InvalidateRect(HWND(), nullptr, TRUE);
    return TRUE;
}

COLORREF ShownPixel(int x, int y) {
    return display::Current().shownPixel(x, y);
}

POINT ShownPointer() {
    // (-1, -1) stands for no shown pointer.
    return display::Current().shownPointer().value_or(POINT{-1, -1});
}

int CurrentCursorId() {
    return user::StandardCursorId(GetCursor());
}

bool CaretVisible() {
    return user::CaretIsDrawn();
}

}  // namespace win16::testing
