// Data > Replace Icon: the Replace Object popup, which keeps a graphic made from the objects
// selected when it opened and puts it into the selected data symbols, or in table mode into
// the current table's icon and template symbol ("Replace - Selection").
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

inline constexpr WORD WINDOW_REPLACE_OBJECT = 0x400;
inline constexpr int REPLACE_BUTTON = 100;

// Gives the symbol the replacement's graphic, centred where its old one was: the symbol takes
// over the replacement's member list and its pen, colours, turn, stretch and flags; it keeps
// its kind, its links, its own kind data (record, values, formula) and its id text. Members
// the symbol owned are freed; members it shared with its table's template are left to it.
// The caller keeps (and frees) the replacement's own record.
void ReplaceSymbolGraphic(DrawingObject& symbol, DrawingObject& replacement);

// Data > Replace Icon: copies the selection and opens the popup; its window, 0 on failure.
HWND OpenReplaceObject(HWND frame);
// The open popup, 0 when none.
HWND ReplaceObjectWindow();

LRESULT KRV_REPLACEOBJECT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_REPSELECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterReplaceObjectClass(HINSTANCE instance);
