/*
 * Drives the running shell's status bar and its Status, Dimension and Preferences dialogs through
 * messages, clicks and typed values, then checks the globals, menu texts and bar texts that
 * result. RunCommandDialog sends a menu command and hands the open dialog to a callback, which has
 * to end it with OK or Cancel. Bar fields are checked by the text last drawn in them or, where
 * leftovers matter, by their pixels. The tests write to shared globals such as Dimensions,
 * RulerGrid and Settings, so the steps within a test build on each other and their order matters.
 */
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/canvas.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/objects.h"
#include "app/settings.h"
#include "app/status.h"
#include "app/tests/shell_fixture.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

namespace {

// Starts the shell before each test. The texts drawn during the start are forgotten last, so an
// empty StatusBarText later means that the field was not drawn since. A failed Start ends SetUp
// and the test body is not run.
class StatusTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        ForgetStatusBarTexts();
    }
    // Turns every field and the bar on through the Status dialog.
    void ShowEverything() {
        // A click toggles a box, so this works only while the fields and the bar are still off; a
        // second call in the same test would turn them off again.
        RunCommandDialog(IDM_STATUS, [](HWND dialog) {
            for (int box : {IDC_STATUS_COORDINATES, IDC_STATUS_DIMENSIONS, IDC_STATUS_FREE_MEMORY,
                            IDC_STATUS_SNAP, IDC_STATUS_SHOW}) {
                win16::testing::ClickControl(dialog, box);
            }
            win16::testing::ClickControl(dialog, IDOK);
        });
    }
    // Appends the object to the window's own list and returns a reference to that listed object,
    // with its origin at the top left of the rectangle. The kind is free: the length test uses it
    // for a line as well.
    DrawingObject& AddRect(BYTE kind, RECT r) {
        DrawingObject* o = ObjectListAppend(Wnd->objects, NewDrawingObject());
        o->kind = kind;
        o->rect = r;
        o->originX = r.left;
        o->originY = r.top;
        return *o;
    }
    // Makes the object the whole selection. The selection's rectangle is computed before
    // SelectionChanged, so that whatever reacts to the change finds the new size and not the old
    // one.
    void Select(DrawingObject& o) {
        SelectionList* s = CurrentDocument->GetSelection();
        s->Clear();
        s->Add(&o);
        s->ComputeRect();
        CurrentDocument->SelectionChanged();
    }
    // Looks the item up by command id, not by position. The buffer starts zeroed, so an item that
    // is not found gives an empty string.
    std::string MenuText(int item) {
        char text[80] = {};
        GetMenuString(GetMenu(Wnd->frameWindow), item, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
};

TEST_F(StatusTest, DeviceToUnitsTakesAPixelOffAndNeverWraps) {
    const int inch = UnitsPerInch(0);
    const int pixel = inch / GetDeviceCaps(CanvasDC(0).get(), LOGPIXELSX);
    // The third case needs a length that is above zero yet below one pixel, and pixel - 1 is that
    // only if a pixel spans at least two units.
    ASSERT_GT(pixel, 1);
    const double perInch = std::trunc(UnitLength(0));
    struct Case {
        int length;
        double scale;
        bool inches;
        double expected;
    };
    // A length loses one pixel, is multiplied by the scale, divided by the whole units per inch or
    // centimeter, and then gets 0.0005 added. The addition comes after the scale, so it stays
    // 0.0005 at scale 100. Zero stays exactly zero, and a negative length mirrors the positive
    // one, the 0.0005 included.
    const Case cases[] = {
        {0, 1, true, 0},
        {inch, 1, true, (inch - pixel) / perInch + 0.0005},
        {pixel - 1, 1, true, 0.0005},  // under one pixel: no length, not 65535 of them
        {-inch, 1, true, -((inch - pixel) / perInch + 0.0005)},
        {inch, 100, true, (inch - pixel) * 100 / perInch + 0.0005},
        {inch, 1, false, (inch - pixel) / std::trunc(inch / 2.54) + 0.0005},
    };
    for (const Case& c : cases) {
        Dimensions.scale = c.scale;
        // Only the VIEW_INCHES bit changes; the other ruler and grid flags keep their values.
        RulerGrid.flags = static_cast<BYTE>(c.inches ? RulerGrid.flags | VIEW_INCHES
                                                     : RulerGrid.flags & ~VIEW_INCHES);
        EXPECT_NEAR(DeviceToUnits(Wnd->canvasWindow, c.length, true), c.expected, 1e-9)
            << c.length << " at scale " << c.scale;
    }
    char one[16];
    // The last case left the flag on centimeters, so inches are set again. At 96 pixels to the
    // inch the result is 95 / 96 + 0.0005 = 0.9901, printed as 0.99.
    RulerGrid.flags |= VIEW_INCHES;
    Dimensions.scale = 1;
    std::snprintf(one, sizeof one, "%.2f", DeviceToUnits(Wnd->canvasWindow, inch, true));
    EXPECT_STREQ(one, "0.99") << "one inch less a pixel's worth";
}

TEST_F(StatusTest, TheBarShowsPositionSizeLineLengthAndMemory) {
    RECT before{};
    GetClientRect(Wnd->canvasWindow, &before);
    ShowEverything();
    EXPECT_EQ(dialogCaptions, std::vector<std::string>{"Korva - Status"});
    HWND bar = VisibleStatusBar();
    ASSERT_TRUE(bar);
    RECT after{};
    GetClientRect(Wnd->canvasWindow, &after);
    EXPECT_EQ(after.bottom, before.bottom - STATUS_HEIGHT) << "the frame made room";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(bar, STATUS_SNAP_ID)));
    // Free memory in kilobytes; a figure too long for the field's eleven characters is whole.
    for (const auto& [bytes, text] : {std::pair<DWORD, std::string>{2048 * 1024, "2048K free "},
                                      {0xFFFFFFFF, "4194304K free"}}) {
        win16::testing::SetFreeSpace(bytes);
        StatusBarUpdate(STATUS_FREE_MEMORY, 0, 0, 0);
        EXPECT_EQ(StatusBarText(STATUS_FREE_MEMORY), text);
    }
    win16::testing::SetFreeSpace(std::nullopt);

    // A move over the canvas: the position in inches.
    const int inch = UnitsPerInch(0);
    POINT device{0, 0};
    {
        CanvasDC dc(ViewIndex);
        // One inch and, at 96 pixels to the inch, one pixel more. LPtoDP converts in place, so the
        // logical point is copied to device first.
        POINT logical{static_cast<std::int16_t>(inch + inch / 96 * 1), 0};
        device = logical;
        LPtoDP(dc.get(), &device, 1);
    }
    win16::testing::MouseMove(win16::testing::ClientPoint(Wnd->canvasWindow, device.x, 5));
    win16::testing::RunUntilIdle();
    const std::string position = StatusBarText(STATUS_POSITION);
    // The text has a fixed width of 22 characters, whatever the figures are.
    EXPECT_EQ(position.size(), 22u);
    EXPECT_EQ(position.substr(0, 1), "(");
    EXPECT_NE(position.find(") in"), std::string::npos) << position;

    // Selections: a rectangle's size, a line's length, blanks for nothing.
    const int inchDown = UnitsPerInch(1);
    // Two inches by one, each less a pixel: 2 - 1/96 + 0.0005 = 1.9901 gives 1.99, and the height
    // gives 0.99 in the same way.
    DrawingObject& box = AddRect(KIND_RECTANGLE, {0, 0, static_cast<std::int16_t>(2 * inch),
                                                  static_cast<std::int16_t>(inchDown)});
    Select(box);
    EXPECT_EQ(StatusBarText(STATUS_LOGICAL_SIZE).substr(0, 19), "(1.99 X 0.99) in   ");
    // Sides of three and four inches make a diagonal of five, which reads 4.99 once the pixel is
    // taken off. Both sides use the horizontal unit, so the triangle is exact in logical units.
    DrawingObject& line = AddRect(KIND_LINE, {0, 0, static_cast<std::int16_t>(3 * inch),
                                              static_cast<std::int16_t>(4 * inch)});
    line.penWidth = 0;
    Select(line);
    EXPECT_EQ(StatusBarText(STATUS_LINE_LENGTH).substr(0, 11), "(4.99 ) in ");
    CurrentDocument->GetSelection()->Clear();
    CurrentDocument->SelectionChanged();
    // An empty selection writes blanks over the full width of the field, not an empty string.
    EXPECT_EQ(StatusBarText(STATUS_LOGICAL_SIZE), std::string(27, ' '));

    // The Dimension dialog's units show at once: feet, 12 to the inch.
    RunCommandDialog(IDM_DIMENSIONS, [](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_UNIT_FT);
        SetDlgItemText(dialog, IDC_DIM_SCALE, "12");
        win16::testing::ClickControl(dialog, IDOK);
    });
    // Selecting the box again writes its size in the new units: (2 - 1/96) * 12 = 23.875 shows as
    // 23.88, and (1 - 1/96) * 12 = 11.875 as 11.88.
    Select(box);
    EXPECT_EQ(StatusBarText(STATUS_LOGICAL_SIZE).substr(0, 20), "(23.88 X 11.88) ft  ");
}

