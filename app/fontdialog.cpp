/*
 * Builds the table of fonts the output device offers and runs the modeless dialog that edits a
 * text style against it. A style names its face by position in Fonts, and the face list box is
 * filled in table order, so a list index serves as a table position. The dialog procedure loads a
 * style into the shared working copy and passes commands to FontDialogCommand, which refills the
 * sizes when the face changes and reads the chosen size on OK. The result then goes to an open
 * condition, to the selected texts or to the default style. RefreshFontTable moves stored
 * positions to a newly enumerated table.
 */
#include "app/fontdialog.h"

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/frame.h"
#include "app/messages.h"
#include "app/shell.h"
#include "app/textedit.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/basedon.h"
#include "draw/attributes.h"
#include "draw/fontuse.h"
#include "draw/geometry.h"
#include "draw/printer.h"
#include "draw/text.h"
#include "resources/korva_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT FONT_DIALOG_REFRESH = WM_USER + 1;
constexpr WORD UNDO_FONT = 8;
constexpr int kMessageInvalidValue = 23;  // "Invalid Value."
// Item i of a scalable face's size list stands for (i + 1) * 2 points. SelectSize and TakeSize
// convert by this rule, so it must agree with the loop in EnumFontsForView that fills the list.
constexpr int SCALABLE_SIZE_STEP = 2;
constexpr int SCALABLE_SIZE_LAST = 142;

// The dialog's working style and its Stay Up choice, while it is open.
TextStyle working;
// CloseFontDialog leaves this value alone, so the next opening starts with the last choice.
bool stayUp = false;

bool IsRaster(BYTE fontType) {
    return (fontType & RASTER_FONTTYPE) != 0;
}

void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? 1 : 0);
}

HWND Item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

int CurrentItem(HWND dialog, int id) {
    const LRESULT item = SendMessage(Item(dialog, id), LB_GETCURSEL, 0, 0);
    return item == LB_ERR ? -1 : int(item);
}

// Returns 0 for a negative item, for a text too long for the buffer, and for an item the list
// rejects, because the buffer starts zeroed. TakeSize treats 0 as no size.
int ItemNumber(HWND dialog, int id, int item) {
    char text[16] = {};
    if (item < 0 || SendMessage(Item(dialog, id), LB_GETTEXTLEN, WPARAM(item), 0) >= 15) {
        return 0;
    }
    SendMessage(Item(dialog, id), LB_GETTEXT, WPARAM(item), LPARAM(text));
    return std::atoi(text);
}

// The face at the style's position, false when there is none.
bool FaceAt(const TextStyle& style, FontEntry& entry) {
    return ReadFontEntry(Fonts, style.position, entry) != 0;
}

