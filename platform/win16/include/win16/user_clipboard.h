// The clipboard: one for the desktop, opened by one window at a time.
//
// EmptyClipboard makes the opening window the owner: the previous owner gets
// WM_DESTROYCLIPBOARD and the data goes (global blocks freed, bitmaps and palettes deleted, a
// METAFILEPICT's metafile deleted with its block; private formats CF_PRIVATEFIRST..LAST are the
// owner's to free on WM_DESTROYCLIPBOARD). SetClipboardData with a null handle offers a format
// for delayed rendering: GetClipboardData then sends WM_RENDERFORMAT to the owner, which answers
// with SetClipboardData (without opening the clipboard). When the owner is destroyed while
// formats wait to be rendered, it gets WM_RENDERALLFORMATS first; formats still without data
// afterwards are dropped. Once on the clipboard a handle belongs to it.
//
// Registered formats are numbered from 0xC000, their names compared without regard to case as
// atoms are. With the SDL2 display running, CF_TEXT goes to the desktop's clipboard when the
// clipboard is closed and comes from it when another program has put text there.
#pragma once

#include <win16/types.h>

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_SYLK = 4;
inline constexpr UINT CF_DIF = 5;
inline constexpr UINT CF_TIFF = 6;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;
inline constexpr UINT CF_OWNERDISPLAY = 0x0080;
inline constexpr UINT CF_DSPTEXT = 0x0081;
inline constexpr UINT CF_DSPBITMAP = 0x0082;
inline constexpr UINT CF_DSPMETAFILEPICT = 0x0083;
inline constexpr UINT CF_PRIVATEFIRST = 0x0200;
inline constexpr UINT CF_PRIVATELAST = 0x02FF;
inline constexpr UINT CF_GDIOBJFIRST = 0x0300;
inline constexpr UINT CF_GDIOBJLAST = 0x03FF;

// The block of CF_METAFILEPICT: the mapping mode, the picture's extents and the metafile.
struct METAFILEPICT {
    int mm = 0;
    int xExt = 0;
    int yExt = 0;
    HMETAFILE hMF;
};
using LPMETAFILEPICT = METAFILEPICT*;

// FALSE when another window has the clipboard open. A null window opens it for the program.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// FALSE unless the clipboard is open.
BOOL EmptyClipboard();
// The handle, or null when the clipboard is not open (nor being rendered into) or the format
// is 0. A null `data` offers the format for delayed rendering.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Null when the clipboard is not open or the format is not there (or its owner rendered
// nothing). The handle stays the clipboard's.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The formats in the order they were set: 0 starts, the last gives 0. Needs the clipboard open.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// 0 for an empty or too long (over 255 characters) name.
UINT RegisterClipboardFormat(LPCSTR name);
// Copies a registered format's name, at most size - 1 characters; 0 for other formats.
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

namespace win16 {

// How a clipboard viewer of ours asks the owner to paint CF_OWNERDISPLAY: WM_PAINTCLIPBOARD
// with wParam the viewer and lParam's low 32 bits a global block holding the viewer's
// PAINTSTRUCT (from BeginPaint, ended here). FALSE when CF_OWNERDISPLAY is not on the clipboard
// or it has no owner.
BOOL PaintClipboardOwnerDisplay(HWND viewer);

}  // namespace win16
