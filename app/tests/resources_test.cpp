// Korva's compiled resources read back through the kernel's resource calls and decoders: the
// frame's menu and accelerators, the icon and cursors, the dialogs and the string lists.
#include <win16/kernel_modules.h>
#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "resources/korva_ids.h"

// The fixture attaches this table so that the resource calls can find its entries. The check that
// every dialog is listed walks the entries directly, because the lookup calls need a name to start
// from.
extern const win16::ResourceTable korva_resources;

namespace {

// The dialog results of the OK and Cancel buttons.
constexpr int kIdOk = 1;
// These two do not cover every dialog: some give their buttons ids of their own, such as
// IDC_OK_1003 or IDC_FORMULA_CANCEL, and the expected lists below use those ids where they apply.
constexpr int kIdCancel = 2;

// Attaches the compiled resources to the program instance before each test and detaches them
// afterwards. The helpers go from a resource name to raw bytes and from there to a decoded
// structure, so a test body deals only with menus, dialogs and lists.
class KorvaResources : public ::testing::Test {
  protected:
    void SetUp() override {
        instance_ = win16::ProgramInstance();
        // A failed assertion here keeps the test body from running, so no test goes on to look up
        // resources that were not attached.
        ASSERT_TRUE(AttachResources(instance_, korva_resources));
    }
    // Undoes SetUp, so that the next test can attach the same table to the same instance again.
    void TearDown() override { DetachResources(instance_); }

    // Returns a copy of the resource's bytes, because the lock ends with the local object when the
    // function returns. The check is an EXPECT since the ASSERT macros need a function that
    // returns void; a missing resource is therefore recorded and execution goes on to the return.
    std::vector<BYTE> Bytes(LPCSTR name, LPCSTR type) const {
        win16::LockedResource resource(instance_, name, type);
        EXPECT_TRUE(resource) << "no resource " << name;
        return {resource.bytes().begin(), resource.bytes().end()};
    }

    // Fetches and decodes in one step. When decoding fails, the failure is recorded with the
    // menu's name and the caller still gets whatever the vector holds, so callers that dereference
    // a found item depend on the decoding having worked.
    std::vector<win16::MenuTemplateItem> Menu(LPCSTR name) const {
        std::vector<win16::MenuTemplateItem> items;
        EXPECT_TRUE(win16::DecodeMenuTemplate(Bytes(name, RT_MENU), items)) << name;
        return items;
    }

    // Works like Menu for dialog templates: a failure is recorded under the dialog's name and the
    // structure is returned as the decoder left it, so a loop over many dialogs carries on with
    // the next one.
    win16::DialogTemplate Dialog(LPCSTR name) const {
        win16::DialogTemplate dialog;
        EXPECT_TRUE(win16::DecodeDialogTemplate(Bytes(name, RT_DIALOG), dialog)) << name;
        return dialog;
    }

    // The lists are stored under a resource type with a name of its own, "LISTBOX", where menus
    // and dialogs use the predefined RT_ types. The entries keep their order, which the list tests
    // rely on.
    std::vector<std::string> StringList(LPCSTR name) const {
        std::vector<std::string> entries;
        EXPECT_TRUE(win16::DecodeStringList(Bytes(name, "LISTBOX"), entries)) << name;
        return entries;
    }

