// File > Open and Save with memory running out at each of their allocations in turn: every
// failure is refused cleanly, leaves nothing behind, and keeps the drawing and the file on disk
// as they were.
#include <win16/kernel_testing.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace app_test {
namespace {

using win16::testing::AllocationFailure;

// Reads in binary mode so that no byte is translated on the way. A file that cannot be opened
// gives an empty vector, which then differs from any saved drawing.
std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the bytes into a movable block and hands the handle to the caller. No terminator is
// added, so the text object below stores its length, 5 for "Hello", beside the block. The block
// has to be locked to get an address and unlocked again before it is given away.
HGLOBAL BlockOf(std::string_view bytes) {
    HGLOBAL block = GlobalAlloc(GHND, DWORD(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

class FilesMemoryTest : public ShellTest {
  protected:
    // A drawing with a table and objects that own blocks: points, a text, an id text, a group
    // with members. `tag` tells two such drawings apart by the first object's pen width.
    void BuildDrawing(std::int16_t tag, const char* tableName) {
        // The object list has to be empty at this point, because Tag() reads the pen width of the
        // first object and this box must be it.
        DrawingObject* box = ObjectListAppend(Wnd->objects, NewDrawingObject());
        box->kind = KIND_RECTANGLE;
        box->rect = RECT{10, 10, 200, 100};
        box->penWidth = tag;
        box->idText = BlockOf("BOX");
        DrawingObject* polygon = ObjectListAppend(Wnd->objects, NewDrawingObject());
        polygon->kind = KIND_POLYGON;
        polygon->area.points.pointCount = 3;
        // The length 12, three points of four bytes, is given by hand: the literal begins with
        // zero bytes, and a length found by searching for the terminator would be 0.
        polygon->area.points.points = BlockOf(std::string_view("\0\0\0\0\x10\0\0\0\0\0\x10\0", 12));
        DrawingObject* text = ObjectListAppend(Wnd->objects, NewDrawingObject());
        text->kind = KIND_TEXT;
        text->area.text.text = BlockOf("Hello");
        text->area.text.length = 5;
        DrawingObject* group = ObjectListAppend(Wnd->objects, NewDrawingObject());
        group->kind = KIND_GROUP;
        // Members go into the group's own list and point back to it through parent. They are not
        // appended to the drawing's list.
        for (int i = 0; i < 2; ++i) {
            DrawingObject* member = NewDrawingObject();
            member->kind = KIND_ELLIPSE;
            member->parent = group;
            LinkObjectAtEnd(group->area.group.members, member);
        }
        KceTable* table = NewTable(CurrentDocument, tableName);
        // A failed ASSERT returns from this helper only, not from the test that called it, and it
        // needs a function returning void.
        ASSERT_NE(table, nullptr);
        ASSERT_NE(AddAttribute(Wnd->frameWindow, table, "Name", 'C', 'L', "", 10, 0), nullptr);
    }
    // Gives 0 for an empty drawing, which differs from both tags in use, 1 and 2.
    std::int16_t Tag() const { return Wnd->objects.first ? Wnd->objects.first->penWidth : 0; }
};

// Opens one.krv over drawing two, again and again, with an allocation refused at a later place
// each time. Each run must end with one of the drawings whole: one.krv if the open got through,
// otherwise drawing two with its title, table and clean state.
TEST_F(FilesMemoryTest, OpenKeepsTheDrawingWhenMemoryRunsOutAnywhere) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    MapDriveD();
    BuildDrawing(1, "Parts");
    ASSERT_EQ(SaveDrawing(PathOf("one.krv").c_str()), 6);
    // Empties the drawing so that the box built next is again the first object and carries tag 2.
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    BuildDrawing(2, "Rooms");
    ASSERT_EQ(SaveDrawing(PathOf("two.krv").c_str()), 6);
    // Every run starts from drawing two as read from its file.
    const auto OpenTwo = [&] {
        messages.Clear();
        SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
        // With false the command opens the path set here. The runs below pass true and take the
        // name chosen in the file dialog.
        ASSERT_TRUE(SetCurrentPath(PathOf("two.krv")));
        ASSERT_EQ(OpenDrawingCommand(frame, false), 1);
        ASSERT_EQ(Tag(), 2);
        HoldReserve();
    };
    OpenTwo();
    const std::string current = Title();
    // Both drawings come from BuildDrawing and differ only in tag and table name, so one object
    // count and one count of live blocks serve for either outcome.
    const WORD objects = Wnd->objects.count;

    for (const AllocationFailure mode : {AllocationFailure::Once, AllocationFailure::FromThenOn}) {
        SCOPED_TRACE(mode == AllocationFailure::Once ? "once" : "from then on");
        HoldReserve();
        // Taken after HoldReserve, so that the reserve belongs to the state every run is compared
        // with.
        const Live before = LiveNow();
        int opened = 0;
        const int runs = win16::testing::SweepAllocationFailures(
            mode,
            [&] {
                messages.Clear();
                ChooseInNextFileDialog("D:\\ONE.KRV");
                // Four answers are more than a run should need. A spare one does no harm, as
                // Clear() forgets it at the next run, while a box without an answer would stop the
                // test program.
                messages.Answer(4);
                return OpenDrawingCommand(frame, true);
            },
            [&](int, bool refused) {
                const std::vector<int> shown = messages.Numbers();
                // Judged by the drawing that is loaded and not by `refused`, since a run may get
                // through in spite of a refused allocation.
                if (Tag() == 1) {  // opened whole
                    ++opened;
                    EXPECT_EQ(Title(), "Korva - d:\\one.krv");
                    EXPECT_TRUE(FindTableByName(CurrentDocument, "Parts"));
                    EXPECT_FALSE(FindTableByName(CurrentDocument, "Rooms"));
                } else {
                    ASSERT_TRUE(refused);
                    EXPECT_EQ(Tag(), 2) << "the drawing as it was";
                    EXPECT_EQ(Title(), current);
                    EXPECT_TRUE(FindTableByName(CurrentDocument, "Rooms"));
                    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
                    for (int number : shown) {
                        EXPECT_TRUE(number == MSG_NO_MEMORY || number == MSG_MEMORY_LOW)
                            << "memory is reported as memory, not as a bad file: " << number;
                    }
                }
                EXPECT_EQ(Wnd->objects.count, objects);
                EXPECT_EQ(LiveNow(), before) << "nothing left behind";
                // Only a successful run needs drawing two loaded again. After a failed one it is
                // still there, and the next run starts from it as the failure left it, so damage
                // would show later too.
                if (Tag() == 1) {
                    OpenTwo();
                }
            });
        // Guards against a sweep that proves nothing: it must have reached more than 20 runs, and
        // at least one must have opened the file.
        EXPECT_GT(runs, 20);
        EXPECT_GE(opened, 1);
    }
}

TEST_F(FilesMemoryTest, SaveKeepsTheFileAndTheDrawingWhenMemoryRunsOutAnywhere) {
    HWND frame = Start();
    ASSERT_TRUE(frame);
    BuildDrawing(1, "Parts");
    const std::string path = PathOf("plan.krv");
    ASSERT_EQ(SaveDrawing(path.c_str()), 6);
    const std::vector<char> old = FileBytes(path);
    // One more object makes the new bytes differ from `old`, so the checks can tell a replaced
    // file from an untouched one.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_LINE;
    // Saved under another name with memory to spare, this gives the bytes that a successful save
    // to plan.krv must match.
    ASSERT_EQ(SaveDrawing(PathOf("reference.krv").c_str()), 6);
    const std::vector<char> saved = FileBytes(PathOf("reference.krv"));
    SetFileName(path.c_str());
    const WORD objects = Wnd->objects.count;
    // Sorted because a directory iterator gives its entries in no set order, and the lists are
    // compared whole.
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files = listing();

    for (const AllocationFailure mode : {AllocationFailure::Once, AllocationFailure::FromThenOn}) {
        HoldReserve();
        const Live before = LiveNow();
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // Puts the old contents back, as the first mode's sweep may have ended with the new ones
        // on disk. The temporary stream closes at the end of the statement, so the bytes are
        // written before the sweep starts.
        std::ofstream(path, std::ios::binary).write(old.data(), std::streamsize(old.size()));
        // What a failed save must leave behind. It starts as `old` and becomes `saved` after the
        // first run that succeeds, since later runs start from that file.
        std::vector<char> onDisk = old;
        win16::testing::SweepAllocationFailures(
            mode,
            [&] {
                messages.Clear();
                messages.Answer(4);
                // A successful save marks the document clean, so the flag is set again before each
                // run. Without this a failed save after a good one could not show that it keeps
                // the modified state.
                SetModified();
                return SaveDrawingAs(path.c_str());
            },
            [&](bool whole, bool refused) {
                const std::vector<char> now = FileBytes(path);
                if (whole) {
                    EXPECT_EQ(now, saved);
                    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN);
                    onDisk = saved;
                } else {
                    EXPECT_TRUE(refused);
                    EXPECT_EQ(now, onDisk) << "a failed save leaves the file as it was";
                    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
                }
                EXPECT_EQ(Wnd->objects.count, objects);
                EXPECT_EQ(GetFileName(), path);
                EXPECT_EQ(LiveNow(), before) << "nothing left behind";
                // Comes after the LiveNow comparison, so that it cannot make up for something the
                // save lost.
                HoldReserve();
            });
        // Both files existed before the sweep, so overwriting adds no name, and one extra entry
        // means that something was left over.
        EXPECT_EQ(listing(), files) << "no temporary file is left beside the drawing";
    }
}

}  // namespace
}  // namespace app_test
