// Modules and programs of our Windows 3.0 layer.
//
// Every module and every started program has an instance handle (32 or more; values below 32
// returned by LoadLibrary, LoadModule and WinExec are error codes). A module is either built into
// the process (RegisterModule) or a shared library loaded by LoadLibrary. Instance handles are
// never reused.
#pragma once

#include <win16/types.h>

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// One exported entry of a module, found by GetProcAddress by name (any case) or by ordinal.
struct ModuleExport {
    const char* name;
    WORD ordinal;
    FARPROC proc;
};

// The error codes below 32 of LoadLibrary, LoadModule and WinExec.
inline constexpr WORD MODERR_OUT_OF_MEMORY = 0;
inline constexpr WORD MODERR_FILE_NOT_FOUND = 2;
inline constexpr WORD MODERR_PATH_NOT_FOUND = 3;
inline constexpr WORD MODERR_INVALID_FORMAT = 11;

// Loads a module by file name ("CGMFILTR.DLL", "C:\KORVA\PDF.DRV"; ".DLL" is added to a name
// without an extension). A module built into the process answers by its file name whatever the
// directory; otherwise the name is looked for (in the program's directory, the current directory
// and the Windows directory when it has no directory of its own) as given, then with the
// extension .so, then as lib<name>.so, and loaded with dlopen. Loading a loaded module counts
// one more use. Returns the instance, or an error code below 32.
//
// A shared library lists its ordinals in `extern "C" const ModuleExport win16_exports[]`, ended
// by an entry with a null name and ordinal 0; names it does not list are looked up with dlsym.
HINSTANCE LoadLibrary(LPCSTR fileName);
// Counts one use less; a shared library is unloaded after its last use. Modules built into the
// process stay.
void FreeLibrary(HINSTANCE module);
// An exported entry by name, or by ordinal when `procName`'s value is below 0x10000
// (MAKEINTRESOURCE); null when the module has no such entry.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR procName);
// A module's count of uses; for a started program 1 while it runs and 0 once it ended; 0 for
// an unknown handle.
int GetModuleUsage(HINSTANCE instance);
// The instance of a loaded module by module name ("KGRID") or file name ("KGRID.DLL"), any
// case; null when it is not loaded.
HINSTANCE GetModuleHandle(LPCSTR moduleName);
// The DOS name of a module's file (null: the running program). Returns the length copied,
// at most size - 1, 0 for an unknown handle.
int GetModuleFileName(HINSTANCE instance, LPSTR fileName, int size);

// Procedure instances are the plain function pointers themselves.
template <class Proc>
requires std::is_pointer_v<Proc> && std::is_function_v<std::remove_pointer_t<Proc>> Proc
MakeProcInstance(Proc proc, HINSTANCE) {
    return proc;
}
template <class Proc>
requires std::is_pointer_v<Proc> && std::is_function_v<std::remove_pointer_t<Proc>>
void FreeProcInstance(Proc) {}

// LoadModule's parameter block. Our form takes the command line as plain zero-terminated text
// (the arguments after the program name) and has no environment of its own: segEnv must be 0.
struct LOADPARMS {
    WORD segEnv = 0;
    LPCSTR lpszCmdLine = nullptr;
    const WORD* lpShow = nullptr;  // two words: 2 and the show mode
    DWORD reserved = 0;
};

// Starts a program without a shell. The command line is split at blanks into the program name
// and its arguments (double quotes keep blanks inside one argument). The program is found as a
// program registered with win16::RegisterProgram, else by its DOS name (for a name without a
// directory: in the current directory, the program's directory, the Windows directory, then the
// host's PATH; a missing ".EXE" or ".COM" extension is also tried left off). The show mode
// reaches the program in its environment as KORVA_CMDSHOW; the program has this program's
// drives and Windows directory (KORVA_DRIVES) and finds the libraries of our layer that this
// program uses (LD_LIBRARY_PATH). A PIF file of ours runs the program it
// names: its text is the line "KORVA PIF 1", then "program=NAME" (looked for beside the PIF,
// then as above) and "title=TEXT", the title the program's window takes (ProgramWindowTitle).
// Returns the program's instance, or
// an error code below 32.
HINSTANCE WinExec(LPCSTR cmdLine, UINT cmdShow);
// As WinExec, with the program's name apart and the parameter block.
HINSTANCE LoadModule(LPCSTR moduleName, const LOADPARMS* parameters);

namespace win16 {

// Registers a module built into the process under its file name ("KGRID.DLL"), with its
// exports. It is loaded from then on (use count 1) and stays for the life of the process;
// LoadLibrary of its file name finds it. Registering a file name again returns the same instance.
HINSTANCE RegisterModule(std::string_view fileName, std::span<const ModuleExport> exports = {});
// The instance of the running program itself (made on the first call): its module name is the
// executable's name in upper case, its file the executable.
HINSTANCE ProgramInstance();

// What WinMain receives, from the process's start: the command line is argv[1..] joined by
// blanks (an argument holding a blank in double quotes, as WinExec splits it again), each one
// that names an existing host file or directory given by its DOS name (HostToDos); the show
// mode is the one WinExec or LoadModule passed (KORVA_CMDSHOW), else 1 (SW_SHOWNORMAL). There
// is never a previous instance: every program runs in its own process.
std::string ProgramCommandLine(int argc, const char* const* argv);
int ProgramShowCommand();
// The window title the PIF file that started the program names, else `fallback`.
std::string ProgramWindowTitle(std::string_view fallback);

// Makes WinExec and LoadModule run `hostExecutable` for the program file name `fileName`
// ("PKUNZIP.PIF", "EXCEL.EXE") in whatever directory it is asked for. An empty host executable
// removes the entry.
void RegisterProgram(std::string_view fileName, std::string_view hostExecutable);
// Whether a started program has ended, and its exit code (128 + the signal when a signal ended
// it). False while it runs or for an unknown handle.
bool GetProgramExitCode(HINSTANCE program, int* exitCode);
// Waits until a started program ends; false for an unknown handle. For tests and shut-down:
// the layer's message loop never blocks on a program.
bool WaitForProgram(HINSTANCE program, int* exitCode);

}  // namespace win16
