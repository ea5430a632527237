// The node kinds of the comparison operators and of the function library, with the keyword each
// function is written with; the engine's table of node kinds takes them in.
#pragma once

#include <span>

#include "functions.h"

namespace kcalc {

std::span<const NodeKind> LibraryNodeKinds();

}  // namespace kcalc
