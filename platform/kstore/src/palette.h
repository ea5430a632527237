// The object palette window of a document (see KceDocument::ShowObjectPalette).
#pragma once

#include <kstore/kstore.h>

#include <memory>
#include <string>

namespace kstore {

class ObjectPalette {
  public:
    // Cells of the palette, in client pixels.
    static constexpr int kCellWidth = 64;
    static constexpr int kCellHeight = 56;
    static constexpr int kColumns = 4;
    static constexpr int kIconSize = 32;

    // A palette of the document's tables whose choices go to `target`: the document itself,
    // or for a browse palette the document the program edits.
    ObjectPalette(KceDocument& document, KceDocument& target, std::string caption);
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
    bool IsChosen(const KceTable& table) const;
    // The target's table chosen, or null when none could be.
    KceTable* Choose(KceTable* table);
    // Dragging a chosen table out of the palette onto the target's canvas.
    void DragTo(POINT point);
    void Drop(POINT point);
    void EndDrag();
    // The canvas's client point under a point of the palette's client area, when the canvas
    // is the window there and the point lies in its client area.
    bool CanvasPoint(POINT point, POINT* onCanvas) const;

    enum class Drag : BYTE { None, Pressed, Dragging };

    KceDocument& document_;
    KceDocument& target_;
    std::string caption_;
    HWND window_{};
    std::unique_ptr<ChangeListener> listener_;
    Drag drag_ = Drag::None;
    POINT pressPoint_{};
};

// A palette over the tables of a document file, read into a document and records of its own
// that live as long as the palette.
class BrowsePalette {
  public:
    explicit BrowsePalette(KceDocument& target);
    ~BrowsePalette();
    BrowsePalette(const BrowsePalette&) = delete;
    BrowsePalette& operator=(const BrowsePalette&) = delete;

    // Reads the file (KCE_OPEN_* results); on success the palette is made and shown.
    int Open(const char* fileName);
    HWND GetWindow() const { return palette_ ? palette_->GetWindow() : HWND{}; }

  private:
    KceDocument& target_;
    KceTable* firstTable_ = nullptr;
    KceTable* currentTable_ = nullptr;
    ObjectList objects_;
    DimensionRecord dimensions_;
    RulerGridSettings rulers_;
    ViewHistory history_;
    WORD historyIndex_ = 0;
    FontTable fonts_;
    std::unique_ptr<KceDocument> document_;
    std::unique_ptr<ObjectPalette> palette_;
};

}  // namespace kstore
