// Views: the window-to-object table, the toolkit's window procedures and the View operations.
#include <kview/view.h>

#include <strings.h>

#include <unordered_map>

namespace {

const char kViewName[] = "View";

// Maps a window to the one view that receives its messages; Bind adds entries and Unbind takes
// them out.
std::unordered_map<HWND, View*>& BoundViews() {
    static std::unordered_map<HWND, View*> views;
    return views;
}

// The view whose window CreateWindow is making: its first messages arrive before CreateWindow
// has returned the handle.
View* creating = nullptr;

// Window class names ignore case, hence the comparison without it.
bool IsClass(HWND hwnd, const char* name) {
    char buffer[32] = {};
    GetClassName(hwnd, buffer, sizeof buffer);
    return strcasecmp(buffer, name) == 0;
}

}  // namespace

// A window's first message finds no entry in the table, so the view waiting in creating is bound
// here and gets even the creation messages. A window left without a view falls back to default
// processing.
LRESULT KviewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    View* view = View::FromHandle(hwnd);
    if (!view && creating) {
        view = creating;
        // Cleared before any handler runs, so a window made inside a handler does not claim this
        // view too.
        creating = nullptr;
        view->Bind(hwnd, true);
    }
    if (!view)
        return DefWindowProc(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    if (view->Dispatch(message, wParam, lParam, result))
        return result;
    return view->DefaultProcessing(message, wParam, lParam);
}

// Runs for windows whose procedure was replaced by Subclass. Those are bound beforehand, so
// creating plays no part here.
LRESULT KviewSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    View* view = View::FromHandle(hwnd);
    if (!view)
        return DefWindowProc(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    if (view->Dispatch(message, wParam, lParam, result))
        return result;
    return view->DefaultProcessing(message, wParam, lParam);
}

View::View(HINSTANCE instance) noexcept : instance_(instance) {}

// The handle and ownership are copied because Unbind clears them. Unbinding comes first so that
// the messages sent by DestroyWindow find no view and cannot call handlers on an object being
// destroyed.
View::~View() {
    HWND hwnd = hwnd_;
    bool owned = owned_;
    Unbind();
    if (owned && IsWindow(hwnd))
        DestroyWindow(hwnd);
}

DWORD View::GetVersion() const {
    return 1;
}
const char* View::GetType() {
    return kViewName;
}
const char* View::GetDynamicType() const {
    return GetType();
}
Boolean View::IsA(const char* type) const {
    // Types are compared by address, not by text: GetType must return the same array each time,
    // and an equal string stored elsewhere does not match.
    return type == GetType() || KcgPersistent::IsA(type);
}

// The default handlers that answer 0 mean "not handled": where Dispatch heeds the answer, default
// processing follows, and the routing functions offer a control's notification to the parent view.
short View::DialogBoxStartUp() {
    return 0;
}
short View::SizeHandler(WORD, short, short) {
    return 0;
}
short View::MoveHandler(short, short) {
    return 0;
}
short View::CloseHandler() {
    Close();
    // Answering 1 keeps WM_CLOSE from default processing, which would try to destroy the window
    // again.
    return 1;
}
short View::MouseClickHandler(UINT, short, short, WORD) {
    return 0;
}
short View::MouseMoveHandler(short, short, WORD) {
    return 0;
}
short View::FocusHandler(Boolean) {
    return 0;
}
short View::PaintHandler(KRVS_PointSize*) {
    return 0;
}
short View::KeyHandler(UINT, WORD) {
    return 0;
}
short View::CharHandler(WORD) {
    return 0;
}
short View::MouseDoubleClickHandler(short, short, WORD) {
    return 0;
}
short View::MenuSelectionHandler(short) {
    return 0;
}
short View::EditBoxHandler(WORD, short) {
    return 0;
}
short View::CommandHandler(short, WORD) {
    return 0;
}
short View::ActivateHandler(Boolean) {
    return 0;
}
short View::DestroyHandler() {
    return 0;
}
short View::ListBoxHandler(WORD, short) {
    return 0;
}
short View::ButtonHandler(short) {
    return 0;
}
short View::ScrollHandler(UINT, WORD, View*, short) {
    return 0;
}

