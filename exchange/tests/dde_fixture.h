// The program with a table Parts (Name C6, Price N6.1) for the DDE tests.
#pragma once

#include "data/tests/program_fixture.h"

namespace dde_test {

class PartsTest : public data_test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        table = MakeTable("Parts");
        ASSERT_TRUE(AddAttribute(Wnd->frameWindow, table, "Name", 'C', 'C', "", 6, 0));
        ASSERT_TRUE(AddAttribute(Wnd->frameWindow, table, "Price", 'N', 'C', "", 6, 1));
    }
    KceTable* table = nullptr;
};

}  // namespace dde_test
