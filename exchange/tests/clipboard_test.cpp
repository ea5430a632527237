// Cut, Copy and Paste as a user reaches them: the formats offered for each setting and
// selection, what each renders when asked for, what stays on the clipboard when the program
// ends, the Clip Format dialog, pasting objects, symbols and tables within a drawing and into
// another one, Cut and Undo, and clipboard data the program did not make.
#include <gtest/gtest.h>
#include <win16/desktop.h>
#include <win16/testing.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/frame.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/fonts.h"
#include "draw/looks.h"
#include "data/conditions.h"
#include "data/formularecord.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/fill.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/preferences.h"
#include "draw/selection.h"
#include "draw/tools.h"
#include "exchange/clipboard.h"
#include "exchange/paste.h"
#include "resources/korva_ids.h"

extern char** environ;

namespace {

using namespace win16::testing;

class ClipboardTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        RunUntilIdle();
        canvas = Wnd->canvasWindow;
        ClipFormatSetting = CLIP_FORMATS_AT_START;
    }
    void TearDown() override {
        ClipFormatSetting = CLIP_FORMATS_AT_START;
        preferenceFlags = savedPreferences;
        ShellTest::TearDown();
    }

    DrawingObject* Add(BYTE kind, RECT rect) {
        DrawingObject* o = NewDrawingObject();
        o->kind = kind;
        o->rect = rect;
        o->originX = rect.left;
        o->originY = rect.top;
        o->penWidth = 1;
        o->backgroundColor = RGB(255, 255, 255);
        o->centerX = std::int16_t((rect.right - rect.left) / 2);
        o->centerY = std::int16_t((rect.bottom - rect.top) / 2);
        return ObjectListAppend(Wnd->objects, o);
    }
    DrawingObject* GroupOf(std::initializer_list<DrawingObject*> objects) {
        ObjectList members;
        for (DrawingObject* m : objects) {
            UnlinkObject(Wnd->objects, m);
            LinkObjectAtEnd(members, m);
        }
        return ObjectListAppend(Wnd->objects, MakeGroupObject(KIND_GROUP, members));
    }
    // A table "PARTS" of one attribute NAME (C, 10) with a template symbol, and a symbol of it
    // on the drawing whose record holds `value`.
    DrawingObject* TableSymbol(KceTable*& table, const char* value, int width = 10,
                               const char* name = "PARTS") {
        table = FindTableByName(CurrentDocument, name);
        if (!table) {
            table = NewTable(CurrentDocument, name);
            EXPECT_TRUE(AddAttribute(HWND{}, table, "NAME", 'C', ' ', "", width, 0));
            DrawingObject* prototype = NewDrawingObject();
            prototype->kind = KIND_RECORD_SYMBOL;
            prototype->rect = {0, 0, 80, 40};
            DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 80, 40}, 0, 0);
            box->parent = prototype;
            LinkObjectAtEnd(prototype->area.record.members, box);
            table->prototype = prototype;
        }
        DrawingObject* symbol = DuplicateObject(*table->prototype, false);
        OffsetRect(&symbol->rect, 100, 100);
        symbol->originX = symbol->originY = 100;
        std::string fields(value);
        fields.resize(std::size_t(width), ' ');
        const std::string_view text(fields);
        CreateRecord(table, &text, '1', {}, symbol, true);
        return ObjectListAppend(Wnd->objects, symbol);
    }

    SelectionList& Selection() const { return *CurrentDocument->GetSelection(); }
    void Select(std::initializer_list<DrawingObject*> objects) {
        HideSelectionHandles();
        Selection().Clear();
        for (DrawingObject* o : objects) {
            Selection().Add(o);
        }
        Selection().ComputeRect();
    }
    void Command(int id) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, WPARAM(id), 0);
        RunUntilIdle();
    }
    // Edit > Paste, then a click on the canvas at the device point.
    void PasteAt(POINT device) {
        AdvanceClock(1000);  // never a double click with the click before
        Command(IDM_PASTE);
        Click(ClientPoint(canvas, device.x, device.y));
        RunUntilIdle();
    }
    POINT Logical(POINT device) const {
        const CanvasDC dc(ViewIndex);
        DPtoLP(dc, &device, 1);
        return device;
    }
    // The formats on the clipboard in order, and whether each holds data yet.
    std::vector<std::pair<UINT, bool>> Offered() {
        std::vector<std::pair<UINT, bool>> formats;
        EXPECT_TRUE(OpenClipboard(HWND{}));
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
            formats.push_back({f, false});
        }
        CloseClipboard();
        return formats;
    }
    std::vector<UINT> OfferedFormats() {
        std::vector<UINT> out;
        for (auto [f, data] : Offered()) {
            out.push_back(f);
        }
        return out;
    }
    std::string ClipboardString(UINT format) {
        EXPECT_TRUE(OpenClipboard(HWND{}));
        std::string text;
        if (HGLOBAL block = HGLOBAL(GetClipboardData(format))) {
            const char* p = static_cast<const char*>(GlobalLock(block));
            text = p ? std::string(p, strnlen(p, GlobalSize(block))) : "";
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }
    // The clipboard taken by another window of the desktop with these data.
    void PutOnClipboard(HWND owner, UINT format, const void* bytes, DWORD size) {
        ASSERT_TRUE(OpenClipboard(owner));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        SetClipboardData(format, HANDLE(block));
        CloseClipboard();
    }

    HWND canvas{};
    const BYTE savedPreferences = preferenceFlags;
};

