// The Based On dialog ("BASEDON"): edits a copy of a table's or a formula symbol's condition
// chain one condition at a time (its formula text with the assembly kit, its parts, hiding, and
// what the Color, Pen and Font palettes send while the dialog is open), shows the edited look in
// its sample, and hands the chain to its owner on OK.
#pragma once

#include <kview/controls.h>
#include <windows.h>

#include "draw/fonts.h"
#include "draw/looks.h"

// The dialog's sample (item 163): the edited look shown as an ellipse in its pen, pattern and
// background with "AaIi" in its text colours and style, painted over the whole control.
class BasedIcon : public EditBox {
  public:
    // The look to show; the control repaints.
    void SetLook(const ConditionLook& look);
    // Paints the sample of `look` into `rect` of `dc`, leaving the DC's objects as they were. A
    // part the look does not enable, or a kept value, shows black lines and text on white.
    static void PaintPreview(HDC dc, RECT rect, const ConditionLook& look);

  protected:
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    ConditionLook look_;
};

// Data > Based On...: the table of the selected record symbol, the current table in table mode,
// or the selected formula symbol's own chain; any other selection does nothing.
void BasedOnCommand();
// The Based On dialog's window while it is open, else 0.
HWND BasedOnWindow();
// A colour from the Color palette for the edited condition, by the palette's attribute code
// (line, fill, background, text, text background): the colours part is enabled and the part's
// keep bit cleared. False when the dialog is not open or the code is none of these.
bool SetConditionColor(WORD code, COLORREF color);
// The Pen palette's fill pattern, pen style and pen width (device units) for the edited
// condition: the pen part is enabled and the pattern and pen are no longer kept. False when the
// dialog is not open.
bool SetConditionPen(BYTE fill, BYTE penStyle, int penWidth);
// The Font dialog's choice for the edited condition (face, size, point size, style bits and
// opacity), also kept as the last font chosen; the font part is enabled. False when the dialog
// is not open.
bool SetConditionFont(const TextStyle& style);
const TextStyle& BasedOnTextStyle();
// The edited condition's look while the dialog is open (the Size Based dialog edits its size
// rule); false / nothing when it is closed.
bool GetEditedConditionLook(ConditionLook& look);
void SetEditedConditionLook(const ConditionLook& look);
