// WinExec of a PIF file runs the program it names with its window title; files made with a
// program's extension can be run; renaming a file over another.
#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>

#include <sys/stat.h>

#include "kernel_fixture.h"

namespace {

class PifTest : public KernelTest {
  protected:
    std::string dosDir() const { return win16::HostToDos(dir().string()); }
};

TEST_F(PifTest, RunsTheNamedProgramWithItsTitle) {
    // printenv ends with 0 only when the variable is there.
    win16::RegisterProgram("TOOL.EXE", "/usr/bin/printenv");
    WriteHostFile(dir() / "tool.pif", "KORVA PIF 1\nprogram=tool.exe\ntitle=KRVTOOL\n");
    HINSTANCE child = WinExec((dosDir() + "\\TOOL.PIF KORVA_WINDOW_TITLE").c_str(), 1);
    ASSERT_GE(child.value, 32u);
    int code = -1;
    ASSERT_TRUE(win16::WaitForProgram(child, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(PifTest, MalformedPifFilesAreRefused) {
    const char* bodies[] = {
        "",                                  // empty
        "PIF\nprogram=tool.exe\n",           // not ours
        "KORVA PIF 1\ntitle=KRVTOOL\n",      // no program
        "KORVA PIF 1\nprogram=other.pif\n",  // a PIF running a PIF
        "KORVA PIF 1\nprogram=nowhere-at-all.exe\n",
    };
    win16::RegisterProgram("TOOL.EXE", "/bin/true");
    for (const char* body : bodies) {
        WriteHostFile(dir() / "bad.pif", body);
        HINSTANCE r = WinExec((dosDir() + "\\bad.pif").c_str(), 1);
        EXPECT_LT(r.value, 32u) << body;
    }
}

TEST_F(PifTest, ProgramFilesAreMadeRunnableAndRenamedWhole) {
    OFSTRUCT of;
    HFILE exe = OpenFile((dosDir() + "\\made.exe").c_str(), &of, OF_CREATE);
    ASSERT_NE(exe, HFILE_ERROR);
    _lclose(exe);
    HFILE txt = OpenFile((dosDir() + "\\made.txt").c_str(), &of, OF_CREATE);
    ASSERT_NE(txt, HFILE_ERROR);
    _lclose(txt);
    struct stat st {};
    ASSERT_EQ(stat((dir() / "made.exe").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    ASSERT_EQ(stat((dir() / "made.txt").c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_IXUSR);

    WriteHostFile(dir() / "new.txt", "new");
    WriteHostFile(dir() / "old.txt", "old");
    EXPECT_TRUE(win16::DosRenameFile(dosDir() + "\\new.txt", dosDir() + "\\old.txt"));
    EXPECT_EQ(ReadHostFile(dir() / "old.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir() / "new.txt"));
    std::filesystem::create_directory(dir() / "sub");
    EXPECT_FALSE(win16::DosRenameFile(dosDir() + "\\old.txt", dosDir() + "\\sub"));
}

}  // namespace