TEST_F(ClipboardTest, FormatsAreRegisteredOnceForTheRun) {
    for (auto [number, name] : {std::pair{ClipFormats.korva, "KORVA"},
                                {ClipFormats.zezUdor, "ZEZ_UDOR"},
                                {ClipFormats.link, "LINK"},
                                {ClipFormats.biff, "BIFF"}}) {
        EXPECT_GE(number, 0xC000u) << name;
        EXPECT_EQ(RegisterClipboardFormat(name), number) << name;
        char text[16] = {};
        GetClipboardFormatName(number, text, sizeof text);
        EXPECT_STREQ(text, name);
    }
}

// The dialog shows the setting, each box toggles its bit, Ok keeps the result and Cancel
// forgets it.
TEST_F(ClipboardTest, ClipFormatDialog) {
    struct Step {
        int box;
        WORD bit;
    };
    const Step steps[] = {{IDC_PASTE_ZEZ_UDOR, CLIP_PASTE_ZEZ_UDOR},
                          {IDC_COPY_ZEZ_UDOR, CLIP_COPY_ZEZ_UDOR},
                          {IDC_PASTE_KORVA, CLIP_PASTE_KORVA},
                          {IDC_COPY_KORVA, CLIP_COPY_KORVA},
                          {IDC_PASTE_BIFF, CLIP_PASTE_BIFF},
                          {IDC_COPY_BIFF, CLIP_COPY_BIFF},
                          {IDC_PASTE_BITMAP, CLIP_PASTE_BITMAP},
                          {IDC_COPY_BITMAP, CLIP_COPY_BITMAP},
                          {IDC_PASTE_TEXT, CLIP_PASTE_TEXT},
                          {IDC_COPY_PICTURE, CLIP_COPY_PICTURE}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.box);
        ClipFormatSetting = CLIP_FORMATS_AT_START;
        RunCommandDialog(IDM_CLIP_FORMAT, [&](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, step.box), 1u);
            ClickControl(dialog, step.box);
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(ClipFormatSetting, CLIP_FORMATS_AT_START & ~step.bit);
        RunCommandDialog(IDM_CLIP_FORMAT, [&](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, step.box), 0u);
            ClickControl(dialog, step.box);
            ClickControl(dialog, IDCANCEL);
        });
        EXPECT_EQ(ClipFormatSetting, CLIP_FORMATS_AT_START & ~step.bit) << "Cancel keeps it";
    }
    EXPECT_EQ(dialogCaptions.front(), "Korva - Clipboard Formats");
}

