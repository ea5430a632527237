// Saving and opening documents: round trips, refusals, damaged files and failed saves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <kbase/testing.h>
#include <win16/kernel_testing.h>

#include "fixture.h"

using namespace kstore_test;
namespace fs = std::filesystem;

namespace {

// Reads through the host path, past the drive mapping. A file that cannot be opened gives an empty
// vector, so a comparison with non-empty bytes also proves that the file exists.
std::vector<BYTE> ReadHostFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteHostFile(const fs::path& path, const std::vector<BYTE>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A drawing with two tables, records with symbols (one sharing its table's template), a group
// with members, texts, points, a bitmap and the settings records.
void Fill(Drawing& d) {
    // Record texts follow the attribute widths with no separators. Name takes 8, Flow 6 and On 1,
    // so each text below is 15 characters: "North   ", "  3.50", "T".
    KceTable* pumps = d.AddTable("Pumps");
    d.AddAttribute(pumps, "Name", 'C', 8, "none");
    d.AddAttribute(pumps, "Flow", 'N', 6, "12", 2);
    d.AddAttribute(pumps, "On", 'L', 1, "T");
    pumps->tableNumber = 4;
    pumps->nameCounter = 3;
    pumps->displayRecord = TextBlock(std::string(89, 'd'));
    pumps->icon = TextBlock("icon bytes");
    KceObject* first = d.AddRecord(pumps, "Pumps1", "North     3.50T");
    KceObject* second = d.AddRecord(pumps, "Pumps2", "South     1.25F");
    // This record gets no symbol, so the round trip also covers a record whose symbol is null.
    d.AddRecord(pumps, "Unplaced", "West      0.00F");

    // The template: a record symbol with one member, kept by the table alone.
    auto* prototype = new DrawingObject;
    // The template is made with new rather than AddObject, which keeps it out of the drawing's own
    // object list. Its rectangle is linked into the template's member list with the template as
    // parent.
    prototype->kind = KIND_RECORD_SYMBOL;
    prototype->rect = RECT{0, 0, 100, 50};
    prototype->area.record.valueArea = RECT{0, 50, 100, 70};
    d.AddObject(KIND_RECTANGLE, RECT{0, 0, 100, 50}, &prototype->area.record.members, prototype);
    pumps->prototype = prototype;

    KceTable* valves = d.AddTable("Valves");  // a table without attributes
    d.AddRecord(valves, "V1", "");
    d.currentTable = valves;

    DrawingObject* line = d.AddObject(KIND_LINE, RECT{5, 6, 50, 60});
    line->area.line.first = POINT{0, 0};
    line->area.line.second = POINT{45, 54};
    line->penColor = RGB(1, 2, 3);
    line->penWidth = 3;
    line->idText = TextBlock("Main line");
    DrawingObject* polyline = d.AddObject(KIND_POLYLINE, RECT{0, 0, 10, 10});
    // Three points of two 16-bit values each, low byte first: (1, 2), (3, 4), (5, 6). The 12 bytes
    // must agree with the pointCount of 3 set below.
    const std::vector<BYTE> points = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    polyline->area.points.points = TextBlock(std::string(points.begin(), points.end()));
    polyline->area.points.pointCount = 3;
    polyline->area.points.fillStyle = 70;
    polyline->area.points.fillColor = RGB(9, 8, 7);

    DrawingObject* group = d.AddObject(KIND_GROUP, RECT{100, 100, 200, 200});
    // Passing the group's member list and the group itself puts the text inside the group, so it
    // does not count among the top-level objects.
    DrawingObject* text =
        d.AddObject(KIND_TEXT, RECT{0, 0, 40, 10}, &group->area.group.members, group);
    text->area.text.text = TextBlock("Hello");
    text->area.text.length = 5;
    text->area.text.fontIndex = 2;
    text->area.text.pointSize = 12;
    d.AddObject(KIND_ELLIPSE, RECT{10, 10, 30, 30}, &group->area.group.members, group)
        ->area.box.width = 20;
    DrawingObject* bitmap = d.AddObject(KIND_BITMAP, RECT{300, 300, 332, 332});
    bitmap->area.bitmap.dib = TextBlock(std::string(60, 'b'));

    DrawingObject* placed = d.AddSymbol(first, RECT{400, 10, 500, 60});
    // Copying the list copies its pointers, not the objects, so this symbol and the template now
    // refer to the same rectangle. The round trip test checks that the sharing survives.
    placed->area.record.members = prototype->area.record.members;  // shares the template
    DrawingObject* own = d.AddSymbol(second, RECT{400, 100, 500, 150});
    d.AddObject(KIND_ELLIPSE, RECT{0, 0, 100, 50}, &own->area.record.members, own);

    // A formula symbol attached to the two placed symbols; compiled objects are not saved.
    DrawingObject* formula = d.AddObject(KIND_FORMULA_SYMBOL, RECT{600, 10, 650, 40});
    formula->area.formula.showArea = 1;
    d.AddObject(KIND_RECTANGLE, RECT{0, 0, 50, 30}, &formula->area.formula.members, formula);
    // The record is filled in as a local and then copied whole into its block. The text and
    // attachment handles go with it, so they must not be freed here.
    FormulaRecord record{};
    std::strcpy(record.name, "Total");
    record.formulaText = TextBlock("SUM(Pumps.Flow)");
    record.conditionText = TextBlock("Pumps.On");
    record.scope = 'L';
    record.area[2] = 9;
    record.lastValue = 4.75;
    record.precision = 2;
    record.slotPosition[2] = 4;
    record.slotBackground[1] = RGB(4, 5, 6);
    // The order is deliberate: the symbol of Pumps2 comes before that of Pumps1, the reverse of
    // the record order. ExpectSameObject looks for the same order after loading.
    const DrawingObject* attached[] = {own, placed};
    // In memory the attachments are raw object pointers. A loaded document must hold pointers to
    // its own new symbols instead, so these bytes cannot simply be saved and read back.
    record.attached = GlobalAlloc(GMEM_MOVEABLE, sizeof attached);
    std::memcpy(GlobalLock(record.attached), attached, sizeof attached);
    GlobalUnlock(record.attached);
    record.attachedCount = 2;
    formula->area.formula.formula = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    *static_cast<FormulaRecord*>(GlobalLock(formula->area.formula.formula)) = record;
    GlobalUnlock(formula->area.formula.formula);

    d.dimensions.scale = 100;
    std::strcpy(d.dimensions.unitName, "ft");
    d.dimensions.unitButton = 101;
    d.rulers.gridAcross = 8;
    d.rulers.flags = 0x1A;
    // The second view is filled and made current, so a save that kept just the first view or lost
    // the index would show up in the comparison.
    d.history.views[1].windowExtX = 2820;
    d.history.views[1].extra = 77;
    d.viewIndex = 1;
    d.fonts.count = 2;
    d.fonts.capacity = 4;
    // The block is sized for the capacity of 4 entries and not for the 2 in use, so the spare part
    // is compared as well.
    d.fonts.entries = TextBlock(std::string(4 * FONT_ENTRY_SIZE - 1, 'f'));
}

// Declared ahead because the two functions call each other: an object compares its member list,
// and a list compares its objects.
void ExpectSameObjects(const ObjectList& a, const ObjectList& b, const DrawingObject* parent);

// Here a is the object that was saved and b the one that was loaded. Plain values must be equal,
// while links are checked for leading to objects on b's side. A new field in the format needs its
// own line here to be covered.
void ExpectSameObject(const DrawingObject& a, const DrawingObject& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.originX, b.originX);
    EXPECT_EQ(a.penColor, b.penColor);
    EXPECT_EQ(a.penWidth, b.penWidth);
    EXPECT_EQ(BlockText(a.idText), BlockText(b.idText));
    switch (a.kind) {
        case KIND_LINE:
            EXPECT_EQ(a.area.line.second, b.area.line.second);
            break;
        case KIND_POLYLINE:
            EXPECT_EQ(BlockBytes(a.area.points.points), BlockBytes(b.area.points.points));
            EXPECT_EQ(a.area.points.pointCount, b.area.points.pointCount);
            EXPECT_EQ(a.area.points.fillColor, b.area.points.fillColor);
            break;
        case KIND_TEXT:
            EXPECT_EQ(BlockText(a.area.text.text), BlockText(b.area.text.text));
            EXPECT_EQ(a.area.text.length, b.area.text.length);
            EXPECT_EQ(a.area.text.pointSize, b.area.text.pointSize);
            break;
        case KIND_ELLIPSE:
            EXPECT_EQ(a.area.box.width, b.area.box.width);
            break;
        case KIND_BITMAP:
            EXPECT_EQ(BlockBytes(a.area.bitmap.dib), BlockBytes(b.area.bitmap.dib));
            break;
        case KIND_FORMULA_SYMBOL: {
            EXPECT_EQ(a.area.formula.showArea, b.area.formula.showArea);
            // FormulaRecord lives in a movable block, so both sides stay locked while they are
            // compared. The nested text handles are compared by content, since their values differ
            // between the drawings.
            const auto* x = static_cast<const FormulaRecord*>(GlobalLock(a.area.formula.formula));
            const auto* y = static_cast<const FormulaRecord*>(GlobalLock(b.area.formula.formula));
            ASSERT_TRUE(x && y);
            EXPECT_STREQ(x->name, y->name);
            EXPECT_EQ(BlockText(x->formulaText), BlockText(y->formulaText));
            EXPECT_EQ(BlockText(x->conditionText), BlockText(y->conditionText));
            EXPECT_EQ(x->scope, y->scope);
            EXPECT_EQ(x->area[2], y->area[2]);
            EXPECT_EQ(x->lastValue, y->lastValue);
            EXPECT_EQ(x->slotBackground[1], y->slotBackground[1]);
            // The count comes from Fill, which attaches two symbols. It is asserted before the
            // entries are read because entries[1] would otherwise lie beyond the array.
            ASSERT_EQ(y->attachedCount, 2);
            const auto* entries = static_cast<DrawingObject* const*>(GlobalLock(y->attached));
            // The symbol must be the very one its record points back to. A copy made for the
            // formula alone would have the right name but fail here.
            EXPECT_EQ(entries[0]->area.record.record->symbol, entries[0]) << "a symbol again";
            EXPECT_STREQ(entries[0]->area.record.record->name, "Pumps2");
            EXPECT_STREQ(entries[1]->area.record.record->name, "Pumps1");
            GlobalUnlock(y->attached);
            GlobalUnlock(a.area.formula.formula);
            GlobalUnlock(b.area.formula.formula);
            break;
        }
        case KIND_RECORD_SYMBOL:
            EXPECT_EQ(a.area.record.valueArea, b.area.record.valueArea);
            // Either both symbols have a record or neither does. The template and any symbol saved
            // without its record take the second case.
            ASSERT_EQ(a.area.record.record != nullptr, b.area.record.record != nullptr);
            if (b.area.record.record) {
                EXPECT_STREQ(a.area.record.record->name, b.area.record.record->name);
                EXPECT_EQ(b.area.record.record->symbol, &b);
            }
            break;
        default:
            break;
    }
    // Members() is null for a kind without a list. For the others the recursion goes down through
    // nested groups, and b is passed on as the parent expected of its members.
    if (const ObjectList* members = b.Members()) {
        ExpectSameObjects(*a.Members(), *members, &b);
    }
}

// The lists are rings: the last object's next is the first. The walk therefore goes by count and
// not to a null pointer, and the counts must agree before it starts.
void ExpectSameObjects(const ObjectList& a, const ObjectList& b, const DrawingObject* parent) {
    ASSERT_EQ(a.count, b.count);
    const DrawingObject* x = a.first;
    const DrawingObject* y = b.first;
    for (WORD i = 0; i < a.count; ++i, x = x->next, y = y->next) {
        ExpectSameObject(*x, *y);
        // This holds for the last object too, where next is the first object and its previous must
        // lead back to the last.
        EXPECT_EQ(y->next->previous, y);
        // Members of a record symbol may be shared between the template and placed symbols, but an
        // object has a single parent pointer, so it cannot match each of them. Top-level objects
        // are passed with no parent and are not checked.
        if (parent && parent->kind != KIND_RECORD_SYMBOL) {
            EXPECT_EQ(y->parent, parent);
        }
    }
}

// Tables, attributes and records are chains ending in null, unlike the object rings. The loops
// stop at the shorter chain, and the comparison after each loop then fails unless both ran out
// together.
void ExpectSameDocument(const Drawing& a, const Drawing& b) {
    const KceTable* s = a.firstTable;
    const KceTable* t = b.firstTable;
    for (; s && t; s = s->next, t = t->next) {
        SCOPED_TRACE(s->name);
        EXPECT_STREQ(s->name, t->name);
        EXPECT_EQ(s->flag, t->flag);
        EXPECT_EQ(s->tableNumber, t->tableNumber);
        EXPECT_EQ(s->nameCounter, t->nameCounter);
        EXPECT_EQ(s->attributeCount, t->attributeCount);
        EXPECT_EQ(s->recordLength, t->recordLength);
        EXPECT_EQ(s->recordCount, t->recordCount);
        // The back pointer must name the document that was opened, not the one that was saved.
        EXPECT_EQ(t->document, b.document);
        EXPECT_EQ(BlockBytes(s->displayRecord), BlockBytes(t->displayRecord));
        EXPECT_EQ(BlockBytes(s->icon), BlockBytes(t->icon));
        const TableAttribute* x = s->firstAttribute;
        const TableAttribute* y = t->firstAttribute;
        for (; x && y; x = x->next, y = y->next) {
            EXPECT_STREQ(x->name, y->name);
            // Attributes are compared by run-time class as well as by value, so an attribute read
            // back as another class with equal fields is noticed.
            EXPECT_EQ(x->GetDynamicType(), y->GetDynamicType());
            EXPECT_EQ(x->width, y->width);
            EXPECT_EQ(x->decimals, y->decimals);
            EXPECT_EQ(x->position, y->position);
            // A type 'L' attribute keeps its default directly in value. For other types the same
            // member is used as a handle to a text block, so the handles differ and the texts are
            // compared.
            if (x->type == 'L') {
                EXPECT_EQ(x->defaultText.value, y->defaultText.value);
            } else {
                EXPECT_EQ(BlockText(x->defaultText), BlockText(y->defaultText));
            }
        }
        EXPECT_EQ(x, y);  // both ended
        const KceObject* r = s->firstRecord;
        const KceObject* q = t->firstRecord;
        for (; r && q; r = r->next, q = q->next) {
            EXPECT_STREQ(r->name, q->name);
            EXPECT_EQ(r->state, q->state);
            EXPECT_EQ(q->table, t);
            EXPECT_EQ(BlockText(r->fieldBuffer), BlockText(q->fieldBuffer));
            // Only the presence of a symbol is compared here. That symbol and record point to each
            // other is checked when the object lists are walked.
            EXPECT_EQ(r->symbol != nullptr, q->symbol != nullptr);
        }
        EXPECT_EQ(r, q);
        ASSERT_EQ(s->prototype != nullptr, t->prototype != nullptr);
        if (t->prototype) {
            ExpectSameObject(*s->prototype, *t->prototype);
        }
    }
    EXPECT_EQ(s, t);
    // The current table is compared by name because its pointer belongs to one drawing. No current
    // table counts as an empty name.
    EXPECT_EQ(a.currentTable ? std::string(a.currentTable->name) : "",
              b.currentTable ? std::string(b.currentTable->name) : "");
    ExpectSameObjects(a.objects, b.objects, nullptr);
    EXPECT_STREQ(a.dimensions.unitName, b.dimensions.unitName);
    EXPECT_EQ(a.dimensions.scale, b.dimensions.scale);
    EXPECT_EQ(a.rulers.gridAcross, b.rulers.gridAcross);
    EXPECT_EQ(a.rulers.flags, b.rulers.flags);
    EXPECT_EQ(a.history.views[1].windowExtX, b.history.views[1].windowExtX);
    EXPECT_EQ(a.history.views[1].extra, b.history.views[1].extra);
    EXPECT_EQ(a.viewIndex, b.viewIndex);
    EXPECT_EQ(a.fonts.count, b.fonts.count);
    EXPECT_EQ(BlockBytes(a.fonts.entries), BlockBytes(b.fonts.entries));
}

class DocumentFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name are part of the directory name, so tests running side
        // by side in separate processes do not touch each other's files.
        dir = fs::temp_directory_path() /
              ("kstore-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The tests save and open through D: paths while checking the results through dir. Both
        // must mean the same directory.
        ASSERT_TRUE(win16::SetDriveMapping('D', dir.string()));
    }
    void TearDown() override {
        win16::SetDriveMapping('D', "");
        fs::remove_all(dir);
    }

    fs::path dir;
};

TEST_F(DocumentFileTest, ASavedDocumentOpensEqual) {
    Drawing original;
    Fill(original);
    ASSERT_EQ(original.document->Save("D:\\PLAN.KRV"), KCE_SAVE_OK);
    EXPECT_TRUE(fs::exists(dir / "PLAN.KRV"));

    Drawing opened;
    // The listener takes a plain function and a context pointer, so the callback is static and
    // reaches its counter through the context.
    struct Heard {
        int changes = 0;
        static void Count(const KcgChangeIds& change, void* context, void*) {
            if (change.changeClass == CHANGE_DOCUMENT) {
                ++static_cast<Heard*>(context)->changes;
            }
        }
    } heard;
    // Registered before Open, so that the notification sent during it is counted. Exactly one
    // document change is expected, however many objects are read.
    ChangeListener listener(opened.document->GetNotifier(), &Heard::Count, CHANGE_MASK_ALL, &heard);
    // The path is in lower case although the file was saved in upper case, so this also checks
    // that DOS names match without regard to case.
    ASSERT_EQ(opened.document->Open("d:\\plan.krv"), KCE_OPEN_OK);
    EXPECT_EQ(heard.changes, 1);
    ExpectSameDocument(original, opened);
    // The symbol that shared its template's members shares the loaded template's.
    const DrawingObject* placed = opened.firstTable->firstRecord->symbol;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->area.record.members.first,
              opened.firstTable->prototype->area.record.members.first);

