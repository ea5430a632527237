// Files of our Windows 3.0 layer, and the mapping of DOS names to the host's file system.
#pragma once

#include <win16/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Files
//
// DOS names map to the Linux file system: a drive letter names a directory (see MapStartDrives
// for the drives a program starts with), `\` and `/` both separate, "." and ".." work but can
// never leave the drive's directory (nor can a symbolic link), and each existing name is found
// regardless of case. A name without a drive uses the current drive; one not starting with a
// separator is taken from the drive's current directory (its root unless set). New names are
// created as written.
//
// HFILE values are our own open files; any other value is refused with HFILE_ERROR.

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
inline constexpr UINT OF_SHARE_COMPAT = 0x0000;  // the sharing modes are accepted and not enforced
inline constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr UINT OF_SHARE_DENY_READ = 0x0030;
inline constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
inline constexpr UINT OF_PARSE = 0x0100;
inline constexpr UINT OF_DELETE = 0x0200;
inline constexpr UINT OF_CREATE = 0x1000;
inline constexpr UINT OF_PROMPT = 0x2000;  // accepted; there is no disk to ask for
inline constexpr UINT OF_EXIST = 0x4000;
inline constexpr UINT OF_REOPEN = 0x8000;

inline constexpr int OFS_MAXPATHNAME = 128;

// OpenFile's record: nErrCode gets the DOS error code of a failure, szPathName the full DOS name
// of the file (upper case), which OF_REOPEN opens again.
struct OFSTRUCT {
    BYTE cBytes = 0;
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;
    BYTE reserved[4] = {};
    char szPathName[OFS_MAXPATHNAME] = {};
};
using LPOFSTRUCT = OFSTRUCT*;

// DOS error codes that OpenFile puts into nErrCode.
inline constexpr WORD DOSERR_FILE_NOT_FOUND = 2;
inline constexpr WORD DOSERR_PATH_NOT_FOUND = 3;
inline constexpr WORD DOSERR_TOO_MANY_OPEN_FILES = 4;
inline constexpr WORD DOSERR_ACCESS_DENIED = 5;
inline constexpr WORD DOSERR_INVALID_DRIVE = 15;
inline constexpr WORD DOSERR_FILE_EXISTS = 80;

// OF_READ / OF_WRITE / OF_READWRITE open an existing file; OF_CREATE creates or truncates it
// (for reading and writing); OF_EXIST opens and closes it again (result nonnegative when it
// exists); OF_DELETE deletes it (result 1); OF_PARSE only fills szPathName (result 0).
// HFILE_ERROR on failure, with the DOS error code in nErrCode.
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style);
// Opens an existing file with OF_READ, OF_WRITE or OF_READWRITE (and a sharing mode).
HFILE _lopen(LPCSTR pathName, int readWrite);
// Creates or truncates a file, open for reading and writing; attribute 1 makes it read-only.
HFILE _lcreat(LPCSTR pathName, int attribute);
// Bytes read (0 at the end of the file), or 0xFFFF (UINT(HFILE_ERROR)) on failure.
UINT _lread(HFILE file, void* buffer, UINT bytes);
// Bytes written, or 0xFFFF on failure. Writing 0 bytes cuts the file at the current position.
UINT _lwrite(HFILE file, const void* buffer, UINT bytes);
// Moves the file position (origin 0 start, 1 current, 2 end); the new position, or -1.
LONG _llseek(HFILE file, LONG offset, int origin);
// 0 when closed, HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);

// The Windows directory as a DOS name, no trailing backslash. Returns its length; when the
// buffer is too small, the size it needs (with the terminating 0) and the buffer is left alone.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);

