// Writes compiled resources out as a C++ source file holding a win16::ResourceTable, and the
// Makefile-style dependency file that lets the build rerun the compiler when an input changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler.h"

namespace rc {

// True for a plain C++ identifier, the only form a table symbol may take.
bool IsIdentifier(std::string_view symbol);

std::string EmitTable(const std::vector<Resource>& resources, std::string_view symbol,
                      std::string_view source_name);

std::string EmitDepfile(std::string_view output, const std::vector<std::string>& inputs);

}  // namespace rc
