// Bringing data into tables: the source of the linking dialogs (a dBASE, WK1 or BIFF file here;
// DDE and clipboard data are further kinds of the same source), the cross references that pair
// import columns with table attributes, and the runs that update records, add records or build
// a new table from a source.
//
// A run reads its source once from the start. A source that cannot be read is refused with a
// message (5 "Invalid File Format." for a file that is not one, the readers' own for bad data);
// a run that fails (bad data, no memory) leaves the table as it was: records made so far are
// dropped, never handed half-made to the drawing. Records marked deleted in a dBASE file are not
// imported.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/cells.h"
#include "exchange/dbf.h"
#include "exchange/stream.h"

inline constexpr int LINK_UPDATE_TABLE = 1;
inline constexpr int LINK_CREATE_OBJECTS = 2;
inline constexpr int LINK_CREATE_TABLE = 3;

// Where imported data comes from.
class ImportSource {
  public:
    virtual ~ImportSource() = default;
    // FORMAT_DBF, FORMAT_WK1 or FORMAT_XLS.
    virtual int Format() const = 0;
    // The name the dialogs show after "Import File: ".
    virtual std::string Name() const = 0;
    // A stream over the source from its start; null when it cannot be read.
    virtual StreamPtr Open() = 0;
    // Data received by DDE (offers only Create Objects).
    virtual bool FromDde() const { return false; }
};

// A file named by its DOS name.
class FileImportSource final : public ImportSource {
  public:
    FileImportSource(std::string path, int format) : path_(std::move(path)), format_(format) {}
    int Format() const override { return format_; }
    std::string Name() const override { return path_; }
    StreamPtr Open() override;

  private:
    std::string path_;
    int format_;
};

// The rows and columns of a spreadsheet import, from 0.
struct ImportRange {
    int firstColumn = 0;
    int lastColumn = 0;
    long firstRow = 0;
    long lastRow = 0;
};
// The range of an extents text (two letters start column, two end column, eight characters
// start row, eight end row; rows from 1); false when it holds none.
bool ParseExtentsText(std::string_view text, ImportRange& range);

// One import column (spreadsheet column letters, or a dBASE field name) and the attribute or
// pseudo-column it goes to.
struct CrossReference {
    std::string source;
    std::string attribute;
};
// The list text of a cross reference: "A  :Name" ("AB :Name") for a spreadsheet, the field name
// padded to 10, " :" and the name for dBASE; and back.
std::string CrossReferenceText(int format, const CrossReference& reference);
CrossReference ParseCrossReference(int format, std::string_view text);

// dBASE ---------------------------------------------------------------------------------------

// The fields of a file (memo fields left out) and one preview line per field: the name padded to
// 10, " |", and its value in the first record.
struct DbfPreview {
    DbfHeader header;
    std::vector<DbfField> fields;
    std::vector<std::string> lines;
};
// False when the file cannot be read, is no dBASE III file or has no fields (message 5).
bool DbfFillPreview(HWND owner, ImportSource& source, DbfPreview& preview);
// A field's value as the text of an attribute of that type, width and decimals.
std::string DbfValueText(std::string_view field, const DbfField& source, char type, int width,
                         int decimals);
// Update Table (records whose value of the first cross reference's attribute matches a row get
// the row's other values) or Create Objects (a record per row). The number of records updated
// or made, or -1 when the run failed (message shown; nothing changed by a Create Objects).
long DbfLinkRun(HWND owner, ImportSource& source, KceTable* table, int choice,
                std::span<const CrossReference> references, const DbfPreview& preview);
// Create Table from the chosen fields: 0 done, 1 no memory, 3 no name given, 4 no table made,
// 5 an attribute could not be added, -1 the rows could not be read.
int DbfBuildTable(HWND owner, ImportSource& source, std::span<const std::string> fields,
                  const DbfPreview& preview);

// Spreadsheets -------------------------------------------------------------------------------

// The preview lines of the range's first row: "A  :text" per value cell; false when the source
// could not be read (message shown).
bool SheetFillPreview(HWND owner, ImportSource& source, const ImportRange& range,
                      std::vector<std::string>& lines);
// Update Table or Create Objects from the rows of the range (after the first when it holds the
// names). The count as for DbfLinkRun, or -1.
long SheetLinkRun(HWND owner, ImportSource& source, KceTable* table, int choice,
                  std::span<const CrossReference> references, const ImportRange& range,
                  bool namesRow);
// A new table with one attribute per chosen column (typed by its cells), named by the user;
// `references` receives the cross references of its columns. 0 done, 1 no memory, 2 the source
// cannot be read, 3 no name given, 4 no table made, 5 an attribute could not be added, -1 bad
// data (reported).
int BuildTableFromImport(HWND owner, ImportSource& source, std::span<const int> columns,
                         const ImportRange& range, bool namesRow,
                         std::vector<CrossReference>& references);

// Shows "Number of Objects Updated : %d" in "Korva - Update Status".
void ShowUpdateCount(HWND owner, long count);
