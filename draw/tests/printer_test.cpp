/*
 * Checks how printer entries in the Windows profile become a device, driver and port, and how
 * those yield a DC or an IC. One test splits strings directly and needs no profile. The others
 * write a temporary ini file, which KORVA_WININI names, then call the printer functions and read
 * the global PrinterDevice. The fixture clears that global before each test, so no result carries
 * over.
 */
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "draw/printer.h"

namespace {

class PrinterEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        // The process id in the name keeps test processes running at the same time off each
        // other's file.
        ini_ = std::filesystem::temp_directory_path() /
               ("korva_printer_" + std::to_string(::getpid()) + ".ini");
        setenv("KORVA_WININI", ini_.c_str(), 1);
        PrinterDevice = {};
    }
    void TearDown() override { std::filesystem::remove(ini_); }
    void Write(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the reset; each call replaces the whole file.
        std::ofstream(ini_) << text;
        win16::testing::ResetKernel();  // the profile is read again
    }
    std::filesystem::path ini_;
};

TEST(PrinterEntry, SplitsTheDefaultEntryAndRefusesMissingOrOverlongParts) {
    struct Case {
        const char* entry;
        bool ok;
        const char* device;
        const char* driver;
        const char* port;
    };
    const std::string longName(32, 'x');  // one more than the field holds
    const std::string longest(31, 'x');
    const Case cases[] = {
        {"Korva PDF,KORVAPDF,LPT1:", true, "Korva PDF", "KORVAPDF", "LPT1:"},
        {"Plot,DRV LPT2:", true, "Plot", "DRV", "LPT2:"},  // a blank separates too
        {"Korva PDF,KORVAPDF", false, "", "", ""},         // no port
        {"Korva PDF", false, "", "", ""},
        {",KORVAPDF,LPT1:", false, "", "", ""},
    };
    for (const Case& c : cases) {
        PrinterEntry e;
        EXPECT_EQ(SplitDeviceEntry(c.entry, e), c.ok) << c.entry;
        if (c.ok) {
            EXPECT_EQ(e.device, c.device);
            EXPECT_EQ(e.driver, c.driver);
            EXPECT_EQ(e.port, c.port);
        }
    }
    PrinterEntry e;
    EXPECT_FALSE(SplitDeviceEntry(longName + ",KORVAPDF,LPT1:", e));
    EXPECT_TRUE(SplitDeviceEntry(longest + ",KORVAPDF,LPT1:", e));
}

TEST_F(PrinterEntries, TheDefaultPrinterGivesADcAndItsTitle) {
    Write("[windows]\ndevice=Korva PDF,KORVAPDF,LPT1:\n");
    PrinterDC dc;
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc.get(), LOGPIXELSX), 300);
    EXPECT_STREQ(PrinterDevice.title, "Korva PDF on LPT1:");
}

TEST_F(PrinterEntries, AnEntryWithoutAPortOrWithAnUnknownDriverIsNoPrinter) {
    Write("[windows]\ndevice=Korva PDF,KORVAPDF\n");
    EXPECT_FALSE(PrinterDC());
    EXPECT_FALSE(ReadPrinterTitle());
    // All three parts are present here, so the refusal comes from the driver's name and not from
    // the split.
    Write("[windows]\ndevice=Other,NOSUCH,LPT1:\n");
    EXPECT_FALSE(PrinterDC());
}

TEST_F(PrinterEntries, ParsePrinterEntryTakesDriverAndPortOrKeepsThePrevious) {
    const std::string longName(40, 'P');
    // Bad lacks a port and Wide has a 17-character driver name; the last entry's value is well
    // formed, so only its 40-character key can be refused.
    Write("[devices]\nKorva PDF=KORVAPDF,LPT1:\nBad=KORVAPDF\nWide=ABCDEFGHIJKLMNOPQ,LPT1:\n" +
          longName + "=KORVAPDF,LPT2:\n");
    EXPECT_EQ(ParsePrinterEntry("Korva PDF"), 0);
    EXPECT_STREQ(PrinterDevice.device, "Korva PDF");
    EXPECT_STREQ(PrinterDevice.driver, "KORVAPDF");
    EXPECT_STREQ(PrinterDevice.port, "LPT1:");
    // The argument points into the structure the call fills, so the name must survive until it has
    // been used.
    EXPECT_EQ(ParsePrinterEntry(PrinterDevice.device), 0) << "its own field as the name";
    EXPECT_STREQ(PrinterDevice.device, "Korva PDF");
    for (const char* refused : {"Bad", "Wide", "Missing", longName.c_str()}) {
        EXPECT_EQ(ParsePrinterEntry(refused), 1) << refused;
        EXPECT_STREQ(PrinterDevice.device, "Korva PDF");
        EXPECT_STREQ(PrinterDevice.port, "LPT1:");
    }
    // This profile has no default device line, so the IC must come without one, after four refused
    // entries.
    HDC ic = CreatePrinterIC();
    ASSERT_TRUE(ic);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 300);
    DeleteDC(ic);
}

}  // namespace
