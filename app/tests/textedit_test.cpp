// Texts typed on the canvas with both text tools: new texts and existing ones, the caret, the
// keys, the end of the edit, and the Edit Text dialog for texts that cannot be edited in place.
#include <gtest/gtest.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/textedit.h"
#include "app/view.h"
#include "draw/text.h"
#include "resources/korva_ids.h"

namespace {

using namespace win16::testing;

class TextEditTest : public app_test::StartedShellTest {
  protected:

    void Choose(int tool) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, WPARAM(tool), 0);
        RunUntilIdle();
    }
    void ClickAt(int x, int y) {
        AdvanceClock(1000);
        Click(ClientPoint(canvas, x, y));
        RunUntilIdle();
    }
    void Type(const std::string& text) {
        TypeText(text);
        RunUntilIdle();
    }
    void Press(int key) {
        Key(key);
        RunUntilIdle();
    }
    std::vector<COLORREF> Screen() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                pixels.push_back(ClientPixel(canvas, x, y));
            }
        }
        return pixels;
    }
    // The canvas as a full repaint of the drawing shows it.
    std::vector<COLORREF> Repainted() {
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        return Screen();
    }
    std::string TextOf(const DrawingObject& object) const {
        const LockedText text(object);
        return std::string(text.get());
    }
    DrawingObject* Last() const {
        return Wnd->objects.first ? Wnd->objects.first->previous : nullptr;
    }
    POINT Caret() const {
        POINT p{};
        GetCaretPos(&p);
        return p;
    }
    // The width of a text in the editor's font, in device units.
    int DeviceWidth(const std::string& text) const {
        CanvasDC view(ViewIndex);
        HGDIOBJ old = SelectObject(view, TextEditor().editFont);
        const int logical = LOWORD(GetTextExtent(view, text.data(), int(text.size())));
        POINT p[2] = {{0, 0}, {std::int16_t(logical), 0}};
        LPtoDP(view, p, 2);
        SelectObject(view, old);
        return p[1].x - p[0].x;
    }
    // Types a text with the tool at (x, y) and ends it with Escape: the new object.
    DrawingObject* MakeText(int tool, int x, int y, const std::string& text) {
        Choose(tool);
        ClickAt(x, y);
        Type(text);
        Press(VK_ESCAPE);
        return Last();
    }
    // Selects the object with the Selector, then takes the text tool (the selection stays).
    void SelectThenTake(int tool, const DrawingObject& object) {
        Choose(TOOL_SELECTOR);
        CanvasDC view(ViewIndex);
        POINT p{std::int16_t(object.rect.left + 4), std::int16_t(object.rect.top + 4)};
        LPtoDP(view, &p, 1);
        ClickAt(p.x + 1, p.y + 1);
        Choose(tool);
    }

};

