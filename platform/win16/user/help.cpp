// WinHelp's viewer: one top-level window showing a topic of a help file, with Index, Back,
// jumps and a vertical scroll bar.
#include "user/help_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace win16::user {

namespace {

constexpr char kClass[] = "KorvaHelpViewer";
constexpr UINT kIndexCommand = 1;
constexpr UINT kBackCommand = 2;
constexpr int kMargin = 8;
constexpr int kGap = 6;  // between paragraphs
constexpr COLORREF kJumpColour = RGB(0, 128, 0);

// One laid-out block of text. The pointer leads into the loaded HelpFile and is null for the title
// or a message, so these entries must be rebuilt by Layout once the file is replaced.
struct Placed {
    RECT rect;  // in the topic's coordinates (before scrolling)
    const HelpParagraph* paragraph = nullptr;
};

// State of the single viewer window. A set `shown` means a topic of `file` is on view; otherwise
// `message` is. `back` holds the contexts to return to, newest last, and the three fonts are owned
// here until WM_DESTROY.
struct Viewer {
    HWND window;
    std::string path;
    std::optional<HelpFile> file;
    std::optional<DWORD> shown;
    std::string message;  // shown instead of a topic
    std::vector<DWORD> back;
    int scroll = 0;
    int height = 0;  // of the laid-out topic
    std::vector<Placed> placed;
    HFONT titleFont, textFont, jumpFont;
};

Viewer& V() {
    static Viewer viewer;
    return viewer;
}

// Compares paths without regard to case, character by character. Nothing is normalised, so a
// relative and a full path to one file count as different.
bool SamePath(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The bytes of a help file, or nullopt with the reason.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
    HFILE f = _lopen(path.c_str(), OF_READ);
    if (f == HFILE_ERROR) {
        error = "Cannot open the help file " + path + ".";
        return std::nullopt;
    }
    // Seeking to the end yields the length; the second seek below must return to the start before
    // reading.
    LONG size = _llseek(f, 0, 2);
    if (size < 0 || static_cast<std::size_t>(size) > kMaxHelpFileBytes || _llseek(f, 0, 0) != 0) {
        _lclose(f);
        error =
            size < 0 ? "Cannot read the help file " + path + "." : "The help file is too large.";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        // Reads in pieces of at most 32768 bytes, which keeps a count distinct from the error
        // value 0xFFFF. A file of 70000 bytes takes 32768, 32768 and 4464.
        UINT chunk = static_cast<UINT>(std::min<std::size_t>(bytes.size() - got, 0x8000));
        UINT n = _lread(f, bytes.data() + got, chunk);
        if (n == 0xFFFF || n == 0)
            break;
        got += n;
    }
    _lclose(f);
    // A read that fails or ends early is refused as a whole, so the parser never gets a partly
    // filled buffer. An empty file passes as an empty string.
    if (got != bytes.size()) {
        error = "Cannot read the help file " + path + ".";
        return std::nullopt;
    }
    return bytes;
}

RECT ClientRectOf(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// Lays the topic out for the client's width: the title, then each paragraph.
void Layout(Viewer& v) {
    v.placed.clear();
    v.height = 0;
    const HelpTopic* topic = v.file && v.shown ? v.file->find(*v.shown) : nullptr;
    RECT client = ClientRectOf(v.window);
    // A client 320 pixels wide gives 304 for text; the floor of 40 keeps a wrapping width in a
    // very narrow window.
    int width = std::max(client.right - 2 * kMargin, 40);
    HDC dc = GetDC(v.window);
    int y = kMargin;
    // Measures one block at y and moves y below it. DT_CALCRECT draws nothing but sets the
    // rectangle's bottom to fit the wrapped text: a title 16 pixels high occupies 8 to 24 and
    // leaves y at 30.
    auto place = [&](const std::string& text, HFONT font, const HelpParagraph* p) {
        HGDIOBJ old = SelectObject(dc, font);
        RECT r{static_cast<std::int16_t>(kMargin), static_cast<std::int16_t>(y),
               static_cast<std::int16_t>(kMargin + width), static_cast<std::int16_t>(y)};
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
                 DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        v.placed.push_back(Placed{r, p});
        y = r.bottom + kGap;
    };
    if (topic) {
        place(topic->title, v.titleFont, nullptr);
        y += kGap;
        for (const HelpParagraph& p : topic->paragraphs)
            place(p.text, p.jump ? v.jumpFont : v.textFont, &p);
    } else {
        place(v.message, v.textFont, nullptr);
    }
    ReleaseDC(v.window, dc);
    v.height = y;
    int most = std::max(0, v.height - client.bottom);
    // A taller window or shorter topic can leave the old position past the end. With height 500
    // and client height 300 the limit is 200, so 250 becomes 200.
    v.scroll = std::clamp(v.scroll, 0, most);
    SetScrollRange(v.window, SB_VERT, 0, most, FALSE);
    SetScrollPos(v.window, SB_VERT, v.scroll, TRUE);
}

// Draws the blocks where Layout put them, shifted up by the scroll position. Font and wrapping
// flags must match those used for measuring, or the text would break differently and run outside
// its rectangle.
void Paint(Viewer& v) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(v.window, &ps);
    SetBkMode(dc, TRANSPARENT);
    const HelpTopic* topic = v.file && v.shown ? v.file->find(*v.shown) : nullptr;
    for (std::size_t i = 0; i < v.placed.size(); ++i) {
        const Placed& p = v.placed[i];
        // Title and message both have a null paragraph; the title is the first block while a topic
        // is found.
        bool title = topic && i == 0;
        bool jump = p.paragraph && p.paragraph->jump;
        HGDIOBJ old = SelectObject(dc, title ? v.titleFont : jump ? v.jumpFont : v.textFont);
        SetTextColor(dc, jump ? kJumpColour : GetSysColor(COLOR_WINDOWTEXT));
        RECT r = p.rect;
        OffsetRect(&r, 0, -v.scroll);
        const std::string& text = p.paragraph ? p.paragraph->text
                                  : title     ? topic->title
                                              : v.message;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(v.window, &ps);
}

// Brings menu, layout and picture into line with the state. Callers change `file`, `shown`, `back`
// or `message` first, since the grey state of Back and the text to lay out are read from them
// here.
void Refresh(Viewer& v) {
    bool loaded = v.file.has_value();
    HMENU menu = GetMenu(v.window);
    EnableMenuItem(menu, kIndexCommand, MF_BYCOMMAND | (loaded ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, kBackCommand,
                   MF_BYCOMMAND | (loaded && !v.back.empty() ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(v.window);
    Layout(v);
    InvalidateRect(v.window, nullptr, TRUE);
}

// Shows a topic of the loaded file, remembering the one it replaces; FALSE for an unknown one.
bool ShowTopic(Viewer& v, DWORD context, bool remember) {
    // Needs a loaded file; callers check that beforehand.
    if (!v.file->find(context)) {
        v.message = "The topic " + std::to_string(context) + " is not in this help file.";
        // The topic being left is still remembered, so Back leads from the message to it. The
        // unknown context itself never enters the history.
        if (remember && v.shown)
            v.back.push_back(*v.shown);
        v.shown.reset();
        Refresh(v);
        return false;
    }
    // Asking again for the topic on view adds no entry, so Back does not appear to do nothing.
    if (remember && v.shown && *v.shown != context)
        v.back.push_back(*v.shown);
    v.shown = context;
    v.scroll = 0;
    Refresh(v);
    return true;
}

void ScrollTo(Viewer& v, int pos) {
    RECT client = ClientRectOf(v.window);
    int most = std::max(0, v.height - client.bottom);
    pos = std::clamp(pos, 0, most);
    // At either end of the range a further step changes nothing and costs no repaint.
    if (pos == v.scroll)
        return;
    v.scroll = pos;
    SetScrollPos(v.window, SB_VERT, pos, TRUE);
    InvalidateRect(v.window, nullptr, TRUE);
}

void OnScroll(Viewer& v, WPARAM code, int thumb) {
    RECT client = ClientRectOf(v.window);
    // A page is one line short of the client height, so a strip of 16 pixels stays in view: 200
    // pixels scroll by 184. In a very low window a page is still one line.
    int line = 16, page = std::max(line, client.bottom - line);
    switch (code) {
        case SB_LINEUP:
            ScrollTo(v, v.scroll - line);
            break;
        case SB_LINEDOWN:
            ScrollTo(v, v.scroll + line);
            break;
        case SB_PAGEUP:
            ScrollTo(v, v.scroll - page);
            break;
        case SB_PAGEDOWN:
            ScrollTo(v, v.scroll + page);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            ScrollTo(v, thumb);
            break;
        case SB_TOP:
            ScrollTo(v, 0);
            break;
        case SB_BOTTOM:
            // Deliberately past the end; ScrollTo clamps it to the last position.
            ScrollTo(v, v.height);
            break;
        default:
            break;
    }
}

void OnClick(Viewer& v, POINT pt) {
    for (const Placed& p : v.placed) {
        RECT r = p.rect;
        OffsetRect(&r, 0, -v.scroll);
        if (p.paragraph && p.paragraph->jump && PtInRect(&r, pt)) {
            ShowTopic(v, p.paragraph->target, true);
            // ShowTopic has rebuilt `placed`, so p and the loop's iterators are no longer valid
            // and the loop must end here.
            return;
        }
    }
}

LRESULT ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer& v = V();
    // While CreateWindow runs, v.window is not yet set, so creation messages get default handling.
    // So do messages that arrive after WM_DESTROY has cleared the state.
    if (hwnd != v.window)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(v);
            return 0;
        case WM_SIZE:
            Layout(v);
            return 0;
        case WM_VSCROLL:
            // The thumb position is the signed low word of lParam; the scroll code comes in
            // wParam.
            OnScroll(v, wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                wParam == VK_HOME || wParam == VK_END) {
                WPARAM code = wParam == VK_UP      ? SB_LINEUP
                              : wParam == VK_DOWN  ? SB_LINEDOWN
                              : wParam == VK_PRIOR ? SB_PAGEUP
                              : wParam == VK_NEXT  ? SB_PAGEDOWN
                              : wParam == VK_HOME  ? SB_TOP
                                                   : SB_BOTTOM;
                OnScroll(v, code, 0);
            }
            return 0;
        case WM_LBUTTONDOWN: {
            DWORD p = static_cast<DWORD>(lParam);
            OnClick(v, POINT{static_cast<std::int16_t>(LOWORD(p)),
                             static_cast<std::int16_t>(HIWORD(p))});
            return 0;
        }
        case WM_COMMAND:
            if (v.file && wParam == kIndexCommand) {
                ShowTopic(v, v.file->index, true);
            } else if (v.file && wParam == kBackCommand && !v.back.empty()) {
                DWORD previous = v.back.back();
                // Popped before ShowTopic so that Refresh greys Back once the history is empty.
                // Passing false keeps the topic being left out of it: after 1, 2, 3 the history is
                // 1, 2, and Back shows 2 and leaves 1.
                v.back.pop_back();
                ShowTopic(v, previous, false);
            }
            return 0;
        case WM_DESTROY:
            DeleteObject(v.titleFont);
            DeleteObject(v.textFont);
            DeleteObject(v.jumpFont);
            // Clears the window handle along with file and history, so the next OpenViewer starts
            // afresh.
            v = Viewer{};
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Makes sure the window exists, creating it hidden and without a topic. An open viewer is kept
// with its file and history.
bool OpenViewer(Viewer& v) {
    if (IsWindow(v.window))
        return true;
    WNDCLASS existing;
    // The class outlives the window, so it is registered on the first opening and found again
    // later.
    if (!GetClassInfo(HINSTANCE(), kClass, &existing)) {
        WNDCLASS wc;
        wc.lpfnWndProc = ViewerProc;
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
        // A system colour index plus one stands for that colour's brush in a window class.
        wc.hbrBackground = HBRUSH(DWORD{COLOR_WINDOW + 1});
        if (!RegisterClass(&wc))
            return false;
    }
    v = Viewer{};
    v.titleFont = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    v.textFont = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    // Same size as the body text, but underlined.
    v.jumpFont = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
    HMENU menu = CreateMenu();
    AppendMenu(menu, MF_STRING, kIndexCommand, "&Index");
    AppendMenu(menu, MF_STRING, kBackCommand, "&Back");
    v.window = CreateWindow(kClass, "Help", WS_OVERLAPPEDWINDOW | WS_VSCROLL, CW_USEDEFAULT, 0,
                            CW_USEDEFAULT, 0, HWND(), menu, HINSTANCE(), nullptr);
    if (!v.window) {
        DeleteObject(v.titleFont);
        DeleteObject(v.textFont);
        DeleteObject(v.jumpFont);
        // A window takes its menu with it when destroyed; without one the menu has to be freed
        // here.
        DestroyMenu(menu);
        v = Viewer{};
        return false;
    }
    return true;
}

// Loads the file unless it is the one shown; a refusal shows its reason.
bool Load(Viewer& v, const std::string& path) {
    // The same file keeps its history and is not read again. After a failed load `file` is empty,
    // so the same path is tried anew.
    if (v.file && SamePath(v.path, path))
        return true;
    v.path = path;
    v.file.reset();
    v.shown.reset();
    v.back.clear();
    std::string error;
    if (auto bytes = ReadFile(path, error))
        v.file = ParseHelpFile(*bytes, error);
    v.message = error;
    std::string caption = v.file && !v.file->title.empty() ? v.file->title : "Help";
    SetWindowText(v.window, caption.c_str());
    // On success the caller's ShowTopic refreshes instead. Either way Layout must run before the
    // next paint or click, because `placed` still points into the file just dropped.
    if (!v.file)
        Refresh(v);
    return v.file.has_value();
}

}  // namespace

}  // namespace win16::user

using namespace win16::user;

// Quitting closes the viewer if no file is named or the name matches its path, and returns TRUE
// even when nothing was open. Index and context requests need a file name; other commands return
// FALSE.
BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD data) {
    Viewer& v = V();
    if (command == HELP_QUIT) {
        if (IsWindow(v.window) && (!helpFile || SamePath(v.path, helpFile)))
            DestroyWindow(v.window);
        return TRUE;
    }
    if ((command != HELP_INDEX && command != HELP_CONTEXT) || !helpFile)
        return FALSE;
    if (!OpenViewer(v))
        return FALSE;
    // Load comes first because the index context is read from the file it loads. If either step
    // fails, the window still comes up with the reason and the call returns FALSE.
    bool shown =
        Load(v, helpFile) && ShowTopic(v, command == HELP_INDEX ? v.file->index : data, true);
    ShowWindow(v.window, SW_SHOWNORMAL);
    BringWindowToTop(v.window);
    SetActiveWindow(v.window);
    return shown ? TRUE : FALSE;
}

HWND win16::HelpViewerWindow() {
    return IsWindow(V().window) ? V().window : HWND();
}

// Gives the context of the topic on view. It returns false, leaving the output untouched, when the
// viewer is closed or shows a message; a null pointer just asks whether there is a topic.
bool win16::HelpViewerTopic(DWORD* context) {
    const Viewer& v = V();
    if (!IsWindow(v.window) || !v.shown)
        return false;
    if (context)
        *context = *v.shown;
    return true;
}
