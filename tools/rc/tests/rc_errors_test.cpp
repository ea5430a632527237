// Faults in scripts and in the files they name: each is reported with its line and the run
// ends; the compiler never crashes on bad input. The last test runs korva_rc itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rc_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One faulty script and the diagnostic it must produce. The script is compiled as main.rc, and the
// message is matched as a substring, so an entry needs just the part that identifies the fault.
struct BadScript {
    const char* script;
    int line;
    const char* message;  // a part of the message
};

// Each entry is compiled on its own, so order carries no meaning. When a script runs out of text,
// the expected line is the last one that holds any: the dialog ending in "BEGIN\n" expects 2, not
// 3. An empty popup is reported at its POPUP line rather than at its END.
const BadScript kBadScripts[] = {
    {"s RCDATA { \"open\n}", 1, "unterminated string"},
    {"D DIALOG 0, 0, 1\nBEGIN END", 2, "expected ',' after width, found 'BEGIN'"},
    {"D DIALOG 0, 0, 1, 1\nBEGIN\n  BUTTON \"x\", 1, 0, 0, 1, 1\nEND", 3,
     "expected a control statement or END"},
    {"D DIALOG 0,0,1,1\nBEGIN\n EDITTEXT IDC_MISSING, 0, 0, 1, 1\nEND", 3,
     "undefined symbol 'IDC_MISSING'"},
    {"D DIALOG 0,0,1,1\nBEGIN\n", 2, "unexpected end of file, expected END of the dialog"},
    {"D DIALOG 0,0,1,1\nSTYLE WS_POPUP |\nBEGIN END", 3, "undefined symbol 'BEGIN'"},
    {"D DIALOG 0,0,1,1\nEXSTYLE 1\nBEGIN END", 2, "expected STYLE, CAPTION, FONT, MENU"},
    {"D DIALOG 0, 40000, 1, 1 BEGIN END", 1, "y 40000 is out of range"},
    {"D DIALOG 0,0,1,1\nBEGIN\n LTEXT \"a\", 70000, 0, 0, 1, 1\nEND", 3,
     "control id 70000 does not fit in 16 bits"},
    {"M MENU\nBEGIN\n POPUP \"&File\"\n BEGIN\n END\nEND", 3, "popup \"&File\" has no items"},
    {"M MENU BEGIN END", 1, "the menu has no items"},
    {"M MENU\nBEGIN\n MENUITEM \"a\", 1, BOLD\nEND", 3, "expected a menu option, found 'BOLD'"},
    {"M MENU\nBEGIN\n ITEM \"a\", 1\nEND", 3, "expected MENUITEM, POPUP or END"},
    {"A ACCELERATORS\nBEGIN\n \"ab\", 1\nEND", 3, "one character or \"^\" and a letter"},
    {"A ACCELERATORS\nBEGIN\n \"^1\", 1\nEND", 3, "\"^\" must be followed by a letter"},
    {"A ACCELERATORS\nBEGIN\n \"^C\", 1, VIRTKEY\nEND", 3, "cannot be VIRTKEY"},
    {"A ACCELERATORS\nBEGIN\n \"c\", 1, SHIFT\nEND", 3, "SHIFT and CONTROL need VIRTKEY"},
    {"A ACCELERATORS\nBEGIN\n \"c\", 1, ASCII, VIRTKEY\nEND", 3, "either ASCII or VIRTKEY"},
    {"A ACCELERATORS BEGIN END", 1, "the accelerator table has no entries"},
    {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND", 4, "duplicate string id 1"},
    {"STRINGTABLE\nBEGIN\n 1 2\nEND", 3, "expected the string, found number 2"},
    {"a RCDATA { 1 }\n\na RCDATA { 2 }", 3, "duplicate resource A"},
    {"0 RCDATA { 1 }", 1, "0 is not an ordinal from 1 to 65535"},
    {"a RCDATA { 70000 }", 1, "does not fit in a WORD"},
    {"a RCDATA { 1 / 0 }", 1, "division by zero"},
    {"a RCDATA { 12ab }", 1, "bad number '12ab'"},
    {"a RCDATA { @ }", 1, "unexpected character '@'"},
    {"a RCDATA { L\"wide\" }", 1, "wide strings"},
    {"a RCDATA { ( 1 }", 1, "expected ')'"},
    {"a RCDATA { 1,", 1, "unexpected end of file, expected END of the data"},
    {"a ICON missing.ico", 1, "cannot open file 'missing.ico'"},
    {"a BITMAP", 1, "unexpected end of file, expected a file name"},
    {"a DIALOGEX 0, 0, 1, 1", 1, "DIALOGEX resources are not supported"},
    {"LANGUAGE 9, 1", 1, "LANGUAGE is not part of Windows 3.0"},
    {", RCDATA { 1 }", 1, "expected a resource name, found ','"},
    {"a , { 1 }", 1, "expected a resource type, found ','"},
    {"a", 1, "unexpected end of file, expected a resource type"},
    {"\n#include \"none.h\"", 2, "cannot open include file 'none.h'"},
    {"#include <other.h>", 1, "cannot open include file 'other.h'"},
    {"#define F(x) x\na RCDATA { F(1) }", 2, "function-like macro 'F' is not supported"},
    {"#endif", 1, "#endif without #if"},
    {"#if 1\n#else\n#else\n#endif", 3, "#else after #else"},
    {"#if (1\n#endif", 1, "expected ')'"},
    {"#error no good", 1, "#error no good"},
    {"#frobnicate", 1, "unknown directive #frobnicate"},
    {"#ifdef\n#endif", 1, "#ifdef needs one name"},
};

TEST(RcErrors, ScriptFaultsNameTheirLine) {
    for (const BadScript& bad : kBadScripts) {
        rc::CompileResult result = rc_test::CompileScript(bad.script);
        EXPECT_FALSE(result.ok) << bad.script;
        // A failed run must hand back no partial result. In the duplicate resource script the
        // first RCDATA is valid, yet it must not appear here.
        EXPECT_TRUE(result.resources.empty()) << bad.script;
        // This holds for the failing #include entries too: a file that cannot be opened is
        // reported at the directive naming it, not under its own name.
        EXPECT_EQ(result.error.where.file, "main.rc") << bad.script;
        EXPECT_EQ(result.error.where.line, bad.line) << bad.script;
        EXPECT_NE(result.error.message.find(bad.message), std::string::npos)
            << bad.script << "\n  message: " << result.error.message;
    }
}

// Checks both 255 limits from one past the edge, comparing the whole message rather than a part of
// it.
TEST(RcErrors, DialogsHoldAtMost255Controls) {
    std::string script = "D DIALOG 0, 0, 1, 1\nBEGIN\n";
    for (int i = 0; i < 256; ++i) {
        script += " LTEXT \"x\", " + std::to_string(i) + ", 0, 0, 1, 1\n";
    }
    rc::CompileResult result = rc_test::CompileScript(script + "END\n");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.where.line, 258);
    EXPECT_EQ(result.error.message, "a dialog holds at most 255 controls");

    std::string long_string = "STRINGTABLE { 1 \"" + std::string(256, 'x') + "\" }";
    result = rc_test::CompileScript(long_string);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.message, "string 1 is longer than 255 characters");
}

