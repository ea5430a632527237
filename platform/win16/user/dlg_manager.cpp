// The dialog manager: dialogs made from templates, the dialog class's default procedure, modal
// loops, the dialog keyboard interface and the helpers that address controls by id.
#include "user/ctl_common.h"
#include "user/dlg_internal.h"

#include <win16/resource.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace win16::user {

namespace {

// The state of one dialog, stored under its window handle. EndDialog writes ended and result, and
// the loop in RunModalDialog reads them; the record goes when WM_NCDESTROY arrives.
struct Dialog {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    int result = 0;
    HFONT font;
    bool ownsFont = false;
    SIZE units{8, 16};  // the font's average character width and height
    // The control that had the focus when the dialog was last left, or that is to get it on first
    // show.
    HWND savedFocus;
    // 0 means that the dialog has no default button.
    WORD defId = 0;
};

// Get answers null for a window that is not a dialog. A message sent to any window may destroy the
// dialog, so the methods below look the record up again after sending instead of keeping the
// pointer.
ControlStore<Dialog>& Dialogs() {
    static ControlStore<Dialog> store;
    return store;
}

// The dialog being made: its procedure is known before CreateWindow returns its handle.
Dialog* pending = nullptr;

std::function<void(HWND)>& StartHook() {
    static std::function<void(HWND)> hook;
    return hook;
}

// A control that can take the focus once its dialog shows (the dialog may still be hidden).
bool IsUsable(HWND c) {
    DWORD style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

DWORD StyleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}

// Lists the direct children in window order, which is also the tab order. The list is a copy, so a
// walk over it is not upset when a message reorders the windows.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// A null control answers 0, so the flag tests of the callers simply fail for it. The message, when
// given, lets the control answer for that one key.
LRESULT CodeOf(HWND control, const MSG* msg = nullptr) {
    return control ? SendMessage(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

// The direct child of the dialog that holds `h` (a control, or a window inside one).
HWND ControlOf(HWND dialog, HWND h) {
    // An edit field inside a combo box gives the combo box. The climb stops at a window that is
    // not a child, so it does not pass from a popup to its owner. The dialog itself gives null.
    while (h && GetParent(h) != dialog && (StyleOf(h) & WS_CHILD))
        h = GetParent(h);
    return h && GetParent(h) == dialog ? h : HWND();
}

void FocusControl(HWND control) {
    if (!control)
        return;
    SetFocus(control);
    // Controls that hold editable text get all of it selected, so that typing replaces it.
    if (CodeOf(control) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// The id Enter chooses: the focused push button, else the dialog's default, else IDOK.
WORD DefaultId(HWND dialog, const Dialog& d) {
    HWND focus = ControlOf(dialog, GetFocus());
    if (focus && (CodeOf(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        return static_cast<WORD>(GetDlgCtrlID(focus));
    return d.defId ? d.defId : static_cast<WORD>(IDOK);
}

// The button's dialog code tells its present look, so the style is sent only when it has to
// change. Controls that are not push buttons set neither flag and are left alone.
void SetButtonLook(HWND button, bool isDefault) {
    if (!button)
        return;
    LRESULT code = CodeOf(button);
    if (isDefault && (code & DLGC_UNDEFPUSHBUTTON))
        SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (!isDefault && (code & DLGC_DEFPUSHBUTTON))
        SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

// A null button is not an error: the command is still sent with a zero handle, so Enter and Escape
// work in dialogs without such buttons. A disabled button beeps and sends nothing.
void Click(HWND dialog, HWND button, WORD id) {
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(static_cast<WORD>(button.value), BN_CLICKED));
}

// Presses a button as the space bar does, so that it checks itself and notifies.
void PressButton(HWND button) {
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(button, WM_KEYUP, VK_SPACE, 0);
}

bool HasMnemonic(HWND control, char ch) {
    // The low four bits mean different things in each control class, so the SS_NOPREFIX value
    // counts only together with DLGC_STATIC.
    if ((StyleOf(control) & 0x0F) == SS_NOPREFIX && (CodeOf(control) & DLGC_STATIC))
        return false;
    char m = MnemonicOf(WindowTextOf(control));
    return m && m == static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

// A mnemonic: a static's moves the focus to the control after it, a button's presses it.
bool Mnemonic(HWND dialog, char ch) {
    std::vector<HWND> all = Controls(dialog);
    if (all.empty())
        return false;
    // The search begins after the focused control and wraps around, so pressing a letter again
    // moves on to the next control that shares it. Without a focused control it begins at the
    // first.
    HWND focus = ControlOf(dialog, GetFocus());
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == focus)
            start = i + 1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        HWND c = all[(start + k) % all.size()];
        if (!IsUsable(c) || !HasMnemonic(c, ch))
            continue;
        LRESULT code = CodeOf(c);
        if (code & DLGC_STATIC) {
            // The next control in order that takes the focus.
            std::size_t at = (start + k) % all.size();
            for (std::size_t j = 1; j < all.size(); ++j) {
                HWND next = all[(at + j) % all.size()];
                if (IsUsable(next) && !(CodeOf(next) & DLGC_STATIC)) {
                    FocusControl(next);
                    return true;
                }
            }
            // The letter belonged to this label, so the key counts as used even when no control
            // could take the focus.
            return true;
        }
        // A push button is clicked without being given the focus. Check boxes and radio buttons
        // below get the focus first and are then pressed, so that they change their own state.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            Click(dialog, c, static_cast<WORD>(GetDlgCtrlID(c)));
            return true;
        }
        if (code & DLGC_BUTTON) {
            FocusControl(c);
            PressButton(c);
            return true;
        }
        FocusControl(c);
        return true;
    }
    return false;
}

// The font is deleted only if it was made for this dialog, and before the record that holds its
// handle is dropped.
void DropDialog(HWND h) {
    if (Dialog* d = Dialogs().Get(h)) {
        if (d->ownsFont)
            DeleteObject(d->font);
        Dialogs().Drop(h);
    }
}

// Messages whose answer is the dialog procedure's own result rather than DWL_MSGRESULT.
bool AnswersDirectly(UINT message) {
    return message == WM_CTLCOLOR || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
           message == WM_CHARTOITEM || message == WM_QUERYDRAGICON || message == WM_INITDIALOG;
}

HFONT MakeDialogFont(const DialogTemplate& t) {
    // Converts points to pixels at 96 per inch, where 36 is half the divisor and rounds to the
    // nearest. For 8 points, (768 + 36) / 72 is 11. The minus sign asks for a character height
    // rather than a cell height.
    int height = -(t.point_size * 96 + 36) / 72;
    return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                      t.face_name.c_str());
}

// A number in place of text is written in the "#5" form, which the resource functions accept as an
// id.
std::string ItemText(const NameOrOrdinal& text) {
    return text.is_ordinal ? "#" + std::to_string(text.ordinal) : text.name;
}

}  // namespace

bool IsDialog(HWND hwnd) {
    return Dialogs().Get(hwnd) != nullptr;
}

// Replaces the hook set before; an empty function turns it off.
void SetDialogStartHook(std::function<void(HWND)> hook) {
    StartHook() = std::move(hook);
}

// Keeps the default look on one button at a time. A push button that gains the focus takes the
// look from the others; when it loses the focus, the look returns to the dialog's own default
// button. Does nothing when the parent is not a dialog.
void DialogButtonFocus(HWND button, bool gained) {
    HWND dialog = GetParent(button);
    Dialog* d = Dialogs().Get(dialog);
    if (!d)
        return;
    if (gained) {
        for (HWND c : Controls(dialog))
            if (c != button)
                SetButtonLook(c, false);
        SetButtonLook(button, true);
    } else {
        SetButtonLook(button, false);
        if (d->defId)
            SetButtonLook(GetDlgItem(dialog, d->defId), true);
    }
}

// The steps build on each other: the font gives the units, the units place the window, and the
// controls must all exist before WM_INITDIALOG. A modal dialog stays hidden here and is shown by
// RunModalDialog.
HWND MakeDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                bool modal) {
    auto d = std::make_unique<Dialog>();
    d->proc = proc;
    d->modal = modal;
    if ((t.style & DS_SETFONT) && !t.face_name.empty()) {
        d->font = MakeDialogFont(t);
        d->ownsFont = d->font != HFONT();
    }
    // Measured before the window is made, since its position and size depend on the units.
    d->units = FontCellSize(d->font);
    SIZE u = d->units;
    // Four horizontal units make one average character width and eight vertical units one
    // character height. With an 8 by 16 font, 50 units across are 100 pixels and 14 units down are
    // 28.
    auto px = [&](int v) { return v * u.cx / 4; };
    auto py = [&](int v) { return v * u.cy / 8; };

    // Kept hidden until the controls exist and the procedure has set them up, so that a half-made
    // dialog does not show.
    DWORD style = t.style & ~WS_VISIBLE;
    // The template's position is relative to the owner's client area. With DS_ABSALIGN, without an
    // owner or for a child dialog the origin stays (0, 0).
    POINT origin{};
    if (owner && !(t.style & DS_ABSALIGN) && !(style & WS_CHILD))
        ClientToScreen(owner, &origin);
    HMENU menu;
    if (t.menu)
        menu = t.menu->is_ordinal ? LoadMenu(instance, MAKEINTRESOURCE(t.menu->ordinal))
                                  : LoadMenu(instance, t.menu->name.c_str());
    LPCSTR cls = t.class_name.empty() ? "#32770" : t.class_name.c_str();
    // DefDlgProc takes the record over at WM_NCCREATE and sets pending to null. If it is still set
    // after CreateWindow, nothing took it and it must be deleted here.
    pending = d.release();
    HWND dlg = CreateWindow(cls, t.caption.c_str(), style, origin.x + px(t.x), origin.y + py(t.y),
                            px(t.cx), py(t.cy), owner, menu, instance, nullptr);
    if (pending) {
        // The window never reached WM_NCCREATE.
        delete pending;
        pending = nullptr;
        return HWND();
    }
    // Here the record has already been taken over, so there is nothing left to delete.
    if (!dlg)
        return HWND();
    // The template gives the client area's size; the frame comes around it.
    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    // The frame is what the window has beyond its client area: a window 206 wide with a client 200
    // wide gives 6. The client rectangle starts at 0, so its right edge is its width.
    int frameX = (wr.right - wr.left) - cr.right, frameY = (wr.bottom - wr.top) - cr.bottom;
    SetWindowPos(dlg, HWND(), 0, 0, px(t.cx) + frameX, py(t.cy) + frameY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The dialog's state now lives in the store (the pending copy is gone).
    if (Dialog* dd = Dialogs().Get(dlg); dd && dd->font)
        SendMessage(dlg, WM_SETFONT, dd->font.value, 0);
    for (const DialogItemTemplate& item : t.items) {
        std::string text = ItemText(item.text);
        void* data =
            item.creation_data.empty() ? nullptr : const_cast<BYTE*>(item.creation_data.data());
        HWND c = CreateWindow(item.class_name.c_str(), text.c_str(), item.style | WS_CHILD,
                              px(item.x), py(item.y), px(item.cx), py(item.cy), dlg,
                              HMENU(static_cast<DWORD>(item.id)), instance, data);
        // One failed control gives up the whole dialog, before its procedure has seen
        // WM_INITDIALOG.
        if (!c) {
            DestroyWindow(dlg);
            return HWND();
        }
        // Controls keep the template's order, the first one first.
        SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Looked up afresh for each control, because creating a control runs code that could have
        // destroyed the dialog.
        if (Dialog* dd = Dialogs().Get(dlg); dd && dd->font)
            SendMessage(c, WM_SETFONT, dd->font.value, 0);
        // Only the first default push button in the template sets the default id.
        if (Dialog* dd = Dialogs().Get(dlg); dd && !dd->defId && (CodeOf(c) & DLGC_DEFPUSHBUTTON))
            dd->defId = item.id;
    }
    // The first tab stop, or null when there is none. The procedure receives it as wParam.
    HWND first = GetNextDlgTabItem(dlg, HWND(), FALSE);
    LRESULT focusIt = SendMessage(dlg, WM_INITDIALOG, first.value, param);
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
    if (!IsWindow(dlg))
        return HWND();
    Dialog* dd = Dialogs().Get(dlg);
    // A nonzero answer accepts the proposed control. It is only remembered here; the focus is set
    // when the dialog is shown.
    if (focusIt && first && dd) {
        dd->savedFocus = first;
        if (CodeOf(first) & DLGC_HASSETSEL)
            SendMessage(first, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    } else if (dd) {
        // The procedure set the focus itself (or wants none given).
        dd->savedFocus = GetFocus() && IsChild(dlg, GetFocus()) ? GetFocus() : HWND();
    }
    // A modeless dialog that called EndDialog while handling WM_INITDIALOG stays hidden.
    if ((t.style & WS_VISIBLE) && !modal && dd && !dd->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (dd->savedFocus && GetFocus() != dd->savedFocus)
            SetFocus(dd->savedFocus);
        UpdateWindow(dlg);
    }
    return dlg;
}

// Returns the value given to EndDialog, or -1 when the window is not a dialog or was destroyed
// while its loop ran.
int RunModalDialog(HWND dlg, HWND owner) {
    Dialog* d = Dialogs().Get(dlg);
    if (!d)
        return -1;
    d->modal = true;
    bool systemModal = (StyleOf(dlg) & DS_SYSMODAL) != 0;
    // Holds only the windows that were enabled before, so a window the program had disabled itself
    // is not enabled at the end.
    std::vector<HWND> disabled;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled.push_back(owner);
    }
    if (systemModal) {
        // The owner is already disabled by now, so the test skips it and it is not listed twice.
        for (HWND t = GetWindow(GetDesktopWindow(), GW_CHILD); t; t = GetWindow(t, GW_HWNDNEXT))
            if (t != dlg && IsWindowEnabled(t)) {
                EnableWindow(t, FALSE);
                disabled.push_back(t);
            }
    }
    // A dialog that ended during WM_INITDIALOG is not shown and its loop does not run, but its
    // result is still returned.
    if (!d->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (Dialog* dd = Dialogs().Get(dlg); dd && dd->savedFocus && GetFocus() != dd->savedFocus)
            SetFocus(dd->savedFocus);
        UpdateWindow(dlg);
        // Runs on a copy, so the hook may replace itself while it is being called.
        if (auto hook = StartHook())
            hook(dlg);
    }
    bool idleMessages = !(StyleOf(dlg) & DS_NOIDLEMSG);
    // The record is looked up on each pass, since any dispatched message may end or destroy the
    // dialog.
    while ((d = Dialogs().Get(dlg)) && !d->ended) {
        MSG m;
        // The queue is only peeked at, so the owner hears WM_ENTERIDLE just before GetMessage
        // would wait.
        if (!PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE) && owner && idleMessages) {
            SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, dlg.value);
            // The owner may have ended the dialog in its handler. Without this check GetMessage
            // would wait for one more message before the loop noticed.
            if (!(d = Dialogs().Get(dlg)) || d->ended)
                break;
        }
        if (!GetMessage(&m, HWND(), 0, 0)) {
            // WM_QUIT ends the dialog and goes on to the program's own loop.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    d = Dialogs().Get(dlg);
    int result = d ? d->result : -1;
    // The owner is enabled again before the dialog goes, so that it is activated next.
    for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
        if (IsWindow(*it))
            EnableWindow(*it, TRUE);
    // The window may already have been destroyed from inside the loop.
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    return result;
}

}  // namespace win16::user

using namespace win16::user;

namespace {

// A template that cannot be decoded gives a null handle, like a window that cannot be made.
HWND CreateFromBytes(HINSTANCE instance, std::span<const BYTE> bytes, HWND owner, DLGPROC proc,
                     LPARAM param, bool modal) {
    win16::DialogTemplate t;
    if (!win16::DecodeDialogTemplate(bytes, t))
        return HWND();
    return MakeDialog(instance, t, owner, proc, param, modal);
}

HWND CreateFromResource(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
    win16::LockedResource res(instance, name, RT_DIALOG);
    if (!res)
        return HWND();
    return CreateFromBytes(instance, res.bytes(), owner, proc, param, modal);
}

HWND CreateFromGlobal(HINSTANCE instance, HGLOBAL block, HWND owner, DLGPROC proc, LPARAM param,
                      bool modal) {
    // The block stays locked until the dialog is made, because the bytes are read in place. A
    // block that cannot be locked gives null.
    auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (!bytes)
        return HWND();
    HWND dlg = CreateFromBytes(instance, {bytes, GlobalSize(block)}, owner, proc, param, modal);
    GlobalUnlock(block);
    return dlg;
}

// A dialog that could not be made gives -1, so the DialogBox functions report failure with that
// value.
int Modal(HWND dlg, HWND owner) {
    return dlg ? RunModalDialog(dlg, owner) : -1;
}

}  // namespace

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                   LPARAM initParam) {
    // The dialog is made as modal from the start, so that EndDialog called during WM_INITDIALOG
    // only marks it.
    return Modal(CreateFromResource(instance, templateName, owner, proc, initParam, true), owner);
}

int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParam(instance, dialogTemplate, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc,
                           LPARAM initParam) {
    return Modal(CreateFromGlobal(instance, dialogTemplate, owner, proc, initParam, true), owner);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam) {
    return CreateFromResource(instance, templateName, owner, proc, initParam, false);
}

HWND CreateDialogIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc) {
    return CreateDialogIndirectParam(instance, dialogTemplate, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM initParam) {
    return CreateFromGlobal(instance, dialogTemplate, owner, proc, initParam, false);
}

// Only records the end. A modal dialog is destroyed by RunModalDialog once its loop sees the flag;
// a modeless one is hidden, and destroying it is left to the program. Returns FALSE when the
// window is not a dialog.
BOOL EndDialog(HWND dialog, int result) {
    Dialog* d = Dialogs().Get(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    if (!d->modal)
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The program's procedure sees a message first, and the switch below supplies the default when it
// answers 0.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Moves the waiting record into the store under the new handle. Setting pending to null tells
    // MakeDialog that it was taken and keeps a later window from taking it again.
    if (message == WM_NCCREATE && pending) {
        Dialog*& slot = pending;
        Dialog& d = Dialogs().Make(dialog);
        d = *slot;
        delete slot;
        slot = nullptr;
    }
    Dialog* d = Dialogs().Get(dialog);
    // The procedure is not called for WM_NCCREATE and WM_NCDESTROY, the two messages at which the
    // record comes and goes.
    if (d && d->proc && message != WM_NCCREATE && message != WM_NCDESTROY) {
        // Cleared before each call, so that an answer left from an earlier message is not returned
        // for this one.
        SetWindowLong(dialog, DWL_MSGRESULT, 0);
        BOOL handled = d->proc(dialog, message, wParam, lParam);
        // Most handled messages return what the procedure stored in DWL_MSGRESULT. For
        // WM_CTLCOLOR, for example, its own return value is the brush, so that is passed on.
        if (handled)
            return AnswersDirectly(message) ? handled : GetWindowLong(dialog, DWL_MSGRESULT);
        // The procedure may have destroyed the dialog, so d can be null in the cases below.
        d = Dialogs().Get(dialog);
    }
    switch (message) {
        case WM_NCDESTROY:
            DropDialog(dialog);
            return DefWindowProc(dialog, message, wParam, lParam);
        case WM_ERASEBKGND: {
            HDC dc = HDC(static_cast<DWORD>(wParam));
            RECT r;
            GetClientRect(dialog, &r);
            // The dialog asks itself for its background brush, so the procedure can choose one by
            // answering WM_CTLCOLOR. A null answer falls back to the window colour.
            HBRUSH b = HBRUSH(static_cast<DWORD>(
                SendMessage(dialog, WM_CTLCOLOR, wParam,
                            MAKELPARAM(static_cast<WORD>(dialog.value), CTLCOLOR_DLG))));
            FillRect(dc, &r, b ? b : SysColorBrush(COLOR_WINDOW));
            return 1;
        }
        case WM_CTLCOLOR: {
            HDC dc = HDC(static_cast<DWORD>(wParam));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return static_cast<LRESULT>(SysColorBrush(COLOR_WINDOW).value);
        }
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            // Closing acts as the Cancel button. A disabled button blocks it, while a dialog
            // without one still gets IDCANCEL, with a zero handle.
            if (!cancel || IsWindowEnabled(cancel))
                SendMessage(dialog, WM_COMMAND, IDCANCEL,
                            MAKELPARAM(static_cast<WORD>(cancel.value), BN_CLICKED));
            return 0;
        }
        case WM_ACTIVATE:
            if (!d)
                return 0;
            // Leaving the dialog remembers the focused control, and coming back restores it.
            if (LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(dialog, focus))
                    d->savedFocus = focus;
            } else {
                // The remembered control may have been destroyed meanwhile, in which case the
                // first tab stop is taken.
                HWND to = IsWindow(d->savedFocus) && IsChild(dialog, d->savedFocus)
                              ? d->savedFocus
                              : GetNextDlgTabItem(dialog, HWND(), FALSE);
                if (to)
                    SetFocus(to);
                else
                    SetFocus(dialog);
            }
            return 0;
        case WM_SETFOCUS:
            if (d) {
                // The focus reached the dialog window itself, so it is passed on to a control.
                // With no control to take it, the dialog keeps it.
                HWND to = IsWindow(d->savedFocus) && IsChild(dialog, d->savedFocus)
                              ? d->savedFocus
                              : GetNextDlgTabItem(dialog, HWND(), FALSE);
                if (to)
                    SetFocus(to);
            }
            return 0;
        case WM_SETFONT:
            return 0;
        case WM_GETFONT:
            return d ? static_cast<LRESULT>(d->font.value) : 0;
        case DM_GETDEFID:
            // The low word is the id and the high word DC_HASDEFID; 0 means that there is no
            // default.
            return d && d->defId ? static_cast<LRESULT>(MAKELONG(d->defId, DC_HASDEFID)) : 0;
        case DM_SETDEFID:
            if (d) {
                // The old button is found through defId, so it must lose its look before the id is
                // replaced.
                SetButtonLook(GetDlgItem(dialog, d->defId), false);
                d->defId = static_cast<WORD>(wParam);
                SetButtonLook(GetDlgItem(dialog, d->defId), true);
            }
            return TRUE;
        case WM_NEXTDLGCTL: {
            // With lParam nonzero, wParam is the control's handle. Otherwise it is a direction: 0
            // moves to the next tab stop, any other value to the previous one.
            HWND to = lParam ? HWND(static_cast<DWORD>(wParam))
                             : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            FocusControl(to);
            return 0;
        }
        default:
            return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// Returns TRUE for each message that belongs to the dialog, including those it merely translates
// and dispatches at the end. The caller must not dispatch such a message again.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !dialog || !IsWindow(dialog))
        return FALSE;
    HWND target = msg->hwnd;
    if (!(target == dialog || IsChild(dialog, target)))
        return FALSE;
    Dialog* d = Dialogs().Get(dialog);
    switch (msg->message) {
        case WM_KEYDOWN: {
            // The control with the key is asked first; a break in the cases below leaves the key
            // to it through the ordinary dispatch.
            LRESULT code = CodeOf(target, msg);
            bool shift = GetKeyState(VK_SHIFT) < 0;
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
                        break;
                    // Starts from the dialog's direct child, so Tab inside a combo box's edit
                    // field leaves the whole combo box.
                    FocusControl(GetNextDlgTabItem(dialog, ControlOf(dialog, GetFocus()), shift));
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS)
                        break;
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND from = ControlOf(dialog, GetFocus());
                    // Group boxes and labels in the group never take the focus: passed over.
                    HWND next = GetNextDlgGroupItem(dialog, from, back);
                    // Passes over static controls. Coming back to the first candidate sets next to
                    // from, which ends the loop when the group holds nothing but statics to visit.
                    for (HWND first = next; next && next != from && (CodeOf(next) & DLGC_STATIC);) {
                        next = GetNextDlgGroupItem(dialog, next, back);
                        if (next == first)
                            next = from;
                    }
                    if (next && next != from) {
                        FocusControl(next);
                        // Arrow keys in a radio group select as well as move, so the button
                        // reached is pressed too.
                        if (CodeOf(next) & DLGC_RADIOBUTTON)
                            PressButton(next);
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    if (code & DLGC_WANTALLKEYS)
                        break;
                    // A window without a dialog record can be passed in as well, and Enter then
                    // means IDOK.
                    WORD id = d ? DefaultId(dialog, *d) : static_cast<WORD>(IDOK);
                    Click(dialog, GetDlgItem(dialog, id), id);
                    return TRUE;
                }
                case VK_ESCAPE:
                    Click(dialog, GetDlgItem(dialog, IDCANCEL), IDCANCEL);
                    return TRUE;
                default:
                    break;
            }
            break;
        }
        case WM_CHAR: {
            LRESULT code = CodeOf(target, msg);
            int ch = static_cast<int>(msg->wParam & 0xFF);
            // The dialog acts on these keys at WM_KEYDOWN, so their characters are swallowed
            // unless the control wants all keys.
            if (ch == '\t' || ch == '\r' || ch == 0x1B) {
                if (!(code & DLGC_WANTALLKEYS))
                    return TRUE;
                break;
            }
            // A control that takes characters, such as an edit field, gets the letter as text and
            // not as a mnemonic.
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))
                break;
            if (Mnemonic(dialog, static_cast<char>(ch)))
                return TRUE;
            break;
        }
        case WM_SYSCHAR:
            // With Alt held the control's wishes are not asked, so mnemonics also work from an
            // edit field. An unmatched letter is dispatched and can still reach the menu.
            if (Mnemonic(dialog, static_cast<char>(msg->wParam & 0xFF)))
                return TRUE;
            break;
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Finds the nearest visible, enabled tab stop before or after the control, wrapping at the ends.
// Without any tab stop it returns the control it was given, which may be null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = Controls(dialog);
    std::vector<HWND> stops;
    for (HWND c : all)
        if (IsUsable(c) && (StyleOf(c) & WS_TABSTOP))
            stops.push_back(c);
    if (stops.empty())
        return control;
    if (!control)
        return previous ? stops.back() : stops.front();
    // Where `control` stands among all controls decides the neighbour among the tab stops.
    auto at = std::find(all.begin(), all.end(), control);
    // A control that is not a direct child has no place in the order, so the search starts from an
    // end.
    if (at == all.end())
        return previous ? stops.back() : stops.front();
    std::size_t pos = static_cast<std::size_t>(at - all.begin());
    for (std::size_t k = 1; k <= all.size(); ++k) {
        // Adding the size before subtracting keeps the unsigned index from wrapping: among 5
        // controls, going back from 0 gives (0 + 5 - 1) % 5 = 4. The last round reaches the
        // starting control itself.
        std::size_t i = previous ? (pos + all.size() - k) % all.size() : (pos + k) % all.size();
        HWND c = all[i];
        if (IsUsable(c) && (StyleOf(c) & WS_TABSTOP))
            return c;
    }
    return control;
}