// What Copy offers by the setting and the selection; everything but the display text is
// rendered only when asked for.
TEST_F(ClipboardTest, FormatsOfferedForEachSettingAndSelection) {
    KceTable* table = nullptr;
    DrawingObject* box = Add(KIND_RECTANGLE, {10, 10, 50, 40});
    DrawingObject* symbol = GroupOf({TableSymbol(table, "BOLT")});
    struct Case {
        const char* name;
        WORD setting;
        std::vector<DrawingObject*> selected;  // none: table mode
        std::vector<UINT> formats;
    };
    const UINT korva = ClipFormats.korva;
    const UINT zez = ClipFormats.zezUdor;
    const UINT biff = ClipFormats.biff;
    const std::vector<Case> cases = {
        {"everything",
         CLIP_FORMATS_AT_START,
         {box},
         {CF_OWNERDISPLAY, korva, zez, CF_METAFILEPICT, CF_BITMAP}},
        {"a table symbol in a group",
         CLIP_FORMATS_AT_START,
         {box, symbol},
         {CF_OWNERDISPLAY, korva, zez, CF_METAFILEPICT, CF_BITMAP, biff}},
        {"BIFF without a table symbol", CLIP_COPY_BIFF, {box}, {CF_OWNERDISPLAY}},
        {"all copy bits cleared", WORD(CLIP_FORMATS_AT_START & ~0x04AA), {box, symbol},
         {CF_OWNERDISPLAY}},
        {"bitmap only", CLIP_COPY_BITMAP, {box}, {CF_OWNERDISPLAY, CF_BITMAP}},
        {"table mode", CLIP_FORMATS_AT_START, {}, {CF_OWNERDISPLAY, CF_DSPTEXT, biff, korva}},
        {"table mode, BIFF only", CLIP_COPY_BIFF, {}, {CF_OWNERDISPLAY, CF_DSPTEXT, biff}},
        {"table mode without Korva or BIFF", CLIP_COPY_BITMAP, {}, {CF_OWNERDISPLAY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFormatSetting = c.setting;
        HideSelectionHandles();
        Selection().Clear();
        for (DrawingObject* o : c.selected) {
            Selection().Add(o);
        }
        Selection().ComputeRect();
        if (c.selected.empty()) {
            Selection().kind = SELECTION_TABLE;
            App->currentTable = table;
        }
        Command(IDM_COPY);
        EXPECT_EQ(OfferedFormats(), c.formats);
        for (auto [format, data] : Offered()) {
            if (format != CF_DSPTEXT) {
                EXPECT_FALSE(data) << format << " is rendered only when asked for";
            }
        }
        if (c.selected.empty() && c.formats.size() > 1) {
            EXPECT_EQ(ClipboardString(CF_DSPTEXT), "Table PARTS");
        }
        Selection().kind = SELECTION_NONE;
    }
}

// The BIFF data hold the selected records of the first table, or in table mode the whole
// table, as an Excel worksheet that another reader opens.
TEST_F(ClipboardTest, BiffDataAreAWorksheetOfTheSelectedRecords) {
    KceTable* table = nullptr;
    DrawingObject* bolt = TableSymbol(table, "BOLT");
    TableSymbol(table, "NUT");
    DrawingObject* washer = TableSymbol(table, "WASHER");
    auto sheet = [&] {
        ASSERT_TRUE(OpenClipboard(HWND{}));
        HGLOBAL block = HGLOBAL(GetClipboardData(ClipFormats.biff));
        std::string bytes;
        if (block) {
            bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        std::ofstream(PathOf("clip.xls"), std::ios::binary) << bytes;
    };
    auto rows = [&] {
        const std::string script = PathOf("read.py");
        std::ofstream(script) << "import sys, xlrd\n"
                                 "b = xlrd.open_workbook(sys.argv[1], logfile=open('/dev/null', 'w'))\n"
                                 "s = b.sheet_by_index(0)\n"
                                 "for r in range(s.nrows): print(' '.join(str(c.value) for c in s.row(r)))\n";
        std::string out;
        if (FILE* pipe = popen(("/usr/bin/python3 " + script + " " + PathOf("clip.xls") + " 2>&1").c_str(), "r")) {
            char chunk[512];
            for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
                out.append(chunk, n);
            }
            pclose(pipe);
        }
        return out;
    };
    Select({washer, bolt});
    Command(IDM_COPY);
    sheet();
    EXPECT_EQ(rows(), "NAME\nWASHER\nBOLT\n");

    HideSelectionHandles();
    Selection().Clear();
    Selection().kind = SELECTION_TABLE;
    App->currentTable = table;
    Command(IDM_COPY);
    Selection().kind = SELECTION_NONE;
    sheet();
    EXPECT_EQ(rows(), "NAME\nBOLT\nNUT\nWASHER\n");
}

// The private copy starts at the selection's top-left; KORVA renders its ten bytes and the
// bitmap the copy's picture under the base view.
TEST_F(ClipboardTest, DelayedRenderingOfTheCopy) {
    DrawingObject* a = Add(KIND_RECTANGLE, {100, 50, 140, 80});
    preferenceFlags |= PREF_DRAW_PATTERNS;
    a->area.box.fillStyle = FILL_SOLID_FIRST;
    a->area.box.fillColor = RGB(255, 0, 0);
    DrawingObject* b = Add(KIND_RECTANGLE, {300, 200, 320, 230});
    Select({a, b});
    Command(IDM_COPY);
    const ClipboardCopy* copy = CurrentClipboardCopy();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->objects.count, 2);
    EXPECT_EQ(copy->objects.first->originX, 0);
    EXPECT_EQ(copy->objects.first->originY, 0);
    EXPECT_EQ(copy->objects.first->next->rect.left, 200);
    EXPECT_EQ(copy->objects.first->next->rect.top, 150);

    ASSERT_TRUE(OpenClipboard(HWND{}));
    HGLOBAL korva = HGLOBAL(GetClipboardData(ClipFormats.korva));
    ASSERT_TRUE(korva);
    EXPECT_EQ(GlobalSize(korva), KORVA_BLOCK_SIZE);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(korva));
    EXPECT_EQ(bytes[4], 2) << "the object count";
    EXPECT_EQ(bytes[6], 0) << "no tables";
    GlobalUnlock(korva);
    HBITMAP bitmap = HBITMAP(GetClipboardData(CF_BITMAP));
    ASSERT_TRUE(bitmap);
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    RECT expected{0, 0, 220, 180};
    {
        CanvasDC base(0);
        LPtoDP(base, reinterpret_cast<POINT*>(&expected), 2);
    }
    EXPECT_NEAR(info.bmWidth, expected.right - expected.left, 2);
    EXPECT_NEAR(info.bmHeight, expected.bottom - expected.top, 2);
    HDC dc = CreateCompatibleDC(HDC{});
    SelectObject(dc, bitmap);
    POINT inside[2] = {{20, 15}, {100, 100}};
    {
        CanvasDC base(0);
        LPtoDP(base, inside, 2);
    }
    EXPECT_EQ(GetPixel(dc, inside[0].x, inside[0].y), RGB(255, 0, 0)) << "the filled rectangle";
    EXPECT_EQ(GetPixel(dc, inside[1].x, inside[1].y), RGB(255, 255, 255)) << "white between";
    DeleteDC(dc);
    CloseClipboard();
}

