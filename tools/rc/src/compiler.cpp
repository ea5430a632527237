/*
 * Turns a resource script into a list of typed, named binary resources, or into one error. Compile
 * has the script preprocessed into tokens and hands them to a Parser, which reads one statement at
 * a time by recursive descent. A statement's body is gathered into a plain structure, passed to an
 * encoder or converter, and stored through Add, which refuses duplicates. Strings wait in a map
 * until the last statement is read, because several tables may fill the same block. A fault is
 * thrown as a ScriptError at the place where it is found and ends the compilation.
 */
#include "compiler.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

#include "symbols.h"

namespace rc {
namespace {

// Window style bits with the values Windows gives them. kWsCaption contains kWsBorder (0x00C00000
// & 0x00800000), so adding a caption also sets the border bit.
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsPopup = 0x80000000;
constexpr std::uint32_t kWsCaption = 0x00C00000;
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsVScroll = 0x00200000;
constexpr std::uint32_t kWsGroup = 0x00020000;
constexpr std::uint32_t kWsTabStop = 0x00010000;
constexpr std::uint32_t kSsIcon = 0x03;

// None of these codes is 0, which Control relies on: a class_code still 0 after the lookup means
// the class is not predefined.
constexpr std::uint8_t kClassButton = 0x80;
constexpr std::uint8_t kClassEdit = 0x81;
constexpr std::uint8_t kClassStatic = 0x82;
constexpr std::uint8_t kClassListBox = 0x83;
constexpr std::uint8_t kClassScrollBar = 0x84;
constexpr std::uint8_t kClassComboBox = 0x85;

// Bounds the recursion of MenuBlock, so a script cannot exhaust the stack. The outermost block has
// depth 0, so depth 16 is still accepted and depth 17 is refused.
constexpr int kMaxMenuDepth = 16;
// The 16-bit dialog template stores its number of controls in one byte.
constexpr std::size_t kMaxDialogItems = 255;

// The control statements other than CONTROL and ICON: their class and default style (to which
// WS_CHILD | WS_VISIBLE is added).
struct ControlForm {
    std::string_view keyword;
    // True when the statement has a string and a comma before the control id.
    bool has_text;
    std::uint8_t class_code;
    std::uint32_t style;
};

// The low bits of a style are read according to the class: 0x01 centres a static text but makes a
// button the default one. Keywords must be in capitals, since Control compares them with an
// uppercased word.
constexpr ControlForm kControlForms[] = {
    {"LTEXT", true, kClassStatic, 0x00 | kWsGroup},
    {"RTEXT", true, kClassStatic, 0x02 | kWsGroup},
    {"CTEXT", true, kClassStatic, 0x01 | kWsGroup},
    {"PUSHBUTTON", true, kClassButton, 0x00 | kWsTabStop},
    {"DEFPUSHBUTTON", true, kClassButton, 0x01 | kWsTabStop},
    {"CHECKBOX", true, kClassButton, 0x02 | kWsTabStop},
    {"AUTOCHECKBOX", true, kClassButton, 0x03 | kWsTabStop},
    {"RADIOBUTTON", true, kClassButton, 0x04 | kWsTabStop},
    {"AUTORADIOBUTTON", true, kClassButton, 0x09 | kWsTabStop},
    {"GROUPBOX", true, kClassButton, 0x07},
    {"EDITTEXT", false, kClassEdit, 0x00 | kWsBorder | kWsTabStop},
    {"LISTBOX", false, kClassListBox, 0x01 | kWsBorder | kWsVScroll},
    {"COMBOBOX", false, kClassComboBox, 0x01 | kWsTabStop},
    {"SCROLLBAR", false, kClassScrollBar, 0x00},
};

struct ClassName {
    std::string_view name;
    std::uint8_t code;
};

constexpr ClassName kPredefinedClasses[] = {
    {"BUTTON", kClassButton},   {"EDIT", kClassEdit},           {"STATIC", kClassStatic},
    {"LISTBOX", kClassListBox}, {"SCROLLBAR", kClassScrollBar}, {"COMBOBOX", kClassComboBox},
};

struct Option {
    std::string_view keyword;
    std::uint16_t bits;
};

// The bits are combined with OR in MenuOptions, so one item may carry several of them.
constexpr Option kMenuOptions[] = {
    {"GRAYED", 0x0001},       {"INACTIVE", 0x0002},  {"CHECKED", 0x0008},
    {"MENUBARBREAK", 0x0020}, {"MENUBREAK", 0x0040}, {"HELP", 0x4000},
};

// Accepted and skipped wherever SkipMemoryOptions is called; they leave no trace in the resources.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD",  "LOADONCALL",  "FIXED",
                                               "MOVEABLE", "DISCARDABLE", "PURE",
                                               "IMPURE",   "SHARED",      "NONSHARED"};

// Checked before the fallback to user-defined types. Without this list a FONT statement would be
// stored as raw data under a type named "FONT".
constexpr std::string_view kUnsupportedTypes[] = {"DIALOGEX",     "MENUEX",  "VERSIONINFO",
                                                  "MESSAGETABLE", "FONT",    "FONTDIR",
                                                  "HTML",         "TOOLBAR", "DLGINIT"};

// These are recognised as the first word of a statement, where a resource name would otherwise
// stand.
constexpr std::string_view kUnsupportedStatements[] = {"LANGUAGE", "VERSION", "CHARACTERISTICS"};

std::string Upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char above 0x7F can have.
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Compares exactly, so callers uppercase the word first and the tables hold capitals.
template <class Range>
bool Contains(const Range& range, std::string_view word) {
    return std::find(std::begin(range), std::end(range), word) != std::end(range);
}

// Throws through all the parsing methods up to Compile. There is no recovery, so the first fault
// found is the one reported.
[[noreturn]] void Fail(const Location& where, std::string message) {
    throw ScriptError{where, std::move(message)};
}

std::string Describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::String:
            return "string \"" + token.text + "\"";
        case TokenKind::Number:
            return "number " + token.text;
        default:
            return "'" + token.text + "'";
    }
}

