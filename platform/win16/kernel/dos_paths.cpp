// The one mapping of DOS names to the host's file system: drives to directories, separators,
// ".." kept inside the drive, case-insensitive lookup of existing names.

#include <win16/kernel_files.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/internal.h"

namespace {

// Translates DOS names to host paths and back, and builds the directory, rename and search calls
// on that translation. All of it shares one DosPaths object behind Paths(), which StartPaths fills
// on first use from the environment and the host's working directory. DosToHost turns a name into
// parts, then walks them on the host one directory at a time; HostToDos goes the other way by
// comparing path text with the drive roots. Callers must check the result's ok before they use its
// hostPath.
struct Drive {
    std::string root;                     // host directory, empty when the drive is not mapped
    std::vector<std::string> currentDir;  // components below the root
};

struct DosPaths {
    std::array<Drive, 26> drives;
    // An index into drives, counted from A: as 0, so 2 is C:.
    int currentDrive = 2;
    std::string windowsDir;  // host directory; empty means the default
};

// The drives tests start from: C: at / and no other.
DosPaths TestPaths() {
    DosPaths p;
    p.drives[2].root = "/";
    return p;
}

// A program started by another of our layer inherits its drives and Windows directory
// through KORVA_DRIVES: lines "A=/host/dir", and "windows=/host/dir".
void ApplyInheritedPaths(DosPaths& p) {
    // Later lines win over earlier ones, and a malformed line is skipped without ending the loop.
    // "D=/srv/data" splits at index 1 into the key "D" and the root "/srv/data". InheritedPaths
    // writes this format.
    const char* inherited = std::getenv("KORVA_DRIVES");
    std::string_view rest(inherited != nullptr ? inherited : "");
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const auto eq = line.find('=');
        // The size test keeps line[eq + 1] inside the line when "=" is its last character. Only
        // absolute host paths are taken.
        if (eq == std::string_view::npos || eq + 1 >= line.size() || line[eq + 1] != '/') {
            continue;
        }
        const std::string_view key = line.substr(0, eq);
        const std::string host(line.substr(eq + 1));
        if (key == "windows") {
            p.windowsDir = host;
        } else if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z'))) {
            p.drives[std::size_t(key[0] - 'A')].root = host;
        }
    }
}

DosPaths StartPaths();

DosPaths& Paths() {
    // StartPaths runs inside this initialization, so nothing it calls may call Paths() again. That
    // is why its helpers take the DosPaths as a parameter.
    static DosPaths paths = StartPaths();
    return paths;
}

int DriveIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return letter - 'a';
    }
    if (letter >= 'A' && letter <= 'Z') {
        return letter - 'A';
    }
    return -1;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char AsciiUpper(char c) {
    // Folds ASCII letters only, whatever the locale; the bytes of other characters pass through
    // unchanged.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string JoinHost(const std::string& dir, const std::string& name) {
    // The test for a closing slash keeps the root "/" from giving "//name". It reads dir.back(),
    // so dir must not be empty.
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool Exists(const std::string& path) {
    // lstat looks at the link itself, so a link whose target is missing still counts as existing.
    // DosToHost relies on this to notice such links.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` that `name` means: the exact name when it exists, else the first in byte
// order of those equal to it regardless of case; nullopt when there is none.
std::optional<std::string> LookUp(const std::string& dir, const std::string& name) {
    if (Exists(JoinHost(dir, name))) {
        return name;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = readdir(d.get())) {
        const std::string_view candidate(entry->d_name);
        // readdir gives entries in no fixed order, so the smallest name is kept to make the answer
        // repeatable. For "readme" beside "Readme" and "README" it is "README", because 'E' sorts
        // before 'e'.
        if (win16::kernel::EqualNoCase(candidate, name) && (!found || candidate < *found)) {
            found = std::string(candidate);
        }
    }
    return found;
}

std::optional<std::string> RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) {
        return std::nullopt;
    }
    return std::string(buffer);
}

