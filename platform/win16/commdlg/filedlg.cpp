// GetOpenFileName and GetSaveFileName: the standard file dialog over the kernel's DOS names.
#include <commdlg.h>

#include "user/dlg_internal.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Run clears it at the start of each call, so a FALSE result with zero here means that the user
// cancelled, and any other value names the failure.
DWORD lastError = 0;

struct Filter {
    std::string description;
    std::string pattern;
};

// The state of one open dialog. ofn is the caller's structure, used in place until the dialog
// ends, and Choose writes the results straight into it.
struct FileDialog {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::vector<Filter> filters;  // the custom filter first when there is one
    bool hasCustom = false;
    int current = 0;  // index into filters
    // May hold several patterns separated by semicolons. It outlives directory and drive changes,
    // which list again with the same pattern.
    std::string pattern = "*.*";
    std::string title;
};

// Keyed by the dialog's window handle, so a dialog opened from another one's hook has a state of
// its own. References into an unordered_map survive later insertions, so the outer dialog's
// reference stays valid until its own entry is erased.
std::unordered_map<DWORD, FileDialog>& Dialogs() {
    static std::unordered_map<DWORD, FileDialog> dialogs;
    return dialogs;
}

// Carries the state from Run to the first WM_INITDIALOG, which copies it into Dialogs and clears
// the pointer so that no other dialog picks it up.
FileDialog* pendingDialog = nullptr;

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Reads pairs of zero-terminated strings up to an empty one.
std::vector<Filter> ParseFilters(LPCSTR list) {
    std::vector<Filter> out;
    if (!list)
        return out;
    const char* p = list;
    // "Text\0*.txt\0All\0*.*\0\0" gives two filters. Each step skips a string and its zero, and an
    // empty description ends the list. A last description without a pattern is dropped.
    while (*p) {
        Filter f;
        f.description = p;
        p += f.description.size() + 1;
        if (!*p)
            break;
        f.pattern = p;
        p += f.pattern.size() + 1;
        out.push_back(std::move(f));
    }
    return out;
}

// Text beyond 259 characters is cut off, as the buffer keeps one place for the zero.
std::string ItemText(HWND dlg, int id) {
    char buffer[260] = {};
    GetDlgItemText(dlg, id, buffer, sizeof buffer);
    return buffer;
}