TEST_F(TextEditTest, TypingANewTextPutsTheCaretAfterEachCharacterAndLine) {
    const std::vector<COLORREF> before = Screen();
    Choose(TOOL_TEXT);
    ClickAt(100, 80);
    ASSERT_EQ(Wnd->gesture.textOpen, 1);
    EXPECT_EQ(Caret().x, 100);
    EXPECT_EQ(Caret().y, 80);
    EXPECT_TRUE(CaretVisible());

    Type("Hi");
    EXPECT_EQ(TypedText(), "Hi");
    EXPECT_EQ(Caret().x, 100 + DeviceWidth("Hi"));
    EXPECT_NE(Screen(), before);  // the text shows as it is typed

    Press(VK_RETURN);
    Type("yo");
    EXPECT_EQ(TypedText(), "Hi\ryo");
    const int line = TextEditor().lineHeight;
    EXPECT_EQ(Caret().y, 80 + line);
    EXPECT_EQ(Caret().x, 100 + DeviceWidth("yo"));

    Press(VK_BACK);
    EXPECT_EQ(TypedText(), "Hi\ry");
    // Left over the line's start goes to the end of the line above; the arrows move the caret,
    // not the pointer.
    POINT pointer{};
    GetCursorPos(&pointer);
    Press(VK_LEFT);
    Press(VK_LEFT);
    POINT after{};
    GetCursorPos(&after);
    EXPECT_EQ(after, pointer);
    EXPECT_EQ(TextEditor().index, 2);
    EXPECT_EQ(Caret().y, 80);
    EXPECT_EQ(Caret().x, 100 + DeviceWidth("Hi"));
    Press(VK_HOME);
    EXPECT_EQ(TextEditor().index, 0);
    Type("O");
    EXPECT_EQ(TypedText(), "OHi\ry");
    Press(VK_END);
    EXPECT_EQ(TextEditor().index, 4);  // the start of the next line
    EXPECT_EQ(Caret().y, 80 + line);
    Press(VK_END);
    EXPECT_EQ(TextEditor().index, 5);
    Press(VK_UP);
    EXPECT_EQ(Caret().y, 80);
    Press(VK_DOWN);
    EXPECT_EQ(Caret().y, 80 + line);

    // Escape makes the object; the screen then is what a repaint of the drawing shows.
    Press(VK_END);
    Type("\r");  // a return at the end is dropped
    Press(VK_ESCAPE);
    EXPECT_EQ(Wnd->gesture.textOpen, 0);
    EXPECT_FALSE(CaretVisible());
    ASSERT_EQ(Wnd->objects.count, 1);
    DrawingObject* text = Last();
    EXPECT_EQ(text->kind, KIND_TEXT);
    EXPECT_EQ(TextOf(*text), "OHi\ry");
    EXPECT_GT(text->rect.right, text->rect.left);
    EXPECT_EQ(text->originX, text->rect.left);
    EXPECT_TRUE(GetModified());
    const std::vector<COLORREF> shown = Screen();
    EXPECT_EQ(shown, Repainted());
}

TEST_F(TextEditTest, EscapeOnAnEmptyNewTextMakesNothingAndRestoresTheScreen) {
    const std::vector<COLORREF> before = Screen();
    Choose(TOOL_TEXT_BLOCKS);
    ClickAt(120, 90);
    Type("ab");
    Press(VK_BACK);
    Press(VK_BACK);
    Press(VK_BACK);  // nothing left to remove
    EXPECT_EQ(TypedText(), "");
    Press(VK_ESCAPE);
    EXPECT_EQ(Wnd->objects.count, 0);
    EXPECT_EQ(Wnd->gesture.textOpen, 0);
    RunUntilIdle();
    EXPECT_EQ(Screen(), before);
}

TEST_F(TextEditTest, BothToolsMakeTheirKindAndAClickWithATextOpenEndsIt) {
    DrawingObject* block = MakeText(TOOL_TEXT_BLOCKS, 60, 60, "Block");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->kind, KIND_TEXT_BLOCK);
    Choose(TOOL_TEXT);
    ClickAt(60, 200);
    Type("Plain");
    ClickAt(300, 200);  // a click elsewhere ends the text and drops the tool
    EXPECT_EQ(Wnd->gesture.textOpen, 0);
    ASSERT_EQ(Wnd->objects.count, 2);
    EXPECT_EQ(Last()->kind, KIND_TEXT);
    EXPECT_EQ(TextOf(*Last()), "Plain");
}

TEST_F(TextEditTest, EditingAnExistingTextPlacesTheCaretAtTheClickAndReplacesItsText) {
    DrawingObject* text = MakeText(TOOL_TEXT_BLOCKS, 80, 60, "first\rsecond");
    ASSERT_TRUE(text);
    const RECT oldRect = text->rect;
    SelectThenTake(TOOL_TEXT, *text);
    ASSERT_EQ(GetSelection()->GetLength(), 1u);

    // A press on the second line, just after "se".
    CanvasDC view(ViewIndex);
    POINT top{text->rect.left, text->rect.top};
    LPtoDP(view, &top, 1);
    const int line = [&] {
        ClickAt(top.x + 1, top.y + 1);  // starts the edit on the first line
        return TextEditor().lineHeight;
    }();
    ASSERT_EQ(Wnd->gesture.textOpen, 1);
    EXPECT_EQ(TextEditor().index, 0);
    Press(VK_ESCAPE);
    SelectThenTake(TOOL_TEXT, *text);
    const int x = top.x + DeviceWidth("se") + 1;
    ClickAt(x, top.y + line + line / 2);
    EXPECT_EQ(TextEditor().index, 8);  // "first\r" and "se"
    EXPECT_EQ(Caret().y, top.y + line);
    Type("X");
    Press(VK_DELETE);  // the "c"
    EXPECT_EQ(TypedText(), "first\rseXond");
    Press(VK_ESCAPE);
    EXPECT_EQ(TextOf(*text), "first\rseXond");
    // Edited while the Text tool is current, the block becomes a plain text.
    EXPECT_EQ(text->kind, KIND_TEXT);
    EXPECT_EQ(text->rect.left, oldRect.left);
    EXPECT_EQ(Wnd->objects.count, 1);
    const std::vector<COLORREF> shown = Screen();
    EXPECT_EQ(shown, Repainted());
}

