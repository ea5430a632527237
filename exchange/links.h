// The linking import dialogs: Linking Import Options ("LINKOPTIONS") chooses the table and the
// action, Import Link Extents ("LINKEXTENTS") the range of a spreadsheet, Link Import to Table
// ("LINKUPDATE") pairs import columns with attributes and runs Update Table or Create Objects,
// Create Table ("LINKBLDNEW") chooses the columns of a new table. They work on one
// ImportSource, set for the time of RunImportLinks.
#pragma once

#include <windows.h>

#include "exchange/imports.h"

// Command 1205: each dialog posts it to itself and fills its lists when it arrives.
inline constexpr int LINK_FILL_LISTS = 1205;

BOOL KRV_LINKOPTIONS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_LINKEXTENTS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_LINKUPDATE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_LINKBLDNEW_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialogs over the source as File > Import does: LINKOPTIONS, for a spreadsheet then
// LINKEXTENTS, then LINKUPDATE (Update Table, Create Objects) or LINKBLDNEW (Create Table). A
// spreadsheet needs a current table or picked objects (message 12 otherwise).
void RunImportLinks(HWND owner, ImportSource& source);

// The source the dialogs work on while it lives (dialogs opened on their own in tests).
class LinkSourceScope {
  public:
    explicit LinkSourceScope(ImportSource& source);
    ~LinkSourceScope();
    LinkSourceScope(const LinkSourceScope&) = delete;
    LinkSourceScope& operator=(const LinkSourceScope&) = delete;

  private:
    ImportSource* previous_;
};
