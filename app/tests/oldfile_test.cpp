// The reader of older drawing files: files of each version built byte by byte here, read into
// the program, and the drawing and tables they give; truncated and malformed files refused
// with the current drawing kept.
#include "app/oldfile.h"

#include <kstore/links.h>

#include "app/canvas.h"
#include "app/files.h"

#include <kstore/dib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <kbase/testing.h>
#include <win16/kernel_testing.h>
#include "app/frame.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "data/conditions.h"
#include "data/display.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tables.h"
#include "draw/fonts.h"
#include "draw/printer.h"
#include "resources/korva_ids.h"
#include "exchange/ddeconv.h"

namespace app_test {
namespace {

// Little-endian bytes of a file under construction.
class Bytes {
  public:
    // Keeps the low 8 bits. Like the other builders it returns the object itself, so the calls for
    // one record can be chained in file order.
    Bytes& Byte(int v) {
        data.push_back(BYTE(v));
        return *this;
    }
    // The low byte goes first, and negative values work through the masks: -5 becomes FB FF.
    Bytes& Word(int v) { return Byte(v & 0xFF).Byte((v >> 8) & 0xFF); }
    Bytes& Dword(DWORD v) { return Word(int(v & 0xFFFF)).Word(int(v >> 16)); }
    Bytes& Text(std::string_view text) {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    // The text cut or padded to `size` bytes.
    Bytes& Padded(std::string_view text, std::size_t size, char pad = ' ') {
        // Longer text is cut and shorter text filled up, so fixed-width name fields keep their
        // size. "Pumps" in a field of 20 is followed by 15 pad characters, blanks unless the
        // caller asks for zeros.
        std::string field(text.substr(0, size));
        field.resize(size, pad);
        return Text(field);
    }
    Bytes& Zeros(std::size_t count) {
        data.insert(data.end(), count, 0);
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    // A record: its tag, the length word (the body's size unless given) and the body.
    Bytes& Record(int tag, const Bytes& body) { return Record(tag, int(body.data.size()), body); }
    // The given length may differ from the body's size. The tests use this where the word holds a
    // count, where the reader ignores it, and where it is meant to be wrong. The head takes 3
    // bytes: the tag and the two bytes of the length.
    Bytes& Record(int tag, int length, const Bytes& body = {}) {
        return Byte(tag).Word(length).Append(body);
    }
    std::size_t size() const { return data.size(); }

    std::vector<BYTE> data;
};

// The 68-byte object record of one object, filled by field.
struct Object {
    BYTE kind = KIND_RECTANGLE;
    BYTE flags = 0;
    int originX = 0, originY = 0;
    RECT rect{};
    int angle = 0;
    COLORREF pen = 0;
    bool idText = false;
    // What these bytes mean depends on the kind. The tests below put the member count at 4 for
    // groups and symbols but at 9 for paths, the point count at 7, and for texts the font index at
    // 2 and the length at 3.
    BYTE area[22] = {};
    COLORREF background = 0;
    int penWidth = 0;
    // Left at 0, 0 the reader works the rotation centre out from the rectangle.
    int centerX = 0, centerY = 0;

    // Writes two bytes, so the offset may be at most 20 in the 22-byte area, and at most 18 for
    // the doubleword below.
    Object& AreaWord(int at, int v) {
        area[at] = BYTE(v & 0xFF);
        area[at + 1] = BYTE((v >> 8) & 0xFF);
        return *this;
    }
    Object& AreaDword(int at, DWORD v) {
        AreaWord(at, int(v & 0xFFFF));
        return AreaWord(at + 2, int(v >> 16));
    }
    // The fields come in file order and add up to 34 bytes before the area, 22 in it and 12 after
    // it, which makes 68. A field added, dropped or resized here would shift everything behind it.
    Bytes Body() const {
        Bytes b;
        b.Byte(kind).Byte(flags).Word(originX).Word(originY);
        b.Word(rect.left).Word(rect.top).Word(rect.right).Word(rect.bottom);
        // The last word here is not the id text itself but a sign that one follows the object's
        // other records.
        b.Word(angle).Word(0).Word(0).Dword(pen).Word(idText ? 1 : 0);
        b.Dword(0x11111111).Dword(0x22222222);  // list links, meaningless in a file
        for (BYTE byte : area) {
            b.Byte(byte);
        }
        b.Dword(background).Word(penWidth).Word(0).Word(centerX).Word(centerY);
        return b;
    }
};

Bytes ObjectRecord(const Object& object) {
    return Bytes().Record(OLD_TAG_OBJECT, object.Body());
}

Bytes FileHead(int version, COLORREF page = RGB(255, 255, 255)) {
    char text[8];
    // Version 4 becomes the three characters ".04". Together with the four bytes of the page
    // colour they make the 7 given as the length.
    std::snprintf(text, sizeof text, ".%02d", version);
    return Bytes().Byte(OLD_FILE_HEAD).Word(7).Text(text).Dword(page);
}

Bytes TableDefinition(const char* name, char flag = 'X', const char* counter = "00003") {
    Bytes body;
    // Numbers in this record are text in columns of five characters, not binary words. The fifth,
    // 7, is the table number, and the counter "00003" after the flag is read as 3.
    body.Padded(name, 20).Zeros(15).Text("    1    2    3    4    7").Zeros(20);
    body.Byte(flag).Text(counter).Zeros(39);
    return Bytes().Record(OLD_TAG_TABLE, body);
}

Bytes Attribute(const char* name, char type, char position, int width, int decimals,
                const std::string& defaultText) {
    char numbers[16];
    // For type L the three-character field holds the default itself, while other types hold the
    // length of a default that follows later. Width 1 with default T gives "  1  0T  "; width 4
    // with default "ab" gives "  4  0  2".
    if (type == 'L') {
        std::snprintf(numbers, sizeof numbers, "%3d%3d%-3s", width, decimals, defaultText.c_str());
    } else {
        std::snprintf(numbers, sizeof numbers, "%3d%3d%3d", width, decimals,
                      int(defaultText.size()));
    }
    Bytes body;
    body.Padded(name, 20).Byte(type).Byte(position).Text(numbers).Text("  ");
    // The default's text comes after the fixed part and is closed by two more bytes, so a reader
    // has to take its length from the number field to find the next record.
    if (type != 'L' && !defaultText.empty()) {
        body.Text(defaultText).Text("--");
    }
    // The length word is not what the reader goes by.
    return Bytes().Record(OLD_TAG_ATTRIBUTE, 0, body);
}

Bytes TableRecord(const char* name, const std::string& fields) {
    Bytes body;
    // The field values are one string without separators; the attribute widths say where each
    // value starts, so the attributes have to come earlier in the file.
    body.Padded(name, 20).Byte('1').Text("--").Text(fields);
    if (!fields.empty()) {
        body.Text("--");
    }
    return Bytes().Record(OLD_TAG_RECORD, 0, body);
}

// The body of a display record showing the first field at the Top slot with text colour
// `color`; the other slots carry no look (heights and widths 0).
Bytes DisplayBody(bool older, COLORREF color, BYTE font = 0) {
    Bytes b;
    b.Word(0).Zeros(8);  // field offsets
    b.Byte(4).Zeros(4);  // widths
    // There are five slots for each property. The older layout has five more bytes here and five
    // more at the end, so it is 100 bytes long where the newer one is 90.
    if (older) {
        b.Zeros(5);
    }
    b.Dword(color).Zeros(16);     // text colours
    b.Dword(0x00FF00).Zeros(16);  // backgrounds
    b.Byte(font).Zeros(4);        // fonts
    b.Word(120).Zeros(8);         // heights
    b.Word(50).Zeros(8);          // widths
    b.Byte(TEXT_BOLD).Zeros(4);   // styles
    b.Byte(12).Zeros(4);          // point sizes
    if (older) {
        b.Zeros(5);
    }
    return b;
}

Bytes DisplayRecord(bool older, COLORREF color, BYTE font = 0) {
    return Bytes().Record(OLD_TAG_DISPLAY, DisplayBody(older, color, font));
}

// A packed DIB of one 24-bit pixel.
Bytes PixelDib() {
    Bytes b;
    // The header fields add up to the 40 bytes that the first of them states.
    b.Dword(40).Dword(1).Dword(1).Word(1).Word(24).Dword(0).Dword(4).Zeros(16);
    // A row of one 24-bit pixel is 3 bytes and is padded to 4, which matches the image size in the
    // header and makes the whole DIB 44 bytes.
    return b.Byte(0x10).Byte(0x20).Byte(0x30).Byte(0);
}

Object Rectangle(int left, int top, int right, int bottom) {
    Object o;
    o.kind = KIND_RECTANGLE;
    o.originX = left;
    o.originY = top;
    // RECT has 16-bit members here, and the casts make the narrowing from int explicit, as a
    // braced list requires.
    o.rect = {std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
    return o;
}

// An object of the kind over (0, 0, width, height).
Object Shape(BYTE kind, int width = 10, int height = -1) {
    // A negative height asks for a square of the given width.
    Object o = Rectangle(0, 0, width, height < 0 ? width : height);
    o.kind = kind;
    return o;
}

std::string BlockText(HGLOBAL block) {
    MemLockGuard lock(block);
    // A handle that cannot be locked gives a marker instead of an empty string, so a missing text
    // is not mistaken for an empty one.
    return lock ? std::string(lock.get<char>()) : std::string("<none>");
}

std::vector<POINT> BlockPoints(HGLOBAL block, int count) {
    std::vector<POINT> points;
    MemLockGuard lock(block);
    const BYTE* b = lock.get();
    // A block that cannot be locked gives an empty list, which then differs from the expected
    // points instead of crashing the test.
    for (int i = 0; b && i < count; ++i) {
        // The cast to 16 bits brings the sign back: the bytes FB FF become -5 and not 65531.
        points.push_back({std::int16_t(b[4 * i] | (b[4 * i + 1] << 8)),
                          std::int16_t(b[4 * i + 2] | (b[4 * i + 3] << 8))});
    }
    return points;
}

std::vector<DrawingObject*> Chain(const ObjectList& list) {
    std::vector<DrawingObject*> objects;
    DrawingObject* o = list.first;
    // The list is a ring, so the count ends the walk; waiting for a null link would go round
    // without end.
    for (WORD i = 0; o && i < list.count; ++i, o = o->next) {
        objects.push_back(o);
    }
    return objects;
}

// The table with its attributes and two records, a palette entry whose template symbol has one
// rectangle, and the objects of every kind.
Bytes TablePart(int version) {
    Bytes f;
    // The definition has to come first, since the display record, attributes, records and palette
    // entry after it belong to the table read last.
    f.Append(TableDefinition("Pumps"));
    f.Append(DisplayRecord(false, RGB(1, 2, 3)));
    f.Append(Attribute("Code", 'C', 'T', 4, 0, "ab"));
    f.Append(Attribute("Ok", 'L', ' ', 1, 0, "T"));
    f.Append(Attribute("Qty", 'N', ' ', 5, 1, ""));
    f.Record(OLD_TAG_UNUSED, 99, Bytes().Dword(0));  // always 4 bytes
    // The attribute widths 4, 1 and 5 split this into "AAAA", "T" and " 12.5".
    f.Append(TableRecord("P1", "AAAAT 12.5"));
    f.Append(TableRecord("P2", "BBBBF  3.0"));
    // Palette entry: icon bits, then the template symbol with one member.
    if (version == 4) {
        // Version 4 holds the icon as a DIB in the record itself. The earlier versions have an
        // empty record followed by an inner header with the bits.
        f.Record(OLD_TAG_PALETTE, PixelDib());
    } else {
        f.Record(OLD_TAG_PALETTE, 0).Record(1, 4, Bytes().Dword(0xFFFFFFFF));
    }
    Object prototype = Shape(KIND_RECORD_SYMBOL, 40);
    prototype.AreaWord(4, 1);
    // A template belongs to no record, so both 20-byte names are zero. The C goes with members of
    // its own, one of which follows.
    f.Append(ObjectRecord(prototype)).Record(OLD_TAG_RECORD_LINK, Bytes().Zeros(40).Byte('C'));
    f.Append(ObjectRecord(Rectangle(0, 0, 40, 40)));
    return f;
}

// Starts the program for each test, so that files are read by the running frame with its document,
// fonts and message boxes. The helpers write a built file, open it and sum up the current drawing
// for comparison.
class OldFileTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        frame = Start();
        ASSERT_TRUE(frame);
    }
    std::string Write(const Bytes& bytes, const char* name = "old.krv") {
        const std::string path = PathOf(name);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data.data()),
                   std::streamsize(bytes.data.size()));
        return path;
    }
    // Open of the file as the command line does it.
    int Open(const std::string& path) {
        EXPECT_TRUE(SetCurrentPath(path));
        // With false no file dialog is shown, and the path set just before is the one opened. The
        // result is 1 when the drawing was opened.
        return OpenDrawingCommand(frame, false);
    }
    // The current drawing's state, to see that it was not touched.
    std::string Snapshot() const {
        // Joins the object count, the modified state, each table with its number of records, and
        // the file name. It is a summary: a change inside an object that leaves these alone does
        // not show.
        std::string s = std::to_string(Wnd->objects.count) + "/" + std::to_string(GetModified());
        for (KceTable* t = App->firstTable; t; t = t->next) {
            s += std::string("/") + t->name + ":" + std::to_string(t->recordCount);
        }
        return s + "/" + GetFileName();
    }
    HWND frame{};
};

// Builds one file with an example of the object kinds and of the records around them, opens it
// through the command, and then checks the result piece by piece. The numbered objects below are
// o[0] to o[11] in the checks, so inserting one means renumbering those.
TEST_F(OldFileTest, AVersion4FileGivesEveryKindTheTablesAndTheirRecords) {
    Bytes f = FileHead(4, RGB(10, 20, 30));
    f.Append(TablePart(4));
    // Two zero-terminated names. The first is the program that the question about updating has to
    // mention.
    f.Record(OLD_TAG_DDE, Bytes().Text("Sheet").Byte(0).Text("Book1").Byte(0));
    f.Record(OLD_TAG_TABLE_LOOK, Bytes().Zeros(85))
        .Record(OLD_TAG_TABLE_CONDITION, Bytes().Text("Qty > 2").Byte(0));
    // The count travels in the length word of a record without a body. It counts the top-level
    // objects, so members of groups, paths and symbols are not among the 12.
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 12);
    // 1: a polyline of three points.
    Object polyline = Rectangle(100, 100, 200, 150);
    polyline.kind = KIND_POLYLINE;
    // The count has to agree with the points record, where three points take 12 bytes.
    polyline.AreaWord(7, 3);
    f.Append(ObjectRecord(polyline));
    f.Record(OLD_TAG_POINTS, Bytes().Word(0).Word(0).Word(50).Word(-5).Word(100).Word(50));
    // 2: a text, with an id text.
    Object text = Rectangle(10, 10, 90, 30);
    text.kind = KIND_TEXT;
    text.idText = true;
    // The length 5 is that of "Hello", and 20 comes back below as the character height.
    text.AreaWord(3, 5).AreaWord(5, 20).AreaWord(7, 9);
    text.area[18] = 12;
    f.Append(ObjectRecord(text)).Record(OLD_TAG_TEXT, Bytes().Text("Hello"));
    // The length byte includes the closing zero, so the five letters of "Label" give 6.
    f.Byte(6).Text("Label").Byte(0);
    // 3: a line that keeps its end points in version 4.
    Object line = Shape(KIND_LINE, 50);
    // The second point comes first in the area: 40, 45 is the second and 5, 6 is the first.
    line.AreaWord(0, 40).AreaWord(2, 45).AreaWord(4, 5).AreaWord(6, 6);
    f.Append(ObjectRecord(line));
    // 4: a rounded rectangle whose corner height 0 becomes its corner width.
    Object round = Shape(KIND_ROUND_RECTANGLE, 30);
    // The corner width is at 13; the word for the height is left at 0 so that it takes over the 7.
    round.AreaWord(13, 7);
    f.Append(ObjectRecord(round));
    // 5: a group of a rectangle and a group of one ellipse.
    Object group = Shape(KIND_GROUP, 60);
    // The count covers direct members. The inner group is one of the two and brings its own count,
    // so its ellipse is not counted here.
    group.AreaWord(4, 2);
    Object inner = Shape(KIND_GROUP, 20);
    inner.AreaWord(4, 1);
    Object ellipse = Shape(KIND_ELLIPSE, 10);
    f.Append(ObjectRecord(group)).Append(ObjectRecord(Rectangle(1, 1, 5, 5)));
    // Members follow their owner at once and depth first, so the reader must finish the inner
    // group before it goes on with the outer list.
    f.Append(ObjectRecord(inner)).Append(ObjectRecord(ellipse));
    // 6: a closed connected path of one arc.
    Object path = Shape(KIND_CLOSED_PATH, 80);
    // Paths keep their member count at 9, unlike groups and symbols.
    path.AreaWord(9, 1);
    Object arc = Shape(KIND_ARC, 80);
    arc.AreaWord(5, 80).AreaWord(9, 0).AreaWord(11, 80);
    f.Append(ObjectRecord(path)).Append(ObjectRecord(arc));
    // 7: a bitmap.
    Object bitmap = Shape(KIND_BITMAP, 16);
    f.Append(ObjectRecord(bitmap));
    // The record has length 0, and the size of 44 bytes stands after it as a doubleword, followed
    // by the DIB.
    f.Record(OLD_TAG_BITMAP, 0).Dword(DWORD(PixelDib().size())).Append(PixelDib());
    // 8: the symbol of record P1 with members of its own and DDE link items.
    Object own = Shape(KIND_RECORD_SYMBOL, 40);
    own.AreaWord(4, 2);
    f.Append(ObjectRecord(own));
    // The table is named "PUMPS" here and "Pumps" in its definition, and the record name is padded
    // with blanks. The link must be found in spite of both.
    f.Record(OLD_TAG_RECORD_LINK,
             Bytes().Padded("PUMPS", 20, '\0').Padded("P1", 20, ' ').Byte('C'));
    f.Append(ObjectRecord(Rectangle(0, 0, 5, 5))).Append(ObjectRecord(Rectangle(5, 5, 9, 9)));
    Bytes items;
    // The second item names conversation 1, but this file has a single one, numbered 0. It is kept
    // with 0xFFFF in place of the number.
    items.Word(2).Word(0).Word(0).Word(0).Word(0).Word(1).Word(1);  // the second of kind 1
    items.Word(0).Word(3).Word(0).Word(2).Zeros(10);                // range with two maps
    // The length word is 0 although 32 bytes follow, so the items themselves have to tell where
    // the next object starts.
    f.Record(OLD_TAG_DDE_ITEMS, 0, items);
    // 9: the symbol of record P2, sharing its table's template members.
    Object shared = Rectangle(50, 50, 90, 90);
    shared.kind = KIND_RECORD_SYMBOL;
    // No member count is set and the flag in the link record is a blank instead of C, so the
    // symbol takes the template's members.
    f.Append(ObjectRecord(shared));
    f.Record(OLD_TAG_RECORD_LINK,
             Bytes().Padded("Pumps", 20, '\0').Padded("P2", 20, '\0').Byte(' '));
    // 10: a link symbol with its link record and two texts.
    Object link = Shape(KIND_LINK_SYMBOL, 20);
    // The doubleword at 15 announces that a link record follows; the word at 4 gives one member,
    // which comes after the link's texts.
    link.AreaDword(15, 1).AreaWord(4, 1);
    f.Append(ObjectRecord(link));
    // The two doublewords set to 1 announce the program text and the file text. With them the body
    // has the full length of 73 bytes.
    f.Record(OLD_TAG_LINK, Bytes().Zeros(21).Byte('L').Byte(0).Dword(1).Dword(1).Zeros(42));
    f.Record(OLD_TAG_LINK_TEXT, Bytes().Text("C:\\APP.EXE"));
    f.Record(OLD_TAG_LINK_TEXT, Bytes().Text("OTHER.KRV"));
    f.Append(ObjectRecord(Rectangle(0, 0, 3, 3)));
    // 11: a formula symbol: search text missing, so the record read is its formula text;
    // attached records; one member; two conditions of its own.
    Object formula = Shape(KIND_FORMULA_SYMBOL, 30);
    formula.AreaWord(4, 1);
    f.Append(ObjectRecord(formula));
    Bytes record;
    // The name takes 21 bytes and the four words 8, so 29 are subtracted from the full length of
    // 109. The last three words announce a formula text, a search text and attached records.
    record.Padded("Total", 21, '\0').Word(1).Word(1).Word(1).Word(1).Zeros(109 - 29);
    // The scope is at offset 100 of the full-length record.
    record.data[100] = 'L';
    f.Record(OLD_TAG_FORMULA, record);
    f.Record(OLD_TAG_FORMULA_TEXT, Bytes().Text("SUM(Pumps.Qty)").Byte(0));
    // The length word is the number of entries, not of bytes. An entry has 40 bytes: the table's
    // name and the record's name, 20 each.
    f.Record(OLD_TAG_ATTACHED, 1).Padded("Pumps", 20).Padded("P1", 20);
    f.Append(ObjectRecord(Rectangle(0, 0, 2, 2)));
    // Its first condition in the older 80-byte head, the second in the newer 85-byte one.
    f.Record(OLD_TAG_FORMULA_LOOK, Bytes().Zeros(80))
        .Record(OLD_TAG_FORMULA_CONDITION, Bytes().Text("1").Byte(0));
    // The byte at offset 7 is the low byte of the line colour, so the look read back must have the
    // colour 0x12. The 8 bytes given and the 77 zeros make the newer head of 85.
    f.Record(OLD_TAG_FORMULA_LOOK, Bytes().Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0)
                                       .Byte(0x12).Zeros(77))
        .Record(OLD_TAG_FORMULA_CONDITION, Bytes().Text("[value] > 2").Byte(0));
    // 12: a rectangle whose id word is set and whose text is empty.
    Object empty = Rectangle(0, 0, 4, 4);
    empty.idText = true;
    // The length 1 covers just the closing zero, so an empty id text is made rather than none.
    f.Append(ObjectRecord(empty)).Byte(1).Byte(0);
    f.Record(OLD_TAG_END, 0);

    const std::string file = Write(f);
    // The drawing's one DDE link is ignored: the question names the program Update may start.
    std::string programs;
    // The dialog runs inside Open, so what it should do has to be in place before the call. The
    // text is read out first, because OK closes the dialog.
    win16::testing::OnNextDialog([&](HWND dialog) {
        char text[80] = {};
        GetDlgItemText(dialog, IDC_DDE_PROGRAMS, text, sizeof text);
        programs = text;
        win16::testing::ClickControl(dialog, IDC_DDE_IGNORE);
        win16::testing::ClickControl(dialog, IDOK);
    });
    // No box was queued or expected for this file; the one question comes through the dialog
    // prepared above.
    EXPECT_EQ(Open(file), 1);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(programs, "Update may start: Sheet");
    ASSERT_EQ(ConversationList().size(), 1u);
    EXPECT_EQ(ConversationList()[0].state, DDE_IGNORED);
    // An ignored conversation is listed but has no partner window, since nothing was started for
    // it.
    EXPECT_FALSE(ConversationList()[0].server);
    EXPECT_EQ(Title(), "Korva - " + file);
    // The drawing counts as changed from the start, in a state of its own that appending objects
    // does not overwrite.
    EXPECT_EQ(GetModified(), DOCUMENT_FROM_OLD_FILE);
    EXPECT_EQ(CurrentDocument->GetNotifier()->loading, 0) << "the load has ended";
    EXPECT_EQ(Wnd->pageColor, RGB(10, 20, 30));

    // The table, its attributes, display record, palette entry and records.
    KceTable* table = App->firstTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(App->currentTable, table);
    EXPECT_STREQ(table->name, "Pumps");
    EXPECT_EQ(table->flag, 'X');
    EXPECT_EQ(table->nameCounter, 3);
    // The fifth number of the definition.
    EXPECT_EQ(table->tableNumber, 7);
    EXPECT_EQ(table->document, CurrentDocument);
    ASSERT_EQ(table->attributeCount, 3);
    // The widths 4, 1 and 5 added up.
    EXPECT_EQ(table->recordLength, 10);
    EXPECT_STREQ(table->firstAttribute->next->name, "Ok");
    AttributeDisplayRecord display;
    ASSERT_TRUE(LoadDisplayRecord(table->displayRecord, display));
    // Slot 0 is the one that the display record gave a colour and sizes; the rest were written as
    // zeros.
    EXPECT_EQ(display.slots[0].textColor, RGB(1, 2, 3));
    EXPECT_EQ(display.slots[0].fontHeight, 120);
    EXPECT_EQ(display.slots[1].fontHeight, 86) << "a slot without a look gets the default";
    EXPECT_EQ(display.slots[1].backgroundColor, 0x00FFFFFFu);
    ASSERT_TRUE(table->icon);
    DibInfo info;
    EXPECT_TRUE(DibGetInfo(table->icon, &info));
    ASSERT_NE(table->prototype, nullptr);
    EXPECT_EQ(table->prototype->area.record.members.count, 1);
    // Asserted and not just expected, because the next two lines follow the chain to the second
    // record.
    ASSERT_EQ(table->recordCount, 2u);
    KceObject* p1 = table->firstRecord;
    KceObject* p2 = p1->next;
    EXPECT_STREQ(p1->name, "P1");
    // Its link items are kept: the item of kind 1 named a conversation the file does not hold.
    EXPECT_EQ(RecordLinkItems(*p1),
              (std::vector<DdeLinkItem>{{0, DDE_KIND_KORVA, 0, 0, {}}, {0xFFFF, DDE_KIND_BIFF, 0, 3, {{0, 0}, {0, 0}}}}));

    const std::vector<DrawingObject*> o = Chain(Wnd->objects);
    ASSERT_EQ(o.size(), 12u);
    EXPECT_EQ(BlockPoints(o[0]->area.points.points, 3),
              (std::vector<POINT>{{0, 0}, {50, -5}, {100, 50}}));
    EXPECT_EQ(BlockText(o[1]->area.text.text), "Hello");
    // These values prove the offsets used when the area was filled: the height from 5 and the
    // point size from byte 18.
    EXPECT_EQ(o[1]->area.text.charHeight, 20);
    EXPECT_EQ(o[1]->area.text.pointSize, 12);
    EXPECT_EQ(BlockText(o[1]->idText), "Label");
    // The end points of a version 4 line come back as stored, not worked out from the rectangle.
    EXPECT_EQ(o[2]->area.line.second.x, 40);
    EXPECT_EQ(o[2]->area.line.first.y, 6);
    EXPECT_EQ(o[3]->area.box.cornerHeight, 7);
    // Members, nested, with their parents.
    ASSERT_EQ(o[4]->area.group.members.count, 2);
    DrawingObject* nested = o[4]->area.group.members.first->next;
    EXPECT_EQ(nested->kind, KIND_GROUP);
    // The parent is the direct owner: the inner group points to the outer one and the ellipse to
    // the inner one. Objects at the top have none, as the loop below checks.
    EXPECT_EQ(nested->parent, o[4]);
    ASSERT_EQ(nested->area.group.members.count, 1);
    EXPECT_EQ(nested->area.group.members.first->kind, KIND_ELLIPSE);
    EXPECT_EQ(nested->area.group.members.first->parent, nested);
    ASSERT_EQ(o[5]->area.path.members.count, 1);
    EXPECT_EQ(o[5]->area.path.members.first->area.arc.start.x, 80);
    EXPECT_TRUE(DibGetInfo(o[6]->area.bitmap.dib, &info));
    // Record symbols: linked both ways; own members, or the template's shared.
    EXPECT_EQ(o[7]->area.record.record, p1);
    EXPECT_EQ(p1->symbol, o[7]);
    // Two members of its own, so freeing this symbol releases them, while the next symbol leaves
    // its members to the template.
    EXPECT_EQ(o[7]->area.record.members.count, 2);
    EXPECT_FALSE(SharesTableGraphic(*o[7]));
    EXPECT_EQ(o[8]->area.record.record, p2);
    // Sharing means the very same objects: the pointers are equal, not just the contents.
    EXPECT_EQ(o[8]->area.record.members.first, table->prototype->area.record.members.first);
    EXPECT_TRUE(SharesTableGraphic(*o[8]));
    // Link and formula symbols keep their graphics and their records; the formula symbol is in
    // the formula list.
    EXPECT_EQ(o[9]->area.link.members.count, 1);
    ASSERT_NE(o[9]->area.link.link, nullptr);
    EXPECT_EQ(o[9]->area.link.link->action, 'L');
    EXPECT_EQ(o[9]->area.link.link->program, std::optional<std::string>("C:\\APP.EXE"));
    EXPECT_EQ(o[9]->area.link.link->file, std::optional<std::string>("OTHER.KRV"));
    EXPECT_EQ(o[10]->area.formula.members.count, 1);
    {
        FormulaLock total(o[10]);
        ASSERT_TRUE(total);
        // Both head lengths were accepted, and the conditions are chained in file order.
        ASSERT_EQ(ConditionCount(total->conditions), 2);
        EXPECT_EQ(total->conditions->text, "1");
        EXPECT_EQ(total->conditions->next->text, "[value] > 2");
        EXPECT_EQ(HeadLook(*total->conditions->next).lineColor, 0x12u);
    }
    // The formula list is separate from the drawing's object list, and the reader has to fill
    // both.
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 1u);
    EXPECT_EQ(BlockText(o[11]->idText), "");
    for (DrawingObject* object : o) {
        EXPECT_EQ(object->parent, nullptr);
    }
    // A rotation centre of 0, 0 is recomputed from the rectangle.
    EXPECT_EQ(o[0]->centerX, 50);
    EXPECT_EQ(o[0]->centerY, 25);

    // The read drawing counts as unsaved: closing it asks.
    messages.Answer(1, IDNO);
    // The answer No throws the drawing away, so the new one is empty after a single question.
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(Wnd->objects.count, 0);
}

