/*
 * Checks page tiling, the page and printer set-up dialogs, and printing, down to reading back the
 * PDF. Tests put objects in the drawing, queue scripts that answer the dialogs, and then examine
 * the shared set-up records, the messages or the file. ComputePageTiles turns paper size and
 * margins into tiles, and printing makes a sheet for each tile in the chosen range that holds an
 * object. The PDF checks need pdfinfo, pdftotext and pdftoppm on the path.
 */
#include <gtest/gtest.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/grid.h"
#include "app/objects.h"
#include "app/print.h"
#include "app/tests/shell_fixture.h"
#include "app/view.h"
#include "draw/preferences.h"
#include "draw/printer.h"
#include "resources/korva_ids.h"

namespace {

class PrintTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // These globals outlive a test. They are reset before Start, or one test's paper and
        // printer would carry over into the next.
        PageSetup = PageSetupRecord{};
        PrinterDevice = {};
        printerChosen = 0;
        ASSERT_TRUE(Start());
        MapDriveD();
        // The output path comes from the profile as a path on the mapped drive; pdf holds the host
        // path of the same file for the checks.
        WriteProfileString("Korva PDF", "Output", "D:\\plan.pdf");
        pdf = PathOf("plan.pdf");
    }
    static std::string Text(HWND dialog, int item) {
        char text[64] = {};
        GetDlgItemText(dialog, item, text, sizeof text);
        return text;
    }
    static bool Checked(HWND dialog, int item) { return IsDlgButtonChecked(dialog, item) == 1; }
    DrawingObject& Add(BYTE kind, int left, int top, int right, int bottom) {
        DrawingObject* o = ObjectListAppend(Wnd->objects, NewDrawingObject());
        o->kind = kind;
        o->rect = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                   static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
        o->originX = o->rect.left;
        o->originY = o->rect.top;
        o->penWidth = 1;
        return *o;
    }
    void AddText(const char* text, int left, int top) {
        DrawingObject& o = Add(KIND_TEXT, left, top, left + 900, top + 120);
        // One byte more than the text for the closing zero, which length leaves out. GHND memory
        // is movable, so it must be locked to get a pointer. The object keeps the handle, so the
        // block is not freed here.
        HGLOBAL block = GlobalAlloc(GHND, std::strlen(text) + 1);
        std::strcpy(static_cast<char*>(GlobalLock(block)), text);
        GlobalUnlock(block);
        o.area.text.text = block;
        o.area.text.length = static_cast<WORD>(std::strlen(text));
        o.area.text.charHeight = 90;
    }
    // A black square of one inch in tile 1, texts in tiles 1 and 8 (row 1, column 1).
    void MakeDrawing() {
        preferenceFlags |= PREF_DRAW_PATTERNS;
        // Must run before the second text is placed, which uses the tile size. With six tiles
        // across, row 1, column 1 is number 1 * 6 + 1 + 1 = 8.
        ComputePageTiles(PageSetup);
        const int inchX = UnitsPerInch(0);
        const int inchY = UnitsPerInch(1);
        DrawingObject& square = Add(KIND_RECTANGLE, inchX, inchY, 2 * inchX, 2 * inchY);
        square.area.box.fillStyle = 64;
        square.area.box.fillColor = RGB(0, 0, 0);
        AddText("Valve Hall", inchX, 3 * inchY);
        AddText("Pump Room", PageSetup.tileWidth + inchX, PageSetup.tileHeight + inchY);
    }
    // Prints with the Print dialog answered by `script` (All and OK when none).
    int Print(std::function<void(HWND)> script = nullptr) {
        // Queued before PrintDrawing, which shows the dialog itself. The result is 0 after a
        // print, even of an empty range, and 1 without a printer or after a cancel.
        win16::testing::OnNextDialog([script](HWND dialog) {
            if (script) {
                script(dialog);
            } else {
                win16::testing::ClickControl(dialog, IDOK);
            }
        });
        const int result = PrintDrawing(Wnd->canvasWindow);
        win16::testing::RunUntilIdle();
        return result;
    }
    // Returns what the command printed, or the word failed on a non-zero exit. Error output is
    // dropped, so it cannot mix with the text being checked.
    std::string Run(const std::string& command) {
        const std::string out = PathOf("out.txt");
        if (std::system((command + " > " + out + " 2>/dev/null").c_str()) != 0) {
            return "failed";
        }
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Pages() {
        const std::string info = Run("pdfinfo " + pdf);
        const std::size_t at = info.find("Pages:");
        // The label is 6 characters long and atoi skips the blanks after it. Without the label, as
        // when pdfinfo failed, -1 matches no real page count.
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    std::string pdf;
};

TEST_F(PrintTest, TheDefaultSetupCutsTheDrawingIntoTwentyFourTiles) {
    ComputePageTiles(PageSetup);
    // Letter paper with quarter-inch margins leaves 8 by 10.5 inches. On a drawing of 51 by 44, 51
    // / 8 = 6.375 gives 6 across and 44 / 10.5 = 4.19 gives 4 down.
    EXPECT_EQ(PageSetup.across, 6);
    EXPECT_EQ(PageSetup.down, 4);
    EXPECT_EQ(PageSetup.tileWidth, static_cast<WORD>(8 * UnitsPerInch(0)));
    EXPECT_EQ(PageSetup.tileHeight, static_cast<WORD>(10.5 * UnitsPerInch(1)));
    EXPECT_EQ(Page.width, PageSetup.tileWidth) << "the canvas's page marks follow";
    // A printable part of a hundredth of an inch would make 5100 pages across: it stops at 255.
    PageSetupRecord narrow;
    narrow.left = 4.24;
    narrow.right = 4.255;
    ComputePageTiles(narrow);
    EXPECT_EQ(narrow.across, 255);
    EXPECT_GE(narrow.tileWidth, 1);
}

TEST_F(PrintTest, PageSetupOrientationUnitsAndMargins) {
    RunCommandDialog(IDM_PAGE_SETUP, [](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, IDC_PAPER_A));
        EXPECT_EQ(Text(dialog, IDC_PAGE_WIDTH), "8.50");
        SendMessage(dialog, WM_COMMAND, IDC_LANDSCAPE, 0);
        EXPECT_EQ(Text(dialog, IDC_PAGE_WIDTH), "11.00");
        EXPECT_EQ(Text(dialog, IDC_PAGE_HEIGHT), "8.50");
        win16::testing::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(dialogCaptions, std::vector<std::string>{"Korva - Page Setup"});
    EXPECT_EQ(PageSetup.flags & PAGE_LANDSCAPE, PAGE_LANDSCAPE);
    EXPECT_DOUBLE_EQ(PageSetup.width, 11);
    EXPECT_EQ(PageSetup.across, 4);  // 51 / 10.5
    RunCommandDialog(IDM_PAGE_SETUP, [](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, IDC_PAPER_A)) << "A in landscape";
        SendMessage(dialog, WM_COMMAND, IDC_PORTRAIT, 0);
        SendMessage(dialog, WM_COMMAND, IDC_PAGE_CM, 0);
        // The fields are converted in place: 8.5 * 2.54 = 21.59, and the quarter-inch margin,
        // 0.635, shows as 0.64. Paper B is 11 by 17 inches, hence 27.94 by 43.18.
        EXPECT_EQ(Text(dialog, IDC_PAGE_WIDTH), "21.59");
        EXPECT_EQ(Text(dialog, IDC_PAGE_HEIGHT), "27.94");
        EXPECT_EQ(Text(dialog, IDC_MARGIN_LEFT), "0.64");
        EXPECT_TRUE(Checked(dialog, IDC_PAGE_CM));
        SendMessage(dialog, WM_COMMAND, IDC_PAPER_B, 0);
        EXPECT_EQ(Text(dialog, IDC_PAGE_WIDTH), "27.94");
        EXPECT_EQ(Text(dialog, IDC_PAGE_HEIGHT), "43.18");
        win16::testing::ClickControl(dialog, IDCANCEL);
    });
    EXPECT_DOUBLE_EQ(PageSetup.width, 11) << "Cancel keeps the live set-up";

    // Overlapping margins become small; a negative or zero one is refused.
    messages.Answer(2);
    RunCommandDialog(IDM_PAGE_SETUP, [](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, IDC_PORTRAIT, 0);
        // A refused margin shows a message and leaves the dialog open, so the script can type the
        // next one.
        for (const char* bad : {"-1", "0"}) {
            SetDlgItemText(dialog, IDC_MARGIN_LEFT, bad);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(dialog)) << bad;
        }
        // A valid left margin has to go back in, or the 0 still in the field would make the last
        // OK fail too.
        SetDlgItemText(dialog, IDC_MARGIN_LEFT, "0.25");
        SetDlgItemText(dialog, IDC_MARGIN_TOP, "6");
        SetDlgItemText(dialog, IDC_MARGIN_BOTTOM, "6");
        win16::testing::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{MSG_INVALID_VALUE, MSG_INVALID_VALUE}));
    // 6 + 6 is more than the 11-inch height, so both margins shrink to 0.025. The printable height
    // is then 11 - 0.05 = 10.95.
    EXPECT_DOUBLE_EQ(PageSetup.top, 0.025);
    EXPECT_DOUBLE_EQ(PageSetup.bottom, 0.025);
    EXPECT_DOUBLE_EQ(PageSetup.left, 0.25);
    EXPECT_EQ(PageSetup.down, 4);  // 44 / 10.95
}

