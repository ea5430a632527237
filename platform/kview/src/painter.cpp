// Shapes, the painter and region arithmetic.
#include <kview/painter.h>

#include <algorithm>

// Right and bottom lie outside the region, so equal or crossed edges enclose nothing, and null
// counts as empty.
Boolean RegionIsEmpty(const KRVS_Region* region) {
    return !region || region->right <= region->left || region->bottom <= region->top;
}

// Both inputs must be non-null; a null out answers 0 before they are read.
Boolean RegionIntersect(const KRVS_Region* a, const KRVS_Region* b, KRVS_Region* out) {
    if (!out)
        return 0;
    // Spans 0..10 and 5..20 meet in 5..10. Spans 0..5 and 8..12 give left 8 and right 5, crossed
    // edges that the test below takes as empty.
    KRVS_Region meet{std::max(a->left, b->left), std::max(a->top, b->top),
                     std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (RegionIsEmpty(&meet)) {
        *out = KRVS_Region{};
        return 0;
    }
    *out = meet;
    return 1;
}

// Yields the bounding box of both, gaps included: 0..2 and 8..10 give 0..10. An empty input is
// left out, since its zero corners would otherwise stretch the box to the origin.
void RegionUnion(const KRVS_Region* a, const KRVS_Region* b, KRVS_Region* out) {
    if (RegionIsEmpty(a)) {
        *out = RegionIsEmpty(b) ? KRVS_Region{} : *b;
        return;
    }
    if (RegionIsEmpty(b)) {
        *out = *a;
        return;
    }
    *out = KRVS_Region{std::min(a->left, b->left), std::min(a->top, b->top),
                       std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
}

Boolean RegionContains(const KRVS_Region* region, const KRVS_Point* point) {
    return region && point && point->x >= region->left && point->x < region->right &&
           point->y >= region->top && point->y < region->bottom;
}

void RectShape::Set(short x, short y, short width, short height) {
    area_ = KRVS_PointSize{x, y, width, height};
}

void RectShape::SetPen(int style, int width, COLORREF color) {
    penStyle_ = style;
    penWidth_ = width;
    penColor_ = color;
}

// The old pen and brush go back into the context before ours are deleted, because GDI objects must
// not be deleted while selected. A negative fill colour means outline without filling.
void RectShape::Draw(HDC dc) const {
    HPEN pen = CreatePen(penStyle_, penWidth_, penColor_);
    HBRUSH brush = fill_.GetColor() < 0 ? HBRUSH(GetStockObject(NULL_BRUSH))
                                        : CreateSolidBrush(static_cast<COLORREF>(fill_.GetColor()));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, area_.x, area_.y, area_.x + area_.width, area_.y + area_.height);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    // The stock NULL_BRUSH belongs to the system, so the brush is deleted just when it was created
    // here.
    if (fill_.GetColor() >= 0)
        DeleteObject(brush);
}

void RegionShape::SetCorners(short left, short top, short right, short bottom, short mode) {
    region_ = KRVS_Region{left, top, right, bottom};
    mode_ = mode;
}

void RegionShape::SetRegion(const KRVS_Region* region, short mode) {
    region_ = region ? *region : KRVS_Region{};
    mode_ = mode;
}

// Mode 1 inverts the pixels, so drawing the same region twice restores them; other modes paint
// white.
void RegionShape::Draw(HDC dc) const {
    if (RegionIsEmpty(&region_))
        return;
    RECT r{region_.left, region_.top, region_.right, region_.bottom};
    if (mode_ == 1)
        InvertRect(dc, &r);
    else
        FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
}

Painter::~Painter() {
    End();
}

Boolean Painter::Begin(View* view) {
    End();
    if (!view || !view->GetHandle())
        return 0;
    dc_ = GetDC(view->GetHandle());
    if (!dc_)
        return 0;
    hwnd_ = view->GetHandle();
    return 1;
}

Boolean Painter::Draw(const Shape* shape) {
    if (!dc_ || !shape)
        return 0;
    shape->Draw(dc_);
    return 1;
}

// Clearing both handles makes a second call do nothing, which Begin and the destructor rely on.
void Painter::End() {
    if (dc_)
        ReleaseDC(hwnd_, dc_);
    dc_ = HDC();
    hwnd_ = HWND();
}

Boolean Painter::DrawIn(View* view, const Shape* shape) {
    Painter painter;
    return painter.Begin(view) && painter.Draw(shape);
}