    // Saving the opened document gives the same bytes.
    ASSERT_EQ(opened.document->Save("D:\\AGAIN.KRV"), KCE_SAVE_OK);
    EXPECT_EQ(ReadHostFile(dir / "PLAN.KRV"), ReadHostFile(dir / "AGAIN.KRV"));
}

TEST_F(DocumentFileTest, SymbolsWhoseRecordsAreNotTheirsSaveWithoutThem) {
    Drawing d;
    Fill(d);
    KceObject* first = d.firstTable->firstRecord;
    // This record's symbol is the placed one, so the link holds in one direction only. The
    // template must be saved with no record, and the placed symbol must keep its own.
    d.firstTable->prototype->area.record.record = first;  // the template claims a placed record
    KceObject stray;                                      // a record in no table
    d.AddObject(KIND_RECORD_SYMBOL, RECT{0, 0, 1, 1})->area.record.record = &stray;
    // The first object's previous is the last in the ring, which is the symbol just added. Record
    // and symbol now agree with each other, so what rules the record out is that no table holds
    // it.
    stray.symbol = d.objects.first->previous;
    ASSERT_EQ(d.document->Save("D:\\PLAN.KRV"), KCE_SAVE_OK);
    // The borrowed links are cut before the locals end. stray is declared after d and destroyed
    // before it, so the drawing would otherwise be left with a symbol pointing to a dead record.
    d.objects.first->previous->area.record.record = nullptr;
    d.firstTable->prototype->area.record.record = nullptr;

    Drawing opened;
    ASSERT_EQ(opened.document->Open("D:\\PLAN.KRV"), KCE_OPEN_OK);
    EXPECT_EQ(opened.firstTable->prototype->area.record.record, nullptr);
    EXPECT_EQ(opened.objects.first->previous->area.record.record, nullptr);
    EXPECT_EQ(opened.firstTable->firstRecord->symbol->area.record.record,
              opened.firstTable->firstRecord);
}

