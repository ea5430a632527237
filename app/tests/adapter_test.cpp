/*
 * Checks the plain functions the program calls for lists, documents, the selection, the repainter
 * and the data commands. The first tests need no running program and work on local objects or
 * without a document. The others use a fixture that starts the program on a headless desktop, puts
 * the repainter on its document and paints until nothing is pending, so that an update region seen
 * later comes from the test itself. Drawing is judged in two ways: by comparing canvas pixels for
 * what is drawn at once, and by the pending update rectangle for what is only invalidated. Most
 * state is global (CurrentDocument, Wnd, App, RecordToModify), so the order of steps within a test
 * matters.
 */
#include "app/adapter.h"

#include <gtest/gtest.h>
#include <kstore/kstore.h>
#include <win16/testing.h>

#include <string>
#include <vector>

#include "app/datacmd.h"
#include "app/files.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/view.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace {

// Lists and the operations that need no running program.

TEST(AdapterLists, EveryOperationIsNullSafe) {
    // Queries given null answer with 0 or null, and the calls without a result only have to
    // return. A caller may therefore pass on a failed lookup without testing it first.
    EXPECT_EQ(ListLength(nullptr), 0u);
    EXPECT_EQ(ListCursorNew(nullptr), nullptr);
    ListCursorDelete(nullptr);
    EXPECT_EQ(ListElementAt(nullptr, nullptr), nullptr);
    ListEmpty(nullptr);
    EXPECT_EQ(ListCursorNext(nullptr), nullptr);
    EXPECT_EQ(ListCursorPrev(nullptr), nullptr);
    EXPECT_EQ(ListCursorHead(nullptr), nullptr);
    EXPECT_EQ(ListCursorTail(nullptr), nullptr);
    EXPECT_EQ(ListCursorValid(nullptr), 0);
    EXPECT_EQ(ListCopy(nullptr), nullptr);
    KcgObject object;
    ListAppend(nullptr, &object);
    ListRemove(nullptr, &object);

    EXPECT_EQ(GetFormulaList(nullptr), nullptr);
    EXPECT_EQ(GetDocumentNotifier(nullptr), nullptr);
    EXPECT_EQ(AddTableToDocument(nullptr, nullptr), 0);
    EXPECT_EQ(AddRecordToTable(nullptr, nullptr), 0);
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    // The list handed over is deleted even without a document (the sanitizers see a leak).
    EXPECT_EQ(NotifyRecordsAdded(nullptr, nullptr, ListNew()), 0);
    NotifyTableChanged(nullptr);
}

TEST(AdapterLists, CursorsMoveInPlaceAndCopiesShareTheElements) {
    KcgObject a, b, c;
    // The object a goes in twice, as first and fourth element, so that removal of a duplicate can
    // be told apart from removal of every match. The objects are locals, so a list must not delete
    // its elements.
    KcgList_KcgObjectP* list = ListNew();
    ASSERT_NE(list, nullptr);
    for (KcgObject* object : {&a, &b, &c, &a}) {
        ListAppend(list, object);
    }
    EXPECT_EQ(ListLength(list), 4u);

    KcgListCursor_KcgObjectP* cursor = ListCursorNew(list);
    ASSERT_NE(cursor, nullptr);
    // A new cursor stands on the first element. The moving functions change the cursor they are
    // given and return it: after ListCursorTail the cursor is on the fourth element, which is why
    // the ListCursorPrev that follows gives c and not a.
    EXPECT_EQ(ListElementAt(list, cursor), &a);
    EXPECT_EQ(ListCursorNext(cursor), cursor);
    EXPECT_EQ(ListElementAt(list, cursor), &b);
    EXPECT_EQ(ListElementAt(list, ListCursorTail(cursor)), &a);
    EXPECT_EQ(ListElementAt(list, ListCursorPrev(cursor)), &c);
    EXPECT_EQ(ListElementAt(list, ListCursorHead(cursor)), &a);
    // The cursor is on the head here, so one step back leaves the list. It is then not valid, and
    // ListElementAt answers null for it.
    ListCursorPrev(cursor);
    EXPECT_EQ(ListCursorValid(cursor), 0);
    EXPECT_EQ(ListElementAt(list, cursor), nullptr);
    ListCursorDelete(cursor);

    KcgList_KcgObjectP* copy = ListCopy(list);
    ASSERT_NE(copy, nullptr);
    // The list was a, b, c, a and becomes b, c, a: its first element is now b, while a is still
    // found at the tail.
    ListRemove(list, &a);  // only the first of the two
    EXPECT_EQ(ListLength(list), 3u);
    KcgListCursor_KcgObjectP first(*list);
    EXPECT_EQ(list->GetElement(first), &b);
    EXPECT_EQ(list->GetElement(first.GetTail()), &a);
    EXPECT_EQ(ListLength(copy), 4u) << "the copy is a list of its own";
    // Emptying the original must leave the copy alone: the copy still has its four elements, with
    // b second. Both lists are then deleted here, and the local objects stay alive.
    ListEmpty(list);
    EXPECT_EQ(ListLength(list), 0u);
    KcgListCursor_KcgObjectP inCopy(*copy);
    EXPECT_EQ(copy->GetElement(inCopy.GetNext()), &b);
    delete copy;
    delete list;
}

