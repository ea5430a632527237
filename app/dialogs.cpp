/*
 * Runs the program's modal dialogs and supplies the pieces their procedures share. RunModalDialog
 * disables the palettes before a dialog and enables them after it. A dialog procedure returns
 * nonzero for a message it has dealt with, and the End helpers likewise return true for OK and
 * Cancel, even when the values are refused and the dialog stays open. The Zoom choice lives in two
 * file-wide variables between a button click and OK, while the Symbol Id text goes straight into
 * the selected object's memory block.
 */
#include "app/dialogs.h"

#include <commdlg.h>
#include <kstore/kstore.h>

#include <algorithm>
#include <cstring>

#include "app/document.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace {

constexpr int ID_TEXT_LIMIT = 20;
// The Symbol Id dialog reads one character fewer than SetObjectIdText would keep, so text from it
// is never cut there.
constexpr int ID_FIELD_READ = 19;

struct ZoomFactor {
    int button;
    int a;
    int b;
};
// The extent is multiplied by a / b, so a reduction has the larger a: an extent of 1000 becomes
// 2000 with (2, 1), showing twice the width at half size, and 500 with (1, 2).
constexpr ZoomFactor ZOOM_FACTORS[] = {
    {IDC_ZOOM_1_8X, 8, 1}, {IDC_ZOOM_1_4X, 4, 1}, {IDC_ZOOM_1_2X, 2, 1},
    {IDC_ZOOM_2X, 1, 2},   {IDC_ZOOM_4X, 1, 4},   {IDC_ZOOM_8X, 1, 8},
};

// The factor chosen in the open Zoom dialog (one dialog at a time).
int zoomA = 2;
int zoomB = 1;

// Both ends are included, so the ids from first to last must be consecutive in the resources.
void EnableButtons(HWND dialog, int first, int last, BOOL enable) {
    for (int id = first; id <= last; ++id) {
        EnableWindow(GetDlgItem(dialog, id), enable);
    }
}

// The window extent of the current view.
void CurrentExtent(int& width, int& height) {
    const STR_ZOOM& view = Views.views[ViewIndex];
    width = view.windowExtX;
    height = view.windowExtY;
}

}  // namespace

void EnableToolWindows(BOOL enable) {
    if (!Wnd) {
        return;
    }
    for (HWND window : {Wnd->penPalette, Wnd->colorPalette, Wnd->fontPalette}) {
        if (window) {
            EnableWindow(window, enable);
        }
    }
}

int RunModalDialog(HWND owner, HINSTANCE instance, DLGPROC procedure, LPCSTR templateName) {
    // DialogBox disables only the owner window; the palettes are disabled separately, or they
    // would still take input while the dialog is up.
    EnableToolWindows(FALSE);
    const int result = DialogBox(instance, templateName, owner, procedure);
    EnableToolWindows(TRUE);
    return result;
}

bool ZoomFactorOf(int button, int& a, int& b) {
    for (const ZoomFactor& factor : ZOOM_FACTORS) {
        if (factor.button == button) {
            a = factor.a;
            b = factor.b;
            return true;
        }
    }
    return false;
}

BOOL KRV_ZOOMFIX_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            int width = 0;
            int height = 0;
            CurrentExtent(width, height);
            const int flags = ZoomLimits(width, height);
            if (!(flags & ZOOM_CAN_ENLARGE)) {
                EnableButtons(dialog, IDC_ZOOM_2X, IDC_ZOOM_8X, FALSE);
            }
            int start = IDC_ZOOM_1_2X;
            if (!(flags & ZOOM_CAN_REDUCE)) {
                EnableButtons(dialog, IDC_ZOOM_1_8X, IDC_ZOOM_1_2X, FALSE);
                start = IDC_ZOOM_2X;
            }
            // Posting a click to the dialog itself runs the WM_COMMAND branch, which sets zoomA
            // and zoomB and checks the button. Without it, OK would apply the factor left from the
            // previous use.
            PostMessage(dialog, WM_COMMAND, WPARAM(start), 0);
            return 1;
        }
        case WM_COMMAND: {
            const int id = int(wParam);
            if (id == IDOK) {
                ZoomFixApply(zoomA, zoomB);
                ViewPush(false, VIEW_ZOOM);
                EndDialog(dialog, 1);
                return 1;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return 1;
            }
            if (ZoomFactorOf(id, zoomA, zoomB)) {
                CheckRadioButton(dialog, IDC_ZOOM_1_8X, IDC_ZOOM_8X, id);
                if (id == IDC_ZOOM_1_2X) {
                    SetFocus(GetDlgItem(dialog, id));
                }
                return 1;
            }
            return 0;
        }
        default:
            return 0;
    }
}

