/*
 * Exercises how modules and programs are found, counted and ended through the Win16 calls. A load,
 * by LoadLibrary, WinExec or LoadModule, gives an HINSTANCE: a value of 32 or more is a handle, a
 * smaller one an error code. The module tests then pass the handle to GetProcAddress,
 * GetModuleUsage and FreeLibrary, while the program tests pass it to WaitForProgram and read the
 * exit code. The handles, use counts and drive mappings live in shared kernel state, which is why
 * the fixtures reset it around each test. Tests that start scripts first map drive D: to the
 * temporary directory and then name the files by DOS paths.
 */
#include "kernel_fixture.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace {

int Answer() {
    return 42;
}
int Other() {
    return 7;
}

using Modules = KernelTest;

FARPROC AsProc(int (*f)()) {
    return reinterpret_cast<FARPROC>(f);
}
// Win16 passes an ordinal in place of a name as a small number in the pointer itself. The result
// must not be read as a string.
LPCSTR Ordinal(WORD n) {
    return reinterpret_cast<LPCSTR>(std::uintptr_t(n));
}

TEST_F(Modules, BuiltInModuleIsFoundByFileNameAndExportsByNameAndOrdinal) {
    const ModuleExport exports[] = {{"IMPORTGR", 2, AsProc(Answer)}, {"OTHER", 5, AsProc(Other)}};
    const HINSTANCE module = win16::RegisterModule("CGMFILTR.DLL", exports);
    ASSERT_GE(module.value, 32u);
    // The second call differs in case and brings no exports, yet yields the first handle. The
    // lookups below show that the exports given first are still there.
    EXPECT_EQ(win16::RegisterModule("cgmfiltr.dll"), module) << "registered once";
    EXPECT_EQ(GetModuleUsage(module), 1);

    // A built-in module matches by its base name: the directory does not exist for it, the
    // extension is left off and the case differs.
    const HINSTANCE loaded = LoadLibrary("C:\\ANYWHERE\\cgmfiltr");
    EXPECT_EQ(loaded, module);
    // Registering counted as one use and the load added the second.
    EXPECT_EQ(GetModuleUsage(module), 2);
    EXPECT_EQ(GetProcAddress(module, Ordinal(2)), AsProc(Answer));
    EXPECT_EQ(GetProcAddress(module, "importgr"), AsProc(Answer));
    EXPECT_EQ(GetProcAddress(module, Ordinal(5)), AsProc(Other));
    EXPECT_EQ(GetProcAddress(module, Ordinal(3)), nullptr);
    EXPECT_EQ(GetProcAddress(module, "MISSING"), nullptr);
    EXPECT_EQ(GetModuleHandle("CgmFiltr"), module);
    FreeLibrary(loaded);
    // One more free than there were loads: the count goes from 2 to 1 and then stays at 1.
    FreeLibrary(loaded);
    EXPECT_EQ(GetModuleUsage(module), 1) << "a built-in module stays loaded";

    char name[260];
    ASSERT_GT(GetModuleFileName(module, name, sizeof name), 0);
    EXPECT_TRUE(std::string(name).ends_with("\\CGMFILTR.DLL")) << name;
}

TEST_F(Modules, MissingLibraryGivesFileNotFound) {
    EXPECT_EQ(LoadLibrary("NOSUCH.DRV").value, MODERR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadLibrary("Q:\\NOSUCH.DLL").value, MODERR_FILE_NOT_FOUND);
    // A number that no load returned is answered with null and 0, not with a crash.
    EXPECT_EQ(GetProcAddress(HINSTANCE(12345u), "X"), nullptr);
    EXPECT_EQ(GetModuleUsage(HINSTANCE(12345u)), 0);
}

