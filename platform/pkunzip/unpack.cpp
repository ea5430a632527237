// Unpacking: check everything, read everything, then write.
#include "unpack.h"

#include "zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pkunzip {

namespace {

// Unpacks a zip archive held in memory into an existing directory. Unpack loads the file, has
// ZipReader parse it, and turns each wanted entry into a Planned item holding its cleaned path and
// its unpacked bytes. A bad name, a bad link or damaged data ends the run while the plan is still
// being built, so nothing is on disk by then. Only afterwards do two passes over the plan make
// directories and place files, then links. The limit here caps the archive at 1 GiB, because it is
// read whole.
constexpr std::size_t kMaxArchive = 1u << 30;

// Both slashes separate. Empty parts are kept, so "a//b\c" gives "a", "", "b", "c", and an empty
// name gives one empty part; Normalise drops them later.
std::vector<std::string> Parts(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The parts of a relative path with "." and empty parts gone; false when ".." would climb
// above the start.
bool Normalise(const std::vector<std::string>& parts, std::vector<std::string>& out) {
    for (const std::string& p : parts) {
        if (p.empty() || p == ".")
            continue;
        if (p == "..") {
            // Nothing is left to climb out of: "a/../b" ends as "b", but "a/../../b" fails here.
            // Callers pass `out` empty, and after a failure its content is only partial.
            if (out.empty())
                return false;
            out.pop_back();
            continue;
        }
        out.push_back(p);
    }
    return true;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& p : parts)
        path += (path.empty() ? "" : "/") + p;
    return path;
}

struct Planned {
    // Points into the reader's entry list, so the reader must outlive the plan and its list must
    // not change.
    const ZipEntry* entry = nullptr;
    std::vector<std::string> path;  // below the target
    // For a link these bytes are the text of its target.
    std::vector<std::uint8_t> data;
};

UnpackResult Failure(UnpackStatus status, std::string message) {
    return UnpackResult{status, std::move(message), 0};
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> bytes;
    // Directories, devices and oversized files leave `bytes` empty, which the caller sees as an
    // unreadable archive.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= kMaxArchive) {
        std::vector<std::uint8_t> all(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < all.size()) {
            ssize_t n = read(fd, all.data() + done, all.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the size fstat gave; the short buffer is then
            // dropped, not returned.
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        if (done == all.size())
            bytes = std::move(all);
    }
    close(fd);
    return bytes;
}

// Makes the directories of `parts` below `target`, never through a link.
bool MakeDirectories(const std::string& target, const std::vector<std::string>& parts,
                     std::size_t count) {
    std::string path = target;
    for (std::size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        struct stat st {};
        // lstat looks at the name itself, so a link to a directory counts as no directory and
        // stops the walk. With stat, the files below would land wherever the link points.
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// write may take fewer bytes than asked, so the loop goes on from `done`; an interrupted call is
// simply repeated.
bool WriteAll(int fd, const std::vector<std::uint8_t>& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes one file or link beside its place and renames it there once whole. False on a
// write failure; `skipped` when it exists and may not be replaced.
bool Place(const std::string& path, const Planned& p, bool overwrite, bool& skipped) {
    skipped = false;
    struct stat st {};
    // lstat also finds a link whose target is gone, so such a link counts as existing too.
    if (lstat(path.c_str(), &st) == 0) {
        // A directory in the way is a failure even with `overwrite`.
        if (S_ISDIR(st.st_mode))
            return false;
        if (!overwrite) {
            skipped = true;
            return true;
        }
    }
    // The temporary name lies in the same directory, which keeps the rename within one file
    // system; the process id keeps two running unpackers apart.
    std::string temporary = path + ".krvtmp" + std::to_string(getpid());
    // A leftover of that name would make both symlink and the O_EXCL open below fail.
    unlink(temporary.c_str());
    if (p.entry->isSymlink()) {
        std::string to(p.data.begin(), p.data.end());
        if (symlink(to.c_str(), temporary.c_str()) != 0)
            return false;
    } else {
        // Only the permission bits are taken: 0100755 gives 0755, set-id bits are dropped, and an
        // entry without permissions gets 0644.
        mode_t mode = (p.entry->mode & 0777) ? (p.entry->mode & 0777) : 0644;
        int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0)
            return false;
        bool ok = WriteAll(fd, p.data);
        // close comes first in the expression so that the descriptor is released even after a
        // failed write, and so that an error reported only at close counts.
        ok = close(fd) == 0 && ok;
        if (!ok) {
            unlink(temporary.c_str());
            return false;
        }
        // open cuts the mode by the umask, for example 0666 to 0644 under 022; chmod sets the
        // entry's own bits.
        chmod(temporary.c_str(), mode);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool SafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find('\0') != std::string::npos || (name.size() >= 2 && name[1] == ':'))
        return false;
    // Whole parts are compared, so "a..b" passes while "a/../b" is refused although it would stay
    // inside.
    for (const std::string& part : Parts(name))
        if (part == "..")
            return false;
    return true;
}

UnpackResult Unpack(const std::string& archivePath, const std::string& target,
                    const UnpackOptions& options) {
    std::optional<std::vector<std::uint8_t>> archive = ReadWhole(archivePath);
    if (!archive)
        return Failure(UnpackStatus::BadArchive, "cannot read " + archivePath);
    std::string error;
    // The reader keeps a view of these bytes, not a copy, so `archive` has to live until the last
    // read.
    std::optional<ZipReader> reader = ZipReader::Open(*archive, &error);
    if (!reader)
        return Failure(UnpackStatus::BadArchive, archivePath + ": " + error);
    struct stat st {};
    if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Failure(UnpackStatus::WriteFailed, "no directory " + target);

    // Everything is checked and read before the first file is written.
    std::vector<Planned> plan;
    for (const ZipEntry& entry : reader->entries()) {
        if (!SafeEntryName(entry.name))
            return Failure(UnpackStatus::UnsafeEntry, "refused entry " + entry.name);
        Planned p{&entry, {}, {}};
        // The result needs no check: SafeEntryName has already refused each "..", the one thing
        // that makes Normalise fail.
        Normalise(Parts(entry.name), p.path);
        // Names only: "a/b/c.txt" becomes "c.txt". Entries "a/x" and "b/x" then share one place,
        // where the later replaces the earlier only with `overwrite`.
        if (!options.directories && !p.path.empty())
            p.path.erase(p.path.begin(), p.path.end() - 1);
        if (p.path.empty() || (entry.isDirectory() && !options.directories))
            continue;
        std::optional<std::vector<std::uint8_t>> data = reader->read(entry, &error);
        if (!data)
            return Failure(UnpackStatus::BadArchive, entry.name + ": " + error);
        p.data = std::move(*data);
        if (entry.isSymlink()) {
            std::string to(p.data.begin(), p.data.end());
            // The target is resolved from the link's own directory: at "a/b/l", "../x" becomes
            // "a/x" and is accepted, while at the top level the same text climbs out and is
            // refused.
            std::vector<std::string> from(p.path.begin(), p.path.end() - 1), resolved;
            const std::vector<std::string> toParts = Parts(to);
            from.insert(from.end(), toParts.begin(), toParts.end());
            if (to.empty() || to.front() == '/' || to.find('\0') != std::string::npos ||
                !Normalise(from, resolved))
                return Failure(UnpackStatus::UnsafeEntry, "refused link " + entry.name);
        }
        plan.push_back(std::move(p));
    }

    UnpackResult result;
    // Links come last, so that no file of the archive is written through one of them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Planned& p : plan) {
            if (p.entry->isSymlink() != (pass == 1))
                continue;
            bool directory = p.entry->isDirectory();
            // A directory entry needs all its parts made; for a file or link the last part is its
            // own name.
            std::size_t parents = directory ? p.path.size() : p.path.size() - 1;
            if (!MakeDirectories(target, p.path, parents))
                return Failure(UnpackStatus::WriteFailed,
                               "cannot make the directory of " + Join(p.path));
            if (directory)
                continue;
            bool skipped = false;
            if (!Place(target + "/" + Join(p.path), p, options.overwrite, skipped))
                return Failure(UnpackStatus::WriteFailed, "cannot write " + Join(p.path));
            if (!skipped)
                ++result.files;
        }
    }
    return result;
}

}  // namespace pkunzip
