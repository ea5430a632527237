// Menus as data: creating, changing and reading menus and their items.
#include "user/menu.h"

#include <algorithm>
#include <cstring>

namespace win16::user {

namespace {

// The table owns the menus. Each sits behind its own pointer, so a Menu* stays good while other
// menus come and go, until its own entry is erased.
struct MenuTable {
    std::unordered_map<DWORD, std::unique_ptr<Menu>> menus;
    DWORD next = 0x80;
};

MenuTable& Menus() {
    static MenuTable table;
    return table;
}

// Menu handles fit 16 bits: a pop-up travels as an item id and in WM_MENUSELECT's lParam.
HMENU NewMenu(bool popup) {
    MenuTable& t = Menus();
    // There are more tries than possible handles, so a full circle is made before giving up with a
    // null handle.
    for (int tries = 0; tries < 0x10000; ++tries) {
        DWORD v = t.next++;
        // Handles run from 0x80 to 0xFFFE and then start over. 0xFFFF is left out because
        // GetMenuItemID and GetMenuState return it for "no item".
        if (t.next >= 0xFFFF)
            t.next = 0x80;
        if (t.menus.count(v))
            continue;
        auto m = std::make_unique<Menu>();
        m->handle = HMENU(v);
        m->isPopup = popup;
        t.menus[v] = std::move(m);
        return HMENU(v);
    }
    return HMENU();
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE;
constexpr UINT kKindBits = MF_POPUP | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;

// Fills in an item without touching any menu, so a caller that gets false has changed none of its
// items.
bool MakeItem(UINT flags, UINT newItem, LPCSTR text, MenuItem& item) {
    item = MenuItem{};
    item.flags = flags & (kStateBits | kKindBits | MF_BITMAP | MF_OWNERDRAW);
    // An item starts unlit; the highlight is set later by HiliteMenuItem or by menu tracking.
    item.flags &= ~MF_HILITE;
    if (flags & MF_SEPARATOR) {
        // A separator drops its id, text and other flags, whatever the caller passed.
        item.flags = MF_SEPARATOR;
        return true;
    }
    if (flags & MF_POPUP) {
        item.popup = HMENU(DWORD{newItem});
        if (!M(item.popup))
            return false;
        M(item.popup)->isPopup = true;
    } else {
        item.id = newItem;
    }
    // With MF_BITMAP or MF_OWNERDRAW the pointer argument is not a string, so it must not be read
    // as one.
    if (text && !(flags & (MF_BITMAP | MF_OWNERDRAW)))
        item.text = text;
    return true;
}

// Searches the pop-ups depth first. A menu counts as containing itself, so AppendMenu refuses to
// hang a menu inside itself as well as inside one of its descendants.
bool Contains(HMENU tree, HMENU wanted) {
    Menu* m = M(tree);
    if (!m)
        return false;
    if (tree == wanted)
        return true;
    for (const MenuItem& i : m->items)
        if (i.popup && Contains(i.popup, wanted))
            return true;
    return false;
}

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
    auto [m, index] = LocateItem(menu, position, flags);
    if (!m)
        return FALSE;
    // Read before the erase, which destroys the item. Without destroyPopup the pop-up stays in the
    // table and its handle remains usable by the caller.
    HMENU popup = m->items[static_cast<std::size_t>(index)].popup;
    m->items.erase(m->items.begin() + index);
    if (destroyPopup && popup)
        DestroyMenuTree(popup);
    return TRUE;
}

// Replaces just the bits in the mask and returns their old values. With an item at MF_CHECKED |
// MF_GRAYED and a call that enables it, the result is MF_GRAYED and MF_CHECKED stays. 0xFFFF means
// no such item.
UINT SetState(HMENU menu, UINT item, UINT flags, UINT bits) {
    auto [m, index] = LocateItem(menu, item, flags);
    if (!m)
        return 0xFFFF;
    MenuItem& i = m->items[static_cast<std::size_t>(index)];
    UINT old = i.flags & bits;
    i.flags = (i.flags & ~bits) | (flags & bits);
    return old;
}

void AddSystemItems(HMENU sys, const Window& w) {
    auto grayIf = [](bool off) { return off ? MF_GRAYED : MF_ENABLED; };
    bool thick = (w.style & WS_THICKFRAME) != 0;
    AppendMenu(sys, MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
    AppendMenu(sys, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(sys, MF_STRING | grayIf(!thick), SC_SIZE, "&Size");
    AppendMenu(sys, MF_STRING | grayIf(!(w.style & WS_MINIMIZEBOX)), SC_MINIMIZE, "Mi&nimize");
    AppendMenu(sys, MF_STRING | grayIf(!(w.style & WS_MAXIMIZEBOX)), SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
    // The close item gets its state here from the window class; SystemMenuOf does not set it
    // again.
    AppendMenu(sys, MF_STRING | grayIf(w.cls->style & CS_NOCLOSE), SC_CLOSE, "&Close\tAlt+F4");
}

}  // namespace

// Gives null for a null, unknown or destroyed handle, which is how the functions here test a
// handle. The pointer dies with the menu, so look it up again after sending a message.
Menu* M(HMENU menu) {
    auto& t = Menus().menus;
    auto it = t.find(menu.value);
    return it == t.end() ? nullptr : it->second.get();
}

std::pair<Menu*, int> LocateItem(HMENU menu, UINT item, UINT flags) {
    Menu* m = M(menu);
    if (!m)
        return {nullptr, -1};
    // A position counts in this menu alone. A negative one turns into a huge unsigned value and
    // fails the range test.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return {nullptr, -1};
        return {m, static_cast<int>(item)};
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // Separators have id 0, so without this a search for command 0 could stop at one.
        if (it.flags & MF_SEPARATOR)
            continue;
        if (!it.popup && it.id == item)
            return {m, static_cast<int>(i)};
    }
    // The menu's own commands were tried first, so they win over the same id in a pop-up. A pop-up
    // item answers to its handle value. The menu returned may be a nested one, and the index
    // belongs to that menu.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!it.popup)
            continue;
        if (it.popup.value == item)
            return {m, static_cast<int>(i)};
        auto found = LocateItem(it.popup, item, flags);
        if (found.first)
            return found;
    }
    return {nullptr, -1};
}

void DestroyMenuTree(HMENU menu) {
    Menu* m = M(menu);
    if (!m)
        return;
    std::vector<HMENU> popups;
    for (const MenuItem& i : m->items)
        if (i.popup)
            popups.push_back(i.popup);
    // Erasing frees the Menu and its items, hence the list of handles taken beforehand. Because
    // the entry goes before the recursion, a pop-up reached twice is simply not found the second
    // time.
    Menus().menus.erase(menu.value);
    for (HMENU p : popups)
        DestroyMenuTree(p);
}

// Every Menu* becomes invalid, and numbering restarts, so a handle kept from before may come to
// name a different menu.
void ResetMenus() {
    Menus().menus.clear();
    Menus().next = 0x80;
}

HMENU SystemMenuOf(Window& w) {
    // A handle whose menu has been destroyed is replaced by a fresh standard menu; otherwise items
    // added by the program are kept.
    if (!w.sysMenu || !M(w.sysMenu)) {
        w.sysMenu = CreatePopupMenu();
        AddSystemItems(w.sysMenu, w);
    }
    // The items follow the window's state each time the menu opens.
    bool iconic = (w.style & WS_MINIMIZE) != 0;
    bool thick = (w.style & WS_THICKFRAME) != 0;
    // Changes enabled state and nothing else. For a zoomed window with a thick frame and both
    // boxes, Restore and Minimize are on while Move, Size and Maximize are gray.
    auto set = [&](UINT id, bool on) {
        EnableMenuItem(w.sysMenu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, iconic || w.zoomed);
    set(SC_MOVE, !w.zoomed);
    set(SC_SIZE, thick && !iconic && !w.zoomed);
    set(SC_MINIMIZE, (w.style & WS_MINIMIZEBOX) && !iconic);
    set(SC_MAXIMIZE, (w.style & WS_MAXIMIZEBOX) && !w.zoomed);
    return w.sysMenu;
}

}  // namespace win16::user

using namespace win16::user;

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
    if (!M(menu))
        return FALSE;
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return M(menu) != nullptr;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT newItem, LPCSTR text) {
    Menu* m = M(menu);
    MenuItem item;
    if (!m || !MakeItem(flags, newItem, text, item))
        return FALSE;
    // Refused because the menu would become part of its own tree, and the recursive walks rely on
    // trees.
    if (item.popup && Contains(item.popup, menu))
        return FALSE;
    m->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR text) {
    Menu* m = M(menu);
    if (!m)
        return FALSE;
    MenuItem item;
    if (!MakeItem(flags, newItem, text, item))
        return FALSE;
    if (item.popup && Contains(item.popup, menu))
        return FALSE;
    // LocateItem rejects an index past the end, so appending is handled here; position 0xFFFF
    // therefore adds at the end.
    if ((flags & MF_BYPOSITION) && position >= m->items.size()) {
        m->items.push_back(std::move(item));
        return TRUE;
    }
    // By command, the item found may lie in a pop-up, and the new one goes in front of it there.
    auto [at, index] = LocateItem(menu, position, flags);
    if (!at)
        return FALSE;
    at->items.insert(at->items.begin() + index, std::move(item));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newItem, LPCSTR text) {
    auto [m, index] = LocateItem(menu, position, flags);
    if (!m)
        return FALSE;
    MenuItem item;
    if (!MakeItem(flags, newItem, text, item))
        return FALSE;
    // The new item is ready by now, so a failure above leaves the old one as it was. A replaced
    // pop-up is destroyed, unless the new item carries the same handle.
    MenuItem& old = m->items[static_cast<std::size_t>(index)];
    if (old.popup && old.popup != item.popup)
        DestroyMenuTree(old.popup);
    old = std::move(item);
    return TRUE;
}

BOOL ChangeMenu(HMENU menu, UINT item, LPCSTR text, UINT newItem, UINT flags) {
    constexpr UINT kVerbs = MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE;
    // The verbs must be stripped: in windows.h MF_APPEND has the same value as MF_OWNERDRAW, and
    // MakeItem would drop the text. With no verb set, the call inserts.
    UINT rest = flags & ~kVerbs;
    if (flags & MF_APPEND)
        return AppendMenu(menu, rest, newItem, text);
    if (flags & MF_DELETE)
        return DeleteMenu(menu, item, rest);
    if (flags & MF_REMOVE)
        return RemoveMenu(menu, item, rest);
    if (flags & MF_CHANGE)
        return ModifyMenu(menu, item, rest, newItem, text);
    return InsertMenu(menu, item, rest, newItem, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, false);
}

HMENU GetMenu(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : HMENU();
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = W(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !M(menu)))
        return FALSE;
    // The previous menu is not destroyed; it remains the caller's. A null handle takes the bar
    // away.
    w->menu = menu;
    // Nothing moves or resizes, but SWP_FRAMECHANGED has the frame worked out again, since the bar
    // takes room from the client area.
    SetWindowPos(hwnd, HWND(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return HMENU();
    return m->items[static_cast<std::size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0xFFFF;
    const MenuItem& i = m->items[static_cast<std::size_t>(position)];
    if (i.popup)
        return 0xFFFF;
    return i.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    auto [m, index] = LocateItem(menu, item, flags);
    if (!m)
        return 0;
    const std::string& text = m->items[static_cast<std::size_t>(index)].text;
    if (!buffer || size <= 0)
        return static_cast<int>(text.size());
    // One byte is kept for the ending zero. "&Open" into a buffer of 4 gives "&Op" and returns 3;
    // without a buffer the full length is returned.
    int n = std::min<int>(size - 1, static_cast<int>(text.size()));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    auto [m, index] = LocateItem(menu, item, flags);
    if (!m)
        return 0xFFFF;
    const MenuItem& i = m->items[static_cast<std::size_t>(index)];
    UINT state = i.flags & (kStateBits | kKindBits);
    if (i.popup) {
        int count = GetMenuItemCount(i.popup);
        // A pop-up reports its item count in the high byte and its flags in the low byte: a gray
        // pop-up with three items gives 0x311.
        state = static_cast<UINT>((count << 8) | (state & 0xFF));
    }
    return state;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    UINT old = SetState(menu, item, enable, MF_GRAYED | MF_DISABLED);
    // Zero is a valid answer, meaning the item was enabled before; a missing item gives -1.
    return old == 0xFFFF ? -1 : static_cast<BOOL>(old);
}

BOOL CheckMenuItem(HMENU menu, UINT item, UINT check) {
    UINT old = SetState(menu, item, check, MF_CHECKED);
    return old == 0xFFFF ? -1 : static_cast<BOOL>(old);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
    if (SetState(menu, item, hilite, MF_HILITE) == 0xFFFF)
        return FALSE;
    DrawMenuBar(hwnd);
    return TRUE;
}

void DrawMenuBar(HWND hwnd) {
    Window* w = W(hwnd);
    // Nothing is drawn here; the frame is just marked for a later repaint.
    if (w && !(w->style & WS_CHILD) && w->menu)
        w->frameDirty = true;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = W(hwnd);
    if (!w || !(w->style & WS_SYSMENU))
        return HMENU();
    if (revert) {
        if (w->sysMenu)
            DestroyMenuTree(w->sysMenu);
        // The handle must be cleared because numbers are reused and it could later name another
        // menu. SystemMenuOf builds a new standard menu at the next use.
        w->sysMenu = HMENU();
        return HMENU();
    }
    return SystemMenuOf(*w);
}
