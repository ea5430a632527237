// The drawing's data model: DrawingObject, its kinds and kind areas, and ObjectList.
//
// The program creates drawing objects (`new DrawingObject`, every field 0), fills them in place
// and links them into ObjectLists; the engine supplies the class (type name, version and the
// reading and writing of every kind in its own documents). The in-memory record uses the widths
// of our platform (32-bit handles, native pointers); the 68-byte file form of older drawing
// files and of the exchange formats is written by their own code.
//
// Ownership: an object owns the global blocks its kind area names (points, text, bitmap,
// id text unless the borrowed flag is set) and the members of its member list, except that a
// record symbol may share its member list with its table's template symbol. The destructor
// frees none of these: releasing them is the program's disposal of an object, which knows the
// records and formula lists they tie into.
#pragma once

#include <kbase/object.h>
#include <windows.h>

class KceObject;
class KceTable;
struct LinkRecord;

// The kinds of drawing object. Kinds 7, 12, 21 and 23 are never made and draw nothing.
enum DrawingObjectKind : BYTE {
    KIND_ARC = 0,
    KIND_POLYGON = 1,
    KIND_GROUP = 2,
    KIND_ELLIPSE = 3,
    KIND_TEXT_BLOCK = 4,
    KIND_TEXT = 5,
    KIND_LINE = 6,
    KIND_POLYLINE = 8,
    KIND_PIE = 9,
    KIND_RECTANGLE = 10,
    KIND_ROUND_RECTANGLE = 11,
    KIND_CHORD = 13,
    KIND_ARC_REVERSED = 14,
    KIND_CLOSED_PARABOLA = 15,
    KIND_CLOSED_CURVE = 16,
    KIND_CLOSED_PATH = 17,
    KIND_PARABOLA = 18,
    KIND_CURVE = 19,
    KIND_OPEN_PATH = 20,
    KIND_BITMAP = 22,
    KIND_RECORD_SYMBOL = 24,
    KIND_LINK_SYMBOL = 25,
    KIND_FORMULA_SYMBOL = 26,
    KIND_BEZIER = 27,
    KIND_CLOSED_BEZIER = 28,
};

// Flag bits of DrawingObject::flags.
inline constexpr BYTE OBJECT_PEN_STYLE_MASK = 0x07;
inline constexpr BYTE OBJECT_WINDING_FILL = 0x08;
inline constexpr BYTE OBJECT_BORROWED_ID = 0x40;
inline constexpr BYTE OBJECT_OPAQUE = 0x80;

class DrawingObject;

// First object and count of a circular doubly linked ring of drawing objects, in drawing order
// (first at the bottom). A single object links to itself both ways.
struct ObjectList {
    DrawingObject* first = nullptr;
    WORD count = 0;
};

// The kind area: one layout per family of kinds. Kinds with a fill start with the fill style
// and colour; the program reads the member that matches the object's kind.
struct FilledArea {
    BYTE fillStyle;
    COLORREF fillColor;
};
// Kinds 1, 8, 16, 19, 27, 28: a block of points, 4 bytes each (x, y relative to the origin).
struct PointsArea {
    BYTE fillStyle;
    COLORREF fillColor;
    HGLOBAL points;
    WORD pointCount;
};
// Kinds 0, 9, 13, 14: arcs and pies.
struct ArcArea {
    BYTE fillStyle;
    COLORREF fillColor;
    POINT start;
    POINT end;
    RECT ellipse;
};
// Kinds 15, 18: parabolas.
struct ParabolaArea {
    BYTE fillStyle;
    COLORREF fillColor;
    POINT start;
    POINT apex;
    POINT end;
};
// Kinds 3, 10, 11: ellipses and rectangles.
struct BoxArea {
    BYTE fillStyle;
    COLORREF fillColor;
    WORD unused5;
    WORD unused7;
    std::int16_t width;
    std::int16_t height;
    std::int16_t cornerWidth;
    std::int16_t cornerHeight;
};
// Kinds 4, 5: text.
struct TextArea {
    HGLOBAL text;
    BYTE fontIndex;
    WORD length;
    std::int16_t charHeight;
    std::int16_t charWidth;
    BYTE pointSize;
};
// Kind 6: a line from `first` to `second`, relative to the origin.
struct LineArea {
    POINT second;
    POINT first;
};
// Kind 2: a group.
struct GroupArea {
    ObjectList members;
    BYTE unused6;
    RECT memberBounds;
};
// Kinds 17, 20: connected paths.
struct PathArea {
    BYTE fillStyle;
    COLORREF fillColor;
    ObjectList members;
};
// Kind 22: a packed device-independent bitmap; the five words describe the device-dependent
// bitmap of files of versions 1 to 3.
struct BitmapArea {
    HGLOBAL dib;
    WORD bitsPixel;
    WORD widthBytes;
    WORD planes;
    WORD height;
    WORD width;
};
// Kind 24: a record symbol.
struct RecordSymbolArea {
    ObjectList members;
    RECT valueArea;
    KceObject* record;
    HGLOBAL look;
    BYTE flip;
};
// Kind 25: a link symbol.
struct LinkSymbolArea {
    ObjectList members;
    LinkRecord* link;
};
// Kind 26: a formula symbol.
struct FormulaSymbolArea {
    ObjectList members;
    BYTE showArea;
    RECT valueArea;
    HGLOBAL formula;
    HGLOBAL look;
};