bool Within(const std::string& path, const std::string& root) {
    if (root == "/") {
        return true;
    }
    // The slash test stops a mere common prefix: with root "/home/u", the path "/home/user" has
    // 's' at index 7 and is outside.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

win16::HostPathResult Failure(WORD error) {
    win16::HostPathResult r;
    r.error = error;
    return r;
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    // A relative or missing HOME falls back to the user database, then to /tmp.
    if (home == nullptr || *home != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
    }
    return home;
}

std::string DefaultWindowsDirectory() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        base = data;
    } else {
        base = HomeDirectory() + "/.local/share";
    }
    return base + "/korva/windows";
}

// The drive whose directory holds the host path most closely, with the path below it; the
// index is -1 when no drive holds it.
struct DrivePlace {
    int drive = -1;
    std::filesystem::path rest;
};

// Compares path text only and does not follow links. With C: at /home/u and Z: at /, the path
// /home/u/doc lies on both; C: wins because its root has 7 characters against 1, and rest is
// "doc".
DrivePlace PlaceOnDrive(const DosPaths& paths, std::string_view hostPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = fs::absolute(fs::path(hostPath), ec).lexically_normal();
    DrivePlace best;
    if (ec) {
        return best;
    }
    std::size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const std::string& root = paths.drives[i].root;
        if (root.empty()) {
            continue;
        }
        const fs::path rootPath = fs::path(root).lexically_normal();
        const fs::path rest = path.lexically_relative(rootPath);
        // An empty relation means the two paths cannot be compared, and a leading ".." means the
        // path lies outside this root. The root itself gives ".", which PartsOf later drops.
        if (rest.empty() || *rest.begin() == "..") {
            continue;
        }
        const std::size_t length = rootPath.native().size();
        // The comparison is strict, so of two drives with the same root the earlier letter is
        // kept.
        if (best.drive < 0 || length > bestLength) {
            best = {i, rest};
            bestLength = length;
        }
    }
    return best;
}

// The parts of a path below a drive's directory, without "." and empty ones.
std::vector<std::string> PartsOf(const std::filesystem::path& rest) {
    std::vector<std::string> parts;
    for (const auto& part : rest) {
        if (!part.empty() && part != ".") {
            parts.push_back(part.string());
        }
    }
    return parts;
}

// A directory named by $KORVA_DRIVE_<letter>, empty when it names none.
std::string DriveSetting(char letter) {
    const std::string name = std::string("KORVA_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    return value != nullptr && *value == '/' ? std::string(value) : std::string();
}

// The drives a program starts with (see MapStartDrives).
DosPaths StartPaths() {
    // The order matters: the settings per letter come first, the defaults for C: and Z: fill only
    // what is still empty, and the inherited lines override both. The working directory is placed
    // last because it needs the final roots.
    DosPaths p;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        p.drives[letter - 'A'].root = DriveSetting(letter);
    }
    if (p.drives[2].root.empty()) {
        p.drives[2].root = HomeDirectory();
    }
    if (p.drives[25].root.empty()) {
        p.drives[25].root = "/";
    }
    ApplyInheritedPaths(p);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        const DrivePlace place = PlaceOnDrive(p, cwd);
        // When no drive holds the working directory, the program starts in the root of C:.
        if (place.drive >= 0) {
            p.currentDrive = place.drive;
            p.drives[place.drive].currentDir = PartsOf(place.rest);
        }
    }
    return p;
}

}  // namespace