TEST_F(OldFileTest, WhatDiffersBetweenVersions) {
    // Line end points: versions 1 and 2 recompute them from the rectangle, less half the pen
    // width, keeping the direction; 3 and 4 keep them. The display record's older layout, and
    // the palette entry's inner header of versions 1 to 3, are read alike.
    struct Case {
        int version;
        bool olderDisplay;
        POINT first, second;
    };
    // The display layout changes independently of the version: 1 and 3 get the older one, 2 and 4
    // the newer. A reader that went by the version number would fail here.
    const Case cases[] = {
        {1, true, {20, 40}, {12, 32}},
        {2, false, {20, 40}, {12, 32}},
        {3, true, {40, 30}, {5, 6}},
        {4, false, {40, 30}, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes f = FileHead(c.version);
        f.Append(TableDefinition("Pumps"));
        f.Append(DisplayRecord(c.olderDisplay, RGB(7, 8, 9)));
        f.Append(Attribute("Code", 'C', 'T', 4, 0, ""));
        Object line = Rectangle(100, 100, 112, 112);
        line.kind = KIND_LINE;
        line.penWidth = 4;
        // The origin differs from the rectangle's corner, so end points relative to the one or the
        // other are told apart. Across, 112 - 90 = 22 less half the pen gives 20, and 100 - 90 =
        // 10 plus half the pen gives 12. Down, the same steps from 70 give 40 and 32.
        line.originX = 90;
        line.originY = 70;
        // The stored first point, 40, 30, lies right of and below the second, 5, 6. Recomputed
        // points keep that direction, so the first becomes 20, 40 and the second 12, 32.
        line.AreaWord(0, 5).AreaWord(2, 6).AreaWord(4, 40).AreaWord(6, 30);
        f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 1).Append(ObjectRecord(line));
        f.Record(OLD_TAG_END, 0);
        ASSERT_EQ(Open(Write(f)), 1);
        ASSERT_EQ(Wnd->objects.count, 1);
        const LineArea& ends = Wnd->objects.first->area.line;
        EXPECT_EQ(ends.first.x, c.first.x);
        EXPECT_EQ(ends.first.y, c.first.y);
        EXPECT_EQ(ends.second.x, c.second.x);
        EXPECT_EQ(ends.second.y, c.second.y);
        AttributeDisplayRecord display;
        ASSERT_TRUE(LoadDisplayRecord(App->firstTable->displayRecord, display));
        EXPECT_EQ(display.slots[0].textColor, RGB(7, 8, 9));
        EXPECT_EQ(display.slots[0].pointSize, 12);
        EXPECT_EQ(display.slots[0].style, TEXT_BOLD);
        // Clearing the state lets the New command go through without its save question, for which
        // no answer is queued.
        ClearModified();
        SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    }
    // A version 1-3 palette entry holds device bits, taken only on a four-plane screen.
    Bytes f = FileHead(2);
    f.Append(TablePart(2)).Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(f)), 1);
    ASSERT_NE(App->firstTable, nullptr);
    EXPECT_NE(App->firstTable->prototype, nullptr);
    // Leaving the icon out does not refuse the file: the template and both records are still
    // there.
    EXPECT_FALSE(App->firstTable->icon);
    EXPECT_EQ(App->firstTable->recordCount, 2u);
}

