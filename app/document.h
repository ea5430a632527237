// The document state: whether the drawing has unsaved changes, and the engine document of the
// current drawing.
#pragma once

#include <windows.h>

class KceDocument;

enum DocumentStateValue : WORD {
    DOCUMENT_CLEAN = 0,
    DOCUMENT_MODIFIED = 1,
    DOCUMENT_FROM_OLD_FILE = 5,  // read from an older drawing file and not saved since
    DOCUMENT_READING_OLD_FILE = 6,
};

// The state word; any nonzero state counts as unsaved changes.
extern WORD DocumentState;
// The engine document of the current drawing; never null while the program runs.
extern KceDocument* CurrentDocument;

// A clean drawing becomes modified; every other state stays. Returns 0.
int SetModified();
// The state becomes clean. Returns 0.
int ClearModified();
WORD GetModified();

// Keeps the state word as it was for its lifetime: work on objects that are no part of the
// drawing (a private copy being freed) must not mark the drawing modified.
class KeepDocumentState {
  public:
    KeepDocumentState() = default;
    ~KeepDocumentState() { DocumentState = saved_; }
    KeepDocumentState(const KeepDocumentState&) = delete;
    KeepDocumentState& operator=(const KeepDocumentState&) = delete;

  private:
    WORD saved_ = DocumentState;
};