// When the program ends as the owner only what was offered of the bitmap stays, rendered; the
// private formats and the owner display go.
TEST_F(ClipboardTest, WhatRemainsAtExit) {
    struct Case {
        const char* name;
        WORD setting;
        std::vector<UINT> remains;
    };
    const std::vector<Case> cases = {
        {"everything", CLIP_FORMATS_AT_START, {CF_METAFILEPICT, CF_BITMAP}},
        {"no bitmap", WORD(CLIP_FORMATS_AT_START & ~CLIP_COPY_BITMAP), {CF_METAFILEPICT}},
        {"neither", WORD(CLIP_FORMATS_AT_START & ~(CLIP_COPY_BITMAP | CLIP_COPY_PICTURE)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Wnd) {
            ASSERT_TRUE(Start());
            RunUntilIdle();
        }
        ClipFormatSetting = c.setting;
        DrawingObject* a = Add(KIND_RECTANGLE, {10, 10, 40, 40});
        Select({a});
        Command(IDM_COPY);
        ClearModified();
        DestroyWindow(Wnd->frameWindow);
        RunUntilIdle();
        EXPECT_EQ(OfferedFormats(), c.remains);
        ASSERT_TRUE(OpenClipboard(HWND{}));
        for (UINT format : c.remains) {
            EXPECT_TRUE(GetClipboardData(format)) << format << " rendered";
        }
        CloseClipboard();
        EXPECT_FALSE(CurrentClipboardCopy());
    }
}

// Every kind of object and a group pasted where the user clicks: the copies keep their
// fields, moved by the click, and become one undo step.
TEST_F(ClipboardTest, CopyAndPasteObjectsWithinADrawing) {
    Add(KIND_RECTANGLE, {10, 10, 51, 30});
    Add(KIND_ELLIPSE, {150, 40, 191, 95});
    DrawingObject* arc = Add(KIND_ARC, {100, 10, 140, 50});
    arc->area.arc = {0, 0, {40, 20}, {20, 0}, {0, 0, 40, 40}};
    DrawingObject* line = Add(KIND_LINE, {20, 50, 45, 63});
    line->area.line.second = {25, 13};
    GroupOf({Add(KIND_RECTANGLE, {100, 60, 120, 80}), Add(KIND_ROUND_RECTANGLE, {125, 70, 140, 85})});
    Command(IDM_SELECT_ALL);
    const std::vector<DrawingObject*> originals = Order();
    const RECT from = Selection().rect;
    // Copying leaves the drawing unmodified, the first time and when a new copy replaces the
    // old one (whose private objects are freed).
    ClearModified();
    Command(IDM_COPY);
    Command(IDM_COPY);
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
    UpdateMenus(Wnd->frameWindow);
    EXPECT_FALSE(GetMenuState(GetMenu(Wnd->frameWindow), IDM_PASTE, MF_BYCOMMAND) & MF_GRAYED);

    const POINT click{300, 200};
    PasteAt(click);
    const POINT to = Logical(click);
    const std::vector<DrawingObject*> all = Order();
    ASSERT_EQ(all.size(), originals.size() * 2);
    EXPECT_EQ(UndoKind(), UNDO_PASTE);
    for (std::size_t i = 0; i < originals.size(); ++i) {
        const DrawingObject& o = *originals[i];
        const DrawingObject& p = *all[originals.size() + i];
        SCOPED_TRACE(int(o.kind));
        EXPECT_EQ(p.kind, o.kind);
        EXPECT_EQ(p.rect.left - o.rect.left, to.x - from.left);
        EXPECT_EQ(p.rect.top - o.rect.top, to.y - from.top);
        EXPECT_EQ(p.rect.right - p.rect.left, o.rect.right - o.rect.left);
        if (o.Members()) {
            EXPECT_EQ(p.Members()->count, o.Members()->count);
            EXPECT_NE(p.Members()->first, o.Members()->first) << "members of its own";
        }
    }
    // Undo takes the paste away again; a second paste of the same copy works as well.
    const std::string before = [&] {
        Command(IDM_UNDO);
        return SavedBytes();
    }();
    EXPECT_EQ(Order(), originals);
    PasteAt(click);
    EXPECT_EQ(Order().size(), originals.size() * 2);
    Command(IDM_UNDO);
    EXPECT_EQ(SavedBytes(), before);
}

// Cut copies and removes; Undo gives back the very objects that were cut, with their records,
// whatever the clipboard holds by then; Undo again takes them out like a paste.
TEST_F(ClipboardTest, CutThenUndoGivesBackTheSameDrawing) {
    KceTable* table = nullptr;
    DrawingObject* below = Add(KIND_RECTANGLE, {0, 0, 5, 5});
    DrawingObject* symbol = TableSymbol(table, "BOLT");
    DrawingObject* top = Add(KIND_ELLIPSE, {0, 10, 5, 15});
    KceObject* record = symbol->area.record.record;
    const std::string before = SavedBytes();

    Select({symbol, top});
    Command(IDM_CUT);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{below}));
    EXPECT_EQ(table->recordCount, 0u);
    EXPECT_EQ(UndoKind(), UNDO_CUT);
    ASSERT_TRUE(CurrentClipboardCopy());
    EXPECT_EQ(CurrentClipboardCopy()->objects.count, 2);
    // Someone else takes the clipboard meanwhile.
    const char text[] = "elsewhere";
    HWND other = CreateWindow("STATIC", "other", 0, 0, 0, 10, 10, HWND{}, HMENU{}, instance,
                              nullptr);
    PutOnClipboard(other, CF_TEXT, text, sizeof text);
    EXPECT_FALSE(CurrentClipboardCopy()) << "the private copy went with the clipboard";

    Command(IDM_UNDO);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{below, symbol, top}));
    EXPECT_EQ(table->firstRecord, record);
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(UndoKind(), UNDO_PASTE);
    Command(IDM_UNDO);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{below}));
    DestroyWindow(other);
}