TEST_F(OldFileTest, OlderBitmapsAreTakenOnlyForTheirScreenFormat) {
    // A 16 x 2 monochrome bitmap of versions 1-3: rows of 2 bytes.
    Object bitmap = Shape(KIND_BITMAP, 16, 2);
    // 16 pixels of one bit make 2 bytes a row, so the two rows are the 4 bytes written after the
    // next record's head.
    bitmap.AreaWord(10, 1).AreaWord(12, 2).AreaWord(14, 1).AreaWord(16, 2).AreaWord(18, 16);
    Bytes f = FileHead(3);
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 2).Append(ObjectRecord(bitmap));
    f.Record(0, 0).Byte(0xF0).Byte(0x0F).Byte(0xAA).Byte(0x55);
    // A plain object follows so that a wrong count of skipped bitmap bytes would show as a failed
    // read.
    f.Append(ObjectRecord(Rectangle(0, 0, 1, 1))).Record(OLD_TAG_END, 0);

    struct Case {
        ScreenFormat screen;
        bool taken;
    };
    // The format is taken when the screen matches the bitmap's one plane and one bit. A mismatch
    // in either number leaves an object without a DIB and counts it as skipped.
    for (const Case& c : {Case{{1, 1}, true}, Case{{1, 24}, false}, Case{{4, 1}, false}}) {
        OlderDrawing drawing;
        OldFileSettings settings;
        settings.screen = c.screen;
        OldFileFault fault;
        // Parsing alone is enough here: the screen format comes in through the settings, so
        // formats other than the real screen's can be tried.
        ASSERT_TRUE(ParseOlderDrawing(f.data, settings, drawing, fault));
        ASSERT_EQ(drawing.objects.count, 2) << "reading goes on after the bitmap";
        const HGLOBAL dib = drawing.objects.first->area.bitmap.dib;
        EXPECT_EQ(bool(dib), c.taken);
        EXPECT_EQ(drawing.skippedBitmaps, c.taken ? 0 : 1);
        DibInfo info;
        if (c.taken) {
            ASSERT_TRUE(DibGetInfo(dib, &info));
            EXPECT_EQ(info.width, 16);
            EXPECT_EQ(info.height, 2);
            EXPECT_EQ(info.bitCount, 1);
        }
    }
    // Through Open on this screen the bitmap is left out with the notice.
    messages.Answer();
    // The box is a notice and not a refusal, so the command still reports the drawing as opened.
    EXPECT_EQ(Open(Write(f)), 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, BITMAP_CONVERSION_CAPTION);
    EXPECT_EQ(messages.Shown()[0].text, BITMAP_CONVERSION_TEXT);
    EXPECT_EQ(Wnd->objects.count, 2);
}

