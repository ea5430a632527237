// Global atoms: 16-bit numbers for strings, shared by every window of the process (DDE).
//
// A string atom (0xC000-0xFFFF) is found regardless of case and counts its additions; it is
// removed when GlobalDeleteAtom has been called as often as GlobalAddAtom. An integer atom
// (1-0xBFFF, from MAKEINTATOM or a text "#n") is its own number and is not counted.
#pragma once

#include <win16/types.h>

#include <cstdint>

inline LPCSTR MAKEINTATOM(WORD value) {
    return reinterpret_cast<LPCSTR>(std::uintptr_t(value));
}

// The atom of a text (at most 255 characters), added or counted once more; 0 on failure.
ATOM GlobalAddAtom(LPCSTR name);
// The atom of a text, 0 when there is none.
ATOM GlobalFindAtom(LPCSTR name);
// 0 when the use was removed, else the atom (not an atom).
ATOM GlobalDeleteAtom(ATOM atom);
// Copies the atom's text (as first added; "#n" for an integer atom), at most size - 1
// characters; returns the count copied, 0 for an unknown atom.
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