TEST(AdapterLists, NewAttributeValueByTypeLetter) {
    struct Case {
        char letter;
        const char* type;  // null: no attribute
    };
    // Only the five capital letters give an attribute. The lower case 'c' is among the refused
    // ones to show that case counts, and '\0' stands for a type that was never set.
    for (const Case& c :
         {Case{'C', CharAttribute::GetType()}, Case{'D', DateAttribute::GetType()},
          Case{'L', LogicalAttribute::GetType()}, Case{'N', NumberAttribute::GetType()},
          Case{'T', TimeAttribute::GetType()}, Case{'X', nullptr}, Case{'c', nullptr},
          Case{'\0', nullptr}}) {
        TableAttribute* attribute = NewAttributeValue(c.letter);
        if (!c.type) {
            EXPECT_EQ(attribute, nullptr) << c.letter;
            continue;
        }
        ASSERT_NE(attribute, nullptr) << c.letter;
        EXPECT_EQ(attribute->GetDynamicType(), c.type) << c.letter;
        EXPECT_TRUE(attribute->IsA(TableAttribute::GetType()));
        // Each attribute made in the loop is given back here, while the refused letters leave the
        // loop body earlier with nothing to release.
        ReleaseAttribute(attribute);
    }
}

TEST(AdapterLists, WithoutADocumentTheSelectionIsEmptyAndNothingHappens) {
    // The global is put back on the last line of the test. Everything between uses EXPECT and not
    // ASSERT, because a failed ASSERT returns from the test at once and would leave later tests
    // without their document.
    KceDocument* const running = CurrentDocument;
    CurrentDocument = nullptr;
    DrawingObject object;
    EXPECT_EQ(GetSelection(), nullptr);
    // There is no selection to hold the kind, so the set is dropped and the getter goes on
    // answering SELECTION_NONE. AddToSelection is dropped in the same way, and the count stays 0.
    SetSelectionKind(SELECTION_ONE);
    EXPECT_EQ(GetSelectionKind(), SELECTION_NONE);
    AddToSelection(&object);
    EXPECT_EQ(GetSelectionCount(), 0u);
    EXPECT_EQ(GetFirstSelected(), nullptr);
    EXPECT_EQ(IsObjectSelected(&object), 0);
    DeselectObject(&object);
    ClearSelection();
    ShowSelectionHandles();
    HideSelectionHandles();
    EXPECT_EQ(GetSelectionRect(), RECT{});
    EXPECT_EQ(ComputeSelectionRect(), RECT{});
    EXPECT_EQ(CopySelection(nullptr), nullptr);
    ToggleObjectPalette();
    CurrentDocument = running;
}