// A save into memory fills in each chain's count after the chain; a stream that cannot write
// again counts first. Both give the same bytes.
TEST_F(DocumentFileTest, ChainsWrittenToAFileStreamMatchTheirSave) {
    Drawing d;
    Fill(d);
    // One lambda writes to both streams, so the two runs differ in nothing but the kind of stream.
    const auto write = [&](KcgStream& stream) {
        KcgObjectWriter writer(&stream);
        for (const KceTable* t = d.firstTable; t; t = t->next) {
            EXPECT_EQ(writer.WriteObj(t, 1), 1);
        }
        const DrawingObject* o = d.objects.first;
        for (WORD i = 0; i < d.objects.count; ++i, o = o->next) {
            EXPECT_EQ(writer.WriteObj(o, 1), 1);  // the group writes its members' list
        }
    };
    KcgStream memory;
    write(memory);
    {
        KcgStream file("D:\\CHAINS.BIN", KcgOpenMode::Create);
        ASSERT_EQ(file.IsValid(), 1);
        // This is what makes the comparison worthwhile: if the file stream could rewrite, both
        // runs would take the same path through the writer.
        EXPECT_EQ(file.CanRewrite(), 0);
        write(file);
        // Closed before the file is read back, so that no bytes are still held in the stream.
        EXPECT_EQ(file.Close(), 1);
    }
    const std::span<const BYTE> inMemory = memory.GetBytes();
    // Guards against two empty results passing as equal.
    EXPECT_GT(inMemory.size(), 100u);
    EXPECT_EQ(ReadHostFile(dir / "CHAINS.BIN"),
              std::vector<BYTE>(inMemory.begin(), inMemory.end()));
}