// Record symbols pasted into the same drawing get new records of the same table with names of
// their own; no table is added.
TEST_F(ClipboardTest, PastedTableSymbolsGetNewRecordsInTheSameTable) {
    KceTable* table = nullptr;
    DrawingObject* symbol = TableSymbol(table, "BOLT");
    DrawingObject* group = GroupOf({TableSymbol(table, "NUT")});
    Select({symbol, group});
    Command(IDM_COPY);
    PasteAt({200, 150});
    EXPECT_EQ(CurrentDocument->GetTableList().GetLength(), 1u);
    ASSERT_EQ(table->recordCount, 4u);
    std::vector<std::string> names;
    for (KceObject* r = table->firstRecord; r; r = r->next) {
        names.push_back(r->name);
        EXPECT_TRUE(r->symbol);
        EXPECT_EQ(r->table, table);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "unique names";
    const std::vector<DrawingObject*> all = Order();
    DrawingObject* pasted = all[2];
    ASSERT_EQ(pasted->kind, KIND_RECORD_SYMBOL);
    EXPECT_NE(pasted->area.record.record, symbol->area.record.record);
    EXPECT_TRUE(SharesTableGraphic(*pasted)) << "shares the table's graphic again";
    std::string value;
    GetFieldText(pasted->area.record.record, 0, 10, value);
    EXPECT_EQ(value, "BOLT");
    DrawingObject* inner = all[3]->Members()->first;
    ASSERT_EQ(inner->kind, KIND_RECORD_SYMBOL);
    EXPECT_EQ(inner->area.record.record->table, table);
}

// Into another drawing: a table of the same name and definition takes the symbols without a
// question; a different definition asks for a new name and adds a table; a declined name
// brings the symbols in as groups, and no record is left without its symbol.
TEST_F(ClipboardTest, PastedTablesMatchedMergedOrAdded) {
    struct Case {
        const char* name;
        int widthThere;  // 0: no table there
        const char* answer;  // typed into "BLDTABLE", null: cancelled, "": no dialog expected
        std::vector<std::string> tables;
        const char* recordTable;  // null: the symbol comes in as a group
    };
    const std::vector<Case> cases = {
        {"same definition", 10, "", {"PARTS"}, "PARTS"},
        {"no such table", 0, "", {"PARTS"}, "PARTS"},
        {"other definition", 12, "PARTS2", {"PARTS", "PARTS2"}, "PARTS2"},
        {"other definition, cancelled", 12, nullptr, {"PARTS"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModified();
        Command(IDM_NEW);
        KceTable* table = nullptr;
        Select({TableSymbol(table, "BOLT")});
        Command(IDM_COPY);
        ClearModified();
        Command(IDM_NEW);
        EXPECT_FALSE(CurrentClipboardCopy()->tables[0].origin) << "forgotten with the drawing";
        KceTable* there = nullptr;
        if (c.widthThere) {
            FreeObjectList(Wnd->objects);
            TableSymbol(there, "X", c.widthThere);
            FreeObjectList(Wnd->objects);
        }
        dialogCaptions.clear();
        bool asked = false;
        if (c.answer == nullptr || *c.answer) {
            OnNextDialog([&](HWND dialog) {
                asked = true;
                if (c.answer) {
                    TypeInto(dialog, IDC_TABLE_NAME, c.answer);
                    PressEnter();
                } else {
                    PressEscape();
                }
            });
        }
        PasteAt({50, 50});
        EXPECT_EQ(asked, c.answer == nullptr || *c.answer != 0);
        std::vector<std::string> names;
        for (KceTable* t = App->firstTable; t; t = t->next) {
            names.push_back(t->name);
        }
        EXPECT_EQ(names, c.tables);
        ASSERT_EQ(Wnd->objects.count, 1);
        DrawingObject* pasted = Wnd->objects.first;
        if (c.recordTable) {
            ASSERT_EQ(pasted->kind, KIND_RECORD_SYMBOL);
            KceObject* record = pasted->area.record.record;
            ASSERT_TRUE(record);
            EXPECT_EQ(record->table, FindTableByName(CurrentDocument, c.recordTable));
            EXPECT_EQ(record->table->recordCount, 1u);
            EXPECT_EQ(record->symbol, pasted);
            if (there && c.tables.size() == 1) {
                EXPECT_EQ(record->table, there) << "the table that was there";
            }
        } else {
            EXPECT_EQ(pasted->kind, KIND_GROUP);
            EXPECT_EQ(pasted->Members()->count, 1) << "a graphic of its own";
            for (KceTable* t = App->firstTable; t; t = t->next) {
                EXPECT_EQ(t->recordCount, 0u) << "no orphaned record";
            }
        }
        ClearModified();
    }
}

// A table copied in table mode merges at once on Paste, without paste mode.
TEST_F(ClipboardTest, TableOnlyDataMergeAtOnce) {
    KceTable* table = nullptr;
    TableSymbol(table, "BOLT");
    HideSelectionHandles();
    Selection().Clear();
    Selection().kind = SELECTION_TABLE;
    App->currentTable = table;
    Command(IDM_COPY);
    Selection().kind = SELECTION_NONE;
    ClearModified();
    Command(IDM_NEW);
    Command(IDM_PASTE);
    EXPECT_EQ(Wnd->gesture.pasteMode, 0);
    ASSERT_TRUE(App->firstTable);
    EXPECT_STREQ(App->firstTable->name, "PARTS");
    EXPECT_EQ(App->firstTable->recordCount, 0u);
    EXPECT_TRUE(SameTableDefinition(*App->firstTable, *CurrentClipboardCopy()->tables[0].copy));
}

// BIFF data without Korva's own go to the linking import as a spreadsheet named "Clipboard";
// without a table or a selected object there is nothing to link on (message 12).
TEST_F(ClipboardTest, BiffWithoutKorvaDataGoesToTheLinkingImport) {
    KceTable* table = nullptr;
    TableSymbol(table, "BOLT");
    HideSelectionHandles();
    Selection().Clear();
    Selection().kind = SELECTION_TABLE;
    App->currentTable = table;
    ClipFormatSetting = CLIP_FORMATS_AT_START & ~CLIP_COPY_KORVA;
    Command(IDM_COPY);
    Selection().kind = SELECTION_NONE;
    ASSERT_TRUE(IsClipboardFormatAvailable(ClipFormats.biff));
    std::string shown;
    RunCommandDialog(IDM_PASTE, [&](HWND dialog) {
        char text[80] = {};
        GetDlgItemText(dialog, IDC_LINK_FILE, text, sizeof text);
        shown = text;
        PressEscape();
    });
    EXPECT_EQ(dialogCaptions, std::vector<std::string>{"Korva - Linking Import Options"});
    EXPECT_EQ(shown, "Import File: Clipboard");
    EXPECT_EQ(Wnd->gesture.pasteMode, 0);

    App->currentTable = nullptr;
    messages.Answer();
    Command(IDM_PASTE);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{12});
}

// The clip table carries its table's Based On chain: a table added for the paste gets it, and
// every pasted symbol shows the look its table's conditions give its record.
TEST_F(ClipboardTest, PastedTableSymbolsTakeTheirTablesConditions) {
    KceTable* table = nullptr;
    DrawingObject* bolt = TableSymbol(table, "BOLT");
    ConditionBlock* condition = NewCondition();
    condition->text = "PARTS.NAME = \"BOLT\"";
    ConditionLook look = HeadLook(*condition);
    look.parts = LOOK_PART_COLORS;
    look.fillFlags = 0;
    look.fillColor = RGB(255, 0, 0);
    SetHeadLook(*condition, look);
    table->conditions = condition;
    Select({bolt});
    Command(IDM_COPY);
    const auto appliedFill = [](const DrawingObject* symbol) {
        ConditionLook applied;
        return ReadLookBlock(symbol->area.record.look, applied) ? applied.fillColor : COLORREF(1);
    };
    PasteAt({200, 150});
    ASSERT_EQ(Wnd->objects.count, 2);
    EXPECT_EQ(appliedFill(Wnd->objects.first->next), RGB(255, 0, 0)) << "in the same drawing";

    ClearModified();
    Command(IDM_NEW);
    PasteAt({50, 50});
    KceTable* added = FindTableByName(CurrentDocument, "PARTS");
    ASSERT_TRUE(added);
    ASSERT_EQ(ConditionCount(added->conditions), 1);
    EXPECT_EQ(added->conditions->text, "PARTS.NAME = \"BOLT\"");
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(appliedFill(Wnd->objects.first), RGB(255, 0, 0)) << "in a new drawing";
}

// A pasted formula symbol takes the next free "Formula<n>" and joins the formula list.
TEST_F(ClipboardTest, PastedFormulaSymbolGetsTheNextFreeName) {
    DrawingObject* formula = Add(KIND_FORMULA_SYMBOL, {10, 10, 60, 30});
    InitFormulaDisplayDefaults(formula);
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    formula->area.formula.formula = block;
    SetFormulaName(formula, "Formula1");
    RegisterFormulaObject(formula, true);
    Select({formula});
    Command(IDM_COPY);
    PasteAt({200, 200});
    ASSERT_EQ(Wnd->objects.count, 2);
    DrawingObject* pasted = Wnd->objects.first->next;
    EXPECT_EQ(FormulaNameOf(pasted), "Formula2");
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 2u);
}

// A pasted formula symbol brings its own Based On chain and shows the look it gives.
TEST_F(ClipboardTest, PastedFormulaSymbolTakesItsOwnConditions) {
    DrawingObject* formula = Add(KIND_FORMULA_SYMBOL, {10, 10, 60, 30});
    InitFormulaDisplayDefaults(formula);
    formula->area.formula.formula = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    SetFormulaName(formula, "Formula1");
    RegisterFormulaObject(formula, true);
    ConditionBlock* condition = NewCondition();
    condition->text = "[value] >= 0";
    ConditionLook look = HeadLook(*condition);
    look.parts = LOOK_PART_COLORS;
    look.fillFlags = 0;
    look.fillColor = RGB(255, 0, 0);
    SetHeadLook(*condition, look);
    FormulaLock(formula)->conditions = condition;
    const BYTE flags = preferenceFlags;
    preferenceFlags |= PREF_DRAW_BASED_ON;
    Select({formula});
    Command(IDM_COPY);
    PasteAt({200, 200});
    preferenceFlags = flags;
    ASSERT_EQ(Wnd->objects.count, 2);
    const DrawingObject* pasted = Wnd->objects.first->next;
    ConditionLook applied;
    ASSERT_TRUE(ReadLookBlock(pasted->area.formula.look, applied));
    EXPECT_EQ(applied.fillColor, RGB(255, 0, 0));
    EXPECT_EQ(formula->area.formula.look, HGLOBAL{}) << "the original was never evaluated";
}

// Cut and Clear repaint what a formula symbol of area scope covered: its own rectangle and the
// formula's area.
TEST_F(ClipboardTest, RemovingAnAreaFormulaCoversItsArea) {
    DrawingObject* formula = Add(KIND_FORMULA_SYMBOL, {10, 10, 60, 30});
    formula->area.formula.formula = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    {
        FormulaLock record(formula);
        record->scope = SCOPE_AREA;
        record->area[0] = 100;
        record->area[1] = 100;
        record->area[2] = 200;
        record->area[3] = 150;
    }
    RECT covered{};
    RemoveObject(Wnd->objects, formula, covered);
    EXPECT_EQ(covered.left, 10);
    EXPECT_EQ(covered.top, 10);
    EXPECT_EQ(covered.right, 200);
    EXPECT_EQ(covered.bottom, 150);
    FreeDrawingObject(formula);
}

// Text on the clipboard becomes one text object; a bitmap one bitmap object of its size.
TEST_F(ClipboardTest, PastingTextAndBitmaps) {
    HWND other = CreateWindow("STATIC", "other", 0, 0, 0, 10, 10, HWND{}, HMENU{}, instance,
                              nullptr);
    const char text[] = "Pasted text";
    PutOnClipboard(other, CF_TEXT, text, sizeof text);
    PasteAt({40, 40});
    ASSERT_EQ(Wnd->objects.count, 1);
    DrawingObject* t = Wnd->objects.first;
    EXPECT_EQ(t->kind, KIND_TEXT);
    {
        MemLockGuard lock(t->area.text.text);
        EXPECT_STREQ(lock.get<const char>(), "Pasted text");
    }
    EXPECT_EQ(t->rect.left, Logical({40, 40}).x);

    HDC screen = GetDC(HWND{});
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 8);
    ReleaseDC(HWND{}, screen);
    ASSERT_TRUE(OpenClipboard(other));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, HANDLE(bitmap));
    CloseClipboard();
    PasteAt({100, 100});
    ASSERT_EQ(Wnd->objects.count, 2);
    DrawingObject* b = Wnd->objects.first->next;
    EXPECT_EQ(b->kind, KIND_BITMAP);
    EXPECT_EQ(b->area.bitmap.width, 12);
    EXPECT_EQ(b->area.bitmap.height, 8);
    EXPECT_TRUE(b->flags & OBJECT_OPAQUE);
    EXPECT_TRUE(b->area.bitmap.dib);
    DestroyWindow(other);
}