// A small file of version 4 with a table, its attribute, a record and a few objects.
Bytes SmallFile() {
    Bytes f = FileHead(4);
    f.Append(TableDefinition("Valves"));
    f.Append(Attribute("Size", 'N', 'C', 3, 0, "1"));
    f.Append(TableRecord("V1", "  5"));
    Object text = Shape(KIND_TEXT, 10);
    text.AreaWord(3, 2);
    Object group = Shape(KIND_GROUP, 10);
    group.AreaWord(4, 1);
    Object symbol = Shape(KIND_RECORD_SYMBOL, 10);
    symbol.AreaWord(4, 1);
    symbol.idText = true;
    // Three top-level objects; the group's rectangle and the symbol's rectangle come in addition,
    // through the member counts of 1.
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 3);
    f.Append(ObjectRecord(text)).Record(OLD_TAG_TEXT, Bytes().Text("Hi"));
    f.Append(ObjectRecord(group)).Append(ObjectRecord(Rectangle(1, 1, 2, 2)));
    f.Append(ObjectRecord(symbol));
    f.Record(OLD_TAG_RECORD_LINK, Bytes().Padded("Valves", 20, '\0').Padded("V1", 20).Byte('C'));
    // The symbol's id text comes after its member, so an early cut leaves a symbol that is linked
    // and filled but has no id text yet.
    f.Append(ObjectRecord(Rectangle(0, 0, 3, 3))).Byte(3).Text("ID").Byte(0);
    return f.Record(OLD_TAG_END, 0);
}

TEST_F(OldFileTest, ObjectsReadAsideGiveBackEveryBlockWholeOrCut) {
    // An object whose flags in the file say its id text is borrowed, and a record symbol of no
    // table with members of its own, each with an id text.
    Object borrowed = Rectangle(0, 0, 5, 5);
    // Inside the program this flag means that the id text belongs to something else and is not
    // freed with the object.
    borrowed.flags = OBJECT_BORROWED_ID;
    borrowed.idText = true;
    Object symbol = Shape(KIND_RECORD_SYMBOL, 10);
    // Two members, so that a cut can fall between them, when one is complete and the other is not.
    symbol.AreaWord(4, 2);
    Object member = Rectangle(0, 0, 3, 3);
    member.idText = true;
    Bytes f = FileHead(4);
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 2);
    f.Append(ObjectRecord(borrowed)).Byte(3).Text("B1").Byte(0);
    f.Append(ObjectRecord(symbol));
    f.Record(OLD_TAG_RECORD_LINK, Bytes().Padded("None", 20, '\0').Padded("N1", 20).Byte('C'));
    for (int i = 0; i < 2; ++i) {
        f.Append(ObjectRecord(member)).Byte(3).Text("M1").Byte(0);
    }
    const Bytes whole = f.Record(OLD_TAG_END, 0);

    // Tries the whole file first and then each shorter beginning down to one byte, so the read is
    // broken off at each possible place.
    for (std::size_t size = whole.size(); size > 0; --size) {
        SCOPED_TRACE(size);
        // Both counts are taken inside the loop and outside the inner block, so what is compared
        // is this one read after its result has been destroyed.
        const auto blocks = win16::testing::LiveGlobalBlocks();
        const auto objects = kbase::testing::LiveObjects();
        {
            OlderDrawing aside;
            OldFileFault fault;
            const bool read =
                ParseOlderDrawing({whole.data.data(), size}, OldFileSettings{}, aside, fault);
            // The file is accepted at its full length alone; losing even the last byte of the end
            // record refuses it.
            EXPECT_EQ(read, size == whole.size());
            if (read) {
                ASSERT_EQ(aside.objects.count, 2);
                // If the flag were kept, freeing the object would leave the id text behind and the
                // block count below would be off.
                EXPECT_EQ(aside.objects.first->flags & OBJECT_BORROWED_ID, 0)
                    << "the id text read is the object's own";
                EXPECT_EQ(BlockText(aside.objects.first->idText), "B1");
            }
        }
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
        EXPECT_EQ(kbase::testing::LiveObjects(), objects);
    }
}

