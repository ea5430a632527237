// Formula > Attach Objects (563): the record symbols of the selection become the attached
// objects of a formula of scope 'L' chosen in "ATTACHOBJ"; Show Attached Obj (777) selects them
// again; Show Area always (559) and Attach Area (558) show and set the area of a formula of scope
// 'A'.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <vector>

BOOL KRV_ATTOBJ_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Kinds for CollectSelectedSymbols.
inline constexpr int COLLECT_RECORDS = 1;
inline constexpr int COLLECT_FORMULAS = 2;

// The record (1), formula (2) or both (3) symbols of the selection in selection order, the
// members of groups and connected paths at their group's place, to any depth.
std::vector<DrawingObject*> CollectSelectedSymbols(int kinds);
// Replaces the formula's attachment with the selected record symbols; nothing while the
// selection is empty.
void AttachSelectionToFormula(DrawingObject* formula);
// The attached record symbols of a formula.
std::vector<DrawingObject*> AttachedSymbols(const DrawingObject* formula);
// The number of formulas of scope 'L'; with a list box, their names are added to it.
int CountAttachedFormulas(HWND listBox = HWND{});

// Selects the attached objects of the selected formula symbol of scope 'L'.
void ShowAttachedObjects();
// Switches the selected formula symbol's show-area flag and repaints its area.
void ToggleShowArea();
// The dragged rectangle (device units, any corner order) becomes the area of the selected
// formula symbol, whose area is then shown.
void FinishAttachArea(HWND canvas, POINT press, POINT release);
