// Our Windows 3.0 layer: one header for every service of the layer that is built.
#pragma once

#include <win16/types.h>

#if __has_include(<win16/kernel.h>)
#include <win16/kernel.h>
#endif
#if __has_include(<win16/resource.h>)
#include <win16/resource.h>
#endif
#if __has_include(<win16/gdi.h>)
#include <win16/gdi.h>
#endif
#if __has_include(<win16/user.h>)
#include <win16/user.h>
#endif
