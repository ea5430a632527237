// The archive tool: archives unpacked whole, unsafe or damaged ones refused before anything is
// written, and the program's exit status for each.
#include "unpack.h"
#include "zip_archive.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Builds small archives with ZipWriter in a temporary directory made for each test, unpacks them
// into its "target" subdirectory, and checks both the reported status and what is on disk.
// Archives lie beside the target, never in it, so an empty target proves that a refused archive
// wrote nothing. Most tests call Unpack directly; the last two start other programs, the system's
// unzip to read our archives and pkunzip itself for its exit statuses.
extern char** environ;

namespace pkunzip {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

struct Entry {
    std::string name;
    std::string data;
    // Unix mode with the file type in its high bits: 0100644 is a regular file, 040755 a directory
    // and 0120777 a symbolic link, whose data is the path it points to.
    std::uint32_t mode = 0100644;
};

class Unzip : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X letters in place, so the pattern has to be a writable string and
        // afterwards holds the name of the directory made.
        std::string pattern = (fs::temp_directory_path() / "pkunzip-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(target());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path target() const { return dir_ / "target"; }
    // A second call with the same name replaces the earlier archive, which the loops over cases
    // rely on.
    std::string archive(const std::vector<Entry>& entries, const std::string& name = "a.zip") {
        ZipWriter zip;
        for (const Entry& e : entries)
            zip.add(e.name, Bytes(e.data), e.mode);
        write(name, zip.finish());
        return (dir_ / name).string();
    }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary that is destroyed at the end of the statement, so the file is
        // flushed and closed before anything reads it.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails for a missing file too.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool targetEmpty() const { return fs::is_empty(target()); }

    fs::path dir_;
};

TEST_F(Unzip, UnpacksFilesDirectoriesModesAndLinks) {
    std::string a = archive({{"korva.exe", "program", 0100755},
                             {"help/", "", 040755},
                             {"help/korva.hlp", "help text"},
                             {"help/current", "korva.hlp", 0120777}});
    // The two options are overwrite and directories, in that order.
    UnpackResult r = Unpack(a, target().string(), {true, true});
    ASSERT_EQ(r.status, UnpackStatus::Done) << r.message;
    // The two regular files and the link count as files; the directory entry does not.
    EXPECT_EQ(r.files, 3);
    EXPECT_EQ(read(target() / "korva.exe"), "program");
    EXPECT_NE(fs::status(target() / "korva.exe").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(read(target() / "help/korva.hlp"), "help text");
    EXPECT_EQ(fs::read_symlink(target() / "help/current"), "korva.hlp");
    // No temporary file is left beside them.
    int count = 0;
    for (auto& e : fs::recursive_directory_iterator(target())) {
        (void)e;
        ++count;
    }
    // korva.exe, help, help/korva.hlp and help/current. The iterator lists the link but does not
    // follow it.
    EXPECT_EQ(count, 4);
}

TEST_F(Unzip, WithoutOptionsNamesAloneAndExistingFilesKept) {
    // Without the directories option only the last part of the name is used, so sub/one.txt is
    // aimed at the existing one.txt.
    std::string a = archive({{"sub/one.txt", "new"}});
    std::ofstream(target() / "one.txt") << "old";
    // Keeping an existing file is not an error: the status is Done though nothing was written.
    EXPECT_EQ(Unpack(a, target().string(), {false, false}).status, UnpackStatus::Done);
    EXPECT_EQ(read(target() / "one.txt"), "old");
    EXPECT_FALSE(fs::exists(target() / "sub"));
    EXPECT_EQ(Unpack(a, target().string(), {true, false}).status, UnpackStatus::Done);
    EXPECT_EQ(read(target() / "one.txt"), "new");
}

TEST_F(Unzip, EntriesLeadingOutOfTheTargetRefuseTheWholeArchive) {
    // A link is judged from the directory it lies in: d/l pointing to ../../x leaves d, then the
    // target. In a/../../evil.txt the first .. only cancels a and the second climbs out.
    struct Case {
        const char* what;
        Entry entry;
    } cases[] = {
        {"parent", {"../evil.txt", "x"}},
        {"parent inside a path", {"a/../../evil.txt", "x"}},
        {"backslashes", {"a\\..\\..\\evil.txt", "x"}},
        {"absolute", {"/tmp/evil.txt", "x"}},
        {"drive", {"C:\\evil.txt", "x"}},
        {"link out", {"out", "../outside", 0120777}},
        {"absolute link", {"passwd", "/etc/passwd", 0120777}},
        {"link climbing from a directory", {"d/l", "../../x", 0120777}},
    };
    for (const Case& c : cases) {
        // A good entry first: it must not be written either.
        std::string a = archive({{"good.txt", "fine"}, c.entry});
        UnpackResult r = Unpack(a, target().string(), {true, true});
        EXPECT_EQ(r.status, UnpackStatus::UnsafeEntry) << c.what;
        EXPECT_TRUE(targetEmpty()) << c.what;
    }
    // This is where ../evil.txt would have landed, one level above the target.
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
    // A link that stays inside is fine.
    std::string inside = archive({{"d/l", "../good.txt", 0120777}, {"good.txt", "fine"}});
    // From d the link leads to good.txt in the target. It comes before that file in the archive,
    // so a link may name something not yet unpacked.
    EXPECT_EQ(Unpack(inside, target().string(), {true, true}).status, UnpackStatus::Done);
}

TEST_F(Unzip, DamagedArchivesAreRefusedBeforeAnythingIsWritten) {
    std::string a = archive({{"first.txt", "first"}, {"second.txt", std::string(500, 'z')}});
    std::vector<std::uint8_t> bytes = Bytes(read(a));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a zip", Bytes("just some text that is long enough to be looked at")},
        {"cut short", {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)}},
        {"data changed", bytes},
    };
    // The second entry's packed data: change one byte in its middle.
    auto at =
        std::search(cases[3].bytes.begin(), cases[3].bytes.end(), "second.txt", "second.txt" + 10);
    // The name appears again in the central directory at the end, but the search stops at the
    // first one, in the entry's local header ahead of its data. Any nonzero mask is sure to change
    // the byte.
    ASSERT_NE(at, cases[3].bytes.end());
    *(at + 12) ^= 0x55;
    // In the last case first.txt is still intact, so an empty target shows that every entry is
    // checked before the first is written.
    for (const Case& c : cases) {
        write("bad.zip", c.bytes);
        UnpackResult r = Unpack((dir_ / "bad.zip").string(), target().string(), {true, true});
        EXPECT_EQ(r.status, UnpackStatus::BadArchive) << c.what;
        EXPECT_TRUE(targetEmpty()) << c.what;
    }
}

