/*
 * Brings the program up, runs it and takes it down. WinMain calls AppInit, which allocates the
 * global blocks, creates the document, has InitInstance register the classes and build the
 * windows, and then tries the drawing named on the command line; AppWireUp and the message loop
 * follow. Window procedures already run while the windows are being created, so App and Wnd must
 * be set before InitInstance starts. Failed starts and the frame's WM_DESTROY both end in
 * ReleaseBlocks, which may therefore run twice and finds null pointers and handles the second
 * time.
 */
#include <kview/view.h>

#include <cstring>
#include <new>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/datacmd.h"
#include "app/document.h"
#include "app/files.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/help.h"
#include "app/iconedit.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/palettes.h"
#include "app/replace.h"
#include "app/settings.h"
#include "app/sheetfuncs.h"
#include "app/shell.h"
#include "app/status.h"
#include "app/textedit.h"
#include "app/undo.h"
#include "data/basesize.h"
#include "data/callbacks.h"
#include "data/formulas.h"
#include "data/toolkitclasses.h"
#include "draw/fonts.h"
#include "exchange/cgm.h"
#include "exchange/clipboard.h"
#include "exchange/ddeconv.h"

AppBlock* App = nullptr;
WindowBlock* Wnd = nullptr;
HGLOBAL CurrentFileName{};
HACCEL MainAccelerators{};
HFONT StatusFont{};
DimensionRecord Dimensions;
RulerGridSettings RulerGrid;
ViewHistory Views;
WORD ViewIndex = 0;
FontTable Fonts;
BYTE statusFlags = 0;
BYTE preferenceFlags = 0;
WORD windowFlags = 0;

namespace {

HGLOBAL appBlockHandle{};
HGLOBAL windowBlockHandle{};
HINSTANCE classInstance{};

// Screen facts the drawing editor uses to keep circles round on low-resolution screens.
int screenClass = 0;
float screenRatio = 1.0f;
BYTE windowsVersion = 0;
RECT frameClientRect{};

// No constructor runs on the block: the zero bytes that GHND asks for are its start values. The
// handle goes back to the caller separately because freeing needs it, while the returned pointer
// holds only as long as the lock does. Null when the allocation failed.
template <typename Block>
Block* AllocateLockedBlock(HGLOBAL& handle) {
    handle = MemAlloc(GHND, sizeof(Block));
    return handle ? static_cast<Block*>(MemLock(handle)) : nullptr;
}

// The handle comes by reference and is cleared, so a later call does not free the same block
// again.
void FreeLockedBlock(HGLOBAL& handle) {
    MemFree(handle);  // unlocks it first
    handle = HGLOBAL{};
}

// The callers leave the atom unchecked: a class that failed to register shows itself when
// CreateWindow returns a null window.
ATOM RegisterProgramClass(UINT style, WNDPROC proc, HINSTANCE instance, HICON icon, HCURSOR cursor,
                          HBRUSH background, LPCSTR menu, LPCSTR name) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszMenuName = menu;
    wc.lpszClassName = name;
    return RegisterClass(&wc);
}

// For a child window the menu argument carries the id, which is how GetDlgItem finds the status
// bar later. The frame must exist already, since it is the parent.
HWND CreateChild(LPCSTR className, int id, DWORD style, int x, int y, int width, int height,
                 HINSTANCE instance) {
    return CreateWindow(className, "", style, x, y, width, height, Wnd->frameWindow,
                        HMENU(static_cast<DWORD>(id)), instance, nullptr);
}