// The running program on the headless desktop, with the repainter on its document.
class AdapterTest : public app_test::ShellTest {
  protected:
    // The order matters: the repainter is hooked once Start has succeeded, since it needs the
    // current document, and Settle comes last so that the first PendingUpdate of a test finds
    // nothing left over from the start.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        HookRepainter(CurrentDocument);
        Settle();
    }
    void TearDown() override {
        // Unhooked before the base class tears down, in the reverse order of SetUp.
        HookRepainter(nullptr);
        ShellTest::TearDown();
    }

    HWND Canvas() const { return Wnd->canvasWindow; }
    // Paints what is pending, so that the canvas has no update region.
    void Settle() {
        // UpdateWindow paints the canvas at once when it has an update region; the messages still
        // queued are then run until none is left.
        UpdateWindow(Canvas());
        win16::testing::RunUntilIdle();
    }
    // The part of the canvas waiting to be painted, all zero when there is none. Asking does not
    // validate the region, so it stays pending, and adds up with later changes, until Settle
    // paints it.
    RECT PendingUpdate() const {
        RECT r{};
        GetUpdateRect(Canvas(), &r, FALSE);
        return r;
    }
    // The canvas pixels of the top-left part where the tests draw.
    std::vector<COLORREF> Picture() const {
        std::vector<COLORREF> pixels;
        // Row by row, 220 rows of 260 pixels, or 57200 values. A change outside this corner does
        // not show in a comparison, so what a test draws has to fall at least partly inside it.
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 260; ++x) {
                pixels.push_back(win16::testing::ClientPixel(Canvas(), x, y));
            }
        }
        return pixels;
    }
    // A logical rectangle in the canvas's pixels under the current view.
    RECT ToDevice(const RECT& logical) const {
        // The view is applied to a device context of the canvas itself, so that expected
        // rectangles follow the current view and no scale has to be written into the tests.
        HDC dc = GetDC(Canvas());
        ApplyViewToDC(dc, ViewIndex);
        POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
        LPtoDP(dc, corners, 2);
        ReleaseDC(Canvas(), dc);
        return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    // Puts a new top-level object into the window's object list, with its origin at the top left
    // corner of the rectangle. The tests do not delete what it returns.
    DrawingObject* Add(BYTE kind, const RECT& rect) {
        DrawingObject* object = ObjectListAppend(Wnd->objects, NewDrawingObject());
        object->kind = kind;
        object->rect = rect;
        object->originX = rect.left;
        object->originY = rect.top;
        return object;
    }
    // A record symbol drawn as a black frame, without its record.
    DrawingObject* AddRecordSymbol(const RECT& rect) {
        DrawingObject* symbol = Add(KIND_RECORD_SYMBOL, rect);
        DrawingObject* frame = NewDrawingObject();
        frame->kind = KIND_RECTANGLE;
        // Members are placed relative to their symbol, so the frame starts at 0, 0 and has only
        // the symbol's size: {200, 200, 700, 600} gives {0, 0, 500, 400}. The casts are needed
        // because a difference of two coordinates is an int, which may not be narrowed inside
        // braces.
        frame->rect = RECT{0, 0, static_cast<std::int16_t>(rect.right - rect.left),
                           static_cast<std::int16_t>(rect.bottom - rect.top)};
        frame->area.box.fillStyle = 0;
        // Both directions are set: the parent pointer leads from the frame up to the symbol, and
        // the member list from the symbol down to the frame.
        frame->parent = symbol;
        LinkObjectAtEnd(symbol->area.record.members, frame);
        return symbol;
    }
};