// "KORVA" data that this program's private copy did not make are refused: from another
// window, of an earlier copy, cut short. The paste then takes the next allowed format.
TEST_F(ClipboardTest, ForeignOrMalformedKorvaDataAreRefused) {
    DrawingObject* box = Add(KIND_RECTANGLE, {10, 10, 50, 40});
    Select({box});
    Command(IDM_COPY);
    ASSERT_TRUE(OpenClipboard(HWND{}));
    HGLOBAL own = HGLOBAL(GetClipboardData(ClipFormats.korva));
    std::vector<BYTE> bytes(KORVA_BLOCK_SIZE);
    std::memcpy(bytes.data(), GlobalLock(own), bytes.size());
    GlobalUnlock(own);
    EXPECT_TRUE(OwnClipboardCopy());
    CloseClipboard();

    HWND other = CreateWindow("STATIC", "other", 0, 0, 0, 10, 10, HWND{}, HMENU{}, instance,
                              nullptr);
    struct Case {
        const char* name;
        HWND owner;
        std::vector<BYTE> data;
    };
    std::vector<BYTE> earlier = bytes;
    earlier[0] ^= 1;
    const std::vector<Case> cases = {
        {"the same bytes from another window", other, bytes},
        {"another serial", Wnd->frameWindow, earlier},
        {"cut short", Wnd->frameWindow, std::vector<BYTE>(bytes.begin(), bytes.begin() + 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The private copy stays while our own frame puts the data back.
        if (c.owner == Wnd->frameWindow) {
            Command(IDM_COPY);
            ASSERT_TRUE(OpenClipboard(c.owner));
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.data.size());
            std::memcpy(GlobalLock(block), c.data.data(), c.data.size());
            GlobalUnlock(block);
            SetClipboardData(ClipFormats.korva, HANDLE(block));
            CloseClipboard();
        } else {
            PutOnClipboard(c.owner, ClipFormats.korva, c.data.data(), DWORD(c.data.size()));
        }
        ASSERT_TRUE(OpenClipboard(HWND{}));
        EXPECT_FALSE(OwnClipboardCopy());
        CloseClipboard();
        const WORD count = Wnd->objects.count;
        PasteAt({200, 200});
        EXPECT_EQ(Wnd->objects.count, count) << "nothing pasted";
    }
    DestroyWindow(other);
}

// Without Korva's own format the copy comes back through "ZEZ_UDOR": the same shapes, the
// symbols as plain groups, placed at the click; malformed records end the paste with a message.
TEST_F(ClipboardTest, PasteThroughZezUdor) {
    KceTable* table = nullptr;
    DrawingObject* box = Add(KIND_RECTANGLE, {10, 10, 50, 40});
    DrawingObject* symbol = TableSymbol(table, "BOLT");
    Select({box, symbol});
    Command(IDM_COPY);
    ClipFormatSetting = WORD(CLIP_FORMATS_AT_START & ~(CLIP_PASTE_KORVA | CLIP_PASTE_BIFF));
    const POINT click{200, 120};
    PasteAt(click);
    const std::vector<DrawingObject*> all = Order();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2]->kind, KIND_RECTANGLE);
    EXPECT_EQ(all[3]->kind, KIND_GROUP) << "a symbol comes in as its graphic";
    EXPECT_EQ(table->recordCount, 1u);
    const POINT to = Logical(click);
    EXPECT_NEAR(all[2]->rect.left, to.x, 1);
    EXPECT_NEAR(all[2]->rect.top, to.y, 1);
    EXPECT_EQ(all[2]->rect.right - all[2]->rect.left, 40);

    // Records of length 0 from our own window: message 5, nothing pasted, no endless read.
    const BYTE zero[] = {0, 0, 2, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(OpenClipboard(Wnd->frameWindow));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof zero);
    std::memcpy(GlobalLock(block), zero, sizeof zero);
    GlobalUnlock(block);
    SetClipboardData(ClipFormats.zezUdor, HANDLE(block));
    CloseClipboard();
    messages.Answer();
    PasteAt({300, 300});
    EXPECT_EQ(messages.Numbers(), std::vector<int>{5});
    EXPECT_EQ(Order().size(), 4u);
}

