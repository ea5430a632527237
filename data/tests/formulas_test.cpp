// Formula symbols: defining, modifying and renaming them through their dialogs, their values
// against the engine's for the same texts, search by condition, attachment, recalculation with
// Auto Calc on and off, saving and opening, and copies.
#include <gtest/gtest.h>

#include <kbase/objectstream.h>
#include <kcalc/formula.h>
#include <kgrid/sheet.h>
#include <kview/controls.h>

#include <cstring>
#include <memory>

#include "app/canvas.h"
#include "app/datacmd.h"
#include "app/files.h"
#include "app/frame.h"
#include "data/attach.h"
#include "data/conditions.h"
#include "data/formuladefine.h"
#include "data/formulamore.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/formulasearch.h"
#include "data/tests/formula_fixture.h"
#include "data/toolkitclasses.h"
#include "draw/duplicate.h"
#include "draw/fonts.h"
#include "draw/groups.h"
#include "draw/preferences.h"

namespace data_test {
namespace {

// Three prices of 2.5, 4.0 and 10.5 add up to 17.0 over three records, so the value is 17 / 3 =
// 5.666..., which no text with a fixed number of decimals holds exactly. That lets the checks
// below tell a stored number from a displayed one.
TEST_F(FormulaTest, DefineFormulaMakesANamedSymbolWhoseValueIsTheEngines) {
    Placed(parts, "bolt    2.5", 0);
    Placed(parts, "nut     4.0", 50);
    Placed(parts, "gear   10.5", 100);
    Select({AddRectangle({200, 200, 260, 240})});
    DrawingObject* symbol = DefineWith(nullptr, [](HWND dialog) {
        TypeInto(dialog, IDC_DEFINE_FORMULA_TEXT, "SUM(Parts.Price) / COUNT(Parts.Price)");
        ClickControl(dialog, IDOK);
    });
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->kind, KIND_FORMULA_SYMBOL);
    EXPECT_EQ(FormulaNameOf(symbol), "Formula1") << "the name offered";
    // The rectangle was the selection on entry; defining leaves the new symbol selected in its
    // place, and the selection kind follows.
    EXPECT_EQ(GetFirstSelected(), symbol);
    EXPECT_EQ(GetSelectionKind(), SELECTION_FORMULA);
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 1u);
    // The record is read through a FormulaLock. A named one like this lives to the end of its
    // block; a temporary one, as in FormulaLock(x)->field, ends with the statement.
    FormulaLock record(symbol);
    EXPECT_EQ(BlockText(record->formulaText), "SUM(Parts.Price) / COUNT(Parts.Price)");
    EXPECT_EQ(record->scope, SCOPE_ALL);
    // The value stored is the number computed, not the text shown with its decimals.
    EXPECT_DOUBLE_EQ(record->lastValue, EngineValue("SUM(Parts.Price) / COUNT(Parts.Price)"));
    EXPECT_DOUBLE_EQ(record->lastValue, 17.0 / 3.0);
    EXPECT_TRUE(record->compiledFormula) << "OK keeps the pair it compiled";
}