TEST_F(Modules, SharedLibraryIsLoadedOnceThroughItsDosName) {
    Dl_info info{};
    // dladdr tells which file holds cos, so the test needs no fixed path for the maths library,
    // which differs between hosts.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&::cos), &info), 0);
    const std::string dos = win16::HostToDos(info.dli_fname);
    std::string upper = dos;
    // The upper-case path matches no file literally on a case-sensitive host, so loading it shows
    // that each part of the path is looked up without regard to case.
    for (char& c : upper) {
        c = char(std::toupper(c));
    }
    const HINSTANCE lib = LoadLibrary(upper.c_str());
    ASSERT_GE(lib.value, 32u) << upper;
    // Both spellings reach one file and so one handle, with a count of 2. It takes the two frees
    // below to bring it to 0.
    EXPECT_EQ(LoadLibrary(dos.c_str()), lib);
    EXPECT_EQ(GetModuleUsage(lib), 2);
    using Cos = double (*)(double);
    const auto cosine = reinterpret_cast<Cos>(GetProcAddress(lib, "cos"));
    ASSERT_NE(cosine, nullptr);
    // The cosine of 0 is exactly 1, so the comparison needs no tolerance.
    EXPECT_EQ(cosine(0.0), 1.0);
    FreeLibrary(lib);
    FreeLibrary(lib);
    EXPECT_EQ(GetModuleUsage(lib), 0) << "unloaded after its last use";
    EXPECT_EQ(GetProcAddress(lib, "cos"), nullptr);
}

TEST_F(Modules, SharedLibraryBesideTheProgramListsItsOrdinals) {
    const HINSTANCE lib = LoadLibrary("Win16_Kernel_TestLib");
    ASSERT_GE(lib.value, 32u) << "found as libwin16_kernel_testlib.so beside the program";
    using Entry = int (*)();
    // ImportEntry has internal linkage in the library, so it can be reached through the
    // win16_exports table but not by a symbol lookup. It returns 2, OnlyByName returns 3, which
    // tells the two routes apart.
    const auto byOrdinal = reinterpret_cast<Entry>(GetProcAddress(lib, Ordinal(2)));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal(), 2);
    EXPECT_EQ(reinterpret_cast<Entry>(GetProcAddress(lib, "ImportGr")), byOrdinal);
    const auto byName = reinterpret_cast<Entry>(GetProcAddress(lib, "OnlyByName"));
    ASSERT_NE(byName, nullptr) << "names the table lacks come from the library's symbols";
    EXPECT_EQ(byName(), 3);
    // The table starts at ordinal 2. An ordinal it lacks gives null, with no symbol name to fall
    // back on.
    EXPECT_EQ(GetProcAddress(lib, Ordinal(1)), nullptr);
    char name[260];
    GetModuleFileName(lib, name, sizeof name);
    EXPECT_TRUE(std::string(name).ends_with("\\libwin16_kernel_testlib.so")) << name;
    EXPECT_EQ(GetModuleHandle("WIN16_KERNEL_TESTLIB"), lib);
    FreeLibrary(lib);
    EXPECT_EQ(GetModuleHandle("WIN16_KERNEL_TESTLIB"), nullptr);
}

TEST_F(Modules, ProgramInstanceNamesTheExecutable) {
    const HINSTANCE self = win16::ProgramInstance();
    EXPECT_EQ(win16::ProgramInstance(), self);
    char viaNull[260], viaInstance[260];
    EXPECT_GT(GetModuleFileName(nullptr, viaNull, sizeof viaNull), 0);
    GetModuleFileName(self, viaInstance, sizeof viaInstance);
    EXPECT_STREQ(viaNull, viaInstance);
    EXPECT_TRUE(std::string(viaNull).starts_with("C:\\"));
    EXPECT_TRUE(std::string(viaNull).ends_with("win16_kernel_tests")) << viaNull;
    // Five bytes hold four characters and the closing zero. The returned length, 4, leaves the
    // zero out.
    char small[5];
    EXPECT_EQ(GetModuleFileName(self, small, sizeof small), 4);
    EXPECT_EQ(std::string(small), std::string(viaNull).substr(0, 4));
}

