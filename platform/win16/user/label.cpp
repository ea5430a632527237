// Text of captions, menus and icons in the system font.
#include "user/draw.h"

namespace win16::user {

namespace {

std::string Plain(std::string_view text, int& underline) {
    std::string out;
    underline = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && underline < 0)
                underline = static_cast<int>(out.size());
        }
        out += text[i];
    }
    return out;
}

}  // namespace

int LabelHeight() {
    return 16;
}

int LabelWidth(std::string_view text) {
    int underline;
    return static_cast<int>(Plain(text, underline).size()) * 7;
}

void DrawLabel(HDC, const RECT&, std::string_view, COLORREF, int) {}

}  // namespace win16::user