// Repeats a read while allocations are refused at one place after another. The first part looks at
// the parser alone, the second at File > Open with a saved drawing in the program.
TEST_F(OldFileTest, MemoryRunningOutAnywhereInTheReadIsRefusedAndKeepsTheDrawing) {
    using win16::testing::AllocationFailure;
    const Bytes file = FileHead(4).Append(TablePart(4)).Record(OLD_TAG_END, 0);
    // The reader alone: each failure refused as memory, and nothing of the read left behind.
    for (const AllocationFailure mode : {AllocationFailure::Once, AllocationFailure::FromThenOn}) {
        // The reserve has to be held at the start, because a small failure uses it up and the runs
        // should start alike.
        HoldReserve();
        const Live before = LiveNow();
        const int runs = win16::testing::SweepAllocationFailures(
            mode,
            [&] {
                // Boxes and answers left from the previous run are dropped. Four answers are
                // queued because the number of boxes depends on where the failure falls.
                messages.Clear();
                messages.Answer(4);
                OlderDrawing aside(frame);
                OldFileFault fault;
                // A read that succeeds counts as 0, so the check below gets either that or the
                // number of the message the fault asks for.
                return ParseOlderDrawing(file.data, OldFileSettings{}, aside, fault)
                           ? 0
                           : fault.message;
            },
            [&](int message, bool refused) {
                EXPECT_TRUE(message == 0 || message == MSG_NO_MEMORY) << message;
                // A fault without a refused allocation would mean that the file itself was
                // rejected. The reverse is allowed: a refusal can be made good by the retry that
                // uses the reserve.
                EXPECT_TRUE(message == 0 || refused);
                // The result was destroyed when the run returned, so objects and blocks have to be
                // back at the starting level, whether the read succeeded or not.
                EXPECT_EQ(LiveNow(), before);
                HoldReserve();
            });
        // Guards against a sweep that ends early and so tests next to nothing.
        EXPECT_GT(runs, 10);
    }

    // File > Open of it over a saved drawing: the drawing stays as it was, memory is reported
    // as memory, and a run that opened it goes back to the saved drawing.
    MapDriveD();
    Write(file);
    // The kept drawing has a table and an object, so both parts of the summary would show if the
    // failed open had touched it.
    ASSERT_TRUE(NewTable(CurrentDocument, "Kept"));
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    ASSERT_EQ(SaveDrawing(PathOf("kept.krv").c_str()), 6);
    // Goes back to the saved drawing after a run that replaced it. The state is cleared first so
    // that New asks nothing, and the reserve is put back for the next run.
    const auto reopenKept = [&] {
        messages.Clear();
        ClearModified();
        SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
        ASSERT_EQ(Open(PathOf("kept.krv")), 1);
        HoldReserve();
    };
    // The reference is taken after a reopen and not right after the save, so it describes the
    // drawing as later reopens leave it.
    reopenKept();
    const std::string before = Snapshot();
    const Live live = LiveNow();
    int opened = 0;
    win16::testing::SweepAllocationFailures(
        AllocationFailure::Once,
        [&] {
            messages.Clear();
            // The dialog and the boxes come up during the command, so the choice and the answers
            // are set before it in each run.
            ChooseInNextFileDialog("D:\\OLD.KRV");
            messages.Answer(4);
            return OpenDrawingCommand(frame, true);
        },
        [&](int, bool refused) {
            // The state tells whether the older file made it into the program, which is more
            // certain than the command's result when a failure was survived.
            if (GetModified() == DOCUMENT_FROM_OLD_FILE) {
                ++opened;
                reopenKept();
            } else {
                EXPECT_TRUE(refused);
                EXPECT_EQ(Snapshot(), before);
                const std::vector<int> shown = messages.Numbers();
                // The warning about low memory may come before the shortage message. Anything else
                // would blame the file for a lack of memory.
                for (int number : shown) {
                    EXPECT_TRUE(number == MSG_NO_MEMORY || number == MSG_MEMORY_LOW) << number;
                }
                EXPECT_LE(std::count(shown.begin(), shown.end(), MSG_NO_MEMORY), 1)
                    << "one failure, one message";
            }
            // Checked in both branches: after a reopen as well as after a refusal the same number
            // of things is alive.
            EXPECT_EQ(LiveNow(), live);
        });
    // At least one run must have got through, or the branch for an opened drawing was not tested.
    EXPECT_GE(opened, 1);
}

TEST_F(OldFileTest, ATruncatedFileIsRefusedAtEveryByteAndKeepsTheDrawing) {
    // The current drawing: one object and one table, saved and titled.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    ASSERT_TRUE(NewTable(CurrentDocument, "Kept"));
    ASSERT_EQ(SaveDrawing(PathOf("kept.krv").c_str()), 6);
    // Taken after the save, so the summary includes the file name that the save gave the drawing.
    const std::string before = Snapshot();

    const Bytes whole = SmallFile();
    // Starts at the empty file and stops one byte short of the whole, so no length in the loop is
    // a complete drawing.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        Bytes cut;
        cut.data.assign(whole.data.begin(), whole.data.begin() + std::ptrdiff_t(size));
        messages.Clear();
        messages.Answer();
        // Here 1 means refused and 0 means read, unlike the open command, which gives 1 for
        // success.
        EXPECT_EQ(ReadDrawingFile(frame, Write(cut).c_str()), 1);
        ASSERT_EQ(messages.Shown().size(), 1u);
        const int number = messages.Numbers()[0];
        // Which message comes depends on where the cut falls, for example in the head or within an
        // object, so the loop accepts these three.
        EXPECT_TRUE(number == MSG_NOT_KORVA_FILE || number == MSG_INTERNAL_ERROR ||
                    number == MSG_BAD_FILE_VERSION)
            << messages.Shown()[0].text;
        EXPECT_EQ(Snapshot(), before);
        // A drawing read aside gives back every block it took, read whole or not.
        const auto blocks = win16::testing::LiveGlobalBlocks();
        {
            OlderDrawing aside;
            OldFileFault fault;
            EXPECT_FALSE(ParseOlderDrawing(cut.data, OldFileSettings{}, aside, fault));
        }
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
    }
    // Also with a palette entry: its icon and its template's members.
    const Bytes withPalette = FileHead(4).Append(TablePart(4)).Record(OLD_TAG_END, 0);
    // Complete files too must give back their blocks when they are parsed and then dropped without
    // entering the program.
    for (const Bytes* file : {&whole, &withPalette}) {
        const auto blocks = win16::testing::LiveGlobalBlocks();
        {
            OlderDrawing aside;
            OldFileFault fault;
            ASSERT_TRUE(ParseOlderDrawing(file->data, OldFileSettings{}, aside, fault));
        }
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
    }
    // The whole file is read into the drawing beside what was there.
    messages.Clear();
    EXPECT_EQ(ReadDrawingFile(frame, Write(whole).c_str()), 0);
    EXPECT_TRUE(messages.Shown().empty());
    // The ellipse that was there and the three objects of the file. This call adds to the drawing
    // and does not clear it, as the open command does.
    EXPECT_EQ(Wnd->objects.count, 4);
    const std::vector<DrawingObject*> o = Chain(Wnd->objects);
    // The file's symbol is its third object and comes after the ellipse, hence index 3.
    EXPECT_EQ(BlockText(o[3]->idText), "ID");
    ASSERT_NE(o[3]->area.record.record, nullptr);
    EXPECT_STREQ(o[3]->area.record.record->name, "V1");
    EXPECT_EQ(GetModified(), DOCUMENT_FROM_OLD_FILE);
}

