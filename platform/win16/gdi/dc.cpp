// Device contexts: creation, SaveDC/RestoreDC, attributes, object selection, device caps and
// the screen.
#include "dc.h"

#include "meta_hook.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

namespace win16::gdi {

namespace {

constexpr int kDefaultScreenWidth = 1024;
constexpr int kDefaultScreenHeight = 768;

// The screen surface is created on first use and shared by pointer with each display DC and
// display information context. SetScreenSize changes the object in place and never replaces it, so
// those DCs see the new size at once, and comparing a DC's surface with screen() tells whether it
// draws on the screen.
std::shared_ptr<Surface>& screen() {
    static auto surface = std::make_shared<Surface>(kDefaultScreenWidth, kDefaultScreenHeight, 24);
    return surface;
}

// Adjusts the number of DC states that hold the object. A handle that finds no object is passed
// over, so the null bitmap of a display DC's state needs no special case.
void count(HGDIOBJ object, int delta) {
    if (auto* obj = find<GdiObject>(object)) {
        obj->selected += delta;
    }
}

void count_state(const DcState& s, int delta) {
    count(s.pen, delta);
    count(s.brush, delta);
    count(s.font, delta);
    count(s.bitmap, delta);
    count(s.palette, delta);
}

}  // namespace

// The bitmap stays null here: CreateCompatibleDC fills it in for memory DCs. Nothing is counted
// yet, since add_dc counts the finished state once.
DcState default_state() {
    DcState s;
    s.pen = HPEN(GetStockObject(BLACK_PEN));
    s.brush = HBRUSH(GetStockObject(WHITE_BRUSH));
    s.font = HFONT(GetStockObject(SYSTEM_FONT));
    s.palette = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    return s;
}

namespace {

// The creation functions here all end in this call, so the objects of a new DC's first state are
// counted exactly once. Counting comes first because the pointer is moved away on the next line.
HDC add_dc(std::unique_ptr<DC> dc) {
    count_state(dc->s, +1);
    return HDC(add_entry(std::move(dc)));
}

std::unique_ptr<DC> new_display_dc(DC::Type type) {
    auto dc = std::make_unique<DC>();
    dc->type = type;
    dc->s = default_state();
    dc->surface = screen();
    return dc;
}

}  // namespace

const Region& DC::effective_clip() {
    // SetScreenSize resizes the surface without knowing which DCs draw on it, so the cached region
    // also carries the size it was made for and is rebuilt when that differs.
    bool resized = surface && (surface->width != clip_w_ || surface->height != clip_h_);
    if (!clip_valid_ || resized) {
        clip_w_ = surface ? surface->width : 0;
        clip_h_ = surface ? surface->height : 0;
        // With no surface the area starts empty, and the intersections below can only make it
        // smaller, so nothing can be drawn.
        Region area = surface ? Region::rect(0, 0, surface->width, surface->height) : Region{};
        if (visible) {
            area = combine(area, *visible, RGN_AND);
        }
        if (s.clip) {
            // The clip region is kept relative to the device origin while the visible region is in
            // surface coordinates. A copy is moved by the origin: with origin (100, 50) a clip
            // starting at (0, 0) cuts from (100, 50). The stored clip stays unmoved, so a later
            // change of origin needs only clip_changed.
            Region clip = *s.clip;
            clip.offset(origin.x, origin.y);
            area = combine(area, clip, RGN_AND);
        }
        clip_cache_ = std::move(area);
        clip_valid_ = true;
    }
    return clip_cache_;
}

DC* find_dc(HDC dc) {
    return find<DC>(dc);
}

DC* drawing_dc(HDC dc) {
    DC* d = find_dc(dc);
    // A display information context does have the screen as its surface, so the surface test alone
    // would let it draw; the type test keeps it out.
    return d != nullptr && d->surface && d->type != DC::Type::info ? d : nullptr;
}

HGDIOBJ select_into(DC& dc, HGDIOBJ object) {
    auto* obj = find<GdiObject>(object);
    return obj == nullptr ? HGDIOBJ() : select_into(dc, object, *obj);
}

HGDIOBJ select_into(DC& dc, HGDIOBJ object, GdiObject& obj) {
    // Puts the handle in its slot and moves the selection count from the old object to the new
    // one. Selecting the object already there takes its count down and up again, so it ends
    // unchanged.
    auto swap = [&](auto& slot) -> HGDIOBJ {
        using H = std::remove_reference_t<decltype(slot)>;
        HGDIOBJ old = slot;
        count(old, -1);
        slot = H(object.value);
        obj.selected += 1;
        return old;
    };
    switch (obj.kind) {
        case OBJ_PEN:
            return swap(dc.s.pen);
        case OBJ_BRUSH:
            return swap(dc.s.brush);
        case OBJ_FONT:
            return swap(dc.s.font);
        case OBJ_PAL:
            return swap(dc.s.palette);
        case OBJ_BITMAP: {
            auto* bm = static_cast<BitmapObject*>(&obj);
            // Only a memory DC can change its bitmap; other types get null, and their surface
            // stays as it is.
            if (dc.type != DC::Type::memory) {
                return {};
            }
            // A bitmap is in one memory DC at a time (the stock bitmap in any number).
            if (!bm->stock && bm->selected_in && find_dc(bm->selected_in) != &dc) {
                return {};
            }
            // The outgoing bitmap is released so that another memory DC may take it. The new owner
            // is not noted here, because this function has no DC handle: SelectObject does it
            // after success, which also repairs the mark when the same bitmap is selected again.
            if (auto* old = find<BitmapObject>(dc.s.bitmap)) {
                old->selected_in = HDC();
            }
            HGDIOBJ old = swap(dc.s.bitmap);
            // The DC draws on the pixels of the selected bitmap, so its surface must follow the
            // bitmap, and the clip cached for the old surface no longer holds.
            dc.surface = bm->surface;
            dc.clip_changed();
            return old;
        }
        default:
            return {};
    }
}

}  // namespace win16::gdi

