// A formula symbol's own Based On chain: edited in the Based On dialog, made permanent by Set
// Based On, the dialog's sample, and drawings of the drawing objects' first class version (whose
// formula records carry no chain).
#include <gtest/gtest.h>
#include <kbase/objectstream.h>

#include <algorithm>
#include <fstream>

#include "app/document.h"
#include "app/files.h"
#include "data/attach.h"
#include "data/basedon.h"
#include "data/conditions.h"
#include "data/formuladefine.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tests/formula_fixture.h"
#include "draw/attributes.h"
#include "draw/fill.h"
#include "draw/preferences.h"
#include "draw/render.h"

namespace data_test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class FormulaConditionTest : public FormulaTest {
  protected:
    void TearDown() override {
        preferenceFlags = 0;
        FormulaTest::TearDown();
    }
    // A formula symbol over a new 40 x 30 rectangle at (x, 20), evaluated.
    DrawingObject* At(const char* name, const char* text, int x = 20) {
        const RECT box{std::int16_t(x), 20, std::int16_t(x + 40), 50};
        DrawingObject* symbol = Formula(name, text, SCOPE_ALL, "", box);
        ClearSelection();
        RecalcFormulaSymbols(false);
        return symbol;
    }
    // A condition at the end of the symbol's chain: a solid fill in `fill`, with `factor` on
    // Width when it is not 1.
    static void AddCondition(DrawingObject* symbol, const char* text, COLORREF fill,
                             double factor = 1.0) {
        ConditionBlock* block = NewCondition();
        block->text = text;
        ConditionLook look = HeadLook(*block);
        look.parts = BYTE(LOOK_PART_PEN | LOOK_PART_COLORS |
                          (factor != 1.0 ? LOOK_PART_SIZE | LOOK_SIZE_WIDTH : 0));
        look.fillColor = fill;
        look.fillFlags = 0;
        look.fillPattern = FILL_SOLID_FIRST;
        look.factor = factor;
        SetHeadLook(*block, look);
        ConditionBlock* chain = GetFormulaConditions(symbol);
        ConditionBlock** end = &chain;
        while (*end) {
            end = &(*end)->next;
        }
        *end = block;
        SetFormulaConditions(symbol, chain);
    }
    static COLORREF AppliedFill(const DrawingObject* symbol) {
        ConditionLook look;
        return ReadLookBlock(symbol->area.formula.look, look) ? look.fillColor : COLORREF(1);
    }
    static int Width(const DrawingObject* symbol) { return symbol->rect.right - symbol->rect.left; }
    // The colour at (x, y) of the symbol painted alone, with the Draw Based On option.
    static COLORREF PaintedAt(DrawingObject* symbol, int x, int y) {
        COLORREF pixel = 0;
        PaintObjects({symbol}, PREF_DRAW_BASED_ON, [&](HDC dc) { pixel = GetPixel(dc, x, y); });
        return pixel;
    }
    void OpenBasedOn(std::function<void(HWND)> script) {
        win16::testing::OnNextDialog(std::move(script));
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_BASED_ON, 0);
        win16::testing::RunUntilIdle();
    }
};

