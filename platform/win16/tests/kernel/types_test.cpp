/*
 * Checks at compile time and at run time how handle types convert, and that packed values and
 * structures keep the 16-bit Windows layout.
 */
#include <windows.h>

#include <gtest/gtest.h>

TEST(HandleTypes, ConvertUpwardImplicitlyAndBackExplicitly) {
    HPEN pen(7u);
    HGDIOBJ object = pen;
    HANDLE any = object;
    EXPECT_EQ(any.value, 7u);
    EXPECT_EQ(HPEN(object), pen);
    EXPECT_FALSE(HWND());
    HWND none = NULL;
    EXPECT_TRUE(none == nullptr);
    static_assert(!std::is_convertible_v<HGDIOBJ, HPEN>);
    static_assert(!std::is_convertible_v<HPEN, HBRUSH>);
}

TEST(PackingHelpers, FollowWindowsLayout) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(MAKELONG(0x1234, 0xABCD), 0xABCD1234u);
    EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
    EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
    // Coordinates are 16 bits wide, so two take 4 bytes and four take 8.
    EXPECT_EQ(sizeof(POINT), 4u);
    EXPECT_EQ(sizeof(RECT), 8u);
}
