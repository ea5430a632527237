// Dialogs run from templates, and message boxes.
#include <kview/controls.h>

namespace {
const char kDialogBoxViewName[] = "DialogBoxView";
const char kMessageDialogName[] = "MessageDialog";
}  // namespace

DialogBoxView::DialogBoxView(HINSTANCE instance) noexcept : View(instance) {}

DialogBoxView::~DialogBoxView() {
    if (HWND hwnd = GetHandle()) {
        // Still open (a modeless dialog): it goes with its object.
        Unbind();
        // The binding is already gone, so DialogProc finds no object for the messages sent during
        // this call and none reaches a view that is being destroyed.
        DestroyWindow(hwnd);
    }
}

DWORD DialogBoxView::GetVersion() const {
    return 1;
}
const char* DialogBoxView::GetType() {
    return kDialogBoxViewName;
}
const char* DialogBoxView::GetDynamicType() const {
    return GetType();
}
Boolean DialogBoxView::IsA(const char* type) const {
    return type == GetType() || View::IsA(type);
}

// A modal run returns when the dialog ends, with the value given to EndDialog, or -1 on failure. A
// modeless run returns at once with 1, or 0 on failure. An object that still has a window refuses
// a second run.
int DialogBoxView::Run(short modal, const char* templateName) {
    if (GetHandle() || !templateName)
        return modal ? -1 : 0;
    modal_ = modal != 0;
    // Set before the dialog exists, because its handlers may call Close during start-up; 1 is what
    // a modal run answers unless result_ is changed.
    result_ = 1;
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    if (modal_)
        return DialogBoxParam(GetInstance(), templateName, GetActiveWindow(), &DialogProc, self);
    HWND hwnd =
        CreateDialogParam(GetInstance(), templateName, GetActiveWindow(), &DialogProc, self);
    if (!hwnd)
        return 0;
    ShowWindow(hwnd, SW_SHOW);
    return 1;
}

Boolean DialogBoxView::Close() {
    HWND hwnd = GetHandle();
    if (!hwnd)
        return 0;
    // A modal dialog has to end through EndDialog, which makes DialogBoxParam in Run return
    // result_; a modeless one is simply destroyed.
    if (modal_)
        return EndDialog(hwnd, result_) ? 1 : 0;
    DestroyWindow(hwnd);
    return 1;
}

bool DialogBoxView::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_PAINT)  // the dialog paints itself and its controls
        return false;
    // With lParam 0 the command would be routed as a menu choice. Enter sends id 1 (IDOK): if the
    // dialog has an item 1, its handle goes into the low word and notification 0, a click, into
    // the high word. An id without an item stays a menu command.
    if (message == WM_COMMAND && lParam == 0) {
        // Enter and Esc name the button they stand for by its id alone.
        if (HWND item = GetDlgItem(GetHandle(), static_cast<int>(LOWORD(wParam))))
            lParam = MAKELPARAM(static_cast<WORD>(item.value), 0);
    }
    return View::Dispatch(message, wParam, lParam, result);
}

BOOL DialogBoxView::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<DialogBoxView*>(lParam);
        // The object arrives as the last argument of the create call in Run. It is bound before
        // DialogBoxStartUp so that the handler can reach the window and its items.
        dialog->Bind(hwnd, false);
        dialog->DialogBoxStartUp();
        return TRUE;
    }
    auto* dialog = static_cast<DialogBoxView*>(FromHandle(hwnd));
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, have no object yet and are left
    // to the system.
    if (!dialog)
        return FALSE;
    LRESULT result = 0;
    bool handled = dialog->Dispatch(message, wParam, lParam, result);
    // Unbinding waits until the handlers have seen WM_DESTROY with the window still bound;
    // afterwards the object can be run again.
    if (message == WM_DESTROY)
        dialog->Unbind();
    return handled ? TRUE : FALSE;
}

MessageDialog::MessageDialog(HINSTANCE instance) noexcept : View(instance) {}

const char* MessageDialog::GetType() {
    return kMessageDialogName;
}
const char* MessageDialog::GetDynamicType() const {
    return GetType();
}
Boolean MessageDialog::IsA(const char* type) const {
    return type == GetType() || View::IsA(type);
}

int MessageDialog::Show(const char* caption, const char* text, UINT style) {
    return MessageBox(GetActiveWindow(), text ? text : "", caption, style);
}
