#include "exchange/filecmd.h"

#include <kstore/kstore.h>
#include <win16/kernel_files.h>

#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/files.h"
#include "app/messages.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/status.h"
#include "data/lists.h"
#include "data/symbols.h"
#include "data/tables.h"
#include "draw/metafile.h"
#include "exchange/biff.h"
#include "exchange/dbf.h"
#include "exchange/cgm.h"
#include "exchange/drw.h"
#include "exchange/drwlink.h"
#include "exchange/imports.h"
#include "exchange/links.h"
#include "exchange/wk1.h"
#include "resources/korva_ids.h"

namespace {

constexpr char kNotImplemented[] = "Not Implemented at this time";
constexpr UINT kDirectoryEntries = DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE;
void CopyText(char* out, const char* text, std::size_t size) {
    std::size_t n = 0;
    for (; n + 1 < size && text[n]; ++n) {
        out[n] = text[n];
    }
    out[n] = '\0';
}

bool IsTableFormat(WORD format) {
    return format == FORMAT_CODE_DBF || format == FORMAT_CODE_WK1 || format == FORMAT_CODE_XLS;
}

std::string ItemText(HWND dialog, int id) {
    char text[CURRENT_PATH_SIZE + 2] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void SetPatterns(WORD format) {
    App->formatCode = format;
    const std::string pattern = std::string("*.") + FormatExtension(format);
    CopyText(App->filePattern, pattern.c_str(), sizeof App->filePattern);
}

// The file list (when the dialog has one) and the directories of the current pattern; false
// when the directory cannot be listed.
bool ListFiles(HWND dialog, bool withFiles) {
    char spec[CURRENT_PATH_SIZE + 80] = {};
    CopyText(spec, App->filePattern, sizeof spec);
    if (withFiles && !DlgDirList(dialog, spec, IDC_FILE_LIST, IDC_FILE_DIRECTORY, DDL_READWRITE)) {
        return false;
    }
    CopyText(spec, App->filePattern, sizeof spec);
    return DlgDirList(dialog, spec, IDC_DIRECTORY_LIST, IDC_FILE_DIRECTORY, kDirectoryEntries) != 0;
}

bool HasTables() {
    return App->firstTable != nullptr;
}

// The name typed with the format's extension, or with its own.
std::string WithExtension(std::string name, WORD format) {
    while (!name.empty() && name.front() == '\\') {
        name.erase(0, 1);
    }
    const std::size_t slash = name.find_last_of("\\:");
    const std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) {
        if (!name.empty()) {
            name += std::string(".") + FormatExtension(format);
        }
    } else if (dot + 1 == name.size()) {
        name.pop_back();
    }
    return name;
}

// Replaces the extension of the name in the field by the format's.
void SwapExtension(HWND dialog, WORD format) {
    std::string name = ItemText(dialog, IDC_NAME_EDIT);
    const std::size_t slash = name.find_last_of("\\:");
    const std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    if (!name.empty()) {
        name += std::string(".") + FormatExtension(format);
    }
    SetDlgItemText(dialog, IDC_NAME_EDIT, name.c_str());
}

// The Export dialog's table list, single selection for dBASE (one table a file) and multiple for
// the spreadsheets; made again in its place when the kind changes, then filled.
void RemakeTableList(HWND dialog, WORD format) {
    HWND list = GetDlgItem(dialog, IDC_TABLE_LIST);
    const DWORD style = GetWindowLong(list, GWL_STYLE);
    const DWORD wanted =
        format == FORMAT_CODE_DBF ? (style & ~LBS_MULTIPLESEL) : (style | LBS_MULTIPLESEL);
    if (wanted != style) {
        RECT rect{};
        GetWindowRect(list, &rect);
        POINT origin{rect.left, rect.top};
        ScreenToClient(dialog, &origin);
        const HFONT font(static_cast<DWORD>(SendMessage(list, WM_GETFONT, 0, 0)));
        DestroyWindow(list);
        list = CreateWindow("LISTBOX", "", wanted, origin.x, origin.y, rect.right - rect.left,
                            rect.bottom - rect.top, dialog,
                            HMENU(static_cast<DWORD>(IDC_TABLE_LIST)), App->instance, nullptr);
        SendMessage(list, WM_SETFONT, WPARAM(font.value), 0);
    }
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    if (IsTableFormat(format)) {
        FillTableList(dialog, false);
    }
}

// The tables chosen in the list that hold records; false (message 14) when nothing is chosen
// or a chosen name is no table.
bool ChosenTables(HWND dialog, std::vector<KceTable*>& tables) {
    HWND list = GetDlgItem(dialog, IDC_TABLE_LIST);
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    const bool multiple = (GetWindowLong(list, GWL_STYLE) & LBS_MULTIPLESEL) != 0;
    const LRESULT single = multiple ? LB_ERR : SendMessage(list, LB_GETCURSEL, 0, 0);
    bool any = false;
    for (LRESULT i = 0; i < count; ++i) {
        if (multiple ? SendMessage(list, LB_GETSEL, WPARAM(i), 0) <= 0 : i != single) {
            continue;
        }
        char name[256] = {};
        if (SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof name)) {
            continue;
        }
        SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(name));
        KceTable* table = FindTableByName(GetCurrentDocument(), name);
        if (!table) {
            ShowMessage(dialog, 14);
            return false;
        }
        any = true;
        if (TableHasRecords(table)) {
            tables.push_back(table);
        }
    }
    if (!any) {
        ShowMessage(dialog, 14);
        return false;
    }
    return true;
}

