// Attribute lookup shared by the exporters, the imports, the sort and the report builder; the
// record pseudo-columns "[OBJECT_NAME]", "[OBJECT_HEIGHT]", "[OBJECT_WIDTH]"; the name check of
// a modified attribute; and the conversion of a field value to a new type and size.
#pragma once

#include <kstore/kstore.h>

#include <string>
#include <string_view>

inline constexpr char PSEUDO_OBJECT_NAME[] = "[OBJECT_NAME]";
inline constexpr char PSEUDO_OBJECT_HEIGHT[] = "[OBJECT_HEIGHT]";
inline constexpr char PSEUDO_OBJECT_WIDTH[] = "[OBJECT_WIDTH]";

// The attribute of that name in the table; with a null table, the first in the document's
// tables in chain order. Null when none.
TableAttribute* FindAttributeByName(std::string_view name, const KceTable* table,
                                    const KceDocument* document = nullptr);

// The type and text of a pseudo-column of the record (names without regard to case): the name
// (C), the symbol's height or width in the dimension unit, "%.4f " (N). 0 for those three; a
// record without symbol then has an empty text for the height and width. 1 for any other name
// (the type is then N) and for a null record (nothing set).
int GetRecordPseudoColumn(const KceObject* record, std::string_view column, char& type,
                          std::string& text);

// 0 when another attribute of the table bears the new name (message 15 in `owner`) or the
// table is null; 2 when the edited attribute's name changes, 1 when it stays, with `width` its
// width then (0 otherwise).
int CheckAttributeName(HWND owner, const KceTable* table, std::string_view newName, int& width,
                       const TableAttribute* edited);

// Rewrites a field value of the old type as the field text of the new type, width and decimals.
// A number too wide for the new field becomes a field of '*'.
void FormatValueForType(std::string& text, char newType, int newWidth, int newDecimals,
                        char oldType);
