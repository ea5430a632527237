// Based On conditions: which condition of a chain wins, the size rule, removing a look, painting
// with a look, Set Based On, and conditions kept by the drawing file and read from older files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/files.h"
#include "data/basedon.h"
#include "data/basesize.h"
#include "data/conditions.h"
#include "data/display.h"
#include "data/tests/program_fixture.h"
#include "draw/attributes.h"
#include "draw/preferences.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "draw/values.h"

namespace data_test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class ConditionTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        table = MakeTable("Pumps");
        AddAttribute(HWND{}, table, "Flow", 'N', ' ', "", 6, 0);
        AddAttribute(HWND{}, table, "Kind", 'C', ' ', "", 6, 0);
    }
    // A record symbol placed at (left, top), 100 x 50, drawn as one filled rectangle.
    DrawingObject* Pump(const char* flow, const char* kind = "") {
        DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 100, 50}, 0, 0);
        box->penWidth = 1;
        box->area.filled.fillStyle = FILL_SOLID_FIRST;
        box->area.filled.fillColor = RGB(255, 255, 255);
        DrawingObject* symbol = new DrawingObject;
        symbol->kind = KIND_RECORD_SYMBOL;
        ObjectListAppend(symbol->area.record.members, box);
        box->parent = symbol;
        symbol->rect = {40, 60, 140, 110};
        symbol->originX = 40;
        symbol->originY = 60;
        ObjectListAppend(Wnd->objects, symbol);
        char fields[13] = {};
        std::snprintf(fields, sizeof fields, "%6s%-6s", flow, kind);
        const std::string_view text = fields;
        CreateRecord(table, &text, RECORD_SHOWN, "P", symbol, true);
        return symbol;
    }
    // A condition of the table: its text and fill colour, with `size` as its size rule.
    ConditionBlock* Add(const char* text, COLORREF fill, BYTE parts = 0xC0, double factor = 1.0) {
        ConditionBlock* block = NewCondition();
        block->text = text;
        ConditionLook look = HeadLook(*block);
        look.parts = parts;
        look.fillColor = fill;
        look.fillFlags = 0;  // the colours apply
        look.lineFlags = 0;
        look.fillPattern = FILL_SOLID_FIRST;
        look.factor = factor;
        SetHeadLook(*block, look);
        ConditionBlock** end = &table->conditions;
        while (*end) {
            end = &(*end)->next;
        }
        *end = block;
        return block;
    }
    static COLORREF AppliedFill(const DrawingObject* symbol) {
        ConditionLook look;
        return ReadLookBlock(symbol->area.record.look, look) ? look.fillColor : COLORREF(1);
    }
    KceTable* table = nullptr;
};

TEST_F(ConditionTest, TheFirstConditionThatHoldsWins) {
    Add("Pumps.Flow > 100", kRed);
    Add("Pumps.Flow > 10", kBlue);
    Add("Pumps.Flow > 1", RGB(0, 255, 0));
    DrawingObject* high = Pump("500");
    DrawingObject* middle = Pump("50");
    DrawingObject* low = Pump("0");
    ApplyTableConditionsAll(table);
    EXPECT_EQ(AppliedFill(high), kRed);
    EXPECT_EQ(AppliedFill(middle), kBlue) << "the second holds, whatever the third says";
    EXPECT_EQ(low->area.record.look, HGLOBAL{}) << "none holds: no look";
    // The value changes: the look follows; applying twice changes nothing more.
    StoreFieldValue(middle->area.record.record, "     0", 0, 6);
    EXPECT_EQ(ApplyConditionsForObject(middle), 1);
    EXPECT_EQ(middle->area.record.look, HGLOBAL{});
    EXPECT_EQ(ApplyConditionsForObject(high), 0);
    // A condition that gives no truth value counts as false, with its message.
    FreeConditionChain(table->conditions);
    table->conditions = nullptr;
    Add("Pumps.Flow * 2", kRed);
    Add("Pumps.Flow > 1", kBlue);
    messages.Answer(3);  // once for each of the three records
    ApplyTableConditionsAll(table);
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{509, 509, 509}));
    EXPECT_EQ(AppliedFill(high), kBlue);
    EXPECT_EQ(ConditionCount(table->conditions), 2);
}