// --- files named by scripts ---

void Put16(Bytes& b, unsigned v) {
    // Low byte first, as the Windows file formats require. The casts drop everything above bit 15,
    // so a larger value is cut without notice.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    // The low half goes first, which makes the four bytes little-endian: 0x12345678 becomes 78 56
    // 34 12.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BITMAPINFOHEADER followed by `extra` zero bytes.
Bytes InfoHeader(std::int32_t width, std::int32_t height, unsigned bits, std::uint32_t compression,
                 std::size_t extra) {
    Bytes b;
    // The header's own size, its first field. The fields below must add up to it: 4 + 4 + 4 + 2 +
    // 2 + 4 + 5 * 4 = 40.
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    // The cast keeps the two's complement pattern, so a height of -2 is stored as FE FF FF FF and
    // reads back as negative.
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    // The five remaining fields start with biSizeImage and end with the colour counts. A zero
    // colour count means the full palette for the bit depth, such as 2 entries at 1 bit or 256 at
    // 8 bits.
    for (int i = 0; i < 5; ++i) {
        Put32(b, 0);
    }
    b.resize(b.size() + extra);
    return b;
}

// An .ico (type 1) or .cur (type 2) file of one image.
Bytes IconFile(unsigned type, const Bytes& image, std::uint32_t claimed_size,
               std::uint32_t offset) {
    // The directory takes 6 bytes and its one entry 16, so the image starts at offset 22. The
    // claimed size and offset are written as given, without checking them against the image, which
    // lets a case make them disagree.
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, 1);
    // Width, height, colour count and a reserved byte. The two 16-bit values that follow are
    // planes and bits per pixel in an icon, but the hotspot coordinates in a cursor.
    b.insert(b.end(), {8, 8, 0, 0});
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, claimed_size);
    Put32(b, offset);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// Sets biSizeImage, which compressed bitmaps need.
