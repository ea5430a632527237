// The installer's window, its dialogs and the steps of an installation.
#include "install.h"

#include "ksetup_ids.h"

#include <dde.h>

#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// RunStep starts this timer and OnTimer stops it before going on. The fixed id means the window
// has at most one step timer, because SetTimer with the same window and id replaces the earlier
// one.
constexpr UINT kStepTimer = 2;
constexpr char kClass[] = "install";
constexpr char kCaption[] = "Korva Install";
constexpr char kFailure[] =
    "Korva Installation Incomplete\nPlease Try Again or Call The Korva Support Line";
constexpr std::size_t kMaxPath = 128;  // what the dialogs deliver, with the terminating zero
// Largest single read or write. It must not exceed the smallest buffer CopyFileBlocks allocates
// for a file of at least this size.
constexpr UINT kPiece = 32768;
constexpr DWORD kBlock = 65536;

// Each step gives disk number, group index and file name. Order matters: pkunzip.exe and
// pkunzip.pif must be in place before the first zip, since UnzipSet runs the PIF from the target.
// A group gives its subdirectory, or null for the target itself, and whether it is chosen. So {1,
// 1, "apps.zip"} comes from disk 1 and unpacks into "apps".
InstallState StartState() {
    InstallState s;
    s.steps = {{{1, 0, "pkunzip.exe"},
                {1, 3, "pkunzip.pif"},
                {1, 3, "exe.zip"},
                {1, 3, "korvahlp.zip"},
                {1, 2, "samples.zip"},
                {1, 1, "apps.zip"},
                {1, 5, "revoz.zip"},
                {1, 4, "korvaart.zip"},
                {1, 3, "dll.zip"}}};
    s.groups = {
        {{nullptr, 1}, {"apps", 1}, {"samples", 1}, {nullptr, 1}, {"korvaart", 1}, {"revoz", 1}}};
    s.diskLabels = {"Program", "Samples"};
    return s;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// signed char above 127 would give.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Looks at the first dot and compares case-sensitively, so names in the step table need a single
// dot and a lower-case extension.
bool IsZip(const char* file) {
    const char* dot = std::strchr(file, '.');
    return dot && std::strcmp(dot + 1, "zip") == 0;
}

bool IsRoot(const std::string& path) {
    return path == "\\" || (path.size() == 3 && path[1] == ':' && path[2] == '\\');
}

// One trailing backslash goes, unless it makes the path a root.
std::string WithoutTrailingBackslash(std::string path) {
    // "c:\temp\" becomes "c:\temp", but "c:\" stays, since "c:" alone would mean the current
    // directory of that drive.
    if (!path.empty() && path.back() == '\\' && !IsRoot(path))
        path.pop_back();
    return path;
}

// The buffer starts zeroed, so a failed call gives an empty string.
std::string WindowsDirectory() {
    char buffer[kMaxPath] = {};
    GetWindowsDirectory(buffer, sizeof buffer);
    return buffer;
}

// A command-line argument: quoted when it holds a blank, as WinExec splits them.
std::string Argument(const std::string& text) {
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
}

void FailureBox(HWND window) {
    MessageBox(window, kFailure, kCaption, MB_ICONQUESTION);
}

void NormalPointer() {
    SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
}

// Whether a group of any set to unpack is chosen: the archive tool's PIF is needed then.
bool AnySetChosen() {
    const InstallState& s = Installer();
    return std::any_of(s.steps.begin(), s.steps.end(), [&](const InstallStep& step) {
        return IsZip(step.file) && s.groups[step.group].selected;
    });
}

bool StepChosen(const InstallStep& step) {
    if (std::strcmp(step.file, "pkunzip.pif") == 0)
        return AnySetChosen();
    return Installer().groups[step.group].selected != 0;
}

std::string DialogText(HWND dialog, int id) {
    char buffer[kMaxPath] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return WithoutTrailingBackslash(buffer);
}

// The archive tool of the last set: still running, ended well, or ended with an error.
enum class ToolState { Running, Done, Failed };
// Reads the exit code once, then forgets the handle, so later calls answer Done until UnzipSet
// stores a new one. Without a handle, as after a copied or skipped step, there is nothing to wait
// for.
ToolState UnpackerState() {
    InstallState& s = Installer();
    if (!s.unpacker)
        return ToolState::Done;
    int code = 0;
    if (!win16::GetProgramExitCode(s.unpacker, &code))
        return ToolState::Running;
    s.unpacker = HINSTANCE();
    return code == 0 ? ToolState::Done : ToolState::Failed;
}

// Drives the installation after RunInstall has returned: each tick waits for the last archive tool
// to end, then runs one more step, which starts the timer again. A window titled KRVPKUNZIP counts
// as a tool still at work.
void OnTimer(HWND window, UINT id) {
    InstallState& s = Installer();
    if (id != kStepTimer || FindWindow(nullptr, "KRVPKUNZIP"))
        return;
    ToolState tool = UnpackerState();
    if (tool == ToolState::Running)
        return;  // its window is gone, the program not yet: the next tick looks again
    // The timer stops before any message box or disk prompt opens. Those pump messages, and a
    // further tick would enter this function again and run a step twice.
    KillTimer(window, kStepTimer);
    if (s.timerId)
        KillTimer(window, s.timerId);
    NormalPointer();
    if (tool == ToolState::Failed) {
        // A set that did not unpack is a failed installation, never a finished one.
        ResetInstall(window);
        FailureBox(window);
        return;
    }
    // Completion is tested only here, after the tool's exit code, so the last set must have
    // unpacked too. With nine steps, nextStep is 9 by then.
    if (s.nextStep >= s.steps.size()) {
        ResetInstall(window);
        NormalPointer();
        MakeProgramGroup(window);
        MessageBox(window, "Korva Installation Complete", kCaption, MB_OK);
        // Closing works only because ResetInstall has cleared the installing flag; WM_CLOSE is
        // ignored while it is set.
        SendMessage(window, WM_CLOSE, 0, 0);
        return;
    }
    if (RunStep(window, true) != 0) {
        ResetInstall(window);
        NormalPointer();
        FailureBox(window);
    }
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    InstallState& s = Installer();
    if (s.titleBitmap) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, s.titleBitmap);
        BitBlt(dc, 30, 30, 350, 150, memory, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before that is deleted; it belongs to the installer
        // state and is drawn again at the next paint.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(window, &ps);
}

}  // namespace