namespace win16 {

// Relative names start from the named drive's own current directory. With C: in WORK,
// "C:docs\a.txt" becomes the parts WORK, docs, a.txt and the dosPath "C:\WORK\DOCS\A.TXT". The
// host path uses the spelling found on disk.
HostPathResult DosToHost(std::string_view dosName) {
    auto& paths = Paths();
    int drive = paths.currentDrive;
    if (dosName.size() >= 2 && dosName[1] == ':') {
        drive = DriveIndex(dosName[0]);
        if (drive < 0) {
            return Failure(DOSERR_INVALID_DRIVE);
        }
        dosName.remove_prefix(2);
    }
    const Drive& d = paths.drives[drive];
    if (d.root.empty()) {
        return Failure(DOSERR_INVALID_DRIVE);
    }
    std::vector<std::string> parts;
    if (dosName.empty() || !IsSeparator(dosName.front())) {
        // A name without a leading separator is relative. An empty rest, as in "C:", therefore
        // means the drive's current directory.
        parts = d.currentDir;
    }
    while (!dosName.empty()) {
        const auto end = std::find_if(dosName.begin(), dosName.end(), IsSeparator);
        const std::string_view part(dosName.begin(), end);
        // Removes the part and the separator after it, if there is one. Doubled separators give an
        // empty part, which is skipped below.
        dosName.remove_prefix(part.size() + (end != dosName.end() ? 1 : 0));
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (parts.empty()) {
                return Failure(DOSERR_PATH_NOT_FOUND);  // above the drive's root
            }
            // ".." is resolved on the names before the host is touched, so "a\..\b" works even
            // when "a" does not exist.
            parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }

    // Links in the root are resolved too, because the checks below compare fully resolved paths.
    const auto root = RealPath(d.root);
    if (!root) {
        return Failure(DOSERR_PATH_NOT_FOUND);
    }
    HostPathResult result;
    result.hostPath = d.root;
    result.dosPath = std::string(1, char('A' + drive)) + ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (!IsDirectory(result.hostPath)) {
            return Failure(DOSERR_PATH_NOT_FOUND);
        }
        // Checked at each level before LookUp reads the directory, so a link that leaves the drive
        // is not searched.
        const auto real = RealPath(result.hostPath);
        if (!real || !Within(*real, *root)) {
            return Failure(DOSERR_PATH_NOT_FOUND);  // a link led out of the drive
        }
        const auto name = LookUp(result.hostPath, parts[i]);
        // Only the last part may be missing. The result is then still ok and names a file or
        // directory that a caller can create.
        if (!name && !last) {
            return Failure(DOSERR_PATH_NOT_FOUND);
        }
        // A missing last part keeps the case the caller gave, so a new file gets that spelling on
        // the host.
        result.hostPath = JoinHost(result.hostPath, name.value_or(parts[i]));
        if (i > 0) {
            result.dosPath += '\\';
        }
        std::transform(parts[i].begin(), parts[i].end(), std::back_inserter(result.dosPath),
                       AsciiUpper);
    }
    if (Exists(result.hostPath)) {
        // An existing last part, a link that leads nowhere included, must stay in the drive.
        const auto real = RealPath(result.hostPath);
        if (!real || !Within(*real, *root)) {
            return Failure(DOSERR_PATH_NOT_FOUND);
        }
    }
    result.ok = true;
    return result;
}

std::string HostToDos(std::string_view hostPath) {
    // Returns an empty string when no drive holds the path. The parts keep their host spelling
    // here, unlike the upper-case dosPath of DosToHost.
    const DrivePlace place = PlaceOnDrive(Paths(), hostPath);
    if (place.drive < 0) {
        return {};
    }
    std::string dos = std::string(1, char('A' + place.drive)) + ":\\";
    const std::vector<std::string> parts = PartsOf(place.rest);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        dos += (i > 0 ? "\\" : "") + parts[i];
    }
    return dos;
}

void MapStartDrives() {
    // Replaces the whole state, including mappings, current directories and the Windows directory
    // set since the start.
    Paths() = StartPaths();
}

bool SetDriveMapping(char drive, std::string_view hostDir) {
    const int index = DriveIndex(drive);
    if (index < 0) {
        return false;
    }
    Drive& d = Paths().drives[index];
    d.root = std::string(hostDir);
    // The old parts belong to the old root and could name nothing under the new one. An empty
    // hostDir unmaps the drive.
    d.currentDir.clear();
    return true;
}

std::string GetDriveMapping(char drive) {
    const int index = DriveIndex(drive);
    // An empty result means either a bad letter or a drive that is not mapped.
    return index < 0 ? std::string() : Paths().drives[index].root;
}

bool SetCurrentDrive(char drive) {
    const int index = DriveIndex(drive);
    // An unmapped drive is refused because every relative name would then fail in DosToHost.
    if (index < 0 || Paths().drives[index].root.empty()) {
        return false;
    }
    Paths().currentDrive = index;
    return true;
}

