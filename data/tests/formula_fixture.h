// The program started for the formula tools: a table "Parts" (Kind C 6, Price N 6.1) with Auto
// Calc off, formula symbols made as the Define Formula dialog leaves them, and the dialogs driven.
#pragma once

#include <kcalc/formula.h>
#include <kgrid/sheet.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/frame.h"
#include "data/formuladefine.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/formulasearch.h"
#include "data/tests/program_fixture.h"
#include "draw/preferences.h"

namespace data_test {

using win16::testing::ClickControl;
using win16::testing::OnNextDialog;
using win16::testing::TypeInto;

class FormulaTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        AppWireUp();
        parts = MakeTable("Parts");
        ASSERT_TRUE(AddAttribute(HWND{}, parts, "Kind", 'C', ' ', "", 6, 0));
        ASSERT_TRUE(AddAttribute(HWND{}, parts, "Price", 'N', ' ', "", 6, 1));
        preferenceFlags &= BYTE(~PREF_AUTO_CALC);
    }
    void TearDown() override {
        SetFormulaSymbolEvaluator(&EvaluateFormulaSymbol);
        KfsSetSelectProcAddr(nullptr);
        ProgramTest::TearDown();
    }
    // A record symbol of the table with the fields, on the drawing.
    DrawingObject* Placed(KceTable* table, const char* fields, int x) {
        KceObject* record = PlaceRecord(table, "", fields, x, 40);
        EXPECT_TRUE(record);
        return record ? record->symbol : nullptr;
    }
    // A formula symbol made from a new rectangle, named and with its texts and scope, as the
    // Define Formula dialog leaves it (not yet evaluated).
    DrawingObject* Formula(const char* name, const char* text, BYTE scope = SCOPE_ALL,
                           const char* condition = "", const RECT& box = {300, 300, 340, 330}) {
        Select({AddRectangle(box)});
        DrawingObject* symbol = BuildFormulaSymbol();
        EXPECT_TRUE(symbol);
        SetFormulaName(symbol, name);
        FormulaLock record(symbol);
        ReplaceTextBlock(record->formulaText, text);
        ReplaceTextBlock(record->conditionText, condition);
        record->scope = scope;
        return symbol;
    }
    static double Value(const DrawingObject* symbol) {
        FormulaLock record(symbol);
        return record ? record->lastValue : -1;
    }
    static double Evaluate(DrawingObject* symbol) {
        RECT area;
        int changed = 0;
        return EvaluateFormulaSymbol(symbol, area, changed);
    }
    // What the engine itself gives for the text over every record.
    static double EngineValue(const char* text) {
        KcfFormula formula(text, CurrentDocument, "Probe");
        std::unique_ptr<KcfSearch> all(new KcfSearch("", CurrentDocument, nullptr));
        formula.SetObjList(all->evaluate());
        std::unique_ptr<KcfUnit> unit(formula.evaluate());
        double value = -1;
        EXPECT_TRUE(unit && unit->getVal(value)) << text;
        return value;
    }
    // The Define Formula dialog scripted: the name dialog first (its text typed unless null),
    // then `define` in the Define Formula dialog.
    DrawingObject* DefineWith(const char* name, std::function<void(HWND)> define) {
        OnNextDialog([name](HWND dialog) {
            if (name) {
                TypeInto(dialog, IDC_FORMULA_NAME, name);
            }
            ClickControl(dialog, IDOK);
        });
        OnNextDialog(define);
        DrawingObject* made = DefineFormula();
        win16::testing::RunUntilIdle();
        return made;
    }
    static void SetPrice(DrawingObject* symbol, const char* price) {
        const FieldPlace place = FindAttribute(symbol->area.record.record->table, "Price");
        StoreFieldValue(symbol->area.record.record, price, place.offset, place.width);
    }
    std::vector<DrawingObject*> Selected() const {
        std::vector<DrawingObject*> out;
        const SelectionList& selection = *GetSelection();
        for (KcgListCursor_KcgObjectP c(selection); c.IsValid(); c = c.GetNext()) {
            out.push_back(selection.ElementAt(c));
        }
        return out;
    }

    KceTable* parts = nullptr;
};

}  // namespace data_test
