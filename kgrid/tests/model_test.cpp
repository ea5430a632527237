// The sheet model without a window: block cells, typing into them, the layout rule, area
// selection, the sheet clipboard, Find, Insert and the change handler's deletions.
#include <kbase/alloc.h>
#include <kbase/objectstream.h>

#include <algorithm>

#include <cstdio>
#include <vector>

#include "sheet_fixture.h"

namespace {

using kgrid_test::Take;

struct SheetModel : kgrid_test::TwoTables {
    std::unique_ptr<kcsData> model;
    void SetUp() override {
        TwoTables::SetUp();
        model = std::make_unique<kcsData>(Application(), nullptr);
    }
    void TearDown() override {
        model.reset();
        TwoTables::TearDown();
    }
    kcsGroup* Show(KceTable* table, WORD column, WORD row) {
        kcsGroup* g = model->AddTable(table, column, row);
        g->AddAllObjects();
        model->ReOrderGroups();
        model->BuildIndex();
        return g;
    }
    std::string Cell(WORD column, WORD row) { return Take(model->GetCellChar(column, row)); }
};

TEST_F(SheetModel, ATableBlockShowsNamesValuesAndAnEmptyLastRow) {
    kcsGroup* g = Show(parts, 1, 1);
    EXPECT_EQ(g->width, 5);   // the name column, three attributes, an empty column
    EXPECT_EQ(g->height, 5);  // the name row, three records, an empty row
    struct Case {
        WORD column, row;
        const char* text;
        WORD kind;
    } cases[] = {
        {1, 1, "Parts", CELL_TABLE_NAME},
        {2, 1, "Name", CELL_ATTRIBUTE_NAME},
        {4, 1, "Cost", CELL_ATTRIBUTE_NAME},
        {1, 2, "Bolt", CELL_RECORD_NAME},
        {1, 4, "Gear", CELL_RECORD_NAME},
        {3, 3, "40", CELL_VALUE},
        {4, 4, "12.00", CELL_VALUE},
        {1, 5, "<null>", CELL_EMPTY},
        {5, 2, "<null>", CELL_EMPTY},
        {0, 0, "<null>", 0},
        {6, 1, "<null>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        EXPECT_EQ(Cell(c.column, c.row), c.text);
        kcsCell* cell = model->GetCell(c.column, c.row);
        EXPECT_EQ(cell ? cell->flags & CELL_KIND_MASK : 0, c.kind);
        delete cell;
    }
    // Row by row, column by column.
    kcsCell** cells = model->GetCellArray2(1, 1, 3, 2);
    ASSERT_TRUE(cells);
    const char* expected[] = {"Parts", "Name", "Qty", "Bolt", "bolt", "12"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(cells[i]->text, expected[i]);
        delete cells[i];
    }
    KfgFree(cells);
}

TEST_F(SheetModel, TypedTextRenamesSetsOrCreatesAndRefusesWhatBreaksTheRules) {
    Show(parts, 1, 1);
    kcsGroup* below = Show(rooms, 1, 6);
    ASSERT_EQ(below->originRow, 6);
    win16::testing::ResetDialogScripts();
    for (int i = 0; i < 8; ++i) {
        win16::testing::AnswerNextMessageBox(IDOK);
    }
    struct Case {
        WORD column, row;
        const char* text;
        Boolean accepted;
        WORD readColumn, readRow;
        const char* readBack;
        bool reported;  // message 15
    } cases[] = {
        {3, 2, "99", 1, 3, 2, "99", false},
        {3, 2, "many", 0, 3, 2, "99", false},         // not a number: value as it was
        {4, 3, "123456789", 0, 4, 3, "0.25", false},  // too wide for the field
        {1, 2, "Washer", 1, 1, 2, "Washer", false},
        {1, 2, "", 0, 1, 2, "Washer", false},    // Delete on a name renames nothing
        {1, 2, "Nut", 0, 1, 2, "Washer", true},  // another record's name
        {1, 2, "Far too long a name here", 0, 1, 2, "Washer", true},
        {2, 1, "Label", 1, 2, 1, "Label", false},
        {2, 1, "9lives", 0, 2, 1, "Label", true},  // attribute names start with a letter
        {1, 1, "Stock", 1, 1, 1, "Stock", false},
        {5, 3, "x", 0, 5, 3, "<null>", false},  // the empty last column
        {1, 5, "", 0, 1, 5, "<null>", false},   // an empty Enter makes no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t boxes = win16::testing::MessageBoxesShown().size();
        EXPECT_EQ(model->SetCellChar(c.text, c.column, c.row), c.accepted);
        EXPECT_EQ(Cell(c.readColumn, c.readRow), c.readBack);
        EXPECT_EQ(win16::testing::MessageBoxesShown().size() > boxes, c.reported);
    }
    EXPECT_EQ(parts->recordCount, 3u);
    // A name typed into the empty last row makes a record; the block grows and pushes the
    // block below it down.
    EXPECT_EQ(model->SetCellChar("Spring", 1, 5), 1);
    EXPECT_EQ(parts->recordCount, 4u);
    EXPECT_EQ(Cell(1, 5), "Spring");
    EXPECT_EQ(below->originRow, 8);
    EXPECT_EQ(Cell(1, 8), "Rooms");
    // A value typed there makes an unnamed record holding it; one that does not convert
    // makes none.
    EXPECT_EQ(model->SetCellChar("abc", 3, 6), 0);
    EXPECT_EQ(parts->recordCount, 4u);
    EXPECT_EQ(model->SetCellChar("7", 3, 6), 1);
    EXPECT_EQ(parts->recordCount, 5u);
    EXPECT_EQ(Cell(3, 6), "7");
    EXPECT_NE(Cell(1, 6), "");
}

TEST_F(SheetModel, BlocksAreKeptApartByMovingThemDown) {
    kcsGroup* first = model->AddTable(parts, 1, 1);
    first->AddAllObjects();
    kcsGroup* second = model->AddTable(rooms, 1, 1);  // newer, at the head of the list
    second->AddAllObjects();
    model->ReOrderGroups();
    EXPECT_EQ(second->originRow, 1);
    EXPECT_EQ(first->originRow, second->LastRow() + 2);
    // A block beside another, sharing rows but no columns, stays.
    kcsData other(Application(), nullptr);
    kcsGroup* left = other.AddTable(parts, 1, 1);
    kcsGroup* right = other.AddTable(rooms, 7, 2);
    other.ReOrderGroups();
    EXPECT_EQ(left->originRow, 1);
    EXPECT_EQ(right->originRow, 2);
    // Near the last row a block cannot be pushed further: it stays where it is rather than
    // wrap round to the top (and the layout still ends).
    kcsData low(Application(), nullptr);
    kcsGroup* a = low.AddTable(rooms, 1, 0xFFF8);
    kcsGroup* b = low.AddTable(parts, 1, 0xFFF8);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->AddAllObjects(), 4);
    EXPECT_EQ(b->AddAllObjects(), 5);
    low.ReOrderGroups();
    EXPECT_EQ(a->originRow, 0xFFF8);
    EXPECT_EQ(low.AddTable(rooms, 1, 0xFFFE), a);  // shown already: the same block
    kcsData none(Application(), nullptr);
    EXPECT_EQ(none.AddTable(parts, 1, 0xFFFE), nullptr);  // no room for two rows there
}

TEST_F(SheetModel, AreaSelectionIsClampedAndClassifiedWhateverTheCornerOrder) {
    Show(parts, 1, 1);
    struct Case {
        WORD left, top, right, bottom;
        Boolean accepted;
        short kind;
        KRVS_Region kept;  // left, top, right, bottom
        DWORD items;
    } cases[] = {
        {2, 2, 3, 3, 1, SEL_RECORDS, {1, 2, 5, 3}, 2},
        {3, 3, 2, 2, 1, SEL_RECORDS, {1, 2, 5, 3}, 2},  // corners the other way round
        {3, 1, 4, 1, 1, SEL_ATTRIBUTES, {3, 1, 4, 5}, 2},
        {1, 1, 2, 2, 1, SEL_TABLE, {1, 1, 5, 5}, 3},
        {7, 1, 8, 2, 0, SEL_NONE, {}, 0},  // in no block
    };
    for (const Case& c : cases) {
        auto* s = new kcsSelection;
        s->left = c.left;
        s->top = c.top;
        s->right = c.right;
        s->bottom = c.bottom;
        EXPECT_EQ(model->AreaSelect(s), c.accepted);
        const kcsSelection* kept = model->GetCurrentSelection();
        if (!c.accepted) {
            continue;
        }
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->kind, c.kind);
        EXPECT_EQ(kept->left, c.kept.left);
        EXPECT_EQ(kept->top, c.kept.top);
        EXPECT_EQ(kept->right, c.kept.right);
        EXPECT_EQ(kept->bottom, c.kept.bottom);
        EXPECT_EQ(kept->items.GetLength(), c.items);
    }
}