View* View::FromHandle(HWND hwnd) {
    auto found = BoundViews().find(hwnd);
    return found == BoundViews().end() ? nullptr : found->second;
}

// Drops any earlier binding of this view first, and takes over the table entry if another view
// held the window. The owned flag decides whether the destructor destroys the window.
void View::Bind(HWND hwnd, bool owned) {
    Unbind();
    hwnd_ = hwnd;
    owned_ = owned;
    BoundViews()[hwnd] = this;
}

void View::Unbind() {
    if (!hwnd_)
        return;
    // The control gets its own procedure back while it still exists; otherwise its messages would
    // keep arriving at KviewSubclassProc.
    if (oldProc_ && IsWindow(hwnd_))
        SetWindowLong(hwnd_, GWL_WNDPROC, oldProc_);
    auto found = BoundViews().find(hwnd_);
    // Another view may have bound the same window since, and its entry must stay.
    if (found != BoundViews().end() && found->second == this)
        BoundViews().erase(found);
    hwnd_ = HWND();
    owned_ = false;
    oldProc_ = 0;
}

// WM_NCDESTROY is the last message of a window, so the view lets go of it here. The handle and old
// procedure are copied first because Unbind clears both, and the message must still reach that
// procedure.
LRESULT View::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    LONG proc = oldProc_;
    if (message == WM_NCDESTROY)
        Unbind();
    return proc ? CallWindowProc(proc, hwnd, message, wParam, lParam)
                : DefWindowProc(hwnd, message, wParam, lParam);
}

// Answers true when result is the final reply to the message, and false when default processing
// must follow. For sizes, moves, activation, focus, destruction and button presses the handler is
// told but cannot suppress the default.
bool View::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const bool own = oldProc_ == 0;  // a window of the toolkit's classes, not a subclassed one
    // The words are signed, since a captured mouse can be left of or above the window: a low word
    // of 0xFFFB becomes -5.
    const short x = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
    const short y = static_cast<short>(HIWORD(static_cast<DWORD>(lParam)));
    const WORD keys = static_cast<WORD>(wParam);
    result = 0;
    switch (message) {
        case WM_SIZE:
            SizeHandler(static_cast<WORD>(wParam), x, y);
            return false;
        case WM_MOVE:
            MoveHandler(x, y);
            return false;
        case WM_ACTIVATE:
            // The low word is 0 when the window loses activation; both ways of gaining it are
            // nonzero.
            ActivateHandler(LOWORD(wParam) != 0);
            return false;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            FocusHandler(message == WM_SETFOCUS);
            return false;
        case WM_DESTROY:
            DestroyHandler();
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // The control's own processing (focus, caret, pressing) always follows.
            MouseClickHandler(message, x, y, keys);
            return false;
        case WM_LBUTTONDBLCLK:
            return MouseDoubleClickHandler(x, y, keys) != 0;
        case WM_MOUSEMOVE:
            return MouseMoveHandler(x, y, keys) != 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return KeyHandler(message, static_cast<WORD>(wParam)) != 0;
        case WM_CHAR:
            return CharHandler(static_cast<WORD>(wParam)) != 0;
        case WM_CLOSE:
            return own && CloseHandler() != 0;
        case WM_COMMAND:
            // A subclassed control keeps its own commands; a combo box, for example, gets them
            // from its inner parts.
            if (!own)
                return false;
            RouteCommand(wParam, lParam);
            return true;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // A subclassed list or edit box scrolls its own content, so its scroll messages go to
            // its original procedure.
            if (!own && GetKind() != Kind::ScrollBar)
                return false;
            RouteScroll(message, wParam, lParam);
            return true;
        case WM_PAINT: {
            if (!own)
                return false;
            // BeginPaint marks the window as painted even if PaintHandler draws nothing; without
            // it WM_PAINT would keep coming back. EndPaint must pair with it.
            PAINTSTRUCT ps;
            BeginPaint(hwnd_, &ps);
            // Turns edges into a size: a paint rectangle from 10 to 40 becomes x 10, width 30.
            KRVS_PointSize area{ps.rcPaint.left, ps.rcPaint.top,
                                static_cast<short>(ps.rcPaint.right - ps.rcPaint.left),
                                static_cast<short>(ps.rcPaint.bottom - ps.rcPaint.top)};
            PaintHandler(&area);
            EndPaint(hwnd_, &ps);
            return true;
        }
        default:
            return false;
    }
}