using namespace win16::gdi;

// ---- Creation ------------------------------------------------------------------------------

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data) {
    // The driver name is compared without regard to case. Any other name, and a null one, is left
    // to make_printer_dc, whose null result becomes a null handle.
    if (driver != nullptr && strcasecmp(driver, "DISPLAY") == 0) {
        return add_dc(new_display_dc(DC::Type::display));
    }
    auto dc = make_printer_dc(driver, device, output, init_data, false);
    return dc ? add_dc(std::move(dc)) : HDC();
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data) {
    if (driver != nullptr && strcasecmp(driver, "DISPLAY") == 0) {
        return add_dc(new_display_dc(DC::Type::info));
    }
    auto dc = make_printer_dc(driver, device, output, init_data, true);
    return dc ? add_dc(std::move(dc)) : HDC();
}

HDC CreateCompatibleDC(HDC dc) {
    // A null handle is allowed and gives a memory DC with the default 96 dpi. A handle that is not
    // null but names no DC is an error.
    DC* like = dc ? find_dc(dc) : nullptr;
    if (dc && like == nullptr) {
        return {};
    }
    auto mem = std::make_unique<DC>();
    mem->type = DC::Type::memory;
    mem->s = default_state();
    // The stock bitmap is selected from the start, so a memory DC has a surface and the first
    // bitmap selected into it has a previous handle to return. SelectObject relies on that to tell
    // success from failure.
    mem->s.bitmap = stock_bitmap();
    mem->surface = find<BitmapObject>(stock_bitmap())->surface;
    if (like != nullptr) {
        mem->dpi_x = like->dpi_x;
        mem->dpi_y = like->dpi_y;
    }
    return add_dc(std::move(mem));
}

BOOL DeleteDC(HDC dc) {
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return FALSE;
    }
    // The bitmap is released for other memory DCs, and the counts are lowered while the state can
    // still be read. After remove_entry the pointer d must not be used.
    if (auto* bm = find<BitmapObject>(d->s.bitmap)) {
        bm->selected_in = HDC();
    }
    count_state(d->s, -1);
    remove_entry(dc.value);
    return TRUE;
}