kcsSelection* Select(kcsData& model, WORD left, WORD top, WORD right, WORD bottom) {
    auto* s = new kcsSelection;
    s->left = left;
    s->top = top;
    s->right = right;
    s->bottom = bottom;
    model.AreaSelect(s);
    return model.GetCurrentSelection();
}

TEST_F(SheetModel, CopyAndPasteBetweenSheetsShowsOrDuplicatesRecords) {
    Show(parts, 1, 1);
    Select(*model, 1, 2, 1, 3);  // Bolt and Nut
    EXPECT_EQ(model->CopySelection(), 1);
    EXPECT_EQ(model->GetCurrentSelection(), nullptr);
    // Another sheet that does not show the table shows the same records.
    kcsData other(Application(), nullptr);
    EXPECT_EQ(other.PasteSelection(kcsData::GlobalSelection, 2, 2), 1);
    kcsGroup* pasted = other.GetTableGroup(parts);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->height, 4);
    EXPECT_EQ(Take(other.GetCellChar(2, 3)), "Bolt");
    EXPECT_EQ(parts->recordCount, 3u);
    // In the sheet that shows them, they are duplicated: new records without a symbol.
    EXPECT_EQ(model->PasteSelection(kcsData::GlobalSelection, 1, 1), 1);
    EXPECT_EQ(parts->recordCount, 5u);
    EXPECT_EQ(model->GetTableGroup(parts)->height, 7);
    const std::string copy = Cell(1, 5);
    EXPECT_NE(copy, "Bolt");
    EXPECT_EQ(Cell(2, 5), "bolt");
    // The clipboard stays and can be pasted again.
    EXPECT_TRUE(kcsData::GlobalSelection);
    // Nothing selected: Copy and Cut answer 0; Paste with nothing: 0.
    EXPECT_EQ(model->CopySelection(), 0);
    EXPECT_EQ(model->CutSelection(), 0);
    EXPECT_EQ(model->PasteSelection(nullptr, 1, 1), 0);
}