// Data > Based On... on a selected formula symbol edits the symbol's own chain: its name in the
// caption and the formula list, Cancel changes nothing, OK stores the chain and gives the symbol
// the look of the first condition that holds (evaluated on its value), an emptied chain gives its
// own look back; with Draw Based On off OK stores the chain but shows no look.
TEST_F(FormulaConditionTest, TheBasedOnDialogEditsAFormulaSymbolsOwnChain) {
    PlaceRecord(parts, "", "bolt    8.0", 200);
    DrawingObject* total = At("Total", "SUM(Parts.Price)");
    const RECT own = total->rect;
    preferenceFlags |= PREF_DRAW_BASED_ON;
    Select({total});
    ASSERT_EQ(GetSelectionKind(), SELECTION_FORMULA);
    // Appended conditions: one that does not hold, then red and twice as wide.
    const auto appendBoth = [this](HWND dialog) {
        SetDlgItemText(dialog, IDC_BASED_CONDITION, "[value] > 100");
        Click(dialog, IDC_BASED_APPEND);
        SetDlgItemText(dialog, IDC_BASED_CONDITION, "[value] > 5");
        EXPECT_TRUE(SetConditionColor(ATTR_FILL_COLOR, kRed));
        EXPECT_TRUE(SetConditionPen(FILL_SOLID_FIRST, PS_SOLID, 1));
        ConditionLook look;
        ASSERT_TRUE(GetEditedConditionLook(look));
        look.parts |= LOOK_PART_SIZE;
        look.factor = 2.0;
        SetEditedConditionLook(look);
        Click(dialog, IDC_BASED_APPEND);
    };
    OpenBasedOn([&](HWND dialog) {
        char caption[40] = {};
        GetWindowText(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Based On - Total");
        EXPECT_EQ(Text(dialog, IDC_KIT_FORMULAS), "Total");
        EXPECT_GE(IndexOf(dialog, IDC_KIT_ATTRIBUTES, "[VALUE]"), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BASED_DELETE))) << "no condition";
        // A number is no truth value: refused, not stored.
        SetDlgItemText(dialog, IDC_BASED_CONDITION, "[value] * 2");
        messages.Answer();
        Click(dialog, IDC_BASED_APPEND);
        EXPECT_EQ(messages.Numbers(), std::vector<int>{509});
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BASED_DELETE)));
        appendBoth(dialog);
        Click(dialog, IDC_FORMULA_CANCEL);
    });
    EXPECT_EQ(GetFormulaConditions(total), nullptr) << "Cancel";
    EXPECT_EQ(total->area.formula.look, HGLOBAL{});
    EXPECT_EQ(total->rect, own);

    OpenBasedOn([&](HWND dialog) {
        appendBoth(dialog);
        Click(dialog, IDOK);
    });
    ASSERT_EQ(ConditionCount(GetFormulaConditions(total)), 2);
    EXPECT_EQ(GetFormulaConditions(total)->text, "[value] > 100");
    EXPECT_EQ(GetFormulaConditions(total)->next->text, "[value] > 5");
    EXPECT_TRUE(GetModified());
    EXPECT_EQ(AppliedFill(total), kRed) << "the second holds for 8.0";
    EXPECT_EQ(Width(total), 2 * (own.right - own.left));
    EXPECT_EQ(PaintedAt(total, total->rect.left + 3, total->rect.bottom - 3), kRed);
    EXPECT_EQ(ComputeSelectionRect().right, total->rect.right) << "the selection follows";

    // Shown again in order; both deleted: the chain is gone and the symbol shows its own look.
    OpenBasedOn([&](HWND dialog) {
        EXPECT_EQ(Text(dialog, IDC_BASED_CONDITION), "[value] > 100");
        Click(dialog, IDC_BASED_DELETE);
        EXPECT_EQ(Text(dialog, IDC_BASED_CONDITION), "[value] > 5");
        Click(dialog, IDC_BASED_DELETE);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(GetFormulaConditions(total), nullptr);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{});
    EXPECT_EQ(total->rect, own);

    preferenceFlags &= BYTE(~PREF_DRAW_BASED_ON);
    OpenBasedOn([&](HWND dialog) {
        appendBoth(dialog);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(ConditionCount(GetFormulaConditions(total)), 2);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{}) << "Draw Based On off";
    EXPECT_EQ(total->rect, own);

    // Any other selection opens no dialog.
    bool opened = false;
    Select({AddRectangle({0, 100, 10, 110})});
    OpenBasedOn([&](HWND dialog) {
        opened = true;
        Click(dialog, IDC_FORMULA_CANCEL);
    });
    EXPECT_FALSE(opened);
    win16::testing::ResetDialogScripts();
}

// Set Based On writes a formula symbol's applied look into its members for good (the looks are
// applied first when they are not shown) and removes every formula symbol's chain; a symbol whose
// conditions do not hold keeps its own look, and the size shown stays.
TEST_F(FormulaConditionTest, SetBasedOnMakesFormulaSymbolLooksPermanent) {
    PlaceRecord(parts, "", "bolt    8.0", 200);
    DrawingObject* total = At("Total", "SUM(Parts.Price)");
    DrawingObject* other = At("Other", "SUM(Parts.Price)", 100);
    AddCondition(total, "[value] > 100", kBlue);
    AddCondition(total, "[value] > 5", kRed, 2.0);
    AddCondition(other, "[value] > 100", kBlue);
    const int width = Width(total);
    ASSERT_EQ(total->area.formula.look, HGLOBAL{}) << "Draw Based On is off";
    messages.Answer(1, IDYES);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SET_BASED_ON, 0);
    EXPECT_EQ(GetFormulaConditions(total), nullptr);
    EXPECT_EQ(GetFormulaConditions(other), nullptr);
    EXPECT_EQ(total->area.formula.look, HGLOBAL{});
    const DrawingObject* box = total->area.formula.members.first;
    EXPECT_EQ(box->area.filled.fillColor, kRed);
    EXPECT_EQ(box->area.filled.fillStyle, FILL_SOLID_FIRST);
    EXPECT_EQ(Width(total), 2 * width) << "the size it showed";
    EXPECT_EQ(other->area.formula.members.first->area.filled.fillStyle, 0);
    // Nothing is left to apply or take off again.
    ApplyBasedOnAll(false);
    EXPECT_EQ(Width(total), 2 * width);
    EXPECT_EQ(PaintedAt(total, total->rect.left + 3, total->rect.bottom - 3), kRed);
}

