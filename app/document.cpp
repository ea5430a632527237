/*
 * Moves the drawing's state word between clean and modified; marking a change leaves any other
 * nonzero state alone.
 */
#include "app/document.h"

WORD DocumentState = DOCUMENT_CLEAN;
KceDocument* CurrentDocument = nullptr;

int SetModified() {
    if (DocumentState == DOCUMENT_CLEAN) {
        DocumentState = DOCUMENT_MODIFIED;
    }
    return 0;
}

int ClearModified() {
    DocumentState = DOCUMENT_CLEAN;
    return 0;
}

WORD GetModified() {
    return DocumentState;
}