TEST_F(Modules, ProcInstancesAreThePlainProcedures) {
    int (*proc)() = Answer;
    // The procedure comes back unchanged, so callbacks may be passed with or without this call,
    // and freeing has no thunk to release.
    EXPECT_EQ(MakeProcInstance(proc, win16::ProgramInstance()), proc);
    FreeProcInstance(proc);
}

// Gives the tests a drive D: whose root is the temporary directory. The mapping is made after the
// base SetUp, which resets the kernel and creates the directory.
class Programs : public KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        ASSERT_TRUE(win16::SetDriveMapping('D', dir().string()));
    }
};

TEST_F(Programs, CallerSeesTheEndAndExitCode) {
    // The quotes keep "exit 3" together as one argument, so the shell runs it as its script and
    // ends with 3.
    const HINSTANCE child = WinExec("C:\\bin\\SH -c \"exit 3\"", 1);
    ASSERT_GE(child.value, 32u);
    int code = -1;
    ASSERT_TRUE(win16::WaitForProgram(child, &code));
    EXPECT_EQ(code, 3);
    // The use count drops to 0 when the program ends, but its exit code can still be asked for by
    // the same handle.
    EXPECT_EQ(GetModuleUsage(child), 0);
    EXPECT_TRUE(win16::GetProgramExitCode(child, &code));
    EXPECT_EQ(code, 3);

    const HINSTANCE sleeper = WinExec("sleep 30", 1);
    ASSERT_GE(sleeper.value, 32u) << "found through the host's PATH";
    EXPECT_NE(sleeper, child);
    EXPECT_EQ(GetModuleUsage(sleeper), 1);
    // A program that is still running has no exit code, so the call reports failure.
    EXPECT_FALSE(win16::GetProgramExitCode(sleeper, &code));
    win16::testing::ResetKernel();  // ends what tests started
    EXPECT_FALSE(win16::GetProgramExitCode(sleeper, &code));
}

