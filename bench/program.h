// The program korva started once, headless, for the whole run of a benchmark program.
#pragma once

#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include "app/memory.h"
#include "app/shell.h"

extern const win16::ResourceTable korva_resources;

inline bool StartProgram() {
    static const bool started = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(1024, 768);
        testing_memory::ResetReserve();
        const HINSTANCE instance = win16::ProgramInstance();
        AttachResources(instance, korva_resources);
        return AppInit(KRV_KORVA_WNDPROC, instance, HINSTANCE{}, "", SW_SHOWMAXIMIZED) != HWND{};
    }();
    return started;
}
