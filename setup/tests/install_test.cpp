// The installer run as a user would: the Install button, the two dialogs, the steps driven by
// the timer, with a stand-in archive tool that notes its command lines (a real program of the
// host, started without a shell) and the testing API's DDE peer as Program Manager.
#include "install.h"
#include "ksetup_ids.h"

#include <dde.h>
#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>
#include <win16/resource.h>
#include <win16/testing.h>
#include <win16/testing_dde.h>
#include <win16/testing_dialogs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// The installation tests queue their answers to dialogs and message boxes before they call
// WinMain, which does not return until the run is over. Meanwhile the OnIdle callback plays the
// user and the clock: it posts the Install command, waits for each started tool and moves the time
// on so that the next step comes. The results are then read from the tool's log, the recorded
// message boxes and the files under dir_. The ProgramGroup tests do without WinMain and call
// MakeProgramGroup on a window of their own. As the installer's state is module-wide, tests that
// install several times reset it between rounds.
extern const win16::ResourceTable ksetup_resources;

namespace {

namespace fs = std::filesystem;
using namespace win16::testing;

// In the order in which the installer unpacks them; EveryPartFromTheDisk pairs kSets[i] with
// into[i], so the two must be changed together.
const char* const kSets[] = {"exe.zip",   "korvahlp.zip", "samples.zip", "apps.zip",
                             "revoz.zip", "korvaart.zip", "dll.zip"};

// A file that does not exist reads as an empty string, so unzipped() has no lines when the tool
// was never started.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This name hides the global function Installer() in the tests, which is why they write
// ::Installer() to reach the state.
class Installer : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetKernel();
        ResetDesktop(1024, 768);
        ResetInstaller();
        std::string pattern = (fs::temp_directory_path() / "ksetup-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real directory name only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "windows");
        fs::create_directories(dir_ / "disk/Program");
        win16::SetWindowsDirectoryHost((dir_ / "windows").string());
        std::ofstream(dir_ / "disk/pkunzip.exe") << "the archive tool";
        std::ofstream(dir_ / "disk/pkunzip.pif") << "KORVA PIF 1\nprogram=pkunzip.exe\n";
        for (const char* set : kSets)
            std::ofstream(dir_ / "disk" / set) << set;
        // The PIF name leads to the host program FAKE_UNZIP. The pkunzip.exe on the disk is plain
        // text, there to be copied and compared.
        win16::RegisterProgram("PKUNZIP.PIF", FAKE_UNZIP);
        // The environment outlives a test, so FAKE_UNZIP_FAIL is set again each time:
        // ASetThatFailsToUnpackStopsTheInstallation changes it and does not put it back.
        setenv("FAKE_UNZIP_LOG", (dir_ / "unzip.log").c_str(), 1);
        setenv("FAKE_UNZIP_FAIL", "", 1);
        instance_ = win16::ProgramInstance();
        AttachResources(instance_, ksetup_resources);
    }
    void TearDown() override {
        ResetDesktop();
        ResetKernel();
        fs::remove_all(dir_);
    }

