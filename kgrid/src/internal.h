// What the library's own files share.
#pragma once

#include <kgrid/sheet.h>

#include <algorithm>
#include <string>
#include <vector>

// The table layer's name rules for a name typed into the sheet: 1 to 20 characters after
// trailing blanks are removed; strict names (tables, attributes) hold ASCII letters, digits,
// '_' and the OEM name codes 128-168 and start with a letter or such a code; loose ones
// (records) may also hold blanks and '.'. A name refused is reported with message 15 "Invalid
// or Duplicate Name.".
bool KcsNameAllowed(const char* text, bool strict);
// Message 15 in a box captioned "Korva".
void KcsReportBadName();

// The models alive in the process (each sheet's), for dropping a record from all of them.
void KcsRegisterModel(kcsData* model);
void KcsUnregisterModel(kcsData* model);

// Whether a formula symbol of the document bears the name.
bool KcsFormulaNamed(KceDocument* document, const char* name);

// The sheets whose windows are open on the document, in the order of its views.
std::vector<KcsSpreadSheet*> KcsSheetsOf(KceDocument* document);
