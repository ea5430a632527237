// A drawing with two tables for the sheet's tests: Parts (Name C10, Qty N5, Cost N8.2) with
// three records and Rooms (Area N6) with two.
#pragma once

#include <kgrid/sheet.h>
#include <kgrid/window.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../platform/kstore/tests/fixture.h"

namespace kgrid_test {

// A text handed out by the sheet, freed after it was read.
inline std::string Take(char* text) {
    std::string copy = text ? text : "<null>";
    KfgFree(text);
    return copy;
}

struct TwoTables : ::testing::Test {
    kstore_test::Drawing drawing;
    KceTable* parts = nullptr;
    KceTable* rooms = nullptr;

    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(800, 600);
        parts = drawing.AddTable("Parts");
        drawing.AddAttribute(parts, "Name", 'C', 10);
        drawing.AddAttribute(parts, "Qty", 'N', 5);
        drawing.AddAttribute(parts, "Cost", 'N', 8, nullptr, 2);
        drawing.AddRecord(parts, "Bolt",
                          "bolt      "
                          "   12"
                          "    1.50");
        drawing.AddRecord(parts, "Nut",
                          "nut       "
                          "   40"
                          "    0.25");
        drawing.AddRecord(parts, "Gear",
                          "gear      "
                          "    3"
                          "   12.00");
        rooms = drawing.AddTable("Rooms");
        drawing.AddAttribute(rooms, "Area", 'N', 6);
        drawing.AddRecord(rooms, "Hall", "    20");
        drawing.AddRecord(rooms, "Lab", "    35");
        delete kcsData::GlobalSelection;
        kcsData::GlobalSelection = nullptr;
    }
    void TearDown() override {
        delete kcsData::GlobalSelection;
        kcsData::GlobalSelection = nullptr;
        KfsSetSelectProcAddr(nullptr);
    }

    MainKorvaPart* Application() { return drawing.document->GetMainKorva(); }
    KceObject* Record(KceTable* table, const char* name) { return table->FindRecord(name); }
};

}  // namespace kgrid_test
