// The program started on a drawing file of arbitrary bytes named on its command line, the
// drawing painted on the canvas with the object palette's icons, and the program ended: never
// a crash, and every block and object it made is given back when it ends.
#include <kbase/testing.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/document.h"
#include "app/memory.h"
#include "app/shell.h"

extern const win16::ResourceTable korva_resources;

namespace {

struct Live {
    std::size_t blocks;
    std::size_t objects;
    bool operator==(const Live&) const = default;
};

Live LiveNow() {
    return {win16::testing::LiveGlobalBlocks(), kbase::testing::LiveObjects()};
}

// One run of the program on the file; false when it did not start.
bool RunOn(const std::string& path, HINSTANCE instance) {
    win16::testing::ResetDialogScripts();
    for (int i = 0; i < 16; ++i) {
        win16::testing::AnswerNextMessageBox(IDOK);  // a refused file says so
    }
    HWND frame = AppInit(KRV_KORVA_WNDPROC, instance, HINSTANCE{}, path.c_str(), SW_SHOWMAXIMIZED);
    if (frame) {
        win16::testing::RunUntilIdle();  // paints the canvas and what the drawing shows
        if (CurrentDocument && CurrentDocument->ShowObjectPalette()) {
            win16::testing::RunUntilIdle();  // the tables' icons
        }
        ClearModified();
        DestroyWindow(frame);
        win16::testing::RunUntilIdle();
    }
    win16::testing::ResetDialogScripts();
    testing_memory::ResetReserve();
    return frame != HWND{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        "/tmp/korva-openpaint-fuzz-" + std::to_string(::getpid()) + ".krv";
    static const HINSTANCE instance = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        const std::string profile = path + ".ini";
        setenv("KORVA_WININI", profile.c_str(), 1);
        const HINSTANCE program = win16::ProgramInstance();
        if (!AttachResources(program, korva_resources)) {
            std::abort();
        }
        // A first run fills what the layer keeps for the whole process (classes, fonts).
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "warm up";
        RunOn(path, program);
        return program;
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const Live before = LiveNow();
    if (!RunOn(path, instance) || !(LiveNow() == before)) {
        __builtin_trap();  // the program did not start, or left blocks or objects behind
    }
    return 0;
}
