// Icon and cursor images as USER keeps them: a colour and an AND mask per pixel (mask 1: the
// colour is XORed onto what is there, so black leaves it as it was).
#pragma once

#include "user/state.h"

namespace win16::user {

struct IconPixels {
    int width = 0;
    int height = 0;
    POINT hotspot;
    std::vector<COLORREF> color;  // row by row from the top
    std::vector<BYTE> mask;
};

DWORD AddImage(IconPixels pixels);
const IconPixels* ImageOf(DWORD handle);
void DrawImage(HDC dc, int x, int y, const IconPixels& p);
HCURSOR LoadCursorResource(HINSTANCE instance, LPCSTR name);
// IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK; null for another id.
HICON StandardIcon(std::uintptr_t id);
void ResetStandardIcons();
void ResetImages();

}  // namespace win16::user
