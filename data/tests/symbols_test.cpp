// Record symbols and the data engine: the notices an edit of the drawing sends for the symbols
// it touched, and where a symbol's value texts stand.
#include <gtest/gtest.h>

#include <cstring>

#include "app/canvas.h"
#include "app/memory.h"
#include "data/symbols.h"
#include "data/tests/program_fixture.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/values.h"

namespace data_test {
namespace {

struct Heard {
    WORD changeClass;
    WORD operation;
    RECT previous;
    KceObject* record;
    std::string formula;
};

void Note(const KcgChangeIds& change, void* context, void*) {
    static_cast<std::vector<Heard>*>(context)->push_back({change.changeClass, change.operation,
                                                          change.previousRect, change.record,
                                                          change.formulaName});
}

class SymbolsTest : public ProgramTest {
  protected:
    DrawingObject* RecordSymbol(KceTable* table, const RECT& rect) {
        DrawingObject* box = AddRectangle(rect);
        Select({box});
        ObjectList members{};
        CollectSelection(members, true);
        // A new record symbol stands at (0, 0), as a table's template does: put it where the box
        // was.
        DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
        OffsetObject(*symbol, rect.left, rect.top);
        CreateRecord(table, nullptr, RECORD_SHOWN, {}, symbol, true);
        return symbol;
    }
    DrawingObject* FormulaSymbol(const char* name, const RECT& rect) {
        DrawingObject* symbol = AddRectangle(rect);
        symbol->kind = KIND_FORMULA_SYMBOL;
        symbol->area.formula = FormulaSymbolArea{};
        symbol->area.formula.formula = GlobalAlloc(GHND, 109);
        std::strcpy(static_cast<char*>(GlobalLock(symbol->area.formula.formula)), name);
        GlobalUnlock(symbol->area.formula.formula);
        UnlinkObject(Wnd->objects, symbol);
        return symbol;
    }
};

// A group of two record symbols and a formula symbol: moving it tells the engine each record
// symbol's rectangle from before the move, in tree order; deleting it, each record and the
// formula.
TEST_F(SymbolsTest, AGroupOfSymbolsSendsOneNoticePerSymbol) {
    KceTable* table = MakeTable("Pumps");
    DrawingObject* first = RecordSymbol(table, {100, 100, 150, 140});
    DrawingObject* second = RecordSymbol(table, {200, 100, 260, 150});
    DrawingObject* formula = FormulaSymbol("Total", {300, 100, 340, 130});
    ObjectList list{};
    LinkObjectAtEnd(list, first);
    LinkObjectAtEnd(list, second);
    LinkObjectAtEnd(list, formula);
    DrawingObject* group = MakeGroupObject(KIND_GROUP, list);
    ObjectListAppend(Wnd->objects, group);

    std::vector<Heard> heard;
    ChangeListener listener(CurrentDocument->GetNotifier(), Note, CHANGE_MASK_ALL, &heard);
    MoveObjectBy(*group, 30, 10);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].record, first->area.record.record);
    EXPECT_EQ(heard[0].previous, (RECT{100, 100, 150, 140}));
    EXPECT_EQ(heard[1].record, second->area.record.record);
    EXPECT_EQ(heard[1].previous, (RECT{200, 100, 260, 150}));
    RECT now;
    RotatedObjectBounds(*second, now);
    EXPECT_EQ(now, (RECT{230, 110, 290, 160}));

    heard.clear();
    std::size_t index = 0;
    SyncSymbolRecords(*group, SYMBOL_DELETED, {}, index);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].changeClass, CHANGE_RECORD);
    EXPECT_EQ(heard[0].operation, CHANGE_DELETED);
    EXPECT_EQ(heard[1].record, second->area.record.record);
    EXPECT_EQ(heard[2].changeClass, CHANGE_FORMULA);
    EXPECT_EQ(heard[2].operation, CHANGE_DELETED);
    EXPECT_EQ(heard[2].formula, "Total");
    EXPECT_TRUE(ContainsSymbolKind(group, false, true, false));
    EXPECT_FALSE(ContainsSymbolKind(group, false, false, true));
}

// Top of a symbol turned a quarter lies to its right, its text running down (the extent turns
// with it); turned half round, below it.
TEST_F(SymbolsTest, ValueTextsFollowTheSymbolsRotation) {
    KceTable* table = MakeTable("Pumps");
    DrawingObject* symbol = RecordSymbol(table, {100, 100, 200, 150});
    const CanvasDC dc(0);
    const DWORD extent = TextExtent(dc, "Value", 5);
    const int w = LOWORD(extent), h = HIWORD(extent);
    struct Case {
        int angle;
        int position;
        RECT expected;
    };
    const int cx = (300 - w) / 2, cy = (250 - h) / 2;
    const int tx = (300 - h) / 2, ty = (250 - w) / 2;  // the centre of a turned text
    auto box = [](int l, int t, int r, int b) {
        return RECT{std::int16_t(l), std::int16_t(t), std::int16_t(r), std::int16_t(b)};
    };
    for (const Case& c :
         {Case{0, 0, box(cx, 100 - h, cx + w, 100)}, Case{0, 3, box(200, cy, 200 + w, cy + h)},
          Case{90, 0, box(200, ty, 200 + h, ty + w)}, Case{180, 0, box(cx, 150, cx + w, 150 + h)},
          Case{270, 2, box(tx, 150, tx + h, 150 + w)}, Case{0, 4, box(cx, cy, cx + w, cy + h)}}) {
        symbol->angle = std::int16_t(c.angle);
        EXPECT_EQ(ValueTextRect(dc, *symbol, "Value", c.position), c.expected)
            << c.angle << " degrees, position " << c.position;
    }
    symbol->angle = 0;
    SymbolData data;
    EXPECT_EQ(GetSymbolData(*symbol, data), 0);
    EXPECT_EQ(data.display, table->displayRecord);
    symbol->area.record.record->state = RECORD_HIDDEN;
    EXPECT_EQ(GetSymbolData(*symbol, data), 1) << "a hidden record shows nothing";
    std::string text;
    GetSymbolPseudoColumn(*symbol, -1, text);
    EXPECT_EQ(text, "Pumps0");
}

}  // namespace
}  // namespace data_test
