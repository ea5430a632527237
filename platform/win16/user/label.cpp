// Text of captions, menus and icons in the system font, through GDI's DrawText (which
// underlines the character after '&').
#include "user/draw.h"

#include <string>

namespace win16::user {

namespace {

// A DC that only measures: it draws nowhere.
HDC MeasuringDC() {
    // Built on the first call and kept for the rest of the run. The system font is selected once
    // here, so measured sizes fit the text that DrawLabel draws in the same font.
    static HDC dc = [] {
        HRGN nothing = CreateRectRgn(0, 0, 0, 0);
        HDC d = gdi::CreateScreenDC(POINT{}, nothing);
        DeleteObject(nothing);
        SelectObject(d, GetStockObject(SYSTEM_FONT));
        return d;
    }();
    return dc;
}

}  // namespace

int LabelHeight() {
    TEXTMETRIC tm{};
    GetTextMetrics(MeasuringDC(), &tm);
    return tm.tmHeight;
}

int LabelWidth(std::string_view text) {
    std::string s(text);
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT makes DrawText fit r to the text instead of drawing, so the empty start
    // rectangle is enough. A '&' prefix adds no width.
    DrawText(MeasuringDC(), s.c_str(), static_cast<int>(s.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return r.right - r.left;
}

void DrawLabel(HDC dc, const RECT& r, std::string_view text, COLORREF color, int align) {
    if (text.empty())
        return;
    std::string s(text);
    RECT box = r;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, color);
    // kPlainText is a flag carried alongside the alignment, so it is masked off before comparing;
    // an unlisted value falls back to left.
    const int place = align & ~kPlainText;
    UINT format = DT_SINGLELINE | DT_VCENTER |
                  (place == kAlignCenter  ? DT_CENTER
                   : place == kAlignRight ? DT_RIGHT
                                          : DT_LEFT) |
                  ((align & kPlainText) ? DT_NOPREFIX : 0);
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &box, format);
    // The caller's DC gets back its colour, mode and font.
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

}  // namespace win16::user