TEST_F(SheetModel, CutOfATableAnsweredNoRemovesOnlyTheBlock) {
    Show(parts, 1, 1);
    Select(*model, 1, 1, 1, 1);
    win16::testing::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(model->CutSelection(), 1);
    EXPECT_FALSE(model->GetTableGroup(parts));
    EXPECT_EQ(parts->recordCount, 3u);
    EXPECT_EQ(model->PasteSelection(kcsData::GlobalSelection, 1, 1), 1);
    EXPECT_EQ(model->GetTableGroup(parts)->height, 5);
    // Cancel changes nothing.
    Select(*model, 1, 2, 1, 2);
    win16::testing::AnswerNextMessageBox(IDCANCEL);
    EXPECT_EQ(model->CutSelection(), 0);
    EXPECT_EQ(model->GetTableGroup(parts)->height, 5);
}

TEST_F(SheetModel, CutFromTheDocumentLeavesNoHolderWithAFreedRecord) {
    Show(parts, 1, 1);
    // Another sheet holds the record in a block, its selection and its Find results, and the
    // clipboard holds it too.
    kcsData other(Application(), nullptr);
    other.AddTable(parts, 1, 1)->AddAllObjects();
    other.BuildIndex();
    Select(other, 1, 2, 1, 3);
    static std::vector<KceObject*> matches;
    matches = {Record(parts, "Bolt"), Record(parts, "Gear")};
    KfsSetSelectProcAddr([](KcgList_KcgObjectP* all) {
        delete all;
        auto* found = new KcgList_KcgObjectP;
        for (KceObject* r : matches) {
            found->Append(r);
        }
        return found;
    });
    EXPECT_EQ(other.FindObjects(), 1);
    Select(*model, 1, 1, 1, 1);
    model->CopySelection();      // the whole table on the clipboard
    Select(*model, 1, 2, 1, 2);  // Bolt
    win16::testing::AnswerNextMessageBox(IDYES);
    EXPECT_EQ(model->CutSelection(), 1);
    EXPECT_EQ(parts->recordCount, 2u);
    EXPECT_FALSE(parts->FindRecord("Bolt"));
    EXPECT_EQ(Cell(1, 2), "Nut");
    EXPECT_EQ(Take(other.GetCellChar(1, 2)), "Nut");
    EXPECT_EQ(other.GetCurrentSelection()->items.GetLength(), 1u);
    EXPECT_EQ(kcsData::GlobalSelection->items.GetLength(), 0u);  // the cut records went too
    EXPECT_EQ(other.FindNext(), 1);  // only Gear is left to find, and nothing freed is used
    EXPECT_EQ(other.FindNext(), 1);
}

