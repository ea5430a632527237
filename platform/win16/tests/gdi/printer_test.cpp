/*
 * Prints through a PDF printer driver and checks the files, settings and dialogs that result. The
 * fixture writes a private WIN.INI whose device entry uses a file path as port; the printer DC is
 * made from that entry, Escape calls run the job, and the finished PDF is read back. Further tests
 * call the driver module's own entry points, which pass settings through DEVMODE blocks and
 * WIN.INI to DCs created later. Dialog scripts have to be queued before the call that opens the
 * dialog, because that call returns only after the dialog has closed.
 */
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "gdi_fixture.h"

namespace {

// Gives each test its own WIN.INI and output path, and helpers to open the printer and count the
// pages it wrote.
class Printing : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        // The process id keeps test processes that run at the same time apart. Despite its name,
        // dir_ is a prefix for file names, not a directory.
        dir_ = ::testing::TempDir() + "korva_print_" + std::to_string(::getpid()) + "_";
        pdf_ = dir_ + "out.pdf";
        ini_ = dir_ + "win.ini";
        std::ofstream ini(ini_);
        // The entry has the form name,driver,port. Its port is a path on drive C:, which sends the
        // output to pdf_ instead of the LPT1: named under [devices].
        ini << "[windows]\ndevice=Korva PDF,KORVAPDF,"
            << "C:" << pdf_ << "\n"
            << "[devices]\nKorva PDF=KORVAPDF,LPT1:\n";
        // Closing flushes the text to disk before anything reads the profile.
        ini.close();
        ::setenv("KORVA_WININI", ini_.c_str(), 1);
        // Some tests take the absence of the PDF as their result, so one left by an earlier run
        // has to go first.
        std::remove(pdf_.c_str());
    }
    void TearDown() override {
        std::remove(pdf_.c_str());
        std::remove(ini_.c_str());
        ::unsetenv("KORVA_WININI");
    }
    // The printer DC as the program makes it: from WIN.INI's [windows] device= entry.
    HDC printer_dc() {
        char entry[64];
        GetProfileString("windows", "device", "", entry, sizeof entry);
        std::string e = entry;
        // In "Korva PDF,KORVAPDF,C:..." the commas are at a = 9 and b = 18: the name is the first
        // 9 characters, the driver the 8 from position 10, and the port all that follows position
        // 18.
        std::size_t a = e.find(','), b = e.find(',', a + 1);
        device_ = e.substr(0, a);
        driver_ = e.substr(a + 1, b - a - 1);
        port_ = e.substr(b + 1);
        return CreateDC(driver_.c_str(), device_.c_str(), port_.c_str(), nullptr);
    }
    int pages_in_pdf() {
        std::ifstream in(pdf_, std::ios::binary);
        if (!in) {
            // -1 means that no file was written, which differs from a PDF with zero pages.
            return -1;
        }
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        // The class after Page excludes the s, so the page tree node, of type /Pages, is not
        // counted as a page.
        std::regex page("/Type\\s*/Page[^s]");
        return int(std::distance(std::sregex_iterator(text.begin(), text.end(), page),
                                 std::sregex_iterator()));
    }

    std::string dir_, pdf_, ini_, device_, driver_, port_;
};

// Shared by the abort procedure and the test that reads it, which sets it to zero first.
int g_abort_calls = 0;
// Returning TRUE lets the job go on; the count shows that the driver really asked.
BOOL keep_printing(HDC, int) {
    ++g_abort_calls;
    return TRUE;
}
BOOL stop_printing(HDC, int) {
    return FALSE;
}

}  // namespace