TEST_F(AdapterTest, TheDocumentOperationsReachTheCurrentDocument) {
    EXPECT_EQ(GetCurrentDocument(), CurrentDocument);
    EXPECT_EQ(GetFormulaList(CurrentDocument), CurrentDocument->GetFormulaList());
    EXPECT_EQ(GetDocumentNotifier(CurrentDocument), CurrentDocument->GetNotifier());

    KceTable* table = AllocateTable();
    ASSERT_NE(table, nullptr);
    KceCopyName(table->name, "Parts");
    EXPECT_EQ(AddTableToDocument(CurrentDocument, table), 1);
    EXPECT_EQ(App->firstTable, table);
    EXPECT_EQ(table->document, CurrentDocument);
    // The second call is refused with 0, so a table cannot be linked into the chain twice.
    EXPECT_EQ(AddTableToDocument(CurrentDocument, table), 0) << "in the chain already";

    KceObject* record = AllocateRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(AddRecordToTable(table, record), 1);
    EXPECT_EQ(table->firstRecord, record);
    EXPECT_EQ(table->recordCount, 1u);

    // CloneObject returns a more general type, hence the cast. The clone refers to the same table
    // as its record, but it is a separate object that the test has to delete.
    auto* clone = static_cast<KceObject*>(CloneObject(record));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, record);
    EXPECT_EQ(clone->table, table);
    delete clone;
}

TEST_F(AdapterTest, NotifyTableChangedSendsTheProgramsTableRecord) {
    KceTable* table = NewTable(CurrentDocument, "Parts");
    ASSERT_NE(table, nullptr);
    // Declared before the listener, which holds its address as context, so that it is destroyed
    // after it. The listener in turn is made after NewTable, so that only the one change sent by
    // NotifyTableChanged is counted.
    std::vector<KcgChangeIds> heard;
    ChangeListener listener(
        CurrentDocument->GetNotifier(),
        [](const KcgChangeIds& change, void* context, void*) {
            static_cast<std::vector<KcgChangeIds>*>(context)->push_back(change);
        },
        CHANGE_MASK_ALL, &heard);
    NotifyTableChanged(table);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].changeClass, CHANGE_TABLE);
    EXPECT_EQ(heard[0].operation, CHANGE_CHANGED);
    EXPECT_EQ(heard[0].detail, CHANGE_DETAIL_PROGRAM);
    EXPECT_EQ(heard[0].table, table);
    EXPECT_EQ(heard[0].record, nullptr);
}

TEST_F(AdapterTest, TheObjectPaletteItemSaysWhatChoosingItDoes) {
    auto itemText = [] {
        char text[81] = {};
        // Looked up by command id, so the position of the item in the menus does not matter. The
        // text is read anew on each call because toggling the palette rewrites it.
        GetMenuString(GetMenu(Wnd->frameWindow), IDM_SHOW_OBJECT_PALETTE, text, sizeof text,
                      MF_BYCOMMAND);
        return std::string(text);
    };
    // The test toggles from a known state: palette hidden, and an item that offers to show it.
    ASSERT_FALSE(CurrentDocument->IsObjectPaletteShown());
    ASSERT_EQ(itemText(), "Show &ObjectPalette");

    ToggleObjectPalette();
    EXPECT_TRUE(CurrentDocument->IsObjectPaletteShown());
    EXPECT_EQ(itemText(), "Hide &ObjectPalette");
    ToggleObjectPalette();
    EXPECT_FALSE(CurrentDocument->IsObjectPaletteShown());
    EXPECT_EQ(itemText(), "Show &ObjectPalette");

    // The menu command toggles it and gives the focus back to the canvas.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_OBJECT_PALETTE, 0);
    EXPECT_TRUE(CurrentDocument->IsObjectPaletteShown());
    EXPECT_EQ(itemText(), "Hide &ObjectPalette");
    EXPECT_EQ(GetFocus(), Canvas());
    HideObjectPalette();
    EXPECT_FALSE(CurrentDocument->IsObjectPaletteShown());
    EXPECT_EQ(itemText(), "Show &ObjectPalette");
}

