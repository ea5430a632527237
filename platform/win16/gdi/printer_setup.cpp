// The set-up dialog of the KORVAPDF printer driver: paper size, orientation and copies, in the
// manner of the drivers' own dialogs. Its template is written here, in memory.
#include "printer_setup.h"

#include <win16/user_controls.h>
#include <win16/user_dialog.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace win16::gdi {

namespace {

// Builds a dialog template as bytes, runs it as a modal dialog and hands the choices back through
// a DEVMODE. RunPrinterSetup passes a private copy of the settings as the init parameter;
// setup_proc records that pointer by window, and fill shows its values. OK goes through take,
// which checks the copies before the copy is changed, and the caller's settings change only after
// the dialog ends with IDOK. The control ids tie the template to the code that reads and sets the
// controls.
enum : WORD {
    kPaperLabel = 100,
    kLetter = 101,
    kA4 = 102,
    kOrientLabel = 110,
    kPortrait = 111,
    kLandscape = 112,
    kCopiesLabel = 120,
    kCopies = 121,
};

// Predefined control classes by their one-byte codes in a template.
constexpr BYTE kButtonClass = 0x80;
constexpr BYTE kEditClass = 0x81;
constexpr BYTE kStaticClass = 0x82;

// Writes a dialog template: the header, then one item after another.
class TemplateWriter {
  public:
    // `items` goes into the header as one byte before any item is written, so it must equal the
    // number of item() calls that follow.
    TemplateWriter(DWORD style, int cx, int cy, const std::string& caption, int items) {
        dword(style);
        bytes_.push_back(BYTE(items));
        word(0), word(0), word(cx), word(cy);
        bytes_.push_back(0);  // no menu
        bytes_.push_back(0);  // the dialog class
        text(caption);
    }
    void item(int x, int y, int cx, int cy, WORD id, DWORD style, BYTE cls,
              const std::string& caption) {
        word(x), word(y), word(cx), word(cy), word(id);
        dword(style | WS_CHILD | WS_VISIBLE);
        bytes_.push_back(cls);
        text(caption);
        bytes_.push_back(0);  // no creation data
    }
    // The template in a global block for DialogBoxIndirect; null when there is no memory.
    HGLOBAL global() const {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes_.size()));
        auto* p = static_cast<BYTE*>(GlobalLock(g));
        if (p == nullptr) {
            if (g) {
                GlobalFree(g);
            }
            return HGLOBAL();
        }
        std::copy(bytes_.begin(), bytes_.end(), p);
        GlobalUnlock(g);
        return g;
    }

  private:
    // Low byte first, as the template format wants: 196 becomes C4 00. Bits above 16 are dropped.
    void word(int v) {
        bytes_.push_back(BYTE(v & 0xFF));
        bytes_.push_back(BYTE((v >> 8) & 0xFF));
    }
    void dword(DWORD v) {
        word(int(v & 0xFFFF));
        word(int(v >> 16));
    }
    // The terminating zero is always written, so an empty caption still takes its one byte.
    void text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
};

HGLOBAL setup_template(const std::string& caption) {
    TemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 196, 104,
                     caption, 10);
    t.item(6, 6, 120, 10, kPaperLabel, SS_LEFT | WS_GROUP, kStaticClass, "Paper Size:");
    // WS_GROUP here opens the radio group and the next label's WS_GROUP closes it, so A4 must
    // follow without the flag. Otherwise checking one paper would not clear the other.
    t.item(12, 18, 108, 12, kLetter, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kButtonClass,
           "&Letter 8 1/2 x 11 in");
    t.item(12, 30, 108, 12, kA4, BS_AUTORADIOBUTTON, kButtonClass, "A&4 210 x 297 mm");
    t.item(6, 48, 120, 10, kOrientLabel, SS_LEFT | WS_GROUP, kStaticClass, "Orientation:");
    t.item(12, 60, 108, 12, kPortrait, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kButtonClass,
           "&Portrait");
    t.item(12, 72, 108, 12, kLandscape, BS_AUTORADIOBUTTON, kButtonClass, "L&andscape");
    // The label must come right before the edit field: a static control's mnemonic moves the focus
    // to the next control that can take it.
    t.item(8, 92, 32, 10, kCopiesLabel, SS_LEFT | WS_GROUP, kStaticClass, "&Copies:");
    t.item(42, 90, 24, 12, kCopies, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEditClass, "");
    t.item(138, 6, 50, 14, IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, kButtonClass, "OK");
    t.item(138, 24, 50, 14, IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, kButtonClass, "Cancel");
    return t.global();
}

