#include "data/conditions.h"
#include "draw/preferences.h"
#include "app/files.h"
#include "app/sheetfuncs.h"

#include <commdlg.h>
#include <kstore/kstore.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include <strings.h>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/frame.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/oldfile.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tables.h"
#include "draw/fonts.h"
#include "exchange/clipboard.h"
#include "exchange/ddefile.h"
#include "exchange/ddeitems.h"

namespace {

WindowHolder frameHolder;

// Drawings are opened and named by their lower-case names.
std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}
WindowHolder canvasHolder;

void FreeTable(KceTable* table) {
    while (KceObject* record = table->firstRecord) {
        table->firstRecord = record->next;
        if (record->symbol && record->symbol->kind == KIND_RECORD_SYMBOL) {
            record->symbol->area.record.record = nullptr;
        }
        MemFree(record->fieldBuffer);
        record->fieldBuffer = HGLOBAL{};
        ReleaseRecord(record);
    }
    while (TableAttribute* attribute = table->firstAttribute) {
        table->firstAttribute = attribute->next;
        DisposeAttribute(attribute);
    }
    MemFree(table->displayRecord);
    table->displayRecord = HGLOBAL{};
    MemFree(table->icon);
    table->icon = HGLOBAL{};
    FreeConditionChain(table->conditions);
    table->conditions = nullptr;
    // The template's members are the ones its record symbols share; a symbol without a record
    // never frees them, so the template's own list goes here.
    if (DrawingObject* prototype = table->prototype;
        prototype && prototype->kind == KIND_RECORD_SYMBOL && !prototype->area.record.record) {
        FreeObjectList(prototype->area.record.members);
    }
    FreeDrawingObject(table->prototype);
    table->prototype = nullptr;
    ReleaseTable(table);
}

}  // namespace