TEST_F(AdapterTest, SelectionOperationsAndDeselectingAnUnselectedObject) {
    DrawingObject* a = Add(KIND_RECTANGLE, {100, 100, 200, 200});
    DrawingObject* b = Add(KIND_LINE, {300, 300, 400, 400});
    DrawingObject* c = Add(KIND_ELLIPSE, {500, 500, 600, 600});
    // The kind follows the number of objects as they are added: SELECTION_ONE after the first,
    // SELECTION_SEVERAL after the second.
    AddToSelection(a);
    EXPECT_EQ(GetSelectionKind(), SELECTION_ONE);
    AddToSelection(b);
    EXPECT_EQ(GetSelectionKind(), SELECTION_SEVERAL);
    EXPECT_EQ(GetSelectionCount(), 2u);
    EXPECT_EQ(GetFirstSelected(), a);
    EXPECT_TRUE(IsObjectSelected(b));
    EXPECT_FALSE(IsObjectSelected(c));
    KcgListCursor_KcgObjectP cursor(*GetSelection());
    EXPECT_EQ(SelectionElementAt(cursor.GetNext()), b);
    EXPECT_EQ(SelectionElementAt(cursor.GetNext().GetNext()), nullptr);

    // c was never added, so count, first object and kind all have to stay as they were.
    DeselectObject(c);
    EXPECT_EQ(GetSelectionCount(), 2u);
    EXPECT_EQ(GetFirstSelected(), a);
    EXPECT_EQ(GetSelectionKind(), SELECTION_SEVERAL);
    DeselectObject(a);
    EXPECT_EQ(GetSelectionCount(), 1u);
    EXPECT_EQ(GetFirstSelected(), b);

    SetSelectionKind(SELECTION_ONE);
    EXPECT_EQ(GetSelectionKind(), SELECTION_ONE);
    // Only b is left, so the rectangle starts at its left edge, 300. The computed rectangle is
    // returned and also stored in the selection, which is where GetSelectionRect finds it.
    const RECT computed = ComputeSelectionRect();
    EXPECT_EQ(computed, GetSelection()->rect);
    EXPECT_EQ(GetSelectionRect(), computed);
    EXPECT_EQ(computed.left, 300);
}

TEST_F(AdapterTest, ClearingAnEmptySelectionOnlySetsTheKind) {
    SelectionList& selection = *GetSelection();
    // SELECTION_TABLE is a kind that holds with no object selected. The odd rectangle is a marker:
    // it has to survive, which shows that clearing an empty selection resets the kind and leaves
    // the rest.
    selection.kind = SELECTION_TABLE;
    selection.rect = RECT{10, 20, 30, 40};
    const std::vector<COLORREF> before = Picture();
    ClearSelection();
    EXPECT_EQ(selection.kind, SELECTION_NONE);
    EXPECT_EQ(selection.rect, (RECT{10, 20, 30, 40}));
    EXPECT_EQ(selection.handlesShown, 0);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(PendingUpdate(), RECT{});
}

TEST_F(AdapterTest, HandlesAreDrawnOnceAndErasedOnlyWhenShown) {
    AddToSelection(Add(KIND_RECTANGLE, {300, 300, 900, 700}));
    ComputeSelectionRect();
    // The reference picture without handles. Each later step has to match either this one or the
    // one with handles, pixel for pixel, so a handle drawn twice or erased halfway shows up.
    const std::vector<COLORREF> clean = Picture();

    HideSelectionHandles();  // not shown: nothing is drawn
    EXPECT_EQ(Picture(), clean);
    ShowSelectionHandles();
    EXPECT_EQ(GetSelection()->handlesShown, 1);
    const std::vector<COLORREF> shown = Picture();
    EXPECT_NE(shown, clean);
    ShowSelectionHandles();  // shown already: drawing again would erase them
    EXPECT_EQ(Picture(), shown);
    HideSelectionHandles();
    EXPECT_EQ(GetSelection()->handlesShown, 0);
    EXPECT_EQ(Picture(), clean);
    HideSelectionHandles();
    EXPECT_EQ(Picture(), clean);

    // Clearing a selection whose handles are shown erases them, then empties it.
    ShowSelectionHandles();
    ClearSelection();
    EXPECT_EQ(Picture(), clean);
    EXPECT_EQ(GetSelectionCount(), 0u);
    EXPECT_EQ(GetSelectionKind(), SELECTION_NONE);
    EXPECT_EQ(GetSelection()->handlesShown, 0);
}

