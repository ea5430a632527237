// Unpacking an archive into a directory, as the archive tool does it. Every entry is checked
// before anything is written: an absolute name, a drive, a ".." part, or a link that leads out
// of the target refuses the whole archive, and a damaged entry is found before any file is
// made. Files are written beside their name and renamed when whole; nothing is ever written
// through a link.
#pragma once

#include <string>

namespace pkunzip {

struct UnpackOptions {
    bool overwrite = false;    // -o: replace existing files (else they are left and skipped)
    bool directories = false;  // -d: recreate the archive's directories (else names only)
};

enum class UnpackStatus { Done = 0, BadArchive = 2, UnsafeEntry = 3, WriteFailed = 4 };

struct UnpackResult {
    UnpackStatus status = UnpackStatus::Done;
    std::string message;  // what went wrong, for the user
    int files = 0;
};

// `archive` and `target` are host paths; the target directory must exist.
UnpackResult Unpack(const std::string& archive, const std::string& target,
                    const UnpackOptions& options);

// Whether an entry's name stays inside the target: relative, no drive, no ".." part.
bool SafeEntryName(const std::string& name);

}  // namespace pkunzip