// Gives the reader one damaged file after another and checks the message, its place number and
// that the current drawing stays the same. A new case needs a name for the trace, the file, the
// message and the place.
TEST_F(OldFileTest, MalformedFilesAreRefusedWithTheirMessages) {
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    const std::string before = Snapshot();
    const Bytes end = Bytes().Record(OLD_TAG_END, 0);
    // Wraps object records in the two records that must come before them. The count is 1 by
    // default and does not include members.
    const auto objects = [](const Bytes& inside, int count = 1) {
        return Bytes()
            .Record(OLD_TAG_OBJECTS, 0)
            .Record(OLD_TAG_OBJECT_COUNT, count)
            .Append(inside);
    };
    // Groups nested deeper than the reader goes.
    Bytes deep;
    Object group = Shape(KIND_GROUP, 9);
    group.AreaWord(4, 1);
    // The loop runs from 0 to the limit plus 1, which nests two groups more than the limit.
    for (int i = 0; i <= OLD_FILE_MAX_DEPTH + 1; ++i) {
        deep.Append(ObjectRecord(group));
    }
    Object many = group;
    // Announces 65535 members with none behind it, so the reader has to stop at the end of the
    // data and not trust the count.
    many.AreaWord(4, 0xFFFF);
    Object points = Shape(KIND_POLYGON, 9);
    // Three points need 12 bytes, and the case below supplies 8.
    points.AreaWord(7, 3);
    Object text = Shape(KIND_TEXT, 9);
    // The length says 10, while the text record below carries the three letters "abc".
    text.AreaWord(3, 10);
    // 8 bytes short of the 68 that an object record has.
    Bytes shortObject = Bytes().Record(OLD_TAG_OBJECT, Bytes().Zeros(60));
    Bytes hugeBitmap;
    Object bitmap = Shape(KIND_BITMAP, 9);
    // The size is close to the largest 32-bit number, so adding it to a position in 32 bits would
    // wrap round and seem to fit.
    hugeBitmap.Append(ObjectRecord(bitmap)).Record(OLD_TAG_BITMAP, 0).Dword(0xFFFFFFF0);
    Bytes badDib;
    // The size agrees with the bytes that follow, so the read itself works; the 8 zero bytes are
    // too few for a 40-byte DIB header.
    badDib.Append(ObjectRecord(bitmap)).Record(OLD_TAG_BITMAP, 0).Dword(8).Zeros(8);
    Object link = Shape(KIND_LINK_SYMBOL, 9);
    link.AreaDword(15, 1);
    Bytes shortLink;
    // One byte less than the 73 of a complete link record.
    shortLink.Append(ObjectRecord(link)).Record(OLD_TAG_LINK, Bytes().Zeros(72));
    Bytes linkText;  // a program text announced, longer than what is left of the file
    linkText.Append(ObjectRecord(link))
        .Record(OLD_TAG_LINK, Bytes().Zeros(21).Byte('E').Byte(0).Dword(1).Zeros(46))
        .Byte(OLD_TAG_LINK_TEXT)
        .Word(500)
        .Text("VIEWER.EXE");
    // A formula symbol with no texts, followed by one condition record of its own.
    const auto formulaWith = [](BYTE tag, const Bytes& body) {
        Bytes record;
        // With the four words 0 no text or attached record is announced, so the record after this
        // one is taken as a condition.
        record.Padded("F", 21, '\0').Word(0).Word(0).Word(0).Word(0).Zeros(109 - 29);
        Bytes out;
        out.Append(ObjectRecord(Shape(KIND_FORMULA_SYMBOL, 9))).Record(OLD_TAG_FORMULA, record);
        return out.Record(tag, body);
    };
    Bytes secondPalette = TablePart(4);
    // The table already has a palette entry from the first part; the second one alone makes the
    // file wrong.
    secondPalette.Record(OLD_TAG_PALETTE, 0).Append(ObjectRecord(Rectangle(0, 0, 1, 1)));

    struct Case {
        const char* what;
        Bytes file;
        int message;
        const char* context;  // in the text of message 1
    };
    // Most files are closed with an end record, so that a missing end is not what gets them
    // refused. The place number is 306 for palette entries and 310 for objects.
    const Case cases[] = {
        {"empty", Bytes(), MSG_NOT_KORVA_FILE, ""},
        {"first byte not 10", Bytes().Byte(9).Word(7).Text(".04").Dword(0).Append(end),
         MSG_NOT_KORVA_FILE, ""},
        {"unknown version", Bytes().Byte(10).Word(7).Text(".05").Dword(0).Append(end),
         MSG_BAD_FILE_VERSION, ""},
        {"header without colour", Bytes().Byte(10).Word(3).Text(".04").Append(end),
         MSG_NOT_KORVA_FILE, ""},
        {"unknown tag", FileHead(4).Record(99, 0).Append(end), MSG_NOT_KORVA_FILE, ""},
        {"object tag at top level", FileHead(4).Append(ObjectRecord(group)).Append(end),
         MSG_NOT_KORVA_FILE, ""},
        {"no end record", FileHead(4), MSG_NOT_KORVA_FILE, ""},
        {"record without a table", FileHead(4).Append(TableRecord("R", "")).Append(end),
         MSG_NOT_KORVA_FILE, ""},
        {"nesting too deep", FileHead(4).Append(objects(deep)).Append(end), MSG_INTERNAL_ERROR,
         "310"},
        {"more members than the file holds", FileHead(4).Append(objects(ObjectRecord(many))),
         MSG_INTERNAL_ERROR, "310"},
        {"points short of their count",
         FileHead(4)
             .Append(objects(ObjectRecord(points).Record(OLD_TAG_POINTS, Bytes().Zeros(8))))
             .Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"text short of its length",
         FileHead(4)
             .Append(objects(ObjectRecord(text).Record(OLD_TAG_TEXT, Bytes().Text("abc"))))
             .Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"object record short", FileHead(4).Append(objects(shortObject)).Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"bitmap larger than the file", FileHead(4).Append(objects(hugeBitmap)).Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"bitmap that is no DIB", FileHead(4).Append(objects(badDib)).Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"link record short", FileHead(4).Append(objects(shortLink)).Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"link text past the end", FileHead(4).Append(objects(linkText)).Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"palette entry without table", FileHead(4).Record(OLD_TAG_PALETTE, 0).Append(end),
         MSG_INTERNAL_ERROR, "306"},
        {"formula condition head of another length",
         FileHead(4).Append(objects(formulaWith(OLD_TAG_FORMULA_LOOK, Bytes().Zeros(60)))).Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"formula condition text without a head",
         FileHead(4)
             .Append(objects(formulaWith(OLD_TAG_FORMULA_CONDITION, Bytes().Text("1").Byte(0))))
             .Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"formula condition text longer than its field",
         FileHead(4)
             .Append(objects(formulaWith(OLD_TAG_FORMULA_LOOK, Bytes().Zeros(85))
                                 .Record(OLD_TAG_FORMULA_CONDITION, Bytes().Zeros(513))))
             .Append(end),
         MSG_INTERNAL_ERROR, "310"},
        {"formula condition without a formula symbol",
         FileHead(4).Record(OLD_TAG_FORMULA_LOOK, Bytes().Zeros(85)).Append(end),
         MSG_NOT_KORVA_FILE, ""},
        {"second palette entry", FileHead(4).Append(secondPalette).Append(end), MSG_INTERNAL_ERROR,
         "306"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        messages.Answer();
        EXPECT_EQ(ReadDrawingFile(frame, Write(c.file).c_str()), 1);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Numbers()[0], c.message) << messages.Shown()[0].text;
        // An empty context is found in any text, so the cases without a place number pass this
        // check by their message number alone.
        EXPECT_NE(messages.Shown()[0].text.find(c.context), std::string::npos);
        // Compared after each case, so a case that leaves something behind is named by the trace
        // and does not spoil a later one unseen.
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(OldFileTest, FontRecordsMapTheIndexesOfTextsAndDisplayRecords) {
    LOGFONT helv, tms;
    std::snprintf(helv.lfFaceName, LF_FACESIZE, "Helv");
    std::snprintf(tms.lfFaceName, LF_FACESIZE, "Tms Rmn");
    // The table is emptied so that the two faces get the known indexes 0 and 1.
    FreeFontTable(Fonts);
    ASSERT_EQ(AddFontEntry(Fonts, helv, 0, 1, false, 0), 0);
    ASSERT_EQ(AddFontEntry(Fonts, tms, 0, 1, false, 0), 1);

    const auto textObject = [](int font) {
        Object text = Shape(KIND_TEXT, 10);
        text.area[2] = BYTE(font);
        text.AreaWord(3, 1);
        return Bytes().Append(ObjectRecord(text)).Record(OLD_TAG_TEXT, Bytes().Text("x"));
    };
    // Older font records: the index byte and the face; indexes without one stay.
    Bytes f = FileHead(3);
    // The face has no closing zero here and has one in the next record, so its end must come from
    // the record's length.
    f.Record(OLD_TAG_FONT, Bytes().Byte(5).Text("Tms Rmn"));
    f.Record(OLD_TAG_FONT, Bytes().Byte(6).Text("Missing Face").Byte(0));
    f.Append(TableDefinition("T")).Append(DisplayRecord(false, 0, 5));
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 3);
    // Index 5 maps to 1, the entry of "Tms Rmn". Index 6 names a face the table lacks and becomes
    // 0. Index 9 has no font record and stays 9.
    f.Append(textObject(5)).Append(textObject(6)).Append(textObject(9));
    f.Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(f)), 1);
    std::vector<DrawingObject*> o = Chain(Wnd->objects);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0]->area.text.fontIndex, 1);
    EXPECT_EQ(o[1]->area.text.fontIndex, 0);
    EXPECT_EQ(o[2]->area.text.fontIndex, 9);
    AttributeDisplayRecord display;
    ASSERT_TRUE(LoadDisplayRecord(App->firstTable->displayRecord, display));
    // The display record's font 5 goes through the same mapping as the text's.
    EXPECT_EQ(display.slots[0].font, 1);
    ClearModified();
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);

    // After a printer record the font records are 52 bytes; the font table is built again from
    // the screen's faces, and a face the screen lacks is kept as an extra entry.
    const auto newFont = [](int index, const char* face) {
        Bytes b;
        // These fields take 20 bytes and the face 32, which gives the 52. The first byte is the
        // index in the file, and the height and weight stand where the logical font has them.
        b.Byte(index).Byte(0).Word(-13).Word(0).Zeros(4).Word(400).Zeros(8);
        return b.Padded(face, LF_FACESIZE, '\0');
    };
    Bytes g = FileHead(4);
    // The printer record has to come before the fonts, because it decides how they are read.
    g.Record(OLD_TAG_PRINTER, Bytes().Text("PostScript Printer"));
    g.Record(OLD_TAG_FONT, newFont(3, "Nowhere Sans"));
    // Two file indexes with the same face must end at one entry, not two.
    g.Record(OLD_TAG_FONT, newFont(4, "Nowhere Sans"));
    g.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 2);
    g.Append(textObject(3)).Append(textObject(4)).Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(g)), 1);
    o = Chain(Wnd->objects);
    ASSERT_EQ(o.size(), 2u);
    FontEntry entry;
    // The entry is looked up through the text's new index, since its position depends on how many
    // faces the screen has.
    ASSERT_TRUE(ReadFontEntry(Fonts, o[0]->area.text.fontIndex, entry));
    EXPECT_STREQ(entry.logFont.lfFaceName, "Nowhere Sans");
    EXPECT_EQ(entry.extraFace, 1);
    EXPECT_EQ(entry.logFont.lfHeight, -13);
    EXPECT_EQ(o[1]->area.text.fontIndex, o[0]->area.text.fontIndex) << "one entry per face";
    int position = 0;
    EXPECT_TRUE(FindFontByFace(Fonts, "Nowhere Sans", position));
    EXPECT_GT(Fonts.count, 1) << "the screen's faces come first";
    // WIN.INI does not name that printer: the drawing's name is kept, no printer chosen.
    EXPECT_STREQ(PrinterDevice.device, "PostScript Printer");
    EXPECT_EQ(printerChosen, 0);
    ClearModified();
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);

    // One WIN.INI names: it becomes the chosen printer with its driver and port.
    WriteProfileString("devices", "Plotter", "KORVAPDF,LPT2:");
    Bytes h = FileHead(4);
    // The profile entry "KORVAPDF,LPT2:" is split at the comma into the driver and the port
    // checked below.
    h.Record(OLD_TAG_PRINTER, Bytes().Text("Plotter"));
    h.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 0).Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(h)), 1);
    EXPECT_EQ(printerChosen, 1);
    EXPECT_STREQ(PrinterDevice.driver, "KORVAPDF");
    EXPECT_STREQ(PrinterDevice.port, "LPT2:");
    // The choice is global and would carry over into later tests.
    printerChosen = 0;
}

