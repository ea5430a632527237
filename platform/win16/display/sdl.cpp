// The SDL2 backend: a real window showing the screen framebuffer, whose mouse and keyboard
// events become USER's input. Resizing the window resizes the desktop.
#include "display/display.h"

#include "user/icon.h"
#include "user/state.h"

#include <SDL.h>

#include <unordered_map>

namespace win16::user {
int StandardCursorId(HCURSOR cursor);
void OnScreenResized();
void RequestEndSession();
}  // namespace win16::user

namespace win16::display {

namespace {

// Returns 0 for a key with no counterpart, and handle() drops such a key. Letter keycodes are the
// lower-case characters while the virtual keys are the upper-case ones, so SDLK_c gives 'A' + 2,
// which is 'C'.
int VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return VK_F1 + (k - SDLK_F1);
    // SDL numbers the keypad digits 1 to 9 in a row and puts 0 after 9, while VK_NUMPAD0 stands
    // before VK_NUMPAD1. That is why keypad 0 cannot join this range and has a case of its own
    // below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_KP_0:
            return VK_NUMPAD0;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        // Left and right modifier keys fold into one virtual key, so the side that was pressed is
        // lost here.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        case SDLK_KP_DIVIDE:
            return VK_DIVIDE;
        case SDLK_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDLK_SCROLLLOCK:
            return VK_SCROLL;
        // A keycode names the key and not the typed character: with Shift held, a key that types
        // ':' over ';' still arrives as SDLK_SEMICOLON.
        case SDLK_SEMICOLON:
            return 0xBA;
        case SDLK_EQUALS:
            return 0xBB;
        case SDLK_COMMA:
            return 0xBC;
        case SDLK_MINUS:
            return 0xBD;
        case SDLK_PERIOD:
            return 0xBE;
        case SDLK_SLASH:
            return 0xBF;
        case SDLK_BACKQUOTE:
            return 0xC0;
        case SDLK_LEFTBRACKET:
            return 0xDB;
        case SDLK_BACKSLASH:
            return 0xDC;
        case SDLK_RIGHTBRACKET:
            return 0xDD;
        case SDLK_QUOTE:
            return 0xDE;
        default:
            return 0;
    }
}