TEST_F(PrintTest, PrinterSetupListsTheDevicesAndNone) {
    const std::string tooLong(40, 'L');
    WriteProfileString("devices", "Korva PDF", "KORVAPDF,LPT1:");
    WriteProfileString("devices", "None Plotter", "KORVAPDF,LPT2:");
    WriteProfileString("devices", tooLong.c_str(), "KORVAPDF,LPT3:");
    std::vector<std::string> items;
    // Builds the script for one run: it lists the entries, selects the one that matches name and
    // sends OK. items is captured by reference and afterwards holds the entries of the latest run.
    const auto choose = [&items](const char* name) {
        return [&items, name](HWND dialog) {
            win16::testing::RunUntilIdle();  // the list is filled by a posted message
            const int n =
                static_cast<int>(SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETCOUNT, 0, 0));
            items.clear();
            for (int i = 0; i < n; ++i) {
                char text[64] = {};
                SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETTEXT, i,
                                   reinterpret_cast<LPARAM>(text));
                items.push_back(text);
                // Short names must match whole, longer ones on their first 12 characters. None
                // Plotter has exactly 12, so the plain None entry does not match it.
                if (items.back().substr(0, 12) == std::string(name).substr(0, 12)) {
                    SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_SETCURSEL, i, 0);
                }
            }
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            // A refused name leaves the dialog open; without Cancel the modal call would not
            // return.
            if (IsWindow(dialog)) {
                win16::testing::ClickControl(dialog, IDCANCEL);
            }
        };
    };
    RunCommandDialog(IDM_PRINTER_SETUP, choose("Korva PDF"));
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.back(), "None");
    EXPECT_EQ(printerChosen, 1);
    EXPECT_STREQ(PrinterDevice.device, "Korva PDF");
    EXPECT_STREQ(PrinterDevice.driver, "KORVAPDF");
    RunCommandDialog(IDM_PRINTER_SETUP, choose("None Plotter"));
    EXPECT_EQ(printerChosen, 0) << "a name that starts with None is no printer";
    messages.Answer();
    RunCommandDialog(IDM_PRINTER_SETUP, choose(tooLong.c_str()));
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_INVALID_VALUE});
    EXPECT_STREQ(PrinterDevice.device, "Korva PDF") << "not cut into another name";
}