// The ZEZ_UDOR data name every font the copy's texts use, ahead of the list record.
TEST_F(ClipboardTest, ZezUdorDataCarryTheFontsTheTextsUse) {
    ASSERT_GT(Fonts.count, 0);
    LOGFONT face{};
    BYTE index = 0;
    {
        MemLockGuard entries(Fonts.entries);
        ASSERT_TRUE(entries);
        index = entries.get()[0];  // the first entry's font index
    }
    GetFontLogFont(Fonts, index, face);
    DrawingObject* text = Add(KIND_TEXT, {10, 10, 60, 26});
    text->area.text.text = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
    std::memcpy(MemLockGuard(text->area.text.text).get(), "Hello", 5);
    text->area.text.length = 5;
    text->area.text.fontIndex = index;
    Select({text});
    Command(IDM_COPY);
    ASSERT_TRUE(OpenClipboard(Wnd->frameWindow));
    HANDLE data = GetClipboardData(ClipFormats.zezUdor);
    ASSERT_TRUE(data);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(HGLOBAL(data)));
    std::vector<ZezUdorRecord> records;
    EXPECT_TRUE(ReadZezUdorRecords(bytes, GlobalSize(HGLOBAL(data)), records));
    GlobalUnlock(HGLOBAL(data));
    CloseClipboard();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, ZEZ_UDOR_FONT);
    ASSERT_EQ(records[0].body.size(), 51u);
    EXPECT_EQ(records[0].body[0], index);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].body.data()) + 19),
              std::string(face.lfFaceName));
    EXPECT_EQ(records[1].kind, ZEZ_UDOR_LIST);
}