TEST_F(TextEditTest, TheBufferGrowsInSteps) {
    Choose(TOOL_TEXT);
    ClickAt(10, 10);
    ASSERT_EQ(GlobalSize(TextEditor().buffer), 512u);
    const std::string many(503, 'a');
    for (char c : many) {
        EditTextChar(c);
    }
    EXPECT_EQ(GlobalSize(TextEditor().buffer), 512u);
    EditTextChar('b');
    EXPECT_EQ(GlobalSize(TextEditor().buffer), 1024u);
    EXPECT_EQ(TypedText().size(), 504u);
    EditTextChar(VK_ESCAPE);
    RunUntilIdle();
    EXPECT_EQ(Last()->area.text.length, 504);
}

TEST_F(TextEditTest, ARotatedTextIsEditedInTheDialog) {
    DrawingObject* text = MakeText(TOOL_TEXT, 100, 100, "turn");
    ASSERT_TRUE(text);
    text->angle = 90;
    // OK with a new text of two lines.
    OnNextDialog([](HWND dialog) {
        char caption[40] = {};
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Editing Text...");
        char shown[40] = {};
        GetDlgItemText(dialog, IDC_EDIT_TEXT, shown, sizeof shown);
        EXPECT_STREQ(shown, "turn");
        TypeInto(dialog, IDC_EDIT_TEXT, "up\rdown");
        ClickControl(dialog, IDOK);
    });
    EditTextObject(*text, POINT{0, 0});
    RunUntilIdle();
    EXPECT_EQ(TextOf(*text), "up\rdown");
    EXPECT_EQ(Wnd->gesture.textOpen, 0);
    EXPECT_FALSE(TextEditor().buffer);

    // OK with nothing, and Cancel, leave it as it was.
    for (int button : {IDOK, IDCANCEL}) {
        OnNextDialog([button](HWND dialog) {
            TypeInto(dialog, IDC_EDIT_TEXT, button == IDOK ? "" : "gone");
            ClickControl(dialog, button);
        });
        EditTextObject(*text, POINT{0, 0});
        RunUntilIdle();
        EXPECT_EQ(TextOf(*text), "up\rdown");
    }
}

TEST_F(TextEditTest, TheDialogTakesNoMoreThanItsLimitAndKeepsALongerText) {
    DrawingObject* text = MakeText(TOOL_TEXT, 100, 100, "x");
    ASSERT_TRUE(text);
    text->angle = 180;
    OnNextDialog([](HWND dialog) {
        TypeInto(dialog, IDC_EDIT_TEXT, std::string(EDIT_TEXT_LIMIT + 50, 'k'));
        ClickControl(dialog, IDOK);
    });
    EditTextObject(*text, POINT{0, 0});
    RunUntilIdle();
    EXPECT_EQ(text->area.text.length, EDIT_TEXT_LIMIT);

    // A text longer than the limit is shown whole and kept whole.
    const std::string longer(EDIT_TEXT_LIMIT + 200, 'z');
    ASSERT_TRUE(SetTextObjectText(*text, longer, true, CanvasDC(ViewIndex),
                                  CanvasDrawSettings()));
    OnNextDialog([](HWND dialog) { ClickControl(dialog, IDOK); });
    EditTextObject(*text, POINT{0, 0});
    RunUntilIdle();
    EXPECT_EQ(TextOf(*text), longer);
}

}  // namespace