// Reads the 16-bit message layout: the item id is in wParam, the control's handle in the low word
// of lParam and the notification code in the high word.
void View::RouteCommand(WPARAM wParam, LPARAM lParam) {
    const short id = static_cast<short>(LOWORD(wParam));
    const HWND control{DWORD{LOWORD(static_cast<DWORD>(lParam))}};
    const WORD code = HIWORD(static_cast<DWORD>(lParam));
    if (!control) {  // a menu or an accelerator
        MenuSelectionHandler(id);
        return;
    }
    View* object = FromHandle(control);
    // With no bound object this view is the target itself, and the target != this tests below keep
    // it from being asked twice.
    View* target = object ? object : this;
    Kind kind = object ? object->GetKind() : Kind::Window;
    // An unbound control is sorted by its window class; one of another class stays Window and ends
    // in CommandHandler.
    if (!object) {
        if (IsClass(control, "button"))
            kind = Kind::Button;
        else if (IsClass(control, "listbox"))
            kind = Kind::List;
        else if (IsClass(control, "combobox"))
            kind = Kind::Combo;
        else if (IsClass(control, "edit"))
            kind = Kind::Edit;
    }
    // A control object that answers 0 leaves the notification to this view.
    switch (kind) {
        case Kind::Button:
            // Codes other than 0 from a button reach no handler.
            if (code == 0 && !target->ButtonHandler(id) && target != this)  // clicked
                ButtonHandler(id);
            break;
        case Kind::List:
        case Kind::Combo:
            // Codes 1 and 2 go to ListBoxHandler; another code, such as 3, goes to CommandHandler,
            // whose arguments are in the opposite order.
            if (code == 1 || code == 2) {  // selection changed, double click
                if (!target->ListBoxHandler(code, id) && target != this)
                    ListBoxHandler(code, id);
            } else if (!target->CommandHandler(id, code) && target != this) {
                CommandHandler(id, code);
            }
            break;
        case Kind::Edit:
            if (!target->EditBoxHandler(code, id) && target != this)
                EditBoxHandler(code, id);
            break;
        default:
            if (!target->CommandHandler(id, code) && target != this)
                CommandHandler(id, code);
            break;
    }
}

// In the 16-bit layout the position is the low word of lParam and the scroll bar's handle the high
// word. The window's own bars send no handle, so the handler then gets a null object.
void View::RouteScroll(UINT message, WPARAM wParam, LPARAM lParam) {
    const WORD code = LOWORD(wParam);
    const short position = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
    const HWND bar{DWORD{HIWORD(static_cast<DWORD>(lParam))}};
    View* object = bar ? FromHandle(bar) : nullptr;
    // The bar's own object is asked first, and a nonzero answer ends the matter. Otherwise this
    // view is called with the object, so it can tell which bar moved.
    if (object && object != this && object->GetKind() == Kind::ScrollBar &&
        object->ScrollHandler(message, code, object, position))
        return;
    ScrollHandler(message, code, object, position);
}

