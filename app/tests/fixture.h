// Shared pieces of the shell's tests: a recorder of the numbered messages shown.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/messages.h"

namespace app_test {

// Records every numbered message shown while it lives.
class MessageRecorder {
  public:
    MessageRecorder() { SetMessageObserver(&MessageRecorder::Record, this); }
    ~MessageRecorder() { SetMessageObserver(nullptr, nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<ShownMessage> shown;
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (const ShownMessage& message : shown) {
            numbers.push_back(message.number);
        }
        return numbers;
    }

  private:
    static void Record(const ShownMessage& message, void* context) {
        static_cast<MessageRecorder*>(context)->shown.push_back(message);
    }
};

}  // namespace app_test
