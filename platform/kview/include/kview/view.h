// kview, the window toolkit: views bound to windows, the application object, the message loop,
// menus, timers and keyed arrays.
//
// A View is a persistent object that may own one window. Messages of that window reach the
// view's virtual handlers (below, in the toolkit's slot order): WM_COMMAND from a control that a
// control object is bound to goes to that control object's handler, from a menu (lParam 0) to
// MenuSelectionHandler, from any other child to the view's own ButtonHandler/ListBoxHandler;
// WM_PAINT goes to PaintHandler with the area to paint; mouse, key, focus and size messages to
// their handlers. A handler answers 0 when it did nothing, and the default processing then runs.
// Windows of classes the toolkit registers are the view's own; windows of other classes (an
// "edit" child, a dialog item) are subclassed so that their mouse and key messages reach their
// object first.
#pragma once

#include <kbase/kbase.h>
#include <kstore/document.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>

// 16-bit geometry records.
struct KRVS_Point {
    short x = 0;
    short y = 0;
};
struct KRVS_PointSize {
    short x = 0;
    short y = 0;
    short width = 0;
    short height = 0;
};
struct KRVS_Region {
    short left = 0;
    short top = 0;
    short right = 0;
    short bottom = 0;
};

// The part of two regions that both cover, in `out`; 0 (and `out` empty) when they do not meet.
// Regions are taken with left <= right and top <= bottom, right and bottom exclusive.
Boolean RegionIntersect(const KRVS_Region* a, const KRVS_Region* b, KRVS_Region* out);
// The smallest region that holds both; an empty region counts as nothing.
void RegionUnion(const KRVS_Region* a, const KRVS_Region* b, KRVS_Region* out);
Boolean RegionIsEmpty(const KRVS_Region* region);
Boolean RegionContains(const KRVS_Region* region, const KRVS_Point* point);

