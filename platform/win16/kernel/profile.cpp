// WIN.INI: read line by line on every call; written by changing only the lines concerned and
// replacing the file atomically.

#include <win16/kernel_profile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "kernel/internal.h"

namespace {

// Answers profile reads and writes from a WIN.INI file that is parsed afresh on each call that
// needs it, with no cache between calls. Read splits the file into lines, FindSection and FindKey
// locate an entry by position, and ValueFor adds built-in printer entries where the file has none.
// Writes edit the line list and hand it to Write, which puts a complete new file in place of the
// old one. Comments, blank lines and unknown text survive a write because they stay in the list as
// plain lines. Section and key names are compared regardless of case.
struct IniFile {
    std::vector<std::string> lines;  // without their line ends
    std::string lineEnd = "\r\n";
};

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    // Comparing the sizes first spares two upper-case copies when they differ.
    return a.size() == b.size() &&
           win16::kernel::AnsiUpperString(a) == win16::kernel::AnsiUpperString(b);
}

// A missing file gives no lines and the default line end. The first line that ends in a newline
// sets the line end for the whole file, and Write puts it after every line, including a last one
// that had none.
IniFile Read(const std::string& path) {
    IniFile ini;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::string_view rest(text);
    bool first = true;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) {
            line.remove_suffix(1);
        }
        if (first && newline != std::string_view::npos) {
            ini.lineEnd = crlf ? "\r\n" : "\n";
            first = false;
        }
        ini.lines.emplace_back(line);
    }
    return ini;
}

// The name of a section header line, nullopt for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    // Text after the first ']' is ignored, so "[ devices ] x" names "devices". A line with '[' but
    // no ']' is no header and does not end the section before it.
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(1, close - 1));
}

// The key of a key line, nullopt for comments and lines without '='.
std::optional<std::string_view> KeyName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(0, equals));
}

