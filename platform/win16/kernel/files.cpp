// DOS file calls over host file descriptors. Only descriptors opened here are accepted.

#include <win16/kernel_files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "kernel/internal.h"

namespace {

// Opens, reads, writes, seeks and closes files for programs that use DOS names, with the host
// descriptor itself as the handle. OpenFile, _lopen and _lcreat all pass through OpenFileAs, which
// resolves the name and leaves the opening to OpenHost. OpenHost enters each descriptor in this
// set; the other calls refuse a number that is not in it, and _lclose takes it out again.
std::unordered_set<int>& OpenFiles() {
    static std::unordered_set<int> files;
    return files;
}

bool IsOpen(HFILE file) {
    return OpenFiles().count(file) != 0;
}

WORD DosError(int error) {
    switch (error) {
        case ENOENT:
            return DOSERR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return DOSERR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return DOSERR_TOO_MANY_OPEN_FILES;
        case EEXIST:
            return DOSERR_FILE_EXISTS;
        // Errors without a case of their own, such as a read-only file system, are reported as
        // access denied.
        default:
            return DOSERR_ACCESS_DENIED;
    }
}

HFILE Fail(OFSTRUCT* of, WORD error) {
    of->nErrCode = error;
    return HFILE_ERROR;
}

// Opens a regular file; a directory (or a device, a pipe) is refused as DOS refuses it. The open
// itself does not wait, so that a pipe cannot hold the program up.
HFILE OpenHost(const std::string& path, int flags, mode_t mode, WORD* error) {
    // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        *error = DosError(errno);
        return HFILE_ERROR;
    }
    struct stat st {};
    // fstat asks about the descriptor already open, so the check and the later reads concern the
    // same file even if the name changes meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = DOSERR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    // The flag was needed only for the open; later reads and writes use ordinary blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    OpenFiles().insert(fd);
    return fd;
}

int AccessFlags(UINT style) {
    // Only the low two bits choose the access. Values 0 and 3 both give read-only.
    switch (style & 0x0003) {
        case OF_WRITE:
            return O_WRONLY;
        case OF_READWRITE:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

HFILE OpenFileAs(LPCSTR fileName, OFSTRUCT* of, UINT style, mode_t createMode) {
    // The name is copied into a string because szPathName, the source for OF_REOPEN, is
    // overwritten below.
    const std::string name = (style & OF_REOPEN) ? std::string(of->szPathName)
                                                 : std::string(fileName != nullptr ? fileName : "");
    of->cBytes = BYTE(sizeof(OFSTRUCT));
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    const win16::HostPathResult where = win16::DosToHost(name);
    if (!where.ok) {
        return Fail(of, where.error);
    }
    // A long DOS name is cut to fit the structure, but the file is opened by the full host path.
    const std::size_t length = std::min<std::size_t>(where.dosPath.size(), OFS_MAXPATHNAME - 1);
    std::memcpy(of->szPathName, where.dosPath.data(), length);
    of->szPathName[length] = '\0';

    // The order of the tests sets their priority: parsing touches no file and wins over deleting,
    // which wins over creating.
    if (style & OF_PARSE) {
        return 0;
    }
    if (style & OF_DELETE) {
        struct stat st {};
        // lstat does not follow links, so a link to a directory can be deleted like a file.
        if (lstat(where.hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return Fail(of, DOSERR_ACCESS_DENIED);
        }
        if (::unlink(where.hostPath.c_str()) != 0) {
            return Fail(of, DosError(errno));
        }
        return 1;
    }
    WORD error = 0;
    HFILE file;
    if (style & OF_CREATE) {
        file = OpenHost(where.hostPath, O_RDWR | O_CREAT | O_TRUNC, createMode, &error);
    } else {
        file =
            OpenHost(where.hostPath, (style & OF_EXIST) ? O_RDONLY : AccessFlags(style), 0, &error);
    }
    if (file == HFILE_ERROR) {
        return Fail(of, error);
    }
    if (style & OF_EXIST) {
        _lclose(file);  // the closed handle's number is the answer, as in Windows
    }
    return file;
}

}  // namespace

// A program file is a program by its extension in DOS: one made here can be run.
static mode_t CreateModeOf(LPCSTR fileName) {
    const std::string file = win16::kernel::UpperFileName(fileName != nullptr ? fileName : "");
    // UpperFileName has already folded the case, so "setup.exe" matches and gets 0777. The
    // process's umask still reduces the mode.
    const bool program = file.ends_with(".EXE") || file.ends_with(".COM");
    return program ? 0777 : 0666;
}

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style) {
    OFSTRUCT scratch;
    return OpenFileAs(fileName, of != nullptr ? of : &scratch, style, CreateModeOf(fileName));
}

HFILE _lopen(LPCSTR pathName, int readWrite) {
    OFSTRUCT of;
    // Masks out the bits that would make OpenFileAs do more than open. Without OF_CREATE the mode
    // 0 is not used.
    return OpenFileAs(pathName, &of,
                      UINT(readWrite) & ~(OF_CREATE | OF_DELETE | OF_EXIST | OF_PARSE | OF_REOPEN),
                      0);
}

HFILE _lcreat(LPCSTR pathName, int attribute) {
    OFSTRUCT of;
    // Attribute bit 0 makes the file read-only for later opens; the handle returned here can still
    // write.
    return OpenFileAs(pathName, &of, OF_CREATE, (attribute & 1) ? 0444 : CreateModeOf(pathName));
}

UINT _lread(HFILE file, void* buffer, UINT bytes) {
    if (!IsOpen(file)) {
        return UINT(HFILE_ERROR);
    }
    ssize_t n;
    do {
        n = ::read(file, buffer, bytes);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? UINT(HFILE_ERROR) : UINT(n);
}

UINT _lwrite(HFILE file, const void* buffer, UINT bytes) {
    if (!IsOpen(file)) {
        return UINT(HFILE_ERROR);
    }
    // A write of zero bytes sets the file's length to the current position: at 100 in a file of
    // 300 bytes it cuts the file to 100.
    if (bytes == 0) {
        const off_t here = ::lseek(file, 0, SEEK_CUR);
        return here >= 0 && ::ftruncate(file, here) == 0 ? 0 : UINT(HFILE_ERROR);
    }
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    // The host may accept only part of the data, so the loop continues from the first byte not yet
    // written.
    while (done < bytes) {
        const ssize_t n = ::write(file, p + done, bytes - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A full disk ends the write short, as in DOS; nothing written at all is an error.
            return done > 0 ? UINT(done) : UINT(HFILE_ERROR);
        }
        done += std::size_t(n);
    }
    return UINT(done);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The range test also protects the index into kWhence.
    if (!IsOpen(file) || origin < 0 || origin > 2) {
        return -1;
    }
    const off_t at = ::lseek(file, offset, kWhence[origin]);
    // A position too large for a LONG cannot be returned and is reported as -1.
    return at < 0 || at > std::numeric_limits<LONG>::max() ? -1 : LONG(at);
}

HFILE _lclose(HFILE file) {
    if (!IsOpen(file)) {
        return HFILE_ERROR;
    }
    // Taken out before the close, so the number is no longer accepted even when close reports an
    // error.
    OpenFiles().erase(file);
    return ::close(file) == 0 ? 0 : HFILE_ERROR;
}

namespace win16::kernel {

void ResetFiles() {
    for (int fd : OpenFiles()) {
        ::close(fd);
    }
    OpenFiles().clear();
}

}  // namespace win16::kernel