// Stops at the first window that cannot be made and destroys nothing itself: AppInit then destroys
// the frame, and the children go with it.
bool CreateChildren(HINSTANCE instance) {
    RECT client{};
    GetClientRect(Wnd->frameWindow, &client);
    Wnd->canvasWindow = CreateChild("KRV_Client", ID_CANVAS,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_GROUP,
                                    0, 0, client.right, client.bottom, instance);
    if (!Wnd->canvasWindow) {
        return false;
    }
    ShowWindow(Wnd->canvasWindow, SW_SHOW);
    UpdateWindow(Wnd->canvasWindow);
    // Both rulers and the bar start with no size; they are placed once it is known which of them
    // are shown.
    Wnd->horizontalRuler =
        CreateChild("KRV_Ruler", ID_HORIZONTAL_RULER, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                    0, 0, instance);
    Wnd->verticalRuler = CreateChild("KRV_Ruler", ID_VERTICAL_RULER,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, instance);
    HWND status =
        CreateChild("KRV_WNDSTATUS", ID_STATUS_BAR,
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 0, 0, instance);
    if (!Wnd->horizontalRuler || !Wnd->verticalRuler || !status) {
        return false;
    }
    // Created with WS_VISIBLE but hidden at once, so that they stay away unless LoadSettings turns
    // them on.
    ShowWindow(Wnd->horizontalRuler, SW_HIDE);
    ShowWindow(Wnd->verticalRuler, SW_HIDE);
    ShowWindow(status, SW_HIDE);
    // The tool buttons: hidden subclassed BUTTON children, laid out by LayoutFrame.
    return CreateProgramToolButtons(instance) != 0;
}

}  // namespace

// Needs App, but copes with a null Wnd. A path of 95 characters just fits with its terminator, one
// of 96 is refused. The view must not point into currentPath itself, because its first byte is
// zeroed before the copy. The terminator is written by hand since a string_view need not have one.
bool SetCurrentPath(std::string_view path) {
    App->currentPath[0] = 0;
    if (path.size() >= CURRENT_PATH_SIZE) {
        ShowMessage(Wnd ? Wnd->frameWindow : HWND{}, MSG_BAD_PATH);
        return false;
    }
    std::memcpy(App->currentPath, path.data(), path.size());
    App->currentPath[path.size()] = 0;
    return true;
}

// Expects App, Wnd and the document to exist. On failure it returns 0 and leaves whatever was
// created, the frame included, for AppInit to take down.
BOOL InitInstance(WNDPROC frameProc, HINSTANCE instance, HINSTANCE previous, LPCSTR /*commandLine*/,
                  int show) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    screenClass = width == 640 && height == 200 ? 1 : width == 640 && height == 350 ? 2 : 0;
    screenRatio = static_cast<float>(height) / 480.0f;
    windowsVersion = static_cast<BYTE>(GetVersion() & 0xFF);
    // Every run starts from the program's first state, also when one process starts it again.
    CrosshairShown = 0;
    CrosshairPoint = POINT{};
    DefaultTextStyle = TextStyle{};

    Wnd->whiteBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    Wnd->cursorArrow = LoadCursor(HINSTANCE{}, IDC_ARROW);
    // Created here, unlike the stock white brush, so ReleaseBlocks has to delete it.
    Wnd->cyanBrush = CreateSolidBrush(RGB(0, 255, 255));
    Wnd->patternCell = 243;
    Wnd->lineCell = 101;
    App->instance = instance;

    // A non-null previous means that an earlier instance has registered the classes. These two
    // come first because the frame is created next; the remaining classes follow below, before
    // CreateChildren needs them.
    if (!previous) {
        RegisterProgramClass(CS_DBLCLKS, frameProc, instance, LoadIcon(instance, "KorvaIcon"),
                             Wnd->cursorArrow, Wnd->whiteBrush, "KORVA", "KORVA");
        RegisterProgramClass(CS_DBLCLKS, KRV_CLIENT_WNDPROC, instance, HICON{}, Wnd->cursorArrow,
                             Wnd->whiteBrush, nullptr, "KRV_Client");
    }
    // The frame procedure gets its first messages inside this call, before the result is assigned
    // to Wnd->frameWindow.
    Wnd->frameWindow = CreateWindow("KORVA", "Korva",
                                    WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_MAXIMIZE |
                                        WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                    HWND{}, HMENU{}, instance, nullptr);
    if (!Wnd->frameWindow) {
        return 0;
    }
    SetMemoryMessageOwner(Wnd->frameWindow);
    ShowWindow(Wnd->frameWindow, show);
    UpdateWindow(Wnd->frameWindow);

    // Measures the font that a fresh DC carries, as none is selected. The status bar lays out its
    // fields in these character widths, so they are stored before its window is created.
    HDC dc = GetDC(Wnd->frameWindow);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    ReleaseDC(Wnd->frameWindow, dc);
    App->charWidth = static_cast<float>(metrics.tmAveCharWidth);
    App->charHeight = static_cast<float>(metrics.tmHeight);
    GetClientRect(Wnd->frameWindow, &frameClientRect);

    if (!previous) {
        RegisterPaletteClasses(instance);
        RegisterIconEditClasses(instance);
        RegisterReplaceObjectClass(instance);
        RegisterProgramClass(0, KRV_RULER_WNDPROC, instance, HICON{},
                             LoadCursor(HINSTANCE{}, IDC_CROSS), Wnd->whiteBrush, nullptr,
                             "KRV_Ruler");
        RegisterProgramClass(0, KRV_STATUS_WNDPROC, instance, HICON{}, Wnd->cursorArrow,
                             Wnd->whiteBrush, nullptr, "KRV_WNDSTATUS");
        RegisterDdeWindowClass(instance);
    }
    if (!CreateChildren(instance)) {
        return 0;
    }
    Wnd->gesture.currentTool = TOOL_SELECTOR;
    EnableWindow(Wnd->canvasWindow, TRUE);
    // The children must exist before the settings can show them, and LayoutFrame follows when it
    // is settled which ones are visible.
    LoadSettings();  // shows the rulers, tool box, grid and status bar as saved
    LayoutFrame();
    return 1;
}