TEST_F(AdapterTest, ACopyOfTheSelectionIsIndependent) {
    DrawingObject* a = Add(KIND_RECTANGLE, {100, 100, 200, 200});
    DrawingObject* b = Add(KIND_RECTANGLE, {300, 300, 400, 400});
    AddToSelection(a);
    AddToSelection(b);
    ComputeSelectionRect();
    ShowSelectionHandles();
    // Taken while the handles are shown, so that the flag is copied along with kind, rectangle and
    // elements. The elements themselves are shared: the first one of the copy is the same object
    // a.
    SelectionList* copy = CopySelection(GetSelection());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLength(), 2u);
    EXPECT_EQ(copy->GetFirst(), a);
    EXPECT_EQ(copy->rect, GetSelectionRect());
    EXPECT_EQ(copy->handlesShown, 1);
    EXPECT_EQ(copy->kind, SELECTION_SEVERAL);

    ClearSelection();
    EXPECT_EQ(copy->GetLength(), 2u);
    EXPECT_EQ(copy->kind, SELECTION_SEVERAL);
    // Still the union of {100, 100, 200, 200} and {300, 300, 400, 400}, although the selection it
    // was copied from has been cleared.
    EXPECT_EQ(copy->rect, (RECT{100, 100, 400, 400}));
    DrawingObject* c = Add(KIND_RECTANGLE, {500, 500, 600, 600});
    copy->Add(c);
    EXPECT_EQ(GetSelectionCount(), 0u);
    EXPECT_FALSE(IsObjectSelected(c));
    delete copy;
}

TEST_F(AdapterTest, TheRepainterRepaintsOnlyRecordsWithSymbols) {
    KceTable* table = NewTable(CurrentDocument, "Parts");
    ASSERT_NE(table, nullptr);
    DrawingObject* symbol = AddRecordSymbol({200, 200, 700, 600});
    symbol->area.record.valueArea = RECT{0, 400, 700, 520};  // a value line below the frame
    KceObject* record = CreateRecord(table, nullptr, RECORD_SHOWN, "", symbol, true);
    ASSERT_NE(record, nullptr);
    KceObject* loose = CreateRecord(table, nullptr, RECORD_SHOWN, "Loose", nullptr, true);
    ASSERT_NE(loose, nullptr);
    // Setting up the records may have left something to paint. It is painted now, so that the
    // checks below see only the changes they cause.
    Settle();

    // No symbol: nothing to repaint. Other classes of change: ignored.
    CurrentDocument->ObjectValuesChanged(table, loose);
    EXPECT_EQ(PendingUpdate(), RECT{});
    NotifyTableChanged(table);
    CurrentDocument->FormulaSymbolChanged("Total");
    EXPECT_EQ(PendingUpdate(), RECT{});

    // Its values changed: the symbol's full bounds, value line included, are repainted.
    CurrentDocument->ObjectValuesChanged(table, record);
    // The value area is relative to the symbol: {0, 400, 700, 520} moved by 200, 200 is {200, 600,
    // 900, 720}. Joined with the frame {200, 200, 700, 600} this makes {200, 200, 900, 720}. The
    // extra pixel on each side is added after conversion, in device units.
    RECT expected = ToDevice(RECT{200, 200, 900, 720});
    InflateRect(&expected, 1, 1);
    EXPECT_EQ(PendingUpdate(), expected);

    // A value stored by the table layer reaches the repainter through the engine.
    ASSERT_NE(AddAttribute(HWND{}, table, "Size", 'N', 'C', "", 6, 0), nullptr);
    Settle();
    ASSERT_EQ(PendingUpdate(), RECT{});
    // The value is six characters, padded on the left to the width the attribute was given.
    // Nothing is notified by hand here: storing the value alone has to bring about the same
    // repaint as before.
    EXPECT_EQ(StoreFieldValue(record, "    12", 0, 6), 0);
    EXPECT_EQ(PendingUpdate(), expected);
}

