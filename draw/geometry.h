// Small routines on rectangles, lengths and object links shared by the painters, the tools, the
// editing operations, the file reader and the interchange code.
//
// Rectangles are {left, top, right, bottom} of 16-bit signed values. Logical units are those of
// the drawing, device units those of the output device.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// Left = min(left, right), right = max, and the same for top and bottom.
void NormalizeRect(RECT& out, const RECT& rect);

// Turns a dragged rectangle (anchor, current corner) into one that includes its far edge: the
// larger coordinate of each axis grows by one; when the two x are equal, x stays and only the
// y pair changes (the first y grows when it is not less than the second, else the second).
void MakeTrackRectInclusive(RECT& out, const RECT& rect);

// The union of a and b, each normalized first; an all-zero rectangle counts as absent.
void UnionRectSkipEmpty(RECT& out, const RECT& a, const RECT& b);

// The object's rectangle inflated by half its pen width; record and formula symbols inside
// groups are shifted by the top-left of each ancestor's rectangle to absolute coordinates.
void GetObjectRect(const DrawingObject& object, RECT& out);

// The union of GetObjectRect over the list's objects; (0, 0, 0, 0) for an empty list.
void ListBoundingRect(const ObjectList& list, RECT& out);

// Recomputes the two end points of a line (kind 6) from its rectangle, keeping its direction.
void LineEndsFromRect(DrawingObject& line);

// A device length along x (axis 0) or y (axis 1) converted to logical units of the DC, and back.
// The canvas's own DC (DC 0) comes with the canvas window; a DC that cannot convert (0 among
// them, for now) leaves the length as it is.
int DeviceToLogicalLength(HDC dc, int length, int axis);
int LogicalToDeviceLength(HDC dc, int length, int axis);

// sqrt(a^2 + b^2), truncated, as an unsigned 16-bit value.
WORD Hypotenuse(int a, int b);

// The member list of a group (kind 2) or connected path (17, 20); null for every other kind.
ObjectList* GroupChildList(DrawingObject& object);
const ObjectList* GroupChildList(const DrawingObject& object);

DrawingObject* NextObject(const DrawingObject& object);
DrawingObject* PrevObject(const DrawingObject& object);

// GetTextExtent of the text: the width in the low word, the height in the high word.
DWORD TextExtent(HDC dc, LPCSTR text, int length);

// Mirrors the DC's mapping about `rect` for flipped symbols: flag 2 mirrors x, flag 1 mirrors y.
// A DC in MM_TEXT is first put into MM_ANISOTROPIC at 1:1 so the mirrored extent takes effect;
// a metafile DC only has its window mirrored (its player gives the mapping).
// Returns 1 when a flag was set, else 0 and the DC is untouched.
BOOL ApplyFlipToDC(HDC dc, const RECT& rect, BYTE flags);
