// Icons and cursors: the standard ones and a module's resources.
#include "fixture.h"

#include <win16/resource.h>

namespace win16::test {
namespace {

using namespace win16::testing;
using IconTest = UserTest;

// Loads icons and cursors, draws them and reads the pixels back from the screen. The cursor under
// test is built byte by byte, low byte first, as an image and a group that points to it; the image
// comes first because the group records its size. Both are attached to a made-up instance, where
// LoadCursor finds them by name. The other tests use the stock hand icon, drawn directly or shown
// as a minimised window's class icon.
void PutWord(std::vector<BYTE>& v, WORD w) {
    v.push_back(LOBYTE(w));
    v.push_back(HIBYTE(w));
}
void PutDword(std::vector<BYTE>& v, DWORD d) {
    PutWord(v, LOWORD(d));
    PutWord(v, HIWORD(d));
}

// An 8 x 8 one-bit cursor whose top-left 4 x 4 pixels are white and opaque, the rest
// transparent; hotspot (2, 3).
std::vector<BYTE> CursorImage() {
    std::vector<BYTE> v;
    PutWord(v, 2);
    PutWord(v, 3);
    PutDword(v, 40);
    PutDword(v, 8);
    PutDword(v, 16);  // XOR and AND halves
    PutWord(v, 1);
    PutWord(v, 1);
    // The fields so far take 4 + 4 + 4 + 2 + 2 = 16 bytes, and six zero DWORDs bring the header to
    // the 40 it declares.
    for (int i = 0; i < 6; ++i)
        PutDword(v, 0);
    PutDword(v, 0);           // black
    PutDword(v, 0x00FFFFFF);  // white
    // A row of 8 pixels is one byte, padded to a DWORD. The low byte goes out first, so 0xF0 sets
    // the left four pixels. Rows 7 to 4 are written first and stay empty.
    for (int row = 7; row >= 0; --row)
        PutDword(v, row < 4 ? 0xF0 : 0);  // XOR, bottom-up
    // A clear AND bit with a set XOR bit gives white; a set AND bit with a clear XOR bit keeps
    // what is on the screen.
    for (int row = 7; row >= 0; --row)
        PutDword(v, row < 4 ? 0x0F : 0xFF);  // AND
    return v;
}

std::vector<BYTE> CursorGroup(DWORD size) {
    std::vector<BYTE> v;
    PutWord(v, 0);
    PutWord(v, 2);
    PutWord(v, 1);
    PutWord(v, 8);
    PutWord(v, 16);
    PutWord(v, 1);
    PutWord(v, 1);
    PutDword(v, size);
    // The id of the image this entry stands for, which must match the second key of the image's
    // ResourceEntry.
    PutWord(v, 1);
    return v;
}

TEST_F(IconTest, StandardIconsAreDrawnWithTheirMasks) {
    HWND h = Frame();
    RunUntilIdle();
    HICON hand = LoadIcon(HINSTANCE(), IDI_HAND);
    ASSERT_TRUE(hand);
    // Loading the same standard icon again gives the same handle.
    EXPECT_EQ(LoadIcon(HINSTANCE(), IDI_HAND), hand);
    EXPECT_FALSE(LoadIcon(HINSTANCE(), MAKEINTRESOURCE(1234)));
    HDC dc = GetDC(h);
    EXPECT_TRUE(DrawIcon(dc, 10, 10, hand));
    ReleaseDC(h, dc);
    EXPECT_EQ(ClientPixel(h, 26, 20), RGB(255, 0, 0));      // the red disc
    EXPECT_EQ(ClientPixel(h, 10, 10), RGB(255, 255, 255));  // a corner shows the window
    EXPECT_EQ(ClientPixel(h, 26, 26), RGB(255, 255, 255));  // the white bar
    EXPECT_FALSE(DrawIcon(dc, 0, 0, HICON()));
}

TEST_F(IconTest, CursorResourcesLoadAndBecomeTheCursor) {
    std::vector<BYTE> image = CursorImage();
    std::vector<BYTE> group = CursorGroup(static_cast<DWORD>(image.size() - 4));
    win16::ResourceEntry entries[] = {
        {win16::ResourceKey{1, nullptr}, win16::ResourceKey{1, nullptr}, image},
        {win16::ResourceKey{12, nullptr}, win16::ResourceKey{0, "ZOOMCUR"}, group}};
    HINSTANCE instance(DWORD{0x4321});
    ASSERT_TRUE(AttachResources(instance, win16::ResourceTable{entries}));
    // The table holds the name in capitals, so this finds it only if case is ignored.
    HCURSOR zoom = LoadCursor(instance, "ZoomCur");
    ASSERT_TRUE(zoom);
    EXPECT_FALSE(LoadCursor(instance, "NoSuch"));
    SetCursor(zoom);
    EXPECT_EQ(GetCursor(), zoom);
    EXPECT_EQ(CurrentCursorId(), 0);  // not a standard one
    HWND h = Frame();
    RunUntilIdle();
    HDC dc = GetDC(h);
    DrawIcon(dc, 0, 0, HICON(zoom.value));
    ReleaseDC(h, dc);
    EXPECT_EQ(ClientPixel(h, 1, 1), RGB(255, 255, 255));
    DetachResources(instance);
}

TEST_F(IconTest, AMinimisedWindowShowsItsClassIcon) {
    HWND h = Frame();
    SetClassWord(h, GCW_HICON, static_cast<WORD>(LoadIcon(HINSTANCE(), IDI_HAND).value));
    ShowWindow(h, SW_MINIMIZE);
    RunUntilIdle();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXICON));
    // The same red disc as in the first test: there (26, 20) less the origin (10, 10) is (16, 10)
    // within the icon, here it is (16, 8).
    EXPECT_EQ(ScreenPixel(r.left + 16, r.top + 8), RGB(255, 0, 0));
}

}  // namespace
}  // namespace win16::test