    // Set in SetUp and used for every lookup, for the detach in TearDown and as the owner of the
    // dialogs created in the label test.
    HINSTANCE instance_{};
};

// The text is compared whole, so it includes the ampersand before the mnemonic and, where there is
// a shortcut, the \b character that separates the label from it, as in "&Open...\bCtrl+O".
struct CommandItem {
    WORD id;
    const char* text;
};

// One popup of the menu bar by its title. The title is compared with its mnemonic too, so "D&ata"
// and "&Data" would count as different popups.
struct PopupCommands {
    const char* popup;
    std::vector<CommandItem> items;  // in menu order, separators left out
};

// Every command of the frame's menu with its text, popup by popup, as the dispatcher, the menu
// updates and context help expect them.
const std::vector<PopupCommands>& FrameCommands() {
    // Built on the first call and then shared by reference. Order is part of the expectation: the
    // menu test walks this list and the decoded menu in step, so a command added to the menu must
    // be added here at the same place, under the right popup.
    static const std::vector<PopupCommands> popups = {
        {"&File",
         {{IDM_NEW, "&New"},
          {IDM_OPEN, "&Open...\bCtrl+O"},
          {IDM_IMPORT, "&Import..."},
          {IDM_SAVE, "&Save"},
          {IDM_SAVE_AS, "Save &As..."},
          {IDM_EXPORT, "&Export..."},
          {IDM_DELETE, "&Delete..."},
          {IDM_PAGE_SETUP, "Page Se&tup..."},
          {IDM_PRINT, "&Print"},
          {IDM_PRINTER_SETUP, "P&rinter Setup..."},
          {IDM_NEW_WINDOW, "New &Window"},
          {IDM_BROWSE_PALETTE, "&Browse Palette..."},
          {IDM_EXIT, "E&xit"}}},
        {"&Edit",
         {{IDM_UNDO, "&Undo\bAlt+BkSp"},
          {IDM_CUT, "Cu&t\bShift+Del"},
          {IDM_COPY, "&Copy\bCtrl+Ins"},
          {IDM_PASTE, "&Paste\bShift+Ins"},
          {IDM_CLEAR, "Clea&r\bDel"},
          {IDM_CLIP_FORMAT, "Clip &Format..."},
          {IDM_PASTE_LINK, "Paste &Link..."},
          {IDM_BLOCK_SELECT, "&Block Select"},
          {IDM_SELECT, "&Select..."},
          {IDM_SELECT_NEXT, "Select &Next"},
          {IDM_SELECT_ALL, "Select &All"},
          {IDM_MODIFY_SYMBOL_ID, "&Modify Symbol ID..."}}},
        {"&Draw",
         {{IDM_SELECTOR, "Selec&tor"},
          {IDM_ARC, "&Arc"},
          {IDM_CIRCLE, "&Circle"},
          {IDM_CURVE, "&Cur&ve"},
          {IDM_ELLIPTICAL_ARC, "&Elliptical Arc"},
          {IDM_ELLIPSE, "Ellip&se"},
          {IDM_FREEHAND, "&Freehand"},
          {IDM_HORZ_VERT_LINE, "&Horz/Vert Line"},
          {IDM_LINE, "&Line"},
          {IDM_PARABOLA, "&Parabola"},
          {IDM_PIE, "P&ie"},
          {IDM_POLYLINE, "Pol&yline"},
          {IDM_ROUNDED_RECTANGLE, "R&ounded Rectangle"},
          {IDM_RECTANGLE, "&Rectangle"},
          {IDM_SQUARE, "S&quare"},
          {IDM_TEXT, "Te&xt"},
          {IDM_TEXT_BLOCKS, "Text &Blocks"}}},
        {"&View",
         {{IDM_VIEW_ACTUAL, "&Actual"},
          {IDM_VIEW_ALL, "A&ll"},
          {IDM_VIEW_PAGE, "Pag&e"},
          {IDM_VIEW_USED, "&Used"},
          {IDM_VIEW_PREV, "&Prev"},
          {IDM_ZOOM, "Z&oom..."},
          {IDM_ZOOM_AREA, "&Zoom Area"},
          {IDM_DIMENSIONS, "&Dimensions..."},
          {IDM_GRID_RULERS, "&Grid/Rulers..."},
          {IDM_STATUS, "&Status..."},
          {IDM_REDRAW, "&Redraw"}}},
        {"&Graphics",
         {{IDM_PEN, "&Pen..."},
          {IDM_GRAPHICS_TEXT, "&Text..."},
          {IDM_COLOR, "&Color..."},
          {IDM_ROTATE, "&Rotate\bF7"},
          {IDM_FLIP_HORIZ, "Flip &Horiz\bCtrl+F7"},
          {IDM_FLIP_VERT, "Flip &Vert\bShift+F7"},
          {IDM_ARRAY, "&Array..."},
          {IDM_GROUP, "&Group"},
          {IDM_UNGROUP, "&UnGroup"},
          {IDM_CONNECT_CLOSED, "Connect C&losed"},
          {IDM_CONNECT_OPEN, "Connect &Open"},
          {IDM_MOVE_TO_FRONT, "Move to &Front"},
          {IDM_MOVE_TO_BACK, "Move to &Back"}}},
        {"D&ata",
         {{IDM_DEFINE_TABLE, "Define &Table..."},
          {IDM_BASED_ON, "&Based On..."},
          {IDM_MODIFY_DATA, "Modify &Data..."},
          {IDM_SORT_TABLE, "&Sort Table..."},
          {IDM_REPLACE_ICON, "Replace &Icon..."},
          {IDM_MODIFY_OBJECT, "&Modify Object..."},
          {IDM_REPORTS, "&Reports..."},
          {IDM_RENAME_TABLE, "Re&name Table..."},
          {IDM_DEFINE_LINK, "Define &Link..."},
          {IDM_EXECUTE_LINK, "&Execute Link"},
          {IDM_GO_BACK, "&Go Back"},
          {IDM_GO_BACK_LEVELS, "Go Back..."},
          {IDM_LINK_MODE_EDIT, "Edit"},
          {IDM_LINK_MODE_EXECUTE, "Execute"}}},
        {"F&ormula",
         {{IDM_DEFINE_FORMULA, "Define &Formula...\bCtrl+F4"},
          {IDM_RECALCULATE, "Re&calculate\bF4"},
          {IDM_ATTACH_OBJECTS, "Attach &Objects..."},
          {IDM_SHOW_ATTACHED_OBJ, "Show Attache&d Obj"},
          {IDM_ATTACH_AREA, "&Attach Area"},
          {IDM_SHOW_AREA, "S&how Area always"}}},
        {"O&ptions",
         {{IDM_SHOW_RULERS, "Show &Rulers\bCtrl+F3"},
          {IDM_SHOW_CROSSHAIRS, "Show &Crosshairs"},
          {IDM_SHOW_TOOLS, "Show &Tools"},
          {IDM_SNAP, "&Snap On"},
          {IDM_PREFERENCES, "Pre&ferences..."},
          {IDM_SHOW_GRID, "Show &Grid"},
          {IDM_SET_BASED_ON, "Set &Based On"},
          {IDM_SHOW_PAGES, "Show &Pages"},
          {IDM_SHOW_OBJECT_PALETTE, "Show &ObjectPalette"},
          {IDM_SAVE_SETTINGS, "Sa&ve Settings..."}}},
        {"&Help",
         {{IDM_HELP_INDEX, "&Index\bF1"},
          {IDM_HELP_KEYBOARD, "&Keyboard"},
          {IDM_HELP_COMMANDS, "&Commands"},
          {IDM_HELP_PROCEDURES, "&Procedures"},
          {IDM_HELP_USING, "&Using Help"},
          {IDM_ABOUT, "&About Korva..."}}},
    };
    return popups;
}

// The command items of a menu, depth first, with the popup each lies in.
struct FoundItem {
    // The title of the innermost popup around the item, which is empty for a command that lies
    // directly on the bar.
    std::string popup;
    // The item's flags as stored in the template, so they give its state at start-up: zero means
    // enabled and unchecked.
    WORD options;
    std::string text;
};

// Flattens the menu tree in reading order. Separators are dropped, and a popup contributes its
// contents but no entry of its own, so the result holds commands only. The output vector is passed
// down through the recursion and appended to, never cleared.
void CollectCommands(const std::vector<win16::MenuTemplateItem>& items, const std::string& popup,
                     std::vector<std::pair<WORD, FoundItem>>& found) {
    for (const win16::MenuTemplateItem& item : items) {
        if (item.IsPopup()) {
            // The nested call gets this popup's own title and not the path to it. Items of a popup
            // inside Data are therefore recorded under the inner title.
            CollectCommands(item.items, item.text, found);
        } else if (!item.IsSeparator()) {
            found.emplace_back(item.id, FoundItem{popup, item.options, item.text});
        }
    }
}

// Keeps menu order and keeps duplicates, which the order and uniqueness checks need. The empty
// starting title stands for the bar itself.
std::vector<std::pair<WORD, FoundItem>> CommandList(
    const std::vector<win16::MenuTemplateItem>& items) {
    std::vector<std::pair<WORD, FoundItem>> found;
    CollectCommands(items, "", found);
    return found;
}

// The same commands keyed by id, for tests that look items up and do not care about order. A
// multimap is used so that a command listed twice still shows up as a count of 2, where a map
// would silently drop the second.
std::multimap<WORD, FoundItem> Commands(const std::vector<win16::MenuTemplateItem>& items) {
    std::vector<std::pair<WORD, FoundItem>> list = CommandList(items);
    return {list.begin(), list.end()};
}

// Checks the bar's titles first, then each command in sequence, then that no id repeats. Together
// the steps catch a missing, extra, moved, renamed or duplicated command.
TEST_F(KorvaResources, FrameMenuHoldsEveryCommandOnceInItsPopupWithItsText) {
    std::vector<win16::MenuTemplateItem> bar = Menu("korva");  // names match without case
    std::vector<std::string> titles;
    for (const win16::MenuTemplateItem& item : bar) {
        EXPECT_TRUE(item.IsPopup()) << item.text;
        titles.push_back(item.text);
    }
    std::vector<std::string> expected_titles;
    for (const PopupCommands& popup : FrameCommands()) {
        expected_titles.push_back(popup.popup);
    }
    // Comparing whole vectors checks the number and order of the popups as well as their titles.
    EXPECT_EQ(titles, expected_titles);

    // The Link Mode popup sits inside Data; its two items are listed with Data here.
    std::vector<std::pair<WORD, FoundItem>> found = CommandList(bar);
    // One index runs through the flattened menu across all popups and is not reset between them,
    // so a single missing command shifts every later comparison. The first reported mismatch is
    // the one to look at.
    std::size_t next = 0;
    for (const PopupCommands& popup : FrameCommands()) {
        for (const CommandItem& expected : popup.items) {
            // Stops the test before the index passes the end, which happens when the menu holds
            // fewer commands than the list.
            ASSERT_LT(next, found.size());
            const auto& [id, item] = found[next++];
            EXPECT_EQ(id, expected.id) << "in " << popup.popup;
            EXPECT_EQ(item.text, expected.text) << "command " << expected.id;
            bool link_mode = id == IDM_LINK_MODE_EDIT || id == IDM_LINK_MODE_EXECUTE;
            // The two Link Mode items are the one place where the recorded title differs from the
            // group they are listed in, because the collector names the innermost popup.
            EXPECT_EQ(item.popup, link_mode ? "Link M&ode" : popup.popup) << "command " << id;
        }
    }
    // The loop above ends when the expected list runs out, so extra commands at the end of the
    // menu would go unnoticed without this comparison.
    EXPECT_EQ(next, found.size()) << "the menu holds commands not listed here";
    std::set<WORD> ids;
    for (const auto& entry : found) {
        ids.insert(entry.first);
    }
    // A set keeps one copy of each id. If 10 commands held one repeated id, the set would have 9
    // entries and the sizes would differ.
    EXPECT_EQ(ids.size(), found.size()) << "a command is on the menu twice";
}

// Pins the flags stored in the resource, which is what the user sees until the program updates the
// menu for the first time.
TEST_F(KorvaResources, FrameMenuStartStates) {
    std::multimap<WORD, FoundItem> found = Commands(Menu("KORVA"));
    using Item = win16::MenuTemplateItem;
    // The Selector is the tool at start-up, and Link Mode starts on Execute.
    EXPECT_EQ(found.find(IDM_SELECTOR)->second.options, Item::kChecked);
    // The flags are compared for equality and not tested for a single bit, so an item that was
    // checked and also grayed would fail.
    EXPECT_EQ(found.find(IDM_LINK_MODE_EXECUTE)->second.options, Item::kChecked);
    EXPECT_EQ(found.find(IDM_LINK_MODE_EDIT)->second.options, 0);
    // Covers the remaining commands in one sweep, so a new menu item with a start state of its own
    // has to be added to the exceptions here.
    for (const auto& [id, item] : found) {
        if (id != IDM_SELECTOR && id != IDM_LINK_MODE_EXECUTE) {
            EXPECT_EQ(item.options, 0) << "command " << id << " starts enabled and unchecked";
        }
    }
}

// The items whose first word the program overwrites in place: the word must be there, so that
// the rest of the text (mnemonic and accelerator) survives the swap.
TEST_F(KorvaResources, SwappedPrefixesStartTheirItems) {
    std::multimap<WORD, FoundItem> found = Commands(Menu("KORVA"));
    // Modify Object carries its mnemonic inside the swapped word, so its prefix includes the
    // ampersand. The other entries have theirs further on, as in "Define &Table...", and start
    // with the bare word.
    const std::pair<WORD, const char*> prefixed[] = {
        {IDM_SHOW_RULERS, "Show"},    {IDM_SHOW_TOOLS, "Show"},
        {IDM_SHOW_GRID, "Show"},      {IDM_SHOW_OBJECT_PALETTE, "Show"},
        {IDM_DEFINE_TABLE, "Define"}, {IDM_DEFINE_FORMULA, "Define"},
        {IDM_DEFINE_LINK, "Define"},  {IDM_MODIFY_OBJECT, "&Modify"},
    };
    for (const auto& [id, word] : prefixed) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test: "Show &Grid" with "Show" gives 0, while "&Show Grid" would give npos and
        // fail.
        EXPECT_EQ(found.find(id)->second.text.rfind(word, 0), 0u) << "command " << id;
    }
}

// Compares the whole table as a set of flags, key and command. Order in the resource does not
// matter, but a missing entry, an extra one or a changed modifier does.
TEST_F(KorvaResources, AcceleratorsReachTheirCommands) {
    using Entry = win16::AcceleratorEntry;
    constexpr BYTE kVirt = Entry::kVirtKey;
    constexpr WORD kBack = 0x08, kInsert = 0x2D, kDelete = 0x2E;
    // Function keys have consecutive virtual-key codes starting with F1 at 0x70, so F3 is 0x70 + 2
    // = 0x72, F4 is 0x73 and F7 is 0x76.
    constexpr WORD kF3 = 0x72, kF4 = 0x73, kF7 = 0x76;
    // Each entry is marked as a virtual key. For a letter the virtual-key code equals its
    // uppercase character, which is why 'O' can stand here as it is. The modifiers have to agree
    // with the shortcut texts on the menu, for example Ctrl+O for Open.
    const std::set<std::tuple<BYTE, WORD, WORD>> expected = {
        {kVirt | Entry::kControl, 'O', IDM_OPEN},
        {kVirt | Entry::kAlt, kBack, IDM_UNDO},
        {kVirt | Entry::kShift, kDelete, IDM_CUT},
        {kVirt | Entry::kControl, kInsert, IDM_COPY},
        {kVirt | Entry::kShift, kInsert, IDM_PASTE},
        {kVirt, kDelete, IDM_CLEAR},
        {kVirt, kF7, IDM_ROTATE},
        {kVirt | Entry::kControl, kF7, IDM_FLIP_HORIZ},
        {kVirt | Entry::kShift, kF7, IDM_FLIP_VERT},
        {kVirt, kF4, IDM_RECALCULATE},
        {kVirt | Entry::kControl, kF4, IDM_DEFINE_FORMULA},
        {kVirt | Entry::kControl, kF3, IDM_SHOW_RULERS},
    };
    std::vector<Entry> entries;
    ASSERT_TRUE(win16::DecodeAcceleratorTable(Bytes("KorvaAccel", RT_ACCELERATOR), entries));
    std::set<std::tuple<BYTE, WORD, WORD>> actual;
    for (const Entry& e : entries) {
        // The flags go in unmasked, so any additional flag bit in the resource makes the entry
        // differ from the expected one.
        actual.emplace(e.flags, e.key, e.id);
    }
    // The set would hide an exact repetition, so its size is compared with the number of decoded
    // entries before the contents are compared.
    EXPECT_EQ(actual.size(), entries.size()) << "an accelerator is listed twice";
    EXPECT_EQ(actual, expected);

    // Every accelerator's command is on the menu.
    std::multimap<WORD, FoundItem> found = Commands(Menu("KORVA"));
    for (const Entry& e : entries) {
        // A count of 0 would be a shortcut for a command the user cannot find on the menu, and 2 a
        // command listed twice.
        EXPECT_EQ(found.count(e.id), 1u) << "accelerator for command " << e.id;
    }
}