// The sizes of the chosen face go into the size list; the style's size is selected again.
void FillSizes(HWND dialog, TextStyle& style) {
    const int item = CurrentItem(dialog, IDC_FONT_FACES);
    style.position = BYTE(item < 0 ? 0 : item);
    HWND sizes = Item(dialog, IDC_FONT_SIZES);
    // Redrawing stays off while the list is emptied and filled, since a scalable face adds 71
    // strings one by one.
    SendMessage(sizes, WM_SETREDRAW, FALSE, 0);
    SendMessage(sizes, LB_RESETCONTENT, 0, 0);
    FontEntry entry;
    if (FaceAt(style, entry)) {
        if (!entry.extraFace) {
            FontEnumBlock block;
            block.listBox = sizes;
            // With a list box in the block and a scalable face, EnumFontsForView appends the fixed
            // sizes itself after the enumeration.
            EnumFontsForView(dialog, ENUMADDSIZES, entry.logFont.lfFaceName, 2, LPARAM(&block));
        } else {
            // The device lacks an extra face, so its sizes come from the list kept with the table
            // entry. Those entries are numbered from 1.
            const HGLOBAL list = FontSizeList(Fonts, style.position);
            for (int k = 1; k <= SizeListCount(list); ++k) {
                FontSize size;
                if (ReadSizeEntry(list, k, size)) {
                    char text[8];
                    std::snprintf(text, sizeof text, "%d", size.pointSize);
                    SendMessage(sizes, LB_ADDSTRING, 0, LPARAM(text));
                }
            }
        }
    }
    SendMessage(sizes, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(sizes, nullptr, TRUE);
    FontDialogCommand(dialog, IDC_FONT_SIZES, FONT_SIZE_RESELECT, style);
}

// Raster and extra faces list just the sizes they have, so the size is looked up by its text. A
// scalable face has evenly spaced sizes, so the item is computed. Whatever fails to match ends on
// the first item.
void SelectSize(HWND dialog, const TextStyle& style) {
    HWND sizes = Item(dialog, IDC_FONT_SIZES);
    FontEntry entry;
    const bool raster = FaceAt(style, entry) && (IsRaster(entry.fontType) || entry.extraFace);
    if (raster) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", style.pointSize);
        if (SendMessage(sizes, LB_SELECTSTRING, WPARAM(-1), LPARAM(text)) == LB_ERR) {
            SendMessage(sizes, LB_SETCURSEL, 0, 0);
        }
    } else {
        // 12 points give 12 / 2 - 1 = item 5, and 13 rounds down to the same item. 0 points give
        // -1, which clears the selection, and the check below then takes item 0.
        SendMessage(sizes, LB_SETCURSEL, WPARAM(style.pointSize / SCALABLE_SIZE_STEP - 1), 0);
    }
    if (CurrentItem(dialog, IDC_FONT_SIZES) < 0) {
        SendMessage(sizes, LB_SETCURSEL, 0, 0);
    }
}

// OK: the size chosen gives the style its point size, character height and width.
bool TakeSize(HWND dialog, TextStyle& style) {
    FontEntry entry;
    if (!FaceAt(style, entry)) {
        return false;
    }
    FontEnumBlock block;
    if (!entry.extraFace) {
        // Mapping 1 reports the fonts in the units of the base view, the ones the style's height
        // and width are kept in.
        EnumFontsForView(dialog, ENUMSIZES, entry.logFont.lfFaceName, 1, LPARAM(&block));
    }
    style.fontType = entry.fontType;
    int item = CurrentItem(dialog, IDC_FONT_SIZES);
    if (item < 0) {
        item = 0;
    }
    const int number = ItemNumber(dialog, IDC_FONT_SIZES, item);
    if (entry.extraFace) {
        FontSize size;
        // List items count from 0 and size entries from 1, hence item + 1.
        if (number <= 0 || !ReadSizeEntry(FontSizeList(Fonts, style.position), item + 1, size)) {
            return false;
        }
        style.pointSize = BYTE(number);
        style.height = size.height;
        style.width = size.width;
    } else if (IsRaster(entry.fontType)) {
        // The item also indexes the enumerated fonts, so the size list and this enumeration have
        // to run in the same order. An item past the last enumerated font is refused.
        if (number <= 0 || item >= block.count) {
            return false;
        }
        style.pointSize = BYTE(number);
        style.height = block.fonts[item].lfHeight;
        style.width = block.fonts[item].lfWidth;
    } else {
        // Measured once at the size enumeration gave: the rest in proportion.
        FontEnumBlock measure;
        // This block gets no list box, so the call measures without adding sizes to the dialog.
        EnumFontsForView(dialog, ENUMADDSIZES, entry.logFont.lfFaceName, 2, LPARAM(&measure));
        const int points = (item + 1) * SCALABLE_SIZE_STEP;
        if (block.count == 0 || measure.pointSize == 0) {
            return false;
        }
        style.pointSize = BYTE(points);
        // If the enumerated font is 200 units high at 10 points, 12 points become 12 * 200 / 10 =
        // 240 units. Multiplying before dividing, and in long, keeps the precision.
        style.height = std::int16_t(long(points) * block.fonts[0].lfHeight / measure.pointSize);
        style.width = std::int16_t(long(points) * block.fonts[0].lfWidth / measure.pointSize);
    }
    return style.pointSize != 0;
}

