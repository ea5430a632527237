// Dialog templates built in memory, as korva_rc writes them, and a fixture that resets the
// dialog scripts of the testing API as well as the desktop.
#pragma once

#include "fixture.h"

#include <win16/testing_dialogs.h>

#include <string>
#include <vector>

namespace win16::test {

// Predefined control classes by their one-byte codes.
inline constexpr BYTE kButton = 0x80;
inline constexpr BYTE kEdit = 0x81;
inline constexpr BYTE kStatic = 0x82;
inline constexpr BYTE kListBox = 0x83;
inline constexpr BYTE kScrollBar = 0x84;
inline constexpr BYTE kComboBox = 0x85;

struct ItemSpec {
    int x, y, cx, cy;
    WORD id;
    DWORD style;
    BYTE cls;
    std::string text;
};

class TemplateBytes {
  public:
    TemplateBytes(DWORD style, int x, int y, int cx, int cy, const std::string& caption,
                  const std::vector<ItemSpec>& items, WORD pointSize = 0,
                  const std::string& face = "") {
        Dword(style | (pointSize ? 0x40u : 0u));
        bytes_.push_back(static_cast<BYTE>(items.size()));
        Word(x), Word(y), Word(cx), Word(cy);
        bytes_.push_back(0);  // no menu
        bytes_.push_back(0);  // the dialog class
        Str(caption);
        if (pointSize) {
            Word(pointSize);
            Str(face);
        }
        for (const ItemSpec& it : items) {
            Word(it.x), Word(it.y), Word(it.cx), Word(it.cy), Word(it.id);
            Dword(it.style | WS_CHILD | WS_VISIBLE);  // as korva_rc gives controls
            bytes_.push_back(it.cls);
            Str(it.text);
            bytes_.push_back(0);  // no creation data
        }
    }
    const std::vector<BYTE>& bytes() const { return bytes_; }
    // A global block holding the template, for the indirect forms.
    HGLOBAL Global() const {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes_.size()));
        auto* p = static_cast<BYTE*>(GlobalLock(g));
        std::copy(bytes_.begin(), bytes_.end(), p);
        GlobalUnlock(g);
        return g;
    }

  private:
    void Word(int v) {
        bytes_.push_back(static_cast<BYTE>(v & 0xFF));
        bytes_.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    }
    void Dword(DWORD v) {
        Word(static_cast<int>(v & 0xFFFF));
        Word(static_cast<int>(v >> 16));
    }
    void Str(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
};

class DialogTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        win16::testing::ResetDialogScripts();
    }
    void TearDown() override {
        win16::testing::ResetDialogScripts();
        UserTest::TearDown();
    }
    // The WM_COMMAND notifications (id, code) a recording window got.
    std::vector<std::pair<int, WORD>> Commands(HWND hwnd = HWND()) const {
        std::vector<std::pair<int, WORD>> out;
        for (const Logged& l : Rec().log)
            if (l.message == WM_COMMAND && (!hwnd || l.hwnd == hwnd))
                out.emplace_back(static_cast<int>(l.wParam), HIWORD(static_cast<DWORD>(l.lParam)));
        return out;
    }
    std::string Text(HWND h) const {
        char buffer[1024] = {};
        GetWindowText(h, buffer, sizeof buffer);
        return buffer;
    }
};

}  // namespace win16::test
