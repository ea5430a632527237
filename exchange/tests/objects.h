// Drawing objects and their blocks for the interchange tests: made, read back and listed.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/objects.h"
#include "app/tests/shell_fixture.h"

namespace exchange_test {

inline HGLOBAL Text(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

inline HGLOBAL Points(const std::vector<POINT>& points) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, points.size() * 4);
    auto* b = static_cast<BYTE*>(GlobalLock(block));
    for (std::size_t i = 0; i < points.size(); ++i) {
        b[4 * i] = BYTE(points[i].x & 0xFF);
        b[4 * i + 1] = BYTE((points[i].x >> 8) & 0xFF);
        b[4 * i + 2] = BYTE(points[i].y & 0xFF);
        b[4 * i + 3] = BYTE((points[i].y >> 8) & 0xFF);
    }
    GlobalUnlock(block);
    return block;
}

inline std::vector<POINT> PointsOf(const DrawingObject& o) {
    std::vector<POINT> points;
    const auto* b = static_cast<const BYTE*>(GlobalLock(o.area.points.points));
    for (WORD i = 0; b && i < o.area.points.pointCount; ++i) {
        points.push_back({std::int16_t(b[4 * i] | (b[4 * i + 1] << 8)),
                          std::int16_t(b[4 * i + 2] | (b[4 * i + 3] << 8))});
    }
    GlobalUnlock(o.area.points.points);
    return points;
}

inline std::string TextOf(HGLOBAL block) {
    if (!block) {
        return "";
    }
    std::string text(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    return text;
}

inline DrawingObject* Shape(ObjectList& list, BYTE kind, RECT rect) {
    DrawingObject* o = NewDrawingObject();
    o->kind = kind;
    o->rect = rect;
    o->originX = std::int16_t(rect.left);
    o->originY = std::int16_t(rect.top);
    o->penColor = RGB(10, 20, 30);
    o->backgroundColor = RGB(255, 255, 255);
    LinkObjectAtEnd(list, o);
    return o;
}

inline std::vector<DrawingObject*> Objects(const ObjectList& list) {
    std::vector<DrawingObject*> out;
    DrawingObject* o = list.first;
    for (WORD i = 0; i < list.count; ++i, o = o->next) {
        out.push_back(o);
    }
    return out;
}

// The program started on the headless desktop, with the test's directory as drive D:.
class DrawingTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frame = Start();
        ASSERT_TRUE(frame);
        MapDriveD();
    }
    HWND frame{};
};

}  // namespace exchange_test