TEST_F(OldFileTest, OpenWithTheDialogReadsAsideBeforeClosing) {
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    const std::string before = Snapshot();
    MapDriveD();
    // A damaged older file: refused before the save question, the drawing kept.
    Bytes damaged = SmallFile();
    // Dropping the last 10 bytes cuts off the end record and part of the symbol's id text, so the
    // damage shows up late in the read.
    damaged.data.resize(damaged.size() - 10);
    Write(damaged, "damaged.krv");
    ChooseInNextFileDialog("D:\\DAMAGED.KRV");
    messages.Answer();
    // One box is queued and one is expected. If the save question came first, it would take that
    // answer and the numbers would differ.
    EXPECT_EQ(OpenDrawingCommand(frame, true), 0);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_INTERNAL_ERROR});
    EXPECT_EQ(Snapshot(), before);

    // A good one: the save question, then the drawing read.
    Write(SmallFile(), "small.krv");
    messages.Clear();
    ChooseInNextFileDialog("D:\\SMALL.KRV");
    // No discards the ellipse, so the three objects counted below are those of the file.
    messages.Answer(1, IDNO);
    EXPECT_EQ(OpenDrawingCommand(frame, true), 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(Wnd->objects.count, 3);
    EXPECT_STREQ(App->firstTable->name, "Valves");
    EXPECT_EQ(Title(), "Korva - d:\\small.krv");
    EXPECT_EQ(GetModified(), DOCUMENT_FROM_OLD_FILE);

    // A table name the current drawing has already: refused, nothing changed.
    const std::string read = Snapshot();
    messages.Clear();
    messages.Answer();
    // The drawing already has the table "Valves" from the first read, and table names must be
    // unique. The file is refused as a whole, not merged in part.
    EXPECT_EQ(ReadDrawingFile(frame, PathOf("small.krv").c_str()), 1);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_BAD_NAME});
    EXPECT_EQ(Snapshot(), read);
}

// Shows that the choice between the two readers goes by the file's contents, as both files have
// the same extension. A file written by the program must end in the clean state.
TEST_F(OldFileTest, ADrawingOfTheEngineStillOpensThroughTheEngine) {
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_RECTANGLE;
    const std::string path = PathOf("engine.krv");
    ASSERT_EQ(SaveDrawing(path.c_str()), 6);
    SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    EXPECT_EQ(Open(path), 1);
    EXPECT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(GetModified(), DOCUMENT_CLEAN) << "not read as an older file";
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(OldFileTest, BodiesLongerThanWhatTheyFillAreReadOver) {
    // Each body below carries bytes past the structure it fills; the record after it must still
    // be found. A record whose name is not valid gets a unique one.
    Bytes f;
    // The head claims 1200 bytes, of which the version and colour use 7, and the rest is filled
    // with zeros up to that length.
    f.Byte(OLD_FILE_HEAD).Word(1200).Text(".04").Dword(RGB(1, 1, 1)).Zeros(1200 - 7);
    f.Record(OLD_TAG_PRINTER, Bytes().Padded("A very long printer device name", 40, 'x'));
    Bytes font;
    // 52 bytes of a font record plus the five of "extra".
    font.Byte(2).Byte(0).Zeros(18).Padded("Courier", LF_FACESIZE, '\0').Text("extra");
    f.Record(OLD_TAG_FONT, font);
    f.Append(TableDefinition("Pumps"));
    f.Append(Attribute("Code", 'C', ' ', 2, 0, ""));
    f.Append(TableRecord("9 lives", "ab"));
    Object text = Shape(KIND_TEXT);
    text.area[2] = 2;
    // Three of the six characters in the text record count, so the text read is "abc".
    text.AreaWord(3, 3);
    Object points = Shape(KIND_CURVE);
    // One point is 4 bytes; the record below has 8, and the last 4 are passed over.
    points.AreaWord(7, 1);
    Object link = Shape(KIND_LINK_SYMBOL);
    // A value other than 1, which announces the link record just as well.
    link.AreaDword(15, 7);
    Object formula = Shape(KIND_FORMULA_SYMBOL);
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 5);
    // The 68 bytes of an object and four more. If they were not skipped, they would be taken for
    // the next record's head.
    f.Record(OLD_TAG_OBJECT, Bytes().Append(Shape(KIND_ELLIPSE).Body()).Text("tail"));
    f.Append(ObjectRecord(text)).Record(OLD_TAG_TEXT, Bytes().Text("abcdef"));
    f.Append(ObjectRecord(points)).Record(OLD_TAG_POINTS, Bytes().Word(3).Word(4).Zeros(4));
    f.Append(ObjectRecord(link)).Record(OLD_TAG_LINK, Bytes().Zeros(73).Text("more"));
    Bytes record;
    // Makes 120 bytes in all, 11 more than the full formula record.
    record.Padded("F", 21, '\0').Zeros(109 - 21 + 11);
    record.data[100] = '*';
    f.Append(ObjectRecord(formula)).Record(OLD_TAG_FORMULA, record);
    f.Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(f)), 1);
    EXPECT_EQ(Wnd->pageColor, RGB(1, 1, 1));
    const std::vector<DrawingObject*> o = Chain(Wnd->objects);
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0]->kind, KIND_ELLIPSE);
    EXPECT_EQ(BlockText(o[1]->area.text.text), "abc");
    EXPECT_EQ(BlockPoints(o[2]->area.points.points, 1), (std::vector<POINT>{{3, 4}}));
    EXPECT_EQ(o[4]->kind, KIND_FORMULA_SYMBOL);
    FontEntry entry;
    ASSERT_TRUE(ReadFontEntry(Fonts, o[1]->area.text.fontIndex, entry));
    EXPECT_STREQ(entry.logFont.lfFaceName, "Courier");
    ASSERT_NE(App->firstTable, nullptr);
    ASSERT_NE(App->firstTable->firstRecord, nullptr);
    EXPECT_STRNE(App->firstTable->firstRecord->name, "9 lives");
    // The replacement has to pass the program's own check for names, not just differ from the old
    // one.
    EXPECT_TRUE(ValidateName(HWND{}, App->firstTable->firstRecord->name, false));
}

TEST_F(OldFileTest, AttachedEntriesBecomeTheRecordsSymbolsAndNamesLoseTheirBlanks) {
    Bytes f = FileHead(4);
    f.Append(TableDefinition("Valves"));
    f.Append(Attribute("Size", 'N', 'C', 3, 0, "1"));
    f.Append(TableRecord("V1", "  5"));
    f.Append(TableRecord("V2", "  7"));
    Object symbol = Shape(KIND_RECORD_SYMBOL, 10);
    symbol.AreaWord(4, 1);
    Object formula = Shape(KIND_FORMULA_SYMBOL);
    formula.AreaWord(4, 1);
    Bytes record;
    // The last three words announce a formula text and attached records but no search text.
    record.Padded("My Sum", 21, '\0').Word(2).Word(1).Word(0).Word(1).Zeros(109 - 29);
    record.data[100] = 'L';
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 3);
    // The symbols are made in the order V1, V2 and so become o[0] and o[1]. The attached list
    // below names them the other way round.
    for (const char* name : {"V1", "V2"}) {
        f.Append(ObjectRecord(symbol));
        f.Record(OLD_TAG_RECORD_LINK, Bytes().Padded("Valves", 20, '\0').Padded(name, 20).Byte('C'));
        f.Append(ObjectRecord(Rectangle(0, 0, 3, 3)));
    }
    f.Append(ObjectRecord(formula)).Record(OLD_TAG_FORMULA, record);
    f.Record(OLD_TAG_FORMULA_TEXT, Bytes().Text("SUM(Valves.Size)").Byte(0));
    f.Record(OLD_TAG_ATTACHED, 3);
    // Three entries of two names each: V2, a record that does not exist, and V1.
    f.Padded("Valves", 20).Padded("V2", 20).Padded("Valves", 20).Padded("Nowhere", 20);
    f.Padded("Valves", 20).Padded("V1", 20);
    f.Append(ObjectRecord(Rectangle(0, 0, 2, 2)));
    f.Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(f)), 1);
    const std::vector<DrawingObject*> o = Chain(Wnd->objects);
    ASSERT_EQ(o.size(), 3u);
    // The name in the file has a blank, and the program finds it with an underscore in its place.
    DrawingObject* sum = FindFormulaByName("My_Sum");
    ASSERT_EQ(sum, o[2]);
    {
        FormulaLock kept(sum);
        ASSERT_EQ(kept->attachedCount, 2) << "the entry of no record is left out";
        MemLockGuard lock(kept->attached);
        // The entries are resolved to the symbols themselves, in the order of the list: V2 first,
        // then V1.
        EXPECT_EQ(lock.get<DrawingObject*>()[0], o[1]);
        EXPECT_EQ(lock.get<DrawingObject*>()[1], o[0]);
    }
    RECT area;
    int changed = 0;
    // The attached records hold 7 and 5, so a sum of 12 shows that both entries lead to the right
    // records.
    EXPECT_DOUBLE_EQ(EvaluateFormulaSymbol(sum, area, changed), 12.0);
}