// Turns the number from StandardCursorId() into SDL's cursor. The result also serves as the index
// into cursors_. A number not listed here shows the arrow.
SDL_SystemCursor SystemCursor(int idc) {
    switch (idc) {
        case 32513:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case 32514:
            return SDL_SYSTEM_CURSOR_WAIT;
        case 32515:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 32640:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case 32642:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case 32643:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case 32644:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case 32645:
            return SDL_SYSTEM_CURSOR_SIZENS;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// Call open() first, since the other methods use the window and renderer it makes. Input flows
// from SDL's queue through handle() into user::QueueInput(), and pixels flow from the GDI screen
// through present() into the texture and the window. full_ links the two: an event that spoils the
// picture sets it, and the next present() then draws the whole screen.
class Sdl final : public Backend {
  public:
    // May stop half way and return false. What was made until then stays in the members, and the
    // destructor frees it.
    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return false;
        SIZE s = gdi::GetScreenSize();
        window_ = SDL_CreateWindow("Korva", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, s.cx,
                                   s.cy, SDL_WINDOW_RESIZABLE);
        if (!window_)
            return false;
        // With no flags SDL picks a renderer itself. The software one is asked for by name when
        // that fails, so a machine without usable acceleration still gets a window.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        return renderer_ && makeTexture(s.cx, s.cy);
    }

    ~Sdl() override {
        for (SDL_Cursor* c : cursors_)
            if (c)
                SDL_FreeCursor(c);
        // The texture belongs to the renderer and the renderer to the window, so they go in that
        // order. The null checks matter after an open() that failed early.
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
        // SDL's video stays up for the life of the process: ending it unloads the X11
        // libraries, which keep allocations of their own.
    }

    // Events come before drawing, so a resize in the queue has already replaced the texture when
    // present() runs, and what the handlers changed on the screen shows in the same call.
    void pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
        present();
    }

    bool wait(std::optional<DWORD> timeoutMs) override {
        // Shows finished drawing before blocking; otherwise it would stay unseen until the next
        // event.
        present();
        // With a null event SDL leaves what arrived in its queue, so the following pump() still
        // finds it. A timeout also counts as success, because a real window can get input later.
        if (timeoutMs)
            SDL_WaitEventTimeout(nullptr, static_cast<int>(*timeoutMs));
        else
            SDL_WaitEvent(nullptr);
        return true;
    }

    void cursorChanged(HCURSOR cursor, bool visible) override {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        // A cursor with pixels of its own is converted once and kept under its handle value. When
        // the conversion fails the entry stays null, the standard cursor below is shown instead,
        // and the next call tries again.
        if (const user::IconPixels* p = user::ImageOf(cursor.value)) {
            SDL_Cursor*& c = custom_[cursor.value];
            if (!c)
                c = MakeCursor(*p);
            if (c) {
                SDL_SetCursor(c);
                return;
            }
        }
        int idc = user::StandardCursorId(cursor);
        SDL_SystemCursor which = SystemCursor(idc);
        SDL_Cursor*& c = cursors_[which];
        if (!c)
            c = SDL_CreateSystemCursor(which);
        if (c)
            SDL_SetCursor(c);
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    // The window shows the screen unscaled, so a screen point is a point of the window.
    void movePointer(POINT screen) override { SDL_WarpMouseInWindow(window_, screen.x, screen.y); }

    // Computes the position from the desktop-wide mouse state, so it also answers while the
    // pointer is outside the window, with coordinates that are then negative or beyond the screen
    // size. A pointer at (500, 300) with the window at (400, 250) gives (100, 50).
    std::optional<POINT> shownPointer() override {
        int x = 0, y = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&x, &y);
        SDL_GetWindowPosition(window_, &wx, &wy);
        return POINT{static_cast<std::int16_t>(x - wx), static_cast<std::int16_t>(y - wy)};
    }

    COLORREF shownPixel(int x, int y) override {
        // Brings the window up to date first, so that the pixel read back includes drawing not yet
        // shown.
        present();
        SDL_Rect r{x, y, 1, 1};
        Uint32 pixel = 0;
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_XBGR8888, &pixel, 4) != 0)
            return CLR_INVALID;
        // XBGR8888 keeps red in the low byte, as COLORREF does, so dropping the unused top byte is
        // the whole conversion.
        return pixel & 0x00FFFFFF;
    }

    const char* name() const override { return "SDL2"; }

  private:
    // A cursor image in colours: where the mask lets the screen show through, transparent.
    static SDL_Cursor* MakeCursor(const user::IconPixels& p) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!s)
            return nullptr;
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                std::size_t i = static_cast<std::size_t>(y * p.width + x);
                // Colour 0 under a set mask bit is transparent, and colour 0 under a clear one is
                // opaque black. A set mask bit with a non-zero colour is drawn opaque in that
                // colour, since an SDL colour cursor cannot combine with the screen below it.
                bool shows = !p.mask[i] || p.color[i];
                // The pitch counts bytes and may include padding, so a row starts at y * (pitch /
                // 4) pixels and not at y * width.
                px[y * (s->pitch / 4) + x] = (p.color[i] & 0x00FFFFFF) | (shows ? 0xFF000000u : 0);
            }
        SDL_Cursor* c = SDL_CreateColorCursor(s, p.hotspot.x, p.hotspot.y);
        SDL_FreeSurface(s);
        return c;
    }

    // Replaces the texture, for open() and for each resize. The new one holds no picture yet,
    // hence full_. If creation fails, texture_ is null and present() does nothing.
    bool makeTexture(int w, int h) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XBGR8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        full_ = true;
        return texture_ != nullptr;
    }

    void present() {
        if (!texture_)
            return;
        // Taken even when the whole screen is due, because the full frame covers this rectangle
        // too.
        RECT dirty = gdi::TakeScreenDirty();
        SIZE s = gdi::GetScreenSize();
        if (full_)
            dirty = RECT{0, 0, s.cx, s.cy};
        full_ = false;
        // Nothing changed, so the window keeps its last picture.
        if (dirty.right <= dirty.left || dirty.bottom <= dirty.top)
            return;
        auto top = gdi::ScreenRow(dirty.top);
        if (top.empty())
            return;
        SDL_Rect r{dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top};
        // The source pointer is the first changed pixel and the pitch is that of a whole screen
        // row: 640 pixels wide gives 2560 bytes. This relies on the screen's rows lying back to
        // back, four bytes a pixel.
        SDL_UpdateTexture(texture_, &r, top.data() + dirty.left, s.cx * 4);
        SDL_RenderClear(renderer_);
        // The whole texture is drawn even after a small change, because SDL does not promise that
        // the back buffer survives a present.
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void mouse(user::RawInput::Kind kind, int x, int y, int button) {
        user::RawInput r;
        r.kind = kind;
        r.pt = POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        r.button = button;
        user::QueueInput(r);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEMOTION:
                mouse(user::RawInput::Kind::MouseMove, e.motion.x, e.motion.y, 0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // USER's button numbers are 0 left, 1 right and 2 for the middle one, and the
                // extra side buttons also end up as 2.
                int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                        : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                              : 2;
                mouse(e.type == SDL_MOUSEBUTTONDOWN ? user::RawInput::Kind::ButtonDown
                                                    : user::RawInput::Kind::ButtonUp,
                      e.button.x, e.button.y, b);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // SDL reports a held key as repeated key-down events, and these are passed on as
                // further KeyDown inputs.
                int vk = VirtualKey(e.key.keysym.sym);
                if (!vk)
                    break;
                user::RawInput r;
                r.kind = e.type == SDL_KEYDOWN ? user::RawInput::Kind::KeyDown
                                               : user::RawInput::Kind::KeyUp;
                r.vk = vk;
                user::QueueInput(r);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The screen takes its new size before USER hears of it, so OnScreenResized()
                    // already works with the new dimensions, and the texture must match them
                    // before the next present().
                    gdi::SetScreenSize(e.window.data1, e.window.data2);
                    makeTexture(e.window.data1, e.window.data2);
                    user::OnScreenResized();
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // The window system lost part of the picture though the screen did not change,
                    // so no dirty rectangle would bring it back.
                    full_ = true;
                }
                break;
            case SDL_QUIT:
                // Closing the window ends the session: every window is asked, as Windows would.
                user::RequestEndSession();
                break;
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Indexed by SDL_SystemCursor; a slot stays null until that cursor is first needed.
    SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
    std::unordered_map<DWORD, SDL_Cursor*> custom_;
    bool full_ = true;
};

}  // namespace

// On failure the half-opened object is destroyed here and the caller gets null, on which Choose()
// falls back to the headless display.
std::unique_ptr<Backend> MakeSdl() {
    auto sdl = std::make_unique<Sdl>();
    if (!sdl->open())
        return nullptr;
    return sdl;
}

}  // namespace win16::display
