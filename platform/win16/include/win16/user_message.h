// Messages and the program's message queue.
//
// GetMessage and PeekMessage take, in this order: posted messages, input (mouse and keyboard,
// made into messages for the window that has the capture, the focus or the point when they are
// taken), WM_PAINT for a window with an update region, then WM_TIMER for a timer that is due.
// The posted-message queue holds 8 messages unless SetMessageQueue says otherwise; PostMessage
// returns 0 when it is full.
#pragma once

#include <win16/types.h>

// One message as it travels the loop: GetMessage or PeekMessage fills it, then TranslateMessage
// and DispatchMessage read the same record. What wParam and lParam hold depends entirely on
// `message`, so look at that member first.
struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    // The pointer in screen coordinates, whereas lParam of a client-area mouse message holds
    // client coordinates; convert with ScreenToClient before comparing the two.
    POINT pt;
};
using LPMSG = MSG*;

// The broadcast window: SendMessage and PostMessage to it reach every top-level window.
inline constexpr HWND HWND_BROADCAST{DWORD{0xFFFF}};

// PeekMessage options.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// A bit to combine with the removal choice: PM_REMOVE | PM_NOYIELD is 0x0003. Test the options
// with a mask, not with equality.
inline constexpr UINT PM_NOYIELD = 0x0002;

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
// lParam points to the CREATESTRUCT, through which CreateWindow's last argument reaches the new
// window. Returning -1 makes the creation fail.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Made from the update region, not stored in the queue. A handler that neither calls BeginPaint
// nor validates the region leaves it nonempty, so the message comes back again and again.
inline constexpr UINT WM_PAINT = 0x000F;
// A request, not a notice: the default procedure answers by destroying the window, so a handler
// may ask the user first and keep the window by not passing the message on.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_QUERYOPEN = 0x0013;
// wParam is the DC to erase with. A nonzero result says the background is done; zero leaves
// PAINTSTRUCT's fErase set so that the painter does it.
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
inline constexpr UINT WM_WININICHANGE = 0x001A;
inline constexpr UINT WM_DEVMODECHANGE = 0x001B;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_TIMECHANGE = 0x001E;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_QUEUESYNC = 0x0023;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_PAINTICON = 0x0026;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_NCCREATE = 0x0081;
// Comes after WM_DESTROY and is the last message a window gets, so state that its procedure still
// uses must not be freed earlier.
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages run parallel to the client ones, 0x0160 lower: WM_LBUTTONDOWN
// 0x0201 - 0x0160 = 0x00A1, WM_NCLBUTTONDOWN. Their wParam is a hit-test code instead of the MK_
// flags.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// Lower end of the keyboard range for GetMessage and PeekMessage filters. It equals WM_KEYDOWN, so
// the two cannot both be case labels in one switch.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
// One above WM_SYSDEADCHAR (0x0107), so a filter from WM_KEYFIRST to here takes in all the key
// messages.
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
// With WM_MOUSELAST it bounds the client-area mouse messages, 0x0200 to 0x0209. The non-client
// ones lie outside and need a filter of their own.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSELAST = 0x0209;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_MDICREATE = 0x0220;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_RENDERFORMAT = 0x0305;
inline constexpr UINT WM_RENDERALLFORMATS = 0x0306;
inline constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
inline constexpr UINT WM_PAINTCLIPBOARD = 0x0309;
inline constexpr UINT WM_VSCROLLCLIPBOARD = 0x030A;
inline constexpr UINT WM_SIZECLIPBOARD = 0x030B;
inline constexpr UINT WM_ASKCBFORMATNAME = 0x030C;
inline constexpr UINT WM_CHANGECBCHAIN = 0x030D;
inline constexpr UINT WM_HSCROLLCLIPBOARD = 0x030E;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
// Private messages start here, for example WM_USER + 1 = 0x0401. Window classes choose their own
// meanings, so the same number can mean different things to different windows; do not broadcast
// one.
inline constexpr UINT WM_USER = 0x0400;

// WM_CTLCOLOR kinds (lParam's high word).
inline constexpr WORD CTLCOLOR_MSGBOX = 0;
inline constexpr WORD CTLCOLOR_EDIT = 1;
inline constexpr WORD CTLCOLOR_LISTBOX = 2;
inline constexpr WORD CTLCOLOR_BTN = 3;
inline constexpr WORD CTLCOLOR_DLG = 4;
inline constexpr WORD CTLCOLOR_SCROLLBAR = 5;
inline constexpr WORD CTLCOLOR_STATIC = 6;

// ExitWindows asks every window with WM_QUERYENDSESSION; when all agree they get
// WM_ENDSESSION(TRUE), every window is destroyed and the queue gets WM_QUIT. Otherwise those
// asked get WM_ENDSESSION(FALSE) and it returns FALSE.
BOOL ExitWindows(DWORD reserved, UINT returnCode);

// WM_ACTIVATE states.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
// Also nonzero, so code that only asks whether the window became active should compare with
// WA_INACTIVE, not with WA_ACTIVE.
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE results.
inline constexpr LRESULT MA_ACTIVATE = 1;
// Activates the window but discards the click; MA_NOACTIVATE does the reverse and lets the click
// through without activation.
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;

// WM_ENTERIDLE sources.
inline constexpr WPARAM MSGF_DIALOGBOX = 0;
inline constexpr WPARAM MSGF_MENU = 2;
inline constexpr WPARAM MSGF_MOVE = 3;
inline constexpr WPARAM MSGF_SIZE = 4;
inline constexpr WPARAM MSGF_SCROLLBAR = 5;
inline constexpr WPARAM MSGF_NEXTWINDOW = 6;

// Calls the window procedure and returns its result, without going through the posted-message
// queue; data that lParam points to need only live until the call returns.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so the receiver's result is not available and a pointer
// to a local variable must not be passed.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The message arrives with a null hwnd, so DispatchMessage has no window procedure to give it to;
// the message loop must handle it itself.
BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam);
// Only asks the loop to end: GetMessage returns 0 when it takes the WM_QUIT, whose wParam is
// exitCode.
void PostQuitMessage(int exitCode);
// Waits until there is a message. A null hwnd accepts messages for any of the program's windows,
// and first and last both 0 turn the range filter off.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
void WaitMessage();
// Adds a character message for a key press and leaves `msg` as it is, so DispatchMessage must
// still be called. Call it first, with accelerators tried before it.
BOOL TranslateMessage(const MSG* msg);
// Also the place where a timer's TIMERPROC runs, so a loop that skips it for WM_TIMER silences
// such timers.
LRESULT DispatchMessage(const MSG* msg);
BOOL InSendMessage();
// Lets the sender of the message being handled go on with `result` before the window procedure
// returns; the procedure's own return value is then ignored.
void ReplyMessage(LRESULT result);
// Packs screen x in the low word and y in the high word: 0x00640032 is x 50, y 100.
DWORD GetMessagePos();
LONG GetMessageTime();
// Replaces the queue and drops what it held, so call it at startup, before windows are created or
// messages posted.
BOOL SetMessageQueue(int size);
BOOL GetInputState();