TEST_F(Printing, PagesWithNewFrameAndBandsMakeAPdf) {
    HDC dc = printer_dc();
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    // At 300 dpi a Letter sheet is 2550 x 3300 pixels. The printable area is 150 less each way,
    // 2400 x 3150, while GETPHYSPAGESIZE below reports the full sheet.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2400);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3150);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING);
    POINT phys;
    EXPECT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &phys), 0);
    EXPECT_EQ(phys, (POINT{2550, 3300}));
    // QUERYESCSUPPORT takes the number of the escape through a pointer, so it needs a variable.
    int next_band = NEXTBAND;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof next_band, reinterpret_cast<LPCSTR>(&next_band),
                     nullptr),
              1);
    g_abort_calls = 0;
    Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&keep_printing), nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 15, "Korva: Printing", nullptr), 0);
    // Page 1 drawn whole, ended with NEWFRAME.
    Rectangle(dc, 100, 100, 1000, 800);
    TextOut(dc, 200, 200, "Report", 6);
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    // Page 2 drawn band by band; each band limits the drawing to itself.
    RECT band;
    int bands = 0;
    // Each NEXTBAND finishes the band before it and returns the next one; an empty rectangle marks
    // the end of the page. The program repeats the page's whole drawing for each band.
    while (Escape(dc, NEXTBAND, 0, nullptr, &band) > 0 && band.bottom > band.top) {
        ++bands;
        Ellipse(dc, 0, 0, 2400, 3150);
        // Probes a point outside the current band: y = 3000 while the first band is active, y = 5,
        // inside the first band, for the later ones. Both must be clipped away.
        EXPECT_EQ(GetPixel(dc, 1200, band.top == 0 ? 3000 : 5), CLR_INVALID);
    }
    EXPECT_EQ(bands, 4);
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    // A lower bound: one NEWFRAME and four bands make five steps at which the program can be
    // asked, and further calls do no harm.
    EXPECT_GE(g_abort_calls, 5);
    DeleteDC(dc);
    // The empty band already ended page 2, so the job has two pages without a second NEWFRAME.
    EXPECT_EQ(pages_in_pdf(), 2);
}

// pdftotext reads the texts of the pages; each line once, however many bands drew it, and
// none that the clip kept off the page.
TEST_F(Printing, PagesCarryTheirTextsOnce) {
    HDC dc = printer_dc();
    ASSERT_TRUE(dc);
    ASSERT_GT(Escape(dc, STARTDOC, 15, "Korva: Printing", nullptr), 0);
    RECT band;
    while (Escape(dc, NEXTBAND, 0, nullptr, &band) > 0 && band.bottom > band.top) {
        TextOut(dc, 300, 780, "Valve Hall", 10);  // crosses the first band's edge
        TextOut(dc, 300, 2000, "Caf\xE9", 4);
        // The narrow clip must hold for this one text only. Without the save and restore it would
        // stay and hide the texts of the following bands.
        SaveDC(dc);
        IntersectClipRect(dc, 0, 0, 100, 100);
        TextOut(dc, 1000, 1000, "Hidden", 6);
        RestoreDC(dc, -1);
    }
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    const std::string text_file = dir_ + "out.txt";
    // Needs the pdftotext program on the search path; a missing tool or an unreadable PDF gives a
    // nonzero status and ends the test here.
    ASSERT_EQ(std::system(("pdftotext -layout " + pdf_ + " " + text_file).c_str()), 0);
    std::ifstream in(text_file);
    std::stringstream words;
    words << in.rdbuf();
    std::remove(text_file.c_str());
    const std::string t = words.str();
    // Equal first and last positions mean at most one occurrence, but they are also equal when the
    // text is missing, so the next check demands that it is there.
    EXPECT_EQ(t.find("Valve Hall"), t.rfind("Valve Hall"));
    EXPECT_NE(t.find("Valve Hall"), std::string::npos) << t;
    // The byte E9 is an accented e in the Windows character set; the extracted text holds the same
    // letter as the two UTF-8 bytes C3 A9.
    EXPECT_NE(t.find("Caf\xC3\xA9"), std::string::npos) << t;
    EXPECT_EQ(t.find("Hidden"), std::string::npos) << t;
}