HDC win16::gdi::CreateScreenDC(POINT origin, HRGN visible) {
    auto dc = new_display_dc(DC::Type::display);
    dc->origin = origin;
    // A handle that finds no region leaves `visible` unset, which means the whole surface. The
    // clip cache of a new DC starts out invalid, so no clip_changed is needed.
    if (auto* rgn = find<RegionObject>(visible)) {
        dc->visible = rgn->region;
    }
    return add_dc(std::move(dc));
}

BOOL win16::gdi::SetScreenDCOrigin(HDC dc, POINT origin) {
    DC* d = find_dc(dc);
    // Comparing surface pointers turns away memory DCs and whatever else does not draw on the
    // screen.
    if (d == nullptr || d->surface != screen()) {
        return FALSE;
    }
    d->origin = origin;
    d->clip_changed();
    return TRUE;
}

BOOL win16::gdi::SetScreenDCVisibleRegion(HDC dc, HRGN visible) {
    DC* d = find_dc(dc);
    if (d == nullptr || d->surface != screen()) {
        return FALSE;
    }
    auto* rgn = find<RegionObject>(visible);
    // The region is copied, so later changes to the caller's region do not reach the DC. A handle
    // that finds no region lifts the limit.
    d->visible = rgn ? std::optional<Region>(rgn->region) : std::nullopt;
    d->clip_changed();
    return TRUE;
}

BOOL win16::gdi::SetScreenSize(int width, int height) {
    // The upper limit also keeps the sizes within the 16-bit fields of the dirty rectangle and of
    // GetScreenSize.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        return FALSE;
    }
    Surface& s = *screen();
    s.width = width;
    s.height = height;
    // The old picture is discarded: every pixel is set to 0 and the whole screen is marked dirty,
    // so the next TakeScreenDirty reports all of it.
    s.pixels.assign(std::size_t(width) * height, 0);
    s.dirty = {0, 0, std::int16_t(width), std::int16_t(height)};
    return TRUE;
}

SIZE win16::gdi::GetScreenSize() {
    return {std::int16_t(screen()->width), std::int16_t(screen()->height)};
}

COLORREF win16::gdi::ScreenPixel(int x, int y) {
    const Surface& s = *screen();
    return s.contains(x, y) ? s.row(y)[x] : CLR_INVALID;
}

std::span<const DWORD> win16::gdi::ScreenRow(int y) {
    const Surface& s = *screen();
    if (y < 0 || y >= s.height) {
        return {};
    }
    // The span is a view and not a copy. Fetch it again after SetScreenSize, which rebuilds the
    // pixel array.
    return {s.row(y), std::size_t(s.width)};
}

RECT win16::gdi::TakeScreenDirty() {
    // Reading the dirty rectangle also empties it, so each change is reported to one caller only.
    RECT r = screen()->dirty;
    screen()->dirty = {};
    return r;
}

// ---- Saved states --------------------------------------------------------------------------

int SaveDC(HDC dc) {
    meta_note(dc, META_SAVEDC, {});
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return 0;
    }
    // The copy on the stack and the current state now both hold the same objects, hence the second
    // count. The depth returned is the level that RestoreDC takes to come back to this state.
    d->saved.push_back(d->s);
    count_state(d->s, +1);
    return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
    meta_note(dc, META_RESTOREDC, {saved});
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return FALSE;
    }
    int n = int(d->saved.size());
    // A negative value counts back from the newest state: with 3 states saved, -1 gives level 3
    // and -3 gives level 1. Zero gives level 0 and is refused, as is a level above the number
    // saved.
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) {
        return FALSE;
    }
    // The states above the one restored are dropped.
    while (int(d->saved.size()) > level) {
        count_state(d->saved.back(), -1);
        d->saved.pop_back();
    }
    // The current state gives up its counts and its bitmap before it is overwritten. When the
    // restored state holds the same bitmap, the mark is cleared here and set again below, so that
    // order matters.
    count_state(d->s, -1);
    if (auto* bm = find<BitmapObject>(d->s.bitmap)) {
        bm->selected_in = HDC();
    }
    d->s = std::move(d->saved.back());
    d->saved.pop_back();
    // The saved state holds its own counts already (SaveDC added them).
    if (auto* bm = find<BitmapObject>(d->s.bitmap)) {
        bm->selected_in = dc;
        d->surface = bm->surface;
    }
    // Both the clip region and the surface may differ from those the cache was made for.
    d->clip_changed();
    return TRUE;
}