TEST_F(DocumentFileTest, AnEmptyDocumentRoundTrips) {
    Drawing empty;
    ASSERT_EQ(empty.document->Save("D:\\EMPTY.KRV"), KCE_SAVE_OK);
    Drawing opened;
    ASSERT_EQ(opened.document->Open("D:\\EMPTY.KRV"), KCE_OPEN_OK);
    EXPECT_EQ(opened.firstTable, nullptr);
    EXPECT_EQ(opened.objects.count, 0);
}

TEST_F(DocumentFileTest, FilesWithoutOurSignatureAreNotOurs) {
    const std::vector<std::vector<BYTE>> others = {
        {0x0A, '.', '0', '4', 0, 0, 0, 0, 0, 0, 0, 0},  // an older tagged drawing
        {'K', 'S', 'T', 'O', 'R', 'E'},                 // shorter than the signature
        {},
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
    };
    // A file that can be read but lacks the signature gives KCE_OPEN_NOT_OURS. One that is not
    // there gives KCE_OPEN_FAILED, so a caller can tell the two apart.
    for (const auto& bytes : others) {
        WriteHostFile(dir / "OTHER.KRV", bytes);
        Drawing d;
        EXPECT_EQ(d.document->Open("D:\\OTHER.KRV"), KCE_OPEN_NOT_OURS);
    }
    Drawing d;
    EXPECT_EQ(d.document->Open("D:\\MISSING.KRV"), KCE_OPEN_FAILED);
}