TEST_F(ConditionTest, TheSizeRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr BYTE kSize = LOOK_PART_SIZE;
    struct Case {
        const char* what;
        BYTE parts;
        double factor;
        const char* text;
        const char* flow;
        RECT rect;  // 100 x 50 at (40, 60) before
    };
    const Case cases[] = {
        {"fixed 2 on width", kSize | LOOK_SIZE_WIDTH, 2.0, "1 > 0", "1", {40, 60, 240, 110}},
        {"fixed 2 on height", kSize | LOOK_SIZE_HEIGHT, 2.0, "1 > 0", "1", {40, 10, 140, 110}},
        {"fixed 0.5 on both", kSize | LOOK_SIZE_BOTH, 0.5, "1 > 0", "1", {40, 85, 90, 110}},
        {"size part off", LOOK_SIZE_WIDTH, 2.0, "1 > 0", "1", {40, 60, 140, 110}},
        {"variable Flow / 10",
         kSize | LOOK_SIZE_VARIABLE | LOOK_SIZE_WIDTH,
         10.0,
         "Pumps.Flow > 0",
         "30",
         {40, 60, 340, 110}},
        {"variable on a text attribute",
         kSize | LOOK_SIZE_VARIABLE | LOOK_SIZE_WIDTH,
         10.0,
         "Pumps.Kind > \"\"",
         "30",
         {40, 60, 140, 110}},
        // What cannot be a size leaves the size as it is.
        {"divisor 0",
         kSize | LOOK_SIZE_VARIABLE | LOOK_SIZE_WIDTH,
         0.0,
         "Pumps.Flow > 0",
         "30",
         {40, 60, 140, 110}},
        {"negative factor", kSize | LOOK_SIZE_WIDTH, -2.0, "1 > 0", "1", {40, 60, 140, 110}},
        {"NaN factor", kSize | LOOK_SIZE_WIDTH, nan, "1 > 0", "1", {40, 60, 140, 110}},
        {"infinite factor", kSize | LOOK_SIZE_WIDTH, inf, "1 > 0", "1", {40, 60, 140, 110}},
        {"past 16 bits", kSize | LOOK_SIZE_WIDTH, 700.0, "1 > 0", "1", {40, 60, 140, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeConditionChain(table->conditions);
        table->conditions = nullptr;
        ConditionBlock* block = Add(c.text, kRed, BYTE(0xC0 | c.parts), c.factor);
        DrawingObject* symbol = Pump(c.flow);
        symbol->stretchX = 7;
        symbol->stretchY = 3;
        EXPECT_EQ(ApplyCondition(*symbol, block, true), 1);
        EXPECT_EQ(symbol->rect, c.rect);
        EXPECT_EQ(symbol->stretchX, 7 + 100 - (c.rect.right - c.rect.left));
        ApplyCondition(*symbol, block, true);
        EXPECT_EQ(symbol->rect, c.rect) << "the second application undoes the first";
        RestoreObjectLook(*symbol, LOOK_OF_RECORD);
        EXPECT_EQ(symbol->rect, (RECT{40, 60, 140, 110}));
        EXPECT_EQ(symbol->stretchX, 7);
        EXPECT_EQ(symbol->stretchY, 3);
        EXPECT_EQ(symbol->area.record.look, HGLOBAL{});
    }
    EXPECT_EQ(SizeAttributeName("Pumps.Flow>3"), "Flow");
    EXPECT_EQ(SizeAttributeName("1 > 0"), "Size");
}

// The canvas paints the look with the option on; a hiding look leaves the symbol out.
TEST_F(ConditionTest, LooksArePaintedWithTheOption) {
    Add("Pumps.Flow > 100", kRed);
    ConditionBlock* hide = Add("Pumps.Flow > 10", kBlue);
    ConditionLook look = HeadLook(*hide);
    look.lineFlags |= LOOK_HIDE;
    SetHeadLook(*hide, look);
    DrawingObject* red = Pump("500");
    DrawingObject* hidden = Pump("50");
    hidden->rect = {200, 60, 300, 110};
    hidden->originX = 200;
    ApplyTableConditionsAll(table);

    const auto paint = [&](BYTE preferences) {
        std::vector<COLORREF> pixels;
        PaintObjects({red, hidden}, preferences, [&](HDC dc) {
            pixels = {GetPixel(dc, 90, 85), GetPixel(dc, 250, 85), GetPixel(dc, 200, 60)};
        });
        return pixels;
    };
    EXPECT_EQ(paint(PREF_DRAW_BASED_ON),
              (std::vector<COLORREF>{kRed, RGB(255, 255, 255), RGB(255, 255, 255)}));
    EXPECT_EQ(paint(0),
              (std::vector<COLORREF>{RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)}))
        << "the option off: their own look";
    preferenceFlags = PREF_DRAW_BASED_ON;
    EXPECT_NE(GetVisibleLook(*red), HGLOBAL{});
    EXPECT_EQ(GetVisibleLook(*hidden), HGLOBAL{});
    preferenceFlags = 0;
    EXPECT_EQ(GetVisibleLook(*red), HGLOBAL{});
}

// Set Based On writes the look into a private copy of a shared template graphic.
TEST_F(ConditionTest, SetBasedOnGivesASharedGraphicItsOwnCopy) {
    Add("Pumps.Flow > 100", kRed);
    DrawingObject* shared = Pump("500");
    DrawingObject* other = Pump("0");
    // Both show the template's members, as placed copies of a table's symbol do.
    table->prototype = new DrawingObject;
    table->prototype->kind = KIND_RECORD_SYMBOL;
    table->prototype->area.record.members = shared->area.record.members;
    FreeObjectList(other->area.record.members);
    other->area.record.members = shared->area.record.members;
    ApplyTableConditionsAll(table);
    // Options > Set Based On asks first: No changes nothing.
    messages.Answer(1, IDNO);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SET_BASED_ON, 0);
    EXPECT_EQ(messages.Texts().back().substr(0, 20), "Save Based on Will S");
    ASSERT_NE(table->conditions, nullptr);
    messages.Answer(1, IDYES);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SET_BASED_ON, 0);
    EXPECT_EQ(table->conditions, nullptr);
    EXPECT_EQ(shared->area.record.look, HGLOBAL{});
    ASSERT_NE(shared->area.record.members.first, other->area.record.members.first);
    EXPECT_EQ(shared->area.record.members.first->area.filled.fillColor, kRed);
    EXPECT_EQ(other->area.record.members.first->area.filled.fillColor, RGB(255, 255, 255));
    EXPECT_EQ(table->prototype->area.record.members.first->area.filled.fillColor,
              RGB(255, 255, 255));
}

