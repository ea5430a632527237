/*
 * Runs the file calls and the mapping from DOS paths to host paths against a real temporary
 * directory. Tests write files on the host side and open them by DOS name, or the reverse, so both
 * views are checked against each other. Drive mappings, the current drive and the current
 * directory are shared state that later calls in a test build on. Further tests cover symbolic
 * links, the drives set up at program start, directory listings and the Windows directory.
 */
#include "kernel_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

class Files : public KernelTest {
  protected:
    // D: stands for the test's own directory, so "D:\\x" and dir() / "x" name the same file until
    // a test changes the mapping. The assertion is fatal: without the drive, the test body does
    // not run.
    void SetUp() override {
        KernelTest::SetUp();
        ASSERT_TRUE(win16::SetDriveMapping('D', dir().string()));
    }
};

TEST_F(Files, OpenFileModesAndErrorCodes) {
    WriteHostFile(dir() / "exists.txt", "hello");
    std::filesystem::create_directories(dir() / "folder");
    // Opening a FIFO for reading normally blocks until a writer appears, so the pipe has to be
    // refused without such an open, or the test would hang.
    ASSERT_EQ(mkfifo((dir() / "pipe").c_str(), 0666), 0);
    struct Case {
        const char* name;
        UINT style;
        bool ok;
        WORD error;
    };
    // The codes tell apart a missing last component (file not found), a missing or non-directory
    // component before it (path not found), an object that is not a regular file (access denied)
    // and a drive that is not mapped or not a letter. No row that succeeds creates or deletes, so
    // exists.txt can serve them all and keep its content.
    const Case cases[] = {
        {"D:\\exists.txt", OF_READ, true, 0},
        {"D:\\exists.txt", OF_WRITE, true, 0},
        {"D:\\exists.txt", OF_READWRITE | OF_SHARE_DENY_WRITE, true, 0},
        {"D:\\exists.txt", OF_EXIST, true, 0},
        {"D:\\missing.txt", OF_EXIST, false, DOSERR_FILE_NOT_FOUND},
        {"D:\\missing.txt", OF_READ, false, DOSERR_FILE_NOT_FOUND},
        {"D:\\missing.txt", OF_DELETE, false, DOSERR_FILE_NOT_FOUND},
        {"D:\\nodir\\file.txt", OF_READ, false, DOSERR_PATH_NOT_FOUND},
        {"D:\\nodir\\file.txt", OF_CREATE, false, DOSERR_PATH_NOT_FOUND},
        {"D:\\exists.txt\\file.txt", OF_READ, false, DOSERR_PATH_NOT_FOUND},
        {"D:\\folder", OF_READ, false, DOSERR_ACCESS_DENIED},
        {"D:\\folder", OF_DELETE, false, DOSERR_ACCESS_DENIED},
        {"D:\\pipe", OF_READ, false, DOSERR_ACCESS_DENIED},
        {"D:\\pipe", OF_CREATE, false, DOSERR_ACCESS_DENIED},
        {"Q:\\file.txt", OF_READ, false, DOSERR_INVALID_DRIVE},
        {"1:\\file.txt", OF_READ, false, DOSERR_INVALID_DRIVE},
    };
    for (const Case& c : cases) {
        OFSTRUCT of;
        const HFILE f = OpenFile(c.name, &of, c.style);
        EXPECT_EQ(f != HFILE_ERROR, c.ok) << c.name << " style " << c.style;
        EXPECT_EQ(of.nErrCode, c.error) << c.name << " style " << c.style;
        // OF_EXIST only tests for the file and closes it again, so its result is not an open
        // handle and must not be closed here.
        if (f != HFILE_ERROR && !(c.style & OF_EXIST)) {
            EXPECT_EQ(_lclose(f), 0);
        }
    }
    EXPECT_EQ(ReadHostFile(dir() / "exists.txt"), "hello") << "no mode above changed the file";
}

