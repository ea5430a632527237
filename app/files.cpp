#include "app/files.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/document.h"
#include "app/frame.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/tables.h"

namespace {

WindowHolder frameHolder;
WindowHolder canvasHolder;

int AnswerYes(HWND, const std::string&) {
    return ANSWER_YES;
}
SaveQuestion saveQuestion = AnswerYes;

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

void FreeTables() {
    while (KceTable* table = App->firstTable) {
        UnlinkTable(App->firstTable, table);
        FreeTable(table);
    }
    App->firstTable = nullptr;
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

SaveQuestion SetSaveQuestion(SaveQuestion question) {
    SaveQuestion old = saveQuestion;
    saveQuestion = question ? question : AnswerYes;
    return old;
}

int AskSaveChanges(HWND window) {
    const int answer = saveQuestion(window, "Save Changes to Drawing : " + GetFileName());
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
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    Wnd->gesture.currentTool = TOOL_SELECTOR;
    CurrentDocument->GetSelection()->Clear();
    FreeObjectList(Wnd->objects);
    FreeTables();
    SetWindowText(Wnd->frameWindow, "Korva");
    ResetViewHistory();
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    ClearFileName();
    ClearModified();
    SetCursor(previous);
    DestroyDocument(CurrentDocument);
    CurrentDocument = CreateDocumentObject();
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

int OpenDrawingCommand(HWND window, bool withDialog) {
    if (withDialog) {
        return 0;  // the open dialog comes with the file dialogs of the dialog layer
    }
    int result = OpenDocument(App->currentPath);
    if (result == 1) {
        // Older drawing files are read by their own reader, which is not built yet.
        ShowMessage(window, 21);
    }
    if (result != 0) {
        ClearFileName();
        App->currentPath[0] = 0;
        SetWindowText(Wnd->frameWindow, "Korva");
    } else {
        SetWindowTitle(Wnd->frameWindow);
    }
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    return 1;
}

int WriteDocumentFile(HWND /*window*/, const char* fileName) {
    if (CurrentDocument->Save(fileName) != 0) {
        return 1;
    }
    ClearModified();
    return 0;
}

bool SaveDrawingAs(const char* name) {
    if (!name || !*name) {
        // Asking for a name comes with the save dialog of the dialog layer.
        App->currentPath[0] = 0;
        return false;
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
    if (!name || !*name) {
        App->currentPath[0] = 0;
        return 2;
    }
    SaveDrawingAs(name);
    return 6;
}

int FileExists(const char* path) {
    if (OpenFile(path, &App->openFileInfo, OF_EXIST) == HFILE_ERROR) {
        ShowMessage(Wnd->frameWindow, MSG_BAD_PATH);
        return -1;
    }
    return 0;
}
