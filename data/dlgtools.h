// Small helpers the data tools' dialogs share: fonts, list boxes and texts of controls.
#pragma once

#include <windows.h>

#include <string>

// Gives the control the system's fixed-pitch font.
void UseFixedFont(HWND dialog, int id);
// The control's text, at most `limit` characters.
std::string ControlText(HWND dialog, int id, int limit);
// The text of a list box entry; empty for an entry that is not there.
std::string ListEntry(HWND dialog, int id, int index);
int ListSelection(HWND dialog, int id);
// The scroll bar among the dialog's item that a scroll message came from (its lParam), or null.
HWND ScrollBarOfMessage(HWND dialog, LPARAM lParam, int id);
// Enables or disables an item.
void EnableItem(HWND dialog, int id, bool enabled);
// The text padded with blanks or cut to `width` characters.
std::string Padded(std::string_view text, std::size_t width);
