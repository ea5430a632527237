// The Windows profile, WIN.INI: a real INI file, $KORVA_WININI when that is set, else WIN.INI in
// korva/ under the user's configuration directory ($XDG_CONFIG_HOME, else ~/.config).
//
// Sections and keys are found regardless of case; a value loses its surrounding blanks and one
// pair of enclosing quotes. The file is read on every call, so changes by others are seen.
#pragma once

#include <win16/types.h>

#include <string>

// Copies a key's value (or the default when the key is missing; null counts as "") into the
// buffer, at most size - 1 characters, and returns the count copied. A null key copies the names
// of the section's keys, each ended by a 0, with one more 0 after the last; when they do not fit,
// the last one is cut and the count is size - 2.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
// The decimal number at the start of a key's value (0 when there is none), or the default when
// the key is missing.
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
// Sets a key's value (the first key of that name in the first section of that name), adding
// the key at the end of its section, or the section at the end of the file. A null value
// deletes the key, a null key the whole section. Everything else in the file stays as it was.
// The file is replaced at once (written beside it, then renamed), so it is never half written.
// FALSE when the file cannot be written or a name or value holds a line break (a key also
// '=', a section ']'), which would change other entries.
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace win16 {

// The profile's host file.
std::string ProfilePath();

}  // namespace win16
