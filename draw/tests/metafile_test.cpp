// The drawing as a metafile: files exported for other programs (read by libwmf's wmf2svg), the
// clipboard's picture and its extents, and pictures painted for the clipboard viewer.
#include <gtest/gtest.h>
#include <win16/testing.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/canvas.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "draw/metafile.h"
#include "draw/preferences.h"
#include "exchange/tests/objects.h"

namespace {

// Adds a shape with a black pen of width 1 and a red fill colour. Red is what the tests look for
// afterwards, as fill:red in the SVG and as RGB(255, 0, 0) pixels; the shapes meant to show it
// pass 64 as `fill`.
DrawingObject* Shape(ObjectList& list, BYTE kind, RECT rect, BYTE fill = 0) {
    DrawingObject* o = exchange_test::Shape(list, kind, rect);
    o->penColor = RGB(0, 0, 0);
    o->penWidth = 1;
    o->area.filled.fillStyle = fill;
    o->area.filled.fillColor = RGB(255, 0, 0);
    return o;
}

// The points are offsets from the shape's own corner, not drawing coordinates. Array and count are
// set together so that they agree; the count is a WORD, so 65535 points at most.
void SetPoints(DrawingObject& o, const std::vector<POINT>& points) {
    o.area.points.points = exchange_test::Points(points);
    o.area.points.pointCount = WORD(points.size());
}

// The function numbers of a metafile's records, and the parameters of the first record of a
// function.
struct Records {
    // Parallel to `parameters`: the same index in both is the same record, in file order.
    std::vector<WORD> functions;
    std::vector<std::vector<std::int16_t>> parameters;
    // Walks the records by their size field, which counts 16-bit words and includes the 6 bytes of
    // size and function. A record of size 5 takes 10 bytes, so the inner loop reads the words at
    // offsets 6 and 8, its two parameters.
    explicit Records(const std::vector<BYTE>& bytes) {
        const auto word = [&bytes](std::size_t at) {
            return WORD(bytes[at] | (bytes[at + 1] << 8));
        };
        // The records start after the 18-byte metafile header.
        std::size_t at = 18;
        while (at + 6 <= bytes.size()) {
            const DWORD size = DWORD(word(at)) | (DWORD(word(at + 2)) << 16);
            const WORD function = word(at + 4);
            functions.push_back(function);
            std::vector<std::int16_t> p;
            for (std::size_t i = at + 6; i + 1 < at + 2 * size && i + 1 < bytes.size(); i += 2) {
                p.push_back(std::int16_t(word(i)));
            }
            parameters.push_back(p);
            // Function 0 ends a metafile and is itself kept in `functions`. A size below 3 cannot
            // hold its own size and function, and a size of 0 would keep the walk on the same
            // record for ever.
            if (size < 3 || function == 0) {
                break;
            }
            at += 2 * size;
        }
    }
    bool Has(WORD function) const {
        return std::find(functions.begin(), functions.end(), function) != functions.end();
    }
    // An absent record gives an empty vector, so comparing with expected parameters fails instead
    // of reading out of range.
    std::vector<std::int16_t> First(WORD function) const {
        for (std::size_t i = 0; i < functions.size(); ++i) {
            if (functions[i] == function) {
                return parameters[i];
            }
        }
        return {};
    }
};

constexpr WORD kSetWindowOrg = 0x020B;
constexpr WORD kSetWindowExt = 0x020C;
constexpr WORD kSetViewportExt = 0x020E;
constexpr WORD kSetMapMode = 0x0103;
// Records that put something on the picture. An empty picture may still hold records that set up
// its state, but none of these.
const std::set<WORD> kDrawing{0x041B, 0x0418, 0x0324, 0x0325, 0x0213, 0x0521, 0x0A32, 0x061C,
                              0x0817, 0x081A, 0x0830, 0x0538, 0x0B41, 0x0F43, 0x0940};

class MetafileTest : public exchange_test::DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Or'ed in after the base SetUp, which leaves the other preference bits as they were.
        preferenceFlags |= PREF_DRAW_PATTERNS;
    }
    void TearDown() override {
        // Frees what the test put in the list while the base fixture is still up.
        FreeObjectList(list);
        DrawingTest::TearDown();
    }
    // A file that cannot be opened reads as an empty vector, so callers check the size before
    // indexing.
    std::vector<BYTE> Read(const char* name) {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Returns what the command prints, or an empty string if it cannot be started. The exit status
    // is not passed on, so the SVG test judges by the contents of out.svg.
    std::string Run(const std::string& command) {
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                out.append(buffer, n);
            }
            pclose(pipe);
        }
        return out;
    }
    ObjectList list;
};