TEST_F(Files, CreateWriteReadSeekAndDelete) {
    OFSTRUCT of;
    HFILE f = OpenFile("d:\\plan.krv", &of, OF_CREATE);
    ASSERT_NE(f, HFILE_ERROR);
    // The name comes back fully qualified and in upper case, although the host file is plan.krv.
    EXPECT_STREQ(of.szPathName, "D:\\PLAN.KRV");
    EXPECT_EQ(_lwrite(f, "0123456789", 10), 10);
    // Origin 0 counts from the start. Reading 3 bytes from offset 4 gives "456", and the zeroed
    // buffer supplies the terminator.
    EXPECT_EQ(_llseek(f, 4, 0), 4);
    char buffer[16] = {};
    EXPECT_EQ(_lread(f, buffer, 3), 3);
    EXPECT_STREQ(buffer, "456");
    // Origin 2 counts from the end: 10 - 2 = 8, which leaves two bytes for the next read however
    // large the buffer is.
    EXPECT_EQ(_llseek(f, -2, 2), 8);
    EXPECT_EQ(_lread(f, buffer, sizeof buffer), 2);
    EXPECT_EQ(_lread(f, buffer, sizeof buffer), 0) << "end of file";
    EXPECT_EQ(_llseek(f, 6, 0), 6);
    EXPECT_EQ(_lwrite(f, "", 0), 0) << "a write of 0 bytes cuts the file here";
    // 3 is not a valid origin, so the seek is refused with -1.
    EXPECT_EQ(_llseek(f, 0, 3), -1);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(ReadHostFile(dir() / "plan.krv"), "012345");

    f = OpenFile("d:\\plan.krv", &of, OF_READ);
    EXPECT_EQ(_lwrite(f, "x", 1), UINT(HFILE_ERROR)) << "opened for reading only";
    _lclose(f);
    EXPECT_EQ(OpenFile("D:\\PLAN.KRV", &of, OF_CREATE | OF_WRITE) != HFILE_ERROR, true);
    EXPECT_EQ(std::filesystem::file_size(dir() / "plan.krv"), 0u) << "OF_CREATE truncates";
    // With OF_REOPEN the name is taken from szPathName, which the open before it filled in; that
    // is why a null name works. OF_DELETE then removes the file and returns 1 instead of a handle.
    EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_DELETE), 1);
    EXPECT_FALSE(std::filesystem::exists(dir() / "plan.krv"));
}

