/*
 * Drives the Replace Icon popup through window messages and checks which placed symbols end up
 * with the new graphic. The fixture builds a table with a 200 x 100 rectangle as its symbol
 * template and places two duplicates, so a change to the whole template can be told from a change
 * to one symbol. Each test selects a source object, opens the popup, then changes or clears the
 * selection before pressing a button. That order matters: the source is the selection at opening,
 * the target the selection at the press. RunUntilIdle after each command lets pending messages
 * finish before the state is read.
 */
#include <gtest/gtest.h>
#include <kstore/dib.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/objects.h"
#include "app/replace.h"
#include "app/tests/shell_fixture.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "resources/korva_ids.h"

namespace {

class ReplaceTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        table = NewTable(CurrentDocument, "Valves");
        ASSERT_TRUE(table);
        App->currentTable = table;
        DrawingObject& box = Add(KIND_RECTANGLE, {0, 0, 200, 100});
        Select(&box);
        templ = CreateTableSymbol(table);
        ASSERT_TRUE(templ);
        for (int i = 0; i < 2; ++i) {
            DrawingObject* symbol = DuplicateObject(*templ, false);
            // The two symbols stand side by side: i = 0 gives x from 500 to 700 and i = 1 gives
            // 900 to 1100, both 500 to 600 in y. The casts are needed because the sums are ints
            // and braces do not allow narrowing.
            const std::int16_t x = static_cast<std::int16_t>(500 + 400 * i);
            ASSERT_TRUE(
                PlaceTableSymbol(table, {x, 500, static_cast<std::int16_t>(x + 200), 600}, symbol));
            symbols[i] = symbol;
        }
    }
    DrawingObject& Add(BYTE kind, RECT r) {
        DrawingObject* o = ObjectListAppend(Wnd->objects, NewDrawingObject());
        o->kind = kind;
        o->rect = r;
        o->originX = r.left;
        o->originY = r.top;
        o->penWidth = 1;
        return *o;
    }
    void Select(DrawingObject* o) {
        SelectionList* s = CurrentDocument->GetSelection();
        // Clearing first makes the object the sole selection, and the rectangle is computed last
        // so that it reflects the new content.
        s->Clear();
        s->Add(o);
        s->ComputeRect();
    }
    // Opens Replace Icon on `source` selected, then selects `target` and presses the button.
    void ReplaceWith(DrawingObject& source, int button) {
        Select(&source);
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REPLACE_ICON, 0);
        win16::testing::RunUntilIdle();
        ASSERT_TRUE(ReplaceObjectWindow());
        EXPECT_EQ(windowFlags & WINDOW_REPLACE_OBJECT, WINDOW_REPLACE_OBJECT);
        SendMessage(ReplaceObjectWindow(), WM_COMMAND, button, 0);
        win16::testing::RunUntilIdle();
    }
    KceTable* table = nullptr;
    DrawingObject* templ = nullptr;
    DrawingObject* symbols[2] = {};
};

TEST_F(ReplaceTest, TableModeReplacesTheIconAndEverySymbolOfTheTemplate) {
    DrawingObject& ellipse = Add(KIND_ELLIPSE, {0, 0, 400, 400});
    ellipse.area.box.fillStyle = 64;
    ellipse.area.box.fillColor = RGB(0, 0, 255);
    Select(&ellipse);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REPLACE_ICON, 0);
    win16::testing::RunUntilIdle();
    CurrentDocument->SelectTable(table);
    // The handler has to be in place before the button press below, since that press raises the
    // dialog the handler answers.
    win16::testing::OnNextDialog([](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_REPLACE_TABLE_ICON);
        win16::testing::ClickControl(dialog, IDC_REPLACE_SYMBOL);
        win16::testing::ClickControl(dialog, IDOK);
    });
    SendMessage(ReplaceObjectWindow(), WM_COMMAND, REPLACE_BUTTON, 0);
    win16::testing::RunUntilIdle();
    ASSERT_TRUE(table->icon);
    DibInfo info;
    ASSERT_TRUE(DibGetInfo(table->icon, &info));
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.bitCount, 24);
    ASSERT_TRUE(table->prototype);
    EXPECT_EQ(table->prototype->kind, KIND_RECORD_SYMBOL);
    // The record symbol is a container, so the drawn shape is its first member and not the symbol
    // itself.
    const DrawingObject* graphic = table->prototype->area.record.members.first;
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->kind, KIND_ELLIPSE);
    for (DrawingObject* symbol : symbols) {
        EXPECT_EQ(symbol->area.record.members.first, graphic) << "they share the new graphic";
        // 400 x 400 centred where the 200 x 100 was.
        EXPECT_EQ(symbol->rect.right - symbol->rect.left, 400);
        // The symbol was placed from 500 to 600 in y, so its middle stays at 550 although its
        // height changes.
        EXPECT_EQ((symbol->rect.top + symbol->rect.bottom) / 2, 550);
    }
    EXPECT_TRUE(ReplaceObjectWindow()) << "Replace leaves the popup open";
    SendMessage(ReplaceObjectWindow(), WM_COMMAND, IDCANCEL, 0);
    win16::testing::RunUntilIdle();
    EXPECT_FALSE(ReplaceObjectWindow());
    EXPECT_EQ(windowFlags & WINDOW_REPLACE_OBJECT, 0);
}

TEST_F(ReplaceTest, OneSymbolGetsItsOwnGraphicAndKeepsItsIdText) {
    ASSERT_TRUE(SetObjectIdText(*symbols[0], "V-101"));
    DrawingObject& ellipse = Add(KIND_ELLIPSE, {0, 0, 100, 60});
    Select(&ellipse);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REPLACE_ICON, 0);
    win16::testing::RunUntilIdle();
    Select(symbols[0]);
    ASSERT_EQ(GetSelectionKind(), SELECTION_RECORD);
    SendMessage(ReplaceObjectWindow(), WM_COMMAND, IDOK, 0);
    win16::testing::RunUntilIdle();
    EXPECT_FALSE(ReplaceObjectWindow()) << "Ok closes the popup";
    const DrawingObject* own = symbols[0]->area.record.members.first;
    ASSERT_TRUE(own);
    EXPECT_EQ(own->kind, KIND_ELLIPSE);
    // A graphic owned by one symbol points back to it, which tells it from the graphic the
    // template shares.
    EXPECT_EQ(own->parent, symbols[0]);
    EXPECT_EQ(GetObjectIdText(*symbols[0]), "V-101");
    EXPECT_EQ(symbols[1]->area.record.members.first, templ->area.record.members.first)
        << "the other symbol and the template keep the old graphic";
    EXPECT_EQ(templ->area.record.members.first->kind, KIND_RECTANGLE);
}

TEST_F(ReplaceTest, ASingleLineOrNothingSelectedReplacesNothing) {
    DrawingObject& line = Add(KIND_LINE, {0, 0, 100, 100});
    Select(&line);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REPLACE_ICON, 0);
    win16::testing::RunUntilIdle();
    CurrentDocument->GetSelection()->Clear();
    SendMessage(ReplaceObjectWindow(), WM_COMMAND, IDOK, 0);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(symbols[0]->area.record.members.first, templ->area.record.members.first);
    // The placed width was 700 - 500 = 200, so the size is untouched as well as the graphic.
    EXPECT_EQ(symbols[0]->rect.right - symbols[0]->rect.left, 200);
}

}  // namespace