TEST_F(Programs, ArgumentsPassWithoutAShell) {
    // Were the line given to a shell, $(echo x) and the backquotes would be expanded even inside
    // the double quotes, and touch would make a file of another name.
    const std::string target = (dir() / "a;b $(echo x) `y`").string();
    const std::string line = "touch \"" + target + "\"";
    const HINSTANCE child = WinExec(line.c_str(), 0);
    int code = -1;
    ASSERT_TRUE(win16::WaitForProgram(child, &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(Programs, LoadModuleTakesCommandLineAndShowMode) {
    const std::string out = (dir() / "show.txt").string();
    // The script writes the show mode from its environment and its first argument into the file
    // named by its second, so the expected text is "7 first".
    WriteHostFile(dir() / "Tools" / "report", "#!/bin/sh\necho \"$KORVA_CMDSHOW $1\" > \"$2\"\n");
    // WriteHostFile makes a plain file; without the execute permission the host would not start
    // it.
    std::filesystem::permissions(dir() / "Tools" / "report", std::filesystem::perms::owner_all);
    const std::string args = "first " + out;
    // The show mode is the second word. The first is the fixed 2 that LoadModule's parameter block
    // calls for.
    const WORD show[2] = {2, 7};
    LOADPARMS parameters;
    parameters.lpszCmdLine = args.c_str();
    parameters.lpShow = show;
    const HINSTANCE child = LoadModule("d:\\TOOLS\\REPORT.EXE", &parameters);
    ASSERT_GE(child.value, 32u) << "found with the .EXE left off";
    int code = -1;
    ASSERT_TRUE(win16::WaitForProgram(child, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadHostFile(out), "7 first\n");
    char name[260];
    GetModuleFileName(child, name, sizeof name);
    // The module's name has the case of the files on disk, not that of the call, and no .EXE
    // because the file has none.
    EXPECT_STREQ(name, "D:\\Tools\\report");
}

TEST_F(Programs, UnquotedProgramNameMayHoldBlanks) {
    const auto tool = dir() / "My Tools" / "echo to";
    WriteHostFile(tool, "#!/bin/sh\necho \"$1\" > \"$2\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::string out = (dir() / "out.txt").string();
    // The name has no quotes, so a split at the first blank would look for "D:\MY". The program is
    // found only when the name is extended to "D:\MY TOOLS\ECHO TO"; the rest is its arguments.
    const std::string line = "D:\\MY TOOLS\\ECHO TO hello " + out;
    const HINSTANCE child = WinExec(line.c_str(), 1);
    int code = -1;
    ASSERT_TRUE(win16::WaitForProgram(child, &code)) << child.value;
    EXPECT_EQ(ReadHostFile(out), "hello\n");
}

// Uses no fixture, so it resets the kernel, makes its directory and clears the environment
// variable itself.
TEST(ProgramStart, CommandLineAndShowModeForWinMain) {
    const char* argv[] = {"korva", "C:\\DRAWINGS\\PLAN.KRV", "two words", ""};
    EXPECT_EQ(win16::ProgramCommandLine(1, argv), "");
    // The program's own name is left out, and an argument with a blank is quoted so that it can be
    // split off again.
    EXPECT_EQ(win16::ProgramCommandLine(4, argv), "C:\\DRAWINGS\\PLAN.KRV \"two words\" \"\"");
    // A host file, named absolutely or from the working directory, comes by its DOS name.
    win16::testing::ResetKernel();
    // The directory name has a blank, but it becomes the root of D:, so the resulting names have
    // none and need no quotes.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "win16 args";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Plan.krv") << "x";
    ASSERT_TRUE(win16::SetDriveMapping('D', dir.string()));
    const std::string absolute = (dir / "Plan.krv").string();
    const std::filesystem::path cwd = std::filesystem::current_path();
    // "Plan.krv" can be found from here, while "missing.krv" names no file and passes through
    // unchanged. The old directory is restored before this one is removed.
    std::filesystem::current_path(dir);
    const char* files[] = {"korva", absolute.c_str(), "Plan.krv", "missing.krv"};
    EXPECT_EQ(win16::ProgramCommandLine(4, files), "D:\\Plan.krv D:\\Plan.krv missing.krv");
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    win16::testing::ResetKernel();
    unsetenv("KORVA_CMDSHOW");
    // Without the variable the mode is 1, the normal window.
    EXPECT_EQ(win16::ProgramShowCommand(), 1);
    setenv("KORVA_CMDSHOW", "7", 1);
    EXPECT_EQ(win16::ProgramShowCommand(), 7);
    unsetenv("KORVA_CMDSHOW");
}

TEST_F(Programs, RegisteredProgramsAndErrors) {
    win16::RegisterProgram("PKUNZIP.PIF", "/bin/true");
    // The registered name is matched without its directory or case, so the DOS path need not
    // exist. The host program ignores the arguments and ends with 0.
    const HINSTANCE child = WinExec("c:\\windows\\krvbeta\\pkunzip.pif -o -d a:\\x.zip", 0);
    int code = -1;
    ASSERT_TRUE(win16::WaitForProgram(child, &code));
    EXPECT_EQ(code, 0);
    win16::RegisterProgram("PKUNZIP.PIF", "");
    EXPECT_EQ(WinExec("c:\\windows\\krvbeta\\pkunzip.pif", 0).value, MODERR_PATH_NOT_FOUND);

    WriteHostFile(dir() / "data.txt", "not a program");
    // The file is there but cannot be run, which is told apart from a missing one.
    EXPECT_EQ(WinExec("D:\\DATA.TXT", 0).value, MODERR_INVALID_FORMAT);
    EXPECT_EQ(WinExec("D:\\MISSING.EXE", 0).value, MODERR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("no-such-program-anywhere", 0).value, MODERR_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("", 0).value, MODERR_FILE_NOT_FOUND);
    // A value below 32 is an error code, so there is no program to wait for.
    EXPECT_FALSE(win16::WaitForProgram(HINSTANCE(5u), &code));
}

}  // namespace