// Follows each image the way the system stores it: a group directory found by name, which then
// gives the ordinal of the actual image. Size and depth are checked in both places, since the two
// records are stored separately and could disagree.
TEST_F(KorvaResources, IconAndCursorsAreWindows3Images) {
    // The type is 1 for an icon and 2 for a cursor. It is checked against the directory and also
    // decides how the image is decoded and whether the hotspot is compared. For the icon the
    // hotspot value is a placeholder.
    struct Case {
        const char* name;
        LPCSTR group_type;
        LPCSTR image_type;
        WORD type;
        WORD bits;
        POINT hotspot;
    };
    const Case cases[] = {
        {"KorvaIcon", RT_GROUP_ICON, RT_ICON, 1, 4, {0, 0}},
        {"ZoomCur", RT_GROUP_CURSOR, RT_CURSOR, 2, 1, {8, 7}},
        {"HelpCursor", RT_GROUP_CURSOR, RT_CURSOR, 2, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win16::IconDirectory directory;
        ASSERT_TRUE(win16::DecodeIconDirectory(Bytes(c.name, c.group_type), directory));
        EXPECT_EQ(directory.type, c.type);
        // The next line takes the first entry without a check of its own, so the count is asserted
        // and not just expected.
        ASSERT_EQ(directory.entries.size(), 1u);
        const win16::IconDirectoryEntry& entry = directory.entries[0];
        EXPECT_EQ(entry.width, 32);
        EXPECT_EQ(entry.height, 32);
        EXPECT_EQ(entry.bit_count, c.bits);

        // The image has a number and no name of its own, so the ordinal from the directory is
        // turned into a resource name for the lookup.
        std::vector<BYTE> bytes = Bytes(MAKEINTRESOURCE(entry.ordinal), c.image_type);
        win16::IconImage image;
        // The decoder has to be told when the image is a cursor, because cursor data begins with
        // the hotspot ahead of the bitmap header and icon data does not.
        ASSERT_TRUE(win16::DecodeIconImage(bytes, c.type == 2, image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        EXPECT_EQ(image.bit_count, c.bits);
        // The table has 2 to the power of the bit count colours at four bytes each: 4 << 1 = 8
        // bytes for the monochrome cursors and 4 << 4 = 64 bytes for the 16-colour icon.
        EXPECT_EQ(image.color_table.size(), 4u << c.bits);
        if (c.type == 2) {
            EXPECT_EQ(image.hotspot.x, c.hotspot.x);
            EXPECT_EQ(image.hotspot.y, c.hotspot.y);
        }
        // Something is drawn, and something is left transparent around it.
        bool opaque = false, transparent = false;
        // In the AND mask a 1 bit lets the screen show through and a 0 bit belongs to the image. A
        // byte other than 0xFF therefore has an opaque pixel and one other than 0x00 a transparent
        // pixel; 0xF0 has both. At 32 pixels a row fills four whole bytes, so no padding bits can
        // disturb the result.
        for (BYTE b : image.and_bits) {
            opaque |= b != 0xFF;
            transparent |= b != 0x00;
        }
        EXPECT_TRUE(opaque);
        EXPECT_TRUE(transparent);
    }
}

// What a dialog has to contain for one control. An entry with the id -1 is found by its text, so
// it must give one; the null text is for controls that have an id to be found by.
struct ExpectedControl {
    int id;  // -1 for a static text no procedure addresses
    const char* class_name;
    const char* text;  // null: any text
};

// The name is the resource name used for loading and, in other tests, the key for exceptions. The
// control list has to be complete, since a control with an id that is not listed counts as an
// error.
struct ExpectedDialog {
    const char* name;
    const char* caption;
    std::vector<ExpectedControl> controls;
};

// The assembly kit shared by the formula dialogs and the Based On dialog.
std::vector<ExpectedControl> WithKit(std::vector<ExpectedControl> controls) {
    // The texts are those in the resource before the ampersands are interpreted, so the
    // concatenation button is listed with two. The list is the same for each dialog with the kit,
    // so a change to the kit has to be made in all of their templates.
    const std::vector<ExpectedControl> kit = {
        {IDC_KIT_GROUP, "Button", "&Assembly Kit"},
        {-1, "Static", "Fu&nctions:"},
        {IDC_KIT_FUNCTIONS, "ListBox", nullptr},
        {-1, "Static", "Use &Table:"},
        {IDC_KIT_TABLES, "ComboBox", nullptr},
        {-1, "Static", "Attri&butes:"},
        {IDC_KIT_ATTRIBUTES, "ListBox", nullptr},
        {-1, "Static", "Use &Formula:"},
        {IDC_KIT_FORMULAS, "ComboBox", nullptr},
        {IDC_KIT_PROVIDE_PARAMS, "Button", "&Provide Params."},
        {IDC_KIT_OPERATORS, "Button", "&Operator / Functions"},
        {IDC_KIT_PLUS, "Button", "+"},
        {IDC_KIT_MINUS, "Button", "-"},
        {IDC_KIT_TIMES, "Button", "*"},
        {IDC_KIT_DIVIDE, "Button", "/"},
        {IDC_KIT_POWER, "Button", "^"},
        {IDC_KIT_CONCAT, "Button", "&&"},  // shows "&"
        {IDC_KIT_AND, "Button", "AND"},
        {IDC_KIT_OR, "Button", "OR"},
        {IDC_KIT_NOT, "Button", "NOT"},
        {IDC_KIT_PARENS, "Button", "( )"},
        {IDC_KIT_EQ, "Button", "="},
        {IDC_KIT_NE, "Button", "<>"},
        {IDC_KIT_GT, "Button", ">"},
        {IDC_KIT_LT, "Button", "<"},
        {IDC_KIT_GE, "Button", ">="},
        {IDC_KIT_LE, "Button", "<="},
        {IDC_KIT_SUM, "Button", "SUM"},
        {IDC_KIT_AVG, "Button", "AVG"},
        {IDC_KIT_COUNT, "Button", "CNT"},
    };
    // The parameter is the function's own copy, so the kit can be appended to it directly. Its
    // place at the end has no effect, because the controls are looked up by id or text and not by
    // position.
    controls.insert(controls.end(), kit.begin(), kit.end());
    return controls;
}

// The dialogs with the controls their procedures address.
const std::vector<ExpectedDialog>& Dialogs() {
    // Built once and walked by most of the dialog tests below, so one entry here brings a dialog
    // under the checks for content, overlap, automatic buttons and label width. An entry without a
    // text leaves the wording free, as for edit fields and lists that the program fills. Captions
    // and texts count to the last blank, as in "&Fixed " or "Korva - Formula  ".
    static const std::vector<ExpectedDialog> dialogs = {
        {"ABOUTBOX",
         "About Korva",
         {{IDC_ABOUT_ICON, "Static", "KorvaIcon"}, {kIdOk, "Button", "OK"}}},
        {"ZOOMFIX",
         "Korva - Zoom Size",
         {{IDC_ZOOM_1_8X, "Button", "1/8 x"},
          {IDC_ZOOM_1_4X, "Button", "1/4 x"},
          {IDC_ZOOM_1_2X, "Button", "1/2 x"},
          {IDC_ZOOM_2X, "Button", "2 x"},
          {IDC_ZOOM_4X, "Button", "4 x"},
          {IDC_ZOOM_8X, "Button", "8 x"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"ViewRuler",
         "Korva - Grid / Rulers",
         {{IDC_RULER_ACROSS, "Edit", nullptr},
          {IDC_RULER_ACROSS_SPIN, "ScrollBar", nullptr},
          {IDC_RULER_DOWN, "Edit", nullptr},
          {IDC_RULER_DOWN_SPIN, "ScrollBar", nullptr},
          {IDC_GRID_ACROSS, "Edit", nullptr},
          {IDC_GRID_ACROSS_SPIN, "ScrollBar", nullptr},
          {IDC_GRID_DOWN, "Edit", nullptr},
          {IDC_GRID_DOWN_SPIN, "ScrollBar", nullptr},
          {IDC_SHOW_POSITION, "Button", "Show &Position"},
          {IDC_RULER_INCHES, "Button", "&Inches"},
          {IDC_RULER_CENTIMETERS, "Button", "&Centimeters"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"ViewStatus",
         "Korva - Status",
         {{IDC_STATUS_COORDINATES, "Button", "&Coordinates"},
          {IDC_STATUS_DIMENSIONS, "Button", "&Dimensions"},
          {IDC_STATUS_FREE_MEMORY, "Button", "&Free Memory"},
          {IDC_STATUS_SNAP, "Button", "S&nap"},
          {IDC_STATUS_SHOW, "Button", "&Show Status"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"DIMENSION",
         "Korva - Dimension",
         {{IDC_UNIT_IN, "Button", "in"},
          {IDC_UNIT_FT, "Button", "ft"},
          {IDC_UNIT_YD, "Button", "yd"},
          {IDC_UNIT_MI, "Button", "mi"},
          {IDC_UNIT_MM, "Button", "mm"},
          {IDC_UNIT_CM, "Button", "cm"},
          {IDC_UNIT_M, "Button", "m"},
          {IDC_UNIT_KM, "Button", "km"},
          {IDC_UNIT_SEC, "Button", "sec"},
          {IDC_UNIT_MIN, "Button", "min"},
          {IDC_UNIT_HRS, "Button", "hrs"},
          {IDC_UNIT_DAY, "Button", "day"},
          {IDC_UNIT_WK, "Button", "wk"},
          {IDC_UNIT_MON, "Button", "mon"},
          {IDC_UNIT_YR, "Button", "yr"},
          {IDC_DIM_SCALE, "Edit", nullptr},
          {IDC_DIM_SCALE_LABEL, "Static", "&per inch"},
          {IDC_DIM_SCALE_SPIN, "ScrollBar", nullptr},
          {IDC_DIM_INCHES, "Button", "&Inches"},
          {IDC_DIM_CENTIMETERS, "Button", "&Centimeters"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"PREFERENCES",
         "Korva - Preferences",
         {{IDC_PREF_AUTO_CALC, "Button", "&Auto Calc"},
          {IDC_PREF_DRAW_PATTERNS, "Button", "Draw &Patterns"},
          {IDC_PREF_DRAW_BASED_ON, "Button", "Draw &Based On"},
          {IDC_PREF_TEXT_PROOF, "Button", "P&roof"},
          {IDC_PREF_TEXT_DRAFT, "Button", "&Draft"},
          {IDC_PREF_TEXT_HIDE, "Button", "&Hide"},
          {IDC_PREF_EXPORT_NAME, "Button", "Object &Name"},
          {IDC_PREF_EXPORT_HEIGHT, "Button", "Object H&eight"},
          {IDC_PREF_EXPORT_WIDTH, "Button", "Object &Width"},
          {IDC_PREF_ROTATION, "Edit", nullptr},
          {IDC_PREF_ROTATION_SPIN, "ScrollBar", nullptr},
          {IDC_PREF_CORNER_HEIGHT, "Edit", nullptr},
          {IDC_PREF_CORNER_HEIGHT_SPIN, "ScrollBar", nullptr},
          {IDC_PREF_CORNER_WIDTH, "Edit", nullptr},
          {IDC_PREF_CORNER_WIDTH_SPIN, "ScrollBar", nullptr},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"SYMBOLID",
         "Korva - Symbol ID",
         {{IDC_SYMBOL_ID, "Edit", nullptr},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"FILEDELETE",
         "Delete File",
         {{stc3, "Static", "File &Name:"},
          {edt1, "Edit", nullptr},
          {lst1, "ListBox", nullptr},
          {stc4, "Static", "&Directories:"},
          {stc1, "Static", nullptr},
          {lst2, "ListBox", nullptr},
          {stc2, "Static", "List Files of &Type:"},
          {cmb1, "ComboBox", nullptr},
          {0x0445, "Static", "Dri&ves:"},
          {cmb2, "ComboBox", nullptr},
          {kIdOk, "Button", "&Delete"},
          {kIdCancel, "Button", "Close"},
          {chx1, "Button", "&Read Only"}}},
        {"PRINTSETUP",
         "Korva - Printer Setup",
         {{IDC_PRINTER_LIST, "ListBox", nullptr},
          {IDC_PRINTER_SETUP, "Button", "&Setup..."},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"PAGESETUP",
         "Korva - Page Setup",
         {{IDC_PAPER_A, "Button", "A"},
          {IDC_PAPER_B, "Button", "B"},
          {IDC_PAPER_C, "Button", "C"},
          {IDC_PAPER_D, "Button", "D"},
          {IDC_PAPER_E, "Button", "E"},
          {IDC_PAPER_CUSTOM, "Button", "Custom"},
          {IDC_PORTRAIT, "Button", "Portrait"},
          {IDC_LANDSCAPE, "Button", "Landscape"},
          {IDC_PAGE_INCH, "Button", "Inch"},
          {IDC_PAGE_CM, "Button", "cm"},
          {IDC_PAGE_HEIGHT, "Edit", nullptr},
          {IDC_PAGE_HEIGHT_SPIN, "ScrollBar", nullptr},
          {IDC_PAGE_WIDTH, "Edit", nullptr},
          {IDC_PAGE_WIDTH_SPIN, "ScrollBar", nullptr},
          {IDC_MARGIN_LEFT, "Edit", nullptr},
          {IDC_MARGIN_LEFT_SPIN, "ScrollBar", nullptr},
          {IDC_MARGIN_TOP, "Edit", nullptr},
          {IDC_MARGIN_TOP_SPIN, "ScrollBar", nullptr},
          {IDC_MARGIN_RIGHT, "Edit", nullptr},
          {IDC_MARGIN_RIGHT_SPIN, "ScrollBar", nullptr},
          {IDC_MARGIN_BOTTOM, "Edit", nullptr},
          {IDC_MARGIN_BOTTOM_SPIN, "ScrollBar", nullptr},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"BLDATTR",
         "Korva - Define Table",
         {{IDC_ATTR_HEADER, "Static", "Attribute Name      | Disp | Default Value"},
          {IDC_ATTR_LIST, "ListBox", nullptr},
          {IDC_ATTR_NAME, "Edit", nullptr},
          {IDC_ATTR_DEFAULT, "Edit", nullptr},
          {IDC_ATTR_LENGTH, "Edit", nullptr},
          {IDC_ATTR_LENGTH_SPIN, "ScrollBar", nullptr},
          {IDC_ATTR_PREC, "Edit", nullptr},
          {IDC_ATTR_PREC_SPIN, "ScrollBar", nullptr},
          {IDC_ATTR_TYPE, "ListBox", nullptr},
          {IDC_ATTR_DISPLAY, "ListBox", nullptr},
          {IDC_ATTR_ADD, "Button", "Add"},
          {IDC_ATTR_DELETE, "Button", "Delete"},
          {IDC_ATTR_MODIFY, "Button", "Modify"},
          {IDC_ATTR_SET_LOOK, "Button", "Set..."},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"BASESIZE",
         "Korva - Size Based",
         {{IDC_SIZE_GROUP, "Button", "Si&ze"},
          {IDC_SIZE_WIDTH, "Button", "Width"},
          {IDC_SIZE_HEIGHT, "Button", "Height"},
          {IDC_SIZE_BOTH, "Button", "Both"},
          {IDC_SIZE_FIXED, "Button", "&Fixed "},
          {IDC_SIZE_VARIABLE, "Button", "&Variable"},
          {IDC_SIZE_FACTOR_LABEL, "Static", "&Original *  "},
          {IDC_SIZE_FACTOR, "Edit", nullptr},
          {IDC_SIZE_DIVISOR_LABEL, "Static", "Salary /"},
          {IDC_SIZE_DIVISOR, "Edit", nullptr},
          {IDC_SIZE_STAY_UP, "Button", "&Stay Up"},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"BLDFORMULA",
         "Korva - Formula",
         {{-1, "Static", "New Formula Name:"},
          {IDC_FORMULA_NAME, "Edit", nullptr},
          {kIdOk, "Button", "Ok"},
          {IDC_FORMULA_CANCEL, "Button", "Cancel"}}},
        {"FORMULA_MORE",
         "Korva - Formula  ",
         {{IDC_MORE_ATTRIBUTE_LABEL, "Static", "Attribute"},
          {IDC_MORE_SLOTS, "ListBox", nullptr},
          {IDC_MORE_DISPLAY_LABEL, "Static", "Display:"},
          {IDC_MORE_POSITIONS, "ListBox", nullptr},
          {IDC_MORE_DISP, "Static", "Disp"},
          {IDC_MORE_FONT_COLOR, "Button", "Font/Color..."},
          {kIdOk, "Button", "OK"},
          {IDC_FORMULA_CANCEL, "Button", "Cancel"}}},
        {"TNESTING",
         "Korva -- Define/Modify File Link",
         {{IDC_NEST_LINK_FILE, "Button", "Link to File"},
          {IDC_NEST_EXEC_PROGRAM, "Button", "Execute Program"},
          {IDC_NEST_GO_BACK, "Button", "Go Back"},
          {IDC_NEST_GO_BACK_LEVELS, "Button", "Go Back..."},
          {-1, "Static", "&File Name:"},
          {IDC_NEST_FILE_NAME, "Edit", nullptr},
          {IDC_NEST_FILE_SELECT, "Button", "File..."},
          {-1, "Static", "&Program:"},
          {IDC_NEST_PROGRAM, "Edit", nullptr},
          {IDC_NEST_USE_SELECTED, "Button", "&Use Selected "},
          {IDC_NEST_ATTRIBUTE_NAME, "Button", "Attribute Name"},
          {IDC_NEST_TABLE_NAME, "Button", "Table Name"},
          {-1, "Static", "&Tables:"},
          {IDC_NEST_TABLES, "ComboBox", nullptr},
          {-1, "Static", "&Attributes:"},
          {IDC_NEST_ATTRIBUTES, "ComboBox", nullptr},
          {-1, "Static", "Pat&h:"},
          {IDC_NEST_PATH, "Edit", nullptr},
          {IDC_NEST_OK, "Button", "&Ok"},
          {IDC_NEST_CANCEL, "Button", "&Cancel"}}},
        {"NESTGOBACKLEVEL",
         "Go Back Level",
         {{-1, "Static", "Go Back to File:"},
          {IDC_GOBACK_FILE, "Edit", nullptr},
          {-1, "Static", "Go Back List:"},
          {IDC_GOBACK_LIST, "ListBox", nullptr},
          {-1, "Static", "Level Number"},
          {IDC_GOBACK_LEVEL, "Edit", nullptr},
          {IDC_GOBACK_STEP, "ScrollBar", nullptr},
          {IDC_GOBACK_OK, "Button", "OK"},
          {IDC_GOBACK_CANCEL, "Button", "Cancel"}}},
        {"INDEPEND_FORMULA", "Korva - Define Formula",
         WithKit({{IDC_DEFINE_FORMULA_FOCUS, "Button", "Formula:"},
                  {IDC_DEFINE_FORMULA_TEXT, "Edit", nullptr},
                  {IDC_DEFINE_CONDITION_FOCUS, "Button", "Condition:"},
                  {IDC_DEFINE_CONDITION_TEXT, "Edit", nullptr},
                  {IDC_DEFINE_TYPE_GROUP, "Button", "Type"},
                  {IDC_DEFINE_SCOPE_ALL, "Button", "All"},
                  {IDC_DEFINE_SCOPE_INDIVIDUAL, "Button", "Indiv."},
                  {IDC_DEFINE_SCOPE_AREA, "Button", "Area"},
                  {IDC_DEFINE_VIEW_GROUP, "Button", "View"},
                  {IDC_DEFINE_PREC_LABEL, "Static", "Dec. Prec.:"},
                  {IDC_DEFINE_PREC, "Edit", nullptr},
                  {IDC_DEFINE_PREC_SPIN, "ScrollBar", nullptr},
                  {IDC_DEFINE_VALUE_LABEL, "Static", "Value:"},
                  {IDC_DEFINE_VALUE, "Static", nullptr},
                  {IDC_DEFINE_RECALC, "Button", "Recalc->"},
                  {IDC_DEFINE_DISPLAY, "Button", "Display..."},
                  {kIdOk, "Button", "OK"},
                  {IDC_FORMULA_CANCEL, "Button", "Cancel"}})},
        {"SEARCH_FORMULA", "Korva - Search",
         WithKit({{IDC_SEARCH_LABEL, "Static", "Search:"},
                  {IDC_SEARCH_CONDITION, "Edit", nullptr},
                  {kIdOk, "Button", "OK"},
                  {IDC_FORMULA_CANCEL, "Button", "Cancel"}})},
        {"BASEDON", "Korva - Based On",
         WithKit({{-1, "Static", "Condition:"},
                  {IDC_BASED_CONDITION, "Edit", nullptr},
                  {IDC_BASED_APPEND, "Button", "Appnd"},
                  {IDC_BASED_INSERT, "Button", "Insert"},
                  {IDC_BASED_PREVIOUS, "Button", "<<"},
                  {IDC_BASED_NEXT, "Button", ">>"},
                  {IDC_BASED_DELETE, "Button", "Del"},
                  {IDC_BASED_MODIFY, "Button", "Modify"},
                  {IDC_BASED_SAMPLE, "Edit", nullptr},
                  {IDC_BASED_FONT, "Button", "Font..."},
                  {IDC_BASED_COLOR, "Button", "Color..."},
                  {IDC_BASED_PEN, "Button", "Pen..."},
                  {IDC_BASED_SIZE, "Button", "Size..."},
                  {IDC_BASED_USE_FONT, "Button", nullptr},
                  {IDC_BASED_USE_COLOR, "Button", nullptr},
                  {IDC_BASED_USE_PEN, "Button", nullptr},
                  {IDC_BASED_USE_SIZE, "Button", nullptr},
                  {IDC_BASED_HIDE, "Button", "  &Hide"},
                  {kIdOk, "Button", "OK"},
                  {IDC_FORMULA_CANCEL, "Button", "Cancel"}})},
        {"IMPORTFILE",
         "Korva - File Import",
         {{IDC_NAME_EDIT, "Edit", nullptr},
          {IDC_FILE_DIRECTORY, "Static", nullptr},
          {IDC_FILE_LIST, "ListBox", nullptr},
          {IDC_DIRECTORY_LIST, "ListBox", nullptr},
          {IDC_FORMAT_DRW, "Button", ".DRW"},
          {IDC_FORMAT_DBF, "Button", ".DBF"},
          {IDC_FORMAT_WK1, "Button", ".WK1"},
          {IDC_FORMAT_XLS, "Button", ".XLS"},
          {IDC_FORMAT_CGM, "Button", ".CGM"},
          {kIdOk, "Button", "Import"},
          {kIdCancel, "Button", "Cancel"}}},
        {"EXPORTFILE",
         "Korva - Export File",
         {{IDC_NAME_EDIT, "Edit", nullptr},
          {IDC_FILE_DIRECTORY, "Static", nullptr},
          {IDC_DIRECTORY_LIST, "ListBox", nullptr},
          {IDC_TABLE_LIST, "ListBox", nullptr},
          {IDC_FORMAT_DRW, "Button", ".DRW"},
          {IDC_FORMAT_DBF, "Button", ".DBF"},
          {IDC_FORMAT_WK1, "Button", ".WK1"},
          {IDC_FORMAT_XLS, "Button", ".XLS"},
          {IDC_FORMAT_WMF, "Button", ".WMF"},
          {kIdOk, "Button", "Export"},
          {kIdCancel, "Button", "Cancel"}}},
        {"PRINT",
         "Korva - Print",
         {{IDC_PRINT_DEVICE, "Static", nullptr},
          {IDC_PRINT_COPIES, "Edit", nullptr},
          {IDC_PRINT_COPIES_SPIN, "ScrollBar", nullptr},
          {IDC_PRINT_ALL, "Button", "&All"},
          {IDC_PRINT_RANGE, "Button", "&From:"},
          {IDC_PRINT_FROM, "Edit", nullptr},
          {IDC_PRINT_FROM_SPIN, "ScrollBar", nullptr},
          {-1, "Static", "&To:"},
          {IDC_PRINT_TO, "Edit", nullptr},
          {IDC_PRINT_TO_SPIN, "ScrollBar", nullptr},
          {IDC_PRINT_DRAFT, "Button", "&Draft Quality"},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"PRINTDLGBOX",
         "Korva - Print",
         {{IDC_PRINTING_FILE, "Static", nullptr},
          {IDC_PRINTING_PRINTER, "Static", nullptr},
          {IDC_PRINTING_PAGES, "Static", nullptr},
          {IDC_PRINTING_PAGE, "Static", nullptr},
          {kIdCancel, "Button", "Cancel"}}},
        {"PAT",
         "Korva - Pen",
         {{IDC_PEN_LINES, "KRV_LINE_PALETTE", nullptr},
          {IDC_PEN_PATTERNS, "KRV_PATTERN_PALETTE", nullptr},
          {IDC_PEN_SAMPLE, "KRV_PEN_SAMPLE", nullptr},
          {IDC_PEN_LABEL, "Static", nullptr},
          {IDC_PEN_PATTERN_SAMPLE, "KRV_PEN_SAMPLE", nullptr},
          {IDC_PEN_OPAQUE, "Button", "Opaque"},
          {IDC_PEN_TRANSPARENT, "Button", "Transparent"},
          {IDC_PEN_STAY_UP, "Button", "Stay Up"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"COLPAL",
         "Korva -- Color",
         {{IDC_COLOR_STRIP, "KRV_COL_PALETTE", nullptr},
          {IDC_COLOR_TABLES, "ListBox", nullptr},
          {IDC_COLOR_LINE, "Button", "Line"},
          {IDC_COLOR_PATTERN, "Button", "Pattern"},
          {IDC_COLOR_SCREEN, "Button", "Screen"},
          {IDC_COLOR_BACKGROUND, "Button", "BkGnd"},
          {IDC_COLOR_TEXT, "Button", "Text"},
          {IDC_COLOR_TEXT_BACKGROUND, "Button", "T-Bkgnd"},
          {IDC_COLOR_STAY_UP, "Button", "Stay Up"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"FONTDIALOG",
         "Korva - Fonts",
         {{IDC_FONT_FACES, "ListBox", nullptr},
          {IDC_FONT_SIZES, "ListBox", nullptr},
          {IDC_FONT_BOLD, "Button", "Bold"},
          {IDC_FONT_ITALIC, "Button", "Italic"},
          {IDC_FONT_UNDERLINE, "Button", "UnderLine"},
          {IDC_FONT_STRIKEOUT, "Button", "StrikeOut"},
          {IDC_FONT_OPAQUE, "Button", "Opaque"},
          {IDC_FONT_TRANSPARENT, "Button", "Transp"},
          {IDC_FONT_STAY_UP, "Button", "Stay Up"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"FONTCOLPAL",
         "Korva -- Font / Color",
         {{IDC_FONT_FACES, "ListBox", nullptr},
          {IDC_FONT_SIZES, "ListBox", nullptr},
          {IDC_FONT_BOLD, "Button", "Bold"},
          {IDC_FONT_ITALIC, "Button", "Italic"},
          {IDC_FONT_UNDERLINE, "Button", "UnderLine"},
          {IDC_FONT_STRIKEOUT, "Button", "StrikeOut"},
          {IDC_FONTCOL_SELECT_PLACE, "Static", nullptr},
          {IDC_COLOR_TEXT, "Button", "Text"},
          {IDC_COLOR_TEXT_BACKGROUND, "Button", "T-Bkgnd"},
          {IDC_FONTCOL_TEXT_SAMPLE, "Static", nullptr},
          {IDC_FONTCOL_BACK_SAMPLE, "Static", nullptr},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"REPSELECT",
         "Replace - Selection",
         {{IDC_REPLACE_TABLE_ICON, "Button", "Replace &Table Icon"},
          {IDC_REPLACE_SYMBOL, "Button", "Replace &Object Symbol"},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"DDE",
         "Korva - DDE Options",
         {{IDC_DDE_UPDATE, "Button", "Update DDE Links"},
          {IDC_DDE_IGNORE, "Button", "Ignore DDE Links"},
          {IDC_DDE_CLEAR, "Button", "Clear DDE Links"},
          {kIdOk, "Button", "OK"},
          {IDC_DDE_PROGRAMS, "Static", nullptr}}},
        {"MGXVERSION",
         "Export Micrografx ",
         {{IDC_MGX_VERSION_1, "Button", "Version 1.x"},
          {IDC_MGX_VERSION_2, "Button", "Version 2.0"},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"LINKOPTIONS",
         "Korva - Linking Import Options",
         {{IDC_LINK_FILE, "Static", nullptr},
          {-1, "Static", "&Active Tables:"},
          {IDC_TABLE_LIST, "ListBox", nullptr},
          {IDC_LINK_UPDATE_TABLE, "Button", "Update Table"},
          {IDC_LINK_CREATE_OBJECTS, "Button", "Create Objects"},
          {IDC_LINK_CREATE_TABLE, "Button", "Create Table"},
          {IDC_LINK_OK, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"LINKEXTENTS",
         "Import Link Extents",
         {{IDC_LINK_START_COLUMN, "Edit", nullptr},
          {IDC_LINK_END_COLUMN, "Edit", nullptr},
          {IDC_LINK_START_ROW, "Edit", nullptr},
          {IDC_LINK_END_ROW, "Edit", nullptr},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"LINKUPDATE",
         "Korva - Link Import to Table",
         {{IDC_LINK_FILE, "Static", nullptr},
          {IDC_LINK_TABLE, "Static", nullptr},
          {-1, "Static", "&Import Attributes:"},
          {IDC_LINK_IMPORT_ATTRIBUTES, "ListBox", nullptr},
          {-1, "Static", "&Table Attributes:"},
          {IDC_ATTRIBUTE_LIST, "ListBox", nullptr},
          {-1, "Static", "&Current Cross References:"},
          {IDC_LINK_CROSS_REFERENCES, "ListBox", nullptr},
          {IDC_LINK_COUNT, "Static", nullptr},
          {IDC_LINK_ADD, "Button", "Add"},
          {IDC_LINK_DELETE, "Button", "Delete"},
          {-1, "Static", "Link Cross Ref:"},
          {IDC_LINK_KEY, "Static", nullptr},
          {IDC_LINK_OK, "Button", "Link"},
          {kIdCancel, "Button", "Cancel"}}},
        {"LINKBLDNEW",
         "Korva - Create Table",
         {{IDC_LINK_FILE, "Static", nullptr},
          {-1, "Static", "Import Attributes:"},
          {IDC_LINK_IMPORT_ATTRIBUTES, "ListBox", nullptr},
          {IDC_LINK_COUNT, "Static", nullptr},
          {IDC_LINK_NAMES_ROW, "Button", "Use as Attr Names"},
          {IDC_LINK_OK, "Button", "Link"},
          {kIdCancel, "Button", "Cancel"}}},
        {"EDITTEXT",
         "Editing Text...",
         {{IDC_EDIT_TEXT, "Edit", nullptr},
          {kIdOk, "Button", "OK"},
          {kIdCancel, "Button", "Cancel"}}},
        {"MGXLINK",
         "MicroGrafx  Link",
         {{IDC_MGX_TABLES, "ListBox", nullptr},
          {-1, "Static", "&Tables:"},
          {IDC_MGX_ATTRIBUTES, "ListBox", nullptr},
          {-1, "Static", "&Attributes:"},
          {IDC_MGX_UPDATE_OBJECTS, "Button", "Update Objects"},
          {IDC_MGX_CREATE_OBJECTS, "Button", "Create Objects"},
          {IDC_MGX_GRAPHICS_ONLY, "Button", "Graphics Only"},
          {IDC_MGX_ADD_TO_DRAWING, "Button", "Add To Drawing"},
          {IDC_MGX_NEW_DRAWING, "Button", "Create New Drawing"},
          {IDC_MGX_STACK_OBJECTS, "Button", "Stack Objects"},
          {IDC_MGX_OPTIONS, "Button", "&Options"},
          {IDC_MGX_LINK_LABEL, "Static", "Link Micrografx Symbol ID  with"},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"CLIPFORM",
         "Korva - Clipboard Formats",
         {{-1, "Button", "&Paste From"},
          {-1, "Button", "&Copy To"},
          {IDC_PASTE_KORVA, "Button", "Korva"},
          {IDC_PASTE_BIFF, "Button", "Excel(BIFF)"},
          {IDC_PASTE_ZEZ_UDOR, "Button", "ZEZ_UDOR"},
          {IDC_PASTE_BITMAP, "Button", "Bitmap"},
          {IDC_PASTE_TEXT, "Button", "Text"},
          {IDC_COPY_KORVA, "Button", "Korva"},
          {IDC_COPY_BIFF, "Button", "Excel(BIFF)"},
          {IDC_COPY_ZEZ_UDOR, "Button", "ZEZ_UDOR"},
          {IDC_COPY_BITMAP, "Button", "Bitmap"},
          {IDC_COPY_PICTURE, "Button", "Picture(WMF)"},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"SORTFORM",
         "Korva - Sort Table",
         {{-1, "Static", "Active Ta&bles:"},
          {IDC_TABLE_LIST, "ListBox", nullptr},
          {-1, "Static", "&Attributes:"},
          {IDC_ATTRIBUTE_LIST, "ListBox", nullptr},
          {-1, "Button", "&Order"},
          {IDC_SORT_ASCEND, "Button", "Ascend"},
          {IDC_SORT_DESCEND, "Button", "Descend"},
          {kIdOk, "Button", "Sort"},
          {kIdCancel, "Button", "Cancel"}}},
        {"CREATEOBJECT",
         "Korva - Create Object",
         {{-1, "Static", "&Tables:"},
          {IDC_TABLE_LIST, "ListBox", nullptr},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"MODOBJECT",
         "Korva - Modify Object",
         {{-1, "Static", "Table:"},
          {IDC_MODOBJ_TABLE, "Static", nullptr},
          {-1, "Static", "&Obj Name:"},
          {IDC_NAME_EDIT, "Edit", nullptr},
          {IDC_ATTRIBUTE_LIST, "ListBox", nullptr},
          {IDC_MODOBJ_VALUE, "Edit", nullptr},
          {IDC_MODOBJ_SHOW_DISPLAY, "Button", "&Show Display"},
          {IDC_MODOBJ_NEXT, "Button", "Next"},
          {IDC_MODOBJ_PREV, "Button", "Prev"},
          {IDC_MODOBJ_DELETE, "Button", "Delete"},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"REPORT",
         "Korva - Report Builder",
         {{IDC_REPORT_FEATURES, "Button", "&Report Features"},
          {-1, "Static", "Heading:"},
          {IDC_REPORT_HEADING, "Edit", nullptr},
          {IDC_REPORT_PAGE_NUMBER, "Button", "Page #"},
          {IDC_REPORT_COPIES_LABEL, "Static", "Copies:"},
          {IDC_REPORT_COPIES, "Edit", nullptr},
          {IDC_REPORT_COPIES_SPIN, "ScrollBar", nullptr},
          {-1, "Static", "Width:"},
          {IDC_REPORT_USED_WIDTH, "Static", nullptr},
          {IDC_REPORT_DOUBLE, "Button", "Dbl"},
          {IDC_REPORT_DATE, "Button", "Date"},
          {IDC_REPORT_TIME, "Button", "Time"},
          {-1, "Static", "&Attributes:"},
          {IDC_ATTRIBUTE_LIST, "ListBox", nullptr},
          {IDC_REPORT_TABLE_NAME, "Static", "Table Name:"},
          {-1, "Static", "&Heading:"},
          {IDC_REPORT_COLUMN_HEADING, "Edit", nullptr},
          {-1, "Static", "&Width:"},
          {IDC_REPORT_COLUMN_WIDTH, "Edit", nullptr},
          {IDC_REPORT_WIDTH_SPIN, "ScrollBar", nullptr},
          {IDC_REPORT_PREC_LABEL, "Static", "&Prec:"},
          {IDC_REPORT_PREC, "Edit", nullptr},
          {IDC_REPORT_PREC_SPIN, "ScrollBar", nullptr},
          {IDC_REPORT_TOTAL, "Button", "&Total"},
          {IDC_REPORT_AVERAGE, "Button", "Av&g"},
          {IDC_REPORT_ADD, "Button", "Add"},
          {IDC_REPORT_MODIFY, "Button", "Modify"},
          {IDC_REPORT_DELETE, "Button", "Delete"},
          {IDC_REPORT_HEADER, "Static", "Attri&bute            |Heading"},
          {IDC_REPORT_COLUMNS, "ListBox", nullptr},
          {kIdOk, "Button", "Print"},
          {kIdCancel, "Button", "Cancel"}}},
        {"ATTACHOBJ",
         "Korva - Attach Objects",
         {{-1, "Static", "&Formulas:"},
          {IDC_ATTRIBUTE_LIST, "ListBox", nullptr},
          {kIdOk, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"NEWNAME",
         "Korva - Rename Table",
         {{IDC_NEWNAME_PROMPT, "Static", nullptr},
          {-1, "Static", "Enter New Name :"},
          {IDC_TABLE_NAME, "Edit", nullptr},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
        {"BLDTABLE",
         "Korva - Table",
         {{-1, "Static", "New Table Name:"},
          {IDC_TABLE_NAME, "Edit", nullptr},
          {IDC_OK_1003, "Button", "Ok"},
          {kIdCancel, "Button", "Cancel"}}},
    };
    return dialogs;
}

// Checks in two directions: each listed control must be in the template exactly once, and each
// control with an id in the template must be listed. The frame style, font and position are
// checked along the way.
TEST_F(KorvaResources, DialogsHoldTheirControls) {
    // Local copies of the window and dialog style bits, as they are stored in the template. The
    // DS_ values lie in the low word and the WS_ values in the high word of the same 32-bit style.
    constexpr DWORD kDsModalFrame = 0x80, kDsSetFont = 0x40, kWsPopup = 0x80000000;
    constexpr DWORD kWsCaption = 0x00C00000;
    for (const ExpectedDialog& expected : Dialogs()) {
        SCOPED_TRACE(expected.name);
        win16::DialogTemplate dialog = Dialog(expected.name);
        EXPECT_EQ(dialog.caption, expected.caption);
        // The four parts combine to 0x80C000C0. Masking and comparing with the full mask requires
        // all of these bits, including both bits of the caption style, while other style bits may
        // vary from dialog to dialog.
        constexpr DWORD kFrame = kDsModalFrame | kDsSetFont | kWsPopup | kWsCaption;
        EXPECT_EQ(dialog.style & kFrame, kFrame);
        // The point size and face name are present in a template only when it has the set-font
        // style, which is part of the mask tested above.
        EXPECT_EQ(dialog.point_size, 8);
        EXPECT_EQ(dialog.face_name, "Helv");
        EXPECT_FALSE(dialog.menu);

        // Each expected control is there once (statics without id by their text).
        for (const ExpectedControl& control : expected.controls) {
            // The cast turns -1 into 0xFFFF, the id the template stores for controls that are not
            // addressed. Other ids pass through unchanged.
            const WORD id = static_cast<WORD>(control.id);
            // Several controls in a dialog can share the id 0xFFFF, so for those the text has to
            // match too. In the Go Back Level dialog, for example, three static texts differ only
            // in their wording. For a real id the text is left out here, so that a wrong text is
            // reported as such and not as a missing control.
            auto matches = [&](const win16::DialogItemTemplate& item) {
                return item.id == id && (control.id != -1 || item.text.name == control.text);
            };
            auto count = std::count_if(dialog.items.begin(), dialog.items.end(), matches);
            EXPECT_EQ(count, 1) << "control " << control.id << " "
                                << (control.text ? control.text : "");
            if (count != 1) {
                // With no match the search below would return the end iterator, and with two it
                // would be unclear which one to compare, so the class and text checks are skipped.
                continue;
            }
            const win16::DialogItemTemplate& item =
                *std::find_if(dialog.items.begin(), dialog.items.end(), matches);
            EXPECT_EQ(item.class_name, control.class_name) << "control " << control.id;
            // A null text means the wording is not fixed, and a string cannot be compared with a
            // null pointer in any case.
            if (control.text) {
                EXPECT_EQ(item.text.name, control.text) << "control " << control.id;
            }
        }

        // Every addressable control is one the procedures know, and all lie inside the dialog.
        std::set<WORD> known;
        // Ids are stored as the template stores them, so that they can be looked up directly. The
        // unaddressed controls add 0xFFFF to the set, which does no harm because the loop below
        // passes over that id.
        for (const ExpectedControl& control : expected.controls) {
            known.insert(static_cast<WORD>(control.id));
        }
        for (const win16::DialogItemTemplate& item : dialog.items) {
            // A control without an id cannot be reached by a dialog procedure, so one that is
            // missing from the list is not an error. Its position is still checked.
            if (item.id != 0xFFFF) {
                EXPECT_TRUE(known.count(item.id)) << "unexpected control " << item.id;
            }
            EXPECT_GE(item.x, 0) << "control " << item.id;
            EXPECT_GE(item.y, 0) << "control " << item.id;
            // The low four bits of a static's style give its kind, and 3 is the icon. Its width
            // and height in the template do not decide its size, so only its left and top edges
            // can be checked.
            if (item.class_name != "Static" ||
                (item.style & 0x0F) != 0x03) {  // icons size themselves
                // Position and size are in the same dialog units as the dialog's own width, so
                // they can be compared directly; a control may end exactly on the edge.
                EXPECT_LE(item.x + item.cx, dialog.cx) << "control " << item.id;
                EXPECT_LE(item.y + item.cy, dialog.cy) << "control " << item.id;
            }
        }
    }
}

// Guards the coverage of the other tests: a dialog that is compiled in but absent from the list
// would otherwise be skipped by all of them, and a listed dialog that was removed would be named
// here at once.
TEST_F(KorvaResources, EveryDialogIsChecked) {
    std::set<std::string> compiled, listed;
    for (const win16::ResourceEntry& entry : korva_resources.entries) {
        // An entry's type is either a name or an ordinal, and the ordinal 5 is the predefined
        // dialog type. Dialogs identified by a number are left out, since the list knows dialogs
        // by name only.
        if (entry.type.name == nullptr && entry.type.ordinal == 5 && entry.name.name != nullptr) {
            compiled.insert(entry.name.name);
        }
    }
    for (const ExpectedDialog& expected : Dialogs()) {
        std::string name = expected.name;
        // Some names are listed in mixed case, so "ViewRuler" becomes "VIEWRULER" to agree with
        // the form in the compiled table. The lambda takes an unsigned char because toupper is
        // undefined for negative values, which a plain char can hold.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        listed.insert(name);
    }
    // Comparing the sets finds differences on both sides. A failure prints the two sets, so the
    // extra or missing name can be read off.
    EXPECT_EQ(compiled, listed);
}

// Dialog layout: no control covers another, and a control lies wholly inside or wholly outside
// each group box.
TEST_F(KorvaResources, DialogControlsDoNotOverlap) {
    // The value of the button style that draws a group box, found in the low four bits of the
    // style.
    constexpr DWORD kGroupBox = 0x07;
    constexpr int kComboFieldHeight = 12;  // a combo box's height includes its dropped list
    // A control's rectangle with its far edges worked out from position and size. Right and bottom
    // lie just outside the control, which is what makes the strict comparisons below correct.
    struct Box {
        WORD id;
        bool group;
        int left, top, right, bottom;
    };
    // The comparisons are strict, so controls that merely touch do not overlap: 10 to 20 and 20 to
    // 30 share the edge 20, and 20 < 20 is false. Both axes have to overlap for a hit.
    auto overlap = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // Shared edges are allowed here, so a control that ends exactly on the group box's border
    // still counts as inside.
    auto inside = [](const Box& a, const Box& g) {
        return a.left >= g.left && a.right <= g.right && a.top >= g.top && a.bottom <= g.bottom;
    };
    for (const ExpectedDialog& expected : Dialogs()) {
        std::vector<Box> boxes;
        for (const win16::DialogItemTemplate& item : Dialog(expected.name).items) {
            bool icon = item.class_name == "Static" && (item.style & 0x0F) == 0x03;
            if (icon) {
                continue;  // sized by its image
            }
            // The full height of a combo box would reach over the controls below it, which are
            // covered only while the list is dropped down. For this comparison the closed field is
            // what counts.
            int height = item.class_name == "ComboBox" ? kComboFieldHeight : item.cy;
            // The class is checked as well as the style, because the same low bits mean something
            // else for a static or an edit control.
            bool group = item.class_name == "Button" && (item.style & 0x0F) == kGroupBox;
            boxes.push_back({item.id, group, item.x, item.y, item.x + item.cx, item.y + height});
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Starting after i takes each pair once and keeps a control from being compared with
            // itself.
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& a = boxes[i];
                const Box& b = boxes[j];
                // Controls that are fully apart need no further check, and this also settles the
                // case of a control wholly outside a group box.
                if (!overlap(a, b)) {
                    continue;
                }
                if (a.group || b.group) {
                    // When both are group boxes, the earlier one in the template is taken as the
                    // outer one. Nested boxes therefore pass only if the surrounding box comes
                    // first.
                    const Box& group = a.group ? a : b;
                    const Box& other = a.group ? b : a;
                    EXPECT_TRUE(inside(other, group))
                        << expected.name << ": control " << other.id << " straddles a group box";
                } else {
                    // Records the failure without ending the test, so one run reports every
                    // overlapping pair in all of the dialogs.
                    ADD_FAILURE() << expected.name << ": controls " << a.id << " and " << b.id
                                  << " overlap";
                }
            }
        }
    }
}

// Keeps the kit looking alike in the three dialogs that contain it. Only sizes are checked here;
// that the buttons exist at all is established by the test of the dialogs' controls.
TEST_F(KorvaResources, AssemblyKitButtonsHaveTheirSizes) {
    for (const char* name : {"INDEPEND_FORMULA", "SEARCH_FORMULA", "BASEDON"}) {
        for (const win16::DialogItemTemplate& item : Dialog(name).items) {
            // The three groups of buttons are told apart by id, since the template holds nothing
            // else that marks a control as part of the kit.
            bool wide = item.id == IDC_KIT_AND || item.id == IDC_KIT_OR || item.id == IDC_KIT_NOT;
            bool widest =
                item.id == IDC_KIT_SUM || item.id == IDC_KIT_AVG || item.id == IDC_KIT_COUNT;
            // The id range alone could take in controls that are not single-sign buttons, so the
            // test also asks for a multiple of ten. A new button in that range with such an id
            // would be held to the same size.
            bool plain = item.id >= IDC_KIT_PLUS && item.id <= IDC_KIT_LE && item.id % 10 == 0;
            if (wide || widest || plain) {
                // The widest group is tested first, then the wide one, so a button whose id also
                // meets the plain condition gets the larger width. SUM has to be 20 units wide,
                // AND 16 and the plus sign 10.
                EXPECT_EQ(item.cx, widest ? 20 : wide ? 16 : 10) << name << " " << item.id;
                EXPECT_EQ(item.cy, 10) << name << " " << item.id;
            }
        }
    }
}

// Most dialog procedures keep working copies of their settings and set every check mark
// themselves: an automatic check box or radio button would flip a second time. These controls are
// the exceptions, whose procedures read the state the control keeps.
TEST_F(KorvaResources, OnlyButtonsLeftToThemselvesAreAutomatic) {
    // The keys have to be spelled exactly as in the dialog list, because the lookup uses those
    // names as they stand. A dialog without an entry may have no automatic buttons at all. A
    // control moves in or out of this table together with the way its procedure treats the check
    // mark.
    const std::map<std::string, std::set<WORD>> automatic = {
        {"PRINT", {IDC_PRINT_DRAFT}},
        {"REPSELECT", {IDC_REPLACE_TABLE_ICON, IDC_REPLACE_SYMBOL}},
        {"SORTFORM", {IDC_SORT_ASCEND, IDC_SORT_DESCEND}},
        {"REPORT",
         {IDC_REPORT_PAGE_NUMBER, IDC_REPORT_DATE, IDC_REPORT_TIME, IDC_REPORT_DOUBLE,
          IDC_REPORT_TOTAL, IDC_REPORT_AVERAGE}},
        {"TNESTING",
         {IDC_NEST_LINK_FILE, IDC_NEST_EXEC_PROGRAM, IDC_NEST_GO_BACK, IDC_NEST_GO_BACK_LEVELS,
          IDC_NEST_USE_SELECTED, IDC_NEST_ATTRIBUTE_NAME, IDC_NEST_TABLE_NAME}},
        {"INDEPEND_FORMULA",
         {IDC_DEFINE_SCOPE_ALL, IDC_DEFINE_SCOPE_INDIVIDUAL, IDC_DEFINE_SCOPE_AREA,
          IDC_KIT_PROVIDE_PARAMS}},
        {"SEARCH_FORMULA", {IDC_KIT_PROVIDE_PARAMS}},
        {"BASEDON", {IDC_KIT_PROVIDE_PARAMS}},
        {"MGXVERSION", {IDC_MGX_VERSION_1, IDC_MGX_VERSION_2}},
        {"LINKBLDNEW", {IDC_LINK_NAMES_ROW}},
        {"FILEDELETE", {WORD(chx1)}},  // the file dialog reads its Read Only box
    };
    // These are the four button kinds that carry a check mark. An automatic one changes its mark
    // itself when clicked, while the plain kinds only notify the dialog procedure and wait for it
    // to set the mark.
    constexpr DWORD kCheckBox = 0x02, kAutoCheckBox = 0x03, kRadioButton = 0x04;
    constexpr DWORD kAutoRadioButton = 0x09;
    for (const ExpectedDialog& expected : Dialogs()) {
        // Looked up once per dialog, since the exceptions are the same for all of its controls.
        // The end iterator stands for a dialog without exceptions.
        auto it = automatic.find(expected.name);
        for (const win16::DialogItemTemplate& item : Dialog(expected.name).items) {
            // The kind sits in the low four bits; the remaining bits hold flags such as visibility
            // and tab stop and have to be masked off before the comparison.
            DWORD kind = item.style & 0x0F;
            if (item.class_name != "Button" || (kind != kCheckBox && kind != kAutoCheckBox &&
                                                kind != kRadioButton && kind != kAutoRadioButton)) {
                // Push buttons, group boxes and controls of other classes have no check mark to
                // keep, so the rule does not concern them.
                continue;
            }
            // The end test has to come first, since the iterator may be dereferenced only when the
            // dialog has an entry.
            bool want_auto = it != automatic.end() && it->second.count(item.id) != 0;
            bool is_auto = kind == kAutoCheckBox || kind == kAutoRadioButton;
            // Works both ways: an automatic button that is not in the table fails, and so does a
            // listed one whose style is not automatic.
            EXPECT_EQ(is_auto, want_auto) << expected.name << " control " << item.id;
        }
    }
}

// Covers the two smaller menus. The formula menu is checked completely, the icon editor's menu by
// its number of commands and by the items whose start state or place matters.
TEST_F(KorvaResources, FormulaAndIconEditorMenus) {
    std::multimap<WORD, FoundItem> formula = Commands(Menu("FormulaMenu"));
    using Item = win16::MenuTemplateItem;
    // Undo and Paste start out grayed, so they cannot be chosen until something enables them; the
    // other three are available from the start.
    const std::tuple<WORD, const char*, WORD> formula_items[] = {
        {IDM_FORMULA_UNDO, "&Undo", Item::kGrayed},
        {IDM_FORMULA_CUT, "&Cut", 0},
        {IDM_FORMULA_COPY, "Co&py", 0},
        {IDM_FORMULA_PASTE, "&Paste", Item::kGrayed},
        {IDM_FORMULA_CLEAR, "C&lear", 0}};
    // The equal size together with a count of one for each listed id shows that the menu holds
    // these commands and no others.
    EXPECT_EQ(formula.size(), std::size(formula_items));
    for (const auto& [id, text, options] : formula_items) {
        // The lines below dereference the result of find, so a missing command has to stop the
        // test here.
        ASSERT_EQ(formula.count(id), 1u) << id;
        EXPECT_EQ(formula.find(id)->second.text, text);
        EXPECT_EQ(formula.find(id)->second.options, options);
        EXPECT_EQ(formula.find(id)->second.popup, "&Edit");
    }

    std::multimap<WORD, FoundItem> icon = Commands(Menu("KRV_Icon_Edit"));
    // The total guards the items that are not named one by one below: adding or removing a command
    // in this menu changes the number.
    EXPECT_EQ(icon.size(), 19u);
    EXPECT_EQ(icon.find(IDM_ICON_BLACK)->second.text, "Blac&k");
    EXPECT_EQ(icon.find(IDM_ICON_BLACK)->second.options, Item::kChecked);
    EXPECT_EQ(icon.find(IDM_ICON_SIZE_SMALL)->second.text, "&Small   1 x 1");
    EXPECT_EQ(icon.find(IDM_ICON_SIZE_SMALL)->second.options, Item::kChecked);
    // Both flags are expected at once, so the grid starts out switched on and cannot be changed at
    // first.
    EXPECT_EQ(icon.find(IDM_ICON_GRID_ON)->second.options, Item::kGrayed | Item::kChecked);
    EXPECT_EQ(icon.find(IDM_ICON_DRAW_STRAIGHT)->second.popup, "&Option");
    // Relies on the colour commands having consecutive ids from red to black. An id put between
    // them without a menu item would leave find without a result to dereference, so the numbering
    // and the menu have to change together.
    for (WORD id = IDM_ICON_RED; id <= IDM_ICON_BLACK; ++id) {
        EXPECT_EQ(icon.find(id)->second.popup, "&Color") << id;
    }
}

// The two lists are kept as separate resources, one with the bare function names and one with the
// text that has the argument places. A function added to one has to be added to the other and to
// the expected counts.
TEST_F(KorvaResources, FunctionListsMatchEachOther) {
    std::vector<std::string> funcs = StringList("FUNCS");
    std::vector<std::string> templates = StringList("PARMFUNCS");
    // The sizes are asserted first, since taking the front and back of an empty list is undefined.
    ASSERT_EQ(funcs.size(), 56u);
    ASSERT_EQ(templates.size(), 56u);
    EXPECT_EQ(funcs.front(), "SUM");
    EXPECT_EQ(funcs.back(), "RAND");

    // The templates name the same functions; only ROUND stands elsewhere (between FACT and LOG).
    auto name_of = [](const std::string& t) { return t.substr(0, t.find('(')); };
    std::vector<std::string> names;
    for (const std::string& t : templates) {
        names.push_back(name_of(t));
    }
    // Turns the order of the first list into that of the second by moving one name. The copy
    // leaves the original list as it was read.
    std::vector<std::string> reordered = funcs;
    // ROUND is taken out before LOG is searched for, because erasing shifts the elements and would
    // make an iterator found earlier invalid.
    reordered.erase(std::find(reordered.begin(), reordered.end(), "ROUND"));
    // Inserting at the iterator puts the name directly before LOG, so a run of FACT, LOG becomes
    // FACT, ROUND, LOG.
    reordered.insert(std::find(reordered.begin(), reordered.end(), "LOG"), "ROUND");
    EXPECT_EQ(names, reordered);

    // Only templates that differ from the usual single argument are listed, including the two
    // constants that take none. The blanks around each question mark and comma belong to the
    // expected text.
    const std::map<std::string, std::string> multi = {
        {"ROUND", "ROUND( ? , ? )"},
        {"MAX", "MAX( ? , ? )"},
        {"MIN", "MIN( ? , ? )"},
        {"NPER", "NPER( ? , ? , ? , ? , ? )"},
        {"PMT", "PMT( ? , ? , ? , ? , ? )"},
        {"PPMT", "PPMT( ? , ? , ? , ? , ? , ? )"},
        {"PV", "PV( ? , ? , ? , ? , ? )"},
        {"FV", "FV( ? , ? , ? , ? , ? )"},
        {"NPV", "NPV( ? , ? )"},
        {"SLN", "SLN( ? , ? )"},
        {"SYD", "SYD( ? , ? , ? , ? )"},
        {"VDB", "VDB( ? , ? , ? , ? , ? , ? , ? )"},
        {"PI", "PI"},
        {"E", "E"},
    };
    for (const std::string& t : templates) {
        auto it = multi.find(name_of(t));
        // A function that is not among the exceptions has to take exactly one argument, so "SUM"
        // must appear as "SUM( ? )". A new function with more arguments fails here until it is
        // added to the map.
        EXPECT_EQ(t, it != multi.end() ? it->second : name_of(t) + "( ? )");
    }
}

TEST_F(KorvaResources, DetailPositions) {
    // Compares the order as well as the words, so an entry moved to another place in the list
    // fails even if all six are still there.
    EXPECT_EQ(StringList("DETAIL"),
              (std::vector<std::string>{"Top", "Bottom", "Left", "Right", "Center", "None"}));
}

}  // namespace

namespace {

// Handles no message, so each one gets the dialog manager's default treatment. The labels thus
// keep the text and size from the resource, and nothing the real procedures do can affect the
// measurement.
BOOL PlainDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A one-line label shows its whole text in the dialog's font: a label narrower than its text
// cuts the last letters off ("Botton" for "Bottom:").
TEST_F(KorvaResources, OneLineLabelsShowTheirWholeText) {
    // The low bits of a static's style give its kind, and the three text kinds come first: 0 for
    // left, 1 for centred and 2 for right. Anything above 2 is therefore not one of the labels
    // measured here.
    constexpr DWORD kStaticType = 0x0F, kSsRight = 0x02;  // left, centred or right text
    for (const ExpectedDialog& expected : Dialogs()) {
        SCOPED_TRACE(expected.name);
        // The dialog is really created, because only then are the template's units converted to
        // pixels for the font in use. It is created without a modal loop, so control comes back at
        // once and the child windows can be walked.
        HWND dialog = CreateDialog(instance_, expected.name, HWND{}, PlainDialogProc);
        if (!dialog) {
            continue;  // a control of a class the program registers at start-up
        }
        HDC dc = GetDC(dialog);
        // Asks the dialog for the font it was created with. A fresh device context has the system
        // font selected, which would give different widths from those seen on the screen.
        const HFONT font(static_cast<DWORD>(SendMessage(dialog, WM_GETFONT, 0, 0)));
        // The previous font is kept so that it can be put back before the device context is
        // released.
        HGDIOBJ old = SelectObject(dc, font);
        // Visits the direct children in window order, which are the controls made from the
        // template's items.
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            char className[32]{};
            GetClassName(child, className, sizeof className);
            const auto style = static_cast<DWORD>(GetWindowLong(child, GWL_STYLE));
            if (std::string(className) != "Static" || (style & kStaticType) > kSsRight) {
                continue;  // frames, rectangles and icons hold no text
            }
            char text[256]{};
            GetWindowText(child, text, sizeof text);
            std::string shown;
            for (const char* c = text; *c; ++c) {
                // Builds the text as it is displayed. A single ampersand only underlines the next
                // letter, so "&Tables:" becomes "Tables:". Of a doubled one the first is kept,
                // because another follows it, and the second is dropped, so "A && B" becomes "A &
                // B". Reading c[1] is fine at the last character, where it is the terminating
                // zero.
                if (*c != '&' || c[1] == '&') {
                    shown += *c;
                }
            }
            RECT client{};
            GetClientRect(child, &client);
            TEXTMETRIC metrics{};
            // The metrics are those of the dialog's font, because it was selected before the loop
            // started.
            GetTextMetrics(dc, &metrics);
            // A label with room for two lines or more may wrap, so its total width says nothing:
            // with a text height of 13 pixels that begins at a client height of 26. An empty label
            // has no text to measure at this point.
            if (shown.empty() || client.bottom >= 2 * metrics.tmHeight) {
                continue;  // several lines: the words wrap
            }
            // The result packs two values, the width in the low word and the height in the high
            // word. The length is passed explicitly, so exactly the characters built above are
            // measured.
            const DWORD extent =
                GetTextExtent(dc, shown.c_str(), static_cast<int>(shown.size()));
            // A client rectangle starts at 0, so its right edge is the width available. Text that
            // fills it exactly still fits.
            EXPECT_LE(LOWORD(extent), client.right) << "\"" << shown << "\"";
        }
        // The order of these steps matters: the font has to leave the device context before that
        // is released, and both have to be done while the dialog still exists, since the window
        // owns the font's use and the context was taken from it.
        SelectObject(dc, old);
        ReleaseDC(dialog, dc);
        DestroyWindow(dialog);
    }
}

}  // namespace
