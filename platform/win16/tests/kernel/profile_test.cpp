/*
 * Checks reading and writing of WIN.INI through the profile calls, down to the exact bytes of the
 * file. KORVA_WININI points the calls at a file in the temporary directory; a test usually writes
 * that file, makes the calls and compares either the returned text or the whole file. The write
 * tests hold the calls to two promises: lines that a change does not concern stay as they were,
 * and a refused or failed write leaves the old file in place with nothing beside it.
 */
#include "kernel_fixture.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <vector>

namespace {

class Profile : public KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        // The "cfg" directory is not made here. WriteHostFile makes it, or else WriteProfileString
        // has to.
        path_ = dir() / "cfg" / "WIN.INI";
        setenv("KORVA_WININI", path_.c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a variable left set would send later
        // tests to a deleted directory.
        unsetenv("KORVA_WININI");
        KernelTest::TearDown();
    }
    // The fallback "-" occurs as no value in the test files, so it marks a key that was not found.
    std::string Get(LPCSTR section, LPCSTR key, LPCSTR fallback = "-") {
        char buffer[256];
        GetProfileString(section, key, fallback, buffer, sizeof buffer);
        return buffer;
    }
    // Splits a key listing: names each closed by a zero, with an empty name as the end. A buffer
    // without that second zero would be read past its end.
    static std::vector<std::string> List(const char* buffer) {
        std::vector<std::string> names;
        for (const char* p = buffer; *p != '\0'; p += std::strlen(p) + 1) {
            names.emplace_back(p);
        }
        return names;
    }
    std::filesystem::path path_;
};

// Holds the awkward cases together: a comment with an equals sign, blanks around a key and value,
// enclosing quotes, a number followed by letters, and blank lines between sections.
const char* const kWinIni =
    "; my settings\r\n"
    "[windows]\r\n"
    "device=PDF Printer,PDFDRV,FILE:\r\n"
    "\r\n"
    "[Devices]\r\n"
    "PDF Printer=PDFDRV,FILE:\r\n"
    "; a comment = not a key\r\n"
    "Plotter = PLOT,COM1:  \r\n"
    "\r\n"
    "[Korva]\r\n"
    "Rulers=\"1 8 8 1\"\r\n"
    "Grids=12abc\r\n";

TEST_F(Profile, ReadsValuesRegardlessOfCase) {
    WriteHostFile(path_, kWinIni);
    EXPECT_EQ(win16::ProfilePath(), path_.string());
    EXPECT_EQ(Get("WINDOWS", "Device"), "PDF Printer,PDFDRV,FILE:");
    EXPECT_EQ(Get("devices", "plotter"), "PLOT,COM1:") << "blanks around the value go";
    EXPECT_EQ(Get("Korva", "Rulers"), "1 8 8 1") << "enclosing quotes go";
    EXPECT_EQ(Get("Korva", "Missing"), "-");
    EXPECT_EQ(Get("NoSection", "Rulers", nullptr), "");
    // The digits at the start count, so "12abc" gives 12. A key that is there without a number
    // gives 0, not the fallback 5, which is kept for a missing key.
    EXPECT_EQ(GetProfileInt("Korva", "Grids", 5), 12u);
    EXPECT_EQ(GetProfileInt("Korva", "Rulers", 5), 1u) << "the number at the start";
    EXPECT_EQ(GetProfileInt("windows", "device", 5), 0u) << "no number at the start";
    EXPECT_EQ(GetProfileInt("Korva", "Missing", 5), 5u);

    char small[4];
    // Four bytes hold "PDF" and the closing zero, and the count leaves the zero out.
    EXPECT_EQ(GetProfileString("windows", "device", "", small, sizeof small), 3);
    EXPECT_STREQ(small, "PDF");
}