namespace {

// Registers `className` for the toolkit in `instance` unless the module, or the system, already
// has it; answers whether windows of the class are the toolkit's own.
bool EnsureClass(HINSTANCE instance, const char* className, bool& ours) {
    WNDCLASS wc;
    if (GetClassInfo(instance, className, &wc)) {
        // The procedure tells the classes apart: for a system class such as "button" this is
        // false, and MakeWindow must subclass the window.
        ours = wc.lpfnWndProc == &KviewWindowProc;
        return true;
    }
    wc = WNDCLASS{};
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and MouseDoubleClickHandler
    // would stay silent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &KviewWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    // A system colour used as a class brush is its index plus one, so that index 0 differs from no
    // brush.
    wc.hbrBackground = HBRUSH{DWORD{COLOR_WINDOW + 1}};
    wc.lpszClassName = className;
    ours = true;
    return RegisterClass(&wc) != 0;
}

}  // namespace

Boolean View::MakeWindow(const char* className, const char* title, DWORD style, short x, short y,
                         short width, short height, HWND parent, HMENU idOrMenu) {
    bool ours = false;
    if (!className || !EnsureClass(instance_, className, ours))
        return 0;
    Unbind();
    // Set for the toolkit's classes alone, because KviewWindowProc is what picks it up and clears
    // it.
    creating = ours ? this : nullptr;
    HWND hwnd = CreateWindow(className, title ? title : "", style, x, y, width, height, parent,
                             idOrMenu, instance_, this);
    // Creation can fail before a first message arrives; a pointer left here would be bound to the
    // next window.
    creating = nullptr;
    if (!hwnd)
        return 0;
    // A toolkit window was bound by its first message and is skipped. For a system class, Bind
    // must precede Subclass: it supplies the handle, and its Unbind would wipe a saved procedure.
    if (hwnd_ != hwnd) {
        Bind(hwnd, true);
        if (!ours)  // a class of the system: its messages reach this object first
            Subclass();
    }
    return 1;
}

void View::Subclass() {
    // A nonzero oldProc_ also marks the view as subclassed, which Dispatch tests.
    oldProc_ = SetWindowLong(hwnd_, GWL_WNDPROC, WndProcToLong(&KviewSubclassProc));
}

Boolean View::Create(const char* className, DWORD style, const char* title) {
    return MakeWindow(className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, HWND(), HMENU());
}

// The child starts at zero size and needs a Move to become visible. Its owner is set after
// creation, so handlers called during creation do not yet see the new parent.
Boolean View::CreateChild(const char* className, DWORD style, short id, View* parent) {
    if (!parent || !parent->hwnd_)
        return 0;
    // For a child window the menu argument carries the control id. Going through WORD stops sign
    // extension: -1 becomes 0xFFFF, not 0xFFFFFFFF.
    if (!MakeWindow(className, "", style | WS_CHILD, 0, 0, 0, 0, parent->hwnd_,
                    HMENU{DWORD{static_cast<WORD>(id)}}))
        return 0;
    owner_ = parent;
    return 1;
}

Boolean View::AttachToDialogItem(View* dialog, short id) {
    if (!dialog || !dialog->hwnd_)
        return 0;
    HWND item = GetDlgItem(dialog->hwnd_, id);
    if (!item)
        return 0;
    // Not owned: the dialog destroys its items, and this view just unbinds when that happens.
    Bind(item, false);
    Subclass();
    owner_ = dialog;
    return 1;
}

// Sets the owner without touching any window. Null clears it and answers 0.
Boolean View::Attach(View* owner) {
    owner_ = owner;
    return owner != nullptr;
}

