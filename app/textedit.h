// Typing text on the canvas: a click with a text tool starts a new text or edits the text
// object under it, in place with a caret, a line at a time; a rotated text or one too small on
// the screen is edited in the "EDITTEXT" dialog instead. Escape (and every command that ends a
// text) makes the object or gives the edited one its new text.
//
// The text lives in a moveable edit buffer whose size is a multiple of 512 bytes; lines are
// separated by carriage returns. The caret and line positions are device units of the canvas,
// the text rectangle logical units. While a text is open the window block's `textOpen` is 1.
#pragma once

#include "draw/fonts.h"

#include <kstore/drawing.h>
#include <windows.h>

#include <string>

// The editor's state: one for the program.
struct TextEditState {
    POINT caret{};
    POINT lineStart{};
    int lineHeight = 0;  // device units
    RECT textRect{};
    WORD length = 0;
    WORD index = 0;
    HGLOBAL buffer{};
    HFONT editFont{};
    DrawingObject* edited = nullptr;
    COLORREF textColor = 0;
    COLORREF background = 0;
    BYTE style = 0;
    // Everything the editor painted over, in device units: repainted when the edit ends.
    RECT shown{};
};

// The style of new text, which the Font dialog edits.
extern TextStyle DefaultTextStyle;

// The editor's state, for the canvas and for tests.
const TextEditState& TextEditor();
// The text typed so far.
std::string TypedText();

// Starts a new text at the device point of the canvas. The buffer, 0 when none could be had.
HGLOBAL StartNewText(POINT point);
// Edits an existing text object, the caret placed at the device point.
void EditTextObject(DrawingObject& object, POINT point);
// WM_CHAR and WM_KEYDOWN while a text is open.
void EditTextChar(int character);
void EditTextKey(int virtualKey);

// Drops a text being typed without making anything (the canvas is going).
void DiscardTextEdit();

// Makes the text object of a new text (kind 5 with the Text tool, else 4) with the default text
// style, appends it to the drawing and shows it. 1, or 0 when memory failed.
BOOL NewTextObject(const std::string& text, const RECT& rect);
// The text object NewTextObject makes, of the kind given, linked nowhere; null when memory
// failed.
DrawingObject* MakeTextObject(const std::string& text, const RECT& rect, BYTE kind);
// Gives an edited object its new text and shows it.
BOOL ReplaceTextObjectText(DrawingObject& object, const std::string& text);

// "EDITTEXT": the edit buffer's text in a multi-line field. OK with some text ends with 1 and
// makes the field's text the buffer; OK with none ends with 2; Cancel with 0.
BOOL KRV_EDITTEXT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The most characters the dialog's field takes, unless the text edited is longer.
inline constexpr int EDIT_TEXT_LIMIT = 1024;