// Compares just the member that is in use, so the ordinal 1 and the name "1" are different keys.
// Names match by exact spelling, which works without regard to case because Name has put them in
// capitals.
bool SameKey(const NameOrOrdinal& a, const NameOrOrdinal& b) {
    return a.is_ordinal == b.is_ordinal &&
           (a.is_ordinal ? a.ordinal == b.ordinal : a.name == b.name);
}

NameOrOrdinal Ordinal(std::uint16_t n) {
    return NameOrOrdinal{true, n, ""};
}

// Reads the tokens through one cursor, pos_, which stands on the next unread token. A method that
// succeeds leaves it just past what it has read. Meant for a single Run, which moves the resources
// out.
class Parser {
  public:
    // Keeps references to sources and files_read, so both must outlive the parser. The given end
    // is the place reported for an empty script; otherwise the last token's place replaces it.
    Parser(std::vector<Token> tokens, const SourceFiles& sources,
           std::vector<std::string>& files_read, Location end)
        : tokens_(std::move(tokens)), sources_(sources), files_read_(files_read), end_(end) {
        if (!tokens_.empty()) {
            end_ = tokens_.back().where;
        }
    }

    std::vector<Resource> Run() {
        while (!AtEnd()) {
            Statement();
        }
        // Must follow the last statement: ids 1 and 2 may come from two separate tables, yet they
        // belong to one block.
        EmitStrings();
        return std::move(resources_);
    }

  private:
    // --- tokens ---

    bool AtEnd() const { return pos_ >= tokens_.size(); }
    // Null at the end of the input, so callers test it unless an earlier check, such as AcceptEnd
    // returning false, has shown that a token is left.
    const Token* Peek() const { return AtEnd() ? nullptr : &tokens_[pos_]; }
    Location Here() const { return AtEnd() ? end_ : tokens_[pos_].where; }

    // The reference stays valid while parsing goes on, since the token list is not changed after
    // construction.
    const Token& Next(std::string_view expected) {
        if (AtEnd()) {
            Fail(end_, "unexpected end of file, expected " + std::string(expected));
        }
        return tokens_[pos_++];
    }

    // The keyword must be given in capitals. A quoted "BEGIN" is a String token and so does not
    // count as the keyword.
    static bool IsWord(const Token* token, std::string_view keyword) {
        return token != nullptr && token->kind == TokenKind::Word && Upper(token->text) == keyword;
    }