class View : public KcgPersistent {
  public:
    // The view belongs to the module `instance` (its classes and resources are looked up there).
    explicit View(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    // Unbinds the window; a window the view created is destroyed with it.
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // Handlers, in slot order.
    virtual short DialogBoxStartUp();
    virtual short SizeHandler(WORD sizeType, short width, short height);
    virtual short MoveHandler(short x, short y);
    virtual short CloseHandler();  // WM_CLOSE; the default closes the view
    // message 513 (left button down) or 514 (left button up), point in client coordinates
    virtual short MouseClickHandler(UINT message, short x, short y, WORD keys);
    virtual short MouseMoveHandler(short x, short y, WORD keys);
    virtual short FocusHandler(Boolean gained);
    virtual short PaintHandler(KRVS_PointSize* area);
    // WM_KEYDOWN or WM_KEYUP with the virtual key
    virtual short KeyHandler(UINT message, WORD virtualKey);
    virtual short CharHandler(WORD character);
    virtual short MouseDoubleClickHandler(short x, short y, WORD keys);
    virtual short MenuSelectionHandler(short command);
    virtual short EditBoxHandler(WORD notification, short id);
    virtual short CommandHandler(short id, WORD notification);  // other WM_COMMANDs
    virtual short ActivateHandler(Boolean active);
    virtual short DestroyHandler();
    // notification 1 selection changed, 2 double click; the control's id
    virtual short ListBoxHandler(WORD notification, short id);
    virtual short ButtonHandler(short id);
    // message WM_HSCROLL/WM_VSCROLL, code 0 line up, 1 line down ..., the scroll bar object (null
    // for the window's own bars) and the thumb position
    virtual short ScrollHandler(UINT message, WORD code, View* control, short position);

    // Operations.
    HWND GetHandle() const { return hwnd_; }
    HINSTANCE GetInstance() const { return instance_; }
    // A top-level window of `className` (registered for the toolkit when the module has no such
    // class); 0 when it cannot be made.
    Boolean Create(const char* className, DWORD style, const char* title = "");
    Boolean CreateChild(const char* className, DWORD style, short id, View* parent);
    // Binds this object to item `id` of the dialog `dialog`; 0 when there is no such item.
    Boolean AttachToDialogItem(View* dialog, short id);
    // Ties this object (a menu, a scroll bar, a timer) to the view it serves.
    Boolean Attach(View* owner);
    View* GetOwner() const { return owner_; }

    Boolean SetFocus();
    Boolean HasFocus() const;
    Boolean Show();
    Boolean Hide();
    Boolean Enable();
    Boolean Disable();
    Boolean SetTitle(const char* text);
    // Ends a dialog (virtual in the dialog class) or destroys the window.
    virtual Boolean Close();
    Boolean Move(short x, short y, short width, short height, Boolean repaint);
    Boolean Resize(short width, short height, Boolean repaint = 1);
    Boolean MoveTo(short x, short y);
    // The client area: x = y = 0, width and height.
    Boolean GetClientArea(KRVS_PointSize* area) const;
    // Repaints `area` (null: the whole client area) at once, before returning.
    Boolean Invalidate(const KRVS_PointSize* area = nullptr);
    Boolean ScrollHorizontal(short dx);
    Boolean ScrollVertical(short dy);
    Boolean CaptureMouse();
    Boolean ReleaseMouse();
    // The pointer in client coordinates.
    Boolean GetCursorPosition(KRVS_Point* point) const;
    static Boolean IsKeyDown(int virtualKey);
    Boolean IsIconic() const;
    Boolean Iconify();

    // The view bound to a window, or null.
    static View* FromHandle(HWND hwnd);

  protected:
    // What a bound control is, for routing its notifications.
    enum class Kind { Window, Button, Edit, List, Combo, ScrollBar };
    void SetKind(Kind kind) { kind_ = kind; }
    Kind GetKind() const { return kind_; }
    // Binds the window to this view; `owned` windows are destroyed with the view.
    void Bind(HWND hwnd, bool owned);
    void Unbind();
    // The default processing of a message of the bound window.
    LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);
    // Routes one message; answers whether a handler took it, with the result.
    virtual bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  private:
    friend LRESULT KviewWindowProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT KviewSubclassProc(HWND, UINT, WPARAM, LPARAM);
    Boolean MakeWindow(const char* className, const char* title, DWORD style, short x, short y,
                       short width, short height, HWND parent, HMENU idOrMenu);
    // Puts the toolkit's procedure in front of the bound window's own.
    void Subclass();
    void RouteCommand(WPARAM wParam, LPARAM lParam);
    void RouteScroll(UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    HWND hwnd_;
    bool owned_ = false;
    LONG oldProc_ = 0;  // a subclassed window's own procedure, 0 for the toolkit's classes
    View* owner_ = nullptr;
    Kind kind_ = Kind::Window;
    bool painting_ = false;
};

// The toolkit's application object of a document: the character width and height of the
// system font, measured when it is made.
class MainKorva : public MainKorvaPart {
  public:
    explicit MainKorva(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    HINSTANCE GetInstance() const { return instance_; }
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    HINSTANCE instance_;
};

// A pre-translate procedure: nonzero when it has handled the message itself.
using KRV_PRETRANSLATE = BOOL (*)(MSG* message);

// Takes messages until WM_QUIT: each goes first to `pretranslate` (when given) and, when that
// answers 0, is translated and dispatched. Answers WM_QUIT's exit code.
int RunMessageLoop(HINSTANCE instance, KRV_PRETRANSLATE pretranslate);

// The menus of one owner view, each known by a number the caller chooses.
class Menu : public View {
  public:
    explicit Menu(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    ~Menu() override;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // Loads the menu resource `name` of the module as menu `menuId`; 0 when there is none.
    Boolean Load(short menuId, const char* name);
    // An empty pop-up menu `menuId`.
    Boolean CreatePopup(short menuId);
    // Appends an item to menu `menuId`; with MF_POPUP in flags, `item` is the number of another
    // menu of this object, which becomes the item's pop-up.
    Boolean AppendItem(short menuId, UINT flags, short item, const char* text);
    // Makes menu `menuId` the menu bar of the owner's window; a window that had no menu bar
    // grows by the bar's height, keeping its client area.
    Boolean Activate(short menuId);
    Boolean EnableItem(short menuId, short item);
    Boolean DisableItem(short menuId, short item);
    Boolean SetItemText(short menuId, short item, UINT flags, const char* text);
    Boolean Redraw();
    HMENU GetMenuHandle(short menuId) const;

  private:
    void Forget(short menuId);
    static void KeepClientHeight(HWND window, const RECT& before);
    std::map<short, HMENU> menus_;
    std::set<short> held_;  // pop-ups that another menu holds
    HMENU active_;
    HWND activeWindow_;  // the window whose menu bar active_ became
};

// A one-shot timer on the layer's clock: after Start(ms) its TimerHandler runs once, from the
// message loop; the handler may start it again.
class Timer : public View {
  public:
    explicit Timer(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    ~Timer() override;
    Boolean Start(WORD milliseconds);
    Boolean Stop();
    Boolean IsRunning() const { return id_ != 0; }
    virtual short TimerHandler();

  private:
    static void Fire(HWND, UINT, UINT id, DWORD);
    UINT id_ = 0;
};

// Numbers to blocks. The array owns its blocks: they come from KfgAlloc and go back to KfgFree
// when replaced, removed or emptied.
class KeyedArray : public KcgObject {
  public:
    KeyedArray() noexcept = default;
    ~KeyedArray() override;
    KeyedArray(const KeyedArray&) = delete;
    KeyedArray& operator=(const KeyedArray&) = delete;

    // Stores `block` under `key`, freeing the block that was there; 0 for a null block.
    Boolean Set(long key, void* block);
    void* Get(long key) const;
    // Frees the block under `key`; 0 when there was none.
    Boolean Remove(long key);
    void Empty();
    DWORD GetCount() const { return static_cast<DWORD>(blocks_.size()); }

  private:
    std::map<long, void*> blocks_;
};
