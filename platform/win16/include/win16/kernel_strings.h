// String routines and the two character sets of our Windows 3.0 layer: ANSI (Windows code page
// 1252) for the program's text, OEM (code page 437) for DOS names and files.
#pragma once

#include <win16/types.h>

// Compare as Windows sorts: letters (accented ones beside their plain letter) after digits after
// all other characters, then accents, then (lstrcmp only) case, lower case first. Results are
// -1, 0 or 1.
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR lstrcpy(LPSTR to, LPCSTR from);
LPSTR lstrcat(LPSTR to, LPCSTR from);
int lstrlen(LPCSTR text);

// Convert a string in place and return it. A "pointer" whose value is below 0x10000 is one
// character in its low byte, returned converted in the same form.
LPSTR AnsiUpper(LPSTR text);
LPSTR AnsiLower(LPSTR text);

// Convert a zero-terminated string between the character sets (the two may be the same buffer).
// A character the other set lacks becomes its plain letter, or '_'.
void AnsiToOem(LPCSTR ansi, LPSTR oem);
void OemToAnsi(LPCSTR oem, LPSTR ansi);
