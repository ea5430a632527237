// The object palette window: showing and hiding, cells drawn from the tables' icons, choosing a
// table for table mode, asking for the icon editor, following the table chain.
#include <win16/testing.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixture.h"

using namespace kstore_test;
using namespace win16::testing;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kCell = 64, kRow = 56;  // the palette's cell size

void PutWord(BYTE* p, WORD v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void PutLong(BYTE* p, DWORD v) {
    PutWord(p, WORD(v));
    PutWord(p + 2, WORD(v >> 16));
}

// A 32 x 32 24-bit packed DIB: red on the left half, blue on the right.
HGLOBAL RedBlueIcon() {
    const DWORD row = 32 * 3, size = DIB_HEADER_SIZE + row * 32;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    PutLong(p, DIB_HEADER_SIZE);
    PutLong(p + 4, 32);
    PutLong(p + 8, 32);
    PutWord(p + 12, 1);
    PutWord(p + 14, 24);
    PutLong(p + 20, row * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            BYTE* pixel = p + DIB_HEADER_SIZE + y * row + x * 3;  // blue, green, red
            pixel[x < 16 ? 2 : 0] = 255;
        }
    }
    GlobalUnlock(block);
    return block;
}

// The canvas remembers the drops it hears.
struct CanvasMessages {
    static inline std::vector<POINT> drops;
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == KCE_TABLE_DROPPED) {
            drops.push_back(POINT{std::int16_t(LOWORD(lParam)), std::int16_t(HIWORD(lParam))});
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

struct FrameMessages {
    static inline int iconEditorRequests = 0;
    static inline LPARAM lastTable = 0;
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_USER + 3) {
            ++iconEditorRequests;
            lastTable = lParam;
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetKernel();
        ResetDesktop(640, 480);
        FrameMessages::iconEditorRequests = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = &FrameMessages::Proc;
        wc.hbrBackground = HBRUSH(DWORD{COLOR_WINDOW + 1});
        wc.lpszClassName = "PaletteTestFrame";
        ASSERT_NE(RegisterClass(&wc), 0);
        frame.window = CreateWindow("PaletteTestFrame", "Korva", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    0, 0, 640, 480, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        ASSERT_TRUE(frame.window);
        // A canvas with a vertical scroll bar over most of the frame, a strip below it.
        CanvasMessages::drops.clear();
        wc.lpfnWndProc = &CanvasMessages::Proc;
        wc.lpszClassName = "PaletteTestCanvas";
        ASSERT_NE(RegisterClass(&wc), 0);
        canvas.window =
            CreateWindow("PaletteTestCanvas", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 600,
                         380, frame.window, HMENU(WORD{2}), HINSTANCE{}, nullptr);
        strip = CreateWindow("PaletteTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 380, 600, 20,
                             frame.window, HMENU(WORD{3}), HINSTANCE{}, nullptr);
        ASSERT_TRUE(canvas.window && strip);
        drawing = std::make_unique<Drawing>();
        drawing->document->SetFrameWindow(&frame);
        drawing->document->SetCanvasWindow(&canvas);
        pumps = drawing->AddTable("Pumps");
        pumps->icon = RedBlueIcon();
        valves = drawing->AddTable("Valves");
    }
    void TearDown() override {
        drawing.reset();
        ResetDesktop(640, 480);
    }

    KceDocument& Document() { return *drawing->document; }
    HWND Palette() { return Document().GetObjectPaletteWindow(); }
    // A point of the palette's cell `index`, `dx`/`dy` from the cell's top-left, on the screen.
    POINT Cell(int index, int dx, int dy) {
        return ClientPoint(Palette(), (index % 4) * kCell + dx, (index / 4) * kRow + dy);
    }

    // Presses on a palette point, moves to each point in turn and releases at the last.
    void Drag(POINT from, std::initializer_list<POINT> path) {
        MouseDown(from);
        POINT at = from;
        for (POINT p : path) {
            MouseMove(p);
            at = p;
        }
        RunUntilIdle();
        dragCursor = CurrentCursorId();
        MouseUp(at);
        RunUntilIdle();
    }

    WindowHolder frame;
    WindowHolder canvas;
    HWND strip{};
    int dragCursor = 0;
    std::unique_ptr<Drawing> drawing;
    KceTable* pumps = nullptr;
    KceTable* valves = nullptr;
};

TEST_F(PaletteTest, ShowsHidesAndClosingOnlyHides) {
    EXPECT_FALSE(Document().IsObjectPaletteShown());
    Document().HideObjectPalette();  // nothing to hide yet
    ASSERT_TRUE(Document().ShowObjectPalette());
    EXPECT_TRUE(Document().IsObjectPaletteShown());
    EXPECT_TRUE(IsWindowVisible(Palette()));
    EXPECT_EQ(GetWindow(Palette(), GW_OWNER), frame.window);
    char caption[32] = {};
    GetWindowText(Palette(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Object Palette");
    Document().HideObjectPalette();
    EXPECT_FALSE(Document().IsObjectPaletteShown());
    Document().ShowObjectPalette();
    const HWND window = Palette();
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Document().IsObjectPaletteShown());
    EXPECT_TRUE(IsWindow(window));
    Document().ShowObjectPalette();
    EXPECT_EQ(Palette(), window);  // the same window again
    drawing.reset();               // the palette ends with its document
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(PaletteTest, CellsShowIconsAndNamesAndChooseTables) {
    ASSERT_TRUE(Document().ShowObjectPalette());
    RunUntilIdle();
    RECT client;
    GetClientRect(Palette(), &client);
    EXPECT_EQ(client.right, 4 * kCell);
    EXPECT_EQ(client.bottom, kRow);
    // The icon is drawn 32 x 32 in the middle of the cell's top; a table without one shows an
    // empty framed square.
    EXPECT_EQ(ScreenPixel(Cell(0, 20, 20).x, Cell(0, 20, 20).y), kRed);
    EXPECT_EQ(ScreenPixel(Cell(0, 44, 20).x, Cell(0, 44, 20).y), kBlue);
    EXPECT_EQ(ScreenPixel(Cell(1, 30, 20).x, Cell(1, 30, 20).y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ScreenPixel(Cell(1, 16, 20).x, Cell(1, 16, 20).y), GetSysColor(COLOR_WINDOWFRAME));
    int nameInk = 0;
    for (int x = 4; x < kCell - 4; ++x) {
        for (int y = 40; y < kRow - 2; ++y) {
            nameInk += ClientPixel(Palette(), x, y) == GetSysColor(COLOR_BTNTEXT);
        }
    }
    EXPECT_GT(nameInk, 20);

    // A click chooses the table for table mode; its cell is highlighted.
    Click(Cell(1, 30, 50));
    RunUntilIdle();
    EXPECT_EQ(Document().GetCurrentTable(), valves);
    EXPECT_EQ(Document().GetSelection()->kind, SELECTION_TABLE);
    EXPECT_EQ(Document().GetSelectedTable(), valves);
    EXPECT_EQ(ScreenPixel(Cell(1, 2, 2).x, Cell(1, 2, 2).y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ScreenPixel(Cell(0, 2, 2).x, Cell(0, 2, 2).y), GetSysColor(COLOR_BTNFACE));
    // Past the last table nothing is chosen.
    Click(Cell(3, 30, 30));
    RunUntilIdle();
    EXPECT_EQ(Document().GetCurrentTable(), valves);

    // A double click asks the frame for the table's icon editor.
    AdvanceClock(2000);
    Click(Cell(0, 30, 20));
    Click(Cell(0, 30, 20));
    RunUntilIdle();
    EXPECT_EQ(FrameMessages::iconEditorRequests, 1);
    EXPECT_EQ(FrameMessages::lastTable, reinterpret_cast<LPARAM>(pumps));

    const char* dir = std::getenv("KORVA_SCREENSHOT_DIR");
    EXPECT_TRUE(SaveWindowPng(Palette(), std::string(dir ? dir : ".") + "/object_palette.png"));
}

TEST_F(PaletteTest, FollowsTheTableChain) {
    ASSERT_TRUE(Document().ShowObjectPalette());
    RunUntilIdle();
    for (const char* name : {"Pipes", "Tanks", "Meters"}) {
        drawing->AddTable(name);
    }
    Document().TableAdded(Document().FindTable("Meters"));
    RunUntilIdle();
    RECT client;
    GetClientRect(Palette(), &client);
    EXPECT_EQ(client.bottom, 2 * kRow);  // five tables: two rows
    Click(Cell(4, 30, 30));
    RunUntilIdle();
    EXPECT_STREQ(Document().GetCurrentTable()->name, "Meters");
    // A table renamed shows its new name; the chain the program edits itself is what is drawn.
    pumps->next = nullptr;  // only Pumps is left in the chain
    Document().TableChanged(pumps, "Engines");
    RunUntilIdle();
    GetClientRect(Palette(), &client);
    EXPECT_EQ(client.bottom, kRow);
    EXPECT_EQ(ScreenPixel(Cell(1, 30, 20).x, Cell(1, 30, 20).y), GetSysColor(COLOR_BTNFACE));
    pumps->next = valves;  // back, so that the fixture frees every table
}

// A table dragged from the palette onto the canvas is handed to the canvas with the drop point
// in the canvas's coordinates; anything short of that leaves the table only chosen.
TEST_F(PaletteTest, ATableDraggedOntoTheCanvasIsDroppedThere) {
    ASSERT_TRUE(Document().ShowObjectPalette());
    RunUntilIdle();
    const POINT press = Cell(0, 30, 30);
    const POINT onCanvas = ClientPoint(canvas.window, 100, 150);
    RECT bounds;
    GetWindowRect(canvas.window, &bounds);
    const POINT onScrollBar{std::int16_t(bounds.right - 4), std::int16_t(bounds.top + 100)};
    const POINT nearPress{std::int16_t(press.x - 3), std::int16_t(press.y + 3)};
    struct Case {
        const char* what;
        std::initializer_list<POINT> path;
        bool rightButton;  // pressed on the way
        bool dropped;
        int cursor;  // at the end of the path, before the release
    };
    const Case cases[] = {
        {"onto the canvas", {nearPress, onCanvas}, false, true, 32515},
        {"a click, not a drag", {nearPress}, false, false, 32512},
        {"onto another window", {onCanvas, ClientPoint(strip, 50, 10)}, false, false, 32512},
        {"onto the canvas's scroll bar", {onCanvas, onScrollBar}, false, false, 32512},
        {"back onto the palette", {onCanvas, Cell(1, 30, 30)}, false, false, 32512},
        {"cancelled by the other button", {onCanvas}, true, false, 32512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasMessages::drops.clear();
        Document().GetSelection()->Clear();
        AdvanceClock(2000);  // each press a first click
        if (c.rightButton) {
            MouseDown(press);
            for (POINT p : c.path) {
                MouseMove(p);
            }
            Click(*c.path.begin(), 1);
            RunUntilIdle();
            MouseUp(*c.path.begin());
            RunUntilIdle();
        } else {
            Drag(press, c.path);
            EXPECT_EQ(dragCursor, c.cursor);
        }
        EXPECT_EQ(GetCapture(), HWND{});
        // The press chose the table for table mode, as a click does.
        EXPECT_EQ(Document().GetCurrentTable(), pumps);
        EXPECT_EQ(Document().GetSelection()->kind, SELECTION_TABLE);
        if (c.dropped) {
            ASSERT_EQ(CanvasMessages::drops.size(), 1u);
            EXPECT_EQ(CanvasMessages::drops[0], (POINT{100, 150}));
        } else {
            EXPECT_TRUE(CanvasMessages::drops.empty());
        }
    }
    // Without a canvas nothing is dropped.
    Document().SetCanvasWindow(nullptr);
    AdvanceClock(2000);
    Drag(press, {onCanvas});
    EXPECT_TRUE(CanvasMessages::drops.empty());
}

// A browse palette shows another file's tables; choosing one brings its definition over.
TEST_F(PaletteTest, ABrowsePaletteBringsTablesFromAnotherFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kstore-palette-" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(win16::SetDriveMapping('D', dir.string()));
    {
        Drawing library;
        KceTable* tanks = library.AddTable("Tanks");
        library.AddAttribute(tanks, "Volume", 'N', 8, "100", 1);
        tanks->icon = RedBlueIcon();
        library.AddRecord(tanks, "Tank1", "    50.0");
        library.AddTable("valves");  // the target has a table of this name
        ASSERT_EQ(library.document->Save("D:\\LIBRARY.KRV"), KCE_SAVE_OK);
    }
    std::ofstream(dir / "OLD.DRW") << "\x0A.04 an older drawing";

    EXPECT_FALSE(OpenBrowsePalette("D:\\OLD.DRW", &Document()));
    EXPECT_FALSE(OpenBrowsePalette("D:\\MISSING.KRV", &Document()));
    EXPECT_FALSE(Document().GetBrowsePaletteWindow());
    ASSERT_TRUE(OpenBrowsePalette("D:\\LIBRARY.KRV", &Document()));
    const HWND browse = Document().GetBrowsePaletteWindow();
    ASSERT_TRUE(browse);
    EXPECT_TRUE(IsWindowVisible(browse));
    char caption[64] = {};
    GetWindowText(browse, caption, sizeof caption);
    EXPECT_STREQ(caption, "Object Palette - D:\\LIBRARY.KRV");
    RunUntilIdle();
    auto at = [&](int index, int dx, int dy) {
        return ClientPoint(browse, index * kCell + dx, dy);
    };
    EXPECT_EQ(ScreenPixel(at(0, 20, 20).x, at(0, 20, 20).y), kRed);

    // Tanks is new here: a copy of its definition, without records, becomes current.
    Click(at(0, 30, 30));
    RunUntilIdle();
    KceTable* copied = Document().FindTable("Tanks");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Document().GetCurrentTable(), copied);
    EXPECT_EQ(Document().GetSelectedTable(), copied);
    EXPECT_EQ(copied->recordCount, 0u);
    ASSERT_NE(copied->FindProperty("Volume"), nullptr);
    EXPECT_EQ(BlockBytes(copied->icon).size(), DIB_HEADER_SIZE + 32 * 32 * 3);
    EXPECT_EQ(ScreenPixel(at(0, 2, 2).x, at(0, 2, 2).y), GetSysColor(COLOR_HIGHLIGHT));
    // Dragged onto the canvas, Valves is chosen and dropped there.
    Drag(at(1, 30, 30), {ClientPoint(canvas.window, 40, 60)});
    EXPECT_EQ(Document().GetCurrentTable(), valves);
    ASSERT_EQ(CanvasMessages::drops.size(), 1u);
    EXPECT_EQ(CanvasMessages::drops[0], (POINT{40, 60}));
    Click(at(0, 30, 30));
    RunUntilIdle();
    // Valves is here already: that table is chosen, none is added.
    const DWORD tables = Document().GetTableList().GetLength();
    Click(at(1, 30, 30));
    RunUntilIdle();
    EXPECT_EQ(Document().GetCurrentTable(), valves);
    EXPECT_EQ(Document().GetTableList().GetLength(), tables);
    // A double click in a browse palette asks for no icon editor of a table that is not ours.
    AdvanceClock(2000);
    Click(at(0, 30, 20));
    Click(at(0, 30, 20));
    RunUntilIdle();
    EXPECT_EQ(FrameMessages::iconEditorRequests, 0);

    // A file that fails leaves the open browse palette; a new one replaces it.
    EXPECT_FALSE(OpenBrowsePalette("D:\\OLD.DRW", &Document()));
    EXPECT_EQ(Document().GetBrowsePaletteWindow(), browse);
    ASSERT_TRUE(OpenBrowsePalette("D:\\LIBRARY.KRV", &Document()));
    EXPECT_FALSE(IsWindow(browse));
    EXPECT_FALSE(OpenBrowsePalette("D:\\LIBRARY.KRV", nullptr));
    drawing.reset();  // the browse palette and its file's tables end with the document
    win16::SetDriveMapping('D', "");
    fs::remove_all(dir);
}

}  // namespace
