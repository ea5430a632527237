// The 68-byte record form of a drawing object, shared by older drawing files and the exchange
// formats: the object's fields from the kind byte on, little-endian, with the kind area of its
// kind at byte 34. Handles and pointers have no meaning in the record form: they are written as
// 0 and read as none; their contents travel in records of their own.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <cstddef>
#include <span>

inline constexpr std::size_t OBJECT_RECORD_SIZE = 68;
inline constexpr std::size_t OBJECT_RECORD_KIND_AREA = 34;

// The kinds that keep a point array (1, 8, 16, 19, 27, 28).
bool IsPointKind(BYTE kind);

// Fills the object's fields from a record of at least 68 bytes. Handles, pointers and member
// lists are left empty; the flag 0x40 is cleared (an id text read with the record is the
// object's own).
void DecodeObjectRecord(DrawingObject& object, std::span<const BYTE> record);
// Writes the object's fields into the first 68 bytes of `record`, member counts included.
void EncodeObjectRecord(const DrawingObject& object, std::span<BYTE> record);
