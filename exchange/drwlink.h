// The Micrografx link dialog "MGXLINK": what the objects of a Micrografx Draw file become on
// File > Import. Graphics Only reads them as plain objects into a new drawing or the current
// one (Add To Drawing); Update Objects gives the record symbols of a chosen table the graphic of
// the object whose symbol id matches a chosen attribute; Create Objects makes each object the
// graphic of a new record symbol of the chosen table, its id written into the chosen attribute.
// Stack Objects (records handed to the data engine without placed symbols) is not offered. The
// file is the current path of the application block.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <string>

BOOL KRV_MGXLNK_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Removes trailing blanks in place; a text of blanks only becomes empty.
void TrimTrailingBlanks(std::string& text);
// Removes leading blanks in place; a text of blanks only is left as it is.
void TrimLeadingBlanks(std::string& text);

// Whether the record's field of the attribute matches an object's id text: C, D and T fields
// equal to it regardless of case, N fields of the same number, L fields by their truth.
bool RecordMatchesId(const KceObject& record, const TableAttribute& attribute,
                     const std::string& id);
