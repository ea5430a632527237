// The program started in-process on the headless desktop, and ended again.
#pragma once

#include <commdlg.h>
#include <gtest/gtest.h>
#include <kbase/testing.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/document.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/shell.h"
#include "app/tests/fixture.h"

extern const win16::ResourceTable korva_resources;

namespace app_test {

// What a step leaves alive: the global blocks and kbase objects, not counting the memory
// reserve, which a failed small allocation gives up (see HoldReserve).
struct Live {
    std::size_t blocks;
    std::size_t objects;
    bool operator==(const Live&) const = default;
};
inline Live LiveNow() {
    return {win16::testing::LiveGlobalBlocks() + (testing_memory::ReserveHeld() ? 0 : 1),
            kbase::testing::LiveObjects()};
}
// The memory reserve held again, as at the start of a run.
inline void HoldReserve() {
    testing_memory::ResetReserve();
    MemFree(MemAlloc(GHND, 1));
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        testing_memory::ResetReserve();
        ClearModified();
        // Lower case: Open takes a drawing's DOS-style name in lower case.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        dir = std::filesystem::temp_directory_path() /
              ("korva_shell_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        wininiPath = (dir / "win.ini").string();
        setenv("KORVA_WININI", wininiPath.c_str(), 1);
        instance = win16::ProgramInstance();
        ASSERT_TRUE(AttachResources(instance, korva_resources));
    }
    void TearDown() override {
        if (Wnd && IsWindow(Wnd->frameWindow)) {
            ClearModified();
            DestroyWindow(Wnd->frameWindow);
        }
        win16::testing::RunUntilIdle();
        testing_memory::ResetReserve();
        std::filesystem::remove_all(dir);
    }
    HWND Start(const char* commandLine = "") {
        return AppInit(KRV_KORVA_WNDPROC, instance, HINSTANCE{}, commandLine, SW_SHOWMAXIMIZED);
    }
    std::string Title() const {
        char text[160] = {};
        GetWindowText(Wnd->frameWindow, text, sizeof text);
        return text;
    }
    std::string PathOf(const char* name) const { return (dir / name).string(); }
    // The bytes the engine saves of the current drawing, through a file in the test's folder.
    std::string SavedBytes() {
        const std::string path = PathOf("saved.krv");
        EXPECT_EQ(CurrentDocument->Save(path.c_str()), KCE_SAVE_OK);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The objects of a list (the drawing's unless another is named) in their order.
    static std::vector<DrawingObject*> Order(const ObjectList& list = Wnd->objects) {
        std::vector<DrawingObject*> out;
        DrawingObject* o = list.first;
        for (WORD i = 0; i < list.count; ++i, o = o->next) {
            out.push_back(o);
        }
        return out;
    }
    void NoteFileDialog(HWND dialog) {
        char text[80] = {};
        GetWindowText(dialog, text, sizeof text);
        fileDialogCaptions.push_back(text);
        GetDlgItemText(dialog, cmb1, text, sizeof text);
        fileDialogFilters.push_back(text);
    }
    // The test's directory as drive D:, for the file dialogs.
    void MapDriveD() { ASSERT_TRUE(win16::SetDriveMapping('D', dir.string())); }
    // The next file dialog chooses `dosName` (typed into its name field) and notes its caption.
    void ChooseInNextFileDialog(const std::string& dosName) {
        win16::testing::OnNextDialog([this, dosName](HWND dialog) {
            NoteFileDialog(dialog);
            win16::testing::TypeInto(dialog, edt1, dosName);
            win16::testing::PressEnter();
        });
    }
    void CancelNextFileDialog() {
        win16::testing::OnNextDialog([this](HWND dialog) {
            NoteFileDialog(dialog);
            win16::testing::PressEscape();
        });
    }

    // Sends the frame the menu command of a modal dialog, with `script` run in the dialog; the
    // dialog's caption joins `dialogCaptions`.
    void RunCommandDialog(int command, std::function<void(HWND)> script) {
        win16::testing::OnNextDialog([this, script](HWND dialog) {
            char caption[64] = {};
            GetWindowText(dialog, caption, sizeof caption);
            dialogCaptions.push_back(caption);
            script(dialog);
        });
        SendMessage(Wnd->frameWindow, WM_COMMAND, command, 0);
        win16::testing::RunUntilIdle();
    }

    HINSTANCE instance{};
    std::vector<std::string> dialogCaptions;
    std::string wininiPath;
    std::filesystem::path dir;
    MessageBoxes messages;
    std::vector<std::string> fileDialogCaptions;
    std::vector<std::string> fileDialogFilters;  // the file type chosen as each dialog opened
};

// The program started and idle, with its canvas and the canvas's client rectangle at hand.
class StartedShellTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        win16::testing::RunUntilIdle();
        canvas = Wnd->canvasWindow;
        GetClientRect(canvas, &client);
    }

    HWND canvas{};
    RECT client{};
};

}  // namespace app_test
