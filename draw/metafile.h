// The drawing as a Windows metafile: painted with the ordinary painters into a metafile DC, for
// the clipboard's picture (a memory metafile) and File > Export as a .WMF file. Bitmap objects
// are left out of a metafile.
//
// The picture's window is the list's bounding rectangle (origin its top-left, extent its width
// and height), so that a reader shows it at the drawing's size whatever its position.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// Paints the list into a new metafile (a memory one for a null file name) under the current
// view of `dc`, which is left as it was. 0 when no metafile DC could be made or the file could
// not be written; the file is then as it was.
HMETAFILE RenderListToMetafile(const ObjectList& list, HDC dc, LPCSTR fileName, BOOL clipboard);
// 0 when the file was written, 1 when the metafile could not be made (the caller shows "Error
// Saving Windows Meta File").
int ExportMetafile(HWND window, const ObjectList& list, LPCSTR fileName);
// The list as CF_METAFILEPICT (MM_ANISOTROPIC, extents in hundredths of a millimetre): the
// caller has the clipboard open and emptied, or answers a delayed-rendering request. Nothing is
// placed when memory runs out.
void SetClipboardMetafile(HWND window, const ObjectList& list);
// Paints the list straight onto the DC under the current view, for WM_PAINTCLIPBOARD. Returns 1.
int PaintClipboardPicture(const ObjectList& list, HDC dc);

// The message box text of a failed export.
inline constexpr char METAFILE_EXPORT_ERROR[] = "Error Saving Windows Meta File";
