// Directory lists in list boxes and combo boxes over the kernel's DOS names: LB_DIR, CB_DIR,
// DlgDirList, DlgDirSelect and their combo box forms.
#include "user/ctl_common.h"
#include "user/dlg_internal.h"

#include <win16/kernel_files.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win16::user {

namespace {

// The size taken for the caller's path buffers, with the terminating 0, so at most 127 characters
// are written.
constexpr std::size_t kSelectRoom = 128;

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which characters above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Splits "C:\DIR\*.TXT" into the directory ("C:\DIR") and the pattern ("*.TXT"); a spec that
// names an existing directory is that directory with "*.*".
void SplitSpec(std::string_view spec, std::string& dir, std::string& pattern) {
    std::string s(spec);
    if (s.empty())
        s = "*.*";
    // Tested before any splitting, so that "C:\DIR" lists the directory itself and is not read as
    // the pattern "DIR" in "C:\".
    if (DosIsDirectory(s)) {
        dir = s;
        pattern = "*.*";
        return;
    }
    // The colon counts as a cut too: "A:*.TXT" gives the directory "A:" and the pattern "*.TXT".
    auto cut = s.find_last_of("\\/:");
    if (cut == std::string::npos) {
        dir.clear();
        pattern = s;
        return;
    }
    dir = s.substr(0, cut + 1);
    pattern = s.substr(cut + 1);
    if (pattern.empty())
        pattern = "*.*";
    // "C:" and "C:\" stay as written; "C:\DIR\" loses its last separator.
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') &&
        !(dir.size() == 3 && dir[1] == ':'))
        dir.pop_back();
}

// Judged by length alone: "C:\" has three characters, "C:\A" has four.
bool AtRoot(const std::string& current) {
    return current.size() <= 3;
}