TEST_F(Printing, AbortedJobsWriteNothing) {
    HDC dc = printer_dc();
    ASSERT_TRUE(dc);
    Escape(dc, STARTDOC, 6, "Report", nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    // One page is already complete here, yet aborting must discard the whole job and leave no
    // file.
    EXPECT_GT(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(pages_in_pdf(), -1);
    // An abort procedure that says stop ends the job at the next page.
    Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&stop_printing), nullptr);
    Escape(dc, STARTDOC, 6, "Report", nullptr);
    // The abort procedure's FALSE ends the job inside NEWFRAME. No job is open after that, so
    // ENDDOC fails, and again no file appears.
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_APPABORT);
    EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
    EXPECT_EQ(pages_in_pdf(), -1);
    DeleteDC(dc);
}

namespace {

// Font enumeration callback: data carries the address of the caller's int counter, and returning 1
// keeps the enumeration going through the remaining faces.
int count_raster(const LOGFONT*, const TEXTMETRIC*, int type, LPARAM data) {
    *reinterpret_cast<int*>(data) += (type & RASTER_FONTTYPE) ? 1 : 0;
    return 1;
}

}  // namespace

// Screen raster faces do not suit a 300 dpi device: it gets scalable faces only.
TEST_F(Printing, PrinterFontsAreScalable) {
    HDC ic = CreateIC("KORVAPDF", "Korva PDF", "LPT1:", nullptr);
    ASSERT_TRUE(ic);
    int raster = 0;
    EnumFonts(ic, nullptr, count_raster, LPARAM(&raster));
    EXPECT_EQ(raster, 0);
    // Helv is a raster face on the screen, so the printer has to answer with a scalable one. The
    // positive height asks for a cell of 13 units, which tmHeight should match within rounding.
    HFONT helv = CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    SelectObject(ic, helv);
    char name[32];
    GetTextFace(ic, sizeof name, name);
    EXPECT_STREQ(name, "Arial");
    TEXTMETRIC tm;
    GetTextMetrics(ic, &tm);
    EXPECT_NEAR(tm.tmHeight, 13, 1);
    SelectObject(ic, GetStockObject(SYSTEM_FONT));
    DeleteObject(helv);
    DeleteDC(ic);
}

TEST_F(Printing, DriverModuleAnswersExtDeviceMode) {
    HINSTANCE drv = LoadLibrary("KORVAPDF.DRV");
    // In Win16, LoadLibrary returns an error code below 32 when it fails, so a test against null
    // would not be enough.
    ASSERT_GE(drv.value, 32u);
    // A small integer in place of the name pointer asks for the export by its ordinal.
    auto ext = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(drv, LPCSTR(std::uintptr_t(90))));
    ASSERT_NE(ext, nullptr);
    char device[] = "Korva PDF";
    char port[] = "LPT1:";
    // Mode 0 asks only for the size of the DEVMODE block, so a caller can allocate it before the
    // real call.
    int size = ext(HWND(), drv, nullptr, device, port, nullptr, nullptr, 0);
    EXPECT_EQ(size, int(sizeof(DEVMODE)));
    DEVMODE in;
    in.dmSize = sizeof in;
    // dmFields tells the driver which members of the input hold values: here the paper size and
    // the orientation.
    in.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    in.dmPaperSize = DMPAPER_A4;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    DEVMODE out;
    // DM_MODIFY takes the input, DM_COPY fills out, and DM_UPDATE stores the result as the
    // default. The value 1 is IDOK.
    EXPECT_EQ(ext(HWND(), drv, &out, device, port, &in, nullptr, DM_MODIFY | DM_COPY | DM_UPDATE),
              1);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
    // Paper sizes are in tenths of a millimetre, so 210 mm gives 2100. The width stays that of the
    // upright sheet although the orientation is landscape.
    EXPECT_EQ(out.dmPaperWidth, 2100);
    // The settings went to WIN.INI: a new IC of the device is landscape A4.
    HDC ic = CreateIC("KORVAPDF", device, port, nullptr);
    ASSERT_TRUE(ic);
    // Landscape puts the long side across: 297 mm at 300 dpi is 3508 pixels, less the 150 that
    // cannot be printed.
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 3508 - 150);
    // An information context answers queries but cannot draw.
    EXPECT_FALSE(Rectangle(ic, 0, 0, 5, 5));
    DeleteDC(ic);
    FreeLibrary(drv);
}

