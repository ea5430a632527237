#include "app/help.h"

#include <win16/user_help.h>

#include <cstring>

#include "app/shell.h"
#include "resources/korva_ids.h"

namespace {

constexpr int HELP_PATH_SIZE = 130;

std::string helpFile;
bool helpMode = false;
HCURSOR helpCursor{};
HCURSOR cursorBeforeHelp{};

struct ContextRange {
    int first;
    int last;
    DWORD context;  // of `first`; the others follow in order
};

// Commands whose topics follow one another as the commands do.
constexpr ContextRange CONTEXT_RANGES[] = {
    {300, 310, 100},  // the File menu and Exit
    {350, 355, 200},  // Undo to Clip Format
    {357, 361, 206},  // Paste Link to Select All
    {400, 400, 301},  // Selector
    {401, 401, 407},  // Zoom Area
    {402, 417, 303},  // the drawing tools
    {420, 420, 406},  // Zoom
    {450, 451, 401},  // View Actual, All
    {452, 453, 404},  // Used, Prev
    {460, 460, 403},  // Page
    {456, 459, 408},  // Dimensions to Redraw
    {500, 508, 501},  // Pen to UnGroup
    {509, 509, 511},  // Connect Open
    {510, 510, 510},  // Connect Closed
    {511, 512, 512},  // Move to Front, Back
    {552, 556, 601},  // Based On to Modify Object
    {558, 563, 607},  // Attach Area to Attach Objects
    {777, 777, 613},  // Show Attached Obj
    {651, 651, 701},  // the Options menu
    {455, 455, 700}, {652, 656, 703}, {461, 461, 708}, {650, 650, 709}, {462, 462, 710},
};

bool StartsWithDefine(const char* text) {
    return std::strncmp(text, "Define", 6) == 0;
}

}  // namespace

int InitHelp(HINSTANCE instance) {
    char path[HELP_PATH_SIZE] = {};
    GetModuleFileName(HINSTANCE{}, path, HELP_PATH_SIZE - 1);
    std::string text = path;
    const std::size_t cut = text.find_last_of("\\:");
    text.erase(cut == std::string::npos ? 0 : cut + 1);
    // A directory too long for the name leaves the directory alone; WinHelp then reports the
    // missing file itself.
    if (text.size() + 13 < HELP_PATH_SIZE - 2) {  // 128 characters at most
        text += "korva.hlp";
    }
    helpFile = text;
    helpCursor = LoadCursor(instance, "HelpCursor");
    helpMode = false;
    return 1;
}

const std::string& HelpFilePath() {
    return helpFile;
}

void ShowHelp(HWND hwnd, int command) {
    if (command == IDM_HELP_INDEX) {
        WinHelp(hwnd, helpFile.c_str(), HELP_INDEX, 0);
    } else if (command >= IDM_HELP_KEYBOARD && command <= IDM_HELP_USING) {
        WinHelp(hwnd, helpFile.c_str(), HELP_CONTEXT, DWORD(command));
    }
}

DWORD HelpContextOf(int command, const char* itemText) {
    if (command == IDM_DEFINE_TABLE) {
        return StartsWithDefine(itemText) ? 600 : 614;
    }
    if (command == IDM_DEFINE_FORMULA) {
        return StartsWithDefine(itemText) ? 606 : 615;
    }
    for (const ContextRange& range : CONTEXT_RANGES) {
        if (command >= range.first && command <= range.last) {
            return range.context + DWORD(command - range.first);
        }
    }
    return 0;
}

void ContextHelp(HWND hwnd, UINT, int command, LPARAM) {
    if (command == IDM_ABOUT || (command >= IDM_HELP_INDEX && command <= IDM_HELP_USING)) {
        LeaveHelpMode();
        ShowHelp(hwnd, command);
        return;
    }
    char text[71] = {};
    GetMenuString(GetMenu(hwnd), command, text, sizeof text, MF_BYCOMMAND);
    const DWORD context = HelpContextOf(command, text);
    if (context == 0) {
        return;  // no topic: help mode stays on
    }
    LeaveHelpMode();
    WinHelp(hwnd, helpFile.c_str(), HELP_CONTEXT, context);
}

BOOL IsHelpMode() {
    return helpMode ? 1 : 0;
}

void EnterHelpMode() {
    if (!helpMode) {
        cursorBeforeHelp = SetCursor(helpCursor);
    } else {
        SetCursor(helpCursor);
    }
    helpMode = true;
}

void LeaveHelpMode() {
    if (helpMode) {
        SetCursor(cursorBeforeHelp);
    }
    helpMode = false;
}

void SetHelpCursor() {
    SetCursor(helpCursor);
}

void CloseHelp(HWND hwnd) {
    WinHelp(hwnd, helpFile.c_str(), HELP_QUIT, 0);
    helpMode = false;
}

BOOL KRV_ABOUT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return 1;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}