// A group runs from a control with WS_GROUP up to, but not including, the next one that has it.
// The search wraps inside it and returns the given control when no other is usable.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = Controls(dialog);
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end())
        return control;
    std::size_t pos = static_cast<std::size_t>(at - all.begin());
    std::size_t start = pos;
    while (start > 0 && !(StyleOf(all[start]) & WS_GROUP))
        --start;
    std::size_t end = pos + 1;
    while (end < all.size() && !(StyleOf(all[end]) & WS_GROUP))
        ++end;
    std::size_t n = end - start;
    for (std::size_t k = 1; k < n; ++k) {
        // With WS_GROUP on controls 1 and 4, start is 1, end is 4 and n is 3. Going forward from 3
        // gives 1 + (2 + 1) % 3 = 1, back at the start of the group.
        std::size_t i =
            previous ? start + (pos - start + n - k) % n : start + (pos - start + k) % n;
        if (IsUsable(all[i]))
            return all[i];
    }
    return control;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND c = GetDlgItem(dialog, id))
        SetWindowText(c, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // A missing control leaves an empty string, so the caller does not read an unset buffer.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return GetWindowText(c, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // A signed value is taken from the low 16 bits, so 65535 is written as "-1".
    std::string s = isSigned ? std::to_string(static_cast<std::int16_t>(value))
                             : std::to_string(static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, s.c_str());
}