namespace {

// The default printer as the program finds it, with a WIN.INI that names none (or no WIN.INI
// at all): the layer's own "Korva PDF".
TEST(DefaultPrinter, WinIniWithoutADeviceFindsKorvaPdf) {
    win16::testing::ResetKernel();
    const std::string ini =
        ::testing::TempDir() + "korva_noprinter_" + std::to_string(::getpid()) + "_win.ini";
    ::setenv("KORVA_WININI", ini.c_str(), 1);
    // The default "-" tells a missing entry from one that is present but empty.
    auto get = [](LPCSTR section, LPCSTR key) {
        char buffer[128];
        GetProfileString(section, key, "-", buffer, sizeof buffer);
        return std::string(buffer);
    };
    for (const char* contents : {"", "[windows]\r\nBeep=yes\r\n"}) {
        std::remove(ini.c_str());
        // Empty contents stand for having no file at all, so none is created. Otherwise the
        // temporary stream closes at the end of its statement, and the lookups below see the
        // complete text.
        if (*contents != '\0') {
            std::ofstream(ini) << contents;
        }
        EXPECT_EQ(get("windows", "device"), "Korva PDF,KORVAPDF,LPT1:") << contents;
        EXPECT_EQ(get("devices", "Korva PDF"), "KORVAPDF,LPT1:") << contents;
        char keys[64] = {};
        // A null key asks for the names of all keys in the section, each ended by a zero byte. The
        // string comparison sees the first name only.
        GetProfileString("devices", nullptr, "", keys, sizeof keys);
        EXPECT_STREQ(keys, "Korva PDF") << contents;
        HDC dc = CreateDC("KORVAPDF", "Korva PDF", "LPT1:", nullptr);
        ASSERT_NE(dc, HDC()) << contents;
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        DeleteDC(dc);
    }
    // What the file says holds: an empty entry means no printer, and its own printers are all
    // the printers it has.
    std::ofstream(ini) << "[windows]\r\ndevice=\r\n[devices]\r\nPlotter=PLOT,COM1:\r\n";
    // The empty result, not "-", shows that the entry counts as present. The file was replaced
    // without another kernel reset, so lookups must follow its new contents.
    EXPECT_EQ(get("windows", "device"), "");
    char keys[64] = {};
    GetProfileString("devices", nullptr, "", keys, sizeof keys);
    EXPECT_STREQ(keys, "Plotter");
    // The printer is no longer listed, yet asking for it by name still gives its driver and port.
    EXPECT_EQ(get("devices", "Korva PDF"), "KORVAPDF,LPT1:");
    std::remove(ini.c_str());
    ::unsetenv("KORVA_WININI");
}

}  // namespace

namespace {

using win16::testing::ClickControl;
using win16::testing::OnNextDialog;
using win16::testing::TypeInto;

// The driver's set-up dialog, shown on the headless desktop and driven by scripts.
class PrinterSetup : public Printing {
  protected:
    // These ids must match the controls of the driver's dialog, since the scripts address them by
    // number.
    enum : int { kLetter = 101, kA4 = 102, kPortrait = 111, kLandscape = 112, kCopies = 121 };