TEST_F(FormulaTest, TheNameDialogRefusesBadAndTakenNames) {
    // This formula has to exist before the loop, so that "total" has something to clash with.
    Formula("Total", "1");
    struct Case {
        const char* name;
        bool accepted;
        const char* expected;
    } cases[] = {
        {"Parts", false, ""},    // a table's name
        {"total", false, ""},    // a formula's, without regard to case
        {"9lives", false, ""},   // not a name
        {"", true, "Formula1"},  // empty: the first free name
        {"Net_Sum", true, "Net_Sum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        // A refused name brings up message 15, so its answer is queued beforehand; accepted names
        // queue none and must bring up none.
        if (!c.accepted) {
            messages.Answer();
        }
        Select({AddRectangle({10, 10, 20, 20})});
        // The handler runs inside DefineFormula() below, while this turn of the loop is still
        // active, so capturing the case by reference holds.
        OnNextDialog([&c](HWND dialog) {
            TypeInto(dialog, IDC_FORMULA_NAME, c.name);
            ClickControl(dialog, IDOK);
            if (!c.accepted) {
                // The OK and its message have to be worked off first; only then can Cancel show
                // that the dialog was still there to be closed.
                win16::testing::RunUntilIdle();
                ClickControl(dialog, IDC_FORMULA_CANCEL);  // still open: leave it
            }
        });
        // An accepted name leads on to a second dialog, the definition itself, which takes the
        // next handler in turn. A refused name ends before that, so no second handler is set for
        // it.
        if (c.accepted) {
            OnNextDialog([](HWND dialog) { ClickControl(dialog, IDC_FORMULA_CANCEL); });
        }
        // Cancelling the definition does not undo the symbol: for an accepted name the result is
        // non-null although the second dialog was left with Cancel. The symbols therefore pile up
        // over the loop, and the empty name gets Formula1 because only "Total" exists by then.
        DrawingObject* made = DefineFormula();
        EXPECT_EQ(made != nullptr, c.accepted);
        // The list was cleared at the top of the loop, so it holds this case's messages alone.
        EXPECT_EQ(messages.Numbers(), c.accepted ? std::vector<int>{} : std::vector<int>{15});
        if (made) {
            EXPECT_EQ(FormulaNameOf(made), c.expected);
        }
    }
}

TEST_F(FormulaTest, FreeNamesSkipTablesAndFormulasAndLoadedNamesLoseTheirBlanks) {
    MakeTable("Formula1");
    // The table holds the name Formula1, so counting goes on to 2 although no formula exists yet.
    EXPECT_EQ(NextFreeFormulaName(), "Formula2");
    Formula("My_Sum", "1");
    // The blank becomes an underscore, which gives "My_Sum". That is taken, so the result is the
    // next free standard name and not a variant of the wanted one.
    EXPECT_EQ(MakeUniqueFormulaName("My Sum"), "Formula2");
    // The same replacement without a clash: the changed name is kept.
    EXPECT_EQ(MakeUniqueFormulaName("Net Total"), "Net_Total");
    // Lookup ignores case but does not replace blanks: "my_sum" finds the formula, while "My Sum"
    // below does not.
    EXPECT_TRUE(FindFormulaByName("my_sum"));
    EXPECT_FALSE(FindFormulaByName(""));
    EXPECT_FALSE(FindFormulaByName("My Sum"));
}

TEST_F(FormulaTest, ModifyRenamesAndAnErrorKeepsTheDialogOpen) {
    Placed(parts, "bolt    2.5", 0);
    DrawingObject* symbol = Formula("Total", "SUM(Parts.Price)");
    // Evaluated once beforehand, so that the record holds 2.5 and the last check can see whether
    // the cancelled dialog touched it.
    Evaluate(symbol);
    MakeTable("Stock");
    std::vector<std::string> titles;
    // Two messages are due: one for the table's name in the rename dialog, one for the formula
    // text the engine refuses.
    messages.Answer(2);
    // The outer handler runs while ModifyFormula() is open and sets the handlers of the rename
    // dialogs itself, each just before the command that opens one.
    OnNextDialog([&](HWND dialog) {
        char title[80];
        GetWindowText(dialog, title, sizeof title);
        titles.push_back(title);
        // Change Name to a table's name is refused, to its own name accepted, then a new name.
        OnNextDialog([](HWND rename) {
            TypeInto(rename, IDC_FORMULA_NAME, "Stock");
            ClickControl(rename, IDOK);
            win16::testing::RunUntilIdle();
            // The formula's own name must not count as taken, otherwise leaving the name as it is
            // would be refused. Without a second message here, the total of two below holds.
            TypeInto(rename, IDC_FORMULA_NAME, "Total");
            ClickControl(rename, IDOK);
        });
        // Posted, not sent: the command is handled inside RunUntilIdle(), which then also carries
        // the rename dialog through to its end before the next step.
        PostMessage(dialog, WM_COMMAND, 40, 0);
        win16::testing::RunUntilIdle();
        OnNextDialog([](HWND rename) {
            TypeInto(rename, IDC_FORMULA_NAME, "Grand");
            ClickControl(rename, IDOK);
        });
        PostMessage(dialog, WM_COMMAND, 40, 0);
        win16::testing::RunUntilIdle();
        // Read again while the dialog is still open, so the caption must have followed the rename
        // without waiting for OK.
        GetWindowText(dialog, title, sizeof title);
        titles.push_back(title);
        // A text the engine refuses: its message, and OK does not close.
        TypeInto(dialog, IDC_DEFINE_FORMULA_TEXT, "SUM(Nowhere.Price)");
        ClickControl(dialog, IDOK);
        win16::testing::RunUntilIdle();
        // Cancel has to close the dialog after the failed OK. It drops the text but not the
        // rename, which the checks after ModifyFormula() tell apart.
        ClickControl(dialog, IDC_FORMULA_CANCEL);
    });
    ModifyFormula(symbol);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Modify Formula - Total", "Modify Formula - Grand"}));
    EXPECT_EQ(FormulaNameOf(symbol), "Grand") << "a rename is written at once";
    // The two elements are indexed next, so a wrong count has to stop the test here.
    ASSERT_EQ(messages.Numbers().size(), 2u);
    EXPECT_EQ(messages.Numbers()[0], 15);
    // Which error the engine gives is left open; a number from 501 up is enough.
    EXPECT_GE(messages.Numbers()[1], 501);
    FormulaLock record(symbol);
    EXPECT_EQ(BlockText(record->formulaText), "SUM(Parts.Price)") << "Cancel kept the text";
    EXPECT_DOUBLE_EQ(record->lastValue, 2.5);
}

// How the text grows: "SUM( ? )", then "SUM( Parts.Price )" once the attribute replaces the marked
// "?", then the plus button puts "( ? + ? )" right behind Price, inside the outer brackets.
TEST_F(FormulaTest, TheKitInsertsOperatorsAndAttributeNames) {
    Placed(parts, "bolt    2.5", 0);
    Select({AddRectangle({200, 200, 260, 240})});
    std::string text;
    DrawingObject* symbol = DefineWith("Kit", [&](HWND dialog) {
        // The table list is sorted: Parts before "[ALL]".
        win16::testing::SelectListItem(dialog, IDC_KIT_TABLES, 0);
        ClickControl(dialog, IDC_KIT_SUM);  // "SUM( ? )", its "?" selected
        // Looked up by its text, so the test does not depend on where Price stands in the list.
        const int price = IndexOf(dialog, IDC_KIT_ATTRIBUTES, "Price");
        win16::testing::SelectListItem(dialog, IDC_KIT_ATTRIBUTES, price, true);
        ClickControl(dialog, IDC_KIT_PLUS);
        win16::testing::RunUntilIdle();
        // Taken before Cancel, since the edit field goes away with the dialog.
        text = Text(dialog, IDC_DEFINE_FORMULA_TEXT);
        ClickControl(dialog, IDC_FORMULA_CANCEL);
    });
    ASSERT_TRUE(symbol);
    // The attribute took the place of the "?"; the operator went in at the caret after it.
    EXPECT_EQ(text, "SUM( Parts.Price( ? + ? ) )");
    FormulaLock record(symbol);
    EXPECT_FALSE(record->formulaText) << "Cancel keeps the new symbol with an empty formula";
}

TEST(FormulaValueText, FixedBelowTenBillionElseExponent) {
    // The second argument is the number of decimals, and in the exponent form it applies to the
    // mantissa: 12345678901 with 2 gives 1.23e+10.
    EXPECT_EQ(FormatShownValue(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatShownValue(12345678901.0, 2), "1.23e+10");
    // With no decimals -0.5 rounds to zero, yet the sign stays in the text.
    EXPECT_EQ(FormatShownValue(-0.5, 0), "-0");
}

TEST_F(FormulaTest, SearchSelectsTheSymbolsOfMatchingRecordsOverSeveralTables) {
    // The second table guards the table name in the condition. The average over Parts is (1 + 9 +
    // 4) / 3 = 4.67, which only the gear exceeds. Were the 99.0 of Rooms counted in, the average
    // would be 28.25 and the gear would drop out.
    KceTable* rooms = MakeTable("Rooms");
    ASSERT_TRUE(AddAttribute(HWND{}, rooms, "Price", 'N', ' ', "", 6, 1));
    DrawingObject* cheap = Placed(parts, "bolt    1.0", 0);
    DrawingObject* dear = Placed(parts, "gear    9.0", 50);
    DrawingObject* mid = Placed(parts, "nut     4.0", 100);
    DrawingObject* hall = Placed(rooms, "  99.0", 150);
    // A hit inside a group selects the outermost group, once.
    Select({dear});
    ObjectList members{};
    // The group is built by hand: its members are collected from the selection, and the finished
    // group is appended to the drawing's list, which makes it the outermost object around the
    // gear.
    CollectSelection(members, true);
    DrawingObject* group = MakeGroupObject(KIND_GROUP, members);
    ObjectListAppend(Wnd->objects, group);
    // Cleared so that whatever is selected after the search comes from the search.
    ClearSelection();

    OnNextDialog([](HWND dialog) {
        TypeInto(dialog, IDC_SEARCH_CONDITION, "Parts.Price > AVG(Parts.Price)");
        ClickControl(dialog, IDOK);
    });
    // This search goes through the command call-back, as the menu command would; the ones below
    // call SearchByFormula() directly.
    DialogCommandCallback(IDM_SELECT, nullptr);
    EXPECT_EQ(Selected(), std::vector<DrawingObject*>{group});
    (void)cheap, (void)mid, (void)hall;

    // A condition that matches nothing empties the selection.
    OnNextDialog([](HWND dialog) {
        TypeInto(dialog, IDC_SEARCH_CONDITION, "Parts.Price > 100");
        ClickControl(dialog, IDOK);
    });
    SearchByFormula();
    // The group was still selected from the first search, so an empty result means the old
    // selection was really dropped.
    EXPECT_TRUE(Selected().empty());
    // A text that compiles is remembered even when it finds nothing.
    EXPECT_EQ(LastSearchText(), "Parts.Price > 100");

    // One that does not compile: its message, the dialog stays, the last text is kept.
    std::string shown;
    messages.Answer();
    OnNextDialog([&shown](HWND dialog) {
        // Read before typing, as the field must already hold the text of the search before.
        shown = Text(dialog, IDC_SEARCH_CONDITION);
        TypeInto(dialog, IDC_SEARCH_CONDITION, "Parts.Nothing > 1");
        ClickControl(dialog, IDOK);
        win16::testing::RunUntilIdle();
        // The failed OK left the dialog open, so it needs a Cancel to let SearchByFormula()
        // return.
        ClickControl(dialog, IDC_FORMULA_CANCEL);
    });
    SearchByFormula();
    EXPECT_EQ(shown, "Parts.Price > 100") << "the last search is offered again";
    EXPECT_EQ(messages.Numbers().size(), 1u);
    EXPECT_EQ(LastSearchText(), "Parts.Price > 100");
}

TEST_F(FormulaTest, TheSheetsSearchReturnsTheHitsOfItsListAndAnEmptyListOnCancel) {
    DrawingObject* a = Placed(parts, "bolt    1.0", 0);
    DrawingObject* b = Placed(parts, "gear    9.0", 50);
    auto given = [&] {
        // Each search gets a new list, passed on as a raw pointer and not used here again. The
        // test takes ownership of the list that comes back.
        auto* list = new KcgList_KcgObjectP;
        list->Append(a->area.record.record);
        list->Append(b->area.record.record);
        return list;
    };
    OnNextDialog([](HWND dialog) {
        TypeInto(dialog, IDC_SEARCH_CONDITION, "Parts.Price > 5");
        ClickControl(dialog, IDOK);
    });
    ASSERT_EQ(GetSelectProc(), &SearchObjectsForSheet) << "the sheet's find procedure";
    // Called through the registered pointer, the way the sheet reaches it. Of 1.0 and 9.0 only the
    // second is over 5, so the list comes back with b's record alone.
    std::unique_ptr<KcgList_KcgObjectP> hits(GetSelectProc()(given()));
    ASSERT_EQ(hits->GetLength(), 1u);
    EXPECT_EQ(hits->GetElement(KcgListCursor_KcgObjectP(*hits)), b->area.record.record);
    OnNextDialog([](HWND dialog) { ClickControl(dialog, IDC_FORMULA_CANCEL); });
    hits.reset(SearchObjectsForSheet(given()));
    // Cancel yields a list of length 0 and not a null pointer, so a caller can read the length
    // without a check.
    EXPECT_EQ(hits->GetLength(), 0u);
}

TEST_F(FormulaTest, AttachTakesRecordSymbolsInSelectionOrderAndTheFormulaComputesOverThem) {
    DrawingObject* a = Placed(parts, "bolt    1.0", 0);
    DrawingObject* b = Placed(parts, "gear    9.0", 50);
    DrawingObject* c = Placed(parts, "nut     4.0", 100);
    Placed(parts, "cog   100.0", 150);  // not attached
    DrawingObject* sum = Formula("Picked", "SUM(Parts.Price)", SCOPE_ATTACHED);
    // The third symbol goes into a group, to show that attaching looks inside groups for record
    // symbols.
    Select({c});
    ObjectList members{};
    CollectSelection(members, true);
    DrawingObject* group = MakeGroupObject(KIND_GROUP, members);
    ObjectListAppend(Wnd->objects, group);
    // The order is deliberately not that of placing. Attaching keeps b, a, puts c in the group's
    // place and passes over the formula symbol itself.
    Select({b, a, group, sum});
    AttachSelectionToFormula(sum);
    EXPECT_EQ(AttachedSymbols(sum), (std::vector<DrawingObject*>{b, a, c}));
    // 9 + 1 + 4 = 14. The cog's 100.0 would make it 114 if the formula ran over the whole table.
    EXPECT_DOUBLE_EQ(Evaluate(sum), 14.0);

    // Only formula symbols selected: an empty attachment.
    Select({sum});
    AttachSelectionToFormula(sum);
    EXPECT_TRUE(AttachedSymbols(sum).empty());
    EXPECT_DOUBLE_EQ(Evaluate(sum), 0.0) << "scope L without attached records";

    // Through the dialog: the list holds the formulas of scope L.
    Formula("Everything", "1");
    Select({a, b});
    std::vector<std::string> listed;
    RunCommandDialog(IDM_ATTACH_OBJECTS, [&](HWND dialog) {
        listed = Entries(dialog, IDC_ATTRIBUTE_LIST);
        // No entry is chosen first: OK attaches to "Picked", the single one listed.
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(listed, std::vector<std::string>{"Picked"});
    EXPECT_EQ(AttachedSymbols(sum), (std::vector<DrawingObject*>{a, b}));
    Select({sum});
    // Replaces the selection, the formula symbol itself, by the symbols attached to it, in their
    // attached order.
    ShowAttachedObjects();
    EXPECT_EQ(Selected(), (std::vector<DrawingObject*>{a, b}));

    // A record symbol freed leaves the attached arrays.
    UnlinkObject(Wnd->objects, a);
    FreeDrawingObject(a);
    EXPECT_EQ(AttachedSymbols(sum), std::vector<DrawingObject*>{b});
}

TEST_F(FormulaTest, DataChangesRecalculateOnlyWithAutoCalc) {
    DrawingObject* bolt = Placed(parts, "bolt    1.0", 0);
    Placed(parts, "gear    9.0", 50);
    DrawingObject* total = Formula("Total", "SUM(Parts.Price)");
    DrawingObject* most = Formula("Most", "TMAX(Parts.Price)");
    // A selection narrows RecalcFormulaSymbols() to the selected formulas; with none selected it
    // covers all of them. Each full recalculation here therefore needs an empty selection first.
    ClearSelection();
    RecalcFormulaSymbols(false);
    EXPECT_DOUBLE_EQ(Value(total), 10.0);

    SetPrice(bolt, "5.0");
    // A recalculation set off by a data change is left pending until messages run. Running them
    // and still finding 10.0 shows that none was requested.
    win16::testing::RunUntilIdle();
    EXPECT_DOUBLE_EQ(Value(total), 10.0) << "Auto Calc off";
    Select({most});
    RecalcFormulaSymbols(false);
    // The new sum would be 5 + 9 = 14, but Total was not selected and keeps its stale value.
    EXPECT_DOUBLE_EQ(Value(total), 10.0) << "only the selected formula";
    ClearSelection();
    RecalcFormulaSymbols(false);
    EXPECT_DOUBLE_EQ(Value(total), 14.0);

    preferenceFlags |= PREF_AUTO_CALC;
    SetPrice(bolt, "20.0");
    win16::testing::RunUntilIdle();
    // Nothing calls for a recalculation by hand here: 20 + 9 = 29 and the maximum of 20 come from
    // the data change alone.
    EXPECT_DOUBLE_EQ(Value(total), 29.0);
    EXPECT_DOUBLE_EQ(Value(most), 20.0);
    // The request must be marked as done once it has run, and the recalculation must not have left
    // a new one behind.
    EXPECT_FALSE(RecalcIsPending());
}

TEST_F(FormulaTest, NewAndOpenKeepTheWiredCallBacksOnTheNewDrawing) {
    MapDriveD();
    preferenceFlags |= PREF_AUTO_CALC;
    // What start-up handed over holds for whichever drawing is current: the command call-back,
    // the Data Editor's Find, and a data change recalculating the drawing's formulas.
    auto expectWired = [this](DrawingObject* recordSymbol, DrawingObject* total, double price,
                              double expected) {
        // The two registrations are checked first; the price change then tests the third link by
        // its effect, as the value can only follow if the current drawing's changes reach the
        // recalculation.
        EXPECT_TRUE(HasCommandCallback());
        EXPECT_EQ(GetSelectProc(), &SearchObjectsForSheet);
        SetPrice(recordSymbol, std::to_string(price).c_str());
        win16::testing::RunUntilIdle();
        EXPECT_DOUBLE_EQ(Value(total), expected);
    };

    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    win16::testing::RunUntilIdle();
    // New replaces the document, so the test builds a table of its own and leaves the fixture's
    // alone from here on.
    KceTable* stock = MakeTable("Stock");
    ASSERT_TRUE(AddAttribute(HWND{}, stock, "Kind", 'C', ' ', "", 6, 0));
    ASSERT_TRUE(AddAttribute(HWND{}, stock, "Price", 'N', ' ', "", 6, 1));
    DrawingObject* bolt = Placed(stock, "bolt    1.0", 0);
    Placed(stock, "gear    9.0", 50);
    DrawingObject* total = Formula("Total", "SUM(Stock.Price)");
    ClearSelection();
    RecalcFormulaSymbols(false);
    {
        SCOPED_TRACE("after New");
        // 5 + 9 = 14. The bolt is saved below with this price of 5.0.
        expectWired(bolt, total, 5.0, 14.0);
    }
    ASSERT_TRUE(SaveDrawingAs("D:\\WIRED.KRV"));

    ChooseInNextFileDialog("D:\\WIRED.KRV");
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_OPEN, 0);
    win16::testing::RunUntilIdle();
    // Opening replaces the drawing, so both pointers from before are stale and are looked up
    // again, the formula by name and the bolt by its place in the list.
    total = FindFormulaByName("Total");
    ASSERT_TRUE(total);
    bolt = nullptr;
    DrawingObject* object = Wnd->objects.first;
    // The walk is ended by the list's count, not by a null pointer. The first record symbol found
    // is taken for the bolt, which relies on saving and opening keeping the order of placing.
    for (WORD i = 0; i < Wnd->objects.count; ++i, object = object->next) {
        if (object->kind == KIND_RECORD_SYMBOL && !bolt) {
            bolt = object;
        }
    }
    ASSERT_TRUE(bolt);
    SCOPED_TRACE("after Open");
    // 20 + 9 = 29. Had the gear been picked up instead, the sum would be 20 + 5 = 25.
    expectWired(bolt, total, 20.0, 29.0);
}

// A recalculation whose evaluations report changes of their own must not start another.
int Evaluations = 0;
// Stands in for the evaluator of formula symbols: it counts the call, reports a change to the
// document in the middle of the evaluation, then lets EvaluateFormulaSymbol() do the real work and
// returns its value.
double NoisyEvaluator(DrawingObject* symbol, RECT& area, int& changed) {
    ++Evaluations;
    CurrentDocument->FormulaDefined(FormulaNameOf(symbol).c_str());
    return EvaluateFormulaSymbol(symbol, area, changed);
}

TEST_F(FormulaTest, ARecalculationThatReportsChangesDoesNotRunAgain) {
    DrawingObject* bolt = Placed(parts, "bolt    1.0", 0);
    Formula("Total", "SUM(Parts.Price)");
    Formula("Count", "COUNT(Parts.Price)");
    preferenceFlags |= PREF_AUTO_CALC;
    SetFormulaSymbolEvaluator(&NoisyEvaluator);
    // Reset after the set-up, so only evaluations that follow from the price change count.
    Evaluations = 0;
    SetPrice(bolt, "3.0");
    win16::testing::RunUntilIdle();
    // Two formulas in one run make 2. A second run set off by the reports would bring it to 4 or
    // more.
    EXPECT_EQ(Evaluations, 2) << "each formula once";
    EXPECT_FALSE(RecalcIsPending());
}

TEST_F(FormulaTest, EvaluationEdgeCases) {
    Placed(parts, "bolt    1.0", 0);
    // Without a formula text: 0, changed, an empty area.
    DrawingObject* empty = Formula("Empty", "");
    // Starts out non-empty, and `changed` starts at 0, so the checks below show that both were
    // written.
    RECT area{1, 1, 2, 2};
    int changed = 0;
    EXPECT_EQ(EvaluateFormulaSymbol(empty, area, changed), 0.0);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(IsRectEmpty(&area));
    // An unchanged value reports no change.
    DrawingObject* one = Formula("One", "SUM(Parts.Price)");
    EvaluateFormulaSymbol(one, area, changed);
    // Marked dirty so that the second call computes again; no change is then reported because 1.0
    // equals 1.0. The compiled formula exists at this point only because the first evaluation made
    // it.
    FormulaLock(one)->compiledFormula->SetDirty();
    EvaluateFormulaSymbol(one, area, changed);
    EXPECT_EQ(changed, 0);
    // A text the engine refuses: message, value 0, the compiled formula dropped.
    DrawingObject* bad = Formula("Bad", "SUM(Nowhere.Price)");
    // A value other than 0 beforehand, so that returning the old value would show.
    FormulaLock(bad)->lastValue = 7;
    messages.Answer();
    EXPECT_EQ(EvaluateFormulaSymbol(bad, area, changed), 0.0);
    EXPECT_EQ(messages.Numbers().size(), 1u);
    EXPECT_FALSE(FormulaLock(bad)->compiledFormula);
    // A condition narrows the records.
    Placed(parts, "gear    9.0", 50);
    DrawingObject* big = Formula("Big", "SUM(Parts.Price)", SCOPE_ALL, "Parts.Price > 5");
    // Only the gear passes the condition; both records together would give 10.0.
    EXPECT_DOUBLE_EQ(Evaluate(big), 9.0);
}

TEST_F(FormulaTest, ASymbolsOwnConditionsFollowItsValueAndTravelWithCopies) {
    DrawingObject* bolt = Placed(parts, "bolt    1.0", 0);
    DrawingObject* total = Formula("Total", "SUM(Parts.Price)");
    // The symbol's own value is "[value]". Over 5: red and twice as wide; over 2: blue.
    auto add = [total](const char* text, COLORREF fill, BYTE parts, double factor) {
        // Adds one condition with a look to the end of the symbol's chain. The order of the calls
        // matters, since the first condition that holds decides the look.
        ConditionBlock* block = NewCondition();
        block->text = text;
        ConditionLook look = HeadLook(*block);
        look.parts = parts;
        look.fillColor = fill;
        look.factor = factor;
        // HeadLook() gave a look to edit, and it takes effect on the block only when set back.
        SetHeadLook(*block, look);
        FormulaLock record(total);
        // Follows the links and not the blocks, so an empty chain needs no special case: `end`
        // then points at the record's own `conditions` field.
        ConditionBlock** end = &record->conditions;
        while (*end) {
            end = &(*end)->next;
        }
        *end = block;
    };
    // "[Value]" and "[value]" both stand for the symbol's value; case makes no difference.
    add("[Value] > 5", RGB(255, 0, 0), BYTE(0xC0 | LOOK_PART_SIZE | LOOK_SIZE_WIDTH), 2.0);
    add("[value] > 2", RGB(0, 0, 255), 0xC0, 1.0);
    auto fill = [](const DrawingObject* symbol) {
        ConditionLook look;
        // The colour 1 marks a symbol without a readable look; neither expected colour equals it.
        return ReadLookBlock(symbol->area.formula.look, look) ? look.fillColor : COLORREF(1);
    };
    // The plain width, against which every later size is measured.
    const int width = total->rect.right - total->rect.left;
    preferenceFlags |= PREF_DRAW_BASED_ON;
    ClearSelection();
    RecalcFormulaSymbols(false);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{}) << "1.0: no condition holds";

    SetPrice(bolt, "3.0");
    RecalcFormulaSymbols(false);
    EXPECT_EQ(fill(total), RGB(0, 0, 255)) << "the second holds";
    EXPECT_EQ(total->rect.right - total->rect.left, width);
    SetPrice(bolt, "8.0");
    RecalcFormulaSymbols(false);
    // 8.0 meets both conditions, so only the order of the chain can make it red.
    EXPECT_EQ(fill(total), RGB(255, 0, 0)) << "the first wins";
    EXPECT_EQ(total->rect.right - total->rect.left, 2 * width);
    // All looks off (as before saving) and on again.
    ApplyBasedOnAll(false);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{});
    EXPECT_EQ(total->rect.right - total->rect.left, width);
    // No recalculation lies in between: the look comes back from the conditions and the value
    // already there.
    ApplyBasedOnAll(true);
    EXPECT_EQ(fill(total), RGB(255, 0, 0));
    SetPrice(bolt, "1.5");
    RecalcFormulaSymbols(false);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{});
    // The doubled width has to go back to the starting one exactly; a size left behind would grow
    // with each change of look.
    EXPECT_EQ(total->rect.right - total->rect.left, width) << "the size from before";

    // Without the Draw Based On option a recalculation leaves no look behind.
    preferenceFlags &= BYTE(~PREF_DRAW_BASED_ON);
    SetPrice(bolt, "9.0");
    RecalcFormulaSymbols(false);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{});
    EXPECT_EQ(total->rect.right - total->rect.left, width);

    // A copy carries a chain of its own; freeing either leaves the other whole.
    DrawingObject* copy = DuplicateAt(Wnd->objects, *total, 10, 10);
    ASSERT_TRUE(copy);
    const ConditionBlock* original = FormulaLock(total)->conditions;
    const ConditionBlock* copied = FormulaLock(copy)->conditions;
    // The second block is read below, so the chain must have both before going on.
    ASSERT_EQ(ConditionCount(copied), 2);
    // Blocks shared between the two symbols would be freed twice, once with each.
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->text, "[Value] > 5");
    EXPECT_EQ(HeadLook(*copied->next).fillColor, RGB(0, 0, 255));
    // The copy takes over texts and looks but not the compiled conditions, which stay with the
    // source.
    EXPECT_FALSE(copied->compiled);
    UnlinkObject(Wnd->objects, copy);
    FreeDrawingObject(copy);
    // Freeing the copy must leave the source's chain at its full length.
    EXPECT_EQ(ConditionCount(FormulaLock(total)->conditions), 2);
}

