// Edit > Select (359): a condition in the formula language, written with the formula kit in the
// search dialog ("SEARCH_FORMULA"), selects the symbols of the records that satisfy it. The same
// dialog serves the spreadsheet as its find procedure over a list of records it gives. The
// condition of the last search accepted is shown by the next one.
#pragma once

#include <kbase/list.h>

#include <string>

// Runs the search over the document and selects the hits.
void SearchByFormula();
// Takes over `list`, searches it and returns a new list of the hits, owned by the caller (an
// empty one when the dialog was cancelled).
KcgList_KcgObjectP* SearchObjectsForSheet(KcgList_KcgObjectP* list);
// Selects the symbols of the records (a symbol inside a group: its outermost group, once), after
// emptying the selection; records without a symbol are skipped.
void SelectSearchHits(const KcgList_KcgObjectP& records);
// The condition the next search dialog shows.
const std::string& LastSearchText();
