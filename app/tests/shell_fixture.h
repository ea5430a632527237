// The program started in-process on the headless desktop, and ended again.
#pragma once

#include <gtest/gtest.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/document.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/shell.h"
#include "app/tests/fixture.h"

extern const win16::ResourceTable korva_resources;

namespace app_test {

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
        SetSaveQuestion(nullptr);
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

    HINSTANCE instance{};
    std::string wininiPath;
    std::filesystem::path dir;
    MessageBoxes messages;
};

}  // namespace app_test