TEST_F(Profile, NullKeyListsTheKeysOfASection) {
    WriteHostFile(path_, kWinIni);
    char buffer[64];
    const int n = GetProfileString("devices", nullptr, "", buffer, sizeof buffer);
    EXPECT_EQ(List(buffer), (std::vector<std::string>{"PDF Printer", "Plotter"}));
    // The count includes the zero after each name but not the one that ends the list: 12 + 8 = 20.
    // The comment line between the two keys is not listed.
    EXPECT_EQ(n, int(std::strlen("PDF Printer") + 1 + std::strlen("Plotter") + 1));

    char small[8];
    // A listing that does not fit is cut to the size less two, here "PDF Pr", so that both closing
    // zeros still fit.
    EXPECT_EQ(GetProfileString("devices", nullptr, "", small, sizeof small), 6);
    EXPECT_EQ(std::string(small, 8), std::string("PDF Pri\0", 8).substr(0, 6) + '\0' + '\0');

    EXPECT_EQ(GetProfileString("none", nullptr, "", buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(Profile, KeyListingStaysInsideTheBufferAndSkipsNamelessKeys) {
    WriteHostFile(path_, "[s]\r\nabc=1\r\ndefg=2\r\nh=3\r\n[e]\r\nabc=1\r\n=x\r\nh=3\r\n");
    // "abc" and "defg" with their zeros fill all but the last byte, and another name follows.
    char buffer[32];
    // The filler makes a write past the stated size visible.
    std::memset(buffer, '#', sizeof buffer);
    // The two names take 4 + 5 = 9 of the 10 bytes and the last zero takes the tenth. As "h" is
    // left out, the result is that of a cut list, 10 - 2 = 8.
    EXPECT_EQ(GetProfileString("s", nullptr, "", buffer, 10), 8);
    EXPECT_EQ(std::string(buffer, 10), std::string("abc\0defg\0\0", 10));
    EXPECT_EQ(std::string(buffer + 10, sizeof buffer - 10), std::string(sizeof buffer - 10, '#'))
        << "nothing written past the buffer";

    // A line without a key name is no key: it neither ends the list early nor copies anything.
    EXPECT_EQ(GetProfileString("e", nullptr, "", buffer, sizeof buffer), 6);
    EXPECT_EQ(List(buffer), (std::vector<std::string>{"abc", "h"}));
}

TEST_F(Profile, WritingKeepsTheRestOfTheFile) {
    WriteHostFile(path_, kWinIni);
    // The four writes take four paths: replace a line in place, using the caller's spelling of the
    // key; add a key at the end of the last section; add one before the blank line that closes a
    // section; and append a new section after a blank line.
    ASSERT_TRUE(WriteProfileString("korva", "rulers", "2 4 4 0"));
    ASSERT_TRUE(WriteProfileString("Korva", "Status", "31"));
    ASSERT_TRUE(WriteProfileString("devices", "Laser", "LASER,LPT1:"));
    ASSERT_TRUE(WriteProfileString("New Section", "Key", "value"));
    EXPECT_EQ(ReadHostFile(path_),
              "; my settings\r\n"
              "[windows]\r\n"
              "device=PDF Printer,PDFDRV,FILE:\r\n"
              "\r\n"
              "[Devices]\r\n"
              "PDF Printer=PDFDRV,FILE:\r\n"
              "; a comment = not a key\r\n"
              "Plotter = PLOT,COM1:  \r\n"
              "Laser=LASER,LPT1:\r\n"
              "\r\n"
              "[Korva]\r\n"
              "rulers=2 4 4 0\r\n"
              "Grids=12abc\r\n"
              "Status=31\r\n"
              "\r\n"
              "[New Section]\r\n"
              "Key=value\r\n");
    EXPECT_EQ(Get("KORVA", "Rulers"), "2 4 4 0");

    // A null value removes the key, and a null key removes the section with all its keys.
    ASSERT_TRUE(WriteProfileString("devices", "plotter", nullptr));
    ASSERT_TRUE(WriteProfileString("korva", nullptr, nullptr));
    EXPECT_EQ(Get("devices", "Plotter"), "-");
    EXPECT_EQ(Get("Korva", "Status"), "-");
    EXPECT_EQ(Get("New Section", "Key"), "value");
    EXPECT_EQ(Get("Devices", "Laser"), "LASER,LPT1:");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path_.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

TEST_F(Profile, WritingMakesAMissingFileAndRefusesLineBreaks) {
    ASSERT_TRUE(WriteProfileString("Korva", "Preferences", "3"));
    EXPECT_EQ(ReadHostFile(path_), "[Korva]\r\nPreferences=3\r\n");
    // Stored as given, this value would add lines of its own and so a new [windows] section.
    // Likewise an equals sign would split the key and a bracket would end the section name early.
    EXPECT_FALSE(WriteProfileString("Korva", "Preferences", "3\r\n[windows]\r\ndevice=x"));
    EXPECT_FALSE(WriteProfileString("Korva", "a=b", "1"));
    EXPECT_FALSE(WriteProfileString("Ko]rva", "a", "1"));
    EXPECT_FALSE(WriteProfileString(nullptr, "a", "1"));
    EXPECT_EQ(ReadHostFile(path_), "[Korva]\r\nPreferences=3\r\n");

    const auto underAFile = path_ / "WIN.INI";  // its "directory" is a file
    // The new path takes effect at once, so the variable is read again for each call.
    setenv("KORVA_WININI", underAFile.c_str(), 1);
    EXPECT_FALSE(WriteProfileString("Korva", "Preferences", "4"));
    EXPECT_EQ(ReadHostFile(path_), "[Korva]\r\nPreferences=3\r\n");
}

TEST_F(Profile, AFailedWriteLeavesTheFile) {
    WriteHostFile(path_, kWinIni);
    // Let no file grow past 50 bytes, so that writing the new file fails half-way.
    rlimit old{};
    // Lowering just the soft limit lets the process raise it again afterwards.
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // code under test can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 50;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL written = WriteProfileString("Korva", "Status", "1");
    // The limit and the handler are put back before the checks, since reading files and reporting
    // results should not run under them.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadHostFile(path_), kWinIni);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path_.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the half-written file is gone";
}

TEST_F(Profile, LineEndsOfTheFileAreKept) {
    WriteHostFile(path_, "[a]\nx=1\n");
    // The added line ends in a bare line feed like the line before it, not in the CR and LF used
    // for a new file.
    ASSERT_TRUE(WriteProfileString("a", "y", "2"));
    EXPECT_EQ(ReadHostFile(path_), "[a]\nx=1\ny=2\n");
}

}  // namespace
