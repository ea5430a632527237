// CGM import: the output call-back's objects, and File > Import's reading of files through the
// filter library, whole or not at all.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/objects.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "draw/attributes.h"
#include "exchange/cgm.h"
#include "exchange/tests/objects.h"

namespace {

using app_test::Live;
using app_test::LiveNow;
using exchange_test::PointsOf;

class CgmTest : public exchange_test::DrawingTest {
  protected:
    // The filter stays loaded after an import, so it is unloaded here to keep one test's module
    // count out of the next.
    void TearDown() override {
        UnloadCgmFilter();
        DrawingTest::TearDown();
    }
    // The first object's `previous` leads to the last one in the list, so no walk is needed. Null
    // when the drawing is empty.
    DrawingObject* Last() const {
        return Wnd->objects.first ? Wnd->objects.first->previous : nullptr;
    }
};

TEST_F(CgmTest, ThePrimitivesBecomeObjectsWithTheirPenAndFill) {
    // The corners are given in reverse, right and bottom first, so the rectangles below show that
    // the box gets normalised.
    const std::int16_t box[4] = {30, 40, 10, 10};
    const POINT points[3] = {{10, 10}, {30, 10}, {20, 40}};
    CgmPrimitive r;
    r.box = box;
    r.points = points;
    r.pointCount = 3;
    r.penColor = RGB(1, 2, 3);
    r.penWidth = 3;
    r.fillColor = RGB(9, 8, 7);
    r.background = RGB(200, 200, 200);

    // Kinds without an object add nothing.
    for (WORD kind : {2, 4, 5, 7, 11, 12}) {
        // One primitive is reused throughout, and each part changes only the fields it is about;
        // the pen, colours and points set above stay in force.
        r.kind = kind;
        EXPECT_EQ(KRV_CREATESYMBOLFROMCGM(&r), 0) << kind;
    }
    EXPECT_EQ(Wnd->objects.count, 0);

    r.kind = CGM_POLYGON;
    r.fillKind = CGM_FILL_SOLID;
    KRV_CREATESYMBOLFROMCGM(&r);
    DrawingObject* polygon = Last();
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->kind, KIND_POLYGON);
    EXPECT_EQ(polygon->originX, 10);
    EXPECT_EQ(polygon->originY, 10);
    EXPECT_EQ(polygon->rect, (RECT{10, 10, 30, 40}));
    // Points are stored relative to the object's origin: with the origin at (10, 10), the point
    // (20, 40) becomes (10, 30).
    EXPECT_EQ(PointsOf(*polygon), (std::vector<POINT>{{0, 0}, {20, 0}, {10, 30}}));
    EXPECT_EQ(polygon->area.points.fillStyle, 64);
    EXPECT_EQ(polygon->area.points.fillColor, RGB(9, 8, 7));
    EXPECT_EQ(polygon->penColor, RGB(1, 2, 3));
    EXPECT_EQ(polygon->penWidth, 3);
    EXPECT_EQ(polygon->backgroundColor, RGB(200, 200, 200));

    // The number is the fill style expected for each kind; -1 is no style but asks for the looser
    // check that the style lies below 64.
    const std::vector<std::pair<WORD, int>> fills{
        {CGM_FILL_HOLLOW, -1}, {CGM_FILL_HATCH, 195}, {CGM_FILL_NONE, 0}};
    for (const auto& [fill, expected] : fills) {
        r.kind = CGM_RECTANGLE;
        r.fillKind = fill;
        r.hatchStyle = 3;
        KRV_CREATESYMBOLFROMCGM(&r);
        DrawingObject* rect = Last();
        EXPECT_EQ(rect->kind, KIND_RECTANGLE);
        EXPECT_EQ(rect->rect, (RECT{10, 10, 30, 40}));  // normalised
        if (expected < 0) {
            EXPECT_LT(rect->area.box.fillStyle, 64);
        } else {
            EXPECT_EQ(rect->area.box.fillStyle, expected);
        }
    }

    r.kind = CGM_LINE;
    // A line rising to the right: only its vertical ends are out of order, and the rectangle must
    // swap 50 and 10 while leaving 5 and 25.
    const std::int16_t ends[4] = {5, 50, 25, 10};
    r.box = ends;
    KRV_CREATESYMBOLFROMCGM(&r);
    EXPECT_EQ(Last()->kind, KIND_LINE);
    EXPECT_EQ(Last()->rect, (RECT{5, 10, 25, 50}));

    r.kind = CGM_PIE;
    const std::int16_t ellipse[4] = {0, 0, 100, 100};
    r.box = ellipse;
    r.arcStart = {100, 50};
    r.arcEnd = {50, 0};
    KRV_CREATESYMBOLFROMCGM(&r);
    DrawingObject* pie = Last();
    EXPECT_EQ(pie->kind, KIND_PIE);
    // The origin is checked against the pie's own rectangle, not a fixed number. The arc's start
    // is stored relative to that origin, so adding the origin must give back the 100 passed in.
    EXPECT_EQ(pie->originX, pie->rect.left);
    EXPECT_EQ(pie->area.arc.ellipse.right - pie->area.arc.ellipse.left, 100);
    EXPECT_EQ(pie->area.arc.start.x + pie->originX, 100);
    // One polygon, three rectangles, a line and a pie; the six kinds tried first added nothing.
    EXPECT_EQ(Wnd->objects.count, 6);
}