    std::string dos(const fs::path& p) const { return win16::HostToDos(p.string()); }
    // SetUp does not create this directory; making it is left to the installer.
    std::string target() const { return dos(dir_ / "korva"); }
    std::vector<std::string> unzipped() const {
        std::vector<std::string> lines;
        std::istringstream in(Read(dir_ / "unzip.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& r : MessageBoxesShown())
            texts.push_back(r.text);
        return texts;
    }

    // The INSTALL dialog as the user fills it: the target typed, the boxes clicked.
    static void FillInstall(const std::string& target, std::vector<int> clicks = {}) {
        // Answers one showing of the dialog, after this function has returned, so the lambda keeps
        // copies of its arguments. The part boxes start checked and a click turns one off: no
        // clicks install everything.
        OnNextDialog([=](HWND d) {
            TypeInto(d, IDC_TARGET, target);
            for (int id : clicks)
                ClickControl(d, id);
            ClickControl(d, IDOK);
        });
    }
    static void CancelDialog() {
        OnNextDialog([](HWND d) { ClickControl(d, IDCANCEL); });
    }
    static void FillInsert(const std::string& source) {
        // One call answers one showing, so a test in which the dialog comes back must queue an
        // answer for each.
        OnNextDialog([=](HWND d) {
            TypeInto(d, IDC_SOURCE, source);
            ClickControl(d, IDOK);
        });
    }

    // Runs the installer: clicks Install, lets the timer run (each started tool waited for),
    // answers every message box with OK, and closes the window once no installation runs.
    int run() {
        // More answers than the one box the tests expect, so an additional box is answered too and
        // then shows up in boxes().
        for (int i = 0; i < 8; ++i)
            AnswerNextMessageBox(IDOK);
        int idles = 0;
        bool closed = false;
        OnIdle([&] {
            InstallState& s = ::Installer();
            // Posted, not sent, so that the dialogs run from the installer's message loop and not
            // inside this callback.
            if (++idles == 1) {
                PostMessage(s.mainWindow, WM_COMMAND, 1, 0);
                return true;
            }
            // Ends a run that would otherwise never finish.
            if (idles > 2000)
                return false;
            // The window refuses WM_CLOSE during an installation, so it is posted only when none
            // runs, and once only; the later idles just let the window go.
            if (!s.installing) {
                if (!closed && IsWindow(s.mainWindow))
                    PostMessage(s.mainWindow, WM_CLOSE, 0, 0);
                closed = true;
                return true;
            }
            // The tool runs in real time but the installer's timer follows the test's clock.
            // Without this wait the idles could reach their limit while the tool is still working.
            if (s.unpacker)
                win16::WaitForProgram(s.unpacker, nullptr);
            AdvanceClock(2000);
            return true;
        });
        return WinMain(instance_, HINSTANCE(), nullptr, SW_SHOW);
    }

    fs::path dir_;
    HINSTANCE instance_;
};

TEST_F(Installer, EveryPartFromTheDisk) {
    FillInstall(target() + "\\");  // the trailing backslash goes
    FillInsert(dos(dir_ / "disk"));
    EXPECT_EQ(run(), 0);
    std::string t = target(), disk = dos(dir_ / "disk");
    std::vector<std::string> expected;
    // Parallel to kSets: the exe, help and dll sets go into the target itself. For i = 2 the
    // expected line names samples.zip on the disk and ends in the target with \samples added.
    const char* into[] = {"", "", "\\samples", "\\apps", "\\revoz", "\\korvaart", ""};
    for (int i = 0; i < 7; ++i)
        expected.push_back("-o -d " + disk + "\\" + kSets[i] + " " + t + into[i]);
    EXPECT_EQ(unzipped(), expected);
    EXPECT_EQ(Read(dir_ / "windows/pkunzip.exe"), "the archive tool");
    EXPECT_TRUE(fs::status(dir_ / "windows/pkunzip.exe").permissions() != fs::perms::none);
    EXPECT_EQ(Read(dir_ / "korva/pkunzip.pif"), "KORVA PIF 1\nprogram=pkunzip.exe\n");
    for (const char* sub : {"apps", "samples", "korvaart", "revoz"})
        EXPECT_TRUE(fs::is_directory(dir_ / "korva" / sub)) << sub;
    // No Program Manager answers: no group, and the installation is complete.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Korva Installation Complete"});
    // The state still holds the handle after the run, but the window behind it must be gone.
    EXPECT_FALSE(IsWindow(::Installer().mainWindow));
}

TEST_F(Installer, EachPartAloneStillCopiesTheToolAndItsPif) {
    // A null subdirectory means the target itself, where all three program sets go.
    struct Part {
        int box;
        std::vector<std::string> sets;  // "set into"
        const char* subdirectory;
    } parts[] = {
        {IDC_INSTALL_PROGRAM, {"exe.zip", "korvahlp.zip", "dll.zip"}, nullptr},
        {IDC_INSTALL_SAMPLES, {"samples.zip"}, "samples"},
        {IDC_INSTALL_APPS, {"apps.zip"}, "apps"},
        {IDC_INSTALL_ART, {"korvaart.zip"}, "korvaart"},
        {IDC_INSTALL_ZEDA, {"revoz.zip"}, "revoz"},
    };
    const int checkBoxes[] = {IDC_INSTALL_PROGRAM, IDC_INSTALL_SAMPLES, IDC_INSTALL_APPS,
                              IDC_INSTALL_ART, IDC_INSTALL_ZEDA};
    for (const Part& part : parts) {
        // The rounds share one SetUp, so each puts back by hand what the last one changed. The
        // tool adds to its log at every start, so an old log would bring the earlier rounds' lines
        // into this one.
        ResetDialogScripts();
        ResetInstaller();
        fs::remove_all(dir_ / "korva");
        fs::remove_all(dir_ / "windows");
        fs::create_directories(dir_ / "windows");
        fs::remove(dir_ / "unzip.log");
        // The boxes to click are those that must go off, which leaves only part.box checked.
        std::vector<int> off;
        for (int box : checkBoxes)
            if (box != part.box)
                off.push_back(box);
        FillInstall(target(), off);
        FillInsert(dos(dir_ / "disk"));
        run();
        std::vector<std::string> expected;
        std::string into =
            target() + (part.subdirectory ? std::string("\\") + part.subdirectory : "");
        for (const std::string& set : part.sets)
            expected.push_back("-o -d " + dos(dir_ / "disk") + "\\" + set + " " + into);
        EXPECT_EQ(unzipped(), expected) << part.box;
        EXPECT_TRUE(fs::exists(dir_ / "windows/pkunzip.exe")) << part.box;
        EXPECT_TRUE(fs::exists(dir_ / "korva/pkunzip.pif")) << part.box;
        EXPECT_EQ(boxes(), std::vector<std::string>{"Korva Installation Complete"}) << part.box;
        // The window class outlives WinMain within this process; it is removed so that the next
        // round starts without it, as a new program would.
        UnregisterClass("install", instance_);
    }
}

TEST_F(Installer, ASetThatFailsToUnpackStopsTheInstallation) {
    // The second of seven sets fails, so the test sees both that the one before it was unpacked
    // and that the five after it are not tried. The tool logs the failing set as well, hence two
    // lines.
    setenv("FAKE_UNZIP_FAIL", "korvahlp.zip", 1);
    FillInstall(target());
    FillInsert(dos(dir_ / "disk"));
    run();
    // exe.zip, then the failing help set, and nothing after it.
    EXPECT_EQ(unzipped().size(), 2u);
    ASSERT_EQ(boxes().size(), 1u);
    // rfind from position 0 matches at the start only, so the message may go on after these words.
    EXPECT_EQ(boxes()[0].rfind("Korva Installation Incomplete", 0), 0u);
}

TEST_F(Installer, AMissingDiskMarkerAsksAgainUntilCancelled) {
    fs::create_directories(dir_ / "empty");
    FillInstall(target());
    // Both answers name a directory without the disk's files; the dialog comes back after each,
    // and the third showing is cancelled.
    FillInsert(dos(dir_ / "empty"));
    FillInsert(dos(dir_ / "empty"));
    CancelDialog();
    run();
    // Nothing may be copied or unpacked before a disk has been accepted, not even the tool.
    EXPECT_TRUE(unzipped().empty());
    EXPECT_FALSE(fs::exists(dir_ / "windows/pkunzip.exe"));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Korva Installation Incomplete", 0), 0u);
}

TEST_F(Installer, TargetsThatCannotBeMadeAreRefused) {
    const std::string bad[] = {
        dos(dir_ / "no/such/parent/korva"),  // its parent does not exist
        target() + "\\-rf",                  // would be read as an option
        target() + "\\a\"b",                 // a quote
    };
    for (const std::string& t : bad) {
        ResetDialogScripts();
        ResetInstaller();
        FillInstall(t);
        CancelDialog();  // the dialog comes again
        run();
        // The refusal is the only box: cancelling the second showing must not add a message that
        // the installation is incomplete.
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{"The Installation Directory Entered Is Invalid"})
            << t;
        EXPECT_FALSE(fs::exists(dir_ / "windows/pkunzip.exe")) << t;
        // A class cannot be unregistered while a window of it exists, so the window goes first.
        DestroyWindow(::Installer().mainWindow);
        UnregisterClass("install", instance_);
    }
}

TEST(InstallerPaths, RootsKeepTheirBackslashAndArgumentsStayPlain) {
    EXPECT_EQ(JoinPath("c:\\", "krvbeta"), "c:\\krvbeta");
    EXPECT_EQ(JoinPath("c:\\windows", "krvbeta"), "c:\\windows\\krvbeta");
    // A bare drive and a space inside a name are both accepted.
    for (const char* ok : {"c:\\", "a:", "c:\\windows\\krvbeta", "d:\\my dir\\x"})
        EXPECT_TRUE(PlainPath(ok)) << ok;
    for (const char* bad : {"", "c:\\a\"b", "c:\\-x", "-x", "c:\\a*", "c:\\a|b", "c:\\a>b", "\t"})
        EXPECT_FALSE(PlainPath(bad)) << bad;
    EXPECT_EQ(ProgmanArgument("Korva Beta Release"), "Korva Beta Release");
    // Without the quotes, the ")" and "]" in the path would end the command and the rest would be
    // read as another one.
    EXPECT_EQ(ProgmanArgument("c:\\a)][CreateGroup(x"), "\"c:\\a)][CreateGroup(x\"");
    // A quote inside the text is doubled, and the whole is then put in quotes.
    EXPECT_EQ(ProgmanArgument("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST_F(Installer, CopiesAreWholeOrLeaveTheOldFile) {
    fs::path dest = dir_ / "windows/pkunzip.exe";
    std::ofstream(dest) << "old tool";
    // One answer for each of the two failing copies below.
    AnswerNextMessageBox(IDOK);
    AnswerNextMessageBox(IDOK);
    // A source that cannot be read leaves the old file as it was.
    EXPECT_EQ(CopyFileBlocks(dos(dir_ / "disk/missing.exe"), dos(dest)), 2);
    EXPECT_EQ(Read(dest), "old tool");
    EXPECT_EQ(MessageBoxesShown().back().text, "Error Opening Source Code = 2");
    // A destination that cannot be made is reported and leaves nothing.
    EXPECT_EQ(CopyFileBlocks(dos(dir_ / "disk/pkunzip.exe"), dos(dir_ / "nowhere/x.exe")), 3);
    // A whole copy replaces it, with nothing left beside it.
    std::string big(200000, 'k');
    // 200000 does not fit in 16 bits, so a copy that counted its bytes in a WORD would come out
    // short.
    std::ofstream(dir_ / "disk/big.exe") << big;
    EXPECT_EQ(CopyFileBlocks(dos(dir_ / "disk/big.exe"), dos(dest)), 0);
    EXPECT_EQ(Read(dest), big);
    // The copied file must be the only one: a temporary file left by the failed or the whole copy
    // would make it two.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir_ / "windows")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(Installer, ClosingDuringAnInstallationAndASecondStartDoNothing) {
    FillInstall(target());
    FillInsert(dos(dir_ / "disk"));
    // Both start as false, so the test also fails if the second idle is never reached.
    bool refusedClose = false, secondEnded = false;
    int idles = 0;
    for (int i = 0; i < 4; ++i)
        AnswerNextMessageBox(IDOK);
    OnIdle([&] {
        InstallState& s = ::Installer();
        if (++idles == 1) {
            PostMessage(s.mainWindow, WM_COMMAND, 1, 0);
            return true;
        }
        if (idles == 2) {
            // Sent, not posted, so the message has been handled by the time IsWindow is asked.
            SendMessage(s.mainWindow, WM_CLOSE, 0, 0);
            refusedClose = IsWindow(s.mainWindow);
            // This call is nested in the first WinMain, which is still running its loop; it has to
            // return 0 without waiting for the installation to end.
            secondEnded = WinMain(instance_, HINSTANCE(), nullptr, SW_SHOW) == 0;
        }
        if (idles > 2000)
            return false;
        if (s.unpacker)
            win16::WaitForProgram(s.unpacker, nullptr);
        AdvanceClock(2000);
        return true;
    });
    WinMain(instance_, HINSTANCE(), nullptr, SW_SHOW);
    EXPECT_TRUE(refusedClose);
    EXPECT_TRUE(secondEnded);
}

// Program Manager is the testing API's DDE peer; the installer's window is the client.
class ProgramGroup : public Installer {
  protected:
    // Does the part of WinMain that these tests need. The window must have MAINWINPROC, because
    // the servers' answers to the initiate arrive there as WM_DDE_ACK and go on to OnDdeAck.
    void SetUp() override {
        Installer::SetUp();
        InstallState& s = ::Installer();
        s.instance = instance_;
        WNDCLASS wc;
        wc.lpfnWndProc = MAINWINPROC;
        wc.lpszClassName = "install";
        RegisterClass(&wc);
        s.mainWindow = CreateWindow("install", "Korva Install", WS_CAPTION, 0, 0, 400, 200, HWND(),
                                    HMENU(), instance_, nullptr);
        s.target = "c:\\windows\\krvbeta";
        // A silent server is waited for by the clock.
        OnIdle([] {
            // WaitForDdeMessage gives up after 10000 ms, so a silent server costs 20 idles for
            // each command.
            AdvanceClock(500);
            return true;
        });
    }
};

TEST_F(ProgramGroup, CommandsInOrderEachAcknowledgedThenTerminated) {
    DdePeer one("PROGMAN", "PROGMAN");
    DdePeer two("PROGMAN", "PROGMAN");
    // Counted when both peers exist, so that a difference at the end comes from the conversation
    // alone.
    std::size_t blocks = LiveGlobalBlocks();
    MakeProgramGroup(::Installer().mainWindow);
    // MakeProgramGroup does not wait for the second server, so the WM_DDE_TERMINATE that OnDdeAck
    // posted to it may still have to be delivered.
    RunUntilIdle();
    // Which peer answers the broadcast first is left open; the one that received commands is taken
    // as the one used.
    auto executes = [](const DdePeer& p) {
        std::vector<std::string> commands;
        for (const DdeReceived& r : p.received())
            if (r.message == WM_DDE_EXECUTE)
                commands.push_back(r.command);
        return commands;
    };
    // Only the server that answered first is used; the other's conversation is ended at once.
    const DdePeer& used = executes(one).empty() ? two : one;
    const DdePeer& other = &used == &one ? two : one;
    EXPECT_EQ(executes(used),
              (std::vector<std::string>{
                  "[CreateGroup(Korva)]", "[ShowGroup(1)]",
                  "[AddItem(c:\\windows\\krvbeta\\korva.exe, Korva Beta Release)]"}));
    EXPECT_TRUE(executes(other).empty());
    // Both conversations must end with a terminate: MakeProgramGroup ends the used one, OnDdeAck
    // the other.
    for (const DdePeer* p : {&used, &other}) {
        ASSERT_FALSE(p->received().empty());
        EXPECT_EQ(p->received().back().message, WM_DDE_TERMINATE);
        EXPECT_FALSE(p->client());
    }
    EXPECT_EQ(LiveGlobalBlocks(), blocks);
}

TEST_F(ProgramGroup, ASilentOrRefusingServerNeverHoldsTheInstallerUp) {
    // Silent lets each wait run out, while Refuse answers without the positive flag.
    // MakeProgramGroup does not look at DdeExecute's result, so all three commands go out in both
    // cases.
    for (DdeReply reply : {DdeReply::Silent, DdeReply::Refuse}) {
        DdePeer progman("PROGMAN", "PROGMAN");
        progman.setReply(WM_DDE_EXECUTE, reply);
        std::size_t blocks = LiveGlobalBlocks();
        MakeProgramGroup(::Installer().mainWindow);
        int executes = 0;
        for (const DdeReceived& r : progman.received())
            executes += r.message == WM_DDE_EXECUTE;
        EXPECT_EQ(executes, 3);
        // DdeExecute frees its command block even when no answer came.
        EXPECT_EQ(LiveGlobalBlocks(), blocks);
    }
}

}  // namespace
