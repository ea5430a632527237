// The program's numbered messages: the table of their texts and the warning box that shows one.
//
// Every failure the program reports to the user is a number looked up in MessageTable and shown
// in the warning box: caption "Korva", the exclamation icon and one OK button.
#pragma once

#include <windows.h>

#include <string>

inline constexpr int MESSAGE_SLOTS = 66;
inline constexpr int MESSAGE_TEXT_SIZE = 60;

struct MessageSlot {
    WORD number;
    char text[MESSAGE_TEXT_SIZE];
};

// 66 slots: the numbered texts, then six empty slots of number 0.
extern const MessageSlot MessageTable[MESSAGE_SLOTS];

// The numbers the program passes most often.
inline constexpr int MSG_INTERNAL_ERROR = 1;
inline constexpr int MSG_NO_MEMORY = 2;
inline constexpr int MSG_INVALID_FORMAT = 5;
inline constexpr int MSG_NO_ATTRIBUTE = 6;
inline constexpr int MSG_BAD_PATH = 10;
inline constexpr int MSG_ARRAY_EXTENTS = 13;
inline constexpr int MSG_NO_TABLE = 14;
inline constexpr int MSG_BAD_NAME = 15;
inline constexpr int MSG_BAD_ATTRIBUTE_FORMAT = 16;
inline constexpr int MSG_NO_TABLES = 17;
inline constexpr int MSG_NO_RECORDS = 18;
inline constexpr int MSG_NO_DATA = 19;
inline constexpr int MSG_FILE_ERROR = 20;
inline constexpr int MSG_NOT_KORVA_FILE = 21;
inline constexpr int MSG_INVALID_VALUE = 23;
inline constexpr int MSG_PRINT_FAILED = 26;
inline constexpr int MSG_BAD_ATTRIBUTE_LENGTH = 28;
inline constexpr int MSG_MEMORY_LOW = 60;

// Context codes: where a failure happened (only message 1 shows it).
inline constexpr int CONTEXT_NONE = 0;
inline constexpr int CONTEXT_LOCK = 301;
inline constexpr int CONTEXT_ALLOCATE = 302;
inline constexpr int CONTEXT_FREE = 303;

// The text of the first slot with that number (0 gives the empty text of an empty slot); an
// unknown number gives "Internal Application Error : <number>".
std::string MessageText(int number);

// Shows the message in the warning box owned by `owner`; message 1 is followed by
// " : <digit 0-8>X00<context>F". Returns the box's answer.
int ShowMessage(HWND owner, int number, int context = CONTEXT_NONE, int unused = 0);
// How many times message 2 has been shown since the start: a reader that reports a memory
// failure at its end compares the count, so that a failure already shown where it happened is
// not shown twice.
DWORD NoMemoryMessagesShown();