// The drawing file keeps the chain (never the applied looks); the older file's bodies are read
// with every length checked.
TEST_F(ConditionTest, ConditionsSurviveSaveAndOpen) {
    MapDriveD();
    Add("Pumps.Flow > 100", kRed, 0xC0 | LOOK_PART_SIZE | LOOK_SIZE_WIDTH, 2.0);
    Add("Pumps.Flow > 10", kBlue);
    DrawingObject* pump = Pump("500");
    preferenceFlags |= PREF_DRAW_BASED_ON;
    ApplyTableConditionsAll(table);
    ASSERT_EQ(pump->rect, (RECT{40, 60, 240, 110}));
    ASSERT_EQ(SaveDrawing("D:\\C.KRV"), 6);
    EXPECT_EQ(pump->rect, (RECT{40, 60, 240, 110})) << "the look is back after the save";
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    preferenceFlags &= BYTE(~PREF_DRAW_BASED_ON);
    ASSERT_TRUE(SetCurrentPath("D:\\C.KRV"));
    OpenDrawingCommand(Wnd->frameWindow, false);
    KceTable* read = App->firstTable;
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(ConditionCount(read->conditions), 2);
    EXPECT_EQ(read->conditions->text, "Pumps.Flow > 100");
    EXPECT_EQ(HeadLook(*read->conditions).factor, 2.0);
    EXPECT_EQ(HeadLook(*read->conditions->next).fillColor, kBlue);
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(Wnd->objects.first->rect, (RECT{40, 60, 140, 110})) << "saved at its own size";
    EXPECT_EQ(Wnd->objects.first->area.record.look, HGLOBAL{});

    // Older bodies.
    ConditionBlock* chain = nullptr;
    std::vector<BYTE> head(85), older(80);
    head[7] = 0x12;
    head[47] = 3;  // a font index
    older[7] = 0x34;
    older[47] = 9;  // the first reserved byte in the older form, not a font
    EXPECT_TRUE(AppendConditionHead(chain, head));
    EXPECT_TRUE(AppendConditionHead(chain, older));
    EXPECT_FALSE(AppendConditionHead(chain, std::vector<BYTE>(86)));
    EXPECT_FALSE(AppendConditionHead(chain, std::vector<BYTE>(52)));
    const std::string text = "Pumps.Flow > 1";
    std::vector<BYTE> body(text.begin(), text.end());
    body.push_back(0);
    EXPECT_TRUE(SetLastConditionText(chain, body));
    EXPECT_FALSE(SetLastConditionText(chain, std::vector<BYTE>(513, 'x')));
    EXPECT_FALSE(SetLastConditionText(nullptr, body));
    ASSERT_EQ(ConditionCount(chain), 2);
    EXPECT_EQ(HeadLook(*chain).lineColor, 0x12u);
    EXPECT_EQ(HeadLook(*chain).fontIndex, 3);
    EXPECT_EQ(HeadLook(*chain->next).lineColor, 0x34u);
    EXPECT_EQ(HeadLook(*chain->next).fontIndex, 0) << "the older form has no font";
    EXPECT_EQ(chain->next->head[52], 9);
    EXPECT_EQ(chain->next->text, text);
    FreeConditionChain(chain);
}