    // Moves the cursor on a match and leaves it alone otherwise, so alternatives can be tried one
    // after another.
    bool AcceptWord(std::string_view keyword) {
        if (IsWord(Peek(), keyword)) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool IsPunct(std::string_view p) const {
        const Token* token = Peek();
        return token != nullptr && token->kind == TokenKind::Punct && token->text == p;
    }

    bool AcceptPunct(std::string_view p) {
        if (IsPunct(p)) {
            ++pos_;
            return true;
        }
        return false;
    }

    void ExpectComma(std::string_view after) {
        if (!AcceptPunct(",")) {
            Unexpected("',' after " + std::string(after));
        }
    }

    // Reports the token under the cursor. A caller that has already consumed the wrong token must
    // step back first, or the message would name the one after it.
    [[noreturn]] void Unexpected(const std::string& expected) {
        if (AtEnd()) {
            Fail(end_, "unexpected end of file, expected " + expected);
        }
        Fail(Here(), "expected " + expected + ", found " + Describe(*Peek()));
    }

    bool IsBegin() const { return IsWord(Peek(), "BEGIN") || IsPunct("{"); }

    // The word and the brace are interchangeable, and the closing form need not match the opening
    // one.
    void ExpectBegin(std::string_view what) {
        if (!AcceptWord("BEGIN") && !AcceptPunct("{")) {
            Unexpected("BEGIN of the " + std::string(what));
        }
    }

    // Failing at the end of the input keeps the loops over a block from running on. A result of
    // false also guarantees a token under the cursor, so a loop body may use Peek without a null
    // test.
    bool AcceptEnd(std::string_view what) {
        if (AtEnd()) {
            Fail(end_, "unexpected end of file, expected END of the " + std::string(what));
        }
        return AcceptWord("END") || AcceptPunct("}");
    }

    void SkipMemoryOptions() {
        while (Peek() != nullptr && Peek()->kind == TokenKind::Word &&
               Contains(kMemoryOptions, Upper(Peek()->text))) {
            ++pos_;
        }
    }

    // --- values ---

    Value Expression() {
        // The expression parser works on the same cursor, so parsing goes on at the first token
        // after the expression.
        ExpressionParser parser(tokens_, pos_, Lookup(), false, end_);
        return parser.Parse();
    }

    static SymbolLookup Lookup() {
        return [](const std::string& word) { return BuiltinConstant(word); };
    }

    std::uint16_t Word16(std::string_view what) {
        // The place is taken before the expression is read, because afterwards the cursor is
        // already past it.
        Location where = Here();
        std::uint32_t v = Expression().value;
        // Accepts -32768 to 65535 in 32-bit two's complement. -1 is 0xFFFFFFFF and becomes 0xFFFF,
        // while 65536 and -32769 (0xFFFF7FFF) fall into the refused gap.
        if (v > 0xFFFF && v < 0xFFFF8000u) {
            Fail(where, std::string(what) + " " + std::to_string(static_cast<std::int32_t>(v)) +
                            " does not fit in 16 bits");
        }
        return static_cast<std::uint16_t>(v);
    }

    std::int16_t Coordinate(std::string_view what) {
        Location where = Here();
        auto v = static_cast<std::int32_t>(Expression().value);
        // Narrower than Word16, because the field is signed: 40000 passes there but is refused
        // here.
        if (v < -32768 || v > 32767) {
            Fail(where, std::string(what) + " " + std::to_string(v) + " is out of range");
        }
        return static_cast<std::int16_t>(v);
    }

    // A style: terms joined by '|', where NOT clears the bits of its term.
    std::uint32_t Style(std::uint32_t initial) {
        // Terms apply from left to right, so a later term can undo an earlier one. Starting from
        // WS_CHILD | WS_VISIBLE (0x50000000), "NOT WS_VISIBLE | WS_BORDER" gives 0x40000000 and
        // then 0x40800000.
        std::uint32_t style = initial;
        do {
            bool clear = AcceptWord("NOT");
            ExpressionParser parser(tokens_, pos_, Lookup(), false, end_);
            // The term has to stop before the '|'. If it took in the rest of the expression, a NOT
            // would clear all the following terms as well.
            std::uint32_t term = parser.ParseWithoutOr().value;
            style = clear ? (style & ~term) : (style | term);
        } while (AcceptPunct("|"));
        return style;
    }

    const Token& WordOrString(std::string_view what) {
        const Token& token = Next(what);
        if (token.kind != TokenKind::String && token.kind != TokenKind::Word) {
            // Steps back so that the message names the offending token.
            --pos_;
            Unexpected(std::string(what));
        }
        return token;
    }

    // An empty string is accepted here; callers that cannot use one must check for it themselves.
    std::string String(std::string_view what) {
        const Token& token = Next(what);
        if (token.kind != TokenKind::String) {
            --pos_;
            Unexpected(std::string(what));
        }
        return token.text;
    }

    // A resource name or type: a number or expression gives an ordinal, a word or string a
    // name in capitals.
    NameOrOrdinal Name(std::string_view what) {
        const Token* token = Peek();
        if (token == nullptr) {
            Unexpected(std::string(what));
        }
        if (token->kind == TokenKind::Word || token->kind == TokenKind::String) {
            ++pos_;
            if (token->text.empty()) {
                Fail(token->where, std::string(what) + " is empty");
            }
            // Capitals make names independent of case, so "About" and ABOUT collide in Add.
            return NameOrOrdinal{false, 0, Upper(token->text)};
        }
        if (token->kind == TokenKind::Number || IsPunct("(") || IsPunct("-")) {
            Location where = token->where;
            std::uint32_t v = Expression().value;
            // A negative number is caught here too, since -1 is 4294967295 as an unsigned value.
            if (v == 0 || v > 0xFFFF) {
                Fail(where, std::string(what) + " " + std::to_string(v) +
                                " is not an ordinal from 1 to 65535");
            }
            return Ordinal(static_cast<std::uint16_t>(v));
        }
        Unexpected(std::string(what));
    }

    // --- files ---

    Bytes ReadFile() {
        const Token& token = WordOrString("a file name");
        // The file that holds the token is passed along too, as it may be an included file and not
        // the main script.
        std::optional<std::string> path = LocateFile(token.text, token.where.file, sources_, true);
        std::optional<std::string> text = path ? sources_.read(*path) : std::nullopt;
        if (!text) {
            Fail(token.where, "cannot open file '" + token.text + "'");
        }
        // Preprocess filled this same list, so a path that is already there is not entered twice.
        if (std::find(files_read_.begin(), files_read_.end(), *path) == files_read_.end()) {
            files_read_.push_back(*path);
        }
        return Bytes(text->begin(), text->end());
    }

    // --- statements ---

    void Add(NameOrOrdinal type, NameOrOrdinal name, Bytes data, const Location& where) {
        // Type and name must both match to be a duplicate: menu 1 and dialog 1 can exist side by
        // side.
        for (const Resource& r : resources_) {
            if (SameKey(r.type, type) && SameKey(r.name, name)) {
                Fail(where, "duplicate resource " +
                                (name.is_ordinal ? std::to_string(name.ordinal) : name.name));
            }
        }
        resources_.push_back(Resource{std::move(type), std::move(name), std::move(data)});
    }

    void Statement() {
        // Not null, because Run calls this while tokens are left. STRINGTABLE is tested before a
        // name is read, since that statement has none.
        const Token* first = Peek();
        if (IsWord(first, "STRINGTABLE")) {
            ++pos_;
            StringTable();
            return;
        }
        if (first->kind == TokenKind::Word &&
            Contains(kUnsupportedStatements, Upper(first->text))) {
            Fail(first->where, Upper(first->text) + " is not part of Windows 3.0 resource scripts");
        }
        Location where = first->where;
        NameOrOrdinal name = Name("a resource name");
        const Token& type = Next("a resource type");
        // Stays empty for anything but a bare word, so a quoted "MENU" matches no keyword and
        // becomes a user-defined type of that name.
        std::string keyword = type.kind == TokenKind::Word ? Upper(type.text) : "";
        if (keyword == "DIALOG") {
            Add(Ordinal(kRtDialog), name, DialogStatement(), where);
        } else if (keyword == "MENU") {
            SkipMemoryOptions();
            Add(Ordinal(kRtMenu), name, EncodeMenu(MenuBlock(0)), where);
        } else if (keyword == "ACCELERATORS") {
            Add(Ordinal(kRtAccelerator), name, AcceleratorsStatement(), where);
        } else if (keyword == "ICON" || keyword == "CURSOR") {
            IconStatement(name, keyword == "CURSOR", where);
        } else if (keyword == "BITMAP") {
            SkipMemoryOptions();
            // Faults in the file's content are reported at the file name, whereas duplicates are
            // reported at the start of the statement.
            Location at = Here();
            Bytes file = ReadFile();
            std::string error;
            std::optional<Bytes> dib = ConvertBitmapFile(file, error);
            if (!dib) {
                Fail(at, error);
            }
            Add(Ordinal(kRtBitmap), name, std::move(*dib), where);
        } else if (keyword == "RCDATA") {
            Add(Ordinal(kRtRcData), name, UserData(), where);
        } else if (Contains(kUnsupportedTypes, keyword)) {
            Fail(type.where, keyword + " resources are not supported");
        } else if (type.kind == TokenKind::Punct) {
            --pos_;
            Unexpected("a resource type");
        } else {
            // Gives the type token back so that Name can read it again, this time as an ordinal or
            // a name in capitals.
            --pos_;
            NameOrOrdinal user_type = Name("a resource type");
            Add(std::move(user_type), name, UserData(), where);
        }
    }

    Bytes DialogStatement() {
        SkipMemoryOptions();
        Dialog dialog;
        Rectangle(dialog.x, dialog.y, dialog.cx, dialog.cy);

        // Optional, so that an explicit STYLE 0 differs from no STYLE at all, which gets the
        // default. A second STYLE replaces the first.
        std::optional<std::uint32_t> style;
        bool has_caption = false;
        bool has_font = false;
        while (!IsBegin()) {
            if (AcceptWord("STYLE")) {
                style = Style(0);
            } else if (AcceptWord("CAPTION")) {
                dialog.caption = String("the caption string");
                has_caption = true;
            } else if (AcceptWord("FONT")) {
                dialog.point_size = Word16("point size");
                ExpectComma("the point size");
                dialog.face = String("the face name");
                has_font = true;
            } else if (AcceptWord("MENU")) {
                dialog.menu = Name("a menu name");
            } else if (AcceptWord("CLASS")) {
                dialog.class_name = WordOrString("a class name").text;
            } else {
                Unexpected("STYLE, CAPTION, FONT, MENU, CLASS or BEGIN");
            }
        }
        // The implied bits are added after the loop, so CAPTION or FONT may come before STYLE
        // without being overwritten. With a caption and no STYLE, 0x80880000 becomes 0x80C80000.
        dialog.style = style.value_or(kWsPopup | kWsBorder | kWsSysMenu);
        if (has_caption) {
            dialog.style |= kWsCaption;
        }
        if (has_font) {
            // This bit tells a reader of the template that a point size and face name are present,
            // so it has to agree with the FONT statement.
            dialog.style |= kDsSetFont;
        }
        ExpectBegin("dialog");
        while (!AcceptEnd("dialog")) {
            Location where = Here();
            dialog.items.push_back(Control());
            // Checked after the push, so the 255th control passes and the 256th is reported at its
            // own place.
            if (dialog.items.size() > kMaxDialogItems) {
                Fail(where, "a dialog holds at most 255 controls");
            }
        }
        return EncodeDialog(dialog);
    }

    NameOrOrdinal ControlText() {
        const Token* token = Peek();
        if (token != nullptr && token->kind == TokenKind::String) {
            ++pos_;
            return NameOrOrdinal{false, 0, token->text};
        }
        // A word that is a built-in constant begins an expression and yields an ordinal. Other
        // words are names and, unlike those from Name, keep their spelling.
        if (token != nullptr && token->kind == TokenKind::Word && !BuiltinConstant(token->text)) {
            ++pos_;
            return NameOrOrdinal{false, 0, token->text};
        }
        return Ordinal(Word16("control text ordinal"));
    }

    // Stops after the height without taking a comma, so the caller can decide whether a style may
    // follow.
    void Rectangle(std::int16_t& x, std::int16_t& y, std::int16_t& cx, std::int16_t& cy) {
        x = Coordinate("x");
        ExpectComma("x");
        y = Coordinate("y");
        ExpectComma("y");
        cx = Coordinate("width");
        ExpectComma("width");
        cy = Coordinate("height");
    }

    // Reads one of three layouts: CONTROL with its style before the rectangle, ICON with an
    // optional size, or a form from kControlForms with an optional style at the end.
    DialogItem Control() {
        const Token& keyword_token = Next("a control");
        std::string keyword =
            keyword_token.kind == TokenKind::Word ? Upper(keyword_token.text) : "";
        DialogItem item;
        if (keyword == "CONTROL") {
            item.text = ControlText();
            ExpectComma("the text");
            item.id = Word16("control id");
            ExpectComma("the id");
            const Token& cls = WordOrString("a class name");
            for (const ClassName& known : kPredefinedClasses) {
                if (Upper(cls.text) == known.name) {
                    item.class_code = known.code;
                }
            }
            if (item.class_code == 0) {
                if (cls.text.empty()) {
                    Fail(cls.where, "empty class name");
                }
                // A class outside the table is kept by name, in the spelling of the script.
                item.class_name = cls.text;
            }
            ExpectComma("the class");
            // A control is a visible child unless the script removes those bits with NOT.
            item.style = Style(kWsChild | kWsVisible);
            ExpectComma("the style");
            Rectangle(item.x, item.y, item.cx, item.cy);
            return item;
        }
        if (keyword == "ICON") {
            item.text = ControlText();
            ExpectComma("the icon name");
            item.id = Word16("control id");
            ExpectComma("the id");
            item.x = Coordinate("x");
            ExpectComma("x");
            item.y = Coordinate("y");
            item.class_code = kClassStatic;
            item.style = kWsChild | kWsVisible | kSsIcon;
            // Width and height come as a pair, and a style can follow only when they are given.
            // Without them the size keeps the defaults of DialogItem.
            if (AcceptPunct(",")) {
                item.cx = Coordinate("width");
                ExpectComma("width");
                item.cy = Coordinate("height");
                if (AcceptPunct(",")) {
                    item.style = Style(item.style);
                }
            }
            return item;
        }
        for (const ControlForm& form : kControlForms) {
            if (keyword != form.keyword) {
                continue;
            }
            if (form.has_text) {
                item.text = NameOrOrdinal{false, 0, String("the control text")};
                ExpectComma("the text");
            }
            item.id = Word16("control id");
            ExpectComma("the id");
            Rectangle(item.x, item.y, item.cx, item.cy);
            item.class_code = form.class_code;
            item.style = kWsChild | kWsVisible | form.style;
            if (AcceptPunct(",")) {
                // The given style modifies the default and does not replace it: "NOT WS_GROUP" on
                // an LTEXT turns 0x50020000 into 0x50000000.
                item.style = Style(item.style);
            }
            return item;
        }
        --pos_;
        Unexpected("a control statement or END");
    }

    // Reads one BEGIN to END block and calls itself for the block of each popup, with the depth
    // raised by one.
    std::vector<MenuItem> MenuBlock(int depth) {
        if (depth > kMaxMenuDepth) {
            Fail(Here(), "menus nested too deeply");
        }
        ExpectBegin("menu");
        std::vector<MenuItem> items;
        while (!AcceptEnd("menu")) {
            MenuItem item;
            if (AcceptWord("MENUITEM")) {
                // A separator is stored as an untouched MenuItem, without text, id or options
                // being read.
                if (!AcceptWord("SEPARATOR")) {
                    item.text = String("the item text");
                    ExpectComma("the item text");
                    item.id = Word16("menu id");
                    item.options = MenuOptions();
                }
            } else if (AcceptWord("POPUP")) {
                // Kept for the check after the nested block, when the cursor is far past the
                // popup's text.
                Location where = Here();
                item.text = String("the popup text");
                item.popup = true;
                item.options = MenuOptions();
                item.children = MenuBlock(depth + 1);
                if (item.children.empty()) {
                    Fail(where, "popup \"" + item.text + "\" has no items");
                }
            } else {
                Unexpected("MENUITEM, POPUP or END");
            }
            items.push_back(std::move(item));
        }
        // An empty nested block is left to the caller, which can name the popup and point at it.
        if (items.empty() && depth == 0) {
            Fail(Here(), "the menu has no items");
        }
        return items;
    }

    // Commas between options may be left out, but one that is present must be followed by an
    // option. ", GRAYED, CHECKED" gives 0x0001 | 0x0008 = 0x0009. The first other token ends the
    // list and stays unread.
    std::uint16_t MenuOptions() {
        std::uint16_t options = 0;
        while (true) {
            bool comma = AcceptPunct(",");
            const Token* token = Peek();
            const Option* found = nullptr;
            for (const Option& option : kMenuOptions) {
                if (IsWord(token, option.keyword)) {
                    found = &option;
                }
            }
            if (found == nullptr) {
                if (comma) {
                    Unexpected("a menu option");
                }
                return options;
            }
            options |= found->bits;
            ++pos_;
        }
    }

    Bytes AcceleratorsStatement() {
        SkipMemoryOptions();
        ExpectBegin("accelerator table");
        std::vector<Accelerator> entries;
        while (!AcceptEnd("accelerator table")) {
            Location where = Here();
            // A quoted key is held back until the options are read, because its code depends on
            // whether VIRTKEY follows.
            std::optional<std::string> text;
            std::uint16_t key = 0;
            if (Peek()->kind == TokenKind::String) {
                text = Next("an accelerator key").text;
            } else {
                key = Word16("accelerator key");
            }
            ExpectComma("the key");
            Accelerator entry;
            entry.id = Word16("command id");
            bool ascii = false;
            bool virtkey = false;
            while (true) {
                // As with menu options, the comma is optional, but a comma with no option after it
                // is an error.
                bool comma = AcceptPunct(",");
                if (AcceptWord("ASCII")) {
                    ascii = true;
                } else if (AcceptWord("VIRTKEY")) {
                    virtkey = true;
                } else if (AcceptWord("NOINVERT")) {
                    entry.flags |= 0x02;
                } else if (AcceptWord("SHIFT")) {
                    entry.flags |= 0x04;
                } else if (AcceptWord("CONTROL")) {
                    entry.flags |= 0x08;
                } else if (AcceptWord("ALT")) {
                    entry.flags |= 0x10;
                } else if (comma) {
                    Unexpected("an accelerator option");
                } else {
                    break;
                }
            }
            if (ascii && virtkey) {
                Fail(where, "an accelerator is either ASCII or VIRTKEY");
            }
            // 0x0C covers SHIFT (0x04) and CONTROL (0x08). ALT (0x10) is left out because it may
            // also go with an ASCII key.
            if ((entry.flags & 0x0C) && !virtkey) {
                Fail(where, "SHIFT and CONTROL need VIRTKEY");
            }
            if (text) {
                key = AcceleratorKey(*text, virtkey, where);
            }
            if (virtkey) {
                entry.flags |= 0x01;
            }
            entry.key = key;
            entries.push_back(entry);
        }
        if (entries.empty()) {
            Fail(Here(), "the accelerator table has no entries");
        }
        return EncodeAccelerators(entries);
    }

    static std::uint16_t AcceleratorKey(const std::string& text, bool virtkey,
                                        const Location& where) {
        // The length test leaves a lone "^" as an ordinary character. "^C" gives 'C' - 'A' + 1 =
        // 3, the control code, and "^c" gives the same.
        if (text.size() == 2 && text[0] == '^') {
            if (virtkey) {
                Fail(where, "\"^\" keys are ASCII keys and cannot be VIRTKEY");
            }
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
            if (letter < 'A' || letter > 'Z') {
                Fail(where, "\"^\" must be followed by a letter");
            }
            return static_cast<std::uint16_t>(letter - 'A' + 1);
        }
        if (text.size() != 1) {
            Fail(where, "an accelerator key is one character or \"^\" and a letter");
        }
        // Going through unsigned char keeps characters above 0x7F in the range 128 to 255; a
        // signed char would turn into a large 16-bit value.
        auto c = static_cast<unsigned char>(text[0]);
        // Virtual-key codes of letters are their capitals.
        return virtkey ? static_cast<std::uint16_t>(std::toupper(c)) : c;
    }

    void StringTable() {
        SkipMemoryOptions();
        ExpectBegin("string table");
        while (!AcceptEnd("string table")) {
            Location where = Here();
            std::uint16_t id = Word16("string id");
            // The comma between id and string is optional.
            AcceptPunct(",");
            std::string text = String("the string");
            // A string block stores the length of a string in one byte.
            if (text.size() > 255) {
                Fail(where, "string " + std::to_string(id) + " is longer than 255 characters");
            }
            // emplace does not overwrite, so a repeated id is detected. The map is shared by all
            // tables of the script, so repeats across tables are found as well.
            if (!strings_.emplace(id, std::move(text)).second) {
                Fail(where, "duplicate string id " + std::to_string(id));
            }
        }
    }

    void EmitStrings() {
        std::map<std::uint16_t, std::array<std::optional<std::string>, 16>> blocks;
        for (const auto& [id, text] : strings_) {
            // Blocks hold 16 strings and are numbered from 1, because 0 is not a valid ordinal. Id
            // 35 goes to block 35 / 16 + 1 = 3, slot 35 % 16 = 3. Slots without a string stay
            // empty.
            blocks[static_cast<std::uint16_t>(id / 16 + 1)][id % 16] = text;
        }
        for (const auto& [block, strings] : blocks) {
            // A block may draw on several tables, so a clash is reported at the end of the script
            // and not at one statement.
            Add(Ordinal(kRtString), Ordinal(block), EncodeStringBlock(strings), end_);
        }
    }

    void IconStatement(const NameOrOrdinal& name, bool cursor, const Location& where) {
        SkipMemoryOptions();
        Location at = Here();
        Bytes file = ReadFile();
        // A reference, so the increments below advance the member. Icons and cursors count
        // separately because they are different resource types.
        std::uint16_t& next = cursor ? next_cursor_ : next_icon_;
        std::string error;
        // The converter gets the number of the first image, and the loop below must hand out
        // numbers from that same start, in order, for the group to refer to the right images. If
        // one icon file uses 1 to 3, the next starts at 4.
        std::optional<IconResources> converted = ConvertIconFile(file, cursor, next, error);
        if (!converted) {
            Fail(at, error);
        }
        for (Bytes& image : converted->images) {
            Add(Ordinal(cursor ? kRtCursor : kRtIcon), Ordinal(next++), std::move(image), where);
        }
        Add(Ordinal(cursor ? kRtGroupCursor : kRtGroupIcon), name, std::move(converted->group),
            where);
    }

    Bytes UserData() {
        SkipMemoryOptions();
        // Without BEGIN or a brace, what follows is taken as the name of a file whose bytes become
        // the data.
        if (!IsBegin()) {
            return ReadFile();
        }
        ExpectBegin("data");
        Bytes data;
        while (!AcceptEnd("data")) {
            if (AcceptPunct(",")) {
                continue;  // commas only separate the items
            }
            const Token* token = Peek();
            if (token->kind == TokenKind::String) {
                // Only the characters are copied, with no terminating zero; a script that needs
                // one must write it.
                data.insert(data.end(), token->text.begin(), token->text.end());
                ++pos_;
                continue;
            }
            Location where = token->where;
            Value v = Expression();
            std::size_t width = v.is_long ? 4 : 2;
            // A value without L must fit a WORD, signed or unsigned, as in Word16; a long value
            // uses all 32 bits and needs no check.
            if (!v.is_long && v.value > 0xFFFF && v.value < 0xFFFF8000u) {
                Fail(where, "value " + std::to_string(v.value) +
                                " does not fit in a WORD (write it with L for a DWORD)");
            }
            // Lowest byte first: 0x1234 is stored as 34 12, and 1L as 01 00 00 00.
            for (std::size_t i = 0; i < width; ++i) {
                data.push_back(static_cast<std::uint8_t>(v.value >> (8 * i)));
            }
        }
        return data;
    }

    std::vector<Token> tokens_;
    // Index of the next unread token; equal to the size of tokens_ when the input is used up.
    std::size_t pos_ = 0;
    const SourceFiles& sources_;
    std::vector<std::string>& files_read_;
    Location end_;
    std::vector<Resource> resources_;
    // Collects the strings of all tables by id until EmitStrings packs them into blocks.
    std::map<std::uint16_t, std::string> strings_;
    // Image numbers start at 1 since 0 is not an ordinal, and they run on across all the
    // statements of a script.
    std::uint16_t next_icon_ = 1;
    std::uint16_t next_cursor_ = 1;
};

}  // namespace

// Script faults come back in the result; other exceptions, such as running out of memory, pass
// through to the caller. A script that yields no tokens succeeds with no resources.
CompileResult Compile(const std::string& path, const SourceFiles& sources) {
    CompileResult result;
    try {
        std::vector<Token> tokens = Preprocess(path, sources, result.files_read);
        // files_read goes in by reference, so files opened by the parser join those from
        // Preprocess, and the list survives a fault.
        Parser parser(std::move(tokens), sources, result.files_read, Location{path, 1});
        result.resources = parser.Run();
        // Reached only when the whole script has been parsed, so ok goes with a complete list of
        // resources.
        result.ok = true;
    } catch (const ScriptError& error) {
        result.error = error;
        result.resources.clear();
    }
    return result;
}

}  // namespace rc