// A look with a font lays the symbol's lines out in that font, also when a recalculation lays
// them out again, so that what is painted stays within the symbol's bounds; without the look
// they take their own fonts back, also when Set Based On has made the look permanent.
TEST_F(FormulaConditionTest, AFontLookLaysTheLinesOutInItsFont) {
    DrawingObject* bolt = PlaceRecord(parts, "", "bolt    8.0", 200)->symbol;
    DrawingObject* total = At("Total", "SUM(Parts.Price)");
    AddCondition(total, "[value] > 5", kRed);
    ConditionBlock* condition = GetFormulaConditions(total);
    ConditionLook look = HeadLook(*condition);
    look.parts |= LOOK_PART_FONT;
    look.textFlags = 0;
    look.fontWidth = 60;
    look.fontHeight = 200;
    SetHeadLook(*condition, look);
    const auto height = [total] {
        const RECT& area = total->area.formula.valueArea;
        return area.bottom - area.top;
    };
    const int own = height();
    ASSERT_GT(own, 0);
    preferenceFlags |= PREF_DRAW_BASED_ON;
    ApplyObjectConditions(total);
    const int tall = height();
    EXPECT_GT(tall, own + 50);
    SetPrice(bolt, "9.0");
    RecalcFormulaSymbols(false);
    EXPECT_EQ(height(), tall) << "laid out again after the new value";
    RestoreObjectLook(*total, LOOK_OF_FORMULA);
    EXPECT_EQ(height(), own);
    // Set Based On keeps no font look: the lines are the symbol's own.
    ApplyObjectConditions(total);
    SetBasedOn(true);
    EXPECT_EQ(height(), own);
}

