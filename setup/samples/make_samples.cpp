// krvsamples: draws the distribution's sample drawings with the program's own document code.
//
//   krvsamples SAMPLES_DIR ART_DIR
//
// Writes plan.krv and shapes.krv into SAMPLES_DIR and frame.krv into ART_DIR.
#include <kstore/kstore.h>

#include "app/document.h"
#include "app/objects.h"
#include "draw/tools.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Each drawing is a lambda that fills an ObjectList; Write has a KceDocument save that list and
// then frees it. Shapes are built with Box or Line in small layout units, get their colours from
// Looked and are appended by Add. A null object passes through Looked and is dropped by Add, so a
// shape that could not be made is left out and the rest of the drawing is still saved. main tries
// all three files even when one fails, and its exit status tells of any failure.
DrawingObject* Looked(DrawingObject* object, COLORREF pen, BYTE fill, COLORREF fillColor) {
    if (!object)
        return nullptr;
    object->penColor = pen;
    object->penWidth = 1;
    object->backgroundColor = RGB(255, 255, 255);
    // Lines get no fill; the fill arguments given with them are ignored.
    if (object->kind != KIND_LINE) {
        object->area.filled.fillStyle = fill;
        object->area.filled.fillColor = fillColor;
    }
    // The centre is relative to the object's own corner, half its width and half its height:
    // Box(40, 40, 400, 260) spans 200,200 to 2200,1500, which gives 1000,650.
    object->centerX = static_cast<std::int16_t>((object->rect.right - object->rect.left) / 2);
    object->centerY = static_cast<std::int16_t>((object->rect.bottom - object->rect.top) / 2);
    return object;
}

bool Write(const std::string& path, const std::function<void(ObjectList&)>& draw) {
    KceTable *first = nullptr, *current = nullptr;
    ObjectList drawing;
    DimensionRecord dimensions;
    RulerGridSettings rulers;
    // The document is given the addresses of these locals, so it is deleted before they go out of
    // scope, whether or not Save succeeded.
    auto* document = new KceDocument(&first, &current, &drawing, &dimensions, &rulers);
    draw(drawing);
    bool ok = document->Save(path.c_str()) == 0;
    FreeObjectList(drawing);
    delete document;
    if (!ok)
        std::fprintf(stderr, "krvsamples: cannot write %s\n", path.c_str());
    return ok;
}

void Add(ObjectList& list, DrawingObject* object) {
    if (object)
        ObjectListAppend(list, object);
}

// Drawings are laid out in fifths of their logical units, so that they show at a useful size.
constexpr int kScale = 5;

// The scaled edges are narrowed to 16 bits, so x + w and y + h must not exceed 6553 (6553 * 5 =
// 32765).
RECT Box(int x, int y, int w, int h) {
    return RECT{static_cast<std::int16_t>(x * kScale), static_cast<std::int16_t>(y * kScale),
                static_cast<std::int16_t>((x + w) * kScale),
                static_cast<std::int16_t>((y + h) * kScale)};
}

DrawingObject* Line(int x1, int y1, int x2, int y2) {
    return NewLineObject(x1 * kScale, y1 * kScale, x2 * kScale, y2 * kScale);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: krvsamples SAMPLES_DIR ART_DIR\n");
        return 1;
    }
    std::string samples = argv[1], art = argv[2];
    bool ok = Write(samples + "/plan.krv", [](ObjectList& d) {
        // A floor plan: the walls, two rooms and a door.
        Add(d, Looked(NewRectObject(KIND_RECTANGLE, Box(40, 40, 400, 260), 0, 0), RGB(0, 0, 0), 0,
                      RGB(255, 255, 255)));
        Add(d, Looked(Line(240, 40, 240, 300), RGB(0, 0, 0), 0, 0));
        Add(d, Looked(NewRectObject(KIND_RECTANGLE, Box(60, 60, 160, 100), 0, 0), RGB(0, 0, 128), 0,
                      RGB(192, 192, 255)));
        Add(d, Looked(NewRectObject(KIND_ROUND_RECTANGLE, Box(260, 60, 160, 100), 20 * kScale,
                                    20 * kScale),
                      RGB(0, 128, 0), 0, RGB(192, 255, 192)));
        Add(d, Looked(Line(120, 300, 160, 280), RGB(128, 0, 0), 0, 0));
    });
    // Write stands before "&& ok" so that it runs after an earlier failure too; the other way
    // round the file would be skipped.
    ok = Write(samples + "/shapes.krv",
               [](ObjectList& d) {
                   // Boxes 90 wide step by 70, so neighbours overlap by 20; the fill goes from
                   // RGB(255, 255, 0) to RGB(255, 95, 200) at i = 4.
                   for (int i = 0; i < 5; ++i)
                       Add(d, Looked(NewRectObject(KIND_ELLIPSE,
                                                   Box(30 + i * 70, 50 + i * 20, 90, 60), 0, 0),
                                     RGB(0, 0, 0), 0, RGB(255, 255 - i * 40, i * 50)));
               }) &&
         ok;
    ok = Write(art + "/frame.krv",
               [](ObjectList& d) {
                   Add(d, Looked(NewRectObject(KIND_ROUND_RECTANGLE, Box(20, 20, 300, 200),
                                               30 * kScale, 30 * kScale),
                                 RGB(128, 0, 128), 0, RGB(255, 255, 255)));
                   // Inset by 15 on each side: 20 + 15 = 35, 300 - 30 = 270, 200 - 30 = 170.
                   Add(d, Looked(NewRectObject(KIND_ROUND_RECTANGLE, Box(35, 35, 270, 170),
                                               20 * kScale, 20 * kScale),
                                 RGB(128, 0, 128), 0, RGB(255, 240, 255)));
               }) &&
         ok;
    return ok ? 0 : 1;
}
