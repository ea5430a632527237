// The reader of older drawing files: the tagged format of versions ".01" to ".04" that holds
// the page colour, the table definitions with their attributes, display records, palette
// entries and records, the font list and printer, and the drawing's objects with their texts,
// points, bitmaps and members.
//
// A file is read whole into a drawing of its own (its own engine document, table chain and
// object list), checking every count and length against what is left; only a file read to its
// end record is put into the current drawing, so a malformed or truncated file is refused with
// its numbered message and leaves the current drawing as it was.
//
// What the file holds for parts of the program that do not exist yet is read over by its
// lengths and not kept: Based On conditions (records 50-53), DDE conversations and link items
// (36, 37), the link records of link symbols (54, 55) and the formula records of formula
// symbols (27, 29, 30, 45). Their symbols keep their graphics.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

inline constexpr BYTE OLD_FILE_HEAD = 10;
// "Incorrect File Version or File is Corrupt."
inline constexpr int MSG_BAD_FILE_VERSION = 22;
inline constexpr DWORD OLD_FILE_HEADER_BLOCK = 1001;

// Record tags of the older drawing file.
enum OldFileTag : BYTE {
    OLD_TAG_TABLE = 11,
    OLD_TAG_DISPLAY = 12,
    OLD_TAG_ATTRIBUTE = 13,
    OLD_TAG_UNUSED = 14,
    OLD_TAG_PALETTE = 15,
    OLD_TAG_RECORD = 17,
    OLD_TAG_OBJECTS = 21,
    OLD_TAG_OBJECT_COUNT = 22,
    OLD_TAG_OBJECT = 23,
    OLD_TAG_RECORD_LINK = 25,
    OLD_TAG_FORMULA = 27,
    OLD_TAG_FORMULA_TEXT = 29,
    OLD_TAG_SEARCH_TEXT = 30,
    OLD_TAG_POINTS = 31,
    OLD_TAG_TEXT = 33,
    OLD_TAG_BITMAP = 35,
    OLD_TAG_DDE = 36,
    OLD_TAG_DDE_ITEMS = 37,
    OLD_TAG_FONT = 38,
    OLD_TAG_PRINTER = 39,
    OLD_TAG_ATTACHED = 45,
    OLD_TAG_TABLE_LOOK = 50,
    OLD_TAG_TABLE_CONDITION = 51,
    OLD_TAG_FORMULA_LOOK = 52,
    OLD_TAG_FORMULA_CONDITION = 53,
    OLD_TAG_LINK = 54,
    OLD_TAG_LINK_TEXT = 55,
    OLD_TAG_END = 60,
};

// Message contexts of the reader's failures (message 1).
inline constexpr int CONTEXT_OLD_PALETTE = 306;
inline constexpr int CONTEXT_OLD_OBJECTS = 310;
inline constexpr int CONTEXT_OLD_OPEN = 311;

// The caption and text of the notice shown when bitmaps of versions 1 to 3 were made for a
// screen of another format and are left out.
inline constexpr char BITMAP_CONVERSION_CAPTION[] = "Bitmap Format Conversion";
inline constexpr char BITMAP_CONVERSION_TEXT[] =
    "Wrong Bitmap format. If you want to read it right\nInstall Windows VGA driver and then read "
    "the file\nAfter Reading you can switch back to this driver\nSkippping the Bitmap symbol "
    "Now...";

// Bounds on what a file may ask for.
inline constexpr int OLD_FILE_MAX_DEPTH = 32;  // nesting of groups, paths and symbols
inline constexpr DWORD OLD_FILE_MAX_SIZE = 64u << 20;

// The whole of a DOS file; false when it cannot be read or is larger than `maxSize` bytes.
bool ReadWholeFile(const char* fileName, std::vector<BYTE>& bytes,
                   DWORD maxSize = OLD_FILE_MAX_SIZE);

// A font record of a file with a printer record: the index its objects carry and the font.
struct OldFileFont {
    BYTE index = 0;
    BYTE keepsSizes = 0;
    LOGFONT logFont;
};

// The screen's bitmap format, which bitmaps of versions 1 to 3 must match to be taken.
struct ScreenFormat {
    WORD planes = 1;
    WORD bitsPixel = 24;
};

// What the reader needs of the program: the window that owns the table layer's messages, the
// font table that older font records map onto, and the screen's bitmap format.
struct OldFileSettings {
    HWND window{};
    const FontTable* fonts = nullptr;
    ScreenFormat screen;
};

// Why a read failed: the numbered message (and context) to show.
struct OldFileFault {
    int message = 0;
    int context = 0;
};

// A drawing read from an older file, held apart from the current drawing until it is put in.
// Destroying it frees everything it still holds.
class OlderDrawing {
  public:
    // `window` owns the messages of the table layer while the drawing is read.
    explicit OlderDrawing(HWND window = HWND{});
    ~OlderDrawing();
    OlderDrawing(const OlderDrawing&) = delete;
    OlderDrawing& operator=(const OlderDrawing&) = delete;

    KceDocument* Document() const { return document_.get(); }

    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList objects;
    int version = 0;  // 1 to 4
    COLORREF pageColor = RGB(255, 255, 255);
    bool printerSeen = false;  // a record 39 was read: the font records are the newer ones
    std::string printerDevice;
    std::vector<OldFileFont> fileFonts;
    int skippedBitmaps = 0;  // bitmaps of another screen format, left out
    // The DDE conversations of records 36 (application, topic) in file order: the link items
    // put on records (record 37) name them by that order until the drawing is put in.
    std::vector<std::pair<std::string, std::string>> ddeLinks;

  private:
    DimensionRecord dimensions_;
    RulerGridSettings rulers_;
    ViewHistory views_;
    WORD viewIndex_ = 0;
    FontTable fonts_;
    WindowHolder canvas_;
    std::unique_ptr<KceDocument> document_;
};

// Reads a whole file image. True when it was read to its end record; otherwise `fault` tells
// the message to show and `drawing` holds what was read (to be thrown away). Shows no message
// itself, except those of the table layer (a bad or duplicate name, a bad attribute). The
// document state is 6 while it reads and as it was afterwards.
bool ParseOlderDrawing(std::span<const BYTE> bytes, const OldFileSettings& settings,
                       OlderDrawing& drawing, OldFileFault& fault);

// Reads the named file aside, with the current font table and screen. Null after a failure,
// whose message has been shown (1 with context 311 when the file cannot be read). The document
// state is 6 while it reads and as it was afterwards.
std::unique_ptr<OlderDrawing> ReadOlderDrawingFile(HWND window, const char* fileName);

// Puts a drawing read aside into the current one, between the engine's BeginLoad and EndLoad:
// its tables join the table chain (the first table becomes the current one), its objects the
// drawing, its page colour the page's; records with invalid names get unique ones; after a
// printer record the font table is built again from the screen's fonts and the file's font
// indexes mapped onto it. The name becomes the current file name, the state 5 and the selection
// empty. 0; or 1 (message 15, nothing changed) when one of its tables bears a name the current
// document holds already.
int InstallOlderDrawing(HWND window, OlderDrawing& drawing, const char* fileName);

// Reads the named older drawing file into the current drawing: 0 read, 1 failed (the message
// has been shown; the current drawing is as it was).
int ReadDrawingFile(HWND window, const char* fileName);
