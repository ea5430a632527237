// A document with the program's table chain for the table layer's tests, over a window on the
// headless desktop that owns the message boxes the tests answer.
#pragma once

#include <gtest/gtest.h>
#include <kstore/kstore.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>

#include <string>
#include <vector>

#include "app/memory.h"
#include "app/messages.h"
#include "app/tests/fixture.h"
#include "data/tables.h"

namespace data_test {

// The record's whole field buffer as text.
inline std::string RecordFields(const KceObject* record) {
    if (!record->fieldBuffer) {
        return "<none>";
    }
    const char* p = static_cast<const char*>(GlobalLock(record->fieldBuffer));
    // The block's size bounds the scan in case the fields fill it with no terminator; the text is
    // copied out before the unlock.
    std::string text(p, strnlen(p, GlobalSize(record->fieldBuffer)));
    GlobalUnlock(record->fieldBuffer);
    return text;
}

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        testing_memory::ResetReserve();  // the reserve of an earlier test died with its kernel
        win16::testing::ResetDesktop(640, 480);
        owner = CreateWindow("STATIC", "Tables", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, HWND{},
                             HMENU{}, HINSTANCE{}, nullptr);
        // A failure here leaves `document` null and skips the test body, but TearDown still runs,
        // where deleting null does nothing.
        ASSERT_TRUE(owner);
        canvas.window = owner;
        // The document gets the addresses of the fixture's own members, which therefore have to
        // outlive it.
        document = new KceDocument(&firstTable, &currentTable, &drawing, &dimensions, &rulers);
        document->SetCanvasWindow(&canvas);
    }
    void TearDown() override {
        while (firstTable) {
            KceTable* table = firstTable;
            // Unlinking moves the chain's head on before the table is freed; the loop ends only
            // because of that.
            UnlinkTable(firstTable, table);
            FreeTable(table);
        }
        delete document;
        DestroyWindow(owner);
    }

    static void FreeTable(KceTable* table) {
        while (KceObject* record = table->firstRecord) {
            // The head steps to the next record while this one can still be read, since it is
            // released below.
            table->firstRecord = record->next;
            if (record->fieldBuffer) {
                GlobalFree(record->fieldBuffer);
                record->fieldBuffer = HGLOBAL{};
            }
            ReleaseRecord(record);
        }
        while (TableAttribute* attribute = table->firstAttribute) {
            table->firstAttribute = attribute->next;
            DisposeAttribute(attribute);
        }
        if (table->displayRecord) {
            GlobalFree(table->displayRecord);
        }
        ReleaseTable(table);
    }

    static std::string Fields(const KceObject* record) { return RecordFields(record); }

    KceTable* MakeTable(const char* name) {
        KceTable* table = NewTable(document, name);
        // The newest table becomes the current one: after making "A" and then "B", `currentTable`
        // is "B".
        currentTable = table;
        return table;
    }

    KceObject* AddRecord(KceTable* table, const char* name, const char* fields = nullptr) {
        // A string_view can't be built from null, so "" stands in here; the call below still
        // passes null for absent fields and a pointer to an empty text for "".
        const std::string_view text = fields ? fields : "";
        return CreateRecord(table, fields ? &text : nullptr, RECORD_SHOWN, name, nullptr, true);
    }

    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList drawing{};
    DimensionRecord dimensions{};
    RulerGridSettings rulers{};
    HWND owner{};
    WindowHolder canvas{};
    KceDocument* document = nullptr;
    app_test::MessageBoxes boxes;
};

}  // namespace data_test