TEST_F(SheetModel, FindSelectsOnlyRecordsTheSheetShowsAndFindNextWraps) {
    Show(parts, 1, 1);
    EXPECT_EQ(model->FindObjects(), 0);  // no find procedure
    static std::vector<KceObject*> matches;
    KfsSetSelectProcAddr([](KcgList_KcgObjectP* all) {
        delete all;
        auto* found = new KcgList_KcgObjectP;
        for (KceObject* r : matches) {
            found->Append(r);
        }
        return found;
    });
    matches = {Record(rooms, "Hall")};  // a record of a table the sheet does not show
    EXPECT_EQ(model->FindObjects(), 0);
    EXPECT_EQ(model->FindNext(), 0);
    matches = {};
    EXPECT_EQ(model->FindObjects(), 0);
    matches = {Record(parts, "Nut"), Record(parts, "Gear")};
    EXPECT_EQ(model->FindObjects(), 1);
    EXPECT_EQ(model->FindNext(), 1);
    EXPECT_EQ(model->FindNext(), 1);  // back to the first
}

TEST_F(SheetModel, InsertRowsAddsARecordBeforeTheRowOrMovesTheBlock) {
    kcsGroup* g = Show(parts, 1, 1);
    EXPECT_EQ(model->InsertRow(2, 3), 1);  // before Nut
    EXPECT_EQ(parts->recordCount, 4u);
    EXPECT_EQ(Cell(1, 4), "Nut");
    EXPECT_EQ(model->InsertRow(1, g->LastRow()), 0);  // the empty last row
    EXPECT_EQ(model->InsertRow(1, 1), 1);             // the origin row: the block moves down
    EXPECT_EQ(g->originRow, 2);
    EXPECT_EQ(model->InsertRow(20, 20), 0);
}

TEST_F(SheetModel, DeletionsReportedByTheDocumentLeaveNoBlockOnFreedObjects) {
    KcsSpreadSheet* sheet = nullptr;
    {
        sheet = KfsNewSheet(drawing.document);
        ASSERT_TRUE(sheet);
    }
    kcsData& m = sheet->GetModel();
    m.AddAllEngineTables(1, 1);
    m.AddAllEngineTables(1, 1);  // Append All twice adds no table or record twice
    ASSERT_TRUE(m.GetTableGroup(parts));
    EXPECT_EQ(m.GetTableGroup(parts)->height, 5);
    EXPECT_EQ(m.Groups().size(), 2u);
    // A record the document deletes leaves the block at once.
    KceObject* nut = Record(parts, "Nut");
    parts->RemoveObject(nut);
    drawing.document->ObjectDeleted(nut);
    EXPECT_EQ(m.GetTableGroup(parts)->height, 4);
    delete nut;
    // A deleted table takes its block with it.
    KcgChangeIds change;
    change.changeClass = CHANGE_TABLE;
    change.operation = CHANGE_DELETED;
    change.table = rooms;
    drawing.document->GetNotifier()->Send(change);
    EXPECT_FALSE(m.GetTableGroup(rooms));
    EXPECT_EQ(m.Groups().size(), 1u);
    KfsCloseSheets(drawing.document);
}

}  // namespace