// The sets of the distribution disk are made by the writer: another program reads them.
TEST_F(Unzip, ArchivesWeWriteAreReadByUnzip) {
    // Mixes data that packs well, a subdirectory, a link and an empty file, so that another reader
    // meets each kind.
    std::string a = archive({{"korva.exe", std::string(5000, 'k'), 0100755},
                             {"help/korva.hlp", "help text"},
                             {"help/current", "korva.hlp", 0120777},
                             {"empty.txt", ""}});
    // Held in variables because posix_spawn wants pointers to non-const characters. The option
    // tests the archive without unpacking it and keeps unzip quiet.
    std::string tool = "/usr/bin/unzip", test = "-tqq";
    char* argv[] = {tool.data(), test.data(), a.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code means something only if the program ended by itself, so WIFEXITED is asked
    // first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(Unzip, TheProgramsExitStatusTellsEachFailure) {
    std::string good = archive({{"a.txt", "a"}}, "good.zip");
    std::string unsafe = archive({{"../x", "x"}}, "unsafe.zip");
    // Has the two letters a zip begins with but no directory of entries, so it must be refused as
    // unreadable.
    write("damaged.zip", Bytes("PK but nothing more"));
    // Set before the first run, since the started programs get this process's environment.
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);  // a desktop of its own
    setenv("KORVA_DISPLAY", "headless", 1);
    auto run = [](std::vector<std::string> args) {
        // The program's own name goes in front as argv[0]. This must be done before the loop takes
        // pointers into the strings, because growing the vector could move them.
        args.insert(args.begin(), PKUNZIP);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // -1 stands for a program that did not start or was killed; it cannot be mistaken for an
        // exit status, which is 0 to 255.
        if (posix_spawn(&pid, PKUNZIP, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string t = target().string();
    EXPECT_EQ(run({"-o", "-d", good, t}), 0);
    EXPECT_EQ(read(target() / "a.txt"), "a");
    // A damaged archive and a missing one give the same status, as neither can be read.
    EXPECT_EQ(run({"-o", "-d", (dir_ / "damaged.zip").string(), t}), 2);
    EXPECT_EQ(run({"-o", "-d", (dir_ / "missing.zip").string(), t}), 2);
    EXPECT_EQ(run({"-o", "-d", unsafe, t}), 3);
    // The target directory is not created on demand, so a good archive fails here at writing.
    EXPECT_EQ(run({"-o", "-d", good, (dir_ / "no-such-dir").string()}), 4);
    // An unknown option and a missing archive name are both command line errors, found before any
    // archive is opened.
    EXPECT_EQ(run({"-x", good, t}), 1);
    EXPECT_EQ(run({}), 1);
}

}  // namespace
}  // namespace pkunzip