// Blanks are narrower than figures: a size that is blanked or replaced by a shorter one leaves
// nothing of the longer text behind.
TEST_F(StatusTest, ABlankedSizeLeavesNoTraceOfTheOldOne) {
    ShowEverything();
    HWND bar = VisibleStatusBar();
    ASSERT_TRUE(bar);
    // A large scale makes the text long, so that leftovers would show: five inches at 99 to the
    // inch give a width of about 493.97.
    RunCommandDialog(IDM_DIMENSIONS, [](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_UNIT_MI);
        SetDlgItemText(dialog, IDC_DIM_SCALE, "99");
        win16::testing::ClickControl(dialog, IDOK);
    });
    const int inch = UnitsPerInch(0);
    DrawingObject& box = AddRect(KIND_RECTANGLE, {0, 0, static_cast<std::int16_t>(5 * inch),
                                                  static_cast<std::int16_t>(5 * inch)});
    RECT client{};
    GetClientRect(bar, &client);
    // The strip searched runs from 34 character widths after the left edge to 14 before the right
    // edge, over the full height of the bar.
    const int left = static_cast<int>(34 * App->charWidth);
    const int right = client.right - static_cast<int>(14 * App->charWidth);
    // Counts every pixel that is not pure white, so the test relies on the bar having a white
    // background there.
    auto inkInSizeField = [&] {
        int ink = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = left; x < right; ++x) {
                ink += win16::testing::ClientPixel(bar, x, y) != RGB(255, 255, 255);
            }
        }
        return ink;
    };
    Select(box);
    win16::testing::RunUntilIdle();
    // Without ink here the zero at the end would prove nothing.
    ASSERT_GT(inkInSizeField(), 0) << "the size is shown";
    CurrentDocument->GetSelection()->Clear();
    CurrentDocument->SelectionChanged();
    win16::testing::RunUntilIdle();
    EXPECT_EQ(inkInSizeField(), 0);
}