// ---- Device capabilities -------------------------------------------------------------------

int GetDeviceCaps(HDC dc, int index) {
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return 0;
    }
    int w = d->surface ? d->surface->width : 0;
    int h = d->surface ? d->surface->height : 0;
    int bpp = d->surface ? d->surface->bpp : 24;
    // A resolution set on the DC itself comes first, then the screen for display DCs and
    // information contexts; otherwise the size is that of the DC's own surface, such as a selected
    // bitmap.
    if (d->res_x != 0) {
        w = d->res_x;
        h = d->res_y;
    } else if (d->type == DC::Type::display || d->type == DC::Type::info) {
        w = screen()->width;
        h = screen()->height;
    }
    bool printer = d->tech == DT_RASPRINTER;
    switch (index) {
        case DRIVERVERSION:
            return 0x300;
        case TECHNOLOGY:
            return d->tech;
        case HORZSIZE:
            // Without a stored size, pixels become millimetres at 25.4 to the inch, rounded to the
            // nearest: 1024 pixels at 96 dpi give (260096 + 480) / 960 = 271. Adding half the
            // divisor does the rounding.
            return d->size_mm_x ? d->size_mm_x : (w * 254 + d->dpi_x * 5) / (d->dpi_x * 10);
        case VERTSIZE:
            return d->size_mm_y ? d->size_mm_y : (h * 254 + d->dpi_y * 5) / (d->dpi_y * 10);
        case HORZRES:
            return w;
        case VERTRES:
            return h;
        case BITSPIXEL:
            return bpp;
        case PLANES:
            return 1;
        case NUMBRUSHES:
            return -1;
        case NUMPENS:
            return -1;
        case NUMMARKERS:
            return 0;
        case NUMFONTS:
            return 0;
        case NUMCOLORS:
            // At 24 bits the answer is -1 in place of a count; below that it is a power of two, so
            // 8 bits give 256.
            return bpp == 24 ? -1 : 1 << bpp;
        case PDEVICESIZE:
            return 0;
        case CURVECAPS:
            return 0xBF;
        case LINECAPS:
            return 0xB2;
        case POLYGONALCAPS:
            return 0xBF;
        case TEXTCAPS:
            return 0;
        case CLIPCAPS:
            return 1;
        case RASTERCAPS:
            return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
                   RC_BIGFONT | RC_STRETCHBLT | RC_STRETCHDIB | (printer ? RC_BANDING : 0);
        case ASPECTX:
            return 36;
        case ASPECTY:
            return 36 * d->dpi_x / d->dpi_y;
        case ASPECTXY:
            return 51;
        case LOGPIXELSX:
            return d->dpi_x;
        case LOGPIXELSY:
            return d->dpi_y;
        case SIZEPALETTE:
            return 0;
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return bpp == 24 ? 24 : 18;
        default:
            return 0;
    }
}

// ---- Objects -------------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return {};
    }
    auto* obj = find<GdiObject>(object);
    if (obj != nullptr && obj->kind == OBJ_REGION) {
        // A region becomes the clip region, and the value returned is the result code of
        // SelectClipRgn, not the handle of a previous object. It must not be selected back.
        return HGDIOBJ(DWORD(SelectClipRgn(dc, HRGN(object.value))));
    }
    if (d->meta && !meta_select(d->meta.get(), object)) {
        return {};
    }
    if (obj == nullptr) {
        return {};
    }
    HGDIOBJ old = select_into(*d, object, *obj);
    // A memory DC already holds a bitmap, so a null `old` means that this one was refused and must
    // not be marked. The mark is what stops a second memory DC from taking the bitmap; select_into
    // ignores it on the stock bitmap.
    if (old && obj->kind == OBJ_BITMAP) {
        static_cast<BitmapObject*>(obj)->selected_in = dc;
    }
    return old;
}

