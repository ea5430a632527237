// The shell's small text and file helpers, for every part of the program.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

// Removes leading blanks in place.
void TrimLeft(std::string& text);
// Removes trailing blanks in place; the first character always stays, so a text of blanks
// keeps one blank.
void TrimRight(std::string& text);
// The text without leading and trailing blanks (an empty text for blanks only).
std::string_view TrimBlanks(std::string_view text);
// Appends exactly `count` bytes of the source (fewer when it holds fewer), zero bytes included:
// the source is not read as a zero-terminated text.
void AppendChars(std::string& text, std::string_view source, std::size_t count);
// The place (from 1) of the first `c` in the text; 0 when it does not occur.
int CharPosition(std::string_view text, char c);

// Reads or writes the whole buffer in pieces of at most 32,767 bytes, as the file functions
// take them. The number of bytes moved: less than the buffer's size at the end of the file or
// when a piece fails.
std::size_t HugeRead(HFILE file, std::span<BYTE> buffer);
std::size_t HugeWrite(HFILE file, std::span<const BYTE> buffer);
