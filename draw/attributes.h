// The attributes the pen, colour and pattern palettes give objects: the attribute codes, the
// setters the palettes, the creation tools and Connect share, and their application to the
// selection (down into the members of groups, paths and symbols) or, with nothing selected, to
// the look of new objects.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

struct PenRecord;
struct TextStyle;

// What a palette hands over with its value.
enum AttributeCode : WORD {
    ATTR_FONT = 99,
    ATTR_PEN_AND_FILL = 1024,  // a PenRecord, the fill style in its own byte
    ATTR_LINE_COLOR = 1025,
    ATTR_BACKGROUND_COLOR = 1035,
    ATTR_FILL_COLOR = 1036,
    ATTR_TEXT_COLOR = 1037,
    ATTR_TEXT_BACKGROUND = 1038,
    ATTR_PAGE_COLOR = 1044,
};

// The value that goes with a code: the pen record of code 1024, the text style of code 99,
// else the colour.
struct AttributeValue {
    BYTE fillStyle = 0;
    const PenRecord* pen = nullptr;
    COLORREF color = 0;
    const TextStyle* textStyle = nullptr;
};

inline constexpr int KEEP_STYLE = -1;
inline constexpr int KEEP_WIDTH = -1;
inline constexpr COLORREF KEEP_COLOR = 0xFFFFFFFF;

// The pen palette's Opaque (1, the start value) and Transparent (0) choice, which the fill
// setter copies into an object's opaque bit.
extern WORD OpaqueChoice;

// Pen style (low three bits of the flags), width and colour, each unless it is the keep value.
// 1 when the colour changed, else 2 when the width changed, else 1 when the style changed, else
// 0. Text objects are left alone (0).
int SetPenAttributes(DrawingObject& object, int style, int width, COLORREF color);
// The opaque bit from OpaqueChoice, then for the fillable kinds the fill style and colour, each
// unless it is the keep value. 1 for a fillable kind, else 0; text objects are left alone (0).
int SetFillAttributes(DrawingObject& object, int fillStyle, COLORREF color);
// The opaque bit set (nonzero flag) or cleared, and the background colour. Returns 1.
int SetBackgroundAttributes(DrawingObject& object, int opaque, COLORREF color);

// Whether the kind takes a fill style and colour.
bool IsFillableKind(BYTE kind);
// Whether a group, path or symbol keeps its members in a list attributes reach.
bool HoldsAttributeMembers(BYTE kind);
// Whether an attribute goes on into the object's members: it holds them as above, and it is no
// record symbol still sharing its table's template graphic (not this drawing's to change).
bool EntersAttributeMembers(const DrawingObject& object);

// A text object, or a group, path or symbol holding one at any depth.
bool HoldsText(const DrawingObject& object);
bool ListHoldsText(const ObjectList& list);

// Gives a record symbol that shares its table's template graphic members of its own.
void MakeSymbolGraphicPrivate(DrawingObject& symbol);

// The attribute to one object (null: the defaults for new objects). `changed` is emptied and
// receives the area to repaint when something changed. True when the object's size changed (a
// pen width), which asks for the selection rectangle to be computed anew.
bool ApplyAttribute(DrawingObject* object, RECT& changed, WORD code, const AttributeValue& value);

// The attribute to every selected object; with nothing selected, to the defaults. When a size
// changed (the result, true) `changed` becomes the union of the changed areas; otherwise it
// keeps what the caller put there (the selection rectangle).
bool ApplyAttributeToSelection(RECT& changed, WORD code, const AttributeValue& value);