// Accepts spaces, an optional minus sign when signed, digits and spaces again. Failure returns 0,
// so only translated tells it apart from a real 0; it is set to TRUE once the whole text has
// passed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    char buffer[64];
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    const char* p = buffer;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        // Checked at each digit, so that a long row of digits cannot overflow the sum.
        if (value > 65535)
            return 0;
        ++p;
    }
    while (*p == ' ')
        ++p;
    if (*p)
        return 0;
    if (negative)
        value = -value;
    // The loop allowed up to 65535, which is too wide for signed numbers: "40000" passes there and
    // is refused here.
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its unsigned bit pattern, so the low 16 bits are 0xFFFF for
    // -1.
    return static_cast<UINT>(value);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

// Both ends are included and ids without a control are skipped. A checkId outside the range clears
// the whole group.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (GetDlgItem(dialog, id))
            SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// A missing control answers 0, the same as a control whose own answer is 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

void MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect)
        return;
    Dialog* d = Dialogs().Get(dialog);
    // Uses the dialog's own units, as MakeDialog does, and the default font's for a window that is
    // not a dialog.
    SIZE u = d ? d->units : FontCellSize(HFONT());
    // Multiplying before dividing keeps the fraction until the end: with a width of 7, 10 units
    // give 70 / 4 = 17, where dividing first would give 10.
    rect->left = I16(rect->left * u.cx / 4);
    rect->right = I16(rect->right * u.cx / 4);
    rect->top = I16(rect->top * u.cy / 8);
    rect->bottom = I16(rect->bottom * u.cy / 8);
}

// These are the default font's units, width in the low word and height in the high word. A dialog
// with its own font needs MapDialogRect instead.
LONG GetDialogBaseUnits() {
    SIZE u = FontCellSize(HFONT());
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(u.cx), static_cast<WORD>(u.cy)));
}