TEST_F(AdapterTest, ANewRecordsSymbolIsDrawnAtOnce) {
    KceTable* table = NewTable(CurrentDocument, "Parts");
    ASSERT_NE(table, nullptr);
    DrawingObject* symbol = AddRecordSymbol({200, 200, 700, 600});
    const std::vector<COLORREF> before = Picture();
    ASSERT_NE(CreateRecord(table, nullptr, RECORD_SHOWN, "", symbol, true), nullptr);
    EXPECT_EQ(PendingUpdate(), RECT{}) << "drawn, not invalidated";
    const RECT frame = ToDevice(RECT{200, 200, 700, 600});
    EXPECT_NE(Picture(), before);
    // Half way down the left edge, a point that belongs to the frame's black outline. It shows
    // that the symbol itself was drawn, and not just that some pixel changed.
    EXPECT_EQ(win16::testing::ClientPixel(Canvas(), frame.left, (frame.top + frame.bottom) / 2),
              RGB(0, 0, 0));

    // A record without a symbol paints nothing.
    const std::vector<COLORREF> drawn = Picture();
    ASSERT_NE(CreateRecord(table, nullptr, RECORD_SHOWN, "Loose", nullptr, true), nullptr);
    EXPECT_EQ(Picture(), drawn);
    EXPECT_EQ(PendingUpdate(), RECT{});
}

TEST_F(AdapterTest, HookingANewDocumentMovesTheRepainter) {
    KceTable* table = NewTable(CurrentDocument, "Parts");
    ASSERT_NE(table, nullptr);
    DrawingObject* symbol = AddRecordSymbol({200, 200, 700, 600});
    KceObject* record = CreateRecord(table, nullptr, RECORD_SHOWN, "", symbol, true);
    ASSERT_NE(record, nullptr);
    Settle();
    // Null only takes the repainter away. The same change that invalidates the symbol elsewhere
    // then goes unheard.
    HookRepainter(nullptr);
    CurrentDocument->ObjectValuesChanged(table, record);
    EXPECT_EQ(PendingUpdate(), RECT{}) << "no repainter";
    HookRepainter(CurrentDocument);
    HookRepainter(CurrentDocument);  // the one before ends with it
    CurrentDocument->ObjectValuesChanged(table, record);
    EXPECT_NE(PendingUpdate(), RECT{});
}

// The data commands.

TEST_F(AdapterTest, CheckTableDataReportsWhatStandsInTheWay) {
    // The obstacles are removed one at a time, and the message number moves on with each: 17
    // without a table, 18 once there is a table without records, 19 once it has a record but no
    // attribute, and none when an attribute exists.
    messages.Answer();
    EXPECT_EQ(CheckTableData(Wnd->frameWindow, true), 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{17});
    messages.Clear();

    KceTable* table = NewTable(CurrentDocument, "Parts");
    ASSERT_NE(table, nullptr);
    App->currentTable = table;
    messages.Answer();
    EXPECT_EQ(CheckTableData(Wnd->frameWindow, true), 0);
    EXPECT_EQ(CheckTableData(Wnd->frameWindow, false), 0) << "silently";
    EXPECT_EQ(messages.Numbers(), std::vector<int>{18});
    messages.Clear();

    KceObject* empty = CreateRecord(table, nullptr, RECORD_SHOWN, "Empty", nullptr, true);
    ASSERT_NE(empty, nullptr);
    messages.Answer();
    EXPECT_EQ(CheckTableData(Wnd->frameWindow, true), 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{19});
    messages.Clear();

    ASSERT_NE(AddAttribute(HWND{}, table, "Size", 'N', 'C', "", 6, 0), nullptr);
    // Table mode: the first record is the one to modify.
    RecordToModify = nullptr;
    GetSelection()->kind = SELECTION_TABLE;
    EXPECT_EQ(CheckTableData(Wnd->frameWindow, true), 1);
    EXPECT_EQ(RecordToModify, empty);
    EXPECT_TRUE(messages.Shown().empty());

    // A selected data symbol: its record, and its table becomes the current table.
    KceTable* other = NewTable(CurrentDocument, "Rooms");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(AddAttribute(HWND{}, other, "Area", 'N', 'C', "", 6, 0), nullptr);
    DrawingObject* symbol = AddRecordSymbol({200, 200, 700, 600});
    KceObject* room = CreateRecord(other, nullptr, RECORD_SHOWN, "", symbol, true);
    ASSERT_NE(room, nullptr);
    // Leaves table mode, whose kind was set directly above. Adding a record symbol to the now
    // empty selection then gives SELECTION_RECORD instead of SELECTION_ONE.
    ClearSelection();
    AddToSelection(symbol);
    ASSERT_EQ(GetSelectionKind(), SELECTION_RECORD);
    EXPECT_EQ(CheckTableData(Wnd->frameWindow, true), 1);
    EXPECT_EQ(RecordToModify, room);
    EXPECT_EQ(App->currentTable, other);
}