std::string GetObjectIdText(const DrawingObject& object) {
    if (!object.idText) {
        return {};
    }
    MemLockGuard block(object.idText);
    if (!block) {
        return {};
    }
    // The length is bounded by the block size, so a text that fills its block without a terminator
    // is still read within it.
    const DWORD size = GlobalSize(object.idText);
    return std::string(block.get<char>(), strnlen(block.get<char>(), size));
}

bool SetObjectIdText(DrawingObject& object, const std::string& textIn) {
    const bool borrowed = (object.flags & OBJECT_BORROWED_ID) != 0;
    if (textIn.empty()) {
        if (!borrowed) {
            MemFree(object.idText);
        }
        object.idText = HGLOBAL{};
        object.flags &= BYTE(~OBJECT_BORROWED_ID);
        return true;
    }
    const std::string text = textIn.substr(0, ID_TEXT_LIMIT);
    // Treating a borrowed block as absent forces a new allocation, so the text of its other holder
    // is not overwritten. An own block is reused when it is large enough: "ABC" needs 4 bytes.
    HGLOBAL block = borrowed ? HGLOBAL{} : object.idText;
    if (!block || GlobalSize(block) < text.size() + 1) {
        block = MemAlloc(GHND, DWORD(text.size() + 1));
        if (!block) {
            return false;
        }
        if (!borrowed) {
            MemFree(object.idText);
        }
    }
    {
        MemLockGuard lock(block);
        if (!lock) {
            if (block != object.idText) {
                MemFree(block);
            }
            return false;
        }
        std::memcpy(lock.get<char>(), text.c_str(), text.size() + 1);
    }
    object.idText = block;
    object.flags &= BYTE(~OBJECT_BORROWED_ID);
    return true;
}

BOOL KRV_SYMBOLIDDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            SendDlgItemMessage(dialog, IDC_SYMBOL_ID, WM_SETFONT,
                               WPARAM(GetStockObject(SYSTEM_FIXED_FONT).value), 0);
            const DrawingObject* first =
                CurrentDocument ? CurrentDocument->GetSelection()->GetFirst() : nullptr;
            if (first) {
                SetDlgItemText(dialog, IDC_SYMBOL_ID, GetObjectIdText(*first).c_str());
            }
            return 1;
        }
        case WM_COMMAND:
            if (wParam == IDC_OK_1003) {
                char text[ID_FIELD_READ + 1] = {};
                GetDlgItemText(dialog, IDC_SYMBOL_ID, text, sizeof text);
                DrawingObject* first =
                    CurrentDocument ? CurrentDocument->GetSelection()->GetFirst() : nullptr;
                // Empty text skips the name check, because it is the way to remove the id;
                // SetObjectIdText then clears it.
                if (text[0] && !ValidateName(dialog, text, true)) {
                    return 1;  // the name was refused with its message; the dialog stays
                }
                if (first && SetObjectIdText(*first, text)) {
                    SetModified();
                }
                EndDialog(dialog, 1);
                return 1;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dialog, 0);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

