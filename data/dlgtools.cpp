/*
 * Wraps window messages to dialog controls so that callers get C++ strings, indexes and handles
 * back.
 */
#include "data/dlgtools.h"

#include <vector>

void UseFixedFont(HWND dialog, int id) {
    SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT).value), 0);
}

std::string ControlText(HWND dialog, int id, int limit) {
    std::vector<char> text(std::size_t(limit) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), limit + 1);
    return std::string(text.data());
}

std::string ListEntry(HWND dialog, int id, int index) {
    // LB_GETTEXTLEN gives LB_ERR, which is negative, for an index outside the list; the text then
    // comes back empty and no buffer is sized from it.
    const LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, WPARAM(index), 0);
    if (index < 0 || length < 0) {
        return {};
    }
    std::vector<char> text(std::size_t(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
    return std::string(text.data());
}

int ListSelection(HWND dialog, int id) {
    return int(SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0));
}

HWND ScrollBarOfMessage(HWND dialog, LPARAM lParam, int id) {
    HWND bar = GetDlgItem(dialog, id);
    // The high word of lParam has room for only the low 16 bits of the handle, so just those are
    // compared.
    return bar && WORD(bar.value) == HIWORD(DWORD(lParam)) ? bar : HWND{};
}

void EnableItem(HWND dialog, int id, bool enabled) {
    EnableWindow(GetDlgItem(dialog, id), enabled ? TRUE : FALSE);
}

std::string Padded(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}
