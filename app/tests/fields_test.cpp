/*
 * Drives ReadNumericField and SpinNumericField through a real edit control and compares the value
 * and state they return, the text left in the field and the messages shown. Every test gets a
 * fresh desktop and a window holding an empty edit field and two scroll bars, so no text carries
 * over between tests. The recorder of message boxes is part of the fixture, and an answer has to
 * be queued before the call that is expected to refuse its input.
 */
#include "app/fields.h"

#include <gtest/gtest.h>
#include <win16/testing.h>

#include <string>

#include "app/tests/fixture.h"

namespace {

constexpr int FIELD = 101;
constexpr int SPIN = 102;
// A second bar whose only use is to be the wrong one: its notifications must not move the field
// that belongs to SPIN.
constexpr int OTHER_SPIN = 103;

// A window standing in for a dialog: an edit field and two scroll bars.
class FieldsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        dialog = CreateWindow("STATIC", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        // For a child window the menu parameter carries the control id, which is how
        // GetDlgItemText and SetDlgItemText find the field later.
        CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, dialog,
                     HMENU(static_cast<DWORD>(FIELD)), HINSTANCE{}, nullptr);
        spin = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 120, 10, 16, 20,
                            dialog, HMENU(static_cast<DWORD>(SPIN)), HINSTANCE{}, nullptr);
        otherSpin =
            CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 140, 10, 16, 20, dialog,
                         HMENU(static_cast<DWORD>(OTHER_SPIN)), HINSTANCE{}, nullptr);
    }
    // Destroying the parent destroys its three child controls with it.
    void TearDown() override { DestroyWindow(dialog); }
    std::string Field() const {
        char text[40] = {};
        GetDlgItemText(dialog, FIELD, text, sizeof text);
        return text;
    }

    HWND dialog{};
    HWND spin{};
    HWND otherSpin{};
    app_test::MessageBoxes messages;
};

TEST_F(FieldsTest, DecimalsFractionsAndWhatIsRefused) {
    struct Case {
        const char* text;
        double value;
        int state;
    };
    // An empty field counts as 0 and is accepted, and "1/0" keeps its numerator 1 as the value.
    // "x/0" has two faults and reports the letter, not the zero denominator.
    for (const Case& c : {Case{"12.5", 12.5, FIELD_OK}, Case{"3/4", 0.75, FIELD_OK},
                          Case{"-2", -2, FIELD_OK}, Case{"", 0, FIELD_OK},
                          Case{"1/0", 1, FIELD_ZERO_DENOMINATOR}, Case{"1.2.3", 0, FIELD_DOTS},
                          Case{"1/2/3", 0, FIELD_SLASHES}, Case{"12a", 0, FIELD_LETTER},
                          Case{"1.5/2.5.1", 0, FIELD_DOTS}, Case{"x/0", 0, FIELD_LETTER}}) {
        // Drops the boxes of the case before, so that Numbers() speaks of this case alone.
        messages.Clear();
        // Relies on the order of the state constants: states from FIELD_LETTER up expect one
        // MSG_INVALID_VALUE box, the states below it none.
        const bool refused = c.state >= FIELD_LETTER;
        if (refused) {
            messages.Answer();
        }
        SetDlgItemText(dialog, FIELD, c.text);
        const NumericField field = ReadNumericField(dialog, FIELD);
        EXPECT_DOUBLE_EQ(field.value, c.value) << c.text;
        EXPECT_EQ(field.state, c.state) << c.text;
        EXPECT_EQ(messages.Numbers(),
                  refused ? std::vector<int>{MSG_INVALID_VALUE} : std::vector<int>{})
            << c.text;
    }
}

TEST_F(FieldsTest, OnlyTheFirstNineteenCharactersAreRead) {
    // The text has 22 digits. A reader that took one more than 19 would give a value ten times as
    // large.
    SetDlgItemText(dialog, FIELD, "1234567890123456789999");
    EXPECT_DOUBLE_EQ(ReadNumericField(dialog, FIELD).value, 1234567890123456789.0);
}

TEST_F(FieldsTest, SpinStepsWithinTheLimits) {
    struct Case {
        const char* before;
        int code;
        double minimum, maximum;
        const char* after;
        double value;
    };
    // Line and page codes both step by one, and up adds. 9.5 + 1 = 10.5 is cut to the maximum 10
    // and 0.5 - 1 to the minimum 0. In the crossed case 5 + 1 = 6 lies below the minimum 8 and
    // above the maximum 2, and the maximum wins.
    for (const Case& c : {Case{"9.5", int(SB_LINEUP), 0, 10, "10.0", 10},
                          Case{"3", int(SB_PAGEUP), 0, 10, "4.0", 4},
                          Case{"0.5", int(SB_LINEDOWN), 0, 10, "0.0", 0},
                          Case{"5", int(SB_PAGEDOWN), 0, 10, "4.0", 4},
                          Case{"5", int(SB_LINEUP), 8, 2, "2.0", 2}}) {  // crossed: maximum
        SetDlgItemText(dialog, FIELD, c.before);
        const NumericField field =
            SpinNumericField(dialog, c.code, spin, FIELD, SPIN, c.minimum, c.maximum, 1, 1);
        EXPECT_EQ(Field(), c.after) << c.before << " code " << c.code;
        EXPECT_DOUBLE_EQ(field.value, c.value) << c.before;
        EXPECT_EQ(field.state, FIELD_OK) << c.before;
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(FieldsTest, SpinDoesNothingForOtherCodesOrBarsAndKeepsABadField) {
    SetDlgItemText(dialog, FIELD, "5");
    // Each pair misses in one way: a code that is no step from the right bar, then a step from the
    // wrong bar and from no bar.
    for (const auto& [code, bar] :
         {std::pair{int(SB_THUMBPOSITION), spin}, std::pair{int(SB_LINEUP), otherSpin},
          std::pair{int(SB_LINEUP), HWND{}}}) {
        const NumericField field = SpinNumericField(dialog, code, bar, FIELD, SPIN, 0, 10, 1, 1);
        EXPECT_EQ(field.state, FIELD_UNCHANGED);
        // The value is 0 although the field holds 5, so a caller has to look at the state before
        // using the value.
        EXPECT_DOUBLE_EQ(field.value, 0);
    }
    EXPECT_EQ(Field(), "5");

    SetDlgItemText(dialog, FIELD, "5b");
    messages.Answer();
    EXPECT_EQ(SpinNumericField(dialog, SB_LINEUP, spin, FIELD, SPIN, 0, 10, 1, 1).state,
              FIELD_LETTER);
    EXPECT_EQ(Field(), "5b") << "a bad field is left for the user to mend";
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_INVALID_VALUE});
}

}  // namespace