namespace {

struct SheetFormulas : SheetModel {
    // A formula symbol of the drawing, on the document's formula list.
    DrawingObject* AddFormula(const char* name, double value) {
        DrawingObject* symbol = drawing.AddObject(KIND_FORMULA_SYMBOL, RECT{0, 0, 50, 20});
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FormulaRecord));
        auto* record = static_cast<FormulaRecord*>(GlobalLock(block));
        std::snprintf(record->name, sizeof record->name, "%s", name);
        record->lastValue = value;
        GlobalUnlock(block);
        symbol->area.formula.formula = block;
        drawing.document->GetFormulaList()->Append(symbol);
        return symbol;
    }
    static FormulaRecord* RecordOf(DrawingObject* symbol) {
        auto* record = static_cast<FormulaRecord*>(GlobalLock(symbol->area.formula.formula));
        GlobalUnlock(symbol->area.formula.formula);
        return record;
    }
    static void SetFormulaName(DrawingObject* symbol, const char* name) {
        std::snprintf(RecordOf(symbol)->name, FORMULA_NAME_SIZE, "%s", name);
    }
    void Forget(DrawingObject* symbol) {
        drawing.document->GetFormulaList()->Remove(symbol);
        GlobalFree(symbol->area.formula.formula);
        symbol->area.formula.formula = HGLOBAL{};
    }
};

TEST_F(SheetFormulas, ASelectedFormulaShowsItsNameAndValueAndTakesNoTyping) {
    DrawingObject* total = AddFormula("Total", 2.5);
    drawing.document->GetSelection()->Add(total);
    model->AddKorvaSelection(1, 1);
    kcsGroup* g = model->GetFormulaGroup(RecordOf(total));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 3);
    EXPECT_EQ(g->height, 2);
    EXPECT_EQ(Cell(1, 1), "Total");
    EXPECT_EQ(Cell(2, 1), "2.500000");
    EXPECT_EQ(Cell(1, 2), "<null>");
    kcsCell* name = model->GetCell(1, 1);
    EXPECT_EQ(name->flags, CELL_FORMULA_NAME | CELL_BORROWED);
    EXPECT_EQ(name->text, RecordOf(total)->name);  // borrowed: deleting the cell frees nothing
    delete name;
    EXPECT_EQ(Cell(1, 1), "Total");
    kcsCell* value = model->GetCell(2, 1);
    EXPECT_EQ(value->flags, 0);
    delete value;
    EXPECT_EQ(model->SetCellChar("Other", 1, 1), 0);
    EXPECT_EQ(model->FindFormula(2, 1), RecordOf(total));
    // A selection that starts in a formula block is refused and leaves none.
    Select(*model, 1, 1, 1, 1);
    EXPECT_EQ(model->GetCurrentSelection(), nullptr);
    // A huge value shows in a shorter form rather than past its 40 characters.
    RecordOf(total)->lastValue = 1e300;
    EXPECT_LE(Cell(2, 1).size(), 40u);
    // A formula shown already is not added twice.
    EXPECT_EQ(model->AddFormula(RecordOf(total), 5, 5), nullptr);
}

TEST_F(SheetFormulas, ADeletedFormulaLeavesNoBlockOnItsFreedRecord) {
    DrawingObject* total = AddFormula("Total", 1);
    kcsData& m = *model;
    m.AddFormulaNormalize(RecordOf(total), 1, 1);
    KcsSpreadSheet* sheet = KfsNewSheet(drawing.document);
    ASSERT_TRUE(sheet);
    sheet->GetModel().AddFormulaNormalize(RecordOf(total), 1, 1);
    // The record goes with its symbol, and the change names it only by name.
    Forget(total);
    EXPECT_EQ(Cell(1, 1), "<null>");  // never read through the freed record
    drawing.document->FormulaSymbolDeleted("Total");
    EXPECT_EQ(sheet->GetModel().Groups().size(), 0u);
    EXPECT_EQ(m.DeleteFormula(nullptr), 1);
    EXPECT_EQ(m.Groups().size(), 0u);
    // A table may not take a formula's name.
    DrawingObject* net = AddFormula("Net", 0);
    Show(parts, 1, 4);
    win16::testing::AnswerNextMessageBox(IDOK);
    EXPECT_EQ(m.SetCellChar("Net", 1, 4), 0);
    EXPECT_STREQ(parts->name, "Parts");
    Forget(net);
    KfsCloseSheets(drawing.document);
}

}  // namespace