union KindArea {
    FilledArea filled;
    PointsArea points;
    ArcArea arc;
    ParabolaArea parabola;
    BoxArea box;
    TextArea text;
    LineArea line;
    GroupArea group;
    PathArea path;
    BitmapArea bitmap;
    RecordSymbolArea record;
    LinkSymbolArea link;
    FormulaSymbolArea formula;

    KindArea() : filled{} {}
};

class DrawingObject : public KcgPersistent {
  public:
    DrawingObject() noexcept = default;
    ~DrawingObject() override;

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    // The member list of a group, connected path or symbol; null for every other kind.
    ObjectList* Members();
    const ObjectList* Members() const;

    BYTE kind = 0;
    BYTE flags = 0;
    std::int16_t originX = 0;
    std::int16_t originY = 0;
    RECT rect{};
    std::int16_t angle = 0;
    std::int16_t stretchX = 0;
    std::int16_t stretchY = 0;
    COLORREF penColor = 0;
    HGLOBAL idText{};
    DrawingObject* next = nullptr;
    DrawingObject* previous = nullptr;
    KindArea area;
    COLORREF backgroundColor = 0;
    std::int16_t penWidth = 0;
    WORD reserved = 0;
    std::int16_t centerX = 0;
    std::int16_t centerY = 0;
    DrawingObject* parent = nullptr;
};

// Links `object` at the end (on top) of `list`. The document's modified state is the program's.
void LinkObjectAtEnd(ObjectList& list, DrawingObject* object);
// Takes `object` out of `list`; its own links are left as they were.
void UnlinkObjectFromList(ObjectList& list, DrawingObject* object);

// The program's records that the document keeps and saves beside the drawing.

// Dimension units: the chosen unit button, its name and the scale (units per inch or cm).
struct DimensionRecord {
    BYTE unitButton = 100;
    char unitName[16] = "in";
    double scale = 1.0;
};

// Ruler and grid settings.
struct RulerGridSettings {
    BYTE rulerAcross = 16;
    BYTE rulerDown = 16;
    BYTE gridAcross = 16;
    BYTE gridDown = 16;
    BYTE flags = 0x02;
};

// One saved view: window and viewport origins and extents, and a value carried along.
struct STR_ZOOM {
    std::int16_t windowOrgX = 0;
    std::int16_t windowOrgY = 0;
    std::int16_t viewportOrgX = 0;
    std::int16_t viewportOrgY = 0;
    std::int16_t windowExtX = 0;
    std::int16_t windowExtY = 0;
    std::int16_t viewportExtX = 0;
    std::int16_t viewportExtY = 0;
    DWORD extra = 0;
};

inline constexpr int VIEW_HISTORY_SIZE = 16;

// The sixteen views of the view history; the current index is kept beside it.
struct ViewHistory {
    STR_ZOOM views[VIEW_HISTORY_SIZE];
};

// The font table: count and capacity of the 56-byte entries in a global block. The size lists
// of the entries are kept beside them, one handle an entry in the moveable block `sizeLists`
// (null while no entry has one): they live in memory only and are not saved with the entries.
inline constexpr DWORD FONT_ENTRY_SIZE = 56;
struct FontTable {
    BYTE count = 0;
    BYTE capacity = 0;
    HGLOBAL entries{};
    HGLOBAL sizeLists{};
};
