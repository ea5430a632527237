// The program's font table built from the screen's faces, and the Font dialog applied to new
// text and to the selection.
#include <gtest/gtest.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstring>
#include <string>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/fontdialog.h"
#include "app/frame.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/textedit.h"
#include "draw/text.h"
#include "resources/korva_ids.h"

namespace {

using namespace win16::testing;

class FontDialogTest : public app_test::StartedShellTest {
  protected:
    // Gives the face's position in the table, or -1 if it is missing. Text objects store the
    // entry's index instead, so a position must go through ReadFontEntry before it is compared
    // with fontIndex.
    int PositionOf(const char* face) const {
        int position = -1;
        return FindFontByFace(Fonts, face, position) ? position : -1;
    }
    // The dialog is modeless: the command returns with it still open, and the tests then work its
    // controls one by one. With the dialog already open this returns the same window.
    HWND OpenDialog() {
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_GRAPHICS_TEXT, 0);
        RunUntilIdle();
        return Wnd->fontPalette;
    }
    // A text typed with the Text tool and then selected.
    DrawingObject* SelectedText(const std::string& text) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, TOOL_TEXT, 0);
        // Moves the clock on a second so that the click is too late to pair with an earlier one as
        // a double-click.
        AdvanceClock(1000);
        Click(ClientPoint(canvas, 80, 80));
        RunUntilIdle();
        TypeText(text);
        Key(VK_ESCAPE);
        RunUntilIdle();
        // The previous link of the first object leads round to the last one, which is the text
        // just typed.
        DrawingObject* object = Wnd->objects.first->previous;
        GetSelection()->Add(object);
        // Has to follow Add, so that the selection's rectangle takes in the new object.
        GetSelection()->ComputeRect();
        return object;
    }
};

TEST_F(FontDialogTest, TheTableHoldsTheScreensFacesAndNewTextTheSystemFontsSize) {
    ASSERT_GT(Fonts.count, 5);
    FontEntry entry;
    ASSERT_TRUE(ReadFontEntry(Fonts, PositionOf("Helv"), entry));
    EXPECT_EQ(entry.fontType, RASTER_FONTTYPE);
    // A scalable face carries no font type flag, where the raster face above has RASTER_FONTTYPE.
    ASSERT_TRUE(ReadFontEntry(Fonts, PositionOf("Arial"), entry));
    EXPECT_EQ(entry.fontType, 0);
    EXPECT_GT(DefaultTextStyle.height, 0);
    EXPECT_GT(DefaultTextStyle.width, 0);
    // The System font's size is among those the Font dialog lists for it.
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // Starts zeroed, so a size that cannot be read counts as 0 and fails the last check.
    char shown[8] = {};
    const LRESULT item = SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_GETCURSEL, 0, 0);
    SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_GETTEXT, WPARAM(item), LPARAM(shown));
    EXPECT_EQ(std::atoi(shown), DefaultTextStyle.pointSize);
    EXPECT_GT(DefaultTextStyle.pointSize, 0);
}

TEST_F(FontDialogTest, OkAppliesTheFaceSizeAndStyleToTheSelectedText) {
    DrawingObject* text = SelectedText("Sized");
    // A copy, because applying the font changes the object's own rectangle.
    const RECT before = text->rect;
    HWND dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // The flag and Wnd->fontPalette both say that the dialog is open, and after OK both must be
    // cleared.
    EXPECT_TRUE(windowFlags & WINDOW_FONT_PALETTE);
    char caption[40] = {};
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Korva - Fonts");
    // Opening it again only focuses it.
    EXPECT_EQ(OpenDialog(), dialog);

    const int arial = PositionOf("Arial");
    SelectListItem(dialog, IDC_FONT_FACES, arial);
    RunUntilIdle();
    // A scalable face lists 2 to 142 in steps of 2.
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_GETCOUNT, 0, 0), 71);
    // Item 15 counts from 0 in a list that starts at 2 and goes up by 2: 2 + 15 x 2 = 32. The 71
    // items follow in the same way from (142 - 2) / 2 + 1.
    SelectListItem(dialog, IDC_FONT_SIZES, 15);  // 32 points
    ClickControl(dialog, IDC_FONT_BOLD);
    ClickControl(dialog, IDC_FONT_OPAQUE);
    RunUntilIdle();
    ClickControl(dialog, IDOK);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(Wnd->fontPalette);
    EXPECT_FALSE(windowFlags & WINDOW_FONT_PALETTE);

    FontEntry entry;
    ReadFontEntry(Fonts, arial, entry);
    // The object holds the entry's index and not the list position that was clicked.
    EXPECT_EQ(text->area.text.fontIndex, entry.index);
    EXPECT_EQ(text->area.text.pointSize, 32);
    EXPECT_EQ(text->flags & (TEXT_BOLD | TEXT_OPAQUE), TEXT_BOLD | TEXT_OPAQUE);
    EXPECT_GT(text->area.text.charHeight, 0);
    // The bigger font gives a bigger rectangle from the same corner.
    EXPECT_EQ(text->rect.left, before.left);
    EXPECT_GT(text->rect.bottom - text->rect.top, before.bottom - before.top);
    EXPECT_TRUE(GetModified());
}