bool SetDosCurrentDirectory(std::string_view dosDir) {
    // Changes the directory of the drive the name refers to, but not the current drive: "D:\X" set
    // while on C: leaves C: current. On failure nothing changes.
    const HostPathResult r = DosToHost(dosDir);
    if (!r.ok || !IsDirectory(r.hostPath)) {
        return false;
    }
    // r.dosPath is "X:\A\B": keep the parts below the root.
    Drive& d = Paths().drives[DriveIndex(r.dosPath[0])];
    d.currentDir.clear();
    // Skips "X:\", three characters. For a drive's root nothing is left, and the current directory
    // becomes the empty list.
    std::string_view rest = std::string_view(r.dosPath).substr(3);
    while (!rest.empty()) {
        const auto end = rest.find('\\');
        // These parts are upper-case copies of the names; later lookups find the host entries
        // because LookUp ignores case.
        d.currentDir.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return true;
}

std::string GetDosCurrentDirectory() {
    const int drive = Paths().currentDrive;
    std::string dos = std::string(1, char('A' + drive)) + ":\\";
    const auto& parts = Paths().drives[drive].currentDir;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        dos += (i > 0 ? "\\" : "") + parts[i];
    }
    return dos;
}

void SetWindowsDirectoryHost(std::string_view hostDir) {
    Paths().windowsDir = hostDir;
}

}  // namespace win16

// Returns the length without the terminator on success, the size needed with it when the buffer is
// null or too small, and 0 when no drive holds the directory. "C:\WIN" has 6 characters: a size of
// 7 returns 6, a size of 6 returns 7 and writes nothing.
UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    auto& paths = Paths();
    const std::string host =
        paths.windowsDir.empty() ? DefaultWindowsDirectory() : paths.windowsDir;
    std::error_code ec;
    // The directory is made on demand. An error is not reported, since the DOS name below depends
    // only on the path text.
    std::filesystem::create_directories(host, ec);
    const std::string dos = win16::HostToDos(host);
    if (dos.empty() || buffer == nullptr || dos.size() + 1 > size) {
        return UINT(dos.empty() ? 0 : dos.size() + 1);
    }
    std::memcpy(buffer, dos.c_str(), dos.size() + 1);
    return UINT(dos.size());
}

namespace win16::kernel {

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiUpper(x) == AsciiUpper(y);
           });
}

std::string UpperFileName(std::string_view dosName) {
    // The colon counts as a cut too, so "C:app.exe" gives "APP.EXE". A name that ends in a
    // separator gives an empty string.
    const auto cut = dosName.find_last_of("\\/:");
    std::string name(cut == std::string_view::npos ? dosName : dosName.substr(cut + 1));
    std::transform(name.begin(), name.end(), name.begin(), AsciiUpper);
    return name;
}

std::string ProgramHostFile() {
    std::error_code ec;
    // On Linux this link names the running executable; an empty string is returned when it cannot
    // be read.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ProgramHostDirectory() {
    return std::filesystem::path(ProgramHostFile()).parent_path().string();
}

// A name with a separator or drive is tried only as given. A bare name is tried in the current
// directory, the program's directory and the Windows directory, and the hits keep that order. If
// two of these are the same directory, its file is listed twice.
std::vector<std::string> SearchHostFiles(std::string_view dosName) {
    std::vector<std::string> dosCandidates;
    if (dosName.find_first_of("\\/:") != std::string_view::npos) {
        dosCandidates.emplace_back(dosName);
    } else {
        char windows[260];
        const UINT length = GetWindowsDirectory(windows, sizeof windows);
        // A result of 260 or more is the size needed, not a length, and the buffer was not filled.
        const bool haveWindows = length > 0 && length < sizeof windows;
        for (const std::string& dir : {GetDosCurrentDirectory(), HostToDos(ProgramHostDirectory()),
                                       haveWindows ? std::string(windows) : std::string()}) {
            if (!dir.empty()) {
                // A drive's root such as "C:\" already ends in a backslash, while other
                // directories do not.
                dosCandidates.push_back(dir + (dir.back() == '\\' ? "" : "\\") +
                                        std::string(dosName));
            }
        }
    }
    std::vector<std::string> found;
    for (const std::string& candidate : dosCandidates) {
        const HostPathResult r = DosToHost(candidate);
        if (r.ok && Exists(r.hostPath)) {
            found.push_back(r.hostPath);
        }
    }
    return found;
}

