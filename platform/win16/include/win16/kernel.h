// The kernel services of our Windows 3.0 layer.
//
// Like Windows 3.0 the layer is single-threaded: call these from one thread only. Constants carry
// the documented Windows values; where our form differs from the Windows one (pointer types,
// 32-bit handles) the declaration says so. Test switches are in <win16/kernel_testing.h>.
#pragma once

#include <win16/kernel_atoms.h>
#include <win16/kernel_files.h>
#include <win16/kernel_memory.h>
#include <win16/kernel_modules.h>
#include <win16/kernel_profile.h>
#include <win16/kernel_strings.h>
#include <win16/kernel_system.h>