void CloseFontDialog(HWND dialog) {
    // The dialog is modeless, so it is destroyed rather than ended. The flag and the handle are
    // cleared together because ShowFontPalette tests both.
    DestroyWindow(dialog);
    windowFlags &= WORD(~WINDOW_FONT_PALETTE);
    working = TextStyle{};
    if (Wnd) {
        Wnd->fontPalette = HWND{};
    }
}

// OK with a selection: the style goes to its texts, which are shown again.
void ApplyToSelection() {
    SelectionList* selection = GetSelection();
    if (!selection || selection->GetLength() == 0 || selection->kind == SELECTION_TABLE ||
        selection->kind == SELECTION_NO_OBJECTS) {
        // The dialog does not edit colours, so the default style keeps its own and takes
        // everything else from the working style.
        const COLORREF text = DefaultTextStyle.textColor;
        const COLORREF background = DefaultTextStyle.background;
        DefaultTextStyle = working;
        DefaultTextStyle.textColor = text;
        DefaultTextStyle.background = background;
        return;
    }
    // The undo record is made before the attribute changes the texts.
    RecordUndo(UNDO_FONT);
    HideSelectionHandles();
    RECT changed = selection->rect;
    AttributeValue value;
    value.textStyle = &working;
    RECT applied = changed;
    if (ApplyAttributeToSelection(applied, ATTR_FONT, value)) {
        SetModified();
    }
    // A new font can make a text larger or smaller, so the repaint covers the old selection, the
    // area reported by the change and the newly computed selection.
    UnionRectSkipEmpty(changed, changed, applied);
    const RECT now = selection->ComputeRect();
    UnionRectSkipEmpty(changed, changed, now);
    InvalidateLogicalRect(Wnd->canvasWindow, changed);
}

// The point size of a font given in the base view's units, as the screen shows it: new text
// then carries the size the Font dialog lists for its face.
BYTE PointSizeOf(HWND window, const LOGFONT& font) {
    HDC dc = GetDC(window);
    if (!dc) {
        return 0;
    }
    ApplyViewToDC(dc, 0);
    BYTE points = 0;
    if (HFONT made = CreateFontIndirect(&font)) {
        HGDIOBJ old = SelectObject(dc, made);
        TEXTMETRIC metrics;
        GetTextMetrics(dc, &metrics);
        // A font must be out of the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(made);
        // Internal leading is not part of a font's point size, so it is taken off the cell height
        // before converting to pixels.
        const int pixels =
            LogicalToDeviceLength(dc, metrics.tmHeight - metrics.tmInternalLeading, 1);
        const int perInch = GetDeviceCaps(dc, LOGPIXELSY);
        if (perInch > 0) {
            // Adding half of perInch rounds to the nearest point: 17 pixels at 96 per inch give
            // (1224 + 48) / 96 = 13. The clamp keeps the result within a BYTE.
            points = BYTE(std::clamp((pixels * 72 + perInch / 2) / perInch, 0, 255));
        }
    }
    ReleaseDC(window, dc);
    return points;
}

}  // namespace