// Returns the box's own answer to the add message, which is the new entry's index or a negative
// error.
int AddEntry(HWND box, UINT addMessage, const std::string& text) {
    return static_cast<int>(
        SendMessage(box, addMessage, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Enters the directory first, then hands the box only the pattern, which ListDirectory resolves
// against the new current directory. A box or static id of 0 leaves out that part. Returns 0 when
// there is no path or the directory cannot be entered.
int FillDirectory(HWND dialog, LPSTR pathSpec, int boxId, int staticId, UINT attributes,
                  UINT resetMessage, UINT dirMessage) {
    if (!pathSpec)
        return 0;
    std::string dir, pattern;
    SplitSpec(pathSpec, dir, pattern);
    if (!dir.empty() && !EnterDosDirectory(dir)) {
        // "C:" alone names the drive's current directory.
        if (!(dir.size() == 2 && dir[1] == ':' && SetCurrentDrive(dir[0])))
            return 0;
    }
    // The caller's path is replaced by its pattern: "C:\DIR\*.TXT" comes back as "*.TXT". The
    // pattern can be longer than the input, as when "C:" becomes "*.*", so the buffer needs room
    // for it.
    std::size_t n = std::min(pattern.size(), kSelectRoom - 1);
    std::memcpy(pathSpec, pattern.data(), n);
    pathSpec[n] = 0;
    if (HWND box = boxId ? GetDlgItem(dialog, boxId) : HWND()) {
        SendMessage(box, resetMessage, 0, 0);
        SendMessage(box, dirMessage, attributes, reinterpret_cast<LPARAM>(pattern.c_str()));
    }
    // Read after the change of directory, so the static shows the new one.
    if (staticId)
        SetDlgItemText(dialog, staticId, Lower(GetDosCurrentDirectory()).c_str());
    return 1;
}

// Returns TRUE when the selection is a directory or drive, FALSE for a file. A missing box or
// selection also gives FALSE, with out left empty.
BOOL SelectFrom(HWND dialog, LPSTR out, int boxId, UINT curSel, UINT getText, UINT getLen) {
    if (!out)
        return FALSE;
    out[0] = 0;
    HWND box = GetDlgItem(dialog, boxId);
    if (!box)
        return FALSE;
    LRESULT sel = SendMessage(box, curSel, 0, 0);
    if (sel < 0)
        return FALSE;
    LRESULT len = SendMessage(box, getLen, static_cast<WPARAM>(sel), 0);
    if (len < 0)
        return FALSE;
    // One byte more than the length, for the terminating 0 that the box writes; the resize below
    // cuts it off again.
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(box, getText, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    bool isDir = false;
    // Drives are tested before directories because "[-c-]" fits both forms. It becomes "c:", while
    // "[sub]" becomes "sub\", so that a pattern can be appended to either.
    if (text.size() >= 5 && text[0] == '[' && text[1] == '-' && text[text.size() - 2] == '-' &&
        text.back() == ']') {
        text = text.substr(2, 1) + ":";
        isDir = true;
    } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2) + "\\";
        isDir = true;
    }
    // The caller's buffer holds a DOS path: 128 characters with the terminating 0.
    std::size_t n = std::min(text.size(), kSelectRoom - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return isDir ? TRUE : FALSE;
}

}  // namespace

// The drive changes only after the directory was accepted, so a failure leaves the current drive
// as it was.
bool EnterDosDirectory(std::string_view dir) {
    if (!SetDosCurrentDirectory(dir))
        return false;
    if (dir.size() >= 2 && dir[1] == ':')
        SetCurrentDrive(dir[0]);
    return true;
}

// Adds files, then directories, then drives, as the attributes ask. Returns the box's answer for
// the last entry added, or LB_ERR when nothing was added.
LRESULT ListDirectory(HWND box, UINT attributes, std::string_view spec, UINT addMessage) {
    std::string dir, pattern;
    SplitSpec(spec, dir, pattern);
    std::string base = dir.empty() ? GetDosCurrentDirectory() : dir;
    // A bare "C:" is let through because it means the current directory of that drive.
    if (!DosIsDirectory(base) && !(base.size() == 2 && base[1] == ':'))
        return LB_ERR;
    std::string prefix = base;
    // No backslash is put after a colon: "C:" must search "C:*.TXT" in the drive's current
    // directory, not in its root.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':')
        prefix += '\\';
    int added = 0;
    int last = static_cast<int>(LB_ERR);
    bool exclusive = (attributes & DDL_EXCLUSIVE) != 0;
    // DDL_EXCLUSIVE leaves out the ordinary files and lists only what the other attributes ask
    // for.
    if (!exclusive) {
        for (const DosFileEntry& e : DosFindFiles(prefix + pattern))
            if (!e.directory) {
                last = AddEntry(box, addMessage, Lower(e.name));
                ++added;
            }
    }
    if (attributes & DDL_DIRECTORY) {
        std::string current = Upper(dir.empty() ? GetDosCurrentDirectory() : dir);
        if (!AtRoot(current)) {
            last = AddEntry(box, addMessage, "[..]");
            ++added;
        }
        // Directories are searched with "*.*" whatever the pattern is, so a filter such as "*.TXT"
        // does not hide the way into them.
        for (const DosFileEntry& e : DosFindFiles(prefix + "*.*"))
            if (e.directory) {
                last = AddEntry(box, addMessage, "[" + Lower(e.name) + "]");
                ++added;
            }
    }
    if (attributes & DDL_DRIVES) {
        // Only letters with a mapping are listed. Drive C becomes "[-c-]", the form that
        // SelectFrom turns back into "c:".
        for (char d = 'A'; d <= 'Z'; ++d)
            if (!GetDriveMapping(d).empty()) {
                last = AddEntry(box, addMessage,
                                std::string("[-") + static_cast<char>(d - 'A' + 'a') + "-]");
                ++added;
            }
    }
    return added ? last : LB_ERR;
}

}  // namespace win16::user

using namespace win16::user;

int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes) {
    return FillDirectory(dialog, pathSpec, listId, staticId, attributes, LB_RESETCONTENT, LB_DIR);
}

BOOL DlgDirSelect(HWND dialog, LPSTR out, int listId) {
    return SelectFrom(dialog, out, listId, LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN);
}

int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT attributes) {
    return FillDirectory(dialog, pathSpec, comboId, staticId, attributes, CB_RESETCONTENT, CB_DIR);
}

BOOL DlgDirSelectComboBox(HWND dialog, LPSTR out, int comboId) {
    return SelectFrom(dialog, out, comboId, CB_GETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN);
}