// The file name of the field: false (message 10, or No to the overwrite question) when it is not
// to be written.
bool AcceptExportName(HWND dialog, std::string& name) {
    name = WithExtension(ItemText(dialog, IDC_NAME_EDIT), App->formatCode);
    if (name.empty()) {
        ShowMessage(dialog, 10);
        return false;
    }
    OFSTRUCT info{};
    if (OpenFile(name.c_str(), &info, OF_EXIST) != HFILE_ERROR) {
        const int answer =
            MessageBox(dialog, "File Already Exists\n\n Overwrite existing file?",
                       "Korva - Warning", MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
        return answer == IDYES;
    }
    // The name is tried by making the file and taking it away again.
    const HFILE probe = OpenFile(name.c_str(), &info, OF_CREATE);
    if (probe == HFILE_ERROR) {
        ShowMessage(dialog, 10);
        return false;
    }
    _lclose(probe);
    OpenFile(name.c_str(), &info, OF_DELETE);
    return true;
}

bool RunExport(HWND dialog) {
    std::string name;
    if (!AcceptExportName(dialog, name)) {
        return false;
    }
    std::vector<KceTable*> tables;
    if (IsTableFormat(App->formatCode) && !ChosenTables(dialog, tables)) {
        return false;
    }
    OFSTRUCT info{};
    OpenFile(name.c_str(), &info, OF_PARSE);
    SetCurrentPath(info.szPathName[0] ? info.szPathName : name.c_str());
    const BYTE flags = Settings.exportFlags;
    switch (App->formatCode) {
        case FORMAT_CODE_DBF:
            ExportDbf(tables, flags, dialog, App->currentPath);
            break;
        case FORMAT_CODE_WK1:
            ExportWk1(tables, flags, dialog, App->currentPath);
            break;
        case FORMAT_CODE_XLS:
            ExportTablesToExcel(tables, flags, dialog, App->currentPath);
            break;
        default:
            break;
    }
    return true;
}

// A click or double click in the directory list: the entry into the name field; a double
// click changes into it.
void DirectoryChosen(HWND dialog, bool twice, bool withFiles) {
    char entry[130] = {};
    if (!DlgDirSelect(dialog, entry, IDC_DIRECTORY_LIST)) {
        return;
    }
    if (twice) {
        std::string spec = std::string(entry) + App->filePattern;
        char text[CURRENT_PATH_SIZE + 80] = {};
        CopyText(text, spec.c_str(), sizeof text);
        DlgDirList(dialog, text, IDC_DIRECTORY_LIST, IDC_FILE_DIRECTORY, kDirectoryEntries);
        if (withFiles) {
            CopyText(text, App->filePattern, sizeof text);
            DlgDirList(dialog, text, IDC_FILE_LIST, IDC_FILE_DIRECTORY, DDL_READWRITE);
        }
    } else {
        SetDlgItemText(dialog, IDC_NAME_EDIT, (std::string(entry) + App->filePattern).c_str());
    }
}

void CheckFormatButton(HWND dialog, WORD format, int last) {
    CheckRadioButton(dialog, IDC_FORMAT_DRW, last, 1000 + format);
}

// What sets the Import and Export dialogs apart where they handle the same controls.
struct FileDialog {
    int lastFormat;  // the last format button: Export's Metafile, Import's CGM
    bool withFiles;  // Import lists the files of the pattern beside the directories
    // What a format button does besides being checked and giving the dialog its pattern.
    void (*formatChosen)(HWND dialog, WORD format);
    // OK: true when the dialog may end.
    bool (*accept)(HWND dialog);
};

// The name field's limit, the current format's button checked, and the table formats disabled
// unless `tables` offers them.
void StartFileDialog(HWND dialog, const FileDialog& kind, bool tables) {
    SendDlgItemMessage(dialog, IDC_NAME_EDIT, EM_LIMITTEXT, 80, 0);
    CheckFormatButton(dialog, App->formatCode, kind.lastFormat);
    if (!tables) {
        for (int id : {IDC_FORMAT_DBF, IDC_FORMAT_WK1, IDC_FORMAT_XLS}) {
            EnableWindow(GetDlgItem(dialog, id), FALSE);
        }
    }
}

void ForgetPath() {
    App->currentPath[0] = '\0';
}

// The controls both dialogs handle alike: the format buttons, the directory list, OK, and
// Cancel, which empties the dialog path. False for any other control.
bool FileDialogCommand(HWND dialog, const FileDialog& kind, int id, WORD code) {
    if ((id >= IDC_FORMAT_DRW && id <= IDC_FORMAT_XLS) || id == kind.lastFormat) {
        const WORD format = static_cast<WORD>(id - 1000);
        CheckFormatButton(dialog, format, kind.lastFormat);
        SetPatterns(format);
        kind.formatChosen(dialog, format);
        return true;
    }
    switch (id) {
        case IDC_DIRECTORY_LIST:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                DirectoryChosen(dialog, code == LBN_DBLCLK, kind.withFiles);
            }
            return true;
        default:
            return EndOkOrForget(dialog, id, IDOK, kind.accept, ForgetPath);
    }
}