TEST_F(DocumentFileTest, DamagedFilesAreRefusedLeavingTheDocumentAsItWas) {
    Drawing original;
    Fill(original);
    ASSERT_EQ(original.document->Save("D:\\PLAN.KRV"), KCE_SAVE_OK);
    const std::vector<BYTE> good = ReadHostFile(dir / "PLAN.KRV");

    Drawing target;
    KceTable* kept = target.AddTable("Kept");
    target.AddObject(KIND_LINE, RECT{1, 1, 2, 2});
    // Tables are compared by pointer, so a table of the same name rebuilt after a failed read
    // would not pass as untouched.
    auto expectUntouched = [&] {
        EXPECT_EQ(target.firstTable, kept);
        EXPECT_EQ(kept->next, nullptr);
        EXPECT_EQ(target.objects.count, 1);
        EXPECT_EQ(target.currentTable, nullptr);
    };
    // Every truncation.
    for (std::size_t size = 10; size < good.size(); ++size) {
        // The shortest prefix, 10 bytes, is the 8-byte signature and the 2-byte version. From
        // there on the file is recognised as ours, so being cut short is a failure and not a
        // foreign file.
        ASSERT_EQ(target.document->OpenBytes({good.data(), size}), KCE_OPEN_FAILED) << size;
    }
    expectUntouched();
    // Every byte changed; a change may leave a readable document (a colour, a name), and
    // whatever is read is then whole.
    int refused = 0;
    // Starting at 8 leaves the signature whole, so KCE_OPEN_NOT_OURS is no valid answer. Running
    // out of memory is not accepted either: a damaged count has to be refused as damage.
    for (std::size_t at = 8; at < good.size(); ++at) {
        std::vector<BYTE> bad = good;
        // XOR with a value other than zero changes the byte whatever it was.
        bad[at] ^= 0xA5;
        // A new drawing for each change, because some changed files do open and would leave their
        // content behind for the next round.
        Drawing fresh;
        const int result = fresh.document->OpenBytes(bad);
        ASSERT_TRUE(result == KCE_OPEN_OK || result == KCE_OPEN_FAILED) << at;
        refused += result == KCE_OPEN_FAILED;
        if (result == KCE_OPEN_FAILED) {
            EXPECT_EQ(fresh.firstTable, nullptr);
            EXPECT_EQ(fresh.objects.count, 0);
        }
    }
    EXPECT_GT(refused, 0);
    // A newer format version is ours but not readable.
    std::vector<BYTE> newer = good;
    // The version is a 16-bit value stored low byte first right after the signature, so byte 8
    // turns it into 3.
    newer[8] = 3;
    EXPECT_EQ(target.document->OpenBytes(newer), KCE_OPEN_FAILED);
    expectUntouched();
}