std::string InheritedPaths() {
    const DosPaths& p = Paths();
    std::string lines;
    for (std::size_t i = 0; i < p.drives.size(); ++i) {
        // Lines are the only separator ApplyInheritedPaths knows, so a root with a newline in it
        // is left out. Current directories are not passed on; a new program derives its own from
        // its working directory.
        if (!p.drives[i].root.empty() && p.drives[i].root.find('\n') == std::string::npos) {
            lines += std::string(1, char('A' + i)) + "=" + p.drives[i].root + "\n";
        }
    }
    if (!p.windowsDir.empty() && p.windowsDir.find('\n') == std::string::npos) {
        lines += "windows=" + p.windowsDir + "\n";
    }
    return lines;
}

void ResetDosPaths() {
    Paths() = TestPaths();
}

}  // namespace win16::kernel

namespace {

char FoldForMatch(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// DOS wildcards over a whole name, regardless of case.
bool Matches(std::string_view pattern, std::string_view name) {
    // starP is the last '*' seen and starN the place in the name where its match ends. On a
    // mismatch the star takes one more character and matching resumes after it. "*.TXT" on
    // "a.b.txt" first tries the dot at index 1, fails at 'b', then moves on to the dot at index 3
    // and matches.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldForMatch(pattern[p]) == FoldForMatch(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest, so "AB*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

namespace win16 {

bool DosIsDirectory(std::string_view dosName) {
    const HostPathResult r = DosToHost(dosName);
    return r.ok && IsDirectory(r.hostPath);
}

bool DosCreateDirectory(std::string_view dosDir) {
    const HostPathResult r = DosToHost(dosDir);
    if (!r.ok) {
        return false;
    }
    // A directory that already exists counts as success.
    return ::mkdir(r.hostPath.c_str(), 0777) == 0 || IsDirectory(r.hostPath);
}

bool DosRenameFile(std::string_view dosFrom, std::string_view dosTo) {
    const HostPathResult from = DosToHost(dosFrom);
    const HostPathResult to = DosToHost(dosTo);
    // Both names are resolved before anything is changed, and directories are refused on either
    // side. A file already at the target is replaced, as POSIX rename does.
    if (!from.ok || !to.ok || IsDirectory(from.hostPath) || IsDirectory(to.hostPath)) {
        return false;
    }
    return ::rename(from.hostPath.c_str(), to.hostPath.c_str()) == 0;
}

std::vector<DosFileEntry> DosFindFiles(std::string_view dosPattern) {
    const auto cut = dosPattern.find_last_of("\\/:");
    const std::string_view pattern =
        cut == std::string_view::npos ? dosPattern : dosPattern.substr(cut + 1);
    // The separator or colon stays with the directory, so "\*.c" searches the root and "D:*.c" the
    // current directory of D:.
    std::string dir(cut == std::string_view::npos ? std::string_view()
                                                  : dosPattern.substr(0, cut + 1));
    if (dir.empty()) {
        dir = ".";
    }
    const HostPathResult where = DosToHost(dir);
    std::vector<DosFileEntry> entries;
    if (!where.ok) {
        return entries;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(where.hostPath.c_str()), closedir);
    if (!d) {
        return entries;
    }
    // "*.*" has to be treated apart, because Matches would demand a dot and miss names such as
    // "README".
    const bool all = pattern == "*.*" || pattern == "*";
    while (const dirent* entry = readdir(d.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || (!all && !Matches(pattern, name))) {
            continue;
        }
        struct stat st {};
        // stat follows links, so an entry is described by its target, and a link without a target
        // is left out.
        if (stat(JoinHost(where.hostPath, std::string(name)).c_str(), &st) != 0) {
            continue;
        }
        DosFileEntry e;
        e.name = std::string(name);
        e.directory = S_ISDIR(st.st_mode);
        // Larger files are capped at the biggest DWORD instead of wrapping to a small size.
        e.size = e.directory ? 0 : DWORD(std::min<off_t>(st.st_size, 0xFFFFFFFF));
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DosFileEntry& a, const DosFileEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace win16