// The line must hold a '=', as those found by FindKey do. Only the first one splits it, so "a=b=c"
// gives "b=c". One pair of matching quotes is removed, and the size check keeps a lone quote from
// counting as a pair.
std::string_view ValueOf(std::string_view line) {
    std::string_view value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// The lines [begin, end) of the first section named `section`, header excluded.
struct Range {
    std::size_t header;
    std::size_t begin;
    std::size_t end;
};

// Later sections of the same name are not looked at. With no header after it, the section runs to
// the end of the file.
std::optional<Range> FindSection(const IniFile& ini, std::string_view section) {
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const auto name = SectionName(ini.lines[i]);
        if (name && SameName(*name, section)) {
            std::size_t end = i + 1;
            while (end < ini.lines.size() && !SectionName(ini.lines[end])) {
                ++end;
            }
            return Range{i, i + 1, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniFile& ini, const Range& range, std::string_view key) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const auto name = KeyName(ini.lines[i]);
        if (name && SameName(*name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// The line of a key in the first section of its name.
std::optional<std::size_t> FindKey(const IniFile& ini, std::string_view section,
                                   std::string_view key) {
    const auto range = FindSection(ini, section);
    return range ? FindKey(ini, *range, key) : std::nullopt;
}

// `size` must be at least 1, or `size - 1` would turn into a huge length. With size 8, "KORVAPDF"
// is cut to 7 characters and the result is 7, the final 0 not counted.
int CopyOut(std::string_view text, LPSTR buffer, int size) {
    const std::size_t length = std::min<std::size_t>(text.size(), std::size_t(size - 1));
    if (length > 0) {  // an empty value's view may hold no pointer at all
        std::memcpy(buffer, text.data(), length);
    }
    buffer[length] = '\0';
    return int(length);
}

// Copies the names as a list of zero-ended strings with a final 0. When they do not fit, the
// name that does not is cut to the room left before the last two bytes (none when the names
// before it filled them), and those two bytes end the list.
int CopyList(const std::vector<std::string_view>& names, LPSTR buffer, int size) {
    if (size < 2) {
        if (size == 1) {
            buffer[0] = '\0';
        }
        return 0;
    }
    const std::size_t last = std::size_t(size) - 1;  // the list's final 0
    std::size_t at = 0;
    for (const std::string_view name : names) {
        // With size 8, `last` is 7. After "ab" `at` is 3, and "cdefg" would need 3 + 5 + 1 = 9, so
        // room is 6 - 3 = 3: "cde" is copied, bytes 6 and 7 become 0 and the result is 6. This
        // test also ensures that `room` is less than the name's length.
        if (at + name.size() + 1 > last) {
            const std::size_t room = at < last - 1 ? last - 1 - at : 0;
            if (room > 0) {
                std::memcpy(buffer + at, name.data(), room);
            }
            buffer[last - 1] = '\0';
            buffer[last] = '\0';
            return size - 2;
        }
        if (!name.empty()) {
            std::memcpy(buffer + at, name.data(), name.size());
        }
        at += name.size();
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    return int(at);
}

bool Write(const std::string& path, const IniFile& ini) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
    }
    // The temporary file sits in the target's directory because rename is atomic only within one
    // file system. A reader therefore sees the old file or the new one, not a part.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    std::string text;
    for (const std::string& line : ini.lines) {
        text += line;
        text += ini.lineEnd;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`. A result of 0
        // counts as failure, since retrying it could loop without end.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    struct stat st {};
    // mkstemp creates the file readable by its owner alone, so the old file's permissions are
    // copied, or 0644 set for a new one. The fsync precedes the rename so that the new name does
    // not reach the disk before its contents.
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// What a WIN.INI without them still answers, as a fresh installation has them: the layer's
// printer is the default printer.
struct BuiltIn {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};
constexpr BuiltIn kBuiltIn[] = {{"windows", "device", "Korva PDF,KORVAPDF,LPT1:"},
                                {"devices", "Korva PDF", "KORVAPDF,LPT1:"}};

// The value of a key: the file's, else the built-in one.
std::optional<std::string_view> ValueFor(const IniFile& ini, std::string_view section,
                                         std::string_view key) {
    // A key present with an empty value gives an empty view, not nullopt, so it overrides both the
    // built-in entry and the caller's default. The view may point into `ini`, which must outlive
    // it.
    if (const auto line = FindKey(ini, section, key)) {
        return ValueOf(ini.lines[*line]);
    }
    for (const BuiltIn& b : kBuiltIn) {
        if (SameName(b.section, section) && SameName(b.key, key)) {
            return b.value;
        }
    }
    return std::nullopt;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

namespace win16 {

std::string ProfilePath() {
    if (const char* file = std::getenv("KORVA_WININI"); file != nullptr && *file != '\0') {
        return file;
    }
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG specification asks, and HOME is used in
    // its place.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "/tmp") + "/.config";
    }
    return base + "/korva/WIN.INI";
}

}  // namespace win16

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    if (section == nullptr) {
        return CopyOut(fallback, buffer, size);
    }
    const IniFile ini = Read(win16::ProfilePath());
    const auto range = FindSection(ini, section);
    if (key == nullptr) {
        std::vector<std::string_view> names;
        for (std::size_t i = range ? range->begin : 0; range && i < range->end; ++i) {
            // A line without a key name ("=x") lists nothing: an empty name would end the list.
            if (const auto name = KeyName(ini.lines[i]); name && !name->empty()) {
                names.push_back(*name);
            }
        }
        // Built-in keys are listed only when the file lacks the section altogether, whereas a
        // look-up of a single key falls back even if the section exists.
        for (const BuiltIn& b : kBuiltIn) {
            if (!range && SameName(b.section, section)) {
                names.push_back(b.key);
            }
        }
        return CopyList(names, buffer, size);
    }
    return CopyOut(ValueFor(ini, section, key).value_or(fallback), buffer, size);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    if (section == nullptr || key == nullptr) {
        return UINT(defaultValue);
    }
    const IniFile ini = Read(win16::ProfilePath());
    const auto text = ValueFor(ini, section, key);
    if (!text) {
        return UINT(defaultValue);
    }
    // Reading stops at the first character that is not a digit: "12abc" gives 12, and "abc" or an
    // empty value gives 0, not the default. Large numbers wrap, as unsigned arithmetic does.
    unsigned value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + unsigned(c - '0');
    }
    return UINT(value);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    // Refuses text that would read back as something else: a line break would start a new line,
    // ']' would cut the section name short, '=' would end the key early, and a key starting with
    // '[' or ';' could pass for a header or a comment.
    if (section == nullptr || HasLineBreak(section) ||
        std::string_view(section).find(']') != std::string_view::npos ||
        (key != nullptr &&
         (HasLineBreak(key) || std::strchr(key, '=') != nullptr || Trim(key).empty() ||
          Trim(key).front() == '[' || Trim(key).front() == ';')) ||
        (value != nullptr && HasLineBreak(value))) {
        return FALSE;
    }
    std::string path = win16::ProfilePath();
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        path = std::filesystem::weakly_canonical(path, ec)
                   .string();  // replace the file, keep the link
    }
    IniFile ini = Read(path);
    const auto range = FindSection(ini, section);
    // A null key removes the section with its header, whatever `value` is. Removing what is not
    // there succeeds without touching the file.
    if (key == nullptr) {
        if (!range) {
            return TRUE;
        }
        ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(range->header),
                        ini.lines.begin() + std::ptrdiff_t(range->end));
        return Write(path, ini) ? TRUE : FALSE;
    }
    const auto line = FindKey(ini, section, key);
    if (value == nullptr) {
        if (!line) {
            return TRUE;
        }
        ini.lines.erase(ini.lines.begin() + std::ptrdiff_t(*line));
        return Write(path, ini) ? TRUE : FALSE;
    }
    const std::string entry = std::string(Trim(key)) + "=" + value;
    if (line) {
        ini.lines[*line] = entry;
    } else if (range) {
        // Steps back over blank lines so that the entry joins the section's last text. For "[a]",
        // "x=1", "", "[b]" the range ends at 3, `at` moves to 2, and the blank line still
        // separates the sections.
        std::size_t at = range->end;
        while (at > range->begin && Trim(ini.lines[at - 1]).empty()) {
            --at;
        }
        ini.lines.insert(ini.lines.begin() + std::ptrdiff_t(at), entry);
    } else {
        // Sets a new section apart with one blank line, unless the file is empty or already ends
        // in one.
        if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) {
            ini.lines.emplace_back();
        }
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(entry);
    }
    return Write(path, ini) ? TRUE : FALSE;
}
