#include "app/undo.h"

namespace {
WORD recordedKind = 0;
}

void RecordUndo(WORD kind) {
    recordedKind = kind;
}

WORD UndoKind() {
    return recordedKind;
}
