/*
 * Reads numbers or simple fractions typed into dialog fields and steps them from scroll bars.
 * Parsing gives a state along with the value, and stepping goes through the same reading, so text
 * refused with a message is left in the field unchanged.
 */
#include "app/fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/messages.h"

namespace {

constexpr int FIELD_TEXT_LIMIT = 19;

// The checks run in order and the first failure decides. Any letter is refused, so 1e5 does not
// count as a number; 3/4 gives 0.75, while 5/ has an empty denominator that reads as 0.
NumericField ParseField(const std::string& text) {
    const auto letters = std::count_if(text.begin(), text.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
    });
    if (letters > 0) {
        return {0, FIELD_LETTER};
    }
    const auto slashes = std::count(text.begin(), text.end(), '/');
    if (slashes >= 2) {
        return {0, FIELD_SLASHES};
    }
    if (std::count(text.begin(), text.end(), '.') >= 2) {
        return {0, FIELD_DOTS};
    }
    if (slashes == 1) {
        const std::size_t slash = text.find('/');
        const double numerator = std::atof(text.substr(0, slash).c_str());
        const double denominator = std::atof(text.substr(slash + 1).c_str());
        if (denominator == 0) {
            return {numerator, FIELD_ZERO_DENOMINATOR};
        }
        return {numerator / denominator, FIELD_OK};
    }
    return {std::atof(text.c_str()), FIELD_OK};
}

}  // namespace

NumericField ReadNumericField(HWND dialog, int item) {
    char text[FIELD_TEXT_LIMIT + 1] = {};
    GetDlgItemText(dialog, item, text, sizeof text);
    const NumericField field = ParseField(text);
    // The test depends on the numeric order of the states, so a new state must be placed with that
    // in mind.
    if (field.state >= FIELD_LETTER) {
        ShowMessage(dialog, MSG_INVALID_VALUE);
    }
    return field;
}

NumericField SpinNumericField(HWND dialog, int code, HWND scrollBar, int fieldItem, int scrollItem,
                              double minimum, double maximum, double step, int decimals) {
    const auto scroll = static_cast<WPARAM>(code);
    const bool up = scroll == SB_LINEUP || scroll == SB_PAGEUP;
    const bool down = scroll == SB_LINEDOWN || scroll == SB_PAGEDOWN;
    if ((!up && !down) || !scrollBar || GetDlgItem(dialog, scrollItem) != scrollBar) {
        return {0, FIELD_UNCHANGED};
    }
    NumericField field = ReadNumericField(dialog, fieldItem);
    if (field.state >= FIELD_LETTER) {
        return field;
    }
    // With limits 0 and 10, 3/4 stepped up by 0.25 at two decimals is shown as 1.00. The returned
    // value is not rounded to the decimals shown.
    field.value = std::min(std::max(field.value + (up ? step : -step), minimum), maximum);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, field.value);
    SetDlgItemText(dialog, fieldItem, text);
    return field;
}

int ScrollBarItem(HWND dialog, LPARAM lParam, std::initializer_list<int> items) {
    const WORD bar = HIWORD(static_cast<DWORD>(lParam));
    for (int item : items) {
        HWND control = GetDlgItem(dialog, item);
        // The message carries just 16 bits of the handle, so the control's handle is cut to a WORD
        // before comparing.
        if (control && static_cast<WORD>(control.value) == bar) {
            return item;
        }
    }
    return 0;
}
