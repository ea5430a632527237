// Shared pieces of the kernel services, not part of the layer's interface.
#pragma once

namespace win16::kernel {

// Each service puts itself back into its start-up state for testing::ResetKernel.
void ResetMemorySwitches();
void ResetDosPaths();
void ResetFiles();

}  // namespace win16::kernel
