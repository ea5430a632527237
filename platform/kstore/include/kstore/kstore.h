// kstore, the data engine: documents, tables, attributes, records, the drawing's objects, the
// selection, change notification, and the saving and opening of documents.
//
//   drawing.h    DrawingObject and its kinds, ObjectList, the program's settings records
//   formula.h    FormulaRecord, the record of a formula symbol
//   tables.h     KceTable, TableAttribute and its five classes, KceObject, the engine's lists
//   change.h     KcgChangeIds, ChangeMask, ChangeNotifier and the listeners
//   selection.h  SelectionList and SelectionKind
//   document.h   KceDocument, WindowHolder, MainKorvaPart, ArrayParameters
//   dib.h        bitmap services: packed DIB description, colour table, bits, block copy
//   dialog_ids.h control ids of the engine's own dialogs (the Array dialog)
#pragma once

#include <kstore/change.h>
#include <kstore/dialog_ids.h>
#include <kstore/dib.h>
#include <kstore/document.h>
#include <kstore/drawing.h>
#include <kstore/formula.h>
#include <kstore/selection.h>
#include <kstore/tables.h>