Boolean View::SetFocus() {
    if (!hwnd_)
        return 0;
    ::SetFocus(hwnd_);
    return 1;
}
Boolean View::HasFocus() const {
    return hwnd_ && GetFocus() == hwnd_;
}
Boolean View::Show() {
    if (!hwnd_)
        return 0;
    ShowWindow(hwnd_, SW_SHOW);
    return 1;
}
Boolean View::Hide() {
    if (!hwnd_)
        return 0;
    ShowWindow(hwnd_, SW_HIDE);
    return 1;
}
Boolean View::Enable() {
    if (!hwnd_)
        return 0;
    EnableWindow(hwnd_, TRUE);
    return 1;
}
Boolean View::Disable() {
    if (!hwnd_)
        return 0;
    EnableWindow(hwnd_, FALSE);
    return 1;
}
Boolean View::SetTitle(const char* text) {
    if (!hwnd_)
        return 0;
    SetWindowText(hwnd_, text ? text : "");
    return 1;
}
Boolean View::Close() {
    if (!hwnd_)
        return 0;
    DestroyWindow(hwnd_);  // the view is unbound when the window is gone
    return 1;
}
Boolean View::Move(short x, short y, short width, short height, Boolean repaint) {
    if (!hwnd_)
        return 0;
    MoveWindow(hwnd_, x, y, width, height, repaint ? TRUE : FALSE);
    return 1;
}
Boolean View::Resize(short width, short height, Boolean repaint) {
    if (!hwnd_)
        return 0;
    // The flags make the system ignore the zero position and the null window order.
    SetWindowPos(hwnd_, HWND(), 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    if (repaint)
        Invalidate();
    return 1;
}
Boolean View::MoveTo(short x, short y) {
    if (!hwnd_)
        return 0;
    SetWindowPos(hwnd_, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return 1;
}
Boolean View::GetClientArea(KRVS_PointSize* area) const {
    if (!hwnd_ || !area)
        return 0;
    RECT r;
    GetClientRect(hwnd_, &r);
    *area = KRVS_PointSize{0, 0, static_cast<short>(r.right - r.left),
                           static_cast<short>(r.bottom - r.top)};
    return 1;
}
// Null means the whole client area. The repaint happens before this returns, so PaintHandler may
// run inside the call and should not call it in turn.
Boolean View::Invalidate(const KRVS_PointSize* area) {
    if (!hwnd_)
        return 0;
    if (area) {
        // The right and bottom edges are exclusive: x 10 with width 5 gives 10..15.
        RECT r{area->x, area->y, static_cast<std::int16_t>(area->x + area->width),
               static_cast<std::int16_t>(area->y + area->height)};
        InvalidateRect(hwnd_, &r, TRUE);
    } else {
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    UpdateWindow(hwnd_);
    return 1;
}
Boolean View::ScrollHorizontal(short dx) {
    if (!hwnd_)
        return 0;
    ScrollWindow(hwnd_, dx, 0, nullptr, nullptr);
    // Scrolling leaves the uncovered strip invalid; this paints it at once.
    UpdateWindow(hwnd_);
    return 1;
}
Boolean View::ScrollVertical(short dy) {
    if (!hwnd_)
        return 0;
    ScrollWindow(hwnd_, 0, dy, nullptr, nullptr);
    UpdateWindow(hwnd_);
    return 1;
}
Boolean View::CaptureMouse() {
    if (!hwnd_)
        return 0;
    SetCapture(hwnd_);
    return 1;
}
Boolean View::ReleaseMouse() {
    // Refuses when another window holds the capture, so one view cannot take it from another.
    if (!hwnd_ || GetCapture() != hwnd_)
        return 0;
    ReleaseCapture();
    return 1;
}
Boolean View::GetCursorPosition(KRVS_Point* point) const {
    if (!hwnd_ || !point)
        return 0;
    POINT p;
    GetCursorPos(&p);
    // Client coordinates are negative when the cursor is left of or above the client area.
    ScreenToClient(hwnd_, &p);
    *point = KRVS_Point{p.x, p.y};
    return 1;
}
Boolean View::IsKeyDown(int virtualKey) {
    // The high bit means held down; the low bit is the toggle state and is ignored.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}
Boolean View::IsIconic() const {
    return hwnd_ && ::IsIconic(hwnd_);
}
Boolean View::Iconify() {
    if (!hwnd_)
        return 0;
    ShowWindow(hwnd_, SW_MINIMIZE);
    return 1;
}
