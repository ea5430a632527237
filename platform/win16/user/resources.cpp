// Menus and accelerator tables from a module's resources.
#include "user/menu.h"

namespace win16::user {

namespace {

// Fills a menu from decoded items, calling itself for each popup. On failure the menu keeps what
// was appended so far, and the caller that created it has to destroy it.
bool AddItems(HMENU menu, const std::vector<MenuTemplateItem>& items) {
    constexpr WORD kKept = MenuTemplateItem::kGrayed | MenuTemplateItem::kDisabled |
                           MenuTemplateItem::kChecked | MenuTemplateItem::kMenuBarBreak |
                           MenuTemplateItem::kMenuBreak | MenuTemplateItem::kHelp;
    for (const MenuTemplateItem& item : items) {
        // Only these state and layout bits pass from the template to AppendMenu; the item's kind
        // is added below as MF_POPUP or MF_STRING.
        UINT flags = item.options & kKept;
        if (item.IsSeparator()) {
            if (!AppendMenu(menu, MF_SEPARATOR, 0, nullptr))
                return false;
        } else if (item.IsPopup()) {
            HMENU popup = CreatePopupMenu();
            // A popup is filled before it is attached, so a failure inside it leaves nothing half
            // built in the outer menu.
            if (!popup || !AddItems(popup, item.items) ||
                !AppendMenu(menu, flags | MF_POPUP, PopupItem(popup), item.text.c_str())) {
                // The popup is not attached yet, so destroying the outer menu would not reach it.
                DestroyMenu(popup);
                return false;
            }
        } else if (!AppendMenu(menu, flags | MF_STRING, item.id, item.text.c_str())) {
            return false;
        }
    }
    return true;
}

}  // namespace

HMENU LoadClassMenu(const WindowClass& cls) {
    if (cls.menuName.empty())
        return HMENU();
    return LoadMenu(cls.instance, cls.menuName.c_str());
}

}  // namespace win16::user

using namespace win16::user;
using win16::AcceleratorEntry;
using win16::MenuTemplateItem;

HMENU LoadMenuIndirect(const void* menuTemplate, std::size_t size) {
    if (!menuTemplate)
        return HMENU();
    std::vector<MenuTemplateItem> items;
    // Decoding the whole template first means that a malformed one fails before a menu is created.
    if (!win16::DecodeMenuTemplate({static_cast<const BYTE*>(menuTemplate), size}, items))
        return HMENU();
    HMENU menu = CreateMenu();
    if (!menu || !AddItems(menu, items)) {
        DestroyMenu(menu);
        return HMENU();
    }
    return menu;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    // The lock lasts until this function returns, so the bytes stay available while
    // LoadMenuIndirect decodes them.
    win16::LockedResource res(instance, name, RT_MENU);
    if (!res)
        return HMENU();
    return LoadMenuIndirect(res.bytes().data(), res.bytes().size());
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    win16::LockedResource res(instance, name, RT_ACCELERATOR);
    if (!res)
        return HACCEL();
    std::vector<AcceleratorEntry> entries;
    if (!win16::DecodeAcceleratorTable(res.bytes(), entries))
        return HACCEL();
    std::vector<ACCEL> table;
    // The decoded entries are copied one by one because CreateAcceleratorTable takes an array of
    // ACCEL.
    for (const AcceleratorEntry& e : entries)
        table.push_back(ACCEL{e.flags, e.key, e.id});
    return CreateAcceleratorTable(table.data(), static_cast<int>(table.size()));
}
