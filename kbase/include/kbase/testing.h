// What tests look at in the class library. Only tests (and fuzz targets) call this.
#pragma once

#include <cstddef>

namespace kbase::testing {

// How many objects made with `new` (KcgObject's class operator new) are alive. Their blocks are
// global memory whose handles the layer keeps, so a leaked object is invisible to a leak checker:
// tests compare this count before and after.
std::size_t LiveObjects();

}  // namespace kbase::testing