namespace {

// The stream form: a block's five words as the reader takes them, a formula block with its
// formula's name after its code (found again by name once back with its document, dropped when
// no formula bears it), and foreign or broken content refused without harm.
TEST_F(SheetFormulas, TheStreamFormOfBlocksReadsBackAsItWasWritten) {
    DrawingObject* total = AddFormula("Total", 3);
    model->AddFormula(RecordOf(total), 4, 7);
    std::vector<BYTE> bytes;
    {
        KcgStream out;
        KcgObjectWriter writer(&out);
        ASSERT_TRUE(writer.WriteObj(model.get(), 1));
        const auto written = out.GetBytes();
        bytes.assign(written.begin(), written.end());
    }
    // origin row 7, origin column 4, width 3, height 2, code 2, little-endian, and the name.
    const BYTE words[] = {7, 0, 4, 0, 3, 0, 2, 0, 2, 0, 'T', 'o', 't', 'a', 'l', 0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(words), std::end(words)),
              bytes.end());
    {
        KcgStream in(bytes);
        KcgObjectReader reader(&in);
        KcgPersistent* read = reader.ReadObj(nullptr);
        ASSERT_TRUE(read && read->IsA(kcsData::GetType()));
        auto* back = static_cast<kcsData*>(read);
        EXPECT_EQ(back->GetRowSpacing(), 2);
        EXPECT_EQ(back->Groups().size(), 1u);
        back->Attach(Application(), nullptr);
        EXPECT_EQ(Take(back->GetCellChar(4, 7)), "Total");
        EXPECT_EQ(Take(back->GetCellChar(5, 7)), "3.000000");
        delete back;
    }
    {
        KcgStream in(bytes);
        KcgObjectReader reader(&in);
        auto* back = static_cast<kcsData*>(reader.ReadObj(nullptr));
        ASSERT_TRUE(back);
        SetFormulaName(total, "Renamed");
        back->Attach(Application(), nullptr);  // no formula bears the name any more
        EXPECT_EQ(back->Groups().size(), 0u);
        delete back;
    }
    // Every cut of the stream reads without harm.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        KcgStream in(std::span<const BYTE>(bytes.data(), size));
        KcgObjectReader reader(&in);
        delete reader.ReadObj(nullptr);
    }
    Forget(total);
}

}  // namespace

namespace {

TEST_F(SheetModel, PlaceNewObjectsGivesSymbolsOnlyToRecordsWithoutOne) {
    kcsGroup* g = Show(parts, 1, 1);
    // The table's template symbol, and a symbol for every record but Nut.
    DrawingObject* prototype = drawing.AddObject(KIND_RECORD_SYMBOL, RECT{0, 0, 40, 20});
    drawing.objects = ObjectList{};  // the template is not on the drawing
    parts->prototype = prototype;
    drawing.AddSymbol(Record(parts, "Bolt"), RECT{10, 10, 50, 30});
    drawing.AddSymbol(Record(parts, "Gear"), RECT{60, 10, 100, 30});
    EXPECT_EQ(drawing.objects.count, 2);
    EXPECT_EQ(DataMenuHandler(model.get(), 120, 1, 1), 1);
    EXPECT_TRUE(Record(parts, "Nut")->GetSymbol());
    EXPECT_EQ(drawing.objects.count, 3);
    EXPECT_EQ(g->GetTable()->ReturnObjectsToKorva(drawing.document), 0);  // all placed now
    EXPECT_EQ(drawing.objects.count, 3);
    // Clear and Insert Columns do nothing.
    EXPECT_EQ(DataMenuHandler(model.get(), 106, 1, 1), 0);
    EXPECT_EQ(DataMenuHandler(model.get(), 118, 1, 1), 0);
}

}  // namespace