HWND AppInit(WNDPROC frameProc, HINSTANCE instance, HINSTANCE previous, LPCSTR commandLine,
             int show) {
    if (!classInstance) {
        classInstance = instance;
    }
    RegisterToolkitClasses();
    // The program-wide values at their start values (a run in-process may follow another).
    Dimensions = DimensionRecord{};
    RulerGrid = RulerGridSettings{};
    Settings = ProgramSettings{};
    statusFlags = 0;
    preferenceFlags = 0;
    windowFlags = 0;
    DocumentState = DOCUMENT_CLEAN;
    App = AllocateLockedBlock<AppBlock>(appBlockHandle);
    CurrentFileName = MemAlloc(GHND, FILE_NAME_SIZE);
    Wnd = AllocateLockedBlock<WindowBlock>(windowBlockHandle);
    // The three allocations are tested together, so ReleaseBlocks has to cope with some of them
    // missing.
    if (!App || !Wnd || !CurrentFileName) {
        ReleaseBlocks();
        return HWND{};
    }
    HookSheetFunctions();
    CurrentDocument = CreateDocumentObject();
    if (!CurrentDocument || !InitInstance(frameProc, instance, previous, commandLine, show)) {
        if (Wnd->frameWindow) {
            DestroyWindow(Wnd->frameWindow);  // its WM_DESTROY releases the blocks
        }
        // With no frame this is the release itself. After DestroyWindow it is a second call, which
        // finds Wnd and CurrentDocument null and the block handles cleared.
        ReleaseBlocks();
        return HWND{};
    }
    BindDocumentWindows(CurrentDocument);
    HookRepainter(CurrentDocument);
    HookDataCallbacks();
    App->firstTable = nullptr;
    App->currentTable = nullptr;
    MainAccelerators = LoadAccelerators(instance, "KorvaAccel");
    InitHelp(instance);

    // Trailing blanks are cut, while leading blanks and quotes stay part of the path. A line of
    // blanks becomes empty and opens nothing.
    std::string_view line = commandLine ? commandLine : "";
    while (!line.empty() && line.back() == ' ') {
        line.remove_suffix(1);
    }
    if (!line.empty() && SetCurrentPath(line)) {
        // A missing file does not fail the start: currentPath keeps the name, nothing is opened
        // and the frame is still returned. A path that is too long ends the same way, but with the
        // message from SetCurrentPath and an empty currentPath.
        if (FileExists(App->currentPath) != -1) {
            OpenDrawingCommand(Wnd->frameWindow, false);
        }
    }
    return Wnd->frameWindow;
}

