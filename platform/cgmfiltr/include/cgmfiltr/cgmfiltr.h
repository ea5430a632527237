// The CGM import filter "cgmfiltr.dll": a module of our layer that reads binary Computer Graphics
// Metafiles (ISO 8632-3) and hands every graphic primitive to the program's output call-back.
//
// Entries: "SetOutputWndProc" (by name) installs the call-back (mode 1) or removes it (a null
// procedure, mode 0); the import entry IMPORTGR (ordinal 2) reads the file named in the file
// record and calls the call-back once per primitive, synchronously, with a record valid for that
// call only; "GetSkippedElements" (by name) gives the elements the last import read over.
//
// Coordinates are the picture's VDC extent mapped onto logical units: its larger side becomes
// CGM_PICTURE_SIZE units, y grows downwards, the extent's top-left corner at 0, 0.
#pragma once

#include <windows.h>

#include <cstdint>

// Primitive kinds, in the program's numbering of drawing objects.
enum CgmPrimitiveKind : WORD {
    CGM_ARC = 0,
    CGM_POLYGON = 1,
    CGM_ELLIPSE = 3,
    CGM_LINE = 6,
    CGM_POLYLINE = 8,
    CGM_PIE = 9,
    CGM_RECTANGLE = 10,
    CGM_CHORD = 13,
};

// Fill kinds of a primitive.
enum CgmFillKind : WORD {
    CGM_FILL_SOLID = 0,
    CGM_FILL_HOLLOW = 1,
    CGM_FILL_HATCH = 2,
    CGM_FILL_NONE = 3,
};

// About three quarters of the canvas's base view across.
inline constexpr int CGM_PICTURE_SIZE = 2160;

// One primitive, as the call-back reads it.
struct CgmPrimitive {
    const std::int16_t* box = nullptr;  // left, top, right, bottom; or x1, y1, x2, y2 of a line
    const POINT* points = nullptr;      // of a polygon or polyline
    WORD pointCount = 0;
    WORD kind = 0;
    WORD penStyle = 0;  // PS_SOLID ... PS_NULL
    WORD penWidth = 1;
    COLORREF penColor = 0;
    WORD fillKind = CGM_FILL_NONE;
    BYTE hatchStyle = 0;  // HS_HORIZONTAL ... HS_DIAGCROSS, for CGM_FILL_HATCH
    COLORREF background = 0x00FFFFFF;
    COLORREF fillColor = 0;
    POINT arcStart{};  // of arcs, pies and chords, drawn counter-clockwise from start to end
    POINT arcEnd{};
};

// The file record: seven bytes the program leaves zero, then the file's DOS name.
struct CgmFileRecord {
    BYTE reserved[7] = {};
    char fileName[128] = {};
};

using CgmOutputProc = int (*)(const CgmPrimitive* primitive);

// IMPORTGR's results.
inline constexpr WORD CGM_IMPORT_OK = 0;
inline constexpr WORD CGM_IMPORT_NO_FILE = 1;
inline constexpr WORD CGM_IMPORT_MALFORMED = 2;
inline constexpr WORD CGM_IMPORT_NO_CALLBACK = 3;

using CgmSetOutputProc = void (*)(CgmOutputProc proc, WORD mode);
using CgmImportProc = WORD (*)(WORD dc, const CgmFileRecord* file, BYTE* picture, HGLOBAL prefs);
using CgmSkippedProc = int (*)(LPSTR buffer, int size);