// Export: the name takes the format's extension, and the table list is made for the format.
void ExportFormatChosen(HWND dialog, WORD format) {
    SwapExtension(dialog, format);
    RemakeTableList(dialog, format);
}

constexpr FileDialog kExportDialog{IDC_FORMAT_WMF, false, ExportFormatChosen, RunExport};

// The Import dialog's Import: a directory or a pattern lists its files and keeps the dialog; a
// file that exists becomes the dialog path. True when the dialog may end.
bool AcceptImportName(HWND dialog) {
    std::string name = ItemText(dialog, IDC_NAME_EDIT);

    if (!name.empty() && (name.back() == '\\' || name.back() == ':')) {
        name += App->filePattern;
    }
    while (!name.empty() && name.front() == '\\') {
        name.erase(0, 1);
    }
    const std::size_t slash = name.find_last_of("\\:");
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
        name += std::string(".") + FormatExtension(App->formatCode);
    }
    if (name.find_first_of("*?") != std::string::npos) {
        char spec[CURRENT_PATH_SIZE + 80] = {};
        CopyText(spec, name.c_str(), sizeof spec);
        if (DlgDirList(dialog, spec, IDC_FILE_LIST, IDC_FILE_DIRECTORY, DDL_READWRITE)) {
            CopyText(App->filePattern, spec, sizeof App->filePattern);
            ListFiles(dialog, false);
            SetDlgItemText(dialog, IDC_NAME_EDIT, spec);
        } else {
            ShowMessage(dialog, 10);
        }
        return false;
    }
    if (FileExists(name.c_str()) == -1) {
        return false;
    }
    return SetCurrentPath(App->openFileInfo.szPathName[0] ? App->openFileInfo.szPathName
                                                          : name.c_str());
}

// Import: the files of the format are listed; with a table format OK waits for a name.
void ImportFormatChosen(HWND dialog, WORD format) {
    if (!ListFiles(dialog, true)) {
        ShowMessage(dialog, 10);
    }
    EnableWindow(GetDlgItem(dialog, IDOK), !IsTableFormat(format));
}

constexpr FileDialog kImportDialog{IDC_FORMAT_CGM, true, ImportFormatChosen, AcceptImportName};

// The Import or Export dialog, opened on the drawing format with no path; true when it ended
// with the path of a file to read or write.
bool RunFileDialog(HWND window, DLGPROC procedure, LPCSTR templateName) {
    SetPatterns(FORMAT_CODE_DRW);
    App->currentPath[0] = '\0';
    return RunModalDialog(window, App->instance, procedure, templateName) == 1 &&
           App->currentPath[0];
}

}  // namespace