TEST_F(Files, HandlesNotOpenedHereAreRefused) {
    char byte;
    // On a Unix host 0, 1 and 2 are standard input, output and error. They are open in the process
    // but did not come from these file calls, so the calls must not reach them.
    EXPECT_EQ(_lread(0, &byte, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lwrite(1, "x", 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lclose(2), HFILE_ERROR);
    const HFILE f = _lcreat("D:\\a.txt", 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR) << "closed twice";
    // The closed handle is refused for seeking as well, even though its number was valid a moment
    // ago.
    EXPECT_EQ(_llseek(f, 0, 0), -1);
}

TEST_F(Files, LopenAndLcreat) {
    EXPECT_EQ(_lopen("D:\\new.txt", OF_READ), HFILE_ERROR);
    HFILE f = _lcreat("D:\\new.txt", 0);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3);
    _lclose(f);
    // Opening by an upper-case name finds the file created in lower case.
    f = _lopen("D:\\NEW.TXT", OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    char buffer[4] = {};
    EXPECT_EQ(_lread(f, buffer, 3), 3);
    EXPECT_STREQ(buffer, "abc");
    _lclose(f);
}

// The host file system may distinguish case while DOS names do not, so lookups must match folders
// and files in any case. The name reported to the program is upper case; the host path keeps the
// spelling found on disk.
TEST_F(Files, DosNamesFindExistingNamesInAnyCase) {
    WriteHostFile(dir() / "Drawings" / "Plan.KRV", "plan");
    OFSTRUCT of;
    const HFILE f = OpenFile("d:\\DRAWINGS\\plan.krv", &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buffer[8] = {};
    EXPECT_EQ(_lread(f, buffer, 8), 4);
    EXPECT_STREQ(buffer, "plan");
    _lclose(f);
    EXPECT_STREQ(of.szPathName, "D:\\DRAWINGS\\PLAN.KRV");

    // A new file in an existing folder goes into that folder under the name as written.
    const HFILE g = OpenFile("D:/drawings/New.krv", &of, OF_CREATE);
    _lclose(g);
    EXPECT_TRUE(std::filesystem::exists(dir() / "Drawings" / "New.krv"));

    // The folder "sub" does not exist, yet the path resolves, so ".." cancels the name before it
    // without a look at the disk.
    const auto r = win16::DosToHost("d:\\drawings\\.\\sub\\..\\PLAN.krv");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.hostPath, (dir() / "Drawings" / "Plan.KRV").string());
}

// Tries to get out of a drive through "..", through links to folders and through links to files,
// for both opening and creating. Each attempt must end as path not found, and creating must leave
// nothing outside.
TEST_F(Files, NamesCannotLeaveTheirDrive) {
    WriteHostFile(dir() / "inside" / "a.txt", "a");
    // This file lies beside the test directory, not in it, so it needs a name of its own and its
    // own removal at the end.
    WriteHostFile(dir().parent_path() / (dir().filename().string() + "-outside.txt"), "secret");
    const std::string outsideName = dir().filename().string() + "-outside.txt";
    std::filesystem::create_symlink("..", dir() / "inside" / "up");
    std::filesystem::create_symlink(dir().parent_path() / outsideName, dir() / "link.txt");
    // The target of this link does not exist. A plain existence check would call the name free,
    // and creating it would then make the file outside the drive.
    const auto dangling = dir().parent_path() / (dir().filename().string() + "-made.txt");
    std::filesystem::create_symlink(dangling, dir() / "dangling.txt");
    // E: is a folder inside D:. The link "up" therefore leaves E: while still pointing into D:,
    // which shows that the limit is the drive named in the path and not the set of mapped
    // directories.
    ASSERT_TRUE(win16::SetDriveMapping('E', (dir() / "inside").string()));

    EXPECT_TRUE(win16::DosToHost("E:\\a.txt").ok);
    const std::string names[] = {
        "E:\\..\\" + outsideName, "E:\\..\\..\\etc\\passwd", "E:..\\a.txt",
        "E:\\up\\link.txt",       "E:\\up\\inside\\a.txt",   "D:\\link.txt",
        "D:\\DANGLING.TXT"};
    for (const std::string& name : names) {
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(name.c_str(), &of, OF_READ), HFILE_ERROR) << name;
        EXPECT_EQ(of.nErrCode, DOSERR_PATH_NOT_FOUND) << name;
        EXPECT_EQ(OpenFile(name.c_str(), &of, OF_CREATE), HFILE_ERROR) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dangling)) << "nothing was made through the link";
    std::filesystem::remove(dir() / "link.txt");
    std::filesystem::remove(dir().parent_path() / outsideName);
}

