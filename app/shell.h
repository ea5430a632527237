// The program's long-lived state: the application block, the window block and the values kept
// beside them, from start-up to the destruction of the frame window; and the start-up and
// shut-down of the program.
//
// AppBlock and WindowBlock are zero-filled moveable global blocks (MemAlloc), locked once for the
// whole run; every part of the program reads and writes their fields in place through `App` and
// `Wnd`. The current file name is a 120-byte block locked around each use (document.h).
#pragma once

#include <kstore/kstore.h>
#include "draw/toolids.h"
#include <windows.h>

#include <string_view>
#include <type_traits>

inline constexpr int TOOL_BUTTON_COUNT = 18;
inline constexpr int CURRENT_PATH_SIZE = 96;
inline constexpr int FILE_NAME_SIZE = 120;

// Child window ids of the frame.
inline constexpr int ID_CANVAS = 2;
inline constexpr int ID_VERTICAL_RULER = 3;
inline constexpr int ID_HORIZONTAL_RULER = 4;
inline constexpr int ID_STATUS_BAR = 600;
inline constexpr int ID_FIRST_TOOL = 400;

// "No handle under the cursor" (handles are 0 to 7): the one value every user of hotHandle
// tests.
inline constexpr WORD NO_HOT_HANDLE = 9;

struct PenRecord {
    BYTE style;
    WORD width;
    COLORREF color;
};

// The canvas gesture state.
struct GestureWords {
    WORD moveActive;
    WORD dragStarted;
    WORD buttonDown;
    WORD areaMode;
    WORD shiftMarking;
    WORD previousTool;
    WORD handleDrag;
    WORD textOpen;
    WORD pasteMode;
    WORD currentTool;
};

struct WindowBlock {
    ObjectList objects;
    POINT anchorPoint;
    PenRecord newPen;
    PenRecord penChoice;
    TEXTMETRIC textMetrics;
    HWND frameWindow;
    HWND canvasWindow;
    HWND verticalRuler;
    HWND horizontalRuler;
    HWND toolButtons[TOOL_BUTTON_COUNT];
    HWND currentToolButton;
    HWND pressedToolButton;
    HWND colorPalette;
    HWND auxiliaryWindow;
    HWND penPalette;
    HWND fontPalette;
    HBRUSH hollowBrush;
    HBRUSH whiteBrush;
    HBRUSH blackBrush;
    HBRUSH cyanBrush;
    BYTE newFillStyle;
    HPEN blackPen;
    HPEN dottedPen;
    HPEN nullPen;
    COLORREF lastColorChoice;
    COLORREF pageColor;
    COLORREF newFillColor;
    COLORREF newBackground;
    WORD colorTarget;
    HCURSOR cursorSizeNS;
    HCURSOR cursorSizeWE;
    HCURSOR cursorSizeNWSE;
    HCURSOR cursorSizeNESW;
    HCURSOR cursorArrow;
    HCURSOR cursorIBeam;
    HCURSOR canvasCursor;
    WORD hotHandle;  // NO_HOT_HANDLE (set when the canvas is made), or the handle under the cursor
    WORD toolButtonState[2];
    ObjectList replaceObjects;
    GestureWords gesture;
    WORD patternCell;
    WORD lineCell;
    RECT markRect;
    POINT pressPoint;
    POINT lastPoint;
    RECT rubberRect;
    RECT pasteRect;
    RECT removedRect;
    RECT handleRects[8];
};

struct AppBlock {
    char interchangeText[1441];
    char currentPath[CURRENT_PATH_SIZE];
    char filePattern[80];
    BYTE fileDialogState[8];
    WORD linkChoice;
    WORD formatCode;
    float charWidth;
    float charHeight;
    DWORD scratch;
    OFSTRUCT openFileInfo;
    WORD colorChoice;
    char tableName[KCE_NAME_SIZE];    // the name the New Table Name dialog accepted
    char scratchName[KCE_NAME_SIZE];  // that dialog's text; empty after a cancel
    std::int16_t savedListIndex;      // a Display entry the Define Table dialog must take back
    KceTable* currentTable;
    WORD recordCounter;
    KceTable* firstTable;
    HINSTANCE instance;
    // The linking import dialogs: the range of Import Link Extents (start and end column, two
    // letters each, start and end row, eight characters each; empty after a cancel) and the
    // link index (the link key's place among the cross references, -1 none; in Create Table the
    // number of chosen import columns).
    char extentsText[21];
    std::int16_t linkIndex;
};

// Both blocks live in zero-filled global memory: plain records whose zero bytes are their start
// values (null handles and pointers, empty lists).
static_assert(std::is_trivially_copyable_v<WindowBlock> &&
              std::is_trivially_destructible_v<WindowBlock>);
static_assert(std::is_trivially_copyable_v<AppBlock> && std::is_trivially_destructible_v<AppBlock>);

extern AppBlock* App;
extern WindowBlock* Wnd;
extern HGLOBAL CurrentFileName;
extern HACCEL MainAccelerators;
extern HFONT StatusFont;
extern DimensionRecord Dimensions;
extern RulerGridSettings RulerGrid;
extern ViewHistory Views;
extern WORD ViewIndex;
extern FontTable Fonts;
extern BYTE statusFlags;
extern BYTE preferenceFlags;
extern WORD windowFlags;

// Puts the text into currentPath when it fits (terminator included); a longer text is refused
// with message 10 and leaves currentPath empty. Returns whether it was taken.
bool SetCurrentPath(std::string_view path);

// Start-up: the blocks, the document, the window classes and windows, the accelerators and the
// drawing named on the command line. The frame window, or 0 when start-up failed (then nothing
// of it is left).
HWND AppInit(WNDPROC frameProc, HINSTANCE instance, HINSTANCE previous, LPCSTR commandLine,
             int show);
BOOL InitInstance(WNDPROC frameProc, HINSTANCE instance, HINSTANCE previous, LPCSTR commandLine,
                  int show);
// The steps that need the finished main window.
void AppWireUp();
// Offers a message to the modeless windows and the accelerators; nonzero when it took it.
BOOL KRV_ISDIALOGMESSAGE(MSG* msg);
// The whole program: start-up, the message loop, shut-down. Returns 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Frame window messages (frame.cpp) and the canvas window (canvas.cpp).
LRESULT KRV_KORVA_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KRV_CLIENT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Frees the blocks and the program's drawing objects (the frame's WM_DESTROY); safe to call
// once the frame is gone.
void ReleaseBlocks();
