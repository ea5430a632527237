// CGM import through the outside filter "cgmfiltr.dll": File > Import with the CGM format.
//
// The filter hands every primitive to KRV_CREATESYMBOLFROMCGM, which makes a drawing object of
// it. The objects of one import are collected aside and join the drawing only when the filter
// read the whole file; a file it refuses shows "Invalid File Format." and leaves the drawing as
// it was. The library is loaded at the first import and freed at shut-down.
#pragma once

#include <cgmfiltr/cgmfiltr.h>
#include <kstore/drawing.h>
#include <windows.h>

// The file name the file record holds, terminating zero included.
inline constexpr std::size_t CGM_FILE_NAME_SIZE = sizeof(CgmFileRecord::fileName);

// Imports the file into the drawing and repaints the canvas window. A name too long for the
// file record, a missing filter or a refused file shows its message; nothing is imported.
void LoadCgmFile(HWND window, const char* fileName);
// The output call-back: one object for a primitive of kinds 0, 1, 3, 6, 8, 9, 10 and 13, with
// the record's pen, fill and background. Returns SetPenAttributes' result, 0 for no object.
int KRV_CREATESYMBOLFROMCGM(const CgmPrimitive* primitive);
// Frees the filter library when it was loaded.
void UnloadCgmFilter();