Bytes WithSizeImage(Bytes dib, std::uint32_t size) {
    // biSizeImage lies at byte 20, after 4 + 4 + 4 + 2 + 2 + 4 bytes of earlier fields. The
    // indexing is unchecked, so the argument must already hold at least 24 bytes. It is taken by
    // value, leaving the caller's header unchanged.
    for (int i = 0; i < 4; ++i) {
        dib[20 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return dib;
}

// Puts the 14-byte file header before a DIB. The bits offset counts from the start of the file, so
// pixels directly after a 40-byte header without a palette are at 54.
Bytes BitmapFile(const Bytes& dib, std::uint32_t bits_offset) {
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(b, 0);
    Put32(b, bits_offset);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// Built from iterators rather than a C string, so the zero bytes that fill these files do not end
// the text early.
std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

TEST(RcErrors, MalformedIconCursorAndBitmapFiles) {
    // An 8x8 1-bit icon: header, 2 colours, 8 rows of XOR and 8 rows of AND, 4 bytes each.
    const Bytes icon = InfoHeader(8, 16, 1, 0, 8 + 32 + 32);
    // 40 + 8 + 32 + 32 = 112 bytes. The header gives a height of 16 for an 8-pixel icon because
    // the XOR and AND masks are stacked.
    const auto size = static_cast<std::uint32_t>(icon.size());
    Bytes png = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    struct Case {
        const char* statement;
        Bytes file;
        const char* message;  // empty for a good file
    };
    // Several cases sit one step from a good one. A claimed size of 113 runs one byte past the end
    // of the file. Offset 0xFFFFFFF0 plus 112 would wrap to 96 in 32 bits and seem to fit, so the
    // bounds check must not overflow. The compressed 8-bit bitmap has 1024 bytes of palette and 6
    // of data: a biSizeImage of 6 passes and 7 fails.
    const Case cases[] = {
        {"ICON", IconFile(1, icon, size, 22), ""},
        {"CURSOR", IconFile(2, icon, size, 22), ""},
        {"ICON", IconFile(2, icon, size, 22), "not an icon file"},
        {"CURSOR", IconFile(1, icon, size, 22), "not a cursor file"},
        {"ICON", Bytes{0, 0, 1, 0, 0, 0}, "icon file holds no images"},
        {"ICON", Bytes{0, 0, 1, 0, 2, 0, 0}, "truncated icon file directory"},
        {"ICON", IconFile(1, icon, size + 1, 22), "icon file image 1 lies outside the file"},
        {"ICON", IconFile(1, icon, size, 0xFFFFFFF0u), "lies outside the file"},
        {"ICON", IconFile(1, png, 8, 22), "PNG-compressed"},
        {"ICON", IconFile(1, InfoHeader(8, 16, 1, 0, 8), 48, 22), "shorter than its header says"},
        {"ICON", IconFile(1, InfoHeader(8, 15, 1, 0, 80), 120, 22), "stacked masks"},
        {"ICON", IconFile(1, InfoHeader(8, 16, 2, 0, 80), 120, 22), "bits per pixel 2"},
        {"ICON", IconFile(1, InfoHeader(0, 16, 1, 0, 80), 120, 22), "must be positive"},
        {"BITMAP", BitmapFile(WithSizeImage(InfoHeader(4, 2, 8, 1, 1024 + 6), 6), 14 + 40 + 1024),
         ""},
        {"BITMAP", BitmapFile(WithSizeImage(InfoHeader(4, 2, 8, 1, 1024 + 6), 7), 14 + 40 + 1024),
         "shorter than its header says"},
        {"BITMAP", Bytes{'M', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a bitmap file"},
        {"BITMAP", BitmapFile(InfoHeader(4, 2, 24, 0, 15), 54), "shorter than its header says"},
        {"BITMAP", BitmapFile(InfoHeader(4, 2, 24, 0, 16), 40), "shorter than its header says"},
        {"BITMAP", BitmapFile(InfoHeader(4, 2, 4, 1, 100), 118), "compression 1"},
        {"BITMAP", BitmapFile(InfoHeader(4, -2, 24, 0, 16), 54), "must be positive"},
        {"BITMAP", BitmapFile(Bytes{64, 0, 0, 0}, 54), "unsupported bitmap header (size 64)"},
    };
    for (const Case& c : cases) {
        rc_test::Files files{{{"main.rc", std::string("\n\nx ") + c.statement + " \"file.bin\"\n"},
                              {"file.bin", Text(c.file)}}};
        rc::CompileResult result = files.Compile();
        if (*c.message == '\0') {
            EXPECT_TRUE(result.ok) << c.statement << ": " << result.error.message;
            continue;
        }
        EXPECT_FALSE(result.ok) << c.message;
        // A fault inside the binary file is reported at the script statement that names the file.
        EXPECT_EQ(result.error.where.line, 3) << c.message;
        EXPECT_NE(result.error.message.find(c.message), std::string::npos)
            << c.message << "\n  message: " << result.error.message;
    }
}

// The bits must be found through the offset in the file header, not assumed to follow the palette.
// The resource must hold neither the file header nor the gap.
TEST(RcErrors, BitmapBitsFollowTheColourTable) {
    Bytes dib = InfoHeader(1, 1, 1, 0, 8);  // two colours
    Bytes bits = {0xAB, 0, 0, 0};
    // The bits start at 14 + 48 + 3 = 65. The size field written here says 62 and does not count
    // the 7 bytes appended below, so the compiler must go by the bytes really present.
    Bytes file = BitmapFile(dib, 14 + 48 + 3);
    file.insert(file.end(), {0xEE, 0xEE, 0xEE});  // a gap before the bits
    file.insert(file.end(), bits.begin(), bits.end());
    rc_test::Files files{{{"main.rc", "x BITMAP file.bin\n"}, {"file.bin", Text(file)}}};
    rc::CompileResult result = files.Compile();
    // Stops the test on failure, since the check below indexes the first resource.
    ASSERT_TRUE(result.ok) << result.error.message;
    Bytes expected = dib;
    expected.insert(expected.end(), bits.begin(), bits.end());
    EXPECT_EQ(result.resources[0].data, expected);
}

// --- the program ---

#ifdef KORVA_RC_PROGRAM
int RunCompiler(const std::vector<std::string>& args, const std::string& error_file) {
    // Holds raw pointers into the strings below, which must stay alive and unmoved until the spawn
    // returns.
    std::vector<char*> argv;
    std::string program = KORVA_RC_PROGRAM;
    argv.push_back(program.data());
    // posix_spawn wants non-const pointers, so the arguments are copied. The copy is complete
    // before any address is taken, because a growing vector could move the strings.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard error to the file. Truncating it on each run means a later read
    // sees the latest run's messages alone.
    posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code is never negative, so -1 marks a child that was killed by a signal or never
    // started. A crash therefore cannot pass for a reported error.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened yields an empty string, so a missing output shows up as a failed
// comparison or search.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RcProgram, WritesTableAndDepfileOrReportsAndKeepsTheOldOutput) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("korva_rc_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "inc");
    // Each temporary stream is closed at the end of its statement, so the contents are on file
    // before the compiler runs.
    std::ofstream(dir / "inc" / "ids.h") << "#define ID_ONE 1\n";
    std::ofstream(dir / "good.rc") << "#include <ids.h>\nONE RCDATA { ID_ONE }\n";
    std::ofstream(dir / "bad.rc") << "ONE RCDATA { 1 }\nTWO RCDATA { NOPE }\n";
    std::string out = (dir / "table.cpp").string();
    std::string dep = (dir / "table.cpp.d").string();
    std::string errors = (dir / "errors.txt").string();
    std::string include = (dir / "inc").string();

    ASSERT_EQ(RunCompiler({"-I", include, "-d", dep, "-s", "my_table", "-o", out,
                           (dir / "good.rc").string()},
                          errors),
              0)
        << ReadAll(errors);
    std::string table = ReadAll(out);
    EXPECT_NE(table.find("const win16::ResourceTable my_table{kEntries};"), std::string::npos);
    // Type 10 is the RCDATA ordinal and has no name, while the resource has ordinal 0 and the name
    // ONE.
    EXPECT_NE(table.find("{{10, nullptr}, {0, \"ONE\"}, kData0}"), std::string::npos);
    std::string depfile = ReadAll(dep);
    EXPECT_NE(depfile.find((dir / "inc" / "ids.h").string()), std::string::npos);

    EXPECT_EQ(RunCompiler({"-s", "my_table", "-o", out, (dir / "bad.rc").string()}, errors), 1);
    EXPECT_EQ(ReadAll(errors), (dir / "bad.rc").string() + ":2: error: undefined symbol 'NOPE'\n");
    EXPECT_EQ(ReadAll(out), table);
    EXPECT_FALSE(fs::exists(out + ".tmp"));

    // Faults in the command line exit with 2, apart from the 1 of a faulty script: here a table
    // name that is not an identifier, then a call without an input file.
    EXPECT_EQ(RunCompiler({"-s", "not valid", "-o", out, (dir / "good.rc").string()}, errors), 2);
    EXPECT_EQ(RunCompiler({"-o", out}, errors), 2);
    fs::remove_all(dir);
}
#endif

}  // namespace
