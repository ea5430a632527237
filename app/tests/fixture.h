// Shared pieces of the program's tests: the numbered messages a test expects, answered in their
// boxes, and the record of what the boxes said.
#pragma once

#include <gtest/gtest.h>
#include <win16/testing_dialogs.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"

namespace app_test {

// While it lives, the message boxes a test expects are answered as they show and listed. A box
// nobody answered stops the test program (the headless desktop never clicks), so queue one
// answer for every message the step under test should show.
class MessageBoxes {
  public:
    MessageBoxes() { win16::testing::ResetDialogScripts(); }
    ~MessageBoxes() { win16::testing::ResetDialogScripts(); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    // The next `count` boxes are answered with `answer`.
    void Answer(int count = 1, int answer = IDOK) {
        for (int i = 0; i < count; ++i) {
            win16::testing::AnswerNextMessageBox(answer);
        }
    }
    // Forgets the boxes shown so far and any answer still queued.
    void Clear() { win16::testing::ResetDialogScripts(); }

    const std::vector<win16::testing::MessageBoxRecord>& Shown() const {
        return win16::testing::MessageBoxesShown();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : Shown()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // The number of each numbered message shown: the slot whose text the box showed (message 1
    // by its text before the place code), -1 for a box that showed no numbered message.
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (const auto& box : Shown()) {
            numbers.push_back(NumberOf(box.text));
        }
        return numbers;
    }

  private:
    static int NumberOf(std::string_view text) {
        const std::string internal = MessageText(MSG_INTERNAL_ERROR) + " : ";
        if (text.starts_with(internal)) {
            return MSG_INTERNAL_ERROR;
        }
        for (const MessageSlot& slot : MessageTable) {
            if (slot.number != 0 && text == slot.text) {
                return slot.number;
            }
        }
        return -1;
    }
};

}  // namespace app_test