// A document whose object stream holds, after empty settings, `tables` tables and then
// whatever `body` writes.
template <class Body>
std::vector<BYTE> DocumentStream(DWORD tables, Body&& body) {
    KcgStream stream;
    // The length of 8 takes in the string's closing zero, which is part of the signature.
    stream.Write("KSTORE\x1a", 8);
    stream.Write(WORD(1));
    // The writer and the plain Write calls share one stream, so their bytes land in the order of
    // the calls. That is what lets a body mix counts with objects.
    KcgObjectWriter writer(&stream);
    for (int i = 0; i < 4; ++i) {
        stream.Write(BYTE(0));  // no dimensions, rulers, views or fonts
    }
    stream.Write(tables);
    body(writer, stream);
    // The span only views the stream's memory, so the bytes are copied out before the stream ends.
    const std::span<const BYTE> bytes = stream.GetBytes();
    return {bytes.begin(), bytes.end()};
}

TEST_F(DocumentFileTest, ObjectsOutOfPlaceAreRefusedWithoutLeaks) {
    // The class library's own persistent classes stand where a table, the current table and a
    // drawing object belong; the list holds one of our objects.
    KcgPersistent stranger;
    // The list is itself a persistent object, so it can be written where a table or a drawing
    // object is due. It gives the reader a well-formed object of the wrong class.
    KcgList_KcgObjectP list;
    DrawingObject line;
    line.kind = KIND_LINE;
    KcgObject* element = &line;
    list.Append(element);
    // After the tables come the current table, the object count and the objects. The four files
    // put a wrong class in the table's place twice, then in the current table's. In the last one a
    // good line is read before the wrong object and has to be released again.
    std::vector<std::vector<BYTE>> files = {
        DocumentStream(1, [&](KcgObjectWriter& w, KcgStream&) { w.WriteObj(&stranger, 1); }),
        DocumentStream(1, [&](KcgObjectWriter& w, KcgStream&) { w.WriteObj(&list, 1); }),
        DocumentStream(0, [&](KcgObjectWriter& w, KcgStream&) { w.WriteObj(&stranger, 1); }),
        DocumentStream(0,
                       [&](KcgObjectWriter& w, KcgStream& s) {
                           w.WriteObj(nullptr, 1);
                           s.Write(DWORD(2));
                           w.WriteObj(&line, 1);
                           w.WriteObj(&list, 1);
                       }),
    };
    // A table's template whose body fails after one of its members was read (its second member
    // is the template itself): the member must not outlive the refused read.
    KceTable table;
    KceCopyName(table.name, "Pumps");
    DrawingObject group;
    group.kind = KIND_GROUP;
    line.next = line.previous = nullptr;
    ObjectList members;
    // Both members are linked before the list is copied into the group, so that the copy has the
    // final count and first pointer. The group then contains itself.
    LinkObjectAtEnd(members, &line);
    LinkObjectAtEnd(members, &group);
    group.area.group.members = members;
    table.prototype = &group;
    const std::vector<BYTE> templateFile = DocumentStream(1, [&](KcgObjectWriter& w, KcgStream& s) {
        w.WriteObj(&table, 1);
        // No current table and no objects follow, so the trouble lies in the template alone.
        w.WriteObj(nullptr, 1);
        s.Write(DWORD(0));
        s.Write(DWORD(0x21444E45));
    });
    // The group is a local that is destroyed before the table, so the table must not keep pointing
    // to it.
    table.prototype = nullptr;
    files.push_back(templateFile);
    for (std::size_t i = 0; i < files.size(); ++i) {
        Drawing target;
        // Counted after the target is built and before the read, so any difference afterwards
        // comes from the refused read.
        const std::size_t blocks = win16::testing::LiveGlobalBlocks();
        const std::size_t objects = kbase::testing::LiveObjects();
        EXPECT_EQ(target.document->OpenBytes(files[i]), KCE_OPEN_FAILED) << i;
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks) << i;
        EXPECT_EQ(kbase::testing::LiveObjects(), objects) << i;
        EXPECT_EQ(target.objects.count, 0);
    }
    // The list still points to line, which is destroyed before it, so the pointer is dropped
    // first.
    list.Empty();
}

