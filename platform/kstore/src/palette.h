// The object palette window of a document (see KceDocument::ShowObjectPalette).
#pragma once

#include <kstore/kstore.h>

#include <memory>

namespace kstore {

class ObjectPalette {
  public:
    // Cells of the palette, in client pixels.
    static constexpr int kCellWidth = 64;
    static constexpr int kCellHeight = 56;
    static constexpr int kColumns = 4;
    static constexpr int kIconSize = 32;

    explicit ObjectPalette(KceDocument& document);
    ~ObjectPalette();
    ObjectPalette(const ObjectPalette&) = delete;
    ObjectPalette& operator=(const ObjectPalette&) = delete;

    // Shows the window (making it the first time); false when it could not be made.
    bool Show();
    void Hide();
    bool IsShown() const;
    HWND GetWindow() const { return window_; }

  private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void OnChange(const KcgChangeIds& change, void* context, void* second);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool Create();
    // Sizes the window to hold a cell for every table (at least one row).
    void FitToTables();
    void Paint(HDC dc) const;
    KceTable* TableAt(int x, int y) const;
    void Choose(KceTable* table);

    KceDocument& document_;
    HWND window_{};
    std::unique_ptr<ChangeListener> listener_;
};

}  // namespace kstore
