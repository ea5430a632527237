// The Array dialog: what it answers for OK and Cancel, where it starts, and the entries it
// refuses.
#include <win16/testing_dialogs.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

using namespace kstore_test;
using namespace win16::testing;

namespace {

// Scripts the next dialog as steps, each run when the dialog has taken the input that the one
// before queued (a field takes the focus at once when typed into, so each field is a step).
using Step = std::function<void(HWND dialog)>;
void ScriptNextDialog(std::vector<Step> steps) {
    OnNextDialog([steps = std::move(steps)](HWND dialog) {
        auto next = std::make_shared<std::size_t>(0);
        OnIdle([steps, next, dialog] {
            if (*next == steps.size()) {
                return false;
            }
            steps[(*next)++](dialog);
            return true;
        });
    });
}

// Replaces the field's text; an empty text deletes it.
Step Type(int id, std::string text) {
    return [id, text](HWND dialog) {
        TypeInto(dialog, id, text);
        if (text.empty()) {
            Key(VK_DELETE);
        }
    };
}
Step Click(int id) {
    return [id](HWND dialog) { ClickControl(dialog, id); };
}
Step Enter() {
    return [](HWND) { PressEnter(); };
}

std::string Text(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class ArrayDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetKernel();
        ResetDesktop(640, 480);
        WNDCLASS wc{};
        wc.lpfnWndProc = &DefWindowProc;
        wc.lpszClassName = "ArrayTestFrame";
        ASSERT_NE(RegisterClass(&wc), 0);
        frame.window = CreateWindow("ArrayTestFrame", "Korva", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                    0, 640, 480, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        ASSERT_TRUE(frame.window);
        drawing = std::make_unique<Drawing>();
        drawing->document->SetFrameWindow(&frame);
    }
    void TearDown() override {
        drawing.reset();
        ResetDesktop(640, 480);
    }

    MainKorvaPart& Program() { return *drawing->document->GetMainKorva(); }

    WindowHolder frame;
    std::unique_ptr<Drawing> drawing;
};

void ExpectParameters(const ArrayParameters& got, WORD rows, WORD columns, double across,
                      double down, BYTE flags) {
    EXPECT_EQ(got.ownerWindow, 0);
    EXPECT_EQ(got.rows, rows);
    EXPECT_EQ(got.columns, columns);
    EXPECT_DOUBLE_EQ(got.horizontalSpacing, across);
    EXPECT_DOUBLE_EQ(got.verticalSpacing, down);
    EXPECT_EQ(got.directionFlags, flags);
}

TEST_F(ArrayDialogTest, OkAnswersTheEntriesAndTheNextRunStartsFromThem) {
    std::strcpy(drawing->dimensions.unitName, "ft");
    ASSERT_TRUE(drawing->document->ShowObjectPalette());
    const HWND palette = drawing->document->GetObjectPaletteWindow();
    ScriptNextDialog({
        [&](HWND dialog) {
            EXPECT_FALSE(IsWindowEnabled(palette));  // no table chosen under the dialog
            char caption[32] = {};
            GetWindowText(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "Korva - Array");
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), frame.window);
            EXPECT_FALSE(IsWindowEnabled(frame.window));  // modal
            // A first run starts from one row and one column without spacing.
            EXPECT_EQ(Text(dialog, KCE_ARRAY_ROWS), "1");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_COLUMNS), "1");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_ACROSS), "0");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_ACROSS_UNIT), "ft");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_DOWN_UNIT), "ft");
            EXPECT_FALSE(IsDlgButtonChecked(dialog, KCE_ARRAY_ACROSS_EDGES));
        },
        Type(KCE_ARRAY_ROWS, "2"),
        Type(KCE_ARRAY_COLUMNS, " 3 "),
        Type(KCE_ARRAY_ACROSS, "1.5"),
        Type(KCE_ARRAY_DOWN, ".25"),
        Click(KCE_ARRAY_ACROSS_EDGES),
        [](HWND dialog) {
            const char* dir = std::getenv("KORVA_SCREENSHOT_DIR");
            EXPECT_TRUE(SaveWindowPng(dialog, std::string(dir ? dir : ".") + "/array_dialog.png"));
        },
        Enter(),
    });
    ExpectParameters(Program().AskArrayParameters(), 2, 3, 1.5, 0.25, ARRAY_ACROSS_EDGES);
    ExpectParameters(Program().GetArrayParameters(), 2, 3, 1.5, 0.25, ARRAY_ACROSS_EDGES);
    EXPECT_TRUE(IsWindowEnabled(frame.window));
    EXPECT_TRUE(IsWindowEnabled(palette));

    // The next run shows them; the vertical flag alone, then OK by its button.
    ScriptNextDialog({
        [](HWND dialog) {
            EXPECT_EQ(Text(dialog, KCE_ARRAY_ROWS), "2");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_COLUMNS), "3");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_ACROSS), "1.5");
            EXPECT_EQ(Text(dialog, KCE_ARRAY_DOWN), "0.25");
            EXPECT_TRUE(IsDlgButtonChecked(dialog, KCE_ARRAY_ACROSS_EDGES));
        },
        Click(KCE_ARRAY_ACROSS_EDGES),
        Click(KCE_ARRAY_DOWN_EDGES),
        Click(IDOK),
    });
    ExpectParameters(Program().AskArrayParameters(), 2, 3, 1.5, 0.25, ARRAY_DOWN_EDGES);
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// Cancel (its button or Escape) answers an array that makes no copy and keeps the last
// parameters, whatever was typed.
TEST_F(ArrayDialogTest, CancelAnswersNoCopiesAndKeepsTheLastParameters) {
    ArrayParameters last;
    last.rows = 4;
    last.columns = 5;
    last.horizontalSpacing = 2;
    last.directionFlags = ARRAY_DOWN_EDGES;
    Program().SetArrayParameters(last);
    for (bool escape : {false, true}) {
        ScriptNextDialog({
            [](HWND dialog) { EXPECT_EQ(Text(dialog, KCE_ARRAY_ROWS), "4"); },
            Type(KCE_ARRAY_ROWS, "9"),
            Type(KCE_ARRAY_ACROSS, "junk"),
            escape ? Step([](HWND) { PressEscape(); }) : Click(IDCANCEL),
        });
        ExpectParameters(Program().AskArrayParameters(), 1, 1, 0, 0, 0);
        ExpectParameters(Program().GetArrayParameters(), 4, 5, 2, 0, ARRAY_DOWN_EDGES);
    }
    EXPECT_TRUE(MessageBoxesShown().empty());
}

