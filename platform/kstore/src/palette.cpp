// The object palette: one cell per table of the document with the table's icon and name.
#include "palette.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "internal.h"

namespace kstore {

namespace {

constexpr char kClassName[] = "KceObjectPalette";
constexpr char kCaption[] = "Object Palette";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
constexpr UINT kOpenIconEditor = WM_USER + 3;  // to the frame window, lParam the table
constexpr int kDragThreshold = 4;  // pixels from the press, across or down, that make a drag
constexpr ChangeMask kTableChanges = CHANGE_TABLE | CHANGE_DOCUMENT | CHANGE_SELECTION |
                                     CHANGE_ADDED | CHANGE_CHANGED | CHANGE_DELETED | CHANGE_OTHER;

// A mouse message's point; outside the window (while it has the capture) it may be negative.
POINT PointOf(LPARAM lParam) {
    return POINT{std::int16_t(LOWORD(lParam)), std::int16_t(HIWORD(lParam))};
}

RECT Rect(int left, int top, int right, int bottom) {
    return RECT{std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
}

void FillWith(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameWith(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Draws a table's icon into the square; false when it has none that can be drawn.
bool DrawIcon(HDC dc, HGLOBAL icon, const RECT& square) {
    DibInfo info;
    if (!icon || !DibGetInfo(icon, &info) || info.width <= 0 || info.height == 0) {
        return false;
    }
    BlockLock lock(icon);
    if (!lock) {
        return false;
    }
    const LONG height = info.height < 0 ? -info.height : info.height;
    StretchDIBits(dc, square.left, square.top, square.right - square.left,
                  square.bottom - square.top, 0, 0, int(info.width), int(height),
                  DibBits(lock.data(), info), reinterpret_cast<const BITMAPINFO*>(lock.data()),
                  DIB_RGB_COLORS, SRCCOPY);
    return true;
}

}  // namespace

ObjectPalette::ObjectPalette(KceDocument& document, KceDocument& target, std::string caption)
    : document_(document), target_(target), caption_(std::move(caption)) {}

ObjectPalette::~ObjectPalette() {
    if (window_) {
        SetWindowPointer(window_, 0, nullptr);
        DestroyWindow(window_);
    }
}

bool ObjectPalette::Show() {
    if (!window_ && !Create()) {
        return false;
    }
    FitToTables();
    ShowWindow(window_, SW_SHOWNA);
    return true;
}

void ObjectPalette::Hide() {
    if (window_) {
        ShowWindow(window_, SW_HIDE);
    }
}

bool ObjectPalette::IsShown() const {
    return window_ && IsWindowVisible(window_);
}

bool ObjectPalette::Create() {
    WNDCLASS existing;
    if (!GetClassInfo(HINSTANCE{}, kClassName, &existing)) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &ObjectPalette::Procedure;
        wc.cbWndExtra = 8;
        wc.hbrBackground = HBRUSH(DWORD{COLOR_BTNFACE + 1});
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        wc.lpszClassName = kClassName;
        if (!RegisterClass(&wc)) {
            return false;
        }
    }
    const HWND owner = target_.GetFrameWindow();
    int x = 0, y = 0;
    if (owner) {
        RECT frame;
        GetWindowRect(owner, &frame);
        x = std::max(0, frame.right - kColumns * kCellWidth - 24);
        y = frame.top + 48;
    }
    window_ = CreateWindow(kClassName, caption_.c_str(), kStyle, x, y, kColumns * kCellWidth,
                           kCellHeight, owner, HMENU{}, HINSTANCE{}, this);
    if (!window_) {
        return false;
    }
    // The target's changes: its tables for its own palette, its choice for a browse palette.
    listener_ = std::make_unique<ChangeListener>(target_.GetNotifier(), &ObjectPalette::OnChange,
                                                 kTableChanges, this);
    return true;
}

void ObjectPalette::FitToTables() {
    const int tables = int(document_.GetTableList().GetLength());
    const int rows = std::max(1, (tables + kColumns - 1) / kColumns);
    RECT rect = Rect(0, 0, kColumns * kCellWidth, rows * kCellHeight);
    AdjustWindowRect(&rect, kStyle, FALSE);
    RECT now;
    GetWindowRect(window_, &now);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (now.right - now.left != width || now.bottom - now.top != height) {
        SetWindowPos(window_, HWND{}, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ObjectPalette::OnChange(const KcgChangeIds&, void* context, void*) {
    auto* self = static_cast<ObjectPalette*>(context);
    if (self->window_) {
        self->FitToTables();
        InvalidateRect(self->window_, nullptr, TRUE);
    }
}

LRESULT ObjectPalette::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowPointer(hwnd, 0, create->lpCreateParams);
    }
    auto* self = static_cast<ObjectPalette*>(GetWindowPointer(hwnd, 0));
    if (!self) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT ObjectPalette::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window_, &ps);
            Paint(dc);
            EndPaint(window_, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (KceTable* table = TableAt(LOWORD(lParam), HIWORD(lParam))) {
                if (Choose(table)) {
                    // The chosen table may be dragged onto the canvas from here.
                    drag_ = Drag::Pressed;
                    pressPoint_ = PointOf(lParam);
                    SetCapture(window_);
                }
            }
            return 0;
        case WM_MOUSEMOVE:
            if (drag_ != Drag::None) {
                DragTo(PointOf(lParam));
            }
            return 0;
        case WM_LBUTTONUP:
            if (drag_ != Drag::None) {
                Drop(PointOf(lParam));
            }
            return 0;
        case WM_RBUTTONDOWN:  // the other button, or another window taking the mouse, cancels
        case WM_CANCELMODE:
            EndDrag();
            return 0;
        case WM_LBUTTONDBLCLK:
            if (KceTable* table = TableAt(LOWORD(lParam), HIWORD(lParam))) {
                const HWND frame = target_.GetFrameWindow();
                if (frame && &target_ == &document_) {
                    SendMessage(frame, kOpenIconEditor, 0, reinterpret_cast<LPARAM>(table));
                }
            }
            return 0;
        case WM_CLOSE:  // closing only hides: the program shows it again through its menu
            Hide();
            return 0;
        case WM_DESTROY:
            EndDrag();
            listener_.reset();
            window_ = HWND{};
            return 0;
        default:
            return DefWindowProc(window_, message, wParam, lParam);
    }
}

void ObjectPalette::Paint(HDC dc) const {
    const bool tableMode = target_.GetSelection()->kind == SELECTION_TABLE;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int index = 0;
    for (const KceTable* t = document_.GetFirstTable(); t; t = t->next, ++index) {
        const int left = (index % kColumns) * kCellWidth;
        const int top = (index / kColumns) * kCellHeight;
        const RECT cell = Rect(left, top, left + kCellWidth, top + kCellHeight);
        const bool chosen = IsChosen(*t);
        if (chosen) {
            FillWith(dc, cell, GetSysColor(tableMode ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        }
        const int iconLeft = left + (kCellWidth - kIconSize) / 2;
        const RECT square = Rect(iconLeft, top + 4, iconLeft + kIconSize, top + 4 + kIconSize);
        if (!DrawIcon(dc, t->icon, square)) {
            FillWith(dc, square, GetSysColor(COLOR_WINDOW));
            FrameWith(dc, square, GetSysColor(COLOR_WINDOWFRAME));
        }
        RECT label =
            Rect(left + 2, top + 4 + kIconSize + 2, left + kCellWidth - 2, top + kCellHeight - 1);
        SetTextColor(dc, GetSysColor(chosen && tableMode ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        DrawText(dc, t->name, int(strnlen(t->name, sizeof t->name)), &label,
                 DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

KceTable* ObjectPalette::TableAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= kColumns * kCellWidth) {
        return nullptr;
    }
    int index = (y / kCellHeight) * kColumns + x / kCellWidth;
    KceTable* t = document_.GetFirstTable();
    for (; t && index > 0; --index) {
        t = t->next;
    }
    return t;
}

// The target's current table, or in a browse palette the table of its name.
bool ObjectPalette::IsChosen(const KceTable& table) const {
    const KceTable* current = target_.GetCurrentTable();
    if (&target_ == &document_) {
        return &table == current;
    }
    return current && KceNamesEqual(current->name, table.name);
}

// Table mode: the table becomes the current table and is selected, so that the next press on
// the canvas, or a drop there, places a copy of its template symbol. A browse palette's table
// is the target's table of that name, or else a copy of its definition entered in the target.
KceTable* ObjectPalette::Choose(KceTable* table) {
    KceTable* chosen = table;
    if (&target_ != &document_) {
        chosen = target_.FindTable(table->name);
        if (!chosen) {
            chosen = static_cast<KceTable*>(table->Copy());
            if (!chosen) {
                return nullptr;
            }
            target_.AddTable(chosen, 1);
            target_.TableAdded(chosen);
        }
    }
    target_.SetCurrentTable(chosen);
    target_.SelectTable(chosen);
    InvalidateRect(window_, nullptr, TRUE);
    return chosen;
}

// The drag begins once the pointer is a few pixels from the press; over the canvas the cursor
// becomes the cross of a drop point.
void ObjectPalette::DragTo(POINT point) {
    if (drag_ == Drag::Pressed) {
        if (std::abs(point.x - pressPoint_.x) < kDragThreshold &&
            std::abs(point.y - pressPoint_.y) < kDragThreshold) {
            return;
        }
        drag_ = Drag::Dragging;
    }
    POINT onCanvas;
    SetCursor(LoadCursor(HINSTANCE{}, CanvasPoint(point, &onCanvas) ? IDC_CROSS : IDC_ARROW));
}

// A drop on the canvas hands the point to the canvas, which places the current table's template
// there; anywhere else, or a press that never became a drag, leaves only the table chosen.
void ObjectPalette::Drop(POINT point) {
    const bool dragged = drag_ == Drag::Dragging;
    EndDrag();
    POINT onCanvas;
    if (dragged && CanvasPoint(point, &onCanvas)) {
        SendMessage(target_.GetCanvasWindow(), KCE_TABLE_DROPPED, 0,
                    MAKELPARAM(WORD(onCanvas.x), WORD(onCanvas.y)));
    }
}

void ObjectPalette::EndDrag() {
    if (drag_ == Drag::None) {
        return;
    }
    const bool dragged = drag_ == Drag::Dragging;
    drag_ = Drag::None;
    if (GetCapture() == window_) {
        ReleaseCapture();
    }
    if (dragged) {
        SetCursor(LoadCursor(HINSTANCE{}, IDC_ARROW));
    }
}

bool ObjectPalette::CanvasPoint(POINT point, POINT* onCanvas) const {
    const HWND canvas = target_.GetCanvasWindow();
    if (!canvas || !IsWindowVisible(canvas)) {
        return false;
    }
    POINT screen = point;
    ClientToScreen(window_, &screen);
    const HWND under = WindowFromPoint(screen);
    if (under != canvas && !IsChild(canvas, under)) {
        return false;
    }
    POINT client = screen;
    ScreenToClient(canvas, &client);
    RECT area;
    GetClientRect(canvas, &area);
    if (!PtInRect(&area, client)) {
        return false;  // its border or scroll bars
    }
    *onCanvas = client;
    return true;
}

BrowsePalette::BrowsePalette(KceDocument& target)
    : target_(target),
      document_(std::make_unique<KceDocument>(&firstTable_, &currentTable_, &objects_, &dimensions_,
                                              &rulers_)) {
    document_->SetViewHistory(&history_, &historyIndex_);
    document_->SetFontTable(&fonts_);
}

// The palette first, then what the file gave: the objects (which may point at records), the
// tables with their records, the font table; the document last.
BrowsePalette::~BrowsePalette() {
    palette_.reset();
    document_->GetSelection()->Clear();
    DisposeObjectList(objects_);
    while (KceTable* t = firstTable_) {
        firstTable_ = t->next;
        FreeTable(t);
    }
    FreeBlock(fonts_.entries);
    document_.reset();
}

int BrowsePalette::Open(const char* fileName) {
    const int result = document_->Open(fileName);
    if (result != KCE_OPEN_OK) {
        return result;
    }
    palette_ = std::make_unique<ObjectPalette>(*document_, target_,
                                               std::string(kCaption) + " - " + fileName);
    return palette_->Show() ? KCE_OPEN_OK : KCE_OPEN_FAILED;
}

}  // namespace kstore

Boolean KceDocument::ShowObjectPalette() {
    if (!palette_) {
        palette_ = std::make_unique<kstore::ObjectPalette>(*this, *this, "Object Palette");
    }
    return palette_->Show() ? 1 : 0;
}

void KceDocument::HideObjectPalette() {
    if (palette_) {
        palette_->Hide();
    }
}

Boolean KceDocument::IsObjectPaletteShown() const {
    return palette_ && palette_->IsShown() ? 1 : 0;
}

HWND KceDocument::GetObjectPaletteWindow() const {
    return palette_ ? palette_->GetWindow() : HWND{};
}

Boolean KceDocument::OpenBrowsePalette(const char* fileName) {
    if (!fileName || !*fileName) {
        return 0;
    }
    auto browse = std::make_unique<kstore::BrowsePalette>(*this);
    if (browse->Open(fileName) != KCE_OPEN_OK) {
        return 0;  // the last browse palette stays
    }
    browse_ = std::move(browse);
    return 1;
}

HWND KceDocument::GetBrowsePaletteWindow() const {
    return browse_ ? browse_->GetWindow() : HWND{};
}

Boolean OpenBrowsePalette(const char* fileName, KceDocument* document) {
    return document ? document->OpenBrowsePalette(fileName) : 0;
}
