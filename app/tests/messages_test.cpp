#include "app/messages.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

struct Seen {
    std::vector<ShownMessage> messages;
};

void Record(const ShownMessage& message, void* context) {
    static_cast<Seen*>(context)->messages.push_back(message);
}

TEST(MessageTable, HoldsTheNumbersInTheirOrderAndSixEmptySlots) {
    std::vector<int> expected = {1, 2, 3, 4, 6, 5};
    for (int n = 7; n <= 28; ++n)
        expected.push_back(n);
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
    EXPECT_EQ(MessageText(0), "");
    EXPECT_EQ(MessageText(29), "Internal Application Error : 29");
}

TEST(ShowMessage, ComposesTheTextAndTellsTheObserver) {
    Seen seen;
    SetMessageObserver(Record, &seen);
    EXPECT_EQ(ShowMessage(HWND{}, 15, 0), MESSAGE_ANSWER_OK);
    ShowMessage(HWND(DWORD(7)), 1, 311);
    SetMessageObserver(nullptr, nullptr);
    ShowMessage(HWND{}, 2, 0);  // no observer: nobody hears it
    ASSERT_EQ(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0].text, "Invalid or Duplicate Name.");
    EXPECT_EQ(seen.messages[1].owner, HWND(DWORD(7)));
    EXPECT_EQ(seen.messages[1].context, 311);
    EXPECT_TRUE(std::regex_match(seen.messages[1].text,
                                 std::regex(R"(Internal Application Error\. : [0-8]X00311F)")))
        << seen.messages[1].text;
}

}  // namespace
