// One reset of every kernel service for test fixtures.

#include <win16/kernel_testing.h>

#include "kernel/internal.h"

namespace win16::testing {

void ResetKernel() {
    kernel::ResetMemorySwitches();
    kernel::ResetFiles();
    kernel::ResetDosPaths();
    kernel::ResetModules();
    kernel::ResetPrograms();
    kernel::ResetAtoms();
    kernel::ResetSystem();
}

}  // namespace win16::testing