// The settings each open dialog edits, by window.
std::map<DWORD, DEVMODE*>& edited() {
    static std::map<DWORD, DEVMODE*> open;
    return open;
}

void fill(HWND dlg, const DEVMODE& dm) {
    // CheckRadioButton clears the whole id range from first to last, so the ids of a pair must
    // stay adjacent.
    CheckRadioButton(dlg, kLetter, kA4, dm.dmPaperSize == DMPAPER_A4 ? kA4 : kLetter);
    CheckRadioButton(dlg, kPortrait, kLandscape,
                     dm.dmOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
    SetDlgItemInt(dlg, kCopies, UINT(std::clamp<int>(dm.dmCopies, 1, kMaxCopies)), FALSE);
    SendDlgItemMessage(dlg, kCopies, EM_LIMITTEXT, 2, 0);
}

// Takes the choices into `dm`; false (with the user told) when the copies are not a number
// the driver prints.
bool take(HWND dlg, DEVMODE& dm) {
    BOOL ok = FALSE;
    // `ok` turns false for an empty field or text that is not a number. Nothing in `dm` is written
    // until the check has passed.
    UINT copies = GetDlgItemInt(dlg, kCopies, &ok, FALSE);
    if (!ok || copies < 1 || copies > UINT(kMaxCopies)) {
        MessageBox(dlg, "Copies must be a number from 1 to 99.", "Korva PDF",
                   MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dlg, kCopies));
        SendDlgItemMessage(dlg, kCopies, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return false;
    }
    dm.dmPaperSize = IsDlgButtonChecked(dlg, kA4) ? DMPAPER_A4 : DMPAPER_LETTER;
    dm.dmOrientation = IsDlgButtonChecked(dlg, kLandscape) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm.dmCopies = std::int16_t(copies);
    // settings_of merges only the fields flagged here, so ext_device_mode relies on these bits
    // when it passes the result through it again.
    dm.dmFields |= DM_PAPERSIZE | DM_ORIENTATION | kDmCopies;
    return true;
}

BOOL setup_proc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* dm = reinterpret_cast<DEVMODE*>(lParam);
            edited()[dlg.value] = dm;
            fill(dlg, *dm);
            return TRUE;
        }
        case WM_DESTROY:
            edited().erase(dlg.value);
            return FALSE;
        case WM_COMMAND: {
            // The notification code is in the high word of lParam and the control id in wParam.
            // Enter and Esc arrive as IDOK and IDCANCEL with a zero code, which equals BN_CLICKED,
            // so they pass too.
            if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) {
                return FALSE;
            }
            auto it = edited().find(dlg.value);
            if (it == edited().end()) {
                return FALSE;
            }
            if (wParam == IDOK) {
                DEVMODE chosen = *it->second;
                if (take(dlg, chosen)) {
                    *it->second = chosen;
                    EndDialog(dlg, IDOK);
                }
                // Also reached when take refuses the copies: the dialog stays open for another
                // try.
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// Returns IDOK, IDCANCEL, or -1 when the dialog could not be run; `settings` is untouched unless
// it is IDOK.
int RunPrinterSetup(HINSTANCE driver, HWND owner, LPCSTR device, LPCSTR port, DEVMODE& settings) {
    std::string caption = device != nullptr && *device != '\0' ? device : "Korva PDF";
    if (port != nullptr && *port != '\0') {
        caption += std::string(" on ") + port;
    }
    HGLOBAL block = setup_template(caption);
    if (!block) {
        return -1;
    }
    DEVMODE edit = settings;
    int answer =
        DialogBoxIndirectParam(driver, block, owner, &setup_proc, reinterpret_cast<LPARAM>(&edit));
    GlobalFree(block);
    if (answer == IDOK) {
        settings = edit;
    }
    return answer == IDOK || answer == IDCANCEL ? answer : -1;
}

}  // namespace win16::gdi