    void SetUp() override {
        // The base fixture comes first: it resets the kernel and sets up WIN.INI before the driver
        // is loaded.
        Printing::SetUp();
        win16::testing::ResetDesktop();
        drv_ = LoadLibrary("KORVAPDF.DRV");
        ASSERT_GE(drv_.value, 32u);
        ext_ = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(drv_, LPCSTR(std::uintptr_t(90))));
        ASSERT_NE(ext_, nullptr);
    }
    void TearDown() override {
        FreeLibrary(drv_);
        win16::testing::ResetDesktop();
        Printing::TearDown();
    }
    // Calls the driver's entry point without an owner window; mode combines the DM_ flags, and out
    // or in may be null where the flags do not use them.
    int ext(DEVMODE* out, DEVMODE* in, WORD mode) {
        return ext_(HWND(), drv_, out, device_name, port_name, in, nullptr, mode);
    }
    // Reads a setting from the device's own section of WIN.INI; "-" means that it was never
    // written.
    static std::string profile(LPCSTR key) {
        char buffer[32];
        GetProfileString("Korva PDF", key, "-", buffer, sizeof buffer);
        return buffer;
    }
    // The printable page of a printer DC made from WIN.INI's settings.
    std::pair<int, int> page() {
        // A new DC each time, so the size reflects the settings stored at this moment.
        HDC dc = printer_dc();
        std::pair<int, int> size{GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        DeleteDC(dc);
        return size;
    }
    // Scripts the next dialog: records what it showed, then checks `a` and `b` and clicks
    // `button`.
    void choose(int a, int b, int button) {
        // The script runs later, inside the driver call, when choose has already returned; a, b
        // and button are therefore captured by value. Reading comes before clicking, so the shown_
        // fields hold what the dialog opened with. A zero for a or b skips that click.
        OnNextDialog([this, a, b, button](HWND dlg) {
            char caption[64] = {};
            GetWindowText(dlg, caption, sizeof caption);
            shown_caption = caption;
            shown_a4 = IsDlgButtonChecked(dlg, kA4) == 1;
            shown_landscape = IsDlgButtonChecked(dlg, kLandscape) == 1;
            char copies[8] = {};
            GetDlgItemText(dlg, kCopies, copies, sizeof copies);
            shown_copies = copies;
            if (a != 0) {
                ClickControl(dlg, a);
            }
            if (b != 0) {
                ClickControl(dlg, b);
            }
            ClickControl(dlg, button);
        });
    }

    char device_name[16] = "Korva PDF";
    char port_name[8] = "LPT1:";
    HINSTANCE drv_;
    LPFNDEVMODE ext_ = nullptr;
    std::string shown_caption, shown_copies;
    bool shown_a4 = false, shown_landscape = false;
};

// Printable sizes at 300 dpi, the full sheet less 150 each way. For A4, 210 x 297 mm is 2480 x
// 3508 pixels, with the long side across in landscape.
const std::pair<int, int> kLetterPortrait{2550 - 150, 3300 - 150};
const std::pair<int, int> kA4Landscape{3508 - 150, 2480 - 150};

TEST_F(PrinterSetup, CancelChangesNothing) {
    DEVMODE out;
    out.dmPaperSize = 77;  // a mark: Cancel copies nothing
    // A4 and landscape are clicked before Cancel, so the checks below show that changed controls
    // are dropped, not merely that nothing was touched.
    choose(kA4, kLandscape, IDCANCEL);
    EXPECT_EQ(ext(&out, nullptr, DM_UPDATE | DM_COPY | DM_PROMPT), IDCANCEL);
    EXPECT_EQ(shown_caption, "Korva PDF on LPT1:");
    EXPECT_FALSE(shown_a4);
    EXPECT_FALSE(shown_landscape);
    EXPECT_EQ(shown_copies, "1");
    EXPECT_EQ(out.dmPaperSize, 77);
    EXPECT_EQ(profile("PaperSize"), "-");
    EXPECT_EQ(page(), kLetterPortrait);
}

TEST_F(PrinterSetup, OkWithLandscapeAndA4ChangesTheDevModeAndThePage) {
    // As the program calls it: the size first, a zero-filled block, then mode 7.
    ASSERT_EQ(ext(nullptr, nullptr, 0), int(sizeof(DEVMODE)));
    // In the zero-filled block dmSize and dmFields are 0 too, so the driver must fill it without
    // relying on them.
    std::vector<unsigned char> block(sizeof(DEVMODE), 0);
    auto* out = reinterpret_cast<DEVMODE*>(block.data());
    choose(kA4, kLandscape, IDOK);
    // The three flags are 1, 2 and 4, which make the mode 7 mentioned above. Unlike a call without
    // a prompt, this one returns the button that closed the dialog.
    EXPECT_EQ(ext(out, nullptr, DM_UPDATE | DM_COPY | DM_PROMPT), IDOK);
    EXPECT_STREQ(out->dmDeviceName, "Korva PDF");
    EXPECT_EQ(out->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out->dmPaperWidth, 2100);
    EXPECT_EQ(out->dmPaperLength, 2970);
    EXPECT_EQ(out->dmCopies, 1);
    EXPECT_EQ(page(), kA4Landscape);
    // The next time the dialog shows what was chosen; Enter takes it as it stands.
    OnNextDialog([this](HWND dlg) {
        shown_a4 = IsDlgButtonChecked(dlg, kA4) == 1;
        shown_landscape = IsDlgButtonChecked(dlg, kLandscape) == 1;
        win16::testing::PressEnter();
    });
    DEVMODE again;
    // Without an input block the dialog starts from the stored settings, so A4 and landscape here
    // prove that the first call saved them.
    EXPECT_EQ(ext(&again, nullptr, DM_COPY | DM_PROMPT), IDOK);
    EXPECT_TRUE(shown_a4);
    EXPECT_TRUE(shown_landscape);
    EXPECT_EQ(again.dmPaperSize, DMPAPER_A4);
}

TEST_F(PrinterSetup, PromptStartsFromTheInputAndWritesOnlyWithUpdate) {
    DEVMODE in;
    in.dmSize = sizeof in;
    in.dmFields = DM_ORIENTATION;
    in.dmOrientation = DMORIENT_LANDSCAPE;
    DEVMODE out;
    choose(kA4, 0, IDOK);
    // Landscape comes from the input and A4 from the click, so out must combine both. Without
    // DM_UPDATE the choice reaches only out, and WIN.INI and new DCs stay as they were.
    EXPECT_EQ(ext(&out, &in, DM_MODIFY | DM_COPY | DM_PROMPT), IDOK);
    EXPECT_TRUE(shown_landscape);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(profile("Orientation"), "-");
    EXPECT_EQ(page(), kLetterPortrait);
    // DM_UPDATE alone writes the choice without copying.
    choose(kA4, kLandscape, IDOK);
    EXPECT_EQ(ext(nullptr, nullptr, DM_UPDATE | DM_PROMPT), IDOK);
    EXPECT_EQ(page(), kA4Landscape);
}

TEST_F(PrinterSetup, CopiesOutsideOneToNinetyNineAreRefusedAndCopiesArePrinted) {
    // Queued before the dialog opens, because the refusal shows its message box while the click on
    // OK is still being handled.
    win16::testing::AnswerNextMessageBox(IDOK);
    OnNextDialog([](HWND dlg) {
        TypeInto(dlg, kCopies, "0");
        ClickControl(dlg, IDOK);  // refused: the dialog stays, the field selected
        // Once the message box is answered and the dialog waits again:
        win16::testing::OnIdle([dlg, again = true]() mutable {
            if (!again) {
                return false;
            }
            // The flag makes the retry run once: a later idle call finds it false and returns at
            // once. It lives in the lambda's own copy, hence mutable.
            again = false;
            // The refused text is still selected, so typing replaces it and the field reads 2, not
            // 02.
            win16::testing::TypeText("2");
            ClickControl(dlg, IDOK);
            return true;
        });
    });
    DEVMODE out;
    EXPECT_EQ(ext(&out, nullptr, DM_COPY | DM_UPDATE | DM_PROMPT), IDOK);
    ASSERT_EQ(win16::testing::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(win16::testing::MessageBoxesShown()[0].text, "Copies must be a number from 1 to 99.");
    EXPECT_EQ(out.dmCopies, 2);
    EXPECT_EQ(profile("Copies"), "2");
    // Each page of a job comes out twice.
    HDC dc = printer_dc();
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    // One NEWFRAME with two copies stored in WIN.INI gives two pages in the file.
    EXPECT_EQ(pages_in_pdf(), 2);
}

TEST_F(PrinterSetup, DeviceModeWritesTheChoicesToWinIni) {
    using DeviceModeProc = BOOL (*)(HWND, HINSTANCE, LPSTR, LPSTR);
    // This entry point is found by name and takes no DEVMODE: its only output is WIN.INI and a
    // BOOL for OK or Cancel.
    auto device_mode = reinterpret_cast<DeviceModeProc>(GetProcAddress(drv_, "DEVICEMODE"));
    ASSERT_NE(device_mode, nullptr);
    OnNextDialog([](HWND dlg) {
        TypeInto(dlg, kCopies, "3");  // it takes the focus at once: before the clicks
        ClickControl(dlg, kA4);
        ClickControl(dlg, kLandscape);
        ClickControl(dlg, IDOK);
    });
    EXPECT_TRUE(device_mode(HWND(), drv_, device_name, port_name));
    // The settings are stored as numbers: 9 is DMPAPER_A4 and 2 is DMORIENT_LANDSCAPE.
    EXPECT_EQ(profile("PaperSize"), "9");
    EXPECT_EQ(profile("Orientation"), "2");
    EXPECT_EQ(profile("Copies"), "3");
    EXPECT_EQ(page(), kA4Landscape);
    // The file itself holds them, under the device's section.
    std::ifstream in(ini_);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Korva PDF]"), std::string::npos);
    // Shown again they stand checked; Escape leaves WIN.INI as it is.
    choose(kLetter, kPortrait, IDCANCEL);
    win16::testing::ResetDialogScripts();
    OnNextDialog([this](HWND dlg) {
        // Read before Letter is clicked, so it shows the stored paper; Escape then has a changed
        // control to discard.
        shown_a4 = IsDlgButtonChecked(dlg, kA4) == 1;
        char copies[8] = {};
        GetDlgItemText(dlg, kCopies, copies, sizeof copies);
        shown_copies = copies;
        ClickControl(dlg, kLetter);
        win16::testing::PressEscape();
    });
    EXPECT_FALSE(device_mode(HWND(), drv_, device_name, port_name));
    EXPECT_TRUE(shown_a4);
    EXPECT_EQ(shown_copies, "3");
    EXPECT_EQ(profile("PaperSize"), "9");
}

TEST_F(PrinterSetup, DialogPicture) {
    const std::string png = ::testing::TempDir() + "korva_printer_setup.png";
    // The file name is fixed, so a picture from an earlier run would otherwise satisfy the check
    // at the end.
    std::remove(png.c_str());
    OnNextDialog([&png](HWND dlg) {
        // Lets the dialog finish its pending painting before the picture is taken.
        win16::testing::RunUntilIdle();
        EXPECT_TRUE(win16::testing::SaveWindowPng(dlg, png));
        win16::testing::PressEscape();
    });
    // DM_PROMPT alone shows the dialog but neither copies nor stores anything, so both blocks can
    // be null.
    EXPECT_EQ(ext(nullptr, nullptr, DM_PROMPT), IDCANCEL);
    std::ifstream in(png, std::ios::binary);
    EXPECT_TRUE(in.good());
}

}  // namespace