TEST(FormulaResults, ConditionTruthByKind) {
    // A start value no result uses, so a status of 0 has to be written by the call.
    int status = -1;
    EXPECT_EQ(ReadConditionTruth(new KcfBool(0), status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadConditionTruth(new KcfBool(1), status), 1);
    EXPECT_EQ(status, 0);
    // A number is not a truth value even when it is non-zero: the answer is 0 and the status
    // reports error 509.
    EXPECT_EQ(ReadConditionTruth(new KcfFloat(3.0), status), 0);
    EXPECT_EQ(status, 509);
}

TEST_F(FormulaTest, FormulaSymbolsAreSavedAndOpenedWithTheirRecords) {
    MapDriveD();
    DrawingObject* a = Placed(parts, "bolt    1.0", 0);
    DrawingObject* b = Placed(parts, "gear    9.0", 50);
    // Scope and condition work together here: both records get attached, but 1.0 fails the
    // condition, so the value is 9.0 and not 10.0.
    DrawingObject* sum = Formula("Picked", "SUM(Parts.Price)", SCOPE_ATTACHED, "Parts.Price > 2");
    DrawingObject* average = Formula("Total", "AVG(Parts.Price)");
    {
        // Its own Based On chain of two conditions.
        FormulaLock record(average);
        record->conditions = NewCondition();
        record->conditions->text = "[value] > 4";
        ConditionLook look = HeadLook(*record->conditions);
        look.factor = 3.0;
        SetHeadLook(*record->conditions, look);
        record->conditions->next = NewCondition();
        record->conditions->next->text = "[value] > 1";
    }
    Select({a, b});
    AttachSelectionToFormula(sum);
    RecalcFormulaSymbols(false);
    EXPECT_DOUBLE_EQ(Value(sum), 9.0);
    ASSERT_TRUE(SaveDrawingAs("D:\\F.KRV"));

    // An empty drawing in between, so that whatever is found after opening comes from the file.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 0u);
    ASSERT_TRUE(SetCurrentPath("D:\\F.KRV"));
    ASSERT_EQ(OpenDrawingCommand(Wnd->frameWindow, false), 1);

    DrawingObject* picked = FindFormulaByName("Picked");
    DrawingObject* total = FindFormulaByName("Total");
    ASSERT_TRUE(picked && total);
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 2u);
    {
        FormulaLock record(picked);
        EXPECT_EQ(BlockText(record->formulaText), "SUM(Parts.Price)");
        EXPECT_EQ(BlockText(record->conditionText), "Parts.Price > 2");
        EXPECT_EQ(record->scope, SCOPE_ATTACHED);
        // No recalculation has run since opening, so this is the value that was saved.
        EXPECT_DOUBLE_EQ(record->lastValue, 9.0);
        EXPECT_FALSE(record->compiledFormula) << "compiled again from the texts";
    }
    {
        FormulaLock record(total);
        ASSERT_EQ(ConditionCount(record->conditions), 2);
        EXPECT_EQ(record->conditions->text, "[value] > 4");
        // Other than the 1.0 a look can carry for an unchanged size, so it shows that the look was
        // saved along with the text.
        EXPECT_EQ(HeadLook(*record->conditions).factor, 3.0);
        EXPECT_EQ(record->conditions->next->text, "[value] > 1");
        // The chain belongs to one formula; the other one, saved without conditions, must not pick
        // it up.
        EXPECT_FALSE(FormulaLock(picked)->conditions);
    }
    const std::vector<DrawingObject*> attached = AttachedSymbols(picked);
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[1]->area.record.record->table->name, std::string("Parts"));
    // Also proves the order of the attachment: with the bolt at 30.0 the sum is 30 + 9 = 39. Had
    // the gear been changed, the bolt's 1.0 would fail the condition and leave 30.
    SetPrice(attached[0], "30.0");
    RecalcFormulaSymbols(false);
    EXPECT_DOUBLE_EQ(Value(picked), 39.0);
    // (30 + 9) / 2 = 19.5, over the whole table.
    EXPECT_DOUBLE_EQ(Value(total), 19.5);
}

