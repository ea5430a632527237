// Menus as data, shared by the menu functions, the menu bar and the pop-up tracking.
#pragma once

#include "user/state.h"

namespace win16::user {

struct MenuItem {
    UINT flags = 0;  // MF_ state and kind bits
    UINT id = 0;
    HMENU popup;
    std::string text;
    RECT rect{};  // where the bar or pop-up last laid it out, relative to the menu's origin
};

struct Menu {
    HMENU handle;
    bool isPopup = false;
    std::vector<MenuItem> items;
};

Menu* M(HMENU menu);
// The menu holding the item and the item's place in it; MF_BYCOMMAND searches pop-ups too.
std::pair<Menu*, int> LocateItem(HMENU menu, UINT item, UINT flags);
// The menu that a window's system box opens (made on first use).
HMENU SystemMenuOf(Window& w);

}  // namespace win16::user