TEST_F(DocumentFileTest, OpenAndSaveRefuseEveryFailedAllocationCleanly) {
    using win16::testing::AllocationFailure;
    Drawing original;
    Fill(original);
    ASSERT_EQ(original.document->Save("D:\\PLAN.KRV"), KCE_SAVE_OK);
    const std::vector<BYTE> good = ReadHostFile(dir / "PLAN.KRV");

    // Once refuses a single allocation and lets later ones through, which catches code that
    // carries on after a failure. FromThenOn refuses the rest too, so the clean-up has to manage
    // without new memory.
    for (const AllocationFailure mode : {AllocationFailure::Once, AllocationFailure::FromThenOn}) {
        // Open into a drawing that holds a table and an object: a refused read reports memory
        // and leaves it, and every block and object, as they were.
        Drawing target;
        KceTable* kept = target.AddTable("Kept");
        target.AddObject(KIND_LINE, RECT{1, 1, 2, 2});
        // The counts include the kept table and line. The check below relies on each run ending
        // with exactly that content in the target.
        const std::size_t blocks = win16::testing::LiveGlobalBlocks();
        const std::size_t objects = kbase::testing::LiveObjects();
        const int runs = win16::testing::SweepAllocationFailures(
            mode, [&] { return target.document->OpenBytes(good); },
            [&](int result, bool refused) {
                if (result == KCE_OPEN_OK) {
                    Drawing expected;
                    Fill(expected);
                    // Opening adds to what the drawing holds: the line already there is counted on
                    // top of the objects read.
                    EXPECT_EQ(target.objects.count, expected.objects.count + 1);
                    // A successful run is undone so that the block and object counts match again.
                    // Clear removes the old table, so kept has to be set to the new one.
                    target.Clear();
                    kept = target.AddTable("Kept");
                    target.AddObject(KIND_LINE, RECT{1, 1, 2, 2});
                } else {
                    // With a good file, a refused allocation is the only accepted reason for a
                    // failure.
                    EXPECT_TRUE(refused);
                    EXPECT_EQ(result, KCE_OPEN_NO_MEMORY);
                    EXPECT_EQ(target.firstTable, kept);
                    EXPECT_EQ(kept->next, nullptr);
                    EXPECT_EQ(target.objects.count, 1);
                }
                EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
                EXPECT_EQ(kbase::testing::LiveObjects(), objects);
            });
        // Shows that the sweep really reached many allocations and did not succeed at once.
        EXPECT_GT(runs, 20);

        // Save: a refused one leaves the file on disk as it was and nothing beside it.
        const std::vector<BYTE> old = {'o', 'l', 'd'};
        WriteHostFile(dir / "OLD.KRV", old);
        // Holds what the file must contain at this point of the sweep: the old bytes until a save
        // succeeds, the full document from then on.
        std::vector<BYTE> onDisk = old;
        win16::testing::SweepAllocationFailures(
            mode, [&] { return original.document->Save("D:\\OLD.KRV"); },
            [&](int result, bool refused) {
                if (result == KCE_SAVE_OK) {
                    onDisk = good;
                } else {
                    EXPECT_TRUE(refused);
                }
                EXPECT_EQ(ReadHostFile(dir / "OLD.KRV"), onDisk);
                EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
                EXPECT_EQ(kbase::testing::LiveObjects(), objects);
            });
        // Without this, a sweep in which no save succeeded would pass as well.
        EXPECT_EQ(onDisk, good);
        for (const auto& entry : fs::directory_iterator(dir)) {
            // The whole path is searched, so the test's name, which is part of the directory, must
            // not contain "-new" either.
            EXPECT_EQ(entry.path().string().find("-new"), std::string::npos);
        }
    }
}