TEST_F(FormulaTest, CopiesGetRecordsOfTheirOwnWithUniqueNames) {
    DrawingObject* a = Placed(parts, "bolt    1.0", 0);
    DrawingObject* sum = Formula("Formula1", "SUM(Parts.Price)", SCOPE_ATTACHED);
    Select({a});
    AttachSelectionToFormula(sum);
    // Gives the source a compiled formula, without which the checks on who keeps it would say
    // nothing.
    Evaluate(sum);
    ClearSelection();
    DrawingObject* copy = DuplicateAt(Wnd->objects, *sum, 10, 10);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->area.formula.formula, sum->area.formula.formula);
    // Formula1 is the source's name, so the copy gets the next free one.
    EXPECT_EQ(FormulaNameOf(copy), "Formula2");
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 2u);
    {
        FormulaLock record(copy);
        EXPECT_EQ(BlockText(record->formulaText), "SUM(Parts.Price)");
        // The attachment is not copied: the new record keeps the text but starts with no symbols
        // and no array.
        EXPECT_EQ(record->attachedCount, 0);
        EXPECT_FALSE(record->attached);
        EXPECT_FALSE(record->compiledFormula);
    }
    EXPECT_TRUE(FormulaLock(sum)->compiledFormula) << "the source keeps its own";
    // An array of copies: each its own name.
    DrawingObject* third = DuplicateAt(Wnd->objects, *sum, 20, 20);
    // The first copy still holds Formula2, so this one moves on to 3.
    EXPECT_EQ(FormulaNameOf(third), "Formula3");
    // Freeing a copy takes it out of the formula list.
    UnlinkObject(Wnd->objects, copy);
    FreeDrawingObject(copy);
    // Three formulas less the freed one. Its name can no longer be found either.
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 2u);
    EXPECT_FALSE(FindFormulaByName("Formula2"));
}

}  // namespace
}  // namespace data_test

