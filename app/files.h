// The document life cycle: the engine document of the drawing, the current file name and the
// window title, New (Close), Open and Save, and the save question.
#pragma once

#include <windows.h>

#include <string>

class KceDocument;

// The answers of the save question (the message box's ANSWER_YES, ANSWER_NO and ANSWER_CANCEL).
inline constexpr int ANSWER_YES = 6;
inline constexpr int ANSWER_NO = 7;
inline constexpr int ANSWER_CANCEL = 2;

// The engine document over the program's table chain, drawing, dimension, ruler, view history
// and font records; null when memory runs out.
KceDocument* CreateDocumentObject();
// Hands the frame and canvas windows to the document.
void BindDocumentWindows(KceDocument* document);
void DestroyDocument(KceDocument* document);
class KceTable;
// Unlinks and frees every table of the chain with its attributes and remaining records.
void FreeTableChain(KceTable*& firstTable);
// The same for the drawing's own chain; first and current table become null.
void FreeTables();

// The uses of the common file dialog: choosing a drawing to open; browsing from the path given
// (its directory first, its extension's files offered); deleting files (template "FILEDELETE"
// with its hook); choosing a name to save as (which asks before overwriting a file).
enum class FileDialogType { Open = 1, Browse = 2, Delete = 3, SaveAs = 6 };
// Asks for a file with the common dialog titled `title`, offering Korva files (*.KRV) first and
// all files second, with the tool windows disabled. The chosen path goes into `path` (of `size`
// bytes); a path that does not fit is refused with message 10. True when a file was chosen and
// taken.
bool FileCommonDialog(HWND owner, HINSTANCE instance, const char* title, char* path, int size,
                      FileDialogType type);

// A path split at its last '\' or ':': the directory without a trailing '\', the name (at most
// 12 characters) and the pattern "*." with the extension's first three characters, or "*.*".
struct SplitPath {
    std::string directory;
    std::string name;
    std::string pattern;
};
SplitPath SplitPathName(const std::string& path);

// File > Browse Palette: a drawing chosen in the dialog "Korva - Browse File" shown as a browse
// palette of the document. 1, or 0 when cancelled.
int BrowsePaletteFile(HWND window);

void SetFileName(const char* name);
std::string GetFileName();
void ClearFileName();
// "Korva - " and the current file name, or "Korva" for a drawing without one.
void SetWindowTitle(HWND window);

// Asks "Save Changes to Drawing : <name>" (caption "Korva", Yes, No and Cancel, No the
// default); Yes saves the drawing, asking for a name when it has none. A Yes whose save failed
// or was cancelled answers ANSWER_CANCEL, so the caller keeps the drawing.
int AskSaveChanges(HWND window);
// Closes the drawing (asking first when it is modified) and starts an empty one: 2 when
// cancelled or when memory ran out for the new engine document (message 2); nothing changed
// then. Else ANSWER_YES, ANSWER_NO, or 1 when there was nothing to ask. `oldName` receives the
// file name of the closed drawing.
int CloseDocument(std::string* oldName);
// Opens the drawing named by currentPath (with the dialog the name is asked for first). The
// file is read aside before anything else: one that cannot be read is refused with its message
// (2 when memory ran out, 21 for a damaged or foreign file, the older reader's own) and the
// current drawing stays as it was; only then is the current drawing closed (with the dialog)
// and the one read put in its place. With the dialog 0 when cancelled or refused, else 1;
// without it always 1, a refused file leaving the drawing untitled.
int OpenDrawingCommand(HWND window, bool withDialog);
// 0 opened by the engine (the name becomes current), 1 not the engine's file, 2 failed.
int OpenDocument(char* fileName);
// 0 saved (the state is clean), 1 failed.
int WriteDocumentFile(HWND window, const char* fileName);
// Saves under the name (empty or null: asked for). True when the drawing was saved.
bool SaveDrawingAs(const char* name);
// File > Save and Save As: 2 when there is no name, else 6.
int SaveDrawing(const char* name);
// -1 (message 10 shown) when the file does not exist, else 0.
int FileExists(const char* path);