// ---- Attributes ----------------------------------------------------------------------------

namespace {

// Sets an attribute of the DC, recorded as `function` with `params` on a metafile DC; returns
// the old value, or `fail` for no DC.
template <class T, class U>
T exchange_attr(HDC dc, T DcState::*field, U value, WORD function,
                std::initializer_list<int> params, T fail = T{}) {
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return fail;
    }
    // A metafile DC records the call and also changes its state, so the getters return what was
    // set last.
    if (d->meta) {
        d->meta->add(function, params);
    }
    return std::exchange(d->s.*field, T(value));
}

// Colours need their own `fail` value, because the default of 0 is a valid colour, black.
template <class T>
T get_attr(HDC dc, T DcState::*field, T fail = T{}) {
    DC* d = find_dc(dc);
    return d == nullptr ? fail : d->s.*field;
}

}  // namespace

int SetROP2(HDC dc, int mode) {
    // Zero is not a valid mode, so it can stand for failure, both for a mode out of range and for
    // a missing DC. The other mode setters work the same way.
    if (mode < R2_BLACK || mode > R2_WHITE) {
        return 0;
    }
    return exchange_attr(dc, &DcState::rop2, mode, META_SETROP2, {mode});
}
int GetROP2(HDC dc) {
    return get_attr(dc, &DcState::rop2);
}

int SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return exchange_attr(dc, &DcState::bk_mode, mode, META_SETBKMODE, {mode});
}
int GetBkMode(HDC dc) {
    return get_attr(dc, &DcState::bk_mode);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    // The colour is recorded as two 16-bit parameters, low word first: RGB(1, 2, 3) is 0x00030201
    // and gives 0x0201 and 0x0003.
    return exchange_attr(dc, &DcState::bk_color, color, META_SETBKCOLOR,
                         {LOWORD(color), HIWORD(color)}, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) {
    return get_attr(dc, &DcState::bk_color, CLR_INVALID);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return exchange_attr(dc, &DcState::text_color, color, META_SETTEXTCOLOR,
                         {LOWORD(color), HIWORD(color)}, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) {
    return get_attr(dc, &DcState::text_color, CLR_INVALID);
}

int SetPolyFillMode(HDC dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) {
        return 0;
    }
    return exchange_attr(dc, &DcState::poly_fill, mode, META_SETPOLYFILLMODE, {mode});
}
int GetPolyFillMode(HDC dc) {
    return get_attr(dc, &DcState::poly_fill);
}

int SetStretchBltMode(HDC dc, int mode) {
    if (mode < BLACKONWHITE || mode > COLORONCOLOR) {
        return 0;
    }
    return exchange_attr(dc, &DcState::stretch_mode, mode, META_SETSTRETCHBLTMODE, {mode});
}
int GetStretchBltMode(HDC dc) {
    return get_attr(dc, &DcState::stretch_mode);
}

DWORD SetBrushOrg(HDC dc, int x, int y) {
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return 0;
    }
    const POINT old = std::exchange(d->s.brush_org, POINT{std::int16_t(x), std::int16_t(y)});
    // The old origin is packed with x in the low word and y in the high word. The WORD casts keep
    // a negative x from spilling into y: -1 becomes 0xFFFF. An old origin of (0, 0) looks the same
    // as the failure value.
    return MAKELONG(WORD(old.x), WORD(old.y));
}
DWORD GetBrushOrg(HDC dc) {
    POINT p = get_attr(dc, &DcState::brush_org);
    return MAKELONG(WORD(p.x), WORD(p.y));
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
    DC* d = find_dc(dc);
    if (d == nullptr || !d->surface) {
        return CLR_INVALID;
    }
    // The colour is converted to a pixel of the DC's surface and back, so the result is what that
    // surface can really hold.
    return d->surface->to_color(d->surface->to_pixel(color));
}