// A wrong entry is refused with a message that says what the field takes; the dialog stays
// open with the focus on it, and the entry put right is taken.
TEST_F(ArrayDialogTest, WrongEntriesAreRefusedAndTheDialogStays) {
    struct Case {
        int field;
        const char* wrong;
        const char* message;
    };
    const char* rows = "Rows must be a whole number from 1 to 32767.";
    const char* columns = "Columns must be a whole number from 1 to 32767.";
    const char* across = "The horizontal spacing must be a number of 0 or more.";
    const char* down = "The vertical spacing must be a number of 0 or more.";
    const Case cases[] = {
        {KCE_ARRAY_ROWS, "0", rows},           {KCE_ARRAY_ROWS, "", rows},
        {KCE_ARRAY_ROWS, "2.5", rows},         {KCE_ARRAY_ROWS, "32768", rows},
        {KCE_ARRAY_ROWS, "-3", rows},          {KCE_ARRAY_COLUMNS, "x", columns},
        {KCE_ARRAY_COLUMNS, "99999", columns}, {KCE_ARRAY_ACROSS, "-1", across},
        {KCE_ARRAY_ACROSS, "1,5", across},     {KCE_ARRAY_ACROSS, "1e999", across},
        {KCE_ARRAY_ACROSS, "inf", across},     {KCE_ARRAY_DOWN, "nan", down},
        {KCE_ARRAY_DOWN, " ", down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " for \"" + c.wrong + "\"");
        ResetDialogScripts();
        Program().SetArrayParameters(ArrayParameters{});
        AnswerNextMessageBox(IDOK);
        int focusAfter = 0;
        const char* right = c.field == KCE_ARRAY_ROWS ? "3" : "2";
        ScriptNextDialog({
            Type(KCE_ARRAY_ROWS, "3"),
            Type(c.field, c.wrong),
            Enter(),  // refused
            [&](HWND) { focusAfter = GetDlgCtrlID(GetFocus()); },
            Type(c.field, right),
            Enter(),
        });
        const ArrayParameters got = Program().AskArrayParameters();
        ASSERT_EQ(MessageBoxesShown().size(), 1u);
        EXPECT_EQ(MessageBoxesShown()[0].text, c.message);
        EXPECT_EQ(MessageBoxesShown()[0].caption, "Korva - Array");
        EXPECT_EQ(focusAfter, c.field);
        EXPECT_EQ(got.rows, 3);
        EXPECT_EQ(got.columns, c.field == KCE_ARRAY_COLUMNS ? 2 : 1);
        EXPECT_EQ(got.horizontalSpacing, c.field == KCE_ARRAY_ACROSS ? 2 : 0);
        EXPECT_EQ(got.verticalSpacing, c.field == KCE_ARRAY_DOWN ? 2 : 0);
    }
}

// Once the document knows its units per inch, a spacing may be no longer than 32767 logical
// units: with 1000 per inch across, 500 down and 2 units to the inch, 65.534 and 131.068 units.
TEST_F(ArrayDialogTest, SpacingsStayWithinTheLogicalRange) {
    drawing->document->SetUnitsPerInch(1000, 500);
    drawing->dimensions.scale = 2;
    AnswerNextMessageBox(IDOK);
    AnswerNextMessageBox(IDOK);
    ScriptNextDialog({
        Type(KCE_ARRAY_ACROSS, "65.6"),
        Enter(),
        Type(KCE_ARRAY_ACROSS, "65.534"),
        Type(KCE_ARRAY_DOWN, "131.1"),
        Enter(),
        Type(KCE_ARRAY_DOWN, "131.068"),
        Enter(),
    });
    const ArrayParameters got = Program().AskArrayParameters();
    EXPECT_DOUBLE_EQ(got.horizontalSpacing, 65.534);
    EXPECT_DOUBLE_EQ(got.verticalSpacing, 131.068);
    ASSERT_EQ(MessageBoxesShown().size(), 2u);
    EXPECT_EQ(MessageBoxesShown()[0].text,
              "The horizontal spacing must be a number from 0 to 65.534 in.");
    EXPECT_EQ(MessageBoxesShown()[1].text,
              "The vertical spacing must be a number from 0 to 131.068 in.");
}

}  // namespace