TEST_F(Files, CurrentDriveAndDirectoryServeRelativeNames) {
    WriteHostFile(dir() / "Work" / "note.txt", "n");
    EXPECT_EQ(win16::GetDosCurrentDirectory(), "C:\\");
    // K has no mapping, so it cannot become the current drive.
    EXPECT_FALSE(win16::SetCurrentDrive('K'));
    ASSERT_TRUE(win16::SetCurrentDrive('d'));
    ASSERT_TRUE(win16::SetDosCurrentDirectory("D:\\WORK"));
    // The name exists but is a file. The refused call leaves the earlier directory in force, as
    // the next line checks.
    EXPECT_FALSE(win16::SetDosCurrentDirectory("D:\\WORK\\NOTE.TXT"));
    EXPECT_EQ(win16::GetDosCurrentDirectory(), "D:\\WORK");
    OFSTRUCT of;
    EXPECT_NE(OpenFile("note.txt", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "D:\\WORK\\NOTE.TXT");
    // This resolves from D:\WORK up and back down; the next name starts with a backslash and so
    // begins at the root of the current drive.
    EXPECT_NE(OpenFile("..\\work\\NOTE.TXT", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_NE(OpenFile("\\Work\\note.txt", &of, OF_EXIST), HFILE_ERROR);
    // OF_PARSE completes the name without needing the file, so x.txt may be missing and the result
    // is 0.
    EXPECT_EQ(OpenFile("x.txt", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "D:\\WORK\\X.TXT");
}

TEST_F(Files, HostPathsTurnIntoDosNames) {
    EXPECT_EQ(win16::HostToDos("/usr/lib/x.so"), "C:\\usr\\lib\\x.so");
    // The path lies under both C:, which holds the host root here, and D:. The longer mapping
    // wins, and host spelling is kept.
    EXPECT_EQ(win16::HostToDos((dir() / "Sub" / "f.txt").string()), "D:\\Sub\\f.txt")
        << "the drive holding the path most closely";
    EXPECT_EQ(win16::HostToDos(dir().string()), "D:\\");
    // An empty path removes the mapping. With C: gone no drive holds /usr/lib, and the translation
    // yields an empty string.
    win16::SetDriveMapping('C', "");
    EXPECT_EQ(win16::HostToDos("/usr/lib"), "");
    EXPECT_EQ(win16::GetDriveMapping('C'), "");
}

// The drives a program starts with: C: the home directory unless a setting names another, Z: the
// root, further drives from their settings, and the working directory as the current one.
TEST_F(Files, AProgramStartsWithCAtHomeAndTheRootUnderZ) {
    namespace fs = std::filesystem;
    const fs::path home = dir() / "home";
    const fs::path other = dir() / "elsewhere";
    fs::create_directories(home / "Drawings");
    fs::create_directories(other);
    WriteHostFile(home / "Drawings" / "Plan.krv", "x");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const fs::path oldCwd = fs::current_path();
    // Environment variables and the working directory belong to the whole process, so changes
    // would leak into later tests. The destructor puts them back however the test is left, and the
    // object is built before the first change.
    struct Restore {
        std::string home;
        fs::path cwd;
        ~Restore() {
            setenv("HOME", home.c_str(), 1);
            unsetenv("KORVA_DRIVE_C");
            unsetenv("KORVA_DRIVE_Q");
            fs::current_path(cwd);
        }
    } restore{oldHome, oldCwd};
    setenv("HOME", home.c_str(), 1);
    // A setting inherited from the surrounding shell would override the home directory, so it is
    // cleared first.
    unsetenv("KORVA_DRIVE_C");
    setenv("KORVA_DRIVE_Q", other.c_str(), 1);
    fs::current_path(home / "Drawings");

    win16::MapStartDrives();
    EXPECT_EQ(win16::GetDriveMapping('C'), home.string());
    EXPECT_EQ(win16::GetDriveMapping('Z'), "/");
    EXPECT_EQ(win16::GetDriveMapping('Q'), other.string());
    EXPECT_EQ(win16::GetDriveMapping('D'), "") << "no drive that nothing names";
    EXPECT_EQ(win16::GetDosCurrentDirectory(), "C:\\Drawings");
    EXPECT_EQ(win16::HostToDos((home / "Drawings" / "Plan.krv").string()),
              "C:\\Drawings\\Plan.krv");
    EXPECT_EQ(win16::HostToDos("/usr/lib"), "Z:\\usr\\lib") << "the root stays reachable";
    OFSTRUCT of;
    EXPECT_NE(OpenFile("PLAN.KRV", &of, OF_EXIST), HFILE_ERROR) << "from the current directory";
    EXPECT_STREQ(of.szPathName, "C:\\DRAWINGS\\PLAN.KRV");

    // The setting puts C: elsewhere; outside every drive but Z:, the current directory is Z:'s.
    setenv("KORVA_DRIVE_C", other.c_str(), 1);
    win16::MapStartDrives();
    EXPECT_EQ(win16::GetDriveMapping('C'), other.string());
    EXPECT_EQ(win16::GetDosCurrentDirectory(), win16::HostToDos((home / "Drawings").string()));
    EXPECT_EQ(win16::GetDosCurrentDirectory().substr(0, 3), "Z:\\");
}

TEST_F(Files, DirectoriesAreMadeAndListed) {
    EXPECT_TRUE(win16::DosCreateDirectory("D:\\KRVBETA"));
    EXPECT_TRUE(win16::DosCreateDirectory("d:\\krvbeta")) << "already there";
    EXPECT_TRUE(win16::DosIsDirectory("D:\\krvBeta"));
    // The parent NO is missing and is not created on the way.
    EXPECT_FALSE(win16::DosCreateDirectory("D:\\NO\\DEEPER")) << "one level only";
    EXPECT_FALSE(win16::DosCreateDirectory("D:\\..\\ESCAPE"));
    WriteHostFile(dir() / "KRVBETA" / "Plan.KRV", "12345");
    WriteHostFile(dir() / "KRVBETA" / "b.krv", "");
    WriteHostFile(dir() / "KRVBETA" / "notes.txt", "");
    std::filesystem::create_directory(dir() / "KRVBETA" / "Samples");
    EXPECT_FALSE(win16::DosIsDirectory("D:\\KRVBETA\\PLAN.KRV"));

    std::vector<std::string> names;
    for (const auto& e : win16::DosFindFiles("D:\\KRVBETA\\*.krv")) {
        names.push_back(e.name);
    }
    // Names are in byte order, where capitals come before small letters: "Plan.KRV" precedes
    // "b.krv". A sort that ignored case would reverse them.
    EXPECT_EQ(names, (std::vector<std::string>{"Plan.KRV", "b.krv"}));
    const auto all = win16::DosFindFiles("d:\\krvbeta\\*.*");
    // The pattern *.* also matches names without a dot, so the folder Samples counts along with
    // the three files.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "Plan.KRV");
    EXPECT_EQ(all[0].size, 5u);
    EXPECT_EQ(all[1].name, "Samples");
    EXPECT_TRUE(all[1].directory);
    // One question mark stands for one character, so b.krv matches and Plan.KRV does not.
    EXPECT_EQ(win16::DosFindFiles("D:\\KRVBETA\\?.KRV").size(), 1u);
    EXPECT_TRUE(win16::DosFindFiles("D:\\MISSING\\*.*").empty());
    ASSERT_TRUE(win16::SetCurrentDrive('D'));
    ASSERT_TRUE(win16::SetDosCurrentDirectory("D:\\KRVBETA"));
    // A pattern without a drive or folder searches the current directory.
    EXPECT_EQ(win16::DosFindFiles("*.TXT").size(), 1u);
}

TEST_F(Files, WindowsDirectoryIsMadeAndNamedThroughItsDrive) {
    win16::SetWindowsDirectoryHost((dir() / "windows").string());
    char buffer[260];
    const UINT length = GetWindowsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "D:\\windows");
    EXPECT_EQ(length, std::strlen(buffer));
    EXPECT_TRUE(std::filesystem::is_directory(dir() / "windows"));
    char tiny[4] = "abc";
    // The 10 characters of "D:\windows" do not fit into 4 bytes. The call returns the size needed
    // with the terminator, 11, and leaves the buffer as it was.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), length + 1);
    EXPECT_STREQ(tiny, "abc");
}

}  // namespace