BOOL EnumFontsForView(HWND window, FONTENUMPROC callback, LPCSTR face, int mapping, LPARAM data) {
    if (callback == ENUMPROC) {
        if (auto* table = reinterpret_cast<FontTable*>(data)) {
            *table = FontTable{};  // the caller keeps the old blocks
        }
    }
    // The chosen printer's faces, else the screen's.
    HDC printer = printerChosen ? CreatePrinterIC() : HDC{};
    HDC dc = printer ? printer : GetDC(window);
    if (!dc) {
        return 1;
    }
    if (mapping == 1 || mapping == -1) {
        ApplyViewToDC(dc, 0);
        // Shrinking the window extents to 96/300 makes one logical unit cover 3.125 times as many
        // printer pixels in each direction.
        if (printer) {
            ScaleWindowExt(dc, 96, 300, 96, 300);
        }
    } else if (mapping == 2) {
        SetMapMode(dc, MM_ANISOTROPIC);
        // 1440 logical units span one inch of the device, so 12 points measure 240 units whatever
        // the resolution.
        SetWindowExt(dc, 1440, 1440);
        SetViewportExt(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    }
    EnumFonts(dc, face, callback, data);
    // A printer context was created here and must be deleted, while a window's context is borrowed
    // and must be released.
    if (printer) {
        DeleteDC(printer);
    } else {
        ReleaseDC(window, dc);
    }
    if (mapping == -1 && callback == ENUMSIZES) {
        const auto* block = reinterpret_cast<const FontEnumBlock*>(data);
        if (block && block->count > 0) {
            DefaultTextStyle.height = block->fonts[0].lfHeight;
            DefaultTextStyle.width = block->fonts[0].lfWidth;
            DefaultTextStyle.pointSize = PointSizeOf(window, block->fonts[0]);
        }
    }
    if (callback == ENUMADDSIZES) {
        const auto* block = reinterpret_cast<const FontEnumBlock*>(data);
        if (block && block->listBox && !IsRaster(block->fontType)) {
            for (int points = SCALABLE_SIZE_STEP; points <= SCALABLE_SIZE_LAST;
                 points += SCALABLE_SIZE_STEP) {
                char text[8];
                std::snprintf(text, sizeof text, "%d", points);
                SendMessage(block->listBox, LB_ADDSTRING, 0, LPARAM(text));
            }
        }
    }
    return 1;
}

void RefreshFontTable() {
    // The copy keeps the old blocks reachable, because the enumeration empties Fonts before
    // filling it.
    FontTable old = Fonts;
    EnumFontsForView(Wnd ? Wnd->frameWindow : HWND{}, ENUMPROC, nullptr, 0, LPARAM(&Fonts));
    if (old.entries) {
        // Marks are set afresh from the table records and the drawing's objects, so that just the
        // faces still in use are carried over if the device lacks them.
        ClearFontUsedMarks(old);
        MarkTableFontsUsed(old, App ? App->firstTable : nullptr, false);
        MarkFontsUsed(old, Wnd->objects, false);
        for (int i = 0; i < old.count; ++i) {
            FontEntry entry;
            int position = 0;
            if (ReadFontEntry(old, i, entry) && entry.used &&
                !FindFontByFace(Fonts, entry.logFont.lfFaceName, position)) {
                AddFontEntry(Fonts, entry.logFont, 1, entry.fontType, false, 0);
            }
        }
        // Remapping reads the old table to learn which face a stored position meant, and needs the
        // missing faces already added to the new one. The old table is therefore freed last.
        RemapTableFonts(Fonts, App ? App->firstTable : nullptr, old);
        RemapListFonts(Fonts, Wnd->objects, old, false);
    }
    FreeFontTable(old);
}

void FontDialogInit(HWND dialog, TextStyle& style) {
    Check(dialog, IDC_FONT_BOLD, style.style & TEXT_BOLD);
    Check(dialog, IDC_FONT_ITALIC, style.style & TEXT_ITALIC);
    Check(dialog, IDC_FONT_UNDERLINE, style.style & TEXT_UNDERLINE);
    Check(dialog, IDC_FONT_STRIKEOUT, style.style & TEXT_STRIKEOUT);
    const bool opaque = (style.style & TEXT_OPAQUE) != 0;
    Check(dialog, IDC_FONT_OPAQUE, opaque);
    Check(dialog, IDC_FONT_TRANSPARENT, !opaque);
    HWND faces = Item(dialog, IDC_FONT_FACES);
    for (int i = 0; i < Fonts.count; ++i) {
        FontEntry entry;
        if (ReadFontEntry(Fonts, i, entry)) {
            SendMessage(faces, LB_ADDSTRING, 0, LPARAM(entry.logFont.lfFaceName));
        }
    }
    SendMessage(faces, LB_SETCURSEL, style.position, 0);
    const BYTE size = style.pointSize;
    // Setting a list selection from code sends no notification, so the face change is issued by
    // hand to fill the size list.
    FontDialogCommand(dialog, IDC_FONT_FACES, LBN_SELCHANGE, style);
    style.pointSize = size;
    SelectSize(dialog, style);
}

bool FontDialogCommand(HWND dialog, int control, int notification, TextStyle& style) {
    // The style bit is the state that counts; the check box is redrawn from it after each flip.
    auto toggle = [&](BYTE bit) {
        style.style ^= bit;
        Check(dialog, control, style.style & bit);
    };
    switch (control) {
        case IDC_FONT_BOLD:
            toggle(TEXT_BOLD);
            break;
        case IDC_FONT_ITALIC:
            toggle(TEXT_ITALIC);
            break;
        case IDC_FONT_UNDERLINE:
            toggle(TEXT_UNDERLINE);
            break;
        case IDC_FONT_STRIKEOUT:
            toggle(TEXT_STRIKEOUT);
            break;
        case IDC_FONT_OPAQUE:
        case IDC_FONT_TRANSPARENT: {
            const bool opaque = control == IDC_FONT_OPAQUE;
            style.style = BYTE(opaque ? style.style | TEXT_OPAQUE : style.style & ~TEXT_OPAQUE);
            Check(dialog, IDC_FONT_OPAQUE, opaque);
            Check(dialog, IDC_FONT_TRANSPARENT, !opaque);
            break;
        }
        case IDC_FONT_FACES:
            if (notification == LBN_SELCHANGE) {
                FillSizes(dialog, style);
            }
            break;
        case IDC_FONT_SIZES:
            if (notification == FONT_SIZE_RESELECT) {
                SelectSize(dialog, style);
            }
            break;
        case IDOK:
            if (!TakeSize(dialog, style)) {
                ShowMessage(dialog, kMessageInvalidValue);
                return false;
            }
            break;
        default:
            break;
    }
    return true;
}

BOOL KRV_FONT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            windowFlags |= WINDOW_FONT_PALETTE;
            working = TextStyle{};
            SendMessage(dialog, FONT_DIALOG_REFRESH, 0, 0);
            return TRUE;
        case FONT_DIALOG_REFRESH:
            working = BasedOnWindow() ? BasedOnTextStyle() : DefaultTextStyle;
            // FontDialogInit appends the faces, so a reload into an open dialog would list them
            // twice without this.
            SendMessage(Item(dialog, IDC_FONT_FACES), LB_RESETCONTENT, 0, 0);
            FontDialogInit(dialog, working);
            Check(dialog, IDC_FONT_STAY_UP, stayUp);
            return TRUE;
        case WM_COMMAND: {
            const int control = int(LOWORD(wParam));
            // The notification code arrives in the high word of lParam, as in 16-bit Windows.
            const int notification = int(HIWORD(DWORD(lParam)));
            if (control == IDC_FONT_STAY_UP) {
                stayUp = !stayUp;
                Check(dialog, IDC_FONT_STAY_UP, stayUp);
                return TRUE;
            }
            if (control == IDCANCEL) {
                CloseFontDialog(dialog);
                return TRUE;
            }
            // A refused OK leaves the dialog open, so that another size can be chosen.
            if (!FontDialogCommand(dialog, control, notification, working)) {
                return TRUE;
            }
            if (control == IDOK) {
                // While the Based On dialog is open its condition takes the font.
                if (!SetConditionFont(working)) {
                    ApplyToSelection();
                }
                if (!stayUp) {
                    CloseFontDialog(dialog);
                }
            }
            return TRUE;
        }
        case WM_CLOSE:
            CloseFontDialog(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

void ShowFontPalette(HWND frame) {
    if ((windowFlags & WINDOW_FONT_PALETTE) && Wnd->fontPalette) {
        SetFocus(Wnd->fontPalette);
        return;
    }
    // A failed creation stores a null handle, so the next call tries again instead of focusing a
    // window that does not exist.
    Wnd->fontPalette = CreateDialog(App->instance, "FONTDIALOG", frame, KRV_FONT_DLGPROC);
    if (Wnd->fontPalette) {
        ShowWindow(Wnd->fontPalette, SW_SHOW);
    }
}