UINT KRV_FILEDELETEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Returning 0 leaves a message to the common dialog's own handling and 1 withholds it, so
    // after a bad path or a No the dialog stays as it is.
    if (message != WM_COMMAND || wParam != IDOK) {
        return 0;
    }
    HWND files = GetDlgItem(dialog, lst1);
    if (SendMessage(files, LB_GETCURSEL, 0, 0) < 0) {
        return 0;  // nothing chosen in the list: the dialog handles the name typed
    }
    char directory[CURRENT_PATH_SIZE * 2] = {};
    char name[CURRENT_PATH_SIZE] = {};
    GetDlgItemText(dialog, stc1, directory, sizeof directory);
    GetDlgItemText(dialog, edt1, name, sizeof name);
    std::string path = directory;
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    path += name;
    OFSTRUCT info{};
    if (OpenFile(path.c_str(), &info, OF_EXIST) == HFILE_ERROR) {
        ShowMessage(dialog, MSG_BAD_PATH);
        return 1;
    }
    const std::string question = std::string("Delete File : ") + name;
    if (MessageBox(dialog, question.c_str(), "Korva", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return 1;
    }
    OpenFile(path.c_str(), &info, OF_DELETE);
    SetDlgItemText(dialog, edt1, "*.krv");
    SendMessage(files, LB_SETCURSEL, WPARAM(-1), 0);
    // The pattern in the name field lists the files again without the deleted one.
    return 0;
}

void ShowFlagBoxes(HWND dialog, std::span<const FlagBox> boxes, BYTE flags) {
    for (const FlagBox& box : boxes) {
        CheckDlgButton(dialog, box.id, (flags & box.bit) ? 1 : 0);
    }
}

bool ToggleFlagBox(HWND dialog, int id, std::span<const FlagBox> boxes, BYTE& flags) {
    for (const FlagBox& box : boxes) {
        if (box.id == id) {
            // Exclusive or flips just this bit: flags 5 with bit 4 become 1, and the box is then
            // set from the new flags rather than from its own state.
            flags ^= box.bit;
            CheckDlgButton(dialog, box.id, (flags & box.bit) ? 1 : 0);
            return true;
        }
    }
    return false;
}

bool EndOkOrCancel(HWND dialog, int id, int okId, bool (*accept)(HWND dialog)) {
    if (id == okId) {
        if (accept(dialog)) {
            EndDialog(dialog, IDOK);
        }
        return true;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    return false;
}

void OpenOrFocusPalette(HWND frame, WORD flag, HWND& window, LPCSTR templateName,
                        DLGPROC procedure) {
    // Both the bit and the handle must be present; otherwise a new window replaces whatever handle
    // is stored. ClosePalette resets the two together.
    if ((windowFlags & flag) && window) {
        SetFocus(window);
        return;
    }
    window = CreateDialog(App->instance, templateName, frame, procedure);
    if (window) {
        ShowWindow(window, SW_SHOW);
    }
}

void ClosePalette(WORD flag, HWND& window) {
    windowFlags &= ~flag;
    const HWND closing = window;
    // The handle is cleared before DestroyWindow, which sends WM_DESTROY while it runs: code
    // reached from there finds the palette already forgotten, and a nested ClosePalette does not
    // destroy it twice.
    window = HWND{};
    if (closing) {
        DestroyWindow(closing);
    }
}

bool EndWithResult(HWND dialog, int id, int okId, int (*accept)(HWND dialog), int cancelResult) {
    if (id == okId) {
        // Zero counts as acceptance too; only negative results keep the dialog open. The caller
        // can tell Cancel from OK only if cancelResult is a value that accept does not give.
        if (const int result = accept(dialog); result >= 0) {
            EndDialog(dialog, result);
        }
        return true;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, cancelResult);
        return true;
    }
    return false;
}

bool EndOkOrForget(HWND dialog, int id, int okId, bool (*accept)(HWND dialog), void (*forget)()) {
    if (id == okId) {
        if (accept(dialog)) {
            EndDialog(dialog, 1);
        }
        return true;
    }
    if (id == IDCANCEL) {
        // Only Cancel calls forget; a refused OK leaves the chosen values for another try.
        if (forget) {
            forget();
        }
        EndDialog(dialog, 0);
        return true;
    }
    return false;
}