// The sample: an ellipse in the look's pen and fill over the rectangle (shrunk by half a wide
// pen), "AaIi" in the middle in its text colours; parts that are off or kept show black on white.
TEST_F(FormulaConditionTest, TheSamplePaintsTheEditedLook) {
    std::unique_ptr<ConditionBlock> fresh(NewCondition());
    const ConditionLook base = [&] {
        ConditionLook look = HeadLook(*fresh);
        look.parts = LOOK_PART_PEN | LOOK_PART_COLORS;
        look.lineFlags = PS_SOLID;
        look.fillFlags = 0;
        look.textFlags = LOOK_NO_FONT;
        look.fillPattern = FILL_SOLID_FIRST;
        look.lineColor = kBlue;
        look.fillColor = kRed;
        look.textColor = kGreen;
        look.textBackground = RGB(255, 255, 0);
        return look;
    }();
    struct Case {
        const char* what;
        void (*change)(ConditionLook&);
        int edgeX;
        COLORREF edge, inside, text;  // at (edgeX, 20), (10, 20), and some pixel of the text
    };
    const Case cases[] = {
        {"pen and fill", [](ConditionLook&) {}, 0, kBlue, kRed, kGreen},
        {"colours off", [](ConditionLook& l) { l.parts = LOOK_PART_PEN; }, 0, kBlue, 0, 0},
        {"pattern kept", [](ConditionLook& l) { l.fillFlags = LOOK_KEEP_PATTERN; }, 0, kBlue,
         kWhite, kGreen},
        {"no line", [](ConditionLook& l) { l.lineFlags = PS_NULL; }, 0, kRed, kRed, kGreen},
        // Shrunk by half its width, the pen reaches just to the edge.
        {"wide pen", [](ConditionLook& l) { l.penWidth = 4; }, 3, kBlue, kRed, kGreen},
        {"opaque text", [](ConditionLook& l) { l.textFlags = LOOK_NO_FONT | LOOK_OPAQUE_TEXT; }, 0,
         kBlue, kRed, RGB(255, 255, 0)},
        {"bold italic", [](ConditionLook& l) { l.textFlags = TEXT_BOLD | TEXT_ITALIC; }, 0, kBlue,
         kRed, kGreen},
    };
    HDC screen = GetDC(HWND{});
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 40);
    ReleaseDC(HWND{}, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConditionLook look = base;
        c.change(look);
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        RECT all{0, 0, 60, 40};
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        BasedIcon::PaintPreview(dc, all, look);
        EXPECT_EQ(GetPixel(dc, c.edgeX, 20), c.edge);
        EXPECT_EQ(GetPixel(dc, 10, 20), c.inside);
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(128, 128, 128)) << "outside the ellipse";
        bool text = false;
        for (int y = 10; y < 30 && !text; ++y) {
            for (int x = 15; x < 45 && !text; ++x) {
                text = GetPixel(dc, x, y) == c.text;
            }
        }
        EXPECT_TRUE(text);
        EXPECT_EQ(GetBkMode(dc), OPAQUE) << "the DC's state comes back";
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    // The dialog's own sample follows the edited condition.
    PlaceRecord(parts, "", "bolt    8.0", 200);
    Select({At("Total", "SUM(Parts.Price)")});
    OpenBasedOn([&](HWND dialog) {
        HWND sample = GetDlgItem(dialog, IDC_BASED_SAMPLE);
        RECT r;
        GetClientRect(sample, &r);
        const int y = r.bottom / 2;
        EXPECT_EQ(win16::testing::ClientPixel(sample, 6, y), kWhite) << "the default look";
        SetConditionColor(ATTR_FILL_COLOR, kRed);
        SetConditionPen(FILL_SOLID_FIRST, PS_SOLID, 1);
        win16::testing::RunUntilIdle();
        EXPECT_EQ(win16::testing::ClientPixel(sample, 6, y), kRed);
        Click(dialog, IDC_FORMULA_CANCEL);
    });
}

// The drawing objects' first class version wrote formula records without a chain: such a
// drawing opens whole (name, texts, scope, value, members, attached records) with no chain.
// The file is written here as that version wrote it: the class named with version 1 by the first
// drawing object, each formula record ending with its attached records.
class FirstVersionObject : public DrawingObject {
  public:
    DWORD GetVersion() const override { return 1; }
};