namespace win16 {

// The drives a program starts with: C: the user's home directory, Z: the root of the file
// system (so that every file stays reachable), and each drive X: that the setting
// $KORVA_DRIVE_X names (an absolute directory; $KORVA_DRIVE_C puts C: elsewhere). The current
// drive and directory become the process's working directory, through the drive that holds it
// most closely. Tests start from ResetKernel's drives instead (C: at /, no other).
void MapStartDrives();
// Maps drive letter `drive` (A-Z, either case) to the host directory `hostDir`; an empty
// directory removes the drive. Returns false for a bad letter.
bool SetDriveMapping(char drive, std::string_view hostDir);
// The host directory of a drive, empty when the drive is not mapped.
std::string GetDriveMapping(char drive);
// The drive used by names without a drive letter (C: at start).
bool SetCurrentDrive(char drive);
// Sets a drive's current directory from a DOS name ("C:\DRAWINGS"); false when it does not
// name an existing directory.
bool SetDosCurrentDirectory(std::string_view dosDir);
// The current drive and directory, "C:\DRAWINGS".
std::string GetDosCurrentDirectory();
// Sets the host directory that GetWindowsDirectory names (made when first asked for). It starts
// as korva/windows in the user's data directory ($XDG_DATA_HOME, else ~/.local/share).
void SetWindowsDirectoryHost(std::string_view hostDir);

// Where a DOS name leads on the host, or false with a DOS error code (2, 3, 15). The last part of
// the name need not exist.
struct HostPathResult {
    bool ok = false;
    std::string hostPath;  // on success
    std::string dosPath;   // the full DOS name, upper case, on success
    WORD error = 0;        // DOS error code on failure
};
HostPathResult DosToHost(std::string_view dosName);
// Makes one directory (its parent must exist); true when made or already a directory.
bool DosCreateDirectory(std::string_view dosDir);
// Renames a file, replacing a file of the new name (not a directory) in one step; false when
// either name does not map or the host refuses.
bool DosRenameFile(std::string_view dosFrom, std::string_view dosTo);
// Whether a DOS name is an existing directory.
bool DosIsDirectory(std::string_view dosName);

// One entry of a directory listing.
struct DosFileEntry {
    std::string name;  // as on the host
    bool directory = false;
    DWORD size = 0;  // of a file, at most 0xFFFFFFFF
};
// The entries of a directory matching a DOS pattern ("C:\DRAWINGS\*.KRV"): '*' matches any run
// of characters, '?' one character, regardless of case; "*.*" matches every name. "." and ".."
// are left out; entries come sorted by name, directories and files alike. Empty when the
// directory does not exist.
std::vector<DosFileEntry> DosFindFiles(std::string_view dosPattern);

// The DOS name of a host path, through the drive whose directory holds it most closely; empty
// when no drive holds it.
std::string HostToDos(std::string_view hostPath);

// Puts `bytes` in the place of a host file at once: they are written into a new file beside it
// (made exclusively under a name no one can guess, never through a link), synced, renamed over
// it, and the directory is synced. A path that is a symbolic link stays a link: the file it
// leads to is replaced. An existing file's permissions are kept; a new one is made with 0666
// less the umask. False, with the old file as it was and nothing left beside it, when a step
// fails.
bool ReplaceHostFile(const std::string& hostPath, std::span<const BYTE> bytes);

// The new file of a ReplaceHostFile whose bytes are made while it is written. Bytes are handed to
// the disk as they come, so that most of them are there by the time the file is synced.
class HostFileWriter {
  public:
    explicit HostFileWriter(int fd) : fd_(fd) {}
    // Appends the bytes. False when they cannot all be written.
    bool Write(std::span<const BYTE> bytes);
    // Writes bytes again at `offset`; false unless they lie within those written.
    bool WriteAt(std::uint64_t offset, std::span<const BYTE> bytes);
    std::uint64_t GetSize() const { return written_; }

  private:
    int fd_;
    std::uint64_t written_ = 0;
    std::uint64_t handedOver_ = 0;  // bytes the disk was told to take
};

// ReplaceHostFile with the new file's bytes written by `write` as they are made; false from it
// fails the replace as a failed step does (the old file as it was, nothing left beside it).
bool ReplaceHostFile(const std::string& hostPath,
                     const std::function<bool(HostFileWriter&)>& write);

}  // namespace win16
