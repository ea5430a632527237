// What the standard controls and the dialog manager share: per-window state, notifications,
// colours from the parent, fonts and redraw control.
#pragma once

#include "user/draw.h"

#include <win16/user_controls.h>
#include <win16/user_dialog.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace win16::user {

// The state of each window of one control class, made at WM_NCCREATE and dropped at
// WM_NCDESTROY.
template <class T>
class ControlStore {
  public:
    T* Get(HWND h) {
        auto it = map_.find(h.value);
        return it == map_.end() ? nullptr : it->second.get();
    }
    T& Make(HWND h) {
        auto& slot = map_[h.value];
        slot = std::make_unique<T>();
        return *slot;
    }
    void Drop(HWND h) { map_.erase(h.value); }

  private:
    std::unordered_map<DWORD, std::unique_ptr<T>> map_;
};

// What every control keeps: its font (null for the system font) and whether it repaints.
struct ControlBase {
    HFONT font;
    bool redraw = true;
};

// WM_SETFONT, WM_GETFONT, WM_SETREDRAW and WM_ENABLE, the same for every control; true when the
// message was one of them.
bool HandleCommonMessage(HWND hwnd, ControlBase& base, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result);
// Repaints the control unless WM_SETREDRAW turned repainting off.
void Refresh(HWND hwnd, const ControlBase& base);

// WM_COMMAND to the parent: wParam the control's id, lParam MAKELPARAM(control, code).
void NotifyParent(HWND control, WORD code);
// Asks the parent for the colours of `dc` (WM_CTLCOLOR); without an answer, sets the window
// text and background colours and returns the window brush.
HBRUSH ControlColors(HWND control, HDC dc, WORD kind);
// Selects the control's font into `dc` and returns what was selected before.
HGDIOBJ SelectControlFont(HDC dc, HFONT font);
// The font's cell height and average character width.
SIZE FontCellSize(HFONT font);
// Width in pixels of `text` in the font of `dc`.
int TextWidth(HDC dc, std::string_view text);

inline std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

// A window's text (through WM_GETTEXT).
std::string WindowTextOf(HWND hwnd);

// Where a WM_VSCROLL code moves the first line shown: from `top`, a page of `page` lines, the
// thumb at `pos`, the last first line `last`; nothing for a code that does not scroll.
std::optional<int> ScrolledTop(WPARAM code, int top, int page, int pos, int last);

// The window procedures, registered at start-up.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);

// The dialog manager: a push button that takes or loses the focus tells its dialog, which moves
// the default-button look accordingly.
void DialogButtonFocus(HWND button, bool gained);
bool IsDialog(HWND hwnd);
// Fills a list box with the entries of a DOS pattern (LB_DIR); the count added, or LB_ERR.
LRESULT ListDirectory(HWND listBox, UINT attributes, std::string_view pattern, UINT addMessage);

}  // namespace win16::user
