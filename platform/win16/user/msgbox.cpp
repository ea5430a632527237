// MessageBox: a modal dialog laid out from its text, an icon and the buttons its type asks for.
#include "user/ctl_common.h"
#include "user/dlg_internal.h"

#include <algorithm>

namespace win16::user {

namespace {

struct ButtonSpec {
    // Serves as control id, as WM_COMMAND value and as the result of MessageBox.
    int id;
    const char* label;
};

// The order is the order on screen and the one the default button's index counts in. The list is
// never empty, which the size() - 1 in BoxProc and Layout relies on.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

// Layout writes the number as "#32513" into the Static's text; 0 means no icon and shifts the
// layout.
WORD IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return 32513;
        case MB_ICONQUESTION:
            return 32514;
        case MB_ICONEXCLAMATION:
            return 32515;
        case MB_ICONASTERISK:
            return 32516;
        default:
            return 0;
    }
}

// Both ids lie above IDNO, so BoxProc can never take them for an answer.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 0xFFFE;

// Keyed by window handle, with key 0 for the box still being created.
std::unordered_map<DWORD, MessageBoxFacts>& Boxes() {
    static std::unordered_map<DWORD, MessageBoxFacts> boxes;
    return boxes;
}

BOOL BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            if (auto waiting = Boxes().find(0); waiting != Boxes().end()) {
                // Copied out first, because the erase destroys the entry it came from.
                MessageBoxFacts facts = waiting->second;
                Boxes().erase(waiting);
                Boxes()[box.value] = std::move(facts);
            }
            auto it = Boxes().find(box.value);
            // Without facts the type is 0, which is a plain OK box.
            UINT type = it != Boxes().end() ? it->second.type : 0;
            std::vector<ButtonSpec> buttons = ButtonsOf(type);
            // MB_DEFBUTTON2 is 0x100, giving index 1. Asking for the third button of a two-button
            // box gives 2, cut to 1, the last one.
            std::size_t def = std::min<std::size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
            if (!(type & MB_NOFOCUS))
                SetFocus(GetDlgItem(box, buttons[def].id));
            // By the WM_INITDIALOG convention FALSE keeps the focus just set; TRUE would ask for
            // the default choice.
            return FALSE;
        }
        case WM_COMMAND: {
            int id = static_cast<int>(wParam);
            auto it = Boxes().find(box.value);
            UINT type = it != Boxes().end() ? it->second.type : 0;
            // Boxes such as Yes/No offer no neutral answer, so there the request is swallowed and
            // the box stays open.
            if (id == IDCANCEL && !GetDlgItem(box, IDCANCEL)) {
                // Esc and Close answer OK in a box that has nothing else.
                if ((type & MB_TYPEMASK) == MB_OK)
                    EndDialog(box, IDOK);
                return TRUE;
            }
            // The control must exist too, so the box cannot end with an answer it does not offer.
            if (id >= IDOK && id <= IDNO && GetDlgItem(box, id))
                EndDialog(box, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Position and size are in dialog units, already converted by the caller.
DialogItemTemplate Item(LPCSTR cls, WORD id, DWORD style, int x, int y, int cx, int cy,
                        std::string text) {
    DialogItemTemplate it;
    it.class_name = cls;
    it.id = id;
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = static_cast<std::int16_t>(x);
    it.y = static_cast<std::int16_t>(y);
    it.cx = static_cast<std::int16_t>(cx);
    it.cy = static_cast<std::int16_t>(cy);
    it.text.name = std::move(text);
    return it;
}

// Lays the box out in pixels of the system font and gives the template in dialog units.
DialogTemplate Layout(const std::string& text, const std::string& caption, UINT type) {
    SIZE u = FontCellSize(HFONT());
    // A cell is 4 units wide and 8 high. Rounding up keeps controls from coming out smaller than
    // measured: with 8-pixel cells, 32 pixels give 16 units and 33 give 17.
    auto dx = [&](int px) { return (px * 4 + u.cx - 1) / u.cx; };
    auto dy = [&](int px) { return (px * 8 + u.cy - 1) / u.cy; };
    WORD icon = IconOf(type);
    int margin = u.cx * 2;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);

    // The box has no window yet, so the text is measured on a screen DC, whose old font goes back
    // before release.
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // Text wraps at five eighths of the screen, 400 of 640 pixels. DT_CALCRECT fills in the
    // height.
    RECT calc{0, 0, static_cast<std::int16_t>(screenW * 5 / 8), 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    // Empty text still gets one pixel of width and one line of height.
    int textW = std::max(calc.right - calc.left, 1),
        textH = std::max<int>(calc.bottom - calc.top, u.cy);

    std::vector<ButtonSpec> buttons = ButtonsOf(type);
    // All buttons share the width of the widest label plus three cells, and at least eight cells.
    int bw = u.cx * 8;
    for (const ButtonSpec& b : buttons)
        bw = std::max(bw, LabelWidth(b.label) + u.cx * 3);
    int bh = u.cy * 7 / 4 + 2;
    int gap = u.cx * 2;
    // Three buttons of 64 with gaps of 16 take 3 * 64 + 2 * 16 = 224.
    int rowW = static_cast<int>(buttons.size()) * bw + (static_cast<int>(buttons.size()) - 1) * gap;

    int textLeft = margin + (icon ? 32 + margin : 0);
    int contentH = std::max(textH, icon ? 32 : 0);
    // The widest of text, button row and caption decides.
    int clientW =
        std::max({textLeft + textW + margin, rowW + 2 * margin, LabelWidth(caption) + 4 * margin});
    // With 8 by 16 cells and an icon beside one line: 16 + 32 + 16 + 30 + 12 = 106.
    int clientH = margin + contentH + margin + bh + margin * 3 / 4;

    DialogTemplate t;
    // DS_ABSALIGN makes the position count from the screen, which the centring below assumes.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN | WS_VISIBLE |
              ((type & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
    t.caption = caption;
    int frameW = 2 * GetSystemMetrics(SM_CXDLGFRAME),
        frameH = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    t.cx = static_cast<std::int16_t>(dx(clientW));
    t.cy = static_cast<std::int16_t>(dy(clientH));
    // The frame lies outside the client area, so it is counted too: (640 - 300 - 8) / 2 = 166. A
    // box wider than the screen starts at 0.
    t.x = static_cast<std::int16_t>(dx(std::max(0, (screenW - clientW - frameW) / 2)));
    t.y = static_cast<std::int16_t>(dy(std::max(0, (screenH - clientH - frameH) / 2)));
    // Text shorter than the icon is centred beside it: 16 in 32 moves down by 8.
    int textTop = margin + (contentH - textH) / 2;
    if (icon)
        t.items.push_back(Item("Static", kIconId, SS_ICON, dx(margin), dy(margin), dx(32), dy(32),
                               "#" + std::to_string(icon)));
    // Without an icon the text is centred, as in Windows.
    DWORD align = icon ? SS_LEFT : SS_CENTER;
    int textBoxLeft = icon ? textLeft : margin;
    int textBoxW = icon ? textW + u.cx : clientW - 2 * margin;
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an ampersand is shown as itself.
    t.items.push_back(Item("Static", kTextId, align | SS_NOPREFIX, dx(textBoxLeft), dy(textTop),
                           dx(textBoxW), dy(textH), text));
    int bx = (clientW - rowW) / 2, by = margin + contentH + margin;
    // The same computation as in BoxProc, so the button drawn as default is the one that gets the
    // focus.
    std::size_t def = std::min<std::size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // WS_GROUP on the first button alone puts the whole row in one group.
        DWORD style =
            WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        t.items.push_back(Item("Button", static_cast<WORD>(buttons[i].id), style,
                               dx(bx + static_cast<int>(i) * (bw + gap)), dy(by), dx(bw), dy(bh),
                               buttons[i].label));
    }
    return t;
}

}  // namespace

// The pointer aims into the map and is good until MessageBox erases the entry when the box ends.
// Null means the handle is not a message box.
const MessageBoxFacts* MessageBoxFactsOf(HWND box) {
    auto it = Boxes().find(box.value);
    return it == Boxes().end() ? nullptr : &it->second;
}

}  // namespace win16::user

using namespace win16::user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string body = text ? text : "";
    // A null caption becomes "Error", while an empty one stays empty.
    std::string title = caption ? caption : "Error";
    win16::DialogTemplate t = Layout(body, title, type);
    // The facts must be known at WM_INITDIALOG, before the handle is returned: they wait under
    // a null handle until then.
    Boxes()[0] = MessageBoxFacts{body, title, type};
    HWND box = MakeDialog(HINSTANCE(), t, owner, BoxProc, 0, true);
    // Already gone if WM_INITDIALOG claimed it. If creation failed earlier, this keeps the next
    // box from inheriting these facts.
    Boxes().erase(0);
    if (!box)
        return 0;
    int result = RunModalDialog(box, owner);
    Boxes().erase(box.value);
    // Failure is reported as 0, which no button uses.
    return result < 0 ? 0 : result;
}