const char* FormatExtension(WORD format) {
    switch (format) {
        case FORMAT_CODE_DRW:
            return "DRW";
        case FORMAT_CODE_DBF:
            return "DBF";
        case FORMAT_CODE_WK1:
            return "WK1";
        case FORMAT_CODE_XLS:
            return "XLS";
        case FORMAT_CODE_CGM:
            return "CGM";
        case FORMAT_CODE_WMF:
            return "WMF";
        default:
            return "KRV";
    }
}

BOOL KRV_EXPORTFILE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const WORD format = App->formatCode;
            StartFileDialog(dialog, kExportDialog, HasTables());
            std::string base = GetFileName();
            const std::size_t slash = base.find_last_of("\\:");
            if (slash != std::string::npos) {
                base.erase(0, slash + 1);
            }
            SetDlgItemText(dialog, IDC_NAME_EDIT, base.c_str());
            SwapExtension(dialog, format);
            ListFiles(dialog, false);
            RemakeTableList(dialog, format);
            return TRUE;
        }
        case WM_COMMAND:
            return FileDialogCommand(dialog, kExportDialog, LOWORD(wParam), HIWORD(lParam));
        default:
            return FALSE;
    }
}

BOOL KRV_IMPORTFILE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            if (!ListFiles(dialog, true)) {
                OFSTRUCT info{};
                OpenFile("C:\\crap.*", &info, OF_EXIST);
                win16::SetDosCurrentDirectory("C:\\");
                ListFiles(dialog, true);
            }
            const WORD kind = GetSelectionKind();
            StartFileDialog(dialog, kImportDialog,
                            HasTables() || (kind != 0 && !SelectionHasSymbols()));
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const WORD code = HIWORD(lParam);
            switch (id) {
                case IDC_NAME_EDIT:
                    if (code == EN_CHANGE) {
                        EnableWindow(GetDlgItem(dialog, IDOK),
                                     !ItemText(dialog, IDC_NAME_EDIT).empty());
                    }
                    return TRUE;
                case IDC_FILE_LIST:
                    if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                        char entry[130] = {};
                        DlgDirSelect(dialog, entry, IDC_FILE_LIST);
                        SetDlgItemText(dialog, IDC_NAME_EDIT, entry);
                        if (code == LBN_DBLCLK) {
                            PostMessage(dialog, WM_COMMAND, IDOK, 0);
                        }
                    }
                    return TRUE;
                default:
                    return FileDialogCommand(dialog, kImportDialog, id, code);
            }
        }
        default:
            return FALSE;
    }
}

void ImportCommand(HWND window) {
    if (!RunFileDialog(window, KRV_IMPORTFILE_DLGPROC, "IMPORTFILE")) {
        return;
    }
    switch (App->formatCode) {
        case FORMAT_CODE_DBF:
        case FORMAT_CODE_WK1:
        case FORMAT_CODE_XLS: {
            FileImportSource source(App->currentPath, App->formatCode);
            RunImportLinks(window, source);
            break;
        }
        case FORMAT_CODE_DRW:
            RunModalDialog(window, App->instance, KRV_MGXLNK_DLGPROC, "MGXLINK");
            break;
        case FORMAT_CODE_CGM:
            LoadCgmFile(Wnd->canvasWindow, App->currentPath);
            break;
        default:
            MessageBox(window, kNotImplemented, "Korva", MB_OK);
            break;
    }
    if (HWND bar = VisibleStatusBar()) {
        InvalidateRect(bar, nullptr, TRUE);
    }
}

void ExportCommand(HWND window) {
    if (!RunFileDialog(window, KRV_EXPORTFILE_DLGPROC, "EXPORTFILE")) {
        return;
    }
    switch (App->formatCode) {
        case FORMAT_CODE_DRW:
            ExportMgxDraw(window, App->currentPath, Wnd->objects);
            break;
        case FORMAT_CODE_WMF:
            if (ExportMetafile(Wnd->canvasWindow, Wnd->objects, App->currentPath) == 1) {
                MessageBox(window, METAFILE_EXPORT_ERROR, nullptr, MB_OK);
            }
            break;
        case FORMAT_CODE_CGM:
            MessageBox(window, "CGM Not Implemented at this time", "Korva", MB_OK);
            break;
        default:
            break;  // the tables were written inside the dialog
    }
}