TEST_F(MetafileTest, AnExportedFileShowsTheShapesInAnotherReaderAtTheDrawingsSize) {
    Shape(list, KIND_RECTANGLE, {110, 120, 210, 180}, 64);
    Shape(list, KIND_ELLIPSE, {250, 130, 350, 230});
    SetPoints(*Shape(list, KIND_POLYGON, {120, 200, 180, 260}, 64), {{0, 0}, {60, 0}, {30, 60}});
    DrawingObject* line = Shape(list, KIND_LINE, {300, 250, 400, 320});
    // Both ends are offsets within the 100 by 70 box, so this line runs from its bottom-right
    // corner to its top-left.
    line->area.line = {{100, 70}, {0, 0}};
    ASSERT_EQ(ExportMetafile(Wnd->canvasWindow, list, "D:\\out.wmf"), 0);

    const std::vector<BYTE> bytes = Read("out.wmf");
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(bytes[0], 2);     // a metafile on disk
    EXPECT_EQ(bytes[4], 0x00);  // version 0x0300
    EXPECT_EQ(bytes[5], 0x03);
    const Records records(bytes);
    // The four boxes together span (110, 120) to (400, 320), which gives this origin and an extent
    // of 290 by 200. Metafile records store call arguments last first, hence y before x and height
    // before width.
    EXPECT_EQ(records.First(kSetWindowOrg), (std::vector<std::int16_t>{120, 110}));  // y, x
    EXPECT_EQ(records.First(kSetWindowExt), (std::vector<std::int16_t>{200, 290}));

    Run("wmf2svg -o " + PathOf("out.svg") + " " + PathOf("out.wmf") + " 2>&1");
    const std::vector<BYTE> svgBytes = Read("out.svg");
    const std::string svg(svgBytes.begin(), svgBytes.end());
    ASSERT_FALSE(svg.empty()) << "wmf2svg read nothing";
    // The picture is as large as the drawing's bounds.
    std::smatch size;
    ASSERT_TRUE(
        std::regex_search(svg, size, std::regex("width=\"([0-9.]+)\" height=\"([0-9.]+)\"")));
    EXPECT_NEAR(std::stod(size[1]), 290, 3) << svg.substr(0, 400);
    EXPECT_NEAR(std::stod(size[2]), 200, 3);
    for (const char* shape : {"<rect", "<ellipse", "<polygon"}) {
        EXPECT_NE(svg.find(shape), std::string::npos) << shape << "\n" << svg;
    }
    // A reader may write a line as any of these three elements.
    EXPECT_TRUE(svg.find("<line") != std::string::npos ||
                svg.find("<polyline") != std::string::npos ||
                svg.find("<path") != std::string::npos)
        << svg;
    // Where the drawing has them, relative to its bounds' top-left (110, 120).
    EXPECT_TRUE(std::regex_search(svg, std::regex("<rect x=\"0[.0-9]*\" y=\"0[.0-9]*\" "
                                                  "width=\"100[.0-9]*\" height=\"60[.0-9]*\"")))
        << svg;
    // The box's centre (300, 180) less (110, 120) is (190, 60), and half of its 100 by 100 is the
    // radius 50. The character class lets a fraction follow.
    EXPECT_TRUE(std::regex_search(svg, std::regex("<ellipse cx=\"190[.0-9]*\" cy=\"60[.0-9]*\" "
                                                  "rx=\"50[.0-9]*\" ry=\"50[.0-9]*\"")))
        << svg;
    EXPECT_NE(svg.find("fill:red"), std::string::npos) << svg;

    // A file that cannot be written: 1, for the caller's message.
    EXPECT_EQ(ExportMetafile(Wnd->canvasWindow, list, "D:\\NO\\SUCH.WMF"), 1);
}

TEST_F(MetafileTest, EmptyListsAndBitmapsGiveEmptyPictures) {
    HDC dc = GetDC(Wnd->canvasWindow);
    // Rendered before the bitmap is added, so this one comes from a list with no objects.
    HMETAFILE empty = RenderListToMetafile(list, dc, nullptr, TRUE);
    Shape(list, KIND_BITMAP, {10, 10, 50, 50});
    HMETAFILE bitmapOnly = RenderListToMetafile(list, dc, nullptr, TRUE);
    ReleaseDC(Wnd->canvasWindow, dc);
    for (HMETAFILE metafile : {empty, bitmapOnly}) {
        ASSERT_TRUE(metafile);
        // In Win16 this call uses up the metafile handle. From here on only the block is freed,
        // and `metafile` serves just as a value to compare.
        HGLOBAL bits = GetMetaFileBits(metafile);
        const auto* p = static_cast<const BYTE*>(GlobalLock(bits));
        // Copied because the block is unlocked and freed before the records are examined.
        // GlobalSize may be larger than the metafile; Records stops at the end record.
        const std::vector<BYTE> bytes(p, p + GlobalSize(bits));
        GlobalUnlock(bits);
        GlobalFree(bits);
        const Records records(bytes);
        for (WORD function : records.functions) {
            EXPECT_EQ(kDrawing.count(function), 0u) << std::hex << function;
        }
        if (metafile == empty) {
            EXPECT_EQ(records.First(kSetWindowExt), (std::vector<std::int16_t>{0, 0}));
        }
    }
}