TEST_F(CgmTest, ImportReadsAPlotutilsFileThroughTheFilterLibrary) {
    const std::string path = PathOf("shapes.cgm");
    // Needs pic2plot on the machine that runs the tests. It writes a real metafile with three
    // shapes, and the two moves between them must not become objects.
    ASSERT_EQ(
        std::system(
            ("printf '.PS\\nbox\\nmove\\ncircle\\nmove\\nline\\n.PE\\n' | pic2plot -T cgm > " +
             path)
                .c_str()),
        0);
    // The D: name reaches the lower-case file written through PathOf.
    LoadCgmFile(Wnd->canvasWindow, "D:\\SHAPES.CGM");
    ASSERT_EQ(Wnd->objects.count, 3);
    EXPECT_EQ(Wnd->objects.first->kind, KIND_RECTANGLE);
    EXPECT_EQ(Wnd->objects.first->next->kind, KIND_ELLIPSE);
    EXPECT_EQ(Wnd->objects.first->previous->kind, KIND_LINE);
    EXPECT_TRUE(messages.Shown().empty());

    // The library is loaded once and the filter says what it read over.
    const HINSTANCE filter = GetModuleHandle("CGMFILTR.DLL");
    ASSERT_TRUE(filter);
    // A count of 1 after both imports shows that the second one used the library already loaded. A
    // single unload must then bring it to 0.
    EXPECT_EQ(GetModuleUsage(filter), 1);
    LoadCgmFile(Wnd->canvasWindow, "D:\\SHAPES.CGM");
    EXPECT_EQ(Wnd->objects.count, 6);
    EXPECT_EQ(GetModuleUsage(filter), 1);
    UnloadCgmFilter();
    EXPECT_EQ(GetModuleUsage(filter), 0);
}

TEST_F(CgmTest, RefusedFilesAndNamesLeaveTheDrawingAsItWas) {
    // An object of another kind stands in the drawing beforehand, so a refused import that cleared
    // or added anything would change the count of 1.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    const std::string good = PathOf("good.cgm");
    ASSERT_EQ(
        std::system(("printf '.PS\\nbox\\nbox\\n.PE\\n' | pic2plot -T cgm > " + good).c_str()), 0);
    std::ifstream in(good, std::ios::binary);
    const std::vector<char> whole{std::istreambuf_iterator<char>(in), {}};
    // Ten bytes short, the file starts as a valid metafile and breaks off near its end. Objects
    // read before the break must not stay in the drawing.
    std::ofstream(PathOf("cut.cgm"), std::ios::binary)
        .write(whole.data(), std::streamsize(whole.size() - 10));
    std::ofstream(PathOf("text.cgm")) << "not a metafile at all";

    struct Case {
        std::string name;
        int message;
    };
    // Unusable contents give message 5, and a file that cannot be opened gives 20. The last name
    // has 147 characters, more than the 128-byte path of an OFSTRUCT can hold.
    const std::vector<Case> cases{{"D:\\CUT.CGM", 5},
                                  {"D:\\TEXT.CGM", 5},
                                  {"D:\\MISSING.CGM", 20},
                                  {"D:\\" + std::string(140, 'A') + ".CGM", 20}};
    for (const Case& c : cases) {
        messages.Clear();
        messages.Answer();
        LoadCgmFile(Wnd->canvasWindow, c.name.c_str());
        EXPECT_EQ(messages.Numbers(), std::vector<int>{c.message}) << c.name;
        EXPECT_EQ(Wnd->objects.count, 1) << c.name;
    }

    // Memory failing anywhere in an import: refused whole or read whole, nothing left behind.
    using win16::testing::AllocationFailure;
    // Loading the library now keeps its own memory out of the counts compared below. The drawing
    // then holds the ellipse and two boxes, three objects.
    LoadCgmFile(Wnd->canvasWindow, "D:\\GOOD.CGM");  // the library loaded before the sweep
    ASSERT_EQ(Wnd->objects.count, 3);
    app_test::HoldReserve();
    const Live before = LiveNow();
    int refusals = 0;
    // Each round makes allocations fail from a later point on and runs the same import again,
    // until it gets through. The first function returns the object count, from which the second
    // tells a refusal from a success.
    win16::testing::SweepAllocationFailures(
        AllocationFailure::FromThenOn,
        [&] {
            messages.Clear();
            messages.Answer(4);
            LoadCgmFile(Wnd->canvasWindow, "D:\\GOOD.CGM");
            return int(Wnd->objects.count);
        },
        [&](int count, bool) {
            if (count == 3) {
                ++refusals;
                // After a refusal, the live memory must equal what was counted before the sweep,
                // which shows that a half-read import is freed.
                EXPECT_EQ(LiveNow(), before);
            } else {
                // The only other result allowed is both boxes, 3 + 2 = 5; a count of 4 would mean
                // half a file. The two are then removed so that the next round starts from three
                // again.
                ASSERT_EQ(count, 5);
                for (int i = 0; i < 2; ++i) {
                    DrawingObject* last = Wnd->objects.first->previous;
                    UnlinkObjectFromList(Wnd->objects, last);
                    FreeDrawingObject(last);
                }
            }
            app_test::HoldReserve();
        });
    // Guards the sweep itself: without a single refusal, the memory check above would never have
    // run.
    EXPECT_GT(refusals, 0);
}

}  // namespace