TEST_F(PrintTest, SetupRunsTheDriversOwnDialog) {
    WriteProfileString("devices", "Korva PDF", "KORVAPDF,LPT1:");
    // Scripts are used in order. The first answers Printer Setup, and its click on Setup opens the
    // driver's dialog, which takes the second, so both must be queued before the command is sent.
    win16::testing::OnNextDialog([](HWND dialog) {
        win16::testing::RunUntilIdle();
        SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_SETCURSEL, 0, 0);
        win16::testing::ClickControl(dialog, IDC_PRINTER_SETUP);
    });
    win16::testing::OnNextDialog([this](HWND driver) {
        char caption[64] = {};
        GetWindowText(driver, caption, sizeof caption);
        dialogCaptions.push_back(caption);
        win16::testing::ClickControl(driver, 102);  // A4
        win16::testing::ClickControl(driver, IDOK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_PRINTER_SETUP, 0);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(printerChosen, 1);
    EXPECT_STREQ(PrinterDevice.device, "Korva PDF");
    EXPECT_EQ(GetProfileInt("Korva PDF", "PaperSize", 0), DMPAPER_A4) << "the driver wrote it";
    ASSERT_EQ(dialogCaptions.size(), 1u);
}

TEST_F(PrintTest, PrintWritesAPdfOfTheTilesThatHoldObjects) {
    MakeDrawing();
    EXPECT_EQ(Print(), 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(Pages(), 2) << "tiles 1 and 8; the empty ones make no sheet";
    const std::string first = Run("pdftotext -f 1 -l 1 " + pdf + " -");
    EXPECT_NE(first.find("Valve Hall"), std::string::npos) << first;
    EXPECT_EQ(first.find("Pump Room"), std::string::npos);
    const std::string second = Run("pdftotext -f 2 -l 2 " + pdf + " -");
    EXPECT_NE(second.find("Pump Room"), std::string::npos) << second;

    // The square lies one inch into the printable part, a quarter inch from the sheet's edge.
    const std::string png = PathOf("page");
    // pdftoppm writes its image to a file and prints nothing, so an empty string means success.
    ASSERT_EQ(Run("pdftoppm -r 20 -f 1 -l 1 -gray -singlefile " + pdf + " " + png), "");
    std::ifstream in(png + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    // One blank byte separates a binary PGM's header from its pixels; left unread, it would shift
    // the whole image by one.
    in.get();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    ASSERT_EQ(magic, "P5");
    EXPECT_EQ(width, 170);  // 8.5 inches at 20 dpi
    const auto at = [&](double x, double y) {
        // One byte per pixel, row after row, 20 to the inch: (1.75, 1.75) is row 35, column 35,
        // index 35 * 170 + 35 = 5985.
        return pixels[static_cast<std::size_t>(int(y * 20) * width + int(x * 20))];
    };
    // With the margin added, the square covers 1.25 to 2.25 inches both ways, so 1.75 is its
    // centre. The limits 64 and 200 leave room for greys from scaling.
    EXPECT_LT(at(1.75, 1.75), 64) << "inside the square";
    EXPECT_GT(at(0.75, 0.75), 200) << "left and above it";
    EXPECT_GT(at(2.6, 1.75), 200) << "right of it";
}

TEST_F(PrintTest, ARangeOfEmptyTilesPrintsNothingAndNoPrinterReturnsAtOnce) {
    MakeDrawing();
    EXPECT_EQ(Print([](HWND dialog) {
                  SendMessage(dialog, WM_COMMAND, IDC_PRINT_RANGE, 0);
                  SetDlgItemText(dialog, IDC_PRINT_FROM, "2");
                  SetDlgItemText(dialog, IDC_PRINT_TO, "7");
                  win16::testing::ClickControl(dialog, IDOK);
              }),
              0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "no sheets, so no file";

    // The entry lacks its third part, the port, so PrintDrawing finds no printer and returns
    // before it shows a dialog.
    WriteProfileString("windows", "device", "Korva PDF,KORVAPDF");
    std::filesystem::remove(pdf);
    EXPECT_EQ(PrintDrawing(Wnd->canvasWindow), 1);  // no dialog: none is scripted
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintTest, CancellingTheProgressBoxLeavesNoFile) {
    MakeDrawing();
    messages.Answer();
    EXPECT_EQ(Print([](HWND dialog) {
                  win16::testing::ClickControl(dialog, IDOK);
                  // Sent while the Print dialog's script still runs, since the script gets no turn
                  // once printing has started.
                  win16::testing::Key(VK_ESCAPE);  // reaches the progress box as printing runs
              }),
              1);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_PRINT_FAILED});
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // A cancelled print must also take down its progress box and leave the frame enabled, or the
    // user could not go on working.
    EXPECT_FALSE(PrintProgressBox());
    EXPECT_TRUE(IsWindowEnabled(Wnd->frameWindow));
    EXPECT_EQ(printerChosen, 0);
}

}  // namespace
