// The bodies of the records of the older tagged drawing file that belong to the table layer:
// record 11, a table definition; 12, the display record of the current table; 13, an
// attribute of the current table; and 17, a record of the current table.
// The drawing-file reader hands over the body as it stands in the file (its framing gives the
// length); every field is checked against what the body holds, and a body that does not hold
// what it announces is refused.
//
// Record 11 (125 bytes): name (20, blank-padded), 15 bytes not used, five numbers of 5 decimal
// characters (the table keeps the fifth as its table number), 20 bytes not used, the flag
// letter, the record-name counter (5 decimal digits), 39 bytes not used.
// Record 12: the 90-byte display record (display.h), or the 100-byte layout of older files with
// the same fields at 0, 10, 20, 40, 60, 65, 75, 85 and 90. Slots whose font height and width
// are both 0 get the default look (height 86, width 38, point size 10, white background).
// Record 13: name (20, blank-padded), type letter, position letter, width (3 decimal digits),
// decimals (3), default length n (3; for type L its first byte is the default letter), 2 bytes
// not read, then for other types with n > 0 the default (n bytes) and 2 bytes not used.
// Record 17: name (20, blank-padded), display state byte, 2 bytes not used, then when the
// current table's record length is not 0 the fields (record length bytes) and 2 bytes not used.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

class KceDocument;
class KceTable;

inline constexpr BYTE DRAWING_RECORD_TABLE = 11;
inline constexpr BYTE DRAWING_RECORD_DISPLAY = 12;
inline constexpr BYTE DRAWING_RECORD_ATTRIBUTE = 13;
inline constexpr std::size_t DRAWING_TABLE_BODY = 125;
inline constexpr std::size_t DRAWING_DISPLAY_BODY = 90;
inline constexpr std::size_t DRAWING_OLD_DISPLAY_BODY = 100;
inline constexpr BYTE DRAWING_RECORD_TABLE_RECORD = 17;

// Makes the table (NewTable) and the document's current table. Null when the body is short or
// the table layer refused the name (message 15) or ran out of memory.
KceTable* ReadTableRecord(KceDocument* document, std::span<const BYTE> body);
// Gives the document's current table the display record: 90 bytes, or the older 100-byte
// layout for any other size (at least 100 bytes). 0 done, 1 refused or failed.
int ReadDisplayRecord(KceDocument* document, std::span<const BYTE> body);
// Adds the attribute to the document's current table. 0 done, 1 refused or failed.
int ReadAttributeRecord(KceDocument* document, std::span<const BYTE> body);
// Enters the record in the document's current table (its name is not made unique here). 0
// done, 1 refused or failed.
int ReadRecordChunk(KceDocument* document, std::span<const BYTE> body);