TEST_F(DocumentFileTest, SaveMakesItsNewFileSafelyAndKeepsALinkALink) {
    Drawing d;
    Fill(d);
    // A link planted where a fixed temporary name would be: the save must not write through it.
    const std::vector<BYTE> victim = {'k', 'e', 'e', 'p'};
    WriteHostFile(dir / "VICTIM", victim);
    fs::create_symlink(dir / "VICTIM", dir / "PLAN.KRV.kstore-new");
    ASSERT_EQ(d.document->Save("D:\\PLAN.KRV"), KCE_SAVE_OK);
    EXPECT_EQ(ReadHostFile(dir / "VICTIM"), victim);
    EXPECT_TRUE(fs::is_symlink(dir / "PLAN.KRV.kstore-new")) << "the planted link is left alone";
    const std::vector<BYTE> saved = ReadHostFile(dir / "PLAN.KRV");

    // A drawing that is a link to a file elsewhere: the file behind it gets the new content
    // and the link stays a link; no temporary file is left in either directory.
    fs::create_directory(dir / "real");
    WriteHostFile(dir / "real" / "target.krv", victim);
    // The link's target is relative to the directory that holds the link, so the save has to
    // resolve it from there and not from the working directory.
    fs::create_symlink(fs::path("real") / "target.krv", dir / "LINK.KRV");
    ASSERT_EQ(d.document->Save("D:\\LINK.KRV"), KCE_SAVE_OK);
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.KRV"));
    EXPECT_EQ(ReadHostFile(dir / "real" / "target.krv"), saved);
    for (const fs::path& folder : {dir, dir / "real"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Only the file name is searched here, and the link planted above is the one name let
            // through.
            EXPECT_TRUE(name == "PLAN.KRV.kstore-new" || name.find("-new") == std::string::npos)
                << name;
        }
    }
}

TEST_F(DocumentFileTest, AFailedSaveKeepsTheOldFile) {
    Drawing d;
    Fill(d);
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    WriteHostFile(dir / "PLAN.KRV", old);

    // A full disk: the new file cannot grow beyond a few bytes.
    const int full =
        win16::testing::WithFileSizeLimit(64, [&d] { return d.document->Save("D:\\PLAN.KRV"); });
    EXPECT_EQ(full, KCE_SAVE_FAILED);
    EXPECT_EQ(ReadHostFile(dir / "PLAN.KRV"), old);

    // A read-only file stays as it is, also for the superuser.
    fs::permissions(dir / "PLAN.KRV", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(d.document->Save("D:\\PLAN.KRV"), KCE_SAVE_FAILED);
    // Owner read and write only: this is the mode the last check expects the saved file to carry.
    fs::permissions(dir / "PLAN.KRV", fs::perms::owner_read | fs::perms::owner_write);

    // A place that cannot be written: a missing directory, a directory in the file's place.
    EXPECT_EQ(d.document->Save("D:\\NOWHERE\\PLAN.KRV"), KCE_SAVE_FAILED);
    fs::create_directory(dir / "FOLDER.KRV");
    EXPECT_EQ(d.document->Save("D:\\FOLDER.KRV"), KCE_SAVE_FAILED);
    if (::geteuid() != 0) {  // permissions do not bind the superuser
        // Without write permission on the directory no new file can be made in it, although the
        // old file itself is writable.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(d.document->Save("D:\\PLAN.KRV"), KCE_SAVE_FAILED);
        // Restored at once, since the final save and the removal in TearDown both need to write
        // here.
        fs::permissions(dir, fs::perms::owner_all);
    }
    EXPECT_EQ(ReadHostFile(dir / "PLAN.KRV"), old);
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().string().find("-new"), std::string::npos);
    }
    // The same drawing and path succeed once the obstacles are gone, so the failures above were
    // due to them and not to the drawing.
    EXPECT_EQ(d.document->Save("D:\\PLAN.KRV"), KCE_SAVE_OK);
    EXPECT_NE(ReadHostFile(dir / "PLAN.KRV"), old);
    EXPECT_EQ(fs::status(dir / "PLAN.KRV").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);  // kept from the old file
}

}  // namespace