// Runs after AppInit has given a frame and before the message loop; a drawing from the command
// line has been opened by then.
void AppWireUp() {
    HookFormulaCallbacks();
    HookDataCallbacks();
}

// Wnd is null after ReleaseBlocks, when the loop may still hand over messages. A palette that is
// not open has a null handle and is passed over. Palettes come before the text tool test, so their
// keys work while text is being typed.
BOOL KRV_ISDIALOGMESSAGE(MSG* msg) {
    if (!Wnd) {
        return 0;
    }
    // The modeless palettes and the Size Based dialog first.
    for (HWND palette : {Wnd->colorPalette, Wnd->penPalette, Wnd->fontPalette, BaseSizeWindow()}) {
        if (palette && IsDialogMessage(palette, msg)) {
            return 1;
        }
    }
    const WORD tool = Wnd->gesture.currentTool;
    if (tool == TOOL_TEXT || tool == TOOL_TEXT_BLOCKS) {
        return 0;  // every key reaches the text being typed
    }
    return TranslateAccelerator(Wnd->frameWindow, MainAccelerators, msg) ? 1 : 0;
}

// Works from the dependents down to what they rest on, with the blocks last, because the earlier
// steps still read them. The tests allow for a start that got only part of the way.
void ReleaseBlocks() {
    DestroyClipboardCopy();  // a copy that nothing was left to render
    if (Wnd) {
        RecordUndo(0);  // what the record holds goes before the drawing and tables
        FreeObjectList(Wnd->objects);
        FreeObjectList(Wnd->replaceObjects);
    }
    if (CurrentDocument) {
        // The program's tables and objects are gone with the blocks; the engine document that
        // points at them goes with them, and the Data Editors that show them before.
        CloseDocumentSheets(CurrentDocument);
        FreeTables();
        DestroyDocument(CurrentDocument);
        CurrentDocument = nullptr;
        HookRepainter(nullptr);
        HookRecalcNotifications(nullptr);
    }
    // The brush and pen fields are not cleared: the block that holds them is freed below, and a
    // second call finds Wnd null.
    if (Wnd && Wnd->cyanBrush) {
        DeleteObject(Wnd->cyanBrush);
    }
    if (Wnd && Wnd->dottedPen) {
        DeleteObject(Wnd->dottedPen);
    }
    // This handle lives outside the blocks and outlasts them, so it is cleared to keep a second
    // call from deleting it again.
    if (StatusFont) {
        DeleteObject(StatusFont);
        StatusFont = HFONT{};
    }
    FreeFontTable(Fonts);
    UnloadCgmFilter();
    // No one reads the blocks while they go (the memory routines refresh the status bar).
    App = nullptr;
    Wnd = nullptr;
    FreeLockedBlock(appBlockHandle);
    FreeLockedBlock(windowBlockHandle);
    MemFree(CurrentFileName);
    CurrentFileName = HGLOBAL{};
    SetMemoryMessageOwner(HWND{});
}

// Frees nothing after the loop, because the frame's WM_DESTROY has called ReleaseBlocks. The
// result is 0 for a failed start too.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    if (!AppInit(KRV_KORVA_WNDPROC, instance, previous, commandLine, show)) {
        return 0;
    }
    AppWireUp();
    RunMessageLoop(instance, KRV_ISDIALOGMESSAGE);
    return 0;
}