namespace data_test {
namespace {

TEST(ToolkitClasses, AnObjectStreamBuildsThemByName) {
    ASSERT_TRUE(RegisterToolkitClasses());
    // Calling it again is harmless and still reports success.
    EXPECT_TRUE(RegisterToolkitClasses()) << "once per run";
    for (const char* name : {"Menu", "DialogBoxView", "ListBox", "ComboBox"}) {
        SCOPED_TRACE(name);
        KcgFactory factory = KfgFindFactory(name);
        ASSERT_NE(factory, nullptr);
        // The factory returns a new object that belongs to the caller.
        std::unique_ptr<KcgPersistent> made(factory());
        ASSERT_TRUE(made);
        EXPECT_STREQ(made->GetDynamicType(), name);
    }
    // A dialog derived from the kit keeps the base's type name.
    struct Derived : DialogBoxView {};
    // The type name alone therefore does not tell such a dialog from its base class.
    EXPECT_STREQ(Derived().GetDynamicType(), "DialogBoxView");
}

}  // namespace
}  // namespace data_test

namespace data_test {
namespace {

TEST_F(FormulaTest, DisplayOptionsPlaceTheLinesFromAPoolOfPositions) {
    DrawingObject* symbol = Formula("Shown", "1");
    std::vector<std::string> rows, pool, afterTop, afterLeft;
    // Held over the whole test, because the dialog works directly on the record it is given and
    // the lock must outlast that call.
    FormulaLock record(symbol);
    OnNextDialog([&](HWND dialog) {
        rows = Entries(dialog, IDC_MORE_SLOTS);
        pool = Entries(dialog, IDC_MORE_POSITIONS);
        Choose(dialog, IDC_MORE_SLOTS, 0);
        Choose(dialog, IDC_MORE_POSITIONS, IndexOf(dialog, IDC_MORE_POSITIONS, "Top"));
        afterTop = Entries(dialog, IDC_MORE_POSITIONS);
        Choose(dialog, IDC_MORE_POSITIONS, IndexOf(dialog, IDC_MORE_POSITIONS, "Left"));
        afterLeft = Entries(dialog, IDC_MORE_POSITIONS);
        Choose(dialog, IDC_MORE_SLOTS, 2);
        // None stays in the pool however often it is taken, so several lines can be without a
        // position at once.
        Choose(dialog, IDC_MORE_POSITIONS, IndexOf(dialog, IDC_MORE_POSITIONS, "None"));
        ClickControl(dialog, IDOK);
    });
    EXPECT_TRUE(RunFormulaDisplayOptions(*record));
    EXPECT_EQ(rows,
              (std::vector<std::string>{"[NAME]       N", "[TEXT]       N", "[VALUE]      C"}));
    EXPECT_EQ(pool, (std::vector<std::string>{"Top", "Bottom", "Left", "Right", "None"}));
    EXPECT_EQ(afterTop, (std::vector<std::string>{"Bottom", "Left", "Right", "None"}));
    EXPECT_EQ(afterLeft, (std::vector<std::string>{"Bottom", "Right", "None", "Top"}))
        << "Left taken, Top back at the end";
    // Positions are stored by their place in the full pool: Top is 0, Bottom 1, Left 2, and None
    // is -1.
    EXPECT_EQ(record->slotPosition[0], 2);
    // Not touched in the dialog, so it keeps the N it was listed with.
    EXPECT_EQ(record->slotPosition[1], -1);
    EXPECT_EQ(record->slotPosition[2], -1);
}

}  // namespace
}  // namespace data_test

