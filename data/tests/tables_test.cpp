#include "data/tables.h"

#include "data/tests/fixture.h"

namespace data_test {
namespace {

TEST_F(TablesTest, NewTableEntersTheDocument) {
    KceTable* table = MakeTable("Pumps");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(FindTableByName(document, "PUMPS  "), table);
}

}  // namespace
}  // namespace data_test
