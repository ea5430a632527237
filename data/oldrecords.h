// The bodies of two records of the older tagged drawing file that belong to the table layer:
// record 13, an attribute of the current table, and record 17, a record of the current table.
// The drawing-file reader hands over the body as it stands in the file (its framing gives the
// length); every field is checked against what the body holds, and a body that does not hold
// what it announces is refused.
//
// Record 13: name (20, blank-padded), type letter, position letter, width (3 decimal digits),
// decimals (3), default length n (3; for type L its first byte is the default letter), 2 bytes
// not read, then for other types with n > 0 the default (n bytes) and 2 bytes not used.
// Record 17: name (20, blank-padded), display state byte, 2 bytes not used, then when the
// current table's record length is not 0 the fields (record length bytes) and 2 bytes not used.
#pragma once

#include <windows.h>

#include <span>

class KceDocument;

inline constexpr BYTE DRAWING_RECORD_ATTRIBUTE = 13;
inline constexpr BYTE DRAWING_RECORD_TABLE_RECORD = 17;

// Adds the attribute to the document's current table. 0 done, 1 refused or failed.
int ReadAttributeRecord(KceDocument* document, std::span<const BYTE> body);
// Enters the record in the document's current table (its name is not made unique here). 0
// done, 1 refused or failed.
int ReadRecordChunk(KceDocument* document, std::span<const BYTE> body);
