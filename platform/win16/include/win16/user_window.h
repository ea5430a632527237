// Window classes and the window tree: registration, creation and destruction, placement and
// z-order, coordinates, window and class words, subclassing and the default window procedure.
//
// A window's position is kept relative to its parent's client area (to the screen for top-level
// windows). The window manager decides the non-client area (frame, caption, menu bar, scroll
// bars) from the style; WM_NCCALCSIZE lets a window procedure change it.
#pragma once

#include <win16/types.h>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME. A plain nonzero test also succeeds for a window with just a
// border; compare (style & WS_CAPTION) with WS_CAPTION.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// Same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP. The box meaning applies to
// windows with a caption, the other to controls in a dialog, so check the kind of window before
// reading the bit.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_ICONIC = WS_MINIMIZE;
inline constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// The parts add up to 0x00CF0000. WS_VISIBLE is not among them, so the window stays hidden until
// ShowWindow.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Works out as 0x80880000. It has no caption, and the system menu box needs WS_CAPTION added to
// show.
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Class styles.
inline constexpr WORD CS_VREDRAW = 0x0001;
inline constexpr WORD CS_HREDRAW = 0x0002;
inline constexpr WORD CS_KEYCVTWINDOW = 0x0004;
// Without this style the second press of a double click arrives as another WM_LBUTTONDOWN and no
// WM_LBUTTONDBLCLK is made.
inline constexpr WORD CS_DBLCLKS = 0x0008;
// Each window keeps one DC for its lifetime, so the settings selected into it persist between
// GetDC calls instead of starting from the defaults.
inline constexpr WORD CS_OWNDC = 0x0020;
inline constexpr WORD CS_CLASSDC = 0x0040;
inline constexpr WORD CS_PARENTDC = 0x0080;
inline constexpr WORD CS_NOKEYCVT = 0x0100;
inline constexpr WORD CS_NOCLOSE = 0x0200;
inline constexpr WORD CS_SAVEBITS = 0x0800;
inline constexpr WORD CS_BYTEALIGNCLIENT = 0x1000;
inline constexpr WORD CS_BYTEALIGNWINDOW = 0x2000;
inline constexpr WORD CS_GLOBALCLASS = 0x4000;

// CreateWindow's default position and size.
inline constexpr int CW_USEDEFAULT = static_cast<std::int16_t>(0x8000);

// Filled in by the program for RegisterClass and by the layer for GetClassInfo. What is set here
// is shared by the windows of the class.
struct WNDCLASS {
    WORD style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    // Bytes reserved in every window, reached with offsets from 0 up through the window word and
    // long functions. With 6 bytes, a long fits at 0 and a word at 4. cbClsExtra is the same for
    // one block shared by the class.
    int cbWndExtra = 0;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The 1 is added because COLOR_SCROLLBAR is 0 and would look like a null brush; COLOR_WINDOW
    // (5) is given as 6.
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};
using LPWNDCLASS = WNDCLASS*;

// CreateWindow's arguments as the new window sees them, through lParam of WM_NCCREATE and
// WM_CREATE.
struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Size and position stand in the reverse of CreateWindow's order (cy, cx, y, x), so set and
    // read them by name rather than by place.
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Window and class words and longs.
inline constexpr int GWL_WNDPROC = -4;
// Negative indexes name built-in values, while those from 0 up are offsets into the extra bytes.
// GWW_ goes with the word functions and GWL_ with the long ones.
inline constexpr int GWW_HINSTANCE = -6;
inline constexpr int GWW_HWNDPARENT = -8;
inline constexpr int GWW_ID = -12;
inline constexpr int GWL_STYLE = -16;
// Class indexes reuse the numbers of window indexes: -8 is also GWW_HWNDPARENT, -12 both GWW_ID
// and GCW_HCURSOR. The compiler cannot catch a mix-up, since all are plain ints.
inline constexpr int GCL_MENUNAME = -8;
inline constexpr int GCW_HBRBACKGROUND = -10;
inline constexpr int GCW_HCURSOR = -12;
inline constexpr int GCW_HICON = -14;
inline constexpr int GCW_HMODULE = -16;
inline constexpr int GCW_CBWNDEXTRA = -18;
inline constexpr int GCW_CBCLSEXTRA = -20;
inline constexpr int GCL_WNDPROC = -24;
inline constexpr int GCW_STYLE = -26;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Has the non-client area worked out again through WM_NCCALCSIZE even when the size stays the
// same; needed after changing frame bits in GWL_STYLE.
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
inline constexpr HWND HWND_TOP{};
// A marker for SetWindowPos's insertAfter, not a window. HWND_TOP is the null handle, so a null
// insertAfter means the top, not "leave the order alone"; that is SWP_NOZORDER.
inline constexpr HWND HWND_BOTTOM{DWORD{1}};