// The one state shared by the window, the dialogs and the steps, built on the first call. Callers
// hold a reference, so their changes are seen everywhere.
InstallState& Installer() {
    static InstallState state = StartState();
    return state;
}

// Replaces the whole state, window and bitmap handles included, without releasing them.
// ResetInstall is the one that prepares for another try in the same window.
void ResetInstaller() {
    Installer() = StartState();
}

// Accepts 1 to 127 printable ASCII characters without quotes, wildcards, redirection signs or
// bars. No component may start with a blank or "-", which the archive tool's command line could
// take for an option: "c:\my-dir" passes, "c:\-dir" does not.
bool PlainPath(const std::string& path) {
    if (path.empty() || path.size() >= kMaxPath)
        return false;
    // Control characters are tested first, which also keeps a zero byte from strchr, where it
    // would match the terminator.
    for (unsigned char c : path)
        if (c < 0x20 || c > 0x7E || std::strchr("\"*?<>|", c))
            return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        // The drive prefix is cut off, so in "c:-dir" the part checked is "-dir". An empty part,
        // as after a trailing backslash, is accepted.
        if (auto colon = part.find(':'); colon != std::string::npos)
            part = part.substr(colon + 1);
        if (!part.empty() && (part.front() == '-' || part.front() == ' '))
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// A root keeps its single backslash: "c:\" and "apps" give "c:\apps", while "a:" and "exe.zip"
// give "a:\exe.zip".
std::string JoinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '\\')
        return directory + name;
    return directory + "\\" + name;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    // Every program of ours runs alone in its process: another installer shows as its window.
    if (previous || FindWindow(kClass, nullptr))
        return 0;
    WNDCLASS wc;
    wc.lpfnWndProc = MAINWINPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "Install");
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClass;
    if (!RegisterClass(&wc))
        return 0;
    InstallState& s = Installer();
    // Must be set before CreateWindow, which sends WM_CREATE before it returns; the handler
    // creates the button with this instance.
    s.instance = instance;
    s.titleBitmap = LoadBitmap(instance, "KorvaBit");
    // Centres the 400 by 200 window: a 640 by 480 screen gives x = 120 and y = 140.
    int x = GetSystemMetrics(SM_CXSCREEN) / 2 - 200, y = GetSystemMetrics(SM_CYSCREEN) / 2 - 100;
    s.mainWindow = CreateWindow(kClass, kCaption, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                                400, 200, HWND(), HMENU(), instance, nullptr);
    if (!s.mainWindow)
        return 0;
    ShowWindow(s.mainWindow, show);
    UpdateWindow(s.mainWindow);
    MSG m{};
    while (GetMessage(&m, HWND(), 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (s.titleBitmap)
        DeleteObject(s.titleBitmap);
    s.titleBitmap = HBITMAP();
    return static_cast<int>(m.wParam);
}

LRESULT MAINWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InstallState& s = Installer();
    switch (message) {
        case WM_CREATE:
            s.button = CreateWindow("BUTTON", "Install...", WS_CHILD | BS_DEFPUSHBUTTON, 280, 140,
                                    100, 30, window, HMENU(DWORD{1}), s.instance, nullptr);
            ShowWindow(s.button, SW_SHOW);
            return 0;
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_CLOSE:
            // Ignored during an installation, so the window that receives the step timer stays
            // alive until ResetInstall clears the flag.
            if (!s.installing)
                DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_COMMAND:
            if (wParam == 1)
                RunInstall(window);
            return 0;
        case WM_TIMER:
            OnTimer(window, static_cast<UINT>(wParam));
            return 0;
        case WM_DDE_ACK:
            OnDdeAck(window, wParam, lParam);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

// Ends with 1 for OK and 0 for Cancel. Check boxes change the shared groups at once, whereas the
// target is taken over only on OK.
BOOL KRV_INSTALLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    InstallState& s = Installer();
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, IDC_TARGET, s.target.c_str());
            for (std::size_t g = 1; g < s.groups.size(); ++g)
                CheckDlgButton(dialog, static_cast<int>(IDC_GROUP_FIRST + g), s.groups[g].selected);
            return TRUE;
        case WM_COMMAND: {
            int id = static_cast<int>(wParam);
            // Index 0 is left out on purpose: group 0 always stays chosen.
            if (id > IDC_GROUP_FIRST && id < IDC_GROUP_FIRST + static_cast<int>(s.groups.size())) {
                InstallGroup& g = s.groups[static_cast<std::size_t>(id - IDC_GROUP_FIRST)];
                g.selected = g.selected ? 0 : 1;
                CheckDlgButton(dialog, id, g.selected);
                return TRUE;
            }
            if (id == IDOK) {
                s.target = DialogText(dialog, IDC_TARGET);
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

BOOL KRV_INSERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    InstallState& s = Installer();
    switch (message) {
        case WM_INITDIALOG: {
            char prompt[64];
            // promptedDisk counts from zero, unlike the disk numbers in the steps, so it indexes
            // the labels directly.
            std::snprintf(prompt, sizeof prompt,
                          "Insert the %s Disk in Drive:", s.diskLabels[s.promptedDisk]);
            SetDlgItemText(dialog, IDC_DISK_PROMPT, prompt);
            SetDlgItemText(dialog, IDC_SOURCE, s.source.c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (wParam == IDOK) {
                s.source = DialogText(dialog, IDC_SOURCE);
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// A Windows directory of "C:\WINDOWS" gives the target "c:\windows\krvbeta". Both paths are only
// proposals for the dialogs to edit.
void SetDefaultPaths() {
    InstallState& s = Installer();
    s.target = JoinPath(WithoutTrailingBackslash(Lower(WindowsDirectory())), "krvbeta");
    s.source = "a:";
}

// Asks for target and groups, makes the directories, then runs the first three steps. The
// installing flag and the disabled button prevent a second start; both last until ResetInstall.
// Group choices from an earlier try are kept, the paths are not.
void RunInstall(HWND window) {
    InstallState& s = Installer();
    s.installing = 1;
    EnableWindow(s.button, FALSE);
    SetDefaultPaths();
    auto dialog = MakeProcInstance(KRV_INSTALLDLGPROC, s.instance);
    // Anything but 1 ends the attempt, so a dialog that could not be opened counts as cancelled.
    if (DialogBox(s.instance, "INSTALL", window, dialog) != 1) {
        ResetInstall(window);
        return;
    }
    while (MakeDirectories(window) != 0) {
        if (DialogBox(s.instance, "INSTALL", window, dialog) != 1) {
            ResetInstall(window);
            return;
        }
    }
    // The first two steps copy files and are finished on return, so they need no timer. The third
    // starts it, and OnTimer carries on from there. The || stops at the first failure.
    if (RunStep(window, false) != 0 || RunStep(window, false) != 0 || RunStep(window, true) != 0) {
        ResetInstall(window);
        NormalPointer();
        FailureBox(window);
    }
}

int MakeDirectories(HWND window) {
    InstallState& s = Installer();
    // A target that is not a plain directory name is as invalid as one that cannot be made.
    if (!PlainPath(s.target) ||
        (!win16::DosIsDirectory(s.target) && !win16::DosCreateDirectory(s.target))) {
        MessageBox(window, "The Installation Directory Entered Is Invalid", kCaption, MB_ICONHAND);
        return 1;
    }
    for (const InstallGroup& g : s.groups)
        if (g.selected && g.subdirectory) {
            std::string sub = JoinPath(s.target, g.subdirectory);
            if (!win16::DosIsDirectory(sub))
                win16::DosCreateDirectory(sub);
        }
    return 0;
}

// Disk numbers start at 1: disk 1 in "a:" is recognised by a file or directory "a:\Program". An
// unusable source counts as the wrong disk, which makes RunStep ask again.
bool DiskMarkerPresent(int disk) {
    InstallState& s = Installer();
    if (!PlainPath(s.source))
        return false;
    std::string marker = JoinPath(s.source, s.diskLabels[static_cast<std::size_t>(disk - 1)]);
    OFSTRUCT of;
    return win16::DosIsDirectory(marker) || OpenFile(marker.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// Runs or skips the step at nextStep and returns 0 on success. The index moves on only then. For a
// zip, success means the tool has started, not that it has finished.
std::uint8_t RunStep(HWND window, bool startTimer) {
    InstallState& s = Installer();
    if (s.nextStep >= s.steps.size())
        return 0;
    const InstallStep& step = s.steps[s.nextStep];
    if (!StepChosen(step)) {
        // A skipped step still needs a tick, or the chain would stop here. One millisecond
        // suffices as nothing was started.
        if (startTimer)
            s.timerId = SetTimer(window, kStepTimer, 1, nullptr);
        ++s.nextStep;
        return 0;
    }
    HDC dc = GetDC(window);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    std::uint8_t result = 0;
    if (step.disk != s.currentDisk) {
        s.promptedDisk = static_cast<std::uint8_t>(step.disk - 1);
        auto dialog = MakeProcInstance(KRV_INSERTDLGPROC, s.instance);
        bool found = false;
        while (!found) {
            if (DialogBox(s.instance, "INSERT", window, dialog) != 1)
                break;
            found = DiskMarkerPresent(step.disk);
        }
        if (!found)
            result = 1;
        else
            s.currentDisk = step.disk;
    }
    if (result == 0) {
        // Blanks overwrite the previous line, since a shorter file name would leave its tail
        // visible.
        if (s.nextStep != 0)
            TextOut(dc, 20, 150, std::string(51, ' ').c_str(), 51);
        SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
        std::string line = std::string("Installing ") + step.file;
        TextOut(dc, 20, 150, line.c_str(), static_cast<int>(line.size()));
        result = static_cast<std::uint8_t>(IsZip(step.file) ? UnzipSet(step, s.target)
                                                            : CopyStepFile(step, s.target));
    }
    ReleaseDC(window, dc);
    if (result != 0)
        return result;
    if (startTimer)
        s.timerId = SetTimer(window, kStepTimer, 2000, nullptr);
    ++s.nextStep;
    return 0;
}

int UnzipSet(const InstallStep& step, const std::string& target) {
    InstallState& s = Installer();
    const InstallGroup& g = s.groups[step.group];
    std::string into = g.subdirectory ? JoinPath(target, g.subdirectory) : target;
    // The tool gets its arguments as separate words, from paths already found plain.
    std::string line = Argument(JoinPath(target, "pkunzip.pif")) + " -o -d " +
                       Argument(JoinPath(s.source, step.file)) + " " + Argument(into);
    UINT show = (GetWinFlags() & WF_ENHANCED) ? SW_HIDE : SW_SHOWNORMAL;
    HINSTANCE tool = WinExec(line.c_str(), show);
    // WinExec reports errors as values up to 32; larger ones are instance handles.
    if (tool.value <= 32)
        return 1;
    s.unpacker = tool;
    return 0;
}

// Group 0 goes to the Windows directory, others to the target or their subdirectory. Thus
// pkunzip.exe lands beside Windows and pkunzip.pif in the target, where UnzipSet expects it.
int CopyStepFile(const InstallStep& step, const std::string& target) {
    InstallState& s = Installer();
    const InstallGroup& g = s.groups[step.group];
    std::string source = JoinPath(s.source, step.file);
    std::string destination;
    if (step.group == 0)
        destination = JoinPath(WindowsDirectory(), step.file);
    else if (g.subdirectory)
        destination = JoinPath(JoinPath(target, g.subdirectory), step.file);
    else
        destination = JoinPath(target, step.file);
    return CopyFileBlocks(Lower(source), Lower(destination));
}

// The copy goes into a new file beside the destination, which takes the destination's place
// only when every byte was read and written: a failed copy leaves what was there before.
int CopyFileBlocks(const std::string& source, const std::string& destination) {
    // Results: 1 for no memory, 2 for trouble with the source, 3 for trouble with the destination.
    OFSTRUCT of;
    HFILE in = OpenFile(source.c_str(), &of, OF_READ);
    if (in == HFILE_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "Error Opening Source Code = %d", of.nErrCode);
        MessageBox(HWND(), text, "Error", MB_OK);
        return 2;
    }
    // "c:\krv\pkunzip.pif" is first written as "c:\krv\~pkunzip.pif". Staying in the same
    // directory lets a rename finish the job. The tilde adds a character, so an 8.3 name needs a
    // base of at most seven.
    std::size_t slash = destination.find_last_of("\\:");
    std::string beside = slash == std::string::npos ? "~" + destination
                                                    : destination.substr(0, slash + 1) + "~" +
                                                          destination.substr(slash + 1);
    HFILE out = OpenFile(beside.c_str(), &of, OF_CREATE);
    if (out == HFILE_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "Error Opening Dest Code = %d", of.nErrCode);
        MessageBox(HWND(), text, "Error", MB_OK);
        _lclose(in);
        return 3;
    }
    LONG length = _llseek(in, 0, 2);
    _llseek(in, 0, 0);
    int result = length < 0 ? 2 : 0;
    HGLOBAL block;
    BYTE* buffer = nullptr;
    if (result == 0) {
        // The size is held between 1 and 65536 bytes. An empty file still gets a buffer and yields
        // an empty copy; 100000 bytes go through in three pieces of 32768 and one of 1696.
        block = GlobalAlloc(GMEM_FIXED, static_cast<DWORD>(std::clamp<LONG>(length, 1, kBlock)));
        buffer = static_cast<BYTE*>(GlobalLock(block));
        if (!buffer)
            result = 1;
    }
    LONG copied = 0;
    while (result == 0 && copied < length) {
        UINT want = static_cast<UINT>(std::min<LONG>(kPiece, length - copied));
        UINT got = _lread(in, buffer, want);
        // The length is known, so reading nothing before the end is an error too; without this
        // test the loop would never finish.
        if (got == UINT(HFILE_ERROR) || got == 0) {
            result = 2;
            break;
        }
        if (_lwrite(out, buffer, got) != got) {
            result = 3;
            break;
        }
        copied += got;
    }
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    // The file must be closed before the rename or the deletion below. A failing close counts as a
    // write error, but does not hide an earlier result.
    if (_lclose(out) != 0 && result == 0)
        result = 3;
    _lclose(in);
    if (result == 0 && !win16::DosRenameFile(beside, destination))
        result = 3;
    if (result != 0)
        OpenFile(beside.c_str(), &of, OF_DELETE);
    return result;
}

// Returns to the state before the button was pressed, after success, failure or cancelling.
// Groups, paths and window handles remain. A running archive tool is not stopped, only forgotten.
void ResetInstall(HWND window) {
    InstallState& s = Installer();
    KillTimer(window, kStepTimer);
    if (s.timerId)
        KillTimer(window, s.timerId);
    s.timerId = 0;
    EnableWindow(s.button, TRUE);
    s.promptedDisk = 0;
    s.nextStep = 0;
    // No step has disk 0, so the next attempt asks for the disk again.
    s.currentDisk = 0;
    s.installing = 0;
    s.unpacker = HINSTANCE();
}
