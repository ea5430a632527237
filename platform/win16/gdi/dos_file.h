// Whole files by DOS name, through the kernel's file calls.
#pragma once

#include <win16/types.h>

#include <span>
#include <string>
#include <vector>

namespace win16::gdi {

// Creates or replaces the file with the bytes; false, the old file kept, when they cannot all
// be written.
bool write_dos_file(const std::string& name, std::span<const BYTE> bytes);
// Appends the whole file to `bytes`; false when it cannot be read.
bool read_dos_file(LPCSTR name, std::vector<BYTE>& bytes);

}  // namespace win16::gdi