TEST_F(FontDialogTest, WithNothingSelectedTheChoiceIsForNewTextAndRasterSizesAreListed) {
    // A colour set beforehand, so that the test can see OK leave the colours alone while it
    // replaces face, size and style.
    DefaultTextStyle.textColor = RGB(200, 0, 0);
    HWND dialog = OpenDialog();
    ClickControl(dialog, IDC_FONT_STAY_UP);
    const int helv = PositionOf("Helv");
    SelectListItem(dialog, IDC_FONT_FACES, helv);
    RunUntilIdle();
    const LRESULT count = SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_GETCOUNT, 0, 0);
    // Item 1 is used below, so the list needs at least two sizes.
    ASSERT_GT(count, 1);
    EXPECT_LE(count, ENUM_BLOCK_FONTS);
    char first[8] = {};
    // The size is read from the list instead of being written here, because raster sizes depend on
    // the fonts of the screen.
    SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_GETTEXT, 1, LPARAM(first));
    SelectListItem(dialog, IDC_FONT_SIZES, 1);
    ClickControl(dialog, IDC_FONT_ITALIC);
    ClickControl(dialog, IDOK);
    RunUntilIdle();
    EXPECT_TRUE(IsWindow(dialog));  // Stay Up
    // The style for new text keeps the table position, unlike a text object, which keeps the
    // index.
    EXPECT_EQ(DefaultTextStyle.position, helv);
    EXPECT_EQ(DefaultTextStyle.pointSize, std::atoi(first));
    EXPECT_EQ(DefaultTextStyle.style, TEXT_ITALIC);
    EXPECT_GT(DefaultTextStyle.height, 0);
    EXPECT_EQ(DefaultTextStyle.textColor, RGB(200, 0, 0));  // colours stay
    // Stay Up holds the dialog open after OK only; Cancel still closes it.
    ClickControl(dialog, IDCANCEL);
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(dialog));

    // The next text is made in that font.
    SendMessage(Wnd->frameWindow, WM_COMMAND, TOOL_TEXT, 0);
    AdvanceClock(1000);
    Click(ClientPoint(canvas, 50, 50));
    RunUntilIdle();
    TypeText("new");
    Key(VK_ESCAPE);
    RunUntilIdle();
    const DrawingObject* made = Wnd->objects.first->previous;
    EXPECT_EQ(made->area.text.pointSize, DefaultTextStyle.pointSize);
    EXPECT_EQ(made->area.text.charHeight, DefaultTextStyle.height);
    EXPECT_EQ(made->flags & TEXT_ITALIC, TEXT_ITALIC);
    // A text object keeps its text colour in penColor.
    EXPECT_EQ(made->penColor, RGB(200, 0, 0));
}

TEST_F(FontDialogTest, OkWithoutAPointSizeIsRefused) {
    // An extra face kept from a drawing, with no sizes yet.
    LOGFONT lost;
    std::strcpy(lost.lfFaceName, "Lost Face");
    // The entry is added before the dialog opens, so that its list of faces includes it.
    const int position = AddFontEntry(Fonts, lost, 1, RASTER_FONTTYPE, false, 0);
    ASSERT_GE(position, 0);
    const TextStyle before = DefaultTextStyle;
    HWND dialog = OpenDialog();
    SelectListItem(dialog, IDC_FONT_FACES, position);
    RunUntilIdle();
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_GETCOUNT, 0, 0), 0);
    // Made just before OK, since its constructor forgets all boxes and answers so far. Numbers()
    // then covers this one click.
    app_test::MessageBoxes boxes;
    boxes.Answer();
    ClickControl(dialog, IDOK);
    RunUntilIdle();
    ASSERT_EQ(boxes.Numbers().size(), 1u);
    EXPECT_EQ(boxes.Numbers()[0], 23);
    // A refused OK leaves the dialog open for another choice and the style for new text as it was.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(DefaultTextStyle.position, before.position);
    EXPECT_EQ(DefaultTextStyle.pointSize, before.pointSize);
}

TEST_F(FontDialogTest, RefreshKeepsAFaceTheScreenLacksWithTheSizesItsTextsUse) {
    LOGFONT lost;
    std::strcpy(lost.lfFaceName, "Lost Face");
    const int position = AddFontEntry(Fonts, lost, 0, RASTER_FONTTYPE, false, 0);
    DrawingObject* text = SelectedText("kept");
    // Ties the text to the missing face. The refresh must find this use, and the size and height
    // set below, to know that the face has to be kept.
    text->area.text.fontIndex = BYTE(position);
    text->area.text.pointSize = 9;
    text->area.text.charHeight = 40;
    RefreshFontTable();
    // The refresh builds the table anew, so the old position may no longer hold and the face is
    // looked up by name. The text's index has to follow it.
    int now = -1;
    ASSERT_TRUE(FindFontByFace(Fonts, "Lost Face", now));
    EXPECT_EQ(text->area.text.fontIndex, now);
    FontEntry entry;
    ASSERT_TRUE(ReadFontEntry(Fonts, now, entry));
    EXPECT_EQ(entry.extraFace, 1);
    EXPECT_EQ(FindFontSize(FontSizeList(Fonts, now), 9), 1);
    // A face nothing uses is not kept.
    AddFontEntry(Fonts, [] {
        LOGFONT unused;
        std::strcpy(unused.lfFaceName, "Unused Face");
        return unused;
    }(), 0, RASTER_FONTTYPE, false, 0);
    RefreshFontTable();
    EXPECT_FALSE(FindFontByFace(Fonts, "Unused Face", now));
    // Still there after a second refresh, since the text goes on using it. Being kept once is not
    // enough for a face without users.
    EXPECT_TRUE(FindFontByFace(Fonts, "Lost Face", now));
}

}  // namespace
