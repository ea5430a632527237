// A whole installation from the distribution disk that the build makes: this test is the
// installer, and the archive tool and Program Manager run from the disk as programs of their
// own, all on a desktop of the test's (its own runtime, data and config directories, Windows
// directory and WIN.INI). The installed program is then started from its menu entry.
#include "install.h"
#include "ksetup_ids.h"

#include <win16/desktop.h>
#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>
#include <win16/resource.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

extern const win16::ResourceTable ksetup_resources;
extern char** environ;

#ifdef DIST_DISK  // the disk is made with the program
namespace {

namespace fs = std::filesystem;
using namespace win16::testing;
using Clock = std::chrono::steady_clock;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program started from the disk or the installation, ended when the test is done.
struct Program {
    pid_t pid = 0;
    int out = -1;
    explicit Program(const std::vector<std::string>& args) {
        int pipes[2];
        EXPECT_EQ(pipe2(pipes, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipes[1]);
        out = pipes[0];
    }
    ~Program() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(out);
    }
    // Its first line of output, taking in the desktop's messages meanwhile.
    std::string firstLine() {
        std::string got;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) {
                char c;
                if (read(out, &c, 1) != 1 || c == '\n')
                    return got;
                got += c;
            } else {
                win16::WaitForOtherPrograms(10);
            }
        }
        return got;
    }
};

int Validate(const fs::path& file) {
    std::string tool = "/usr/bin/desktop-file-validate", f = file.string();
    char* argv[] = {tool.data(), f.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FullInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ksetup-full-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const char* d : {"runtime", "data", "config", "windows"})
            fs::create_directories(root_ / d);
        std::ofstream(root_ / "win.ini") << "[windows]\r\n";
        setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("KORVA_WININI", (root_ / "win.ini").c_str(), 1);
        setenv("KORVA_DESKTOP_SERVICE", (fs::path(DIST_DISK) / "korva-desktop").c_str(), 1);
        setenv("KORVA_DESKTOP_LINGER_MS", "300", 1);
        setenv("KORVA_DISPLAY", "headless", 1);
        // Program Manager reads the installer's DOS names with the drives the test has.
        setenv("KORVA_DRIVES", "C=/\n", 1);
        ResetKernel();
        ResetDesktop(1024, 768);
        ResetInstaller();
        instance_ = win16::ProgramInstance();
        AttachResources(instance_, ksetup_resources);
        win16::SetWindowsDirectoryHost((root_ / "windows").string());
        win16::SetDriveMapping('A', DIST_DISK);
        ASSERT_TRUE(win16::JoinDesktop("ksetup"));
    }
    void TearDown() override {
        unsetenv("KORVA_DRIVES");
        win16::LeaveDesktop();
        ResetDesktop();
        ResetKernel();
        fs::remove_all(root_);
    }

    // Runs the installer as the user would; every idle moment first gives the other programs
    // their turn, and only a quiet desktop moves the clock on.
    void install(const std::string& target) {
        OnNextDialog([=](HWND d) {
            TypeInto(d, IDC_TARGET, target);
            ClickControl(d, IDOK);
        });
        OnNextDialog([](HWND d) {
            TypeInto(d, IDC_SOURCE, "a:");
            ClickControl(d, IDOK);
        });
        for (int i = 0; i < 4; ++i)
            AnswerNextMessageBox(IDOK);
        bool clicked = false;
        auto deadline = Clock::now() + std::chrono::seconds(60);
        OnIdle([&] {
            InstallState& s = ::Installer();
            if (!clicked) {
                clicked = true;
                PostMessage(s.mainWindow, WM_COMMAND, 1, 0);
                return true;
            }
            if (Clock::now() > deadline)
                return false;
            if (s.unpacker)
                win16::WaitForProgram(s.unpacker, nullptr);
            if (win16::WaitForOtherPrograms(200))
                return true;
            if (!s.installing && !MessageBoxesShown().empty() && IsWindow(s.mainWindow))
                PostMessage(s.mainWindow, WM_CLOSE, 0, 0);  // a failure: the user gives up
            AdvanceClock(s.installing ? 2000 : 100);
            return true;
        });
        WinMain(instance_, HINSTANCE(), nullptr, SW_SHOW);
    }

    fs::path root_;
    HINSTANCE instance_;
};

TEST_F(FullInstall, FromTheDiskToTheApplicationMenu) {
    Program progman({(fs::path(DIST_DISK) / "progman").string()});
    ASSERT_EQ(progman.firstLine(), "ready");
    fs::path target = root_ / "korva";
    install(win16::HostToDos(target.string()));

    ASSERT_EQ(MessageBoxesShown().size(), 1u);
    EXPECT_EQ(MessageBoxesShown()[0].text, "Korva Installation Complete");
    for (const char* file : {"korva.exe", "korva-desktop", "libwin16.so", "libkbase.so",
                             "korva.hlp", "pkunzip.pif", "samples/plan.krv", "samples/shapes.krv",
                             "korvaart/frame.krv", "apps/progman", "revoz/README.TXT"})
        EXPECT_TRUE(fs::exists(target / file)) << file;
    EXPECT_TRUE(fs::exists(root_ / "windows/pkunzip.exe"));

    fs::path entry = root_ / "data/applications/progman-korva-korva-beta-release.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(Validate(entry), 0);
    EXPECT_EQ(Validate(root_ / "data/desktop-directories/progman-korva.directory"), 0);
    EXPECT_TRUE(fs::exists(root_ / "config/menus/applications-merged/progman-korva.menu"));

    // The entry starts the installed program: its window comes on the desktop.
    std::string text = Read(entry);
    auto exec = text.find("\nExec=");
    ASSERT_NE(exec, std::string::npos);
    std::string command = text.substr(exec + 6, text.find('\n', exec + 6) - exec - 6);
    if (command.size() > 1 && command.front() == '"')
        command = command.substr(1, command.size() - 2);
    EXPECT_EQ(fs::path(command), target / "korva.exe");
    Program korva({command});
    HWND window;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!(window = FindWindow(nullptr, "Korva")) && Clock::now() < deadline)
        win16::WaitForOtherPrograms(50);
    EXPECT_TRUE(window);
}

TEST_F(FullInstall, ADamagedSetEndsIncompleteWithoutAGroup) {
    // A copy of the disk whose help set is damaged.
    fs::path disk = root_ / "disk";
    fs::copy(DIST_DISK, disk, fs::copy_options::recursive);
    std::string bytes = Read(disk / "korvahlp.zip");
    bytes[bytes.size() / 2] ^= 0x5A;
    bytes[40] ^= 0x5A;
    std::ofstream(disk / "korvahlp.zip", std::ios::binary | std::ios::trunc) << bytes;
    win16::SetDriveMapping('A', disk.string());
    Program progman({(disk / "progman").string()});
    ASSERT_EQ(progman.firstLine(), "ready");
    fs::path target = root_ / "korva";
    install(win16::HostToDos(target.string()));
    ASSERT_FALSE(MessageBoxesShown().empty());
    EXPECT_EQ(MessageBoxesShown().back().text.rfind("Korva Installation Incomplete", 0), 0u);
    EXPECT_TRUE(fs::exists(target / "korva.exe"));   // the set before it stays
    EXPECT_FALSE(fs::exists(target / "korva.hlp"));  // nothing of the damaged one
    EXPECT_FALSE(fs::exists(target / "samples/plan.krv"));
    EXPECT_FALSE(fs::exists(root_ / "data/applications"));
}

}  // namespace
#endif
