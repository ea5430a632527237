/*
 * Turns message numbers into texts and shows them to the user in the warning box. ShowMessage gets
 * its text from MessageText, which searches MessageTable, and adds the place of the failure to
 * message 1 before the box opens. It also counts the showings of message 2, and
 * NoMemoryMessagesShown hands that count to callers that must not report one memory failure twice.
 */
#include "app/messages.h"

#include <cstdio>
#include <cstdlib>

// The slots are not in numerical order (6 comes before 5, and 60 and 61 before 33), so a number is
// no index and a lookup has to search. A text added without enlarging MESSAGE_SLOTS has to replace
// an empty slot, and it must fit in 60 bytes with its terminating zero.
const MessageSlot MessageTable[MESSAGE_SLOTS] = {
    {1, "Internal Application Error."},
    {2, "Insufficient Memory For Operation."},
    {3, "Invalid Calculation."},
    {4, "No Cross Reference Selected."},
    {6, "Attribute Not Selected."},
    {5, "Invalid File Format."},
    {7, "No Data Selected to Update."},
    {8, "Row or Column Does Not Exist."},
    {9, "File is Password Protected."},
    {10, "Invalid Directory Path or File Name."},
    {11, "Stack Palette is Not Empty."},
    {12, "No Table or Symbol to Link On."},
    {13, "Array Extents Exceed Drawing Boundary."},
    {14, "No Table Selected."},
    {15, "Invalid or Duplicate Name."},
    {16, "Invalid Attribute Format."},
    {17, "No Tables Exist."},
    {18, "No Objects Exist For Current Table."},
    {19, "Objects Contain No Data."},
    {20, "File Creation Error."},
    {21, "File is Not a Korva File or is Corrupt."},
    {22, "Incorrect File Version or File is Corrupt."},
    {23, "Invalid Value."},
    {24, "Condition Already Exists."},
    {25, "Invalid Row Or Column."},
    {26, "Could Not Print Page."},
    {27, "Table Can Not be Modified While Stack Palette is Up."},
    {28, "Invalid Attribute Length."},
    {30, "Application Not Accepting Remote Requests."},
    {31, "Cannot Execute Application."},
    {60, "Warning: Memory Getting Low - Save Changes."},
    {61, "String Constant Too Long."},
    {33, "Syntax Error in String."},
    {34, "Too Many Decimals in Constant."},
    {35, "Illegal Character in String."},
    {36, "Undefined Function."},
    {37, "Divide By Zero Error."},
    {38, "Illegal Argument."},
    {39, "Wrong Number of Arguments."},
    {40, "Invalid Table Name."},
    {41, "Invalid Attribute Name."},
    {42, "Expression Expected between ( and )."},
    {43, "Missing )."},
    {44, "Missing Double Quote."},
    {45, "Unidentifed Table Attribute."},
    {46, "Expression Too Long."},
    {47, "Insufficient Number of Records to Calculate."},
    {48, "Illegal Date Format."},
    {49, "Illegal Time Format."},
    {62, "Excel 3.0 Format Not Implemented at This Time."},
    {500, "No Error Encountered."},
    {501, "Unknown Error Encountered."},
    {502, "Default Table Does Not Exist."},
    {503, "Unknown Table or Attribute Name."},
    {504, "Unknown Attribute Name."},
    {505, "Unknown Table Name."},
    {506, "Internal Operation Error."},
    {507, "Bad Character Encountered."},
    {508, "Unknown Function Encountered."},
    {509, "Wrong Type For This Function."},
    {0, ""},
    {0, ""},
    {0, ""},
    {0, ""},
    {0, ""},
    {0, ""},
};

std::string MessageText(int number) {
    for (const MessageSlot& slot : MessageTable) {
        if (slot.number == number) {
            return std::string(slot.text);
        }
    }
    char text[MESSAGE_TEXT_SIZE];
    // The longest result, for -2147483648, has 40 characters, so the 60-byte buffer holds any
    // number uncut.
    std::snprintf(text, sizeof text, "Internal Application Error : %d", number);
    return text;
}

namespace {
DWORD noMemoryShown = 0;
}

DWORD NoMemoryMessagesShown() {
    return noMemoryShown;
}

int ShowMessage(HWND owner, int number, int context, int /*unused*/) {
    if (number == MSG_NO_MEMORY) {
        // Counted before the box opens, so the count rises even if MessageBox itself fails.
        ++noMemoryShown;
    }
    std::string text = MessageText(number);
    if (number == MSG_INTERNAL_ERROR) {
        char place[32];
        // With context 301 and a remainder of 4 this gives " : 4X00301F". The first digit is
        // random and tells nothing about the failure; the context does.
        std::snprintf(place, sizeof place, " : %dX00%dF", std::rand() % 9, context);
        text += place;
    }
    return MessageBox(owner, text.c_str(), "Korva", MB_OK | MB_ICONEXCLAMATION);
}
