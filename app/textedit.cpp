/*
 * Runs the in-place text editor of the canvas on one shared `editor` state. StartNewText or
 * EditTextObject prepares the buffer, font, rectangle and caret and sets textOpen; the typing
 * functions do nothing while it is 0. EditTextChar and EditTextKey change the buffer or the index,
 * and RedrawTypedLine then settles the index, places the caret and paints the text, while Up and
 * Down go through PlaceCaretAtPoint instead. Escape hands the text to NewTextObject or
 * ReplaceTextObjectText, and CloseEditor then frees what the edit held. A text that cannot be
 * edited in place goes through the dialog, which shares the buffer.
 */
#include "app/textedit.h"

#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/render.h"
#include "draw/text.h"
#include "resources/korva_ids.h"

#include <algorithm>
#include <cstring>

TextStyle DefaultTextStyle;

namespace {

TextEditState editor;

constexpr DWORD kBufferStep = 512;
constexpr char kCarriageReturn = '\r';

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

HWND Canvas() {
    return Wnd ? Wnd->canvasWindow : HWND{};
}

// Buffer sizes: what a text of `length` characters starts with, and what it needs before one
// more character goes in.
DWORD BufferSizeFor(DWORD length) {
    // Leaves at least 9 bytes beyond the text, room for the closing zero included: 503 characters
    // still fit 512 bytes, while 504 give 1024.
    return (length + 520) / kBufferStep * kBufferStep;
}

// Gives a copy, so callers change their own string and must store it back with StoreBufferText. No
// buffer, or one that cannot be locked, reads as an empty text.
std::string BufferText() {
    if (!editor.buffer) {
        return {};
    }
    const auto* bytes = static_cast<const char*>(GlobalLock(editor.buffer));
    if (!bytes) {
        return {};
    }
    const DWORD held = GlobalSize(editor.buffer);
    std::string text(bytes, std::min<DWORD>(editor.length, held));
    GlobalUnlock(editor.buffer);
    return text;
}

// Replaces the buffer's text; the buffer grows (in steps of 512 bytes) when it must.
bool StoreBufferText(const std::string& text) {
    const DWORD needed = BufferSizeFor(DWORD(text.size()));
    if (!editor.buffer) {
        editor.buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
    } else if (GlobalSize(editor.buffer) < needed) {
        // A failed growth leaves the old text and length as they were. A buffer larger than needed
        // is kept, not shrunk.
        if (!GlobalReAlloc(editor.buffer, needed, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
            return false;
        }
    }
    auto* bytes = editor.buffer ? static_cast<char*>(GlobalLock(editor.buffer)) : nullptr;
    if (!bytes) {
        return false;
    }
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = 0;
    GlobalUnlock(editor.buffer);
    editor.length = WORD(text.size());
    return true;
}

void FreeBuffer() {
    if (editor.buffer) {
        GlobalFree(editor.buffer);
    }
    editor.buffer = HGLOBAL{};
    editor.length = 0;
    editor.index = 0;
}

void ForgetEditFont() {
    if (editor.editFont) {
        DeleteObject(editor.editFont);
    }
    editor.editFont = HFONT{};
}

POINT ToDevice(HDC view, POINT logical) {
    LPtoDP(view, &logical, 1);
    return logical;
}

POINT ToLogical(HDC view, POINT device) {
    DPtoLP(view, &device, 1);
    return device;
}

// The line height of the edit font: its metrics go into the window block.
int MeasureLineHeight(HDC view) {
    HGDIOBJ old = SelectObject(view, editor.editFont);
    GetTextMetrics(view, &Wnd->textMetrics);
    SelectObject(view, old);
    // At least 1, because EditTextObject divides by this height.
    return std::max(1, LogicalToDeviceLength(view, Wnd->textMetrics.tmHeight, 1));
}

// Reads the metrics that MeasureLineHeight stored, so the edit font must have been measured first.
// At least 1, since PlaceCaretAtPoint divides by it.
int LogicalLineHeight() {
    return std::max<int>(1, Wnd->textMetrics.tmHeight);
}

// A return belongs to the line it ends: in "ab\rcd" index 2 gives 0 and index 3 gives 3. The test
// for index 0 keeps index - 1 from wrapping around.
std::size_t LineBegin(const std::string& text, std::size_t index) {
    const std::size_t cr = index == 0 ? std::string::npos : text.rfind(kCarriageReturn, index - 1);
    return cr == std::string::npos ? 0 : cr + 1;
}

int LineNumber(const std::string& text, std::size_t index) {
    return int(std::count(text.begin(), text.begin() + std::ptrdiff_t(index), kCarriageReturn));
}

int ExtentWidth(HDC view, const std::string& text, std::size_t from, std::size_t to) {
    if (to <= from) {
        return 0;
    }
    return LOWORD(GetTextExtent(view, text.data() + from, int(to - from)));
}

void SelectEditFont(HDC view) {
    SelectObject(view, editor.editFont);
}

void MoveCaret() {
    HideCaret(Canvas());
    SetCaretPos(editor.caret.x, editor.caret.y);
    ShowCaret(Canvas());
}

// The caret at the insertion index: its line's row, the width of what precedes it on the line.
void PlaceCaretAtIndex(HDC view, const std::string& text) {
    const std::size_t begin = LineBegin(text, editor.index);
    const int line = LineNumber(text, editor.index);
    const int x = editor.textRect.left + ExtentWidth(view, text, begin, editor.index);
    const int y = editor.textRect.top + line * LogicalLineHeight();
    editor.caret = ToDevice(view, {s16(x), s16(y)});
    editor.lineStart = ToDevice(view, {editor.textRect.left, s16(y)});
}

// Shows the text from the text rectangle's top-left, in the text colour on its background (or
// the page's); with `clear` the rectangle it held before is filled with the page colour first.
void ShowTypedText(HDC view, const std::string& text, bool clear) {
    HideCaret(Canvas());
    if (clear) {
        HBRUSH page = CreateSolidBrush(Wnd->pageColor);
        // The old rectangle must be filled before the text is measured, which replaces it; a
        // shorter text would otherwise leave old characters outside the new one. FillRect leaves
        // out the right and bottom edges, hence one unit more.
        RECT old = editor.textRect;
        ++old.right;
        ++old.bottom;
        FillRect(view, &old, page);
        DeleteObject(page);
    }
    // Starts empty at the top-left corner. DT_CALCRECT draws nothing but extends it to the text's
    // size, and the second call draws with the result. An empty text keeps the former rectangle.
    RECT r{editor.textRect.left, editor.textRect.top, editor.textRect.left,
           editor.textRect.top};
    if (!text.empty()) {
        DrawText(view, text.data(), int(text.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
        editor.textRect.right = std::max(r.right, s16(editor.textRect.left + 1));
        editor.textRect.bottom = std::max(r.bottom, s16(editor.textRect.top + 1));
    }
    SetTextColor(view, editor.textColor);
    SetBkMode(view, OPAQUE);
    SetBkColor(view, (editor.style & TEXT_OPAQUE) ? editor.background : Wnd->pageColor);
    if (!text.empty()) {
        DrawText(view, text.data(), int(text.size()), &r, DT_NOCLIP | DT_NOPREFIX);
    }
    const POINT a = ToDevice(view, {editor.textRect.left, editor.textRect.top});
    const POINT b = ToDevice(view, {editor.textRect.right, editor.textRect.bottom});
    // The corners are put in order, widened by 2 pixels and added to what earlier calls covered,
    // so CloseEditor can also repaint places the text has since left.
    RECT device{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    InflateRect(&device, 2, 2);
    UnionRectSkipEmpty(editor.shown, editor.shown, device);
}

// After a character or a key: the index follows the key, the character goes (Backspace), the
// caret goes to the index and the text is shown again.
void RedrawTypedLine(int code, bool key) {
    // `key` tells virtual keys from characters, whose numbers overlap: VK_DELETE is 0x2E, which is
    // also the full stop.
    std::string text = BufferText();
    CanvasDC view(ViewIndex);
    SelectEditFont(view);
    // The second pass serves End on a line closed by a return. In "ab\rcd" from index 0, `end` is
    // 3, so the index becomes 2 and the code VK_RIGHT, and the second pass steps to 3. On a last
    // line without a return, End goes straight to the text's size.
    for (int pass = 0; pass < 2; ++pass) {
        const bool atReturn = editor.index < text.size() && text[editor.index] == kCarriageReturn;
        if (atReturn && key && code == VK_RIGHT) {
            ++editor.index;  // on to the start of the next line
        }
        const std::size_t begin = LineBegin(text, editor.index);
        std::size_t end = text.find(kCarriageReturn, editor.index);
        end = end == std::string::npos ? text.size() : end + 1;
        if (key && code == VK_HOME) {
            editor.index = WORD(begin);
        } else if (key && code == VK_END && pass == 0) {
            if (end == text.size() && (end == 0 || text[end - 1] != kCarriageReturn)) {
                editor.index = WORD(end);
            } else {
                editor.index = WORD(end - 1);  // on the line's return, then past it
                code = VK_RIGHT;
                continue;
            }
        }
        break;
    }
    bool clear = !key && (code == VK_RETURN || code == VK_BACK);
    // EditTextChar has already moved the index back, so the character to remove stands at the
    // index itself: "abc" with index 3 arrives here with 2 and loses the "c".
    if (!key && code == VK_BACK && editor.index < text.size()) {
        text.erase(editor.index, 1);
        StoreBufferText(text);
    }
    if (key && code == VK_DELETE) {
        clear = true;
    }
    PlaceCaretAtIndex(view, text);
    ShowTypedText(view, text, clear);
    MoveCaret();
}

// The insertion index nearest the device point: its line, then the characters of that line
// measured one by one until the point lies before the next one's right edge.
void PlaceCaretAtPoint(POINT point) {
    const std::string text = BufferText();
    CanvasDC view(ViewIndex);
    SelectEditFont(view);
    const POINT logical = ToLogical(view, point);
    const int height = LogicalLineHeight();
    int line = (logical.y + height / 2 - editor.textRect.top) / height;
    std::size_t index = 0;
    for (; line > 0 && index < text.size(); ++index) {
        if (text[index] == kCarriageReturn) {
            --line;
        }
    }
    // Compared on the device, where the point was given.
    const std::size_t begin = index;
    auto rightEdge = [&](std::size_t end) {
        const int x = editor.textRect.left + ExtentWidth(view, text, begin, end);
        return ToDevice(view, {s16(x), 0}).x;
    };
    // With right edges at 10 and 20 pixels, a point at 15 passes the first character and stops
    // before the second.
    while (index < text.size() && text[index] != kCarriageReturn &&
           rightEdge(index + 1) <= point.x) {
        ++index;
    }
    editor.index = WORD(index);
    PlaceCaretAtIndex(view, text);
    MoveCaret();
}

void OpenCaret() {
    CreateCaret(Canvas(), HBITMAP{}, 1, editor.lineHeight);
    SetCaretPos(editor.caret.x, editor.caret.y);
    ShowCaret(Canvas());
}

// Ends the edit: the caret goes, what the editor showed is repainted.
void CloseEditor() {
    Wnd->gesture.textOpen = 0;
    ForgetEditFont();
    editor.edited = nullptr;
    FreeBuffer();
    // EditTextChar destroys the caret before it calls this. The covered area is erased and painted
    // anew, so the drawing's own objects replace what the editor painted.
    if (!IsRectEmpty(&editor.shown) && Canvas()) {
        InvalidateRect(Canvas(), &editor.shown, TRUE);
    }
    editor.shown = RECT{};
}

bool TextToolCurrent() {
    return Wnd->gesture.currentTool == TOOL_TEXT;
}

// The text of the dialog's field with carriage returns alone between its lines.
std::string FieldText(HWND field) {
    const int length = GetWindowTextLength(field);
    std::string text(std::size_t(length) + 1, '\0');
    GetWindowText(field, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the line feed that follows stands for both
        }
        // A lone line feed also becomes a return: "a\r\nb" and "a\nb" both give "a\rb".
        out += text[i] == '\n' ? kCarriageReturn : text[i];
    }
    return out;
}

// The reverse of FieldText: a multi-line edit field breaks lines at the pair, not at a return
// alone. The result grows by one character for each return, which the dialog's limit has to count.
std::string WithLineFeeds(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == kCarriageReturn) {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Works with no window block and with no text open; the caret is destroyed only while a text is
// open. Unlike CloseEditor it asks for no repaint.
void DiscardTextEdit() {
    if (Wnd && Wnd->gesture.textOpen) {
        DestroyCaret();
    }
    if (Wnd) {
        Wnd->gesture.textOpen = 0;
    }
    ForgetEditFont();
    editor.edited = nullptr;
    editor.shown = RECT{};
    FreeBuffer();
}

const TextEditState& TextEditor() {
    return editor;
}

std::string TypedText() {
    return BufferText();
}

HGLOBAL StartNewText(POINT point) {
    ForgetEditFont();
    LOGFONT logFont;
    FontEntry entry;
    const BYTE index =
        ReadFontEntry(Fonts, DefaultTextStyle.position, entry) ? entry.index : BYTE(0);
    GetFontLogFont(Fonts, index, logFont);
    FontStyleToLogFont(DefaultTextStyle.style & TEXT_STYLE_BITS, logFont);
    // A height of 0 means the style sets no size of its own; the width is taken only along with a
    // height.
    if (DefaultTextStyle.height != 0) {
        logFont.lfHeight = DefaultTextStyle.height;
        logFont.lfWidth = DefaultTextStyle.width;
    }
    logFont.lfOutPrecision = 0;
    logFont.lfClipPrecision = 0;
    {
        CanvasDC view(ViewIndex);
        const char* dummy = "Dummy String";
        SIZE extent{};
        // A new text has no characters to scale the font by, so a sample is measured with the
        // unscaled font and its size becomes the target for SelectScaledFont. The 12 is the
        // sample's length; if no font can be made the target stays 0 by 0.
        if (HFONT plain = CreateFontIndirect(&logFont)) {
            HGDIOBJ old = SelectObject(view, plain);
            const DWORD e = GetTextExtent(view, dummy, 12);
            extent = {s16(LOWORD(e)), s16(HIWORD(e))};
            SelectObject(view, old);
            DeleteObject(plain);
        }
        editor.editFont = SelectScaledFont(view, nullptr, logFont, dummy, extent.cx, extent.cy,
                                           true, CanvasDrawSettings());
        // A GDI object must not be deleted while a DC holds it, and the edit font is kept beyond
        // this DC.
        SelectObject(view, GetStockObject(SYSTEM_FONT));
        if (!editor.editFont) {
            return HGLOBAL{};
        }
        editor.lineHeight = MeasureLineHeight(view);
        editor.caret = editor.lineStart = point;
        const POINT corner = ToLogical(view, point);
        editor.textRect = {corner.x, corner.y,
                           s16(corner.x + std::max<int>(1, Wnd->textMetrics.tmAveCharWidth)),
                           s16(corner.y + Wnd->textMetrics.tmHeight)};
    }
    OpenCaret();
    editor.textColor = DefaultTextStyle.textColor;
    editor.background = DefaultTextStyle.background;
    editor.style = 0;
    editor.edited = nullptr;
    editor.shown = RECT{};
    FreeBuffer();
    editor.buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBufferStep);
    if (!editor.buffer) {
        DestroyCaret();
        ForgetEditFont();
        return HGLOBAL{};
    }
    Wnd->gesture.textOpen = 1;
    return editor.buffer;
}

void EditTextObject(DrawingObject& object, POINT point) {
    std::string text;
    {
        const LockedText locked(object);
        text = std::string(locked.get());
    }
    FreeBuffer();
    editor.textRect = object.rect;
    editor.shown = RECT{};
    if (!StoreBufferText(text)) {
        FreeBuffer();
        return;
    }
    const int width = object.rect.right - object.rect.left;
    const int height = object.rect.bottom - object.rect.top;
    bool fits;
    {
        CanvasDC view(ViewIndex);
        fits = TextFitsScale(view, width, height);
    }
    // The dialog works on the same buffer: on OK its procedure stores the field's text there and
    // ends with 1. With 0 or 2 the object keeps its text.
    if (object.angle != 0 || !fits) {
        editor.edited = &object;
        const int result = RunModalDialog(Wnd->frameWindow, App->instance, KRV_EDITTEXT_DLGPROC,
                                          "EDITTEXT");
        if (result == 1) {
            ReplaceTextObjectText(object, BufferText());
        }
        Wnd->gesture.textOpen = 0;
        ForgetEditFont();
        editor.edited = nullptr;
        FreeBuffer();
        return;
    }
    ForgetEditFont();
    {
        CanvasDC view(ViewIndex);
        LOGFONT logFont;
        MakeTextObjectLogFont(logFont, &Fonts, object);
        editor.editFont = SelectScaledFont(view, &object, logFont, text, width, height, false,
                                           CanvasDrawSettings());
        SelectObject(view, GetStockObject(SYSTEM_FONT));
        if (!editor.editFont) {
            FreeBuffer();
            return;  // no font, no editing
        }
        editor.lineHeight = MeasureLineHeight(view);
        const POINT top = ToDevice(view, {object.rect.left, object.rect.top});
        // Moves the point up to the top of its row, as PlaceCaretAtPoint expects: with a top of
        // 100 and a height of 20, y = 147 gives 47 / 20 * 20 + 100 = 140.
        point.y = s16((point.y - top.y) / editor.lineHeight * editor.lineHeight + top.y);
        editor.caret = editor.lineStart = point;
    }
    OpenCaret();
    editor.index = 0;
    editor.textColor = object.penColor;
    editor.background = object.backgroundColor;
    editor.style = object.flags;
    editor.edited = &object;
    Wnd->gesture.textOpen = 1;
    // Comes last, as it needs the buffer, font, metrics and rectangle. It sets the index and moves
    // the caret from the click to a character's edge.
    PlaceCaretAtPoint(point);
}

void EditTextChar(int character) {
    if (!Wnd->gesture.textOpen) {
        return;
    }
    std::string text = BufferText();
    if (character == VK_BACK && editor.index == 0) {
        return;
    }
    if (character == VK_ESCAPE) {
        DestroyCaret();
        Wnd->gesture.textOpen = 0;
        // One closing return is dropped: a new text of a single return becomes empty and makes no
        // object, while an edited object is given even an empty text.
        if (!text.empty() && text.back() == kCarriageReturn) {
            text.pop_back();
            StoreBufferText(text);
        }
        if (editor.edited) {
            ReplaceTextObjectText(*editor.edited, text);
        } else if (!text.empty()) {
            // A new text that holds nothing makes no object.
            NewTextObject(text, editor.textRect);
        }
        CloseEditor();
        return;
    }
    // Only the index moves here; RedrawTypedLine removes the character.
    if (character == VK_BACK) {
        --editor.index;
    } else {
        // Length and index are 16-bit words, so the text stops at 65534 characters, which leaves
        // room for its closing zero within 65535 bytes.
        if (text.size() >= 0xFFFE) {
            MessageBeep(0);
            return;
        }
        // Enter arrives as character 13, the line separator, and needs no case of its own. The
        // index moves after the store, so a failed one leaves it in place.
        text.insert(text.begin() + editor.index, char(character));
        if (!StoreBufferText(text)) {
            return;
        }
        ++editor.index;
    }
    RedrawTypedLine(character, false);
}

void EditTextKey(int key) {
    if (!Wnd->gesture.textOpen) {
        return;
    }
    std::string text = BufferText();
    const bool atReturn = editor.index < text.size() && text[editor.index] == kCarriageReturn;
    switch (key) {
        case VK_HOME:
            if (atReturn && editor.index > 0) {
                --editor.index;
            }
            break;
        case VK_LEFT:
            if (editor.index > 0) {
                --editor.index;
            }
            break;
        case VK_RIGHT:
            // From a return the index is not moved here, because RedrawTypedLine steps past it;
            // without this test one press could pass two returns standing together.
            if (!atReturn && editor.index < text.size()) {
                ++editor.index;
            }
            break;
        case VK_UP:
        case VK_DOWN: {
            CanvasDC view(ViewIndex);
            // The caret moves by one row if that row's top stays within the rectangle, and keeps
            // its x as nearly as the characters allow. The text is unchanged, so it is not painted
            // again.
            const POINT top = ToDevice(view, {editor.textRect.left, editor.textRect.top});
            const POINT bottom = ToDevice(view, {editor.textRect.left, editor.textRect.bottom});
            const int y = editor.caret.y + (key == VK_UP ? -editor.lineHeight : editor.lineHeight);
            if (key == VK_UP ? y >= top.y : y < bottom.y) {
                editor.caret.y = s16(y);
                PlaceCaretAtPoint(editor.caret);
            }
            return;
        }
        case VK_DELETE:
            if (editor.index < text.size()) {
                text.erase(editor.index, 1);
                StoreBufferText(text);
            }
            break;
        default:
            break;
    }
    RedrawTypedLine(key, true);
}

DrawingObject* MakeTextObject(const std::string& text, const RECT& rect, BYTE kind) {
    DrawingObject* object = NewDrawingObject();
    if (!object) {
        return nullptr;
    }
    object->kind = kind;
    object->penColor = DefaultTextStyle.textColor;
    object->backgroundColor = DefaultTextStyle.background;
    TextArea& t = object->area.text;
    FontEntry entry;
    t.fontIndex = ReadFontEntry(Fonts, DefaultTextStyle.position, entry) ? entry.index : 0;
    t.pointSize = DefaultTextStyle.pointSize;
    SetTextStyle(*object, DefaultTextStyle.style);
    if (DefaultTextStyle.height != 0) {
        t.charHeight = DefaultTextStyle.height;
        t.charWidth = DefaultTextStyle.width;
    }
    // Only the top-left corner of `rect` is used; the origin and centre are read after
    // SetTextObjectText, when the rectangle has its size.
    object->rect = {rect.left, rect.top, rect.left, rect.top};
    CanvasDC base(0);
    if (!SetTextObjectText(*object, text, kind == KIND_TEXT, base, CanvasDrawSettings())) {
        FreeDrawingObject(object);
        return nullptr;
    }
    object->originX = object->rect.left;
    object->originY = object->rect.top;
    // Half the size, measured from the object's own corner and not from the page: a rectangle from
    // 100 to 340 gives 120.
    object->centerX = s16((object->rect.right - object->rect.left) / 2);
    object->centerY = s16((object->rect.bottom - object->rect.top) / 2);
    return object;
}

BOOL NewTextObject(const std::string& text, const RECT& rect) {
    DrawingObject* object =
        MakeTextObject(text, rect, TextToolCurrent() ? KIND_TEXT : KIND_TEXT_BLOCK);
    if (!object) {
        return FALSE;
    }
    ObjectListAppend(Wnd->objects, object);
    SetModified();
    InvalidateLogicalRect(Canvas(), object->rect);
    UndoData made;
    made.object = object;
    RecordUndo(UNDO_NEW_OBJECT, made);
    return TRUE;
}

BOOL ReplaceTextObjectText(DrawingObject& object, const std::string& text) {
    // Kept because the new text can change the rectangle: without repainting the old area, the
    // rest of a longer text would stay on the screen.
    const RECT before = object.rect;
    CanvasDC view(ViewIndex);
    if (!SetTextObjectText(object, text, TextToolCurrent(), view, CanvasDrawSettings())) {
        return FALSE;
    }
    SetModified();
    InvalidateLogicalRect(Canvas(), before);
    InvalidateLogicalRect(Canvas(), object.rect);
    return TRUE;
}

BOOL KRV_EDITTEXT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            const std::string text = BufferText();
            HWND field = GetDlgItem(dialog, IDC_EDIT_TEXT);
            // The field takes what can be kept: never less than the text it shows.
            const int limit = std::max<int>(EDIT_TEXT_LIMIT, int(WithLineFeeds(text).size()));
            SendMessage(field, EM_LIMITTEXT, WPARAM(limit), 0);
            SetWindowText(field, WithLineFeeds(text).c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                const std::string text = FieldText(GetDlgItem(dialog, IDC_EDIT_TEXT));
                // An empty field leaves the buffer alone. When the store fails the dialog stays
                // open, so what was typed in the field is not lost.
                if (text.empty()) {
                    EndDialog(dialog, 2);
                } else if (StoreBufferText(text)) {
                    EndDialog(dialog, 1);
                }
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
