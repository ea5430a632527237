/*
 * Checks the message table slot by slot, the text looked up for a number, and the box that
 * ShowMessage puts up. The box tests queue an answer first and then read back what was shown, so
 * the lookup is also seen through the text the user gets.
 */
#include "app/messages.h"

#include <gtest/gtest.h>
#include <win16/testing.h>

#include <regex>
#include <set>

#include "app/tests/fixture.h"

namespace {

TEST(MessageTable, HoldsTheNumbersInTheirOrderAndSixEmptySlots) {
    std::vector<int> expected = {1, 2, 3, 4, 6, 5};
    for (int n = 7; n <= 28; ++n)
        expected.push_back(n);
    // The table is not sorted: 5 and 6 are swapped, 60 and 61 follow 31, and 62 follows 49.
    // Numbers 29 and 32 have no slot. The slots add up as 6 + 22 + 4 + 17 + 1 + 10 + 6 = 66.
    for (int n : {30, 31, 60, 61})
        expected.push_back(n);
    for (int n = 33; n <= 49; ++n)
        expected.push_back(n);
    expected.push_back(62);
    for (int n = 500; n <= 509; ++n)
        expected.push_back(n);
    for (int i = 0; i < 6; ++i)
        expected.push_back(0);
    ASSERT_EQ(expected.size(), std::size_t(MESSAGE_SLOTS));
    for (int i = 0; i < MESSAGE_SLOTS; ++i) {
        EXPECT_EQ(MessageTable[i].number, expected[std::size_t(i)]) << "slot " << i;
    }
}

TEST(MessageText, GivesTheTextOrTheFallback) {
    EXPECT_EQ(MessageText(15), "Invalid or Duplicate Name.");
    EXPECT_EQ(MessageText(28), "Invalid Attribute Length.");
    EXPECT_EQ(MessageText(509), "Wrong Type For This Function.");
    // 0 is the number held by the empty slots and gives an empty text, while 29 is in no slot and
    // gets the fallback with its number.
    EXPECT_EQ(MessageText(0), "");
    EXPECT_EQ(MessageText(29), "Internal Application Error : 29");
}

class ShowMessageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
    }
    app_test::MessageBoxes boxes;
};

TEST_F(ShowMessageTest, ShowsTheWarningBoxAndReturnsItsAnswer) {
    HWND owner = CreateWindow("STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    boxes.Answer();
    EXPECT_EQ(ShowMessage(owner, 15, 0), IDOK);
    boxes.Answer();
    ShowMessage(owner, 1, 311);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const auto& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "Korva");
        EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid or Duplicate Name.");
    // The place 311 appears as five digits between X and F, after a single digit from 0 to 8.
    EXPECT_TRUE(std::regex_match(boxes.Shown()[1].text,
                                 std::regex(R"(Internal Application Error\. : [0-8]X00311F)")))
        << boxes.Shown()[1].text;
    EXPECT_EQ(boxes.Numbers(), (std::vector<int>{15, 1}));
    DestroyWindow(owner);
}

}  // namespace