TEST_F(MetafileTest, TheClipboardPictureMeasuresTheDrawingInHundredthsOfAMillimetre) {
    Shape(list, KIND_RECTANGLE, {100, 100, 300, 150}, 64);
    ASSERT_TRUE(OpenClipboard(frame));
    EmptyClipboard();
    SetClipboardMetafile(Wnd->canvasWindow, list);
    // The block belongs to the clipboard: it is locked and unlocked here but not freed, and must
    // be used before CloseClipboard.
    HGLOBAL block = HGLOBAL(GetClipboardData(CF_METAFILEPICT));
    ASSERT_TRUE(block);
    const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(block));
    // The drawing's size in device units under the canvas's view.
    HDC dc = GetDC(Wnd->canvasWindow);
    // Millimetres per pixel, in floating point because integer division would lose the fraction.
    // At 320 mm over 640 pixels it is 0.5, so 100 pixels become an extent of 100 * 0.5 * 100 =
    // 5000.
    const double mmX = double(GetDeviceCaps(dc, HORZSIZE)) / GetDeviceCaps(dc, HORZRES);
    const double mmY = double(GetDeviceCaps(dc, VERTSIZE)) / GetDeviceCaps(dc, VERTRES);
    PrepareCanvasDC(dc);
    // Two points rather than one, since LPtoDP also applies the view's origin; taking their
    // difference cancels it and leaves the size.
    POINT size[2] = {{0, 0}, {200, 50}};
    LPtoDP(dc, size, 2);
    ReleaseDC(Wnd->canvasWindow, dc);
    EXPECT_EQ(picture->mm, MM_ANISOTROPIC);
    EXPECT_EQ(picture->xExt, int((size[1].x - size[0].x) * mmX * 100.0));
    EXPECT_EQ(picture->yExt, int((size[1].y - size[0].y) * mmY * 100.0));
    EXPECT_GT(picture->xExt, 0);
    // Played into a DC of the picture's size, the rectangle fills it.
    HDC screen = GetDC(HWND{});
    HDC memory = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory DC, whose initial bitmap is monochrome
    // and would give no red.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 50);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 200, 50, WHITENESS);
    SaveDC(memory);
    // The viewport extent takes effect only in a mode such as this, so the mode is set first. The
    // picture brings its own window extent, and the two together scale it to 200 by 50.
    SetMapMode(memory, MM_ANISOTROPIC);
    SetViewportExt(memory, 200, 50);
    EXPECT_TRUE(PlayMetaFile(memory, picture->hMF));
    // GetPixel takes logical coordinates, so the mapping is undone first; (100, 25) is then the
    // middle pixel of the bitmap.
    RestoreDC(memory, -1);
    EXPECT_EQ(GetPixel(memory, 100, 25), RGB(255, 0, 0));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(HWND{}, screen);
    GlobalUnlock(block);
    CloseClipboard();
}

TEST_F(MetafileTest, AFlippedSymbolKeepsTheMetafilesMapping) {
    DrawingObject* symbol = Shape(list, KIND_RECORD_SYMBOL, {10, 10, 60, 40});
    symbol->area.record = RecordSymbolArea{};
    symbol->area.record.flip = 3;
    DrawingObject* member = NewDrawingObject();
    member->kind = KIND_RECTANGLE;
    member->rect = {0, 0, 20, 30};
    member->area.box.fillStyle = 64;
    LinkObjectAtEnd(symbol->area.record.members, member);
    ASSERT_EQ(ExportMetafile(Wnd->canvasWindow, list, "D:\\flip.wmf"), 0);
    const Records records(Read("flip.wmf"));
    // Shows that the member was drawn, so the two checks below do not pass merely because the
    // picture is empty.
    EXPECT_TRUE(records.Has(0x041B));
    // A map mode or viewport recorded in the picture would replace the one the playing program has
    // set, and the picture would no longer fit its place.
    EXPECT_FALSE(records.Has(kSetMapMode));
    EXPECT_FALSE(records.Has(kSetViewportExt));
    // The window is mirrored about the symbol and put back.
    const auto& f = records.functions;
    // One for the picture itself, one for the mirroring and one to put it back.
    EXPECT_GE(std::count(f.begin(), f.end(), kSetWindowExt), 3);
    FreeObjectList(symbol->area.record.members);  // a symbol without a record does not own them
}

TEST_F(MetafileTest, TheClipboardViewerPicturePaintsTheList) {
    Shape(list, KIND_RECTANGLE, {20, 20, 60, 60}, 64);
    HDC screen = GetDC(HWND{});
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 100, 100, WHITENESS);
    EXPECT_EQ(PaintClipboardPicture(list, memory), 1);
    // Under the canvas's view: the middle of the rectangle and a point beyond it.
    SaveDC(memory);
    PrepareCanvasDC(memory);
    POINT at[2] = {{40, 40}, {70, 70}};
    LPtoDP(memory, at, 2);
    RestoreDC(memory, -1);
    EXPECT_EQ(GetPixel(memory, at[0].x, at[0].y), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(memory, at[1].x, at[1].y), RGB(255, 255, 255));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(HWND{}, screen);
}

}  // namespace
