// Started programs: found without a shell, spawned with an argument vector, and remembered so
// that their end and exit code can be asked for.

#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "kernel/internal.h"

// Runs host executables for WinExec and LoadModule and answers later questions about them by
// instance handle. FindProgram turns a name into a host path or an error code, and Start turns
// either into a HINSTANCE. Start files the child's pid in a shared table under that handle, where
// the usage, exit code and wait calls find it and update it through Poll. Entries stay until
// ResetPrograms, so an exit code can still be read long after the end. Show mode and window title
// travel in environment variables, which ProgramShowCommand and ProgramWindowTitle read back in
// the started program.
extern char** environ;

namespace {

struct Program {
    // Valid for waitpid and kill only while `ended` is false; after the child is reaped the system
    // may give the number to another process.
    pid_t pid = 0;
    std::string hostFile;
    bool ended = false;
    // Meaningful once `ended` is true; -1 then means that the status could not be obtained.
    int exitCode = 0;
};

struct Programs {
    // Keyed by the numeric value of the HINSTANCE that Start returned.
    std::map<DWORD, Program> started;
    std::map<std::string, std::string> registered;  // upper-case file name -> host executable
};

Programs& State() {
    static Programs programs;
    return programs;
}

// Win16 reports a failed start in the handle itself, as a small error number in place of an
// instance.
HINSTANCE Error(WORD code) {
    return HINSTANCE(DWORD(code));
}

// Follows the shell's convention for a child ended by a signal: SIGKILL, number 9, gives 128 + 9 =
// 137. A normal exit gives its own status, 0 to 255.
int ExitCodeOf(int status) {
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Notes the end of a program; with `block` waits for it.
void Poll(Program& program, bool block) {
    // A child can be reaped only once, so the first result is kept and the pid is not asked about
    // again.
    if (program.ended) {
        return;
    }
    int status = 0;
    pid_t r;
    do {
        // With WNOHANG a child that still runs gives 0, which matches neither branch below and
        // leaves the entry as it is.
        r = waitpid(program.pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == program.pid) {
        program.ended = true;
        program.exitCode = ExitCodeOf(status);
    } else if (r < 0) {
        program.ended = true;  // no longer our child: nothing more to learn
        program.exitCode = -1;
    }
}

// The pointer leads into a map node, so it stays good when other programs are added, but not
// across ResetPrograms.
Program* Find(HINSTANCE instance) {
    auto& started = State().started;
    const auto it = started.find(instance.value);
    return it == started.end() ? nullptr : &it->second;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view()
                                           : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Blanks separate arguments; double quotes keep blanks inside one.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            // The quote itself is dropped and marks an argument as begun, so "" yields an empty
            // argument and a"b c"d yields the single argument ab cd.
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                args.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it to close it; an unclosed quote also ends here, with
    // the blanks it held.
    if (inArgument) {
        args.push_back(std::move(current));
    }
    return args;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // The regular-file test is needed because a directory with search permission passes access
    // with X_OK too.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> SearchHostPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs(path != nullptr ? path : "/usr/bin:/bin");
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
        // An empty entry between colons stands for the current directory, as in a shell.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The host executable of a program name, or a DOS error code; for a PIF file, the title that
// the program's window takes.
struct Found {
    std::string host;
    // Read by Start only when `host` is empty.
    WORD error = 0;
    std::string title = {};
};

Found FindProgram(const std::string& name);

// A PIF file of ours: the line "KORVA PIF 1", then "program=" the program's DOS name and
// "title=" its window's title, each line at most 127 characters. The program is looked for
// beside the PIF first, then as WinExec looks for programs.
Found FindPifProgram(const std::string& pifHost) {
    std::ifstream in(pifHost, std::ios::binary);
    std::string line, program, title;
    constexpr std::size_t kMaxLine = 127;
    if (!std::getline(in, line) || line != "KORVA PIF 1") {
        return {{}, MODERR_INVALID_FORMAT};
    }
    // At most 16 lines may follow the header; a seventeenth, or one that is too long, rejects the
    // whole file. When a key is repeated, the last one counts.
    for (int lines = 0; std::getline(in, line); ++lines) {
        if (lines >= 16 || line.size() > kMaxLine) {
            return {{}, MODERR_INVALID_FORMAT};
        }
        if (line.starts_with("program=")) {
            program = line.substr(8);
        } else if (line.starts_with("title=")) {
            title = line.substr(6);
        }
    }
    // Refusing a PIF that names another PIF keeps this function and FindProgram from calling each
    // other without end.
    if (program.empty() || win16::kernel::UpperFileName(program).ends_with(".PIF")) {
        return {{}, MODERR_INVALID_FORMAT};
    }
    Found found;
    if (program.find_first_of("\\/:") == std::string::npos) {
        // Keeps the PIF's directory with its slash: /apps/edit.pif and EDIT.EXE give
        // /apps/EDIT.EXE. The trip through the DOS name then lets SearchHostFiles do the matching.
        const std::string beside = pifHost.substr(0, pifHost.rfind('/') + 1) + program;
        for (const std::string& host : win16::kernel::SearchHostFiles(win16::HostToDos(beside))) {
            if (IsExecutableFile(host)) {
                found.host = host;
            }
        }
    }
    if (found.host.empty()) {
        found = FindProgram(program);
    }
    // Set last, because the FindProgram result above replaces the whole struct.
    found.title = title;
    return found;
}

Found FindProgram(const std::string& name) {
    const std::string file = win16::kernel::UpperFileName(name);
    // A registered name wins over any file on disk, and only the file name is compared, so a
    // directory in `name` plays no part here.
    if (const auto it = State().registered.find(file); it != State().registered.end()) {
        return {it->second};
    }
    std::vector<std::string> names{name};
    const auto dot = file.rfind('.');
    if (dot != std::string::npos && (file.substr(dot) == ".EXE" || file.substr(dot) == ".COM")) {
        // Host executables usually bear no extension, so the bare name is tried second. For
        // C:\BIN\EDIT.EXE the 15 characters lose 8 - 4 = 4, leaving C:\BIN\EDIT.
        names.push_back(name.substr(0, name.size() - (file.size() - dot)));
    }
    const bool hasDirectory = name.find_first_of("\\/:") != std::string::npos;
    bool foundAny = false;
    for (const std::string& candidate : names) {
        if (hasDirectory) {
            // A path that cannot be mapped ends the search with its own error code, which is more
            // exact than the general ones at the end.
            const win16::HostPathResult r = win16::DosToHost(candidate);
            if (!r.ok) {
                return {{}, r.error};
            }
        }
        for (const std::string& host : win16::kernel::SearchHostFiles(candidate)) {
            foundAny = true;
            if (file.ends_with(".PIF")) {
                return FindPifProgram(host);
            }
            if (IsExecutableFile(host)) {
                return {host};
            }
        }
        if (!hasDirectory) {
            if (auto host = SearchHostPath(candidate)) {
                return {*host};
            }
        }
    }
    // A file that was found but cannot be executed is reported as a bad format, not as missing.
    return {{}, foundAny ? MODERR_INVALID_FORMAT : MODERR_FILE_NOT_FOUND};
}

// The directory of the layer's own library.
std::string LayerDirectory() {
    Dl_info info{};
    // The address of WinExec lies in whichever binary holds this code, so dladdr names that
    // binary's file.
    if (dladdr(reinterpret_cast<void*>(&WinExec), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string library = info.dli_fname;
    const auto slash = library.rfind('/');
    return slash == std::string::npos ? std::string() : library.substr(0, slash);
}

HINSTANCE Start(const Found& found, const std::vector<std::string>& arguments, UINT cmdShow) {
    // Callers may pass a failed search straight in; its error becomes the result.
    if (found.host.empty()) {
        return Error(found.error);
    }
    std::vector<std::string> argStrings{found.host};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of argStrings, which must not change until the spawn is
    // done. The same holds for envp and envStrings.
    std::vector<char*> argv;
    for (std::string& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // The started program gets the show mode, the title of its PIF file, and finds the same
    // libraries of our layer as this program, as every Windows program shares the system's.
    const std::string layerDirectory = LayerDirectory();
    // The layer's directory comes first so that its libraries are preferred to those on the
    // inherited path.
    std::string libraryPath = layerDirectory;
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) == 0) {
            // An empty value is skipped, since a trailing colon would make the loader search the
            // current directory as well.
            if ((*e)[16] != '\0') {
                // Our own variables are left out of the copy, as they are written afresh below.
                // Dropping the title matters even when none is set: a program started from a PIF
                // would otherwise pass its title on to its children.
                libraryPath += (libraryPath.empty() ? "" : ":") + std::string(*e + 16);
            }
        } else if (std::strncmp(*e, "KORVA_CMDSHOW=", 14) != 0 &&
                   std::strncmp(*e, "KORVA_WINDOW_TITLE=", 19) != 0 &&
                   std::strncmp(*e, "KORVA_DRIVES=", 13) != 0) {
            envStrings.emplace_back(*e);
        }
    }
    envStrings.push_back("KORVA_CMDSHOW=" + std::to_string(cmdShow));
    envStrings.push_back("KORVA_DRIVES=" + win16::kernel::InheritedPaths());
    if (!found.title.empty()) {
        envStrings.push_back("KORVA_WINDOW_TITLE=" + found.title);
    }
    if (!libraryPath.empty()) {
        envStrings.push_back("LD_LIBRARY_PATH=" + libraryPath);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, found.host.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (error != 0) {
        return Error(error == ENOEXEC  ? MODERR_INVALID_FORMAT
                     : error == ENOENT ? MODERR_FILE_NOT_FOUND
                                       : MODERR_OUT_OF_MEMORY);
    }
    // A handle value is drawn only after the spawn succeeded, so failures leave no entry behind.
    const DWORD value = win16::kernel::NewInstanceValue();
    State().started.emplace(value, Program{pid, found.host});
    return HINSTANCE(value);
}

}  // namespace

HINSTANCE WinExec(LPCSTR cmdLine, UINT cmdShow) {
    const std::string_view line = Trim(cmdLine != nullptr ? cmdLine : "");
    std::vector<std::string> args = SplitCommandLine(line);
    if (args.empty()) {
        return Error(MODERR_FILE_NOT_FOUND);
    }
    // An unquoted program name may hold blanks (a host directory's name): as Windows does, take
    // ever more words as the name until they name a program.
    const std::size_t words = line.front() == '"' ? 1 : args.size();
    Found first;
    std::string name;
    for (std::size_t k = 1; k <= words; ++k) {
        // For C:\My Tools\edit a.txt the tries are C:\My, then C:\My Tools\edit; the second is
        // found with k = 2, and a.txt is left as the argument. Words are joined by one blank,
        // whatever stood between them.
        name += (k > 1 ? " " : "") + args[k - 1];
        Found found = FindProgram(name);
        if (!found.host.empty()) {
            args.erase(args.begin(), args.begin() + std::ptrdiff_t(k));
            return Start(found, args, cmdShow);
        }
        if (k == 1) {
            // If no try succeeds, the error for the shortest name is the one reported.
            first = found;
        }
    }
    return Start(first, {}, cmdShow);
}

HINSTANCE LoadModule(LPCSTR moduleName, const LOADPARMS* parameters) {
    // An environment segment of the caller's own is refused; the child gets the environment that
    // Start builds.
    if (moduleName == nullptr || (parameters != nullptr && parameters->segEnv != 0)) {
        return Error(MODERR_OUT_OF_MEMORY);
    }
    UINT cmdShow = 1;  // SW_SHOWNORMAL
    std::vector<std::string> args;
    if (parameters != nullptr) {
        // The first word of lpShow must be 2 for the second to be taken as the show mode;
        // otherwise the default stays.
        if (parameters->lpShow != nullptr && parameters->lpShow[0] == 2) {
            cmdShow = parameters->lpShow[1];
        }
        if (parameters->lpszCmdLine != nullptr) {
            args = SplitCommandLine(parameters->lpszCmdLine);
        }
    }
    return Start(FindProgram(moduleName), args, cmdShow);
}

int GetModuleUsage(HINSTANCE instance) {
    if (Program* program = Find(instance)) {
        Poll(*program, false);
        // An ended program stays in the table but counts as unused, so a caller polling for 0 sees
        // the end.
        return program->ended ? 0 : 1;
    }
    const int usage = win16::kernel::ModuleUsage(instance);
    return usage < 0 ? 0 : usage;
}

int GetModuleFileName(HINSTANCE instance, LPSTR fileName, int size) {
    std::string dos;
    if (const Program* program = Find(instance)) {
        dos = win16::HostToDos(program->hostFile);
    } else {
        dos = win16::kernel::ModuleDosFile(instance);
    }
    if (dos.empty() || fileName == nullptr || size <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: a size of 8 and a 12-character name copy 7 characters
    // and return 7.
    const std::size_t length = std::min<std::size_t>(dos.size(), std::size_t(size - 1));
    std::memcpy(fileName, dos.data(), length);
    fileName[length] = '\0';
    return int(length);
}

namespace win16 {

void RegisterProgram(std::string_view fileName, std::string_view hostExecutable) {
    const std::string file = kernel::UpperFileName(fileName);
    // An empty executable withdraws the registration; a second one for the same name replaces the
    // first.
    if (hostExecutable.empty()) {
        State().registered.erase(file);
    } else {
        State().registered[file] = std::string(hostExecutable);
    }
}

std::string ProgramCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        // A file or directory of the host, named as a person names it in a Linux shell, comes
        // to the program by its DOS name, as every other name does in a Windows program.
        std::string dos;
        struct stat st {};
        if (*argv[i] != 0 && stat(argv[i], &st) == 0) {
            dos = HostToDos(argv[i]);
        }
        // `arg` may view `dos`, so it is used only within this pass of the loop.
        const std::string_view arg = dos.empty() ? std::string_view(argv[i]) : dos;
        // An empty argument needs quotes as well, or it would vanish when the line is split again.
        const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
        line += (i > 1 ? " " : "");
        line += quote ? "\"" + std::string(arg) + "\"" : std::string(arg);
    }
    return line;
}

std::string ProgramWindowTitle(std::string_view fallback) {
    const char* title = std::getenv("KORVA_WINDOW_TITLE");
    return title != nullptr && *title != '\0' ? std::string(title) : std::string(fallback);
}

int ProgramShowCommand() {
    const char* show = std::getenv("KORVA_CMDSHOW");
    // Only the first character is checked; atoi then reads the leading digits, and anything unset
    // or not starting with a digit means 1.
    if (show == nullptr || *show < '0' || *show > '9') {
        return 1;
    }
    return std::atoi(show);
}

// False covers both an unknown instance and a program still running; `exitCode` is left untouched
// in either case.
bool GetProgramExitCode(HINSTANCE instance, int* exitCode) {
    Program* program = Find(instance);
    if (program == nullptr) {
        return false;
    }
    Poll(*program, false);
    if (program->ended && exitCode != nullptr) {
        *exitCode = program->exitCode;
    }
    return program->ended;
}

bool WaitForProgram(HINSTANCE instance, int* exitCode) {
    Program* program = Find(instance);
    if (program == nullptr) {
        return false;
    }
    // Blocks until the child ends, or returns at once if its end was already noted.
    Poll(*program, true);
    if (exitCode != nullptr) {
        *exitCode = program->exitCode;
    }
    return true;
}

}  // namespace win16

namespace win16::kernel {

void ResetPrograms() {
    for (auto& [value, program] : State().started) {
        // An ended program's pid must not be signalled, as it may belong to another process by
        // now.
        if (!program.ended) {
            kill(program.pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait comes to an end, and it reaps the child so
            // that no zombie outlives the table entry.
            Poll(program, true);
        }
    }
    // Clears the registered programs too, not only the started ones.
    State() = Programs{};
}

}  // namespace win16::kernel
