// Replacing a host file at once: a new file beside it, renamed over it.
#include <win16/kernel_files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

namespace {

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file a path names: the path itself, or for a symbolic link the file it leads to.
std::filesystem::path TargetOf(const std::string& hostPath) {
    std::error_code error;
    if (std::filesystem::is_symlink(hostPath, error)) {
        std::filesystem::path target = std::filesystem::weakly_canonical(hostPath, error);
        if (!error) {
            return target;
        }
    }
    return hostPath;
}

// A new file of our own beside `target`, created exclusively under a random name and never
// through a link; -1 when none can be made. `name` receives its path.
int CreateTemporaryFile(const std::filesystem::path& target, std::string& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string suffix(8, 'x');
        for (char& c : suffix) {
            c = kLetters[random() % (sizeof kLetters - 1)];
        }
        name = target.string() + ".korva-new-" + suffix;
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The bytes at `offset`, or appended where the offset is none.
bool WriteAll(int fd, std::span<const BYTE> bytes, std::optional<std::uint64_t> offset = {}) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            offset ? ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(*offset + done))
                   : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// How many bytes the new file takes before the disk is told to start writing them out.
constexpr std::uint64_t kHandOver = 1 << 20;

}  // namespace

bool win16::HostFileWriter::Write(std::span<const BYTE> bytes) {
    if (!WriteAll(fd_, bytes)) {
        return false;
    }
    written_ += bytes.size();
    if (written_ - handedOver_ >= kHandOver) {
        // Only a start: the sync before the rename still waits for every byte.
        ::sync_file_range(fd_, off_t(handedOver_), off_t(written_ - handedOver_),
                          SYNC_FILE_RANGE_WRITE);
        handedOver_ = written_;
    }
    return true;
}

bool win16::HostFileWriter::WriteAt(std::uint64_t offset, std::span<const BYTE> bytes) {
    return offset <= written_ && bytes.size() <= written_ - offset && WriteAll(fd_, bytes, offset);
}

bool win16::ReplaceHostFile(const std::string& hostPath, std::span<const BYTE> bytes) {
    return ReplaceHostFile(hostPath, [&](HostFileWriter& file) { return file.Write(bytes); });
}

bool win16::ReplaceHostFile(const std::string& hostPath,
                            const std::function<bool(HostFileWriter&)>& write) {
    const std::filesystem::path target = TargetOf(hostPath);
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    std::string temporary;
    const int fd = CreateTemporaryFile(target, temporary);
    if (fd < 0) {
        return false;
    }
    HostFileWriter file(fd);
    bool ok = ::fchmod(fd, mode) == 0 && write(file) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectory(target.parent_path());
    return true;
}