namespace data_test {
namespace {

TEST_F(FormulaTest, AttachAreaTakesTheDraggedBandAndShowAreaSwitchesItsOutline) {
    DrawingObject* symbol = Formula("Inside", "COUNT(Parts.Price)", SCOPE_AREA);
    // The command works on the selected formula, so the symbol must be selected before it is sent.
    Select({symbol});
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_ATTACH_AREA, 0);
    const HWND canvas = Wnd->canvasWindow;
    using win16::testing::ClientPoint;
    // Moves the clock on so that the press is not paired with an earlier click.
    win16::testing::AdvanceClock(1000);
    // Dragged from the lower right to the upper left, so the corners arrive in the wrong order and
    // have to be swapped before they are stored.
    win16::testing::MouseDown(ClientPoint(canvas, 200, 150));
    win16::testing::MouseMove(ClientPoint(canvas, 150, 120));
    win16::testing::MouseMove(ClientPoint(canvas, 100, 100));
    win16::testing::MouseUp(ClientPoint(canvas, 100, 100));
    win16::testing::RunUntilIdle();
    POINT corners[2] = {{100, 100}, {200, 150}};
    {
        CanvasDC dc;
        // The mouse works in device units and the record in logical ones, so the expected corners
        // go through the canvas's own mapping.
        DPtoLP(dc, corners, 2);
    }
    {
        FormulaLock record(symbol);
        EXPECT_EQ(record->area[0], corners[0].x) << "corners ordered";
        EXPECT_EQ(record->area[1], corners[0].y);
        EXPECT_EQ(record->area[2], corners[1].x);
        EXPECT_EQ(record->area[3], corners[1].y);
    }
    EXPECT_EQ(symbol->area.formula.showArea, 1);
    // The area mode covers one drag; afterwards the mouse selects again as usual.
    EXPECT_FALSE(Wnd->gesture.areaMode);
    EXPECT_EQ(GetFirstSelected(), symbol) << "the drag selected nothing else";
    // Attaching the area switched its outline on, so the command now switches it off.
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_AREA, 0);
    EXPECT_EQ(symbol->area.formula.showArea, 0);
}

}  // namespace
}  // namespace data_test

namespace data_test {
namespace {

TEST_F(FormulaTest, FontColorChoicesCountOnlyWithItsOk) {
    DrawingObject* symbol = Formula("Styled", "1");
    FormulaLock record(symbol);
    // Cancel comes first because both turns use the same record: after an OK the bold style would
    // already be set, and the check for 0 could not hold.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        OnNextDialog([&](HWND more) {
            Choose(more, IDC_MORE_SLOTS, 2);
            // Set before the click below, since that click opens the inner dialog.
            OnNextDialog([&](HWND fontColor) {
                ClickControl(fontColor, IDC_FONT_BOLD);
                ClickControl(fontColor, ok ? IDOK : IDCANCEL);
            });
            Click(more, IDC_MORE_FONT_COLOR);
            // The outer dialog ends with OK both times, so only the answer to the inner one can
            // make the difference.
            ClickControl(more, IDOK);
        });
        EXPECT_TRUE(RunFormulaDisplayOptions(*record));
        // Only the bold bit is compared, in the line chosen above, so other style bits do not
        // matter.
        EXPECT_EQ(record->slotStyle[2] & TEXT_BOLD, ok ? TEXT_BOLD : 0);
    }
}

}  // namespace
}  // namespace data_test