TEST_F(OldFileTest, FormulaRecordsOfEveryLengthAreReadOverToTheNextObject) {
    // Shorter formula records take their scope from the object record; the texts and attached
    // entries that their handles announce follow them and are kept.
    struct Case {
        int length;
        bool formulaText, searchText, attached;
        char scope;  // in the formula record when it is long enough, else in the object
    };
    const Case cases[] = {
        {47, true, false, true, 'L'},    {66, true, true, false, 'L'},
        {100, false, true, false, '*'},  {109, true, true, true, 'L'},
        {109, false, false, false, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Object formula = Shape(KIND_FORMULA_SYMBOL);
        formula.AreaWord(4, 1);
        // The scope is put into the object for all lengths, so a short formula record has
        // somewhere to take it from.
        formula.area[15] = BYTE(c.scope);
        Bytes record;
        record.Padded("F", 21, '\0').Word(1).Word(c.formulaText).Word(c.searchText);
        record.Word(c.attached).Zeros(std::size_t(c.length) - 29);
        // Offset 100 exists from a length of 101 on. The record of 100 bytes ends just before it
        // and depends on the object's scope.
        if (c.length > 100) {
            record.data[100] = BYTE(c.scope);
        }
        Bytes f = FileHead(4);
        f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 2);
        f.Append(ObjectRecord(formula)).Record(OLD_TAG_FORMULA, record);
        // The search text comes before the formula text, the reverse of the order of the words
        // that announce them.
        if (c.searchText) {
            f.Record(OLD_TAG_SEARCH_TEXT, Bytes().Text("Qty > 1").Byte(0));
        }
        if (c.formulaText) {
            f.Record(OLD_TAG_FORMULA_TEXT, Bytes().Text("Qty * 2").Byte(0));
        }
        // With scope L the attached record is there even without entries, and its count is then 0.
        // Two entries of 40 bytes make the 80 zeros.
        if (c.scope == 'L') {
            f.Record(OLD_TAG_ATTACHED, c.attached ? 2 : 0);
            if (c.attached) {
                f.Zeros(80);
            }
        }
        f.Append(ObjectRecord(Rectangle(0, 0, 2, 2)));  // its member
        // A look without a condition text after it, which the reader has to accept and pass over.
        f.Record(OLD_TAG_FORMULA_LOOK, Bytes().Zeros(85));
        // This object is the proof that the lengths were followed: a wrong step before it would
        // refuse the file or give another kind.
        f.Append(ObjectRecord(Shape(KIND_PIE))).Record(OLD_TAG_END, 0);
        ASSERT_EQ(Open(Write(f)), 1);
        ASSERT_EQ(Wnd->objects.count, 2);
        EXPECT_EQ(Wnd->objects.first->area.formula.members.count, 1);
        EXPECT_EQ(Wnd->objects.first->next->kind, KIND_PIE);
        {
            FormulaLock kept(Wnd->objects.first);
            ASSERT_TRUE(kept);
            EXPECT_STREQ(kept->name, "F");
            EXPECT_EQ(kept->scope, BYTE(c.scope));
            // This is the function outside the test's namespace, which gives an empty string for a
            // text that is not there. The helper of the same name above would give its marker.
            EXPECT_EQ(::BlockText(kept->formulaText), c.formulaText ? "Qty * 2" : "");
            EXPECT_EQ(::BlockText(kept->conditionText), c.searchText ? "Qty > 1" : "");
            EXPECT_EQ(kept->attachedCount, 0) << "the entries name no record";
            // A record of 47 bytes gets the value 4 here, and the longer ones keep the 0 that the
            // file holds.
            EXPECT_EQ(kept->slotPosition[2], c.length <= 47 ? 4 : 0);
        }
        ClearModified();
        SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    }
}

TEST_F(OldFileTest, ClosingADrawingWithAPaletteEntryGivesBackItsIconAndTemplate) {
    const auto blocks = win16::testing::LiveGlobalBlocks();
    const Bytes withPalette = FileHead(4).Append(TablePart(4)).Record(OLD_TAG_END, 0);
    ASSERT_EQ(ReadDrawingFile(frame, Write(withPalette).c_str()), 0);
    ASSERT_NE(App->firstTable, nullptr);
    EXPECT_TRUE(App->firstTable->icon);
    EXPECT_NE(App->firstTable->prototype, nullptr);
    // The file has no objects of its own; what is left belongs to the table, and FreeTables has to
    // release the icon, the template and the template's rectangle with it.
    FreeObjectList(Wnd->objects);
    FreeTables();
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
}

TEST_F(OldFileTest, AnOlderDrawingsFacesKeepTheirSizesAndItsTextsArePainted) {
    const auto newFont = [](int index, int keepsSizes, const char* face) {
        Bytes b;
        // The second byte tells whether the face keeps a list of sizes. It is 0 for Arial and 1
        // for the face that the screen lacks.
        b.Byte(index).Byte(keepsSizes).Word(-13).Word(0).Zeros(4).Word(400).Zeros(8);
        return b.Padded(face, LF_FACESIZE, '\0');
    };
    // Texts in a face of the screen and in one it lacks, each with its own size.
    const auto textObject = [](int font, int x, int points, int height, const char* text) {
        // Each text gets a rectangle of 300 by 100, and the x values used below keep them apart,
        // so the black pixels found in one belong to that text.
        Object o = Rectangle(x, 40, x + 300, 140);
        o.kind = KIND_TEXT;
        o.area[2] = BYTE(font);
        // The character width is taken as a third of the height, for example 30 for 90.
        o.AreaWord(3, int(std::strlen(text))).AreaWord(5, height).AreaWord(7, height / 3);
        o.area[18] = BYTE(points);
        return Bytes().Append(ObjectRecord(o)).Record(OLD_TAG_TEXT, Bytes().Text(text));
    };
    Bytes f = FileHead(4);
    f.Record(OLD_TAG_PRINTER, Bytes().Text("Gone Printer"));
    f.Record(OLD_TAG_FONT, newFont(2, 0, "Arial"));
    f.Record(OLD_TAG_FONT, newFont(7, 1, "Lost Sans"));
    f.Record(OLD_TAG_OBJECTS, 0).Record(OLD_TAG_OBJECT_COUNT, 3);
    // Arial appears with one size and the lost face with two, 10 and 14 points, which are the
    // sizes its list must hold.
    f.Append(textObject(2, 100, 24, 90, "Arial"));
    f.Append(textObject(7, 600, 10, 40, "Lost"));
    f.Append(textObject(7, 1100, 14, 60, "Lost"));
    f.Record(OLD_TAG_END, 0);
    ASSERT_EQ(Open(Write(f)), 1);
    std::vector<DrawingObject*> o = Chain(Wnd->objects);
    ASSERT_EQ(o.size(), 3u);
    int arial = -1, lost = -1;
    ASSERT_TRUE(FindFontByFace(Fonts, "Arial", arial));
    ASSERT_TRUE(FindFontByFace(Fonts, "Lost Sans", lost));
    EXPECT_EQ(o[0]->area.text.fontIndex, arial);
    EXPECT_EQ(o[1]->area.text.fontIndex, lost);
    // The face the screen lacks lists the sizes its texts use.
    const HGLOBAL sizes = FontSizeList(Fonts, lost);
    EXPECT_EQ(SizeListCount(sizes), 2);
    // Positions in the size list start at 1, so 10 points is the first and 14 the second.
    EXPECT_EQ(FindFontSize(sizes, 10), 1);
    EXPECT_EQ(FindFontSize(sizes, 14), 2);
    FontSize size;
    ASSERT_TRUE(ReadSizeEntry(sizes, 2, size));
    // The height comes from the 14-point text that uses the face, since the font record itself
    // gave -13.
    EXPECT_EQ(size.height, 60);
    EXPECT_FALSE(FontSizeList(Fonts, arial)) << "a scalable face keeps no sizes";

    // Painted: every text shows within its rectangle.
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    // Invalidating just asks for a repaint; the window is painted when the waiting messages are
    // handled.
    win16::testing::RunUntilIdle();
    for (const DrawingObject* text : o) {
        HDC dc = GetDC(Wnd->canvasWindow);
        // The canvas's mapping has to be set on the context first, or the conversion below would
        // use the default one and give the wrong pixels.
        PrepareCanvasDC(dc);
        POINT p[2] = {{text->rect.left, text->rect.top}, {text->rect.right, text->rect.bottom}};
        LPtoDP(dc, p, 2);
        ReleaseDC(Wnd->canvasWindow, dc);
        int ink = 0;
        for (int y = p[0].y; y < p[1].y; ++y) {
            for (int x = p[0].x; x < p[1].x; ++x) {
                // Adds 1 for a black pixel, so the sum is the number of pixels the text has
                // coloured.
                ink += win16::testing::ClientPixel(Wnd->canvasWindow, x, y) == RGB(0, 0, 0);
            }
        }
        // A small threshold is enough: the test asks whether the text is visible and not how
        // exactly it is drawn.
        EXPECT_GT(ink, 5) << text->rect.left;
    }
    printerChosen = 0;
}



// The display record is read by its declared length: a longer body is skipped past (the
// attribute after it is still read), a shorter one refuses the file.
TEST_F(OldFileTest, TheDisplayRecordIsReadByItsDeclaredLength) {
    struct Case {
        bool older;
        int extra;  // bytes after the layout's, negative for a short body
        bool read;
    };
    // The newer layout has 90 bytes and the older one 100. A length of 90 is read as the newer,
    // and 100 or 112 as the older. 95 bytes fit neither, whether they come from adding 5 or from
    // cutting 5, and 60 are too few for both.
    for (const Case& c : {Case{false, 0, true}, Case{true, 0, true}, Case{true, 12, true},
                          Case{false, 5, false}, Case{true, -5, false}, Case{false, -30, false}}) {
        SCOPED_TRACE(std::to_string(c.extra) + (c.older ? " older" : ""));
        Bytes body = DisplayBody(c.older, RGB(7, 8, 9));
        if (c.extra > 0) {
            body.Zeros(std::size_t(c.extra));
        } else {
            // Also runs for an extra of 0, where the size stays as it is.
            body.data.resize(body.data.size() - std::size_t(-c.extra));
        }
        Bytes f = FileHead(4);
        f.Append(TableDefinition("Pumps"));
        f.Record(OLD_TAG_DISPLAY, body);
        f.Append(Attribute("Code", 'C', 'T', 4, 0, ""));
        f.Record(OLD_TAG_END, 0);
        messages.Clear();
        if (!c.read) {
            // An answer is queued just for the refused files, as a file that is read shows no box.
            messages.Answer();
        }
        EXPECT_EQ(ReadDrawingFile(frame, Write(f).c_str()), c.read ? 0 : 1);
        EXPECT_EQ(messages.Shown().size(), c.read ? 0u : 1u);
        if (c.read) {
            ASSERT_NE(App->firstTable, nullptr);
            // The attribute would be lost or misread if the reader had stepped over the wrong
            // number of bytes.
            EXPECT_EQ(App->firstTable->attributeCount, 1) << "the attribute after it was read";
            AttributeDisplayRecord display;
            ASSERT_TRUE(LoadDisplayRecord(App->firstTable->displayRecord, display));
            EXPECT_EQ(display.slots[0].textColor, RGB(7, 8, 9));
        }
        ClearModified();
        SendMessage(frame, WM_COMMAND, IDM_NEW, 0);
    }
}

}  // namespace
}  // namespace app_test