KceDocument* CreateDocumentObject() {
    auto* document = new KceDocument(&App->firstTable, &App->currentTable, &Wnd->objects,
                                     &Dimensions, &RulerGrid);
    if (!document) {
        ShowMessage(Wnd->frameWindow, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
        return nullptr;
    }
    document->SetViewHistory(&Views, &ViewIndex);
    document->SetFrameWindow(&frameHolder);
    document->SetCanvasWindow(&canvasHolder);
    document->SetFontTable(&Fonts);
    return document;
}

void BindDocumentWindows(KceDocument* /*document*/) {
    frameHolder.window = Wnd->frameWindow;
    canvasHolder.window = Wnd->canvasWindow;
}

void DestroyDocument(KceDocument* document) {
    delete document;
}

void FreeTableChain(KceTable*& firstTable) {
    while (KceTable* table = firstTable) {
        for (KceObject* record = table->firstRecord; record; record = record->next) {
            ReleaseRecordLinkItems(*record, table);
        }
        UnlinkTable(firstTable, table);
        FreeTable(table);
    }
}

void FreeTables() {
    ForgetClipTableOrigins();  // the clipboard's table copies no longer come from these
    FreeTableChain(App->firstTable);
    App->currentTable = nullptr;
}

void SetFileName(const char* name) {
    MemLockGuard block(CurrentFileName);
    if (block) {
        const std::size_t n = std::min<std::size_t>(std::strlen(name), FILE_NAME_SIZE - 1);
        std::memcpy(block.get<char>(), name, n);
        block.get<char>()[n] = 0;
    }
}

std::string GetFileName() {
    MemLockGuard block(CurrentFileName);
    if (!block) {
        return {};
    }
    const char* text = block.get<char>();
    return std::string(text, strnlen(text, FILE_NAME_SIZE));
}

void ClearFileName() {
    MemLockGuard block(CurrentFileName);
    if (block) {
        block.get<char>()[0] = 0;
    }
}

void SetWindowTitle(HWND window) {
    const std::string name = GetFileName();
    SetWindowText(window, name.empty() ? "Korva" : ("Korva - " + name).c_str());
}

int AskSaveChanges(HWND window) {
    const std::string text = "Save Changes to Drawing : " + GetFileName();
    const int answer =
        MessageBox(window, text.c_str(), "Korva", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != ANSWER_YES) {
        return answer == ANSWER_NO ? ANSWER_NO : ANSWER_CANCEL;
    }
    return SaveDrawingAs(GetFileName().c_str()) ? ANSWER_YES : ANSWER_CANCEL;
}

int CloseDocument(std::string* oldName) {
    const int answer = GetModified() ? AskSaveChanges(Wnd->frameWindow) : 1;
    if (oldName) {
        *oldName = GetFileName();
    }
    if (answer == ANSWER_CANCEL) {
        return 2;
    }
    // The next engine document and its listener first: when memory runs out for them
    // (message 2), the drawing stays as it was.
    KceDocument* next = CreateDocumentObject();
    if (next && (!HookRepainter(next) || !HookRecalcNotifications(next))) {
        ShowMessage(Wnd->frameWindow, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
        DestroyDocument(next);
        next = nullptr;
        HookRepainter(CurrentDocument);
        HookRecalcNotifications(CurrentDocument);
    }
    if (!next) {
        return 2;
    }
    HideObjectPalette();
    CloseDocumentSheets(CurrentDocument);
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    if (Wnd->frameWindow) {
        SwitchToSelectorOnClose();
    }
    Wnd->gesture.currentTool = TOOL_SELECTOR;
    CurrentDocument->GetSelection()->Clear();
    RecordUndo(0);  // what the record holds goes before the drawing and tables it belongs to
    FreeObjectList(Wnd->objects);
    FreeTables();
    SetWindowText(Wnd->frameWindow, "Korva");
    ResetViewHistory();
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    ClearFileName();
    ClearModified();
    SetCursor(previous);
    DestroyDocument(CurrentDocument);
    CurrentDocument = next;
    return answer;
}

int OpenDocument(char* fileName) {
    for (char* c = fileName; *c; ++c) {
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    switch (CurrentDocument->Open(fileName)) {
        case 0:
            SetFileName(fileName);
            return 0;
        case 2:
            return 1;
        default:
            return 2;
    }
}

namespace {

// The size of the dialog's own file and title buffers.
constexpr int FILE_DIALOG_BUFFER = 256;

// Asks for a file into currentPath; false (and currentPath empty) when none was chosen.
bool AskFileName(const char* title, FileDialogType type) {
    App->currentPath[0] = 0;
    if (!FileCommonDialog(Wnd->frameWindow, App->instance, title, App->currentPath,
                          CURRENT_PATH_SIZE, type)) {
        App->currentPath[0] = 0;
        return false;
    }
    return App->currentPath[0] != 0;
}

// A drawing of ours read into an engine document of its own, so that a file that cannot be
// read (damaged, or memory running out) never costs the current drawing. What is not handed
// over to the current drawing is freed with it.
class EngineDrawing {
  public:
    EngineDrawing()
        : dimensions_(Dimensions), rulers_(RulerGrid), views_(Views), viewIndex_(ViewIndex) {}
    ~EngineDrawing() {
        const WORD state = DocumentState;  // freeing what was read is no edit of ours
        FreeObjectList(objects_);
        FreeTableChain(firstTable_);
        DocumentState = state;
        FreeFontTable(fonts_);
        delete document_;
    }
    EngineDrawing(const EngineDrawing&) = delete;
    EngineDrawing& operator=(const EngineDrawing&) = delete;

    // The engine's answer for the file (KCE_OPEN_OK when it was read whole); KCE_OPEN_NO_MEMORY
    // also when there was no memory for the document to read it into.
    int Read(const char* path) {
        document_ =
            new KceDocument(&firstTable_, &currentTable_, &objects_, &dimensions_, &rulers_);
        if (!document_) {
            return KCE_OPEN_NO_MEMORY;
        }
        document_->SetViewHistory(&views_, &viewIndex_);
        document_->SetFontTable(&fonts_);
        return document_->Open(LowerCase(path).c_str());
    }

    // Whether a table read has the name of something in the current drawing.
    bool ClashesWithCurrent() const {
        for (const KceTable* table = firstTable_; table; table = table->next) {
            if (FindNameOwner(CurrentDocument, table->name)) {
                return true;
            }
        }
        return false;
    }

    // Moves what was read into the current drawing, which tells its listeners once.
    void Install() {
        const DdeLinkNames links = TakeDdeLinks(*document_);
        std::vector<KceTable*> tables;
        CurrentDocument->BeginLoad();
        while (KceTable* table = firstTable_) {
            UnlinkTable(firstTable_, table);
            CurrentDocument->AddTable(table, 1);
            tables.push_back(table);
        }
        App->currentTable = currentTable_;
        currentTable_ = nullptr;
        while (DrawingObject* object = objects_.first) {
            UnlinkObject(objects_, object);
            LinkObjectAtEnd(Wnd->objects, object);
            RegisterFormulaTree(object);
        }
        Dimensions = dimensions_;
        RulerGrid = rulers_;
        Views = views_;
        ViewIndex = viewIndex_;
        if (fonts_.entries) {
            FreeFontTable(Fonts);
            Fonts = fonts_;
            fonts_ = FontTable{};
        }
        CurrentDocument->EndLoad();
        ConnectDrawingLinks(Wnd->canvasWindow, links, tables);
    }

  private:
    KceTable* firstTable_ = nullptr;
    KceTable* currentTable_ = nullptr;
    ObjectList objects_;
    // The current settings, so that a record the file does not hold stays as it was.
    DimensionRecord dimensions_;
    RulerGridSettings rulers_;
    ViewHistory views_;
    WORD viewIndex_ = 0;
    FontTable fonts_;
    KceDocument* document_ = nullptr;
};

// A file read aside: a drawing of ours or an older drawing file; neither when it could not be
// read, the message shown.
struct DrawingRead {
    std::unique_ptr<EngineDrawing> ours;
    std::unique_ptr<OlderDrawing> older;
    explicit operator bool() const { return ours || older; }
};

DrawingRead ReadDrawingAside(HWND window, const char* path) {
    DrawingRead read;
    auto ours = std::make_unique<EngineDrawing>();
    const DWORD memoryMessages = NoMemoryMessagesShown();
    switch (ours->Read(path)) {
        case KCE_OPEN_OK:
            read.ours = std::move(ours);
            return read;
        case KCE_OPEN_NO_MEMORY:
            // Shown once: the program's own allocations report their failure themselves.
            if (NoMemoryMessagesShown() == memoryMessages) {
                ShowMessage(window, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
            }
            return read;
        case KCE_OPEN_NOT_OURS: {
            ours.reset();
            HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
            read.older = ReadOlderDrawingFile(window, path);
            SetCursor(previous);
            return read;
        }
        default:
            ShowMessage(window, MSG_NOT_KORVA_FILE);
            return read;
    }
}

// Puts the drawing read into the current one: 0, or 1 when its names clash with what the
// current drawing holds (message 15) or it cannot be taken in.
int InstallDrawing(HWND window, DrawingRead& read, const char* path) {
    if (read.older) {
        return InstallOlderDrawing(window, *read.older, path);
    }
    if (read.ours->ClashesWithCurrent()) {
        ShowMessage(window, MSG_BAD_NAME);
        return 1;
    }
    read.ours->Install();
    SetFileName(LowerCase(path).c_str());
    return 0;
}

}  // namespace

SplitPath SplitPathName(const std::string& path) {
    SplitPath split;
    const std::size_t cut = path.find_last_of("\\:");
    if (cut == std::string::npos) {
        split.name = path;
    } else {
        split.directory = path.substr(0, path[cut] == ':' ? cut + 1 : cut);
        split.name = path.substr(cut + 1);
    }
    split.name = split.name.substr(0, 12);
    const std::size_t dot = split.name.find_last_of('.');
    split.pattern = dot == std::string::npos ? "*.*" : "*." + split.name.substr(dot + 1, 3);
    return split;
}

bool FileCommonDialog(HWND owner, HINSTANCE instance, const char* title, char* path, int size,
                      FileDialogType type) {
    static const char filter[] = "Korva Files (*.KRV)\0*.KRV\0All Files (*.*)\0*.*\0";
    char file[FILE_DIALOG_BUFFER] = {};
    char fileTitle[FILE_DIALOG_BUFFER] = {};
    OPENFILENAME ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = instance;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = sizeof fileTitle;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_HIDEREADONLY;
    ofn.lpstrDefExt = "KRV";
    // Browsing: the given path's directory, and its extension's files when they are not ours.
    std::string userFilter;
    std::string directory;
    std::string extension;
    if (type == FileDialogType::Browse) {
        const SplitPath split = SplitPathName(strnlen(path, size) < std::size_t(size) ? path : "");
        directory = split.directory;
        ofn.lpstrInitialDir = directory.c_str();
        if (strcasecmp(split.pattern.c_str(), "*.krv") == 0) {
            ofn.nFilterIndex = 1;
        } else if (split.pattern == "*.*") {
            ofn.nFilterIndex = 2;
        } else {
            userFilter = std::string(filter, sizeof filter - 1) + "User Files (" + split.pattern +
                         ")" + '\0' + split.pattern + '\0';
            ofn.lpstrFilter = userFilter.c_str();
            ofn.nFilterIndex = 3;
            extension = split.pattern.substr(2);
            ofn.lpstrDefExt = extension.c_str();
        }
    } else if (const std::string current = GetFileName(); !current.empty()) {
        // The other dialogs start in the current drawing's folder; without a drawing, in the
        // current directory.
        const std::size_t cut = current.find_last_of("\\/");
        if (cut != std::string::npos) {
            directory = current.substr(0, cut > 0 && current[cut - 1] == ':' ? cut + 1 : cut);
            ofn.lpstrInitialDir = directory.c_str();
        }
    }
    if (type == FileDialogType::Delete) {
        ofn.lpTemplateName = "FILEDELETE";
        ofn.lpfnHook = KRV_FILEDELETEHOOK;
        ofn.Flags |= OFN_ENABLETEMPLATE | OFN_ENABLEHOOK;
    }
    EnableToolWindows(FALSE);
    BOOL chosen = FALSE;
    if (type == FileDialogType::SaveAs) {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        chosen = GetSaveFileName(&ofn);
    } else {
        chosen = GetOpenFileName(&ofn);
    }
    EnableToolWindows(TRUE);
    if (!chosen) {
        return false;
    }
    const std::size_t length = strnlen(file, sizeof file);
    if (length == 0) {
        return false;
    }
    if (length >= static_cast<std::size_t>(size)) {
        ShowMessage(owner, MSG_BAD_PATH);
        return false;
    }
    std::memcpy(path, file, length + 1);
    return true;
}

int BrowsePaletteFile(HWND window) {
    char path[CURRENT_PATH_SIZE] = {};
    if (!FileCommonDialog(window, App->instance, "Korva - Browse File", path, sizeof path,
                          FileDialogType::Open)) {
        return 0;
    }
    OpenBrowsePalette(path, CurrentDocument);
    return 1;
}

int OpenDrawingCommand(HWND window, bool withDialog) {
    if (withDialog && !AskFileName("Korva - Open File", FileDialogType::Open)) {
        return 0;
    }
    // The file is read aside first: one that cannot be opened is refused with its message
    // before the current drawing is closed.
    DrawingRead read = ReadDrawingAside(window, App->currentPath);
    if (withDialog && (!read || CloseDocument(nullptr) == 2)) {
        return 0;
    }
    const int result = read ? InstallDrawing(window, read, App->currentPath) : 1;
    if (result != 0) {
        ClearFileName();
        App->currentPath[0] = 0;
        SetWindowText(Wnd->frameWindow, "Korva");
    } else {
        SetWindowTitle(Wnd->frameWindow);
        if (preferenceFlags & PREF_DRAW_BASED_ON) {
            ApplyBasedOnAll(true);
        }
    }
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    if (Wnd->verticalRuler && IsWindowVisible(Wnd->verticalRuler)) {
        InvalidateRect(Wnd->verticalRuler, nullptr, TRUE);
        InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
    }
    return 1;
}

int WriteDocumentFile(HWND /*window*/, const char* fileName) {
    // Looks are never saved: the symbols go to the file with their own size and look.
    ApplyBasedOnAll(false);
    const int failed = SaveWithDdeLinks(*CurrentDocument, fileName);
    if (preferenceFlags & PREF_DRAW_BASED_ON) {
        ApplyBasedOnAll(true);
    }
    if (failed != 0) {
        return 1;
    }
    ClearModified();
    return 0;
}

bool SaveDrawingAs(const char* name) {
    if (!name || !*name) {
        if (!AskFileName("Korva - Save File", FileDialogType::SaveAs)) {
            return false;
        }
        name = App->currentPath;
    }
    const std::string fileName = name;  // the name may be the current one itself
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    const bool saved = WriteDocumentFile(Wnd->frameWindow, fileName.c_str()) == 0;
    if (saved) {
        SetFileName(fileName.c_str());
        SetWindowTitle(Wnd->frameWindow);
    }
    SetCursor(previous);
    return saved;
}

int SaveDrawing(const char* name) {
    if ((!name || !*name) && !AskFileName("Korva - Save File", FileDialogType::SaveAs)) {
        return 2;
    }
    SaveDrawingAs(name && *name ? name : App->currentPath);
    return 6;
}

int FileExists(const char* path) {
    if (OpenFile(path, &App->openFileInfo, OF_EXIST) == HFILE_ERROR) {
        ShowMessage(Wnd->frameWindow, MSG_BAD_PATH);
        return -1;
    }
    return 0;
}