// The ZEZ_UDOR records are read by their lengths, each checked against its kind and the block.
TEST_F(ClipboardTest, ZezUdorRecordsAreCheckedAgainstTheirBlock) {
    auto record = [](unsigned length, BYTE kind, std::size_t body) {
        std::vector<BYTE> r{BYTE(length & 0xFF), BYTE(length >> 8), kind};
        r.resize(3 + body);
        return r;
    };
    auto join = [](std::initializer_list<std::vector<BYTE>> parts) {
        std::vector<BYTE> out;
        for (const auto& p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> block;
        bool ok;
        std::size_t records;
    };
    const std::vector<Case> cases = {
        {"font, list, end", join({record(54, 1, 51), record(9, 2, 6), record(3, 0, 0)}), true, 2},
        {"end only", record(3, 0, 0), true, 0},
        {"a record of length 0", join({record(0, 2, 6), record(3, 0, 0)}), false, 0},
        {"a length past the block", join({record(9, 2, 6), record(200, 7, 0)}), false, 1},
        {"a list of the wrong length", join({record(12, 2, 9), record(3, 0, 0)}), false, 0},
        {"no end record", record(9, 2, 6), false, 1},
        {"a head cut short", {9, 0}, false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZezUdorRecord> records;
        EXPECT_EQ(ReadZezUdorRecords(c.block.data(), DWORD(c.block.size()), records), c.ok);
        EXPECT_EQ(records.size(), c.records);
    }
}

#if defined(CLIPPEER) && defined(KORVA_DESKTOP)
// Another program of our layer, its input and output on pipes; the test keeps serving the
// desktop while it waits for a line.
class Peer {
  public:
    explicit Peer(std::vector<std::string> args) {
        int toPeer[2], fromPeer[2];
        EXPECT_EQ(pipe2(toPeer, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromPeer, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        args.insert(args.begin(), CLIPPEER);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, CLIPPEER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(toPeer[0]);
        close(fromPeer[1]);
        in_ = toPeer[1];
        out_ = fromPeer[0];
    }
    ~Peer() {
        End();
        close(out_);
    }
    std::string Line() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pending_.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
                DispatchMessage(&m);
            }
            win16::WaitForOtherPrograms(20);
            pollfd pf{out_, POLLIN, 0};
            char buffer[512];
            if (poll(&pf, 1, 0) > 0) {
                const ssize_t n = read(out_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                pending_.append(buffer, std::size_t(n));
            }
        }
        const std::size_t nl = pending_.find('\n');
        std::string line = pending_.substr(0, nl);
        pending_.erase(0, nl == std::string::npos ? pending_.size() : nl + 1);
        return line;
    }
    // Closes its input and waits for it to end; true when it ended well.
    bool End() {
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        if (pid_ <= 0) {
            return true;
        }
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            win16::WaitForOtherPrograms(20);
        }
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t pid_ = 0;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};

std::string Hex(std::string_view bytes) {
    std::string hex;
    for (char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        hex += two;
    }
    return hex;
}

// Another program sees the table's display text and Korva's own data, rendered when it asks;
// the same Korva data handed back by that program are refused, and its text is pasted instead.
TEST_F(ClipboardTest, AnotherProgramReadsTheClipboardAndCannotHandBackKorvaData) {
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("KORVA_DESKTOP_SERVICE", KORVA_DESKTOP, 1);
    setenv("KORVA_DESKTOP_LINGER_MS", "300", 1);
    ASSERT_TRUE(win16::JoinDesktop("korva_exchange_tests"));
    RegisterClipboardFormats();  // the desktop's numbers, as a program that joined at its start
    KceTable* table = nullptr;
    TableSymbol(table, "BOLT");
    HideSelectionHandles();
    Selection().Clear();
    Selection().kind = SELECTION_TABLE;
    App->currentTable = table;
    Command(IDM_COPY);
    Selection().kind = SELECTION_NONE;
    std::string korva;
    {
        Peer reader({"read", "CF_DSPTEXT", "KORVA", "BIFF"});
        EXPECT_EQ(reader.Line(), "CF_DSPTEXT 12 " + Hex(std::string("Table PARTS", 12)));
        const std::string line = reader.Line();
        ASSERT_EQ(line.rfind("KORVA 10 ", 0), 0u) << line;
        korva = line.substr(9);
        EXPECT_EQ(korva.substr(8), "000001000000") << "no objects, one table";
        EXPECT_EQ(reader.Line().rfind("BIFF ", 0), 0u) << "the worksheet's bytes cross too";
        EXPECT_TRUE(reader.End());
    }
    {
        Peer sender({"put", korva, "from the other program"});
        ASSERT_EQ(sender.Line(), "ready");
        PasteAt({60, 60});
        ASSERT_EQ(Wnd->objects.count, 2) << "no merge of tables: a text came in";
        DrawingObject* text = Wnd->objects.first->next;
        EXPECT_EQ(text->kind, KIND_TEXT);
        MemLockGuard lock(text->area.text.text);
        EXPECT_STREQ(lock.get<const char>(), "from the other program");
        EXPECT_EQ(CurrentDocument->GetTableList().GetLength(), 1u);
        EXPECT_TRUE(sender.End());
    }
    win16::LeaveDesktop();
}
#endif

}  // namespace