TEST_F(StatusTest, ANarrowBarKeepsOnlyTheSnapBox) {
    ShowEverything();
    HWND bar = VisibleStatusBar();
    ASSERT_TRUE(bar);
    // The fields stay turned on in the flags; only the frame's width of 20 characters keeps them
    // from being drawn. The old texts are forgotten after the resize and the whole bar is painted
    // again, so an empty text means a skipped field.
    MoveWindow(Wnd->frameWindow, 0, 0, static_cast<int>(20 * App->charWidth), 300, TRUE);
    ForgetStatusBarTexts();
    InvalidateRect(bar, nullptr, TRUE);
    win16::testing::RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(bar, STATUS_SNAP_ID)));
    EXPECT_EQ(StatusBarText(STATUS_POSITION), "");
    EXPECT_EQ(StatusBarText(STATUS_FREE_MEMORY), "");
}

TEST_F(StatusTest, SnapFromTheMenuAndFromTheBarsBox) {
    ShowEverything();
    HWND snap = GetDlgItem(VisibleStatusBar(), STATUS_SNAP_ID);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SNAP, 0);
    // The menu names what the command will do next, so it offers Off while snap is on. The menu
    // item and the bar's box have to agree whichever of them was used.
    EXPECT_EQ(MenuText(IDM_SNAP), "&Snap Off");
    EXPECT_EQ(IsDlgButtonChecked(VisibleStatusBar(), STATUS_SNAP_ID), 1u);
    win16::testing::ClickControl(VisibleStatusBar(), STATUS_SNAP_ID);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(statusFlags & STATUS_SNAP_ON, 0);
    EXPECT_EQ(MenuText(IDM_SNAP), "&Snap On");
    EXPECT_EQ(IsDlgButtonChecked(VisibleStatusBar(), STATUS_SNAP_ID), 0u);
    // The click must not leave the focus in the box, or the frame would no longer get the keys.
    EXPECT_EQ(GetFocus(), Wnd->frameWindow);
    (void)snap;

    // Show Status off hides the bar and gives its room back.
    RunCommandDialog(IDM_STATUS, [](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_STATUS_SHOW);
        win16::testing::ClickControl(dialog, IDOK);
    });
    EXPECT_FALSE(VisibleStatusBar());
    // Hiding the bar leaves the choice of fields as it was, ready for the next time it is shown.
    EXPECT_EQ(statusFlags & STATUS_FIELDS, STATUS_FIELDS);
}