// Serves list boxes and combo boxes alike, the caller passing the messages of the right kind. With
// nothing selected, or on an error, the control answers a negative number and the result is empty.
std::string ListSelection(HWND list, UINT curSel, UINT getText, UINT getLen) {
    LRESULT sel = SendMessage(list, curSel, 0, 0);
    if (sel < 0)
        return {};
    LRESULT len = SendMessage(list, getLen, static_cast<WPARAM>(sel), 0);
    if (len < 0)
        return {};
    // One place more than the length, for the zero the control writes; the resize below takes it
    // off again.
    std::string s(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(list, getText, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(len));
    return s;
}

// Lists the current directory's files, its directories and the drives.
void Refresh(HWND dlg, FileDialog& d) {
    // Emptied once before the loop, because each LB_DIR adds to what is already listed.
    HWND files = GetDlgItem(dlg, lst1);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    // Several patterns may be given, separated by semicolons.
    std::string rest = d.pattern;
    // "*.txt;;*.doc" is cut into "*.txt", an empty piece that is skipped, and "*.doc". Without a
    // further semicolon cut is npos, so the substr takes all that is left and the loop ends.
    while (!rest.empty()) {
        auto cut = rest.find(';');
        std::string one = rest.substr(0, cut);
        if (!one.empty())
            SendMessage(files, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(one.c_str()));
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    }
    HWND dirs = GetDlgItem(dlg, lst2);
    SendMessage(dirs, LB_RESETCONTENT, 0, 0);
    // DDL_EXCLUSIVE keeps ordinary files out. The names come in brackets, as "[docs]", which the
    // lst2 case of FileDlgProc strips.
    SendMessage(dirs, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
    std::string here = win16::GetDosCurrentDirectory();
    SetDlgItemText(dlg, stc1, Lower(here).c_str());
    // The drives as "c:", the current one chosen.
    HWND drives = GetDlgItem(dlg, cmb2);
    SendMessage(drives, CB_RESETCONTENT, 0, 0);
    for (char letter = 'a'; letter <= 'z'; ++letter)
        if (!win16::GetDriveMapping(letter).empty()) {
            std::string name = std::string(1, letter) + ":";
            SendMessage(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
    // Relies on the current directory starting with its drive letter. Lower case matches the
    // entries just added.
    std::string mine = std::string(1, static_cast<char>(std::tolower(here[0]))) + ":";
    SendMessage(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                reinterpret_cast<LPARAM>(mine.c_str()));
}

bool EnterDirectory(const std::string& dir) {
    return win16::user::EnterDosDirectory(dir);
}

// The name field shows the pattern, selected so that typing replaces it.
void ShowPattern(HWND dlg, FileDialog& d, const std::string& pattern) {
    d.pattern = pattern;
    SetDlgItemText(dlg, edt1, pattern.c_str());
    SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    Refresh(dlg, d);
}

// A directory that cannot be entered leaves the dialog as it was, without a message. Otherwise the
// lists are filled again and the name field returns to the pattern.
void ChangeDirectory(HWND dlg, FileDialog& d, const std::string& dir) {
    if (EnterDirectory(dir))
        ShowPattern(dlg, d, d.pattern);
}

// OF_EXIST only tests for the file and leaves no handle open, so there is nothing to close.
bool Exists(const std::string& dos) {
    OFSTRUCT of;
    return OpenFile(dos.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// Shows the reason, then selects the typed name and returns the focus to it, so that the user can
// correct it. The dialog stays open.
bool Refuse(HWND dlg, const FileDialog& d, const std::string& name, const char* why) {
    std::string text = name + "\n" + why;
    MessageBox(dlg, text.c_str(), d.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SetFocus(GetDlgItem(dlg, edt1));
    return false;
}

// Copies at most room - 1 characters and always adds the zero. A null target or no room writes
// nothing, which lets the caller leave out the optional title buffer.
void CopyOut(LPSTR to, DWORD room, const std::string& s) {
    if (!to || room == 0)
        return;
    std::size_t n = std::min<std::size_t>(s.size(), room - 1);
    std::memcpy(to, s.data(), n);
    to[n] = 0;
}

// OK with a name: a pattern lists its files, a directory is entered, a file ends the dialog
// once it passes the checks the flags ask for.
void Choose(HWND dlg, FileDialog& d) {
    std::string typed = ItemText(dlg, edt1);
    while (!typed.empty() && typed.back() == ' ')
        typed.pop_back();
    if (typed.empty())
        return;
    // Tested before anything else, since a name with wildcards can be neither a directory to enter
    // nor a file to return.
    if (HasWildcard(typed)) {
        auto cut = typed.find_last_of("\\:");
        if (cut != std::string::npos) {
            // For "c:\docs\*.txt" this tries "c:\docs\" and then "c:\docs". The separator is kept
            // first because a root such as "c:\" needs it; the second form serves directories that
            // are not accepted with a trailing one.
            if (!EnterDirectory(typed.substr(0, cut + 1)) &&
                !EnterDirectory(typed.substr(0, cut))) {
                Refuse(dlg, d, typed, "Path not found.\nPlease verify the correct path was given.");
                return;
            }
            typed = typed.substr(cut + 1);
        }
        ShowPattern(dlg, d, typed);
        return;
    }
    if (win16::DosIsDirectory(typed)) {
        ChangeDirectory(dlg, d, typed);
        return;
    }
    OPENFILENAME& ofn = *d.ofn;
    win16::HostPathResult where = win16::DosToHost(typed);
    if (!where.ok) {
        // With OFN_NOVALIDATE a name that does not resolve goes on as typed; otherwise the user
        // has to correct it.
        if ((ofn.Flags & OFN_NOVALIDATE) == 0) {
            Refuse(dlg, d, typed, "Path not found.\nPlease verify the correct path was given.");
            return;
        }
    }
    std::string full = where.ok ? where.dosPath : typed;
    // In "C:\DOCS\A.TXT" the last separator is at 7, so offset is 8 and the title "A.TXT". Without
    // a separator the whole string is the title.
    std::size_t offset = full.find_last_of("\\:");
    offset = offset == std::string::npos ? 0 : offset + 1;
    std::string title = full.substr(offset);
    // Only a title without a dot gets the default extension, cut to three letters: "README" with
    // "text" becomes "README.TEX". The title is taken again because full has grown; offset still
    // holds.
    if (title.find('.') == std::string::npos && ofn.lpstrDefExt && *ofn.lpstrDefExt) {
        std::string ext = ofn.lpstrDefExt;
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        full += "." + ext.substr(0, 3);
        title = full.substr(offset);
    }
    // Asked after the extension is added, so that the checks below concern the very name the
    // caller will get.
    bool exists = Exists(full);
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
        Refuse(dlg, d, title, "File not found.\nPlease verify the correct filename was given.");
        return;
    }
    // Any answer but Yes keeps the dialog open with the name selected, and nothing has been
    // written to the caller's structure yet.
    if (d.save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT)) {
        std::string text = full + "\nThis file already exists.\n\nReplace existing file?";
        if (MessageBox(dlg, text.c_str(), d.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) !=
            IDYES) {
            SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
            SetFocus(GetDlgItem(dlg, edt1));
            return;
        }
    }
    // The closing zero counts too. The dialog ends as if cancelled, and lastError is what tells
    // the caller otherwise.
    if (full.size() + 1 > ofn.nMaxFile) {
        // As in Windows: the first word of the buffer tells the size it needs.
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // Low byte first: a path of 300 characters needs 301, which is stored as 0x2D and
            // 0x01.
            WORD need = static_cast<WORD>(full.size() + 1);
            ofn.lpstrFile[0] = static_cast<char>(need & 0xFF);
            ofn.lpstrFile[1] = static_cast<char>(need >> 8);
        }
        lastError = FNERR_BUFFERTOOSMALL;
        EndDialog(dlg, FALSE);
        return;
    }
    CopyOut(ofn.lpstrFile, ofn.nMaxFile, full);
    CopyOut(ofn.lpstrFileTitle, ofn.nMaxFileTitle, title);
    ofn.nFileOffset = static_cast<UINT>(offset);
    std::size_t dot = title.find_last_of('.');
    // Both offsets count from the start of the full path: for "C:\DOCS\A.TXT" the name is at 8 and
    // the extension at 8 + 1 + 1 = 10. Zero means there is no dot.
    ofn.nFileExtension = dot == std::string::npos ? 0 : static_cast<UINT>(offset + dot + 1);
    // The reverse of the mapping in Run. Index 0 is kept for the custom filter, so without one the
    // first filter, at position 0, is reported as 1, while with one the positions already fit.
    ofn.nFilterIndex = static_cast<DWORD>(d.hasCustom ? d.current : d.current + 1);
    if (d.hasCustom && d.current == 0 && ofn.lpstrCustomFilter && ofn.nMaxCustFilter) {
        // The custom filter keeps the pattern last used.
        std::string desc = ofn.lpstrCustomFilter;
        // Description and pattern each keep their zero, and the copy takes one more to end the
        // list: "X" with "*.c" needs 7 bytes. When that does not fit, the caller's buffer stays
        // unchanged.
        std::string both = desc + '\0' + d.pattern + '\0';
        if (both.size() + 1 <= ofn.nMaxCustFilter)
            std::memcpy(ofn.lpstrCustomFilter, both.c_str(), both.size() + 1);
    }
    if (IsDlgButtonChecked(dlg, chx1))
        ofn.Flags |= OFN_READONLY;
    else
        ofn.Flags &= ~OFN_READONLY;
    // Compared without regard to case. The flag is cleared as well when the caller gave no default
    // extension, so a value left from an earlier call does not survive.
    std::string ext = dot == std::string::npos ? std::string() : title.substr(dot + 1);
    if (ofn.lpstrDefExt && strcasecmp(ext.c_str(), ofn.lpstrDefExt) != 0)
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    else
        ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    EndDialog(dlg, TRUE);
}

// Fills the controls from the state before any hook sees the dialog. Run has already brought
// d.current into range, so indexing is valid whenever there are filters.
void Init(HWND dlg, FileDialog& d) {
    OPENFILENAME& ofn = *d.ofn;
    SetWindowText(dlg, d.title.c_str());
    HWND types = GetDlgItem(dlg, cmb1);
    for (const Filter& f : d.filters)
        SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(d.current), 0);
    if (!d.filters.empty())
        d.pattern = d.filters[static_cast<std::size_t>(d.current)].pattern;
    if (ofn.Flags & OFN_HIDEREADONLY)
        ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
    CheckDlgButton(dlg, chx1, (ofn.Flags & OFN_READONLY) ? 1 : 0);
    std::string initial = ofn.lpstrFile ? std::string(ofn.lpstrFile) : std::string();
    // A pattern in the caller's buffer wins over the chosen filter's, though the type box still
    // shows that filter. A plain file name goes into the name field only, and the list keeps the
    // filter's pattern.
    if (!initial.empty() && HasWildcard(initial))
        d.pattern = initial;
    Refresh(dlg, d);
    SetDlgItemText(dlg, edt1,
                   initial.empty() || HasWildcard(initial) ? d.pattern.c_str() : initial.c_str());
}

BOOL FileDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG && pendingDialog) {
        Dialogs()[dlg.value] = *pendingDialog;
        pendingDialog = nullptr;
    }
    // Messages that arrive before WM_INITDIALOG, or after the entry was erased, find no state and
    // are left to the default handling.
    auto it = Dialogs().find(dlg.value);
    if (it == Dialogs().end())
        return FALSE;
    FileDialog& d = it->second;
    OPENFILENAME& ofn = *d.ofn;
    bool hooked = (ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook;
    if (message == WM_INITDIALOG) {
        Init(dlg, d);
        // The hook runs after Init, so it can change controls that are already filled. Only for
        // this message does lParam become the OPENFILENAME; later ones pass on what came in.
        if (hooked)
            return ofn.lpfnHook(dlg, message, wParam, reinterpret_cast<LPARAM>(&ofn)) ? TRUE
                                                                                      : FALSE;
        return TRUE;
    }
    // From here on the hook sees each message first, and a nonzero answer keeps it from the
    // dialog, WM_DESTROY included.
    if (hooked && ofn.lpfnHook(dlg, message, wParam, lParam))
        return TRUE;
    // Erasing ends the life of d, so nothing after it may touch the state.
    if (message == WM_DESTROY) {
        Dialogs().erase(dlg.value);
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    // These messages carry the control's id in wParam and the notification code in the high word
    // of lParam.
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    switch (static_cast<int>(wParam)) {
        case IDOK:
            Choose(dlg, d);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, FALSE);
            return TRUE;
        // A single click copies the name to the edit field, and a double click then does what OK
        // does. Choose reads the field, so the text must be set first.
        case lst1:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                std::string name =
                    ListSelection(GetDlgItem(dlg, lst1), LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN);
                SetDlgItemText(dlg, edt1, name.c_str());
                if (code == LBN_DBLCLK)
                    Choose(dlg, d);
            }
            return TRUE;
        case lst2:
            if (code == LBN_DBLCLK) {
                std::string entry =
                    ListSelection(GetDlgItem(dlg, lst2), LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN);
                // "[docs]" has 6 characters, so the 4 from position 1 give "docs", and "[..]"
                // gives the parent. The length test keeps out an empty selection.
                if (entry.size() > 2)
                    ChangeDirectory(dlg, d, entry.substr(1, entry.size() - 2));
            }
            return TRUE;
        case cmb1:
            if (code == CBN_SELCHANGE) {
                LRESULT sel = SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<std::size_t>(sel) < d.filters.size()) {
                    d.current = static_cast<int>(sel);
                    ShowPattern(dlg, d, d.filters[static_cast<std::size_t>(sel)].pattern);
                }
            }
            return TRUE;
        case cmb2:
            if (code == CBN_SELCHANGE) {
                std::string entry = ListSelection(GetDlgItem(dlg, cmb2), CB_GETCURSEL, CB_GETLBTEXT,
                                                  CB_GETLBTEXTLEN);
                // Entries look like "c:", so the first character is the drive. When the drive
                // cannot be made current the lists stay as they were.
                if (entry.size() == 2 && win16::SetCurrentDrive(entry[0]))
                    ShowPattern(dlg, d, d.pattern);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// Every control is a visible child, so these two styles are added here and left out of the table
// below.
win16::DialogItemTemplate Item(const char* cls, int id, DWORD style, int x, int y, int cx, int cy,
                               const char* text) {
    win16::DialogItemTemplate it;
    it.class_name = cls;
    it.id = static_cast<WORD>(id);
    it.style = style | WS_CHILD | WS_VISIBLE;
    it.x = static_cast<std::int16_t>(x);
    it.y = static_cast<std::int16_t>(y);
    it.cx = static_cast<std::int16_t>(cx);
    it.cy = static_cast<std::int16_t>(cy);
    it.text.name = text;
    return it;
}

// The standard layout, in dialog units.
win16::DialogTemplate StandardTemplate() {
    win16::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.x = 36;
    t.y = 24;
    t.cx = 264;
    t.cy = 134;
    // LBS_NOTIFY is needed for the selection and double-click codes that FileDlgProc acts on.
    constexpr DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY;
    // The order matters: it is the tab order, and a label's mnemonic moves the focus to the
    // control that follows the label, so each label stands directly before its own.
    t.items = {
        Item("Static", stc3, SS_LEFT, 6, 6, 76, 10, "File &Name:"),
        Item("Edit", edt1, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 6, 16, 90, 12, ""),
        Item("ListBox", lst1, list, 6, 32, 90, 68, ""),
        Item("Static", stc4, SS_LEFT | WS_GROUP, 110, 6, 92, 9, "&Directories:"),
        Item("Static", stc1, SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9, ""),
        Item("ListBox", lst2, list, 110, 32, 92, 68, ""),
        Item("Static", stc2, SS_LEFT | WS_GROUP, 6, 104, 90, 9, "List Files of &Type:"),
        Item("ComboBox", cmb1, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 114, 90,
             36, ""),
        Item("Static", 0x0445, SS_LEFT | WS_GROUP, 110, 104, 92, 9, "Dri&ves:"),
        Item("ComboBox", cmb2, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 110, 114, 92,
             68, ""),
        Item("Button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 208, 6, 50, 14, "OK"),
        Item("Button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 208, 24, 50, 14, "Cancel"),
        Item("Button", chx1, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 208, 68, 50, 12,
             "&Read Only"),
    };
    return t;
}

// Checks the structure, loads the template, prepares the state, then runs the dialog modally. Each
// early return sets lastError first and happens before the current directory is touched.
BOOL Run(LPOPENFILENAME ofn, bool save) {
    lastError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        lastError = CDERR_NOHOOK;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    win16::DialogTemplate t;
    // The caller's own dialog replaces the standard layout, but Init and FileDlgProc still address
    // the controls by the same ids.
    if (ofn->Flags & OFN_ENABLETEMPLATE) {
        if (!ofn->hInstance) {
            lastError = CDERR_NOHINSTANCE;
            return FALSE;
        }
        if (!ofn->lpTemplateName) {
            lastError = CDERR_NOTEMPLATE;
            return FALSE;
        }
        win16::LockedResource res(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG);
        if (!res) {
            lastError = CDERR_FINDRESFAILURE;
            return FALSE;
        }
        if (!win16::DecodeDialogTemplate(res.bytes(), t)) {
            lastError = CDERR_LOADRESFAILURE;
            return FALSE;
        }
    } else {
        t = StandardTemplate();
    }
    // Taken before the initial directory is entered, so that OFN_NOCHANGEDIR brings back the
    // caller's directory. Without that flag the one the user ended in stays current.
    std::string startDir = win16::GetDosCurrentDirectory();
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        EnterDirectory(ofn->lpstrInitialDir);

    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    d.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    if (ofn->lpstrCustomFilter && *ofn->lpstrCustomFilter) {
        std::string desc = ofn->lpstrCustomFilter;
        // The pattern starts right after the description's zero, so the caller's buffer must hold
        // both strings. With an empty pattern the custom filter is not listed.
        std::string pattern = ofn->lpstrCustomFilter + desc.size() + 1;
        if (!pattern.empty()) {
            d.filters.push_back(Filter{desc, pattern});
            d.hasCustom = true;
        }
    }
    for (Filter& f : ParseFilters(ofn->lpstrFilter))
        d.filters.push_back(std::move(f));
    int index = static_cast<int>(ofn->nFilterIndex);
    // The caller counts the list's filters from 1. Without a custom filter 2 becomes position 1,
    // and both 0 and 1 become 0; with one, it sits at position 0 and the numbers fit as they are.
    d.current = d.hasCustom ? index : std::max(0, index - 1);
    // An index outside the list falls back to the first entry. With no filters at all it stays 0,
    // and Init does not index then.
    if (d.current < 0 || d.current >= static_cast<int>(d.filters.size()))
        d.current = 0;

    pendingDialog = &d;
    HWND dlg = win16::user::MakeDialog(ofn->hInstance, t, ofn->hwndOwner, FileDlgProc, 0, true);
    // Cleared here as well, for the case that no WM_INITDIALOG took it; it would otherwise point
    // at a local variable after the return.
    pendingDialog = nullptr;
    int result = dlg ? win16::user::RunModalDialog(dlg, ofn->hwndOwner) : -1;
    // WM_DESTROY normally erased the entry already, but a hook may have kept that message. Erasing
    // a missing key does nothing.
    Dialogs().erase(dlg.value);
    if (ofn->Flags & OFN_NOCHANGEDIR)
        EnterDirectory(startDir);
    // Negative means that the dialog was not made or could not run. A cancelled dialog gives FALSE
    // below with lastError as it stands, so a buffer size error set by Choose is kept.
    if (result < 0) {
        lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    return result == TRUE ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    return Run(ofn, false);
}

BOOL GetSaveFileName(LPOPENFILENAME ofn) {
    return Run(ofn, true);
}

// Tells of the latest call of either function. Reading does not clear it.
DWORD CommDlgExtendedError() {
    return lastError;
}