// GetWindow relationships.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// WM_SIZE kinds.
inline constexpr WPARAM SIZENORMAL = 0;
inline constexpr WPARAM SIZEICONIC = 1;
inline constexpr WPARAM SIZEFULLSCREEN = 2;
inline constexpr WPARAM SIZEZOOMSHOW = 3;
inline constexpr WPARAM SIZEZOOMHIDE = 4;

// WM_NCHITTEST results.
inline constexpr int HTERROR = -2;
// Returned from WM_NCHITTEST to let the point fall through to a window underneath.
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
// A procedure that returns this for points in its client area lets the user drag the window by
// them.
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTGROWBOX = 4;
inline constexpr int HTSIZE = HTGROWBOX;
inline constexpr int HTMENU = 5;
inline constexpr int HTHSCROLL = 6;
inline constexpr int HTVSCROLL = 7;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTREDUCE = HTMINBUTTON;
inline constexpr int HTMAXBUTTON = 9;
inline constexpr int HTZOOM = HTMAXBUTTON;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;

// System commands (WM_SYSCOMMAND wParam).
inline constexpr WPARAM SC_SIZE = 0xF000;
// The low four bits of WM_SYSCOMMAND's wParam are used by the system, so mask before comparing:
// 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;
inline constexpr WPARAM SC_ICON = SC_MINIMIZE;
inline constexpr WPARAM SC_ZOOM = SC_MAXIMIZE;

// Classes.
ATOM RegisterClass(const WNDCLASS* wc);
// Fails while a window of the class still exists, so destroy the windows first.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
// Changes the value for the whole class, including windows that already exist, and returns the old
// one; use SetWindowWord for a single window.
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);
LONG SetClassLong(HWND hwnd, int index, LONG value);

// Creation and destruction.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Takes the child windows down too, sending WM_DESTROY to the window before its children. The
// handle must not be used afterwards.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The window tree.
HWND GetDesktopWindow();
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT relation);
// True for descendants at any depth, not just direct children, and false when both handles are the
// same window.
BOOL IsChild(HWND parent, HWND hwnd);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Stops as soon as `proc` returns FALSE; `param` is handed to each call unchanged, which is how a
// callback gets at its caller's data.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);

// Visibility, state, placement and z-order.
BOOL ShowWindow(HWND hwnd, int command);
// Tells whether the window and its parents have WS_VISIBLE; it can be TRUE for a window wholly
// covered by others.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Does move, size, z-order and show or hide in one step. Each SWP_NO flag makes the matching
// arguments ignored: with SWP_NOMOVE | SWP_NOSIZE (0x0003) only the z-order is applied.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void BringWindowToTop(HWND hwnd);
void CloseWindow(HWND hwnd);  // minimises, as in Windows
BOOL OpenIcon(HWND hwnd);

// Rectangles and coordinates.
void GetClientRect(HWND hwnd, LPRECT rect);
void GetWindowRect(HWND hwnd, LPRECT rect);
void ClientToScreen(HWND hwnd, LPPOINT point);
void ScreenToClient(HWND hwnd, LPPOINT point);
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Grows a wanted client rectangle to the window rectangle for CreateWindow. Scroll bars are not
// counted, and `menu` adds a single row, so a bar that wraps needs more.
void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

// Text, words and longs.
void SetWindowText(HWND hwnd, LPCSTR text);
// `size` counts the terminating zero, the result does not: "Korva Help" with size 5 gives "Korv"
// and returns 4.
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
// Returns the previous value. When subclassing, keep that result: it is the token of the old
// procedure, to be called for messages the new one does not handle and put back at the end.
LONG SetWindowLong(HWND hwnd, int index, LONG value);

// A window procedure travels through the 32-bit GWL_WNDPROC long as a procedure token; these
// convert between the two. A token stays valid for the life of the program.
LONG WndProcToLong(WNDPROC proc);
WNDPROC LongToWndProc(LONG token);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the token just as SetWindowLong returned it for GWL_WNDPROC, so a subclass procedure need
// not convert it with LongToWndProc.
LRESULT CallWindowProc(LONG procToken, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whatever a window procedure does not handle must come here; without it the window cannot be
// moved, closed or have its frame drawn.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Rectangle helpers.
void SetRect(LPRECT rect, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT rect);
void CopyRect(LPRECT dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
// Left and top are inside, right and bottom are not: for a rectangle from 0 to 10, x = 9 is in and
// x = 10 is out. Neighbouring rectangles thus never both claim a point.
BOOL PtInRect(const RECT* rect, POINT point);
void OffsetRect(LPRECT rect, int dx, int dy);
// Moves each side by the amount, so the width changes by twice dx; negative values shrink. (10,
// 10, 20, 20) with -2 and -3 becomes (12, 13, 18, 17).
void InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle around both, including any gap: (0, 0, 10, 10) and (20, 20, 30, 30) give
// (0, 0, 30, 30). An empty rectangle is ignored.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// Cuts only where the rest is still a rectangle. (0, 0, 10, 10) less (0, 0, 10, 4) is (0, 4, 10,
// 10), but less (0, 0, 5, 5) it stays whole.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