TEST_F(StatusTest, DimensionDialogRefusesAScaleOfZeroAndCancelKeepsAll) {
    const DimensionRecord before = Dimensions;
    for (const char* bad : {"0", "-2"}) {
        // The answer is set up before the dialog runs, because the message comes up while OK is
        // being handled.
        messages.Answer();
        RunCommandDialog(IDM_DIMENSIONS, [bad](HWND dialog) {
            SetDlgItemText(dialog, IDC_DIM_SCALE, bad);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(dialog)) << "refused: the dialog stays";
            // The refused dialog is still open and has to be cancelled for RunCommandDialog to
            // return.
            win16::testing::ClickControl(dialog, IDCANCEL);
        });
    }
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{MSG_INVALID_VALUE, MSG_INVALID_VALUE}));
    EXPECT_EQ(Dimensions.scale, before.scale);
    EXPECT_STREQ(Dimensions.unitName, "in");

    // Per cm switches the rulers and grid; the spin bar steps by a quarter.
    RunCommandDialog(IDM_DIMENSIONS, [](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_UNIT_MM);
        SendMessage(dialog, WM_COMMAND, IDC_DIM_CENTIMETERS, 0);
        char label[16] = {};
        GetDlgItemText(dialog, IDC_DIM_SCALE_LABEL, label, sizeof label);
        EXPECT_STREQ(label, "&per cm");
        // In Win16 a scroll message carries the control's handle in the high word of lParam. One
        // line up takes the scale from 1 to 1.25.
        SendMessage(dialog, WM_VSCROLL, SB_LINEUP,
                    MAKELPARAM(0, static_cast<WORD>(GetDlgItem(dialog, IDC_DIM_SCALE_SPIN).value)));
        win16::testing::ClickControl(dialog, IDOK);
    });
    EXPECT_STREQ(Dimensions.unitName, "mm");
    EXPECT_EQ(Dimensions.unitButton, IDC_UNIT_MM);
    EXPECT_DOUBLE_EQ(Dimensions.scale, 1.25);
    EXPECT_EQ(RulerGrid.flags & VIEW_INCHES, 0);

    RunCommandDialog(IDM_DIMENSIONS, [](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_UNIT_YR);
        win16::testing::ClickControl(dialog, IDCANCEL);
    });
    EXPECT_STREQ(Dimensions.unitName, "mm");
}

TEST_F(StatusTest, PreferencesSnapTheAngleWrapTheCornersAndCancelKeepsAll) {
    struct Case {
        const char* angle;
        const char* corner;
        int wantAngle;
        int wantCorner;
    };
    // The angle ends on a quarter turn: 136 and 200 become 180, 270 is kept and 300 becomes 90.
    // The corner width wraps at 65: 64 stays, 65 becomes 0 and 70 becomes 5.
    const Case cases[] = {
        {"200", "70", 180, 5},
        {"270", "64", 270, 64},
        {"300", "1", 90, 1},
        {"136", "65", 180, 0},
    };
    for (const Case& c : cases) {
        RunCommandDialog(IDM_PREFERENCES, [&c](HWND dialog) {
            SetDlgItemText(dialog, IDC_PREF_ROTATION, c.angle);
            SetDlgItemText(dialog, IDC_PREF_CORNER_WIDTH, c.corner);
            win16::testing::ClickControl(dialog, IDC_OK_1003);
        });
        EXPECT_EQ(Settings.rotationAngle, c.wantAngle) << c.angle;
        EXPECT_EQ(Settings.cornerWidth, c.wantCorner) << c.corner;
        EXPECT_EQ(Settings.cornerHeight, 32);
    }
    // The last case left a corner width of 0, and the canvas has taken it over.
    EXPECT_EQ(CanvasGesture().cornerDevice.cx, 0) << "new rounded rectangles take the size";
    EXPECT_EQ(dialogCaptions.front(), "Korva - Preferences");

    RunCommandDialog(IDM_PREFERENCES, [](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PREF_TEXT_PROOF), 0u) << "no mode set yet";
        win16::testing::ClickControl(dialog, IDC_PREF_TEXT_HIDE);
        win16::testing::ClickControl(dialog, IDC_PREF_DRAW_PATTERNS);
        win16::testing::ClickControl(dialog, IDC_PREF_EXPORT_WIDTH);
        win16::testing::ClickControl(dialog, IDC_OK_1003);
    });
    EXPECT_EQ(preferenceFlags, PREF_TEXT_HIDE | PREF_DRAW_PATTERNS);
    // The export box is kept in Settings, apart from the text and drawing bits in preferenceFlags.
    EXPECT_EQ(Settings.exportFlags, 0x04);

    RunCommandDialog(IDM_PREFERENCES, [](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_PREF_TEXT_DRAFT);
        win16::testing::ClickControl(dialog, IDC_PREF_AUTO_CALC);
        // 270 differs from the 180 left by the last case above, so a value that slipped through
        // Cancel would show.
        SetDlgItemText(dialog, IDC_PREF_ROTATION, "270");
        win16::testing::ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(preferenceFlags, PREF_TEXT_HIDE | PREF_DRAW_PATTERNS);
    EXPECT_EQ(Settings.rotationAngle, 180);
}

}  // namespace
