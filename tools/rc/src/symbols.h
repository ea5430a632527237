// The constants a resource script may use without including windows.h: window, dialog and
// control styles, virtual keys and the dialog result ids, with their documented Windows values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc {

std::optional<std::uint32_t> BuiltinConstant(std::string_view name);

}  // namespace rc
