// A test's own document over a drawing, a table chain and settings records of the test, with
// the kernel reset and the memory reserve made before any block is counted. The drawing's
// objects and the tables go with the test.
#pragma once

#include <gtest/gtest.h>
#include <kstore/kstore.h>
#include <win16/kernel_testing.h>

#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/tests/fixture.h"

namespace app_test {

class DocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        ClearModified();
        MemFree(MemAlloc(GHND, 1));  // the memory reserve is made now, not inside a count
        document = new KceDocument(&firstTable, &currentTable, &drawing, &dimensions, &rulers);
    }
    void TearDown() override {
        FreeObjectList(drawing);
        while (KceTable* table = firstTable) {
            firstTable = table->next;
            ReleaseTable(table);
        }
        delete document;
        ClearModified();
    }

    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList drawing;
    DimensionRecord dimensions;
    RulerGridSettings rulers;
    KceDocument* document = nullptr;
    MessageBoxes messages;
};

}  // namespace app_test