TEST_F(AdapterTest, ModifyObjectChecksTheTableFirst) {
    // In table mode with no table made yet, the command stops at the first obstacle, message 17.
    GetSelection()->kind = SELECTION_TABLE;
    messages.Answer();
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MODIFY_OBJECT, 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{17});
    messages.Clear();
    // Other kinds do not check: they open the Create Object dialog instead.
    ClearSelection();
    std::string caption;
    // Set before the command is sent, because the dialog is opened and closed again within
    // SendMessage. The handler notes the caption and presses Escape, without which the dialog
    // would go on waiting.
    win16::testing::OnNextDialog([&caption](HWND dialog) {
        char text[64] = {};
        GetWindowText(dialog, text, sizeof text);
        caption = text;
        win16::testing::PressEscape();
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_MODIFY_OBJECT, 0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(caption, "Korva - Create Object");

    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_ATTACH_AREA, 0);
    EXPECT_EQ(Wnd->gesture.areaMode, 1);
}

TEST_F(AdapterTest, SelectingAttachedObjectsTakesTheirOutermostGroups) {
    // The record symbol nested lies in inner, which lies in group, and only group is in the
    // window's list. Selecting nested must therefore climb two parents, while lone has none and is
    // taken itself.
    DrawingObject* lone = Add(KIND_RECORD_SYMBOL, {100, 100, 200, 200});
    DrawingObject* group = Add(KIND_GROUP, {300, 300, 900, 700});
    DrawingObject* inner = NewDrawingObject();
    inner->kind = KIND_GROUP;
    inner->parent = group;
    LinkObjectAtEnd(group->area.group.members, inner);
    DrawingObject* nested = NewDrawingObject();
    nested->kind = KIND_RECORD_SYMBOL;
    nested->parent = inner;
    LinkObjectAtEnd(inner->area.group.members, nested);
    DrawingObject* other = Add(KIND_RECTANGLE, {50, 50, 60, 60});
    AddToSelection(other);

    // The null entry and the second nested add nothing, so four entries select two objects. The
    // order is that of the array: group comes first through nested, although lone was created
    // earlier.
    DrawingObject* const attached[] = {nested, lone, nullptr, nested};
    SelectAttachedObjects(attached);
    ASSERT_EQ(GetSelectionCount(), 2u);
    EXPECT_EQ(GetFirstSelected(), group);
    EXPECT_TRUE(IsObjectSelected(lone));
    EXPECT_FALSE(IsObjectSelected(other));
    // The union of lone {100, 100, 200, 200} and group {300, 300, 900, 700}. The rectangle
    // selected before, at 50, 50, no longer counts.
    EXPECT_EQ(GetSelectionRect(), (RECT{100, 100, 900, 700}));
    EXPECT_EQ(GetSelection()->handlesShown, 1);
    ClearSelection();
}

}  // namespace
