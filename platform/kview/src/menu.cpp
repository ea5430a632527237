// Menus of an owner view, loaded from the module's resources or built item by item.
#include <kview/view.h>

namespace {
const char kMenuName[] = "Menu";
}

Menu::Menu(HINSTANCE instance) noexcept : View(instance) {}

Menu::~Menu() {
    // The menu bar that a window still shows goes with that window; the rest are ours.
    HMENU shown = IsWindow(activeWindow_) ? GetMenu(activeWindow_) : HMENU();
    for (auto& [id, menu] : menus_)
        if (menu != shown && !held_.contains(id) && IsMenu(menu))
            DestroyMenu(menu);
}

DWORD Menu::GetVersion() const {
    return 1;
}
const char* Menu::GetType() {
    return kMenuName;
}
const char* Menu::GetDynamicType() const {
    return GetType();
}
Boolean Menu::IsA(const char* type) const {
    return type == GetType() || View::IsA(type);
}

HMENU Menu::GetMenuHandle(short menuId) const {
    auto found = menus_.find(menuId);
    return found == menus_.end() ? HMENU() : found->second;
}

// Drops menu `menuId` before it is replaced, destroying it when nothing else holds it.
void Menu::Forget(short menuId) {
    HMENU old = GetMenuHandle(menuId);
    if (old && old != active_ && !held_.contains(menuId))
        DestroyMenu(old);
    held_.erase(menuId);
    menus_.erase(menuId);
}

Boolean Menu::Load(short menuId, const char* name) {
    HMENU menu = LoadMenu(GetInstance(), name);
    if (!menu)
        return 0;
    Forget(menuId);
    menus_[menuId] = menu;
    return 1;
}

Boolean Menu::CreatePopup(short menuId) {
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    Forget(menuId);
    menus_[menuId] = menu;
    return 1;
}

Boolean Menu::AppendItem(short menuId, UINT flags, short item, const char* text) {
    HMENU menu = GetMenuHandle(menuId);
    if (!menu)
        return 0;
    UINT newItem = static_cast<UINT>(item);
    if (flags & MF_POPUP) {
        HMENU popup = GetMenuHandle(item);
        if (!popup)
            return 0;
        newItem = PopupItem(popup);
        held_.insert(item);  // it now belongs to the menu that holds it
    }
    return AppendMenu(menu, flags, newItem, text) ? 1 : 0;
}

// A window that gets its first menu bar grows by the bar's height, so that a dialog laid out
// for its template keeps every control in view below the bar.
void Menu::KeepClientHeight(HWND window, const RECT& before) {
    RECT after{};
    GetClientRect(window, &after);
    const int lost = (before.bottom - before.top) - (after.bottom - after.top);
    if (lost <= 0 || IsZoomed(window) || (GetWindowLong(window, GWL_STYLE) & WS_CHILD))
        return;
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, HWND(), 0, 0, frame.right - frame.left, frame.bottom - frame.top + lost,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Boolean Menu::Activate(short menuId) {
    HMENU menu = GetMenuHandle(menuId);
    View* owner = GetOwner();
    if (!menu || !owner || !owner->GetHandle())
        return 0;
    HWND window = owner->GetHandle();
    const bool hadMenu = GetMenu(window) != HMENU();
    RECT before{};
    GetClientRect(window, &before);
    if (!SetMenu(window, menu))
        return 0;
    if (!hadMenu)
        KeepClientHeight(window, before);
    active_ = menu;
    activeWindow_ = owner->GetHandle();
    return 1;
}

Boolean Menu::EnableItem(short menuId, short item) {
    HMENU menu = GetMenuHandle(menuId);
    return menu && EnableMenuItem(menu, static_cast<UINT>(item), MF_BYCOMMAND | MF_ENABLED) != -1;
}

Boolean Menu::DisableItem(short menuId, short item) {
    HMENU menu = GetMenuHandle(menuId);
    return menu && EnableMenuItem(menu, static_cast<UINT>(item), MF_BYCOMMAND | MF_GRAYED) != -1;
}

Boolean Menu::SetItemText(short menuId, short item, UINT flags, const char* text) {
    HMENU menu = GetMenuHandle(menuId);
    if (!menu || !text)
        return 0;
    UINT state = GetMenuState(menu, static_cast<UINT>(item), MF_BYCOMMAND);
    if (state == 0xFFFF)
        return 0;
    // Keep the item's greyed and checked state with its new text.
    return ModifyMenu(menu, static_cast<UINT>(item),
                      MF_BYCOMMAND | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | flags,
                      static_cast<UINT>(item), text)
               ? 1
               : 0;
}

Boolean Menu::Redraw() {
    View* owner = GetOwner();
    if (!owner || !owner->GetHandle())
        return 0;
    DrawMenuBar(owner->GetHandle());
    return 1;
}