// The Based On dialog through the testing API: a condition typed and appended, its fill colour
// taken from the Color palette's path, OK stores the chain and applies it.
TEST_F(ConditionTest, TheBasedOnDialogEditsAndStoresTheChain) {
    Add("Pumps.Flow > 1000", kBlue);
    DrawingObject* pump = Pump("500");
    Select({pump});
    preferenceFlags |= PREF_DRAW_BASED_ON;
    win16::testing::OnNextDialog([this](HWND dialog) {
        char caption[40] = {};
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Based On - Pumps");
        EXPECT_EQ(Text(dialog, IDC_BASED_CONDITION), "Pumps.Flow > 1000") << "condition 1";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BASED_PREVIOUS)));
        SetDlgItemText(dialog, IDC_BASED_CONDITION, "Pumps.Flow >");  // does not compile
        messages.Answer();
        Click(dialog, IDC_BASED_APPEND);
        SetDlgItemText(dialog, IDC_BASED_CONDITION, "Pumps.Flow > 100");
        EXPECT_TRUE(SetConditionColor(ATTR_FILL_COLOR, kRed));
        Click(dialog, IDC_BASED_APPEND);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_BASED_PREVIOUS)));
        Click(dialog, IDOK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
    win16::testing::RunUntilIdle();
    EXPECT_FALSE(SetConditionColor(ATTR_FILL_COLOR, kRed)) << "closed";
    ASSERT_EQ(ConditionCount(table->conditions), 2);
    EXPECT_EQ(table->conditions->next->text, "Pumps.Flow > 100");
    EXPECT_EQ(AppliedFill(pump), kRed);
    EXPECT_EQ(messages.Shown().size(), 1u) << "the text that did not compile";

    // Cancel keeps the chain; Del then OK removes a condition.
    win16::testing::OnNextDialog([this](HWND dialog) { Click(dialog, IDC_FORMULA_CANCEL); });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
    EXPECT_EQ(ConditionCount(table->conditions), 2);
    win16::testing::OnNextDialog([this](HWND dialog) {
        Click(dialog, IDC_BASED_DELETE);
        EXPECT_EQ(Text(dialog, IDC_BASED_CONDITION), "Pumps.Flow > 100");
        Click(dialog, IDC_BASED_DELETE);
        Click(dialog, IDOK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
    EXPECT_EQ(table->conditions, nullptr);
    EXPECT_EQ(pump->area.record.look, HGLOBAL{});
    preferenceFlags = 0;
}

// A look that resizes the selected symbol moves its selection with it: the handles stand
// around the symbol as it is drawn after the Based On dialog's OK and after Draw Based On is
// switched off again.
TEST_F(ConditionTest, TheSelectionFollowsASymbolTheLookResizes) {
    Add("Pumps.Flow > 100", kBlue, BYTE(0xC0 | LOOK_PART_SIZE | LOOK_SIZE_WIDTH), 2.0);
    DrawingObject* pump = Pump("500");
    Select({pump});
    preferenceFlags |= PREF_DRAW_BASED_ON;
    auto selectionIsAroundPump = [pump](const char* when) {
        RECT bounds;
        GetObjectBounds(bounds, *pump);
        const RECT stored = GetSelectionRect();
        EXPECT_TRUE(EqualRect(&stored, &bounds))
            << when << ": selection " << stored.left << "," << stored.top << "," << stored.right
            << "," << stored.bottom << " around " << bounds.left << "," << bounds.top << ","
            << bounds.right << "," << bounds.bottom;
    };
    win16::testing::OnNextDialog([this](HWND dialog) { Click(dialog, IDOK); });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
    win16::testing::RunUntilIdle();
    ASSERT_EQ(pump->rect.right - pump->rect.left, 200) << "twice as wide";
    selectionIsAroundPump("after OK");
    preferenceFlags &= BYTE(~PREF_DRAW_BASED_ON);
    ApplyBasedOnAll(false);  // as the Preferences dialog does
    ASSERT_EQ(pump->rect.right - pump->rect.left, 100);
    selectionIsAroundPump("with the looks off");
    preferenceFlags = 0;
}

// Pen... and Font... open their palettes, whose OK then goes to the edited condition and not to
// the selection; a later pen style replaces the earlier one, and the font keeps the condition's
// own keep bits.
TEST_F(ConditionTest, ThePenAndFontPalettesGiveTheEditedConditionItsLook) {
    Add("Pumps.Flow > 1000", kBlue);
    DrawingObject* pump = Pump("500");
    DrawingObject* box = pump->area.record.members.first;
    Select({pump});
    win16::testing::OnNextDialog([this](HWND dialog) {
        Click(dialog, IDC_BASED_PEN);
        ASSERT_TRUE(Wnd->penPalette);
        Click(Wnd->penPalette, IDOK);
        win16::testing::RunUntilIdle();
        Click(dialog, IDC_BASED_FONT);  // it lies over the dialog's buttons: closed again
        ASSERT_TRUE(Wnd->fontPalette);
        Click(Wnd->fontPalette, IDCANCEL);
        win16::testing::RunUntilIdle();
        EXPECT_TRUE(SetConditionPen(3, PS_DASH, 4));
        EXPECT_TRUE(SetConditionPen(3, PS_DOT, 2));
        TextStyle style;
        style.style = TEXT_BOLD | TEXT_ITALIC | TEXT_OPAQUE;
        style.width = 7;
        style.height = 12;
        style.position = 2;
        style.pointSize = 10;
        EXPECT_TRUE(SetConditionFont(style));
        EXPECT_EQ(BasedOnTextStyle().height, 12);
        Click(dialog, IDC_BASED_MODIFY);
        Click(dialog, IDOK);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
    win16::testing::RunUntilIdle();
    EXPECT_EQ(box->penWidth, 1) << "the palette's OK did not reach the selection";
    EXPECT_FALSE(SetConditionPen(3, PS_DOT, 2)) << "closed";
    ASSERT_EQ(ConditionCount(table->conditions), 1);
    const ConditionLook look = HeadLook(*table->conditions);
    EXPECT_EQ(look.lineFlags & LOOK_PEN_STYLE_MASK, PS_DOT) << "not a mixture of dash and dot";
    EXPECT_EQ(look.lineFlags & LOOK_KEEP_PEN, 0);
    EXPECT_EQ(look.penWidth, 2);
    EXPECT_EQ(look.fillPattern, 3);
    EXPECT_EQ(look.fillFlags & LOOK_KEEP_PATTERN, 0);
    EXPECT_EQ(look.fontIndex, 2);
    EXPECT_EQ(look.fontWidth, 7);
    EXPECT_EQ(look.fontHeight, 12);
    EXPECT_EQ(look.textFlags & (LOOK_TEXT_STYLE_MASK | LOOK_OPAQUE_TEXT),
              TEXT_BOLD | TEXT_ITALIC | TEXT_OPAQUE);
    EXPECT_EQ(look.textFlags & LOOK_NO_FONT, 0) << "a width and a height change the font";
    EXPECT_EQ(look.parts & (LOOK_PART_PEN | LOOK_PART_FONT), LOOK_PART_PEN | LOOK_PART_FONT);
    EXPECT_EQ(table->conditions->head[CONDITION_HEAD_SIZE - 1], 10) << "the point size";
    EXPECT_EQ(table->conditions->text, "Pumps.Flow > 1000");
}

// The Size Based dialog beside the Based On dialog: it shows the shown condition's rule, writes
// Fixed/Variable at once, and on Ok the factor and dimension (letters give 0.0); Stay Up keeps
// it open, Size... again only focuses it, and the Based On dialog's end closes it.
TEST_F(ConditionTest, TheSizeBasedDialogSetsTheEditedConditionsSizeRule) {
    Add("Pumps.Flow > 1000", kBlue);  // no dimension bit: Both
    Select({Pump("500")});
    auto command = [](int id) { SendMessage(BaseSizeWindow(), WM_COMMAND, WPARAM(id), 0); };
    win16::testing::OnNextDialog([&](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, IDC_BASED_SIZE, 0);
        HWND size = BaseSizeWindow();
        ASSERT_TRUE(size);
        EXPECT_EQ(windowFlags & WINDOW_SIZE_BASED, WINDOW_SIZE_BASED);
        EXPECT_EQ(Text(size, IDC_SIZE_DIVISOR_LABEL), "Flow /");
        EXPECT_EQ(IsDlgButtonChecked(size, IDC_SIZE_BOTH), 1u);
        EXPECT_EQ(IsDlgButtonChecked(size, IDC_SIZE_FIXED), 1u);
        EXPECT_EQ(Text(size, IDC_SIZE_FACTOR), "1.000");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(size, IDC_SIZE_DIVISOR)));
        command(IDC_SIZE_VARIABLE);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(size, IDC_SIZE_DIVISOR)));
        command(IDCANCEL);
        EXPECT_FALSE(BaseSizeWindow());
        ConditionLook look;
        ASSERT_TRUE(GetEditedConditionLook(look));
        EXPECT_EQ(look.parts & LOOK_SIZE_VARIABLE, LOOK_SIZE_VARIABLE) << "written at once";

        SendMessage(dialog, WM_COMMAND, IDC_BASED_SIZE, 0);
        size = BaseSizeWindow();
        EXPECT_EQ(IsDlgButtonChecked(size, IDC_SIZE_VARIABLE), 1u);
        command(IDC_SIZE_WIDTH);
        command(IDC_SIZE_STAY_UP);
        SetDlgItemText(size, IDC_SIZE_DIVISOR, "abc");
        command(IDOK);
        EXPECT_EQ(BaseSizeWindow(), size) << "Stay Up";
        ASSERT_TRUE(GetEditedConditionLook(look));
        EXPECT_EQ(look.factor, 0.0);
        EXPECT_EQ(look.parts & 0x0F, LOOK_SIZE_VARIABLE | LOOK_SIZE_WIDTH);
        SetDlgItemText(size, IDC_SIZE_DIVISOR, "250");
        SendMessage(dialog, WM_COMMAND, IDC_BASED_SIZE, 0);
        EXPECT_EQ(Text(size, IDC_SIZE_DIVISOR), "250") << "focused, not reloaded";
        command(IDOK);
        command(IDC_SIZE_STAY_UP);  // Stay Up lasts for the program: back as it was
        // OK with the text unchanged: the shown condition takes the new look.
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
    win16::testing::RunUntilIdle();
    EXPECT_FALSE(BaseSizeWindow()) << "closed with the Based On dialog";
    EXPECT_EQ(windowFlags & WINDOW_SIZE_BASED, 0);
    ASSERT_EQ(ConditionCount(table->conditions), 1);
    const ConditionLook stored = HeadLook(*table->conditions);
    EXPECT_EQ(stored.factor, 250.0);
    EXPECT_EQ(stored.parts & 0x0F, LOOK_SIZE_VARIABLE | LOOK_SIZE_WIDTH);
}

// A look with a font draws the record's values in it: the value above the symbol is as tall as
// the look's font; a look without a width and height, or with its font part off, keeps the
// symbol's own font.
TEST_F(ConditionTest, AFontLookDrawsTheValuesInItsFont) {
    ConditionBlock* condition = Add("Pumps.Flow > 100", RGB(255, 255, 255), 0xE0);
    DrawingObject* pump = Pump("500", "Big");
    ASSERT_EQ(SetDisplaySlot(table->displayRecord, ' ', 'T', 6, 6), 0);  // Kind above it
    LayoutRecordValues(*pump);
    const auto inkRows = [&](BYTE parts, std::int16_t width, std::int16_t height) {
        ConditionLook look = HeadLook(*condition);
        look.parts = parts;
        look.fontWidth = width;
        look.fontHeight = height;
        look.textFlags = LOOK_KEEP_TEXT_COLOR | LOOK_KEEP_TEXT_BACKGROUND;
        SetHeadLook(*condition, look);
        ApplyTableConditionsAll(table);
        int count = 0;  // rows above the symbol with ink
        PaintObjects({pump}, PREF_DRAW_BASED_ON, [&](HDC dc) {
            for (int y = 0; y < 59; ++y) {
                bool ink = false;
                for (int x = 0; x < 320 && !ink; ++x) {
                    ink = GetPixel(dc, x, y) == RGB(0, 0, 0);
                }
                count += ink ? 1 : 0;
            }
        });
        return count;
    };
    const int own = inkRows(0xC0, 0, 0);
    EXPECT_GT(own, 0);
    EXPECT_EQ(inkRows(0xE0, 0, 40), own) << "no width: no font change";
    EXPECT_EQ(inkRows(0xC0, 14, 40), own) << "font part off";
    const int small = inkRows(0xE0, 4, 8);
    const int tall = inkRows(0xE0, 14, 40);
    EXPECT_GT(tall, small + 15) << small << " rows against " << tall;
}

}  // namespace
}  // namespace data_test