TEST_F(FormulaConditionTest, FormulaSymbolsOfTheFirstObjectVersionOpenWithoutAChain) {
    MapDriveD();
    DrawingObject* bolt = PlaceRecord(parts, "", "bolt    2.5", 200)->symbol;
    DrawingObject* picked = At("Picked", "SUM(Parts.Price)");
    ASSERT_TRUE(At("Total", "AVG(Parts.Price)", 100));
    {
        FormulaLock record(picked);
        record->scope = SCOPE_ATTACHED;
        record->slotPosition[0] = 1;
    }
    Select({bolt});
    AttachSelectionToFormula(picked);
    RecalcFormulaSymbols(false);
    ASSERT_EQ(parts->prototype, nullptr) << "no drawing object is written before the drawing";

    KcgStream stream;
    stream.Write("KSTORE\x1a", 8);
    stream.Write(WORD(1));
    std::vector<std::size_t> chainCounts;
    {
        KcgObjectWriter writer(&stream);
        for (int i = 0; i < 4; ++i) {
            stream.Write(BYTE(0));  // no dimensions, rulers, views or fonts
        }
        stream.Write(DWORD(1));
        ASSERT_TRUE(writer.WriteObj(parts, 1));
        ASSERT_TRUE(writer.WriteObj(parts, 1));  // the current table
        FirstVersionObject line;
        line.kind = KIND_LINE;
        line.rect = {0, 0, 5, 5};
        stream.Write(DWORD(1 + Wnd->objects.count));
        ASSERT_TRUE(writer.WriteObj(&line, 1));
        DrawingObject* o = Wnd->objects.first;
        for (WORD i = 0; i < Wnd->objects.count; ++i, o = o->next) {
            ASSERT_TRUE(writer.WriteObj(o, 1));
            if (o->kind == KIND_FORMULA_SYMBOL) {
                chainCounts.push_back(stream.GetBytes().size() - 4);
            }
        }
        stream.Write(DWORD(0x21444E45));
    }
    std::vector<BYTE> bytes(stream.GetBytes().begin(), stream.GetBytes().end());
    const std::string classRecord =
        "\x01\x0D"
        "DrawingObject";
    ASSERT_NE(std::search(bytes.begin(), bytes.end(), classRecord.begin(), classRecord.end()),
              bytes.end())
        << "the class named once, with version 1";
    ASSERT_EQ(chainCounts.size(), 2u);
    for (auto at = chainCounts.rbegin(); at != chainCounts.rend(); ++at) {
        ASSERT_EQ(std::vector<BYTE>(bytes.begin() + long(*at), bytes.begin() + long(*at) + 4),
                  std::vector<BYTE>(4, 0));
        bytes.erase(bytes.begin() + long(*at), bytes.begin() + long(*at) + 4);
    }
    std::ofstream(dir / "OLD.KRV", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    ClearModified();
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    win16::testing::RunUntilIdle();
    ASSERT_TRUE(SetCurrentPath("D:\\OLD.KRV"));
    ASSERT_EQ(OpenDrawingCommand(Wnd->frameWindow, false), 1);
    EXPECT_EQ(messages.Shown().size(), 0u);
    EXPECT_EQ(Wnd->objects.count, 4);
    DrawingObject* readPicked = FindFormulaByName("Picked");
    DrawingObject* readTotal = FindFormulaByName("Total");
    ASSERT_TRUE(readPicked && readTotal);
    for (DrawingObject* symbol : {readPicked, readTotal}) {
        EXPECT_EQ(GetFormulaConditions(symbol), nullptr);
        EXPECT_EQ(symbol->area.formula.look, HGLOBAL{});
        EXPECT_EQ(symbol->area.formula.members.count, 1);
    }
    {
        FormulaLock record(readPicked);
        EXPECT_EQ(BlockText(record->formulaText), "SUM(Parts.Price)");
        EXPECT_EQ(record->scope, SCOPE_ATTACHED);
        EXPECT_EQ(record->slotPosition[0], 1);
        EXPECT_DOUBLE_EQ(record->lastValue, 2.5);
    }
    EXPECT_EQ(BlockText(FormulaLock(readTotal)->formulaText), "AVG(Parts.Price)");
    ASSERT_EQ(AttachedSymbols(readPicked).size(), 1u);
    EXPECT_EQ(AttachedSymbols(readPicked)[0]->area.record.record->table, App->firstTable);
    // The symbols take conditions as any other.
    AddCondition(readTotal, "[value] > 1", kRed);
    ApplyBasedOnAll(true);
    EXPECT_EQ(AppliedFill(readTotal), kRed);
}

}  // namespace
}  // namespace data_test
