/*
 * Turns a script and its includes into one flat list of tokens with macros expanded and skipped
 * branches left out, and evaluates constant expressions over such lists. A file passes through
 * StripComments, SplitLines and then, line by line, either Directive or LexLine and Expand. An
 * #include recurses into ReadFile with the same macro table, condition stack and token list, so
 * what a header defines holds for the lines after it. ExpressionParser serves #if here and works
 * on a token list and position given by its caller. A fault is thrown as a ScriptError by Fail and
 * is not caught here.
 */
#include "script.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

namespace rc {
namespace {

namespace fs = std::filesystem;

// Recursion limits: a file that includes itself, or an expression with thousands of parentheses,
// ends in an error message instead of exhausting the stack.
constexpr int kMaxIncludeDepth = 32;
constexpr int kMaxExpansionDepth = 64;
constexpr int kMaxExpressionDepth = 200;
// Bounds on what includes and macros may multiply a script into.
constexpr int kMaxIncludes = 1000;
constexpr std::size_t kMaxTokens = std::size_t{1} << 22;

[[noreturn]] void Fail(const Location& where, std::string message) {
    throw ScriptError{where, std::move(message)};
}

bool IsWordStart(char c) {
    // The cast matters here and in the calls like it: <cctype> functions are undefined for
    // negative values, which a plain char above 0x7F may have.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Replaces comments by blanks, keeping every newline so that line numbers stay right.
std::string StripComments(std::string_view text) {
    // Knows string and character literals, so `"a//b"` stays whole. Runs before lines are joined,
    // so a backslash at the end of a // comment goes with the comment and does not pull in the
    // next line.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            // A literal runs to its closing quote or the end of the line.
            out += c;
            ++i;
            // Stopping at the newline keeps a stray apostrophe from swallowing the lines after it;
            // the newline is then copied as ordinary text.
            while (i < text.size() && text[i] != '\n') {
                out += text[i];
                // Copies the escaped character with its backslash, so `\"` does not end the
                // literal. A backslash before a newline is left alone for SplitLines to join.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                    out += text[++i];
                } else if (text[i] == c) {
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            out += ' ';
            while (i < text.size() &&
                   !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                if (text[i] == '\n') {
                    out += '\n';
                }
                ++i;
            }
            i = std::min(text.size(), i + 2);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

struct Line {
    std::string text;
    int number = 0;
};

// Splits into logical lines, joining a line that ends in a backslash with the next.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 1;
    std::size_t start = 0;
    Line current;
    bool continuing = false;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view piece = text.substr(start, end - start);
        // Removed before the backslash test, so that joining also works in files with CR LF line
        // ends.
        if (!piece.empty() && piece.back() == '\r') {
            piece.remove_suffix(1);
        }
        if (!continuing) {
            current = Line{"", number};
        }
        if (!piece.empty() && piece.back() == '\\') {
            current.text.append(piece.substr(0, piece.size() - 1));
            continuing = true;
        } else {
            current.text.append(piece);
            lines.push_back(std::move(current));
            continuing = false;
        }
        ++number;
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    if (continuing) {
        lines.push_back(std::move(current));
    }
    return lines;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Reads the string literal that starts at text[i] (the opening quote).
std::string LexString(std::string_view text, std::size_t& i, const Location& where) {
    // Leaves `i` just past the closing quote. `text` is a single logical line, so running out of
    // it means that the quote was not closed.
    std::string out;
    ++i;
    while (true) {
        if (i >= text.size()) {
            Fail(where, "unterminated string");
        }
        char c = text[i++];
        if (c == '"') {
            // A doubled quote stands for one quote: `"a ""b"""` gives a "b".
            if (i < text.size() && text[i] == '"') {
                out += '"';
                ++i;
                continue;
            }
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size()) {
            Fail(where, "unterminated string");
        }
        char e = text[i++];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case '?':
                out += '?';
                break;
            case 'x':
            case 'X': {
                int value = 0;
                int digits = 0;
                // Takes two digits at most, so `\x414` is the character 0x41 followed by "4".
                while (digits < 2 && i < text.size() && HexDigit(text[i]) >= 0) {
                    value = value * 16 + HexDigit(text[i++]);
                    ++digits;
                }
                if (digits == 0) {
                    Fail(where, "\\x used with no hex digits");
                }
                out += static_cast<char>(value);
                break;
            }
            default:
                // Up to three octal digits: `\101` is 1, then 8, then 65, the letter A, while
                // `\400` would be 256 and is refused.
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    int digits = 1;
                    while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
                        value = value * 8 + (text[i++] - '0');
                        ++digits;
                    }
                    if (value > 0xFF) {
                        Fail(where, "octal escape out of range");
                    }
                    out += static_cast<char>(value);
                } else {
                    // An unknown escape keeps its backslash, so "c:\dir" comes out unchanged.
                    out += '\\';
                    out += e;
                }
        }
    }
}

// Leaves `i` after the digits and suffix. A leading 0 does not mean octal: 010 is ten. The value
// is built in 64 bits and tested after each digit, so 4294967295 passes, 4294967296 is refused and
// a long run of digits cannot wrap.
Token LexNumber(std::string_view text, std::size_t& i, const Location& where) {
    std::uint64_t value = 0;
    bool hex = text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X');
    std::size_t start = i;
    if (hex) {
        i += 2;
        std::size_t digits = i;
        while (i < text.size() && HexDigit(text[i]) >= 0) {
            value = value * 16 + static_cast<unsigned>(HexDigit(text[i++]));
            if (value > 0xFFFFFFFFu) {
                Fail(where, "number too large");
            }
        }
        if (i == digits) {
            Fail(where, "bad number '" + std::string(text.substr(start, i - start)) + "'");
        }
    } else {
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
            if (value > 0xFFFFFFFFu) {
                Fail(where, "number too large");
            }
        }
    }
    Token token{TokenKind::Number, "", static_cast<std::uint32_t>(value), false, where};
    // strchr also finds the terminating zero, hence the extra test for '\0'. U is accepted without
    // effect; L marks the number as long.
    while (i < text.size() && std::strchr("lLuU", text[i]) != nullptr && text[i] != '\0') {
        if (text[i] == 'l' || text[i] == 'L') {
            token.is_long = true;
        }
        ++i;
    }
    if (i < text.size() && (IsWordChar(text[i]) || text[i] == '.')) {
        std::size_t end = i;
        while (end < text.size() && (IsWordChar(text[end]) || text[end] == '.')) {
            ++end;
        }
        Fail(where, "bad number '" + std::string(text.substr(start, end - start)) + "'");
    }
    token.text = std::string(text.substr(start, i - start));
    return token;
}

void LexLine(std::string_view text, const Location& where, std::vector<Token>& out) {
    static constexpr std::string_view kPairs[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (IsWordStart(c)) {
            std::size_t start = i;
            // The dot belongs to a word, so an unquoted file name such as app.ico is one token. It
            // also means that `A.B` is not a use of macro A.
            while (i < text.size() && (IsWordChar(text[i]) || text[i] == '.')) {
                ++i;
            }
            std::string word(text.substr(start, i - start));
            if ((word == "L" || word == "l") && i < text.size() && text[i] == '"') {
                Fail(where, "wide strings are not part of Windows 3.0 resources");
            }
            out.push_back(Token{TokenKind::Word, std::move(word), 0, false, where});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            out.push_back(LexNumber(text, i, where));
        } else if (c == '"') {
            out.push_back(Token{TokenKind::String, LexString(text, i, where), 0, false, where});
        } else if (std::strchr(",|{}()+-*/%~&!^<>=", c) != nullptr) {
            std::string punct(1, c);
            if (i + 1 < text.size()) {
                std::string_view two = text.substr(i, 2);
                if (std::find(std::begin(kPairs), std::end(kPairs), two) != std::end(kPairs)) {
                    punct = std::string(two);
                }
            }
            i += punct.size();
            out.push_back(Token{TokenKind::Punct, std::move(punct), 0, false, where});
        } else {
            std::string shown = std::isprint(static_cast<unsigned char>(c))
                                    ? std::string(1, c)
                                    : "\\x" + std::to_string(static_cast<unsigned char>(c));
            Fail(where, "unexpected character '" + shown + "'");
        }
    }
}

// The body is kept as written and expanded at the point of use, so it sees definitions made after
// its own.
struct Macro {
    std::vector<Token> body;
    bool function_like = false;
};

struct Conditional {
    bool active = true;  // this branch is being read
    bool taken = false;  // some branch of the group has been read
    bool parent_active = true;
    bool seen_else = false;
    Location opened;
};

// Holds the state that the files of one run share. Run moves the token list out, so an object is
// good for one run. `files_read` belongs to the caller and keeps the names gathered so far even
// when a fault is thrown.
class Preprocessor {
  public:
    Preprocessor(const SourceFiles& sources, std::vector<std::string>& files_read)
        : sources_(sources), files_read_(files_read) {}

    std::vector<Token> Run(const std::string& path) {
        ReadFile(path, Location{path, 0}, 0);
        return std::move(tokens_);
    }

  private:
    void ReadFile(const std::string& path, const Location& from, int depth) {
        if (depth > kMaxIncludeDepth) {
            Fail(from, "#include nested too deeply");
        }
        // The depth limit alone is not enough: in a chain of headers that each include the next
        // one twice, the work doubles at every level. The main file counts as one of the 1000.
        if (++files_opened_ > kMaxIncludes) {
            Fail(from, "too many #include directives");
        }
        std::optional<std::string> text = sources_.read(path);
        if (!text) {
            Fail(from, "cannot open file '" + path + "'");
        }
        if (std::find(files_read_.begin(), files_read_.end(), path) == files_read_.end()) {
            files_read_.push_back(path);
        }
        std::string ext = Upper(fs::path(path).extension().string());
        // In files with these extensions, lines that are not directives are skipped without being
        // lexed, so C declarations in a shared header are passed over.
        bool directives_only = ext == ".H" || ext == ".HPP" || ext == ".C";

        // Remembers the nesting at entry, so an #if opened in this file must be closed before its
        // end; the message points at the #if.
        std::size_t base = conditionals_.size();
        for (const Line& line : SplitLines(StripComments(*text))) {
            Location where{path, line.number};
            std::string_view body = line.text;
            std::size_t first = body.find_first_not_of(" \t\f\v");
            if (first == std::string_view::npos) {
                continue;
            }
            body.remove_prefix(first);
            if (body.front() == '#') {
                Directive(body.substr(1), where, depth);
            } else if (Active() && !directives_only) {
                std::vector<Token> raw;
                LexLine(body, where, raw);
                for (const Token& token : raw) {
                    Expand(token, tokens_, 0);
                }
            }
        }
        if (conditionals_.size() > base) {
            Fail(conditionals_.back().opened, "#if without #endif");
        }
    }

    // Looking at the top is enough, because a nested group is made active only when its parent is.
    bool Active() const { return conditionals_.empty() || conditionals_.back().active; }

    // Replaces a macro name by its body and expands that in turn: with `#define A B` and `#define
    // B 3`, A becomes 3. Numbers and strings pass unchanged, so a macro name inside a string is
    // left alone.
    void Expand(const Token& token, std::vector<Token>& out, int depth) {
        // Guards against doubling: if macros each name the one before twice, 22 steps already make
        // 4194304 tokens.
        if (out.size() > kMaxTokens) {
            Fail(token.where, "the script expands to too many tokens");
        }
        if (token.kind != TokenKind::Word) {
            out.push_back(token);
            return;
        }
        auto found = macros_.find(token.text);
        // A name that is being expanded is left as a plain word, so `#define X X` ends after one
        // step instead of recursing.
        if (found == macros_.end() || expanding_.contains(token.text)) {
            out.push_back(token);
            return;
        }
        if (found->second.function_like) {
            Fail(token.where, "function-like macro '" + token.text + "' is not supported");
        }
        if (depth > kMaxExpansionDepth) {
            Fail(token.where, "macro '" + token.text + "' expands too deeply");
        }
        expanding_.insert(token.text);
        std::vector<Token> body = found->second.body;
        for (Token part : body) {
            // Tokens take the place of the use, so a later fault points to the script line and not
            // to the #define.
            part.where = token.where;
            Expand(part, out, depth + 1);
        }
        expanding_.erase(token.text);
    }

    // Handles the conditional directives first, even in a skipped branch, because their nesting
    // has to be counted there too. The rest take effect in active text.
    void Directive(std::string_view rest, const Location& where, int depth) {
        std::size_t i = rest.find_first_not_of(" \t");
        if (i == std::string_view::npos) {
            return;  // the null directive
        }
        std::size_t end = i;
        while (end < rest.size() && IsWordChar(rest[end])) {
            ++end;
        }
        std::string name(rest.substr(i, end - i));
        std::string_view args = rest.substr(end);

        if (name == "if" || name == "ifdef" || name == "ifndef") {
            bool condition = false;
            // In a skipped branch the condition is not evaluated, so its contents cannot fail, yet
            // the group is pushed so that its #endif finds a partner.
            if (Active()) {
                condition =
                    name == "if"
                        ? Evaluate(args, where)
                        : (macros_.contains(OneName(args, where, name)) == (name == "ifdef"));
            }
            conditionals_.push_back(
                Conditional{Active() && condition, condition, Active(), false, where});
        } else if (name == "elif") {
            Conditional& top = Top(where, name);
            if (top.seen_else) {
                Fail(where, "#elif after #else");
            }
            // The order of tests stops evaluation once a branch has been taken. For #if 0, #elif
            // 1, #elif 1, #else, the first #elif is read; `taken` then keeps the other two out.
            bool condition = top.parent_active && !top.taken && Evaluate(args, where);
            top.active = condition;
            top.taken = top.taken || condition;
        } else if (name == "else") {
            Conditional& top = Top(where, name);
            if (top.seen_else) {
                Fail(where, "#else after #else");
            }
            top.seen_else = true;
            top.active = top.parent_active && !top.taken;
            top.taken = true;
        } else if (name == "endif") {
            Top(where, name);
            conditionals_.pop_back();
        } else if (!Active()) {
            return;  // other directives in a skipped branch are not read
        } else if (name == "define") {
            Define(args, where);
        } else if (name == "undef") {
            macros_.erase(OneName(args, where, name));
        } else if (name == "include") {
            Include(args, where, depth);
        } else if (name == "pragma") {
            return;
        } else if (name == "error") {
            std::string message(args);
            std::size_t first = message.find_first_not_of(" \t");
            Fail(where, "#error " + (first == std::string::npos ? "" : message.substr(first)));
        } else {
            Fail(where, "unknown directive #" + name);
        }
    }

    Conditional& Top(const Location& where, const std::string& name) {
        if (conditionals_.empty()) {
            Fail(where, "#" + name + " without #if");
        }
        return conditionals_.back();
    }

    std::string OneName(std::string_view args, const Location& where, const std::string& name) {
        std::vector<Token> tokens;
        LexLine(args, where, tokens);
        if (tokens.size() != 1 || tokens[0].kind != TokenKind::Word) {
            Fail(where, "#" + name + " needs one name");
        }
        return tokens[0].text;
    }

    // Finds the name by hand instead of with LexLine, because spacing counts here: `#define A(x)`
    // is function-like, `#define A (1)` is a plain macro with a body in parentheses. An empty body
    // leaves the name defined and expanding to nothing, and a new definition replaces the old one.
    void Define(std::string_view args, const Location& where) {
        std::size_t i = args.find_first_not_of(" \t");
        if (i == std::string_view::npos || !IsWordStart(args[i])) {
            Fail(where, "#define needs a name");
        }
        std::size_t end = i;
        while (end < args.size() && IsWordChar(args[end])) {
            ++end;
        }
        std::string name(args.substr(i, end - i));
        Macro macro;
        if (end < args.size() && args[end] == '(') {
            // Recorded so that a use is reported; the parameters and body are not read.
            macro.function_like = true;
        } else {
            LexLine(args.substr(end), where, macro.body);
        }
        macros_[name] = std::move(macro);
    }

    // Cuts the name out of the raw text, so backslashes in a DOS path are not taken as escapes and
    // macros in it are not expanded.
    void Include(std::string_view args, const Location& where, int depth) {
        std::size_t i = args.find_first_not_of(" \t");
        if (i == std::string_view::npos || (args[i] != '"' && args[i] != '<')) {
            Fail(where, "#include needs \"file\" or <file>");
        }
        char close = args[i] == '"' ? '"' : '>';
        std::size_t end = args.find(close, i + 1);
        if (end == std::string_view::npos) {
            Fail(where, "#include name is not closed");
        }
        std::string name(args.substr(i + 1, end - i - 1));
        if (name.empty()) {
            Fail(where, "#include needs a file name");
        }
        std::optional<std::string> path = LocateFile(name, where.file, sources_, close == '"');
        if (!path) {
            // Reached when the search found nothing, so a windows.h in an include directory takes
            // precedence. The quoted form gets no such exception.
            if (close == '>' && Upper(name) == "WINDOWS.H") {
                return;  // its constants are built into the compiler
            }
            Fail(where, "cannot open include file '" + name + "'");
        }
        ReadFile(*path, where, depth + 1);
    }

    // Replaces `defined X` by 1 or 0 before X can be expanded; otherwise, with X defined as 5, it
    // would read `defined 5`. Names left over after expansion count as 0.
    bool Evaluate(std::string_view args, const Location& where) {
        std::vector<Token> raw;
        LexLine(args, where, raw);
        std::vector<Token> tokens;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i].kind == TokenKind::Word && raw[i].text == "defined") {
                bool parens = i + 1 < raw.size() && raw[i + 1].text == "(";
                std::size_t at = i + (parens ? 2 : 1);
                if (at >= raw.size() || raw[at].kind != TokenKind::Word ||
                    (parens && (at + 1 >= raw.size() || raw[at + 1].text != ")"))) {
                    Fail(where, "defined needs a name");
                }
                tokens.push_back(Token{TokenKind::Number, "",
                                       macros_.contains(raw[at].text) ? 1u : 0u, false, where});
                i = at + (parens ? 1 : 0);
            } else {
                Expand(raw[i], tokens, 0);
            }
        }
        if (tokens.empty()) {
            Fail(where, "#if needs an expression");
        }
        std::size_t pos = 0;
        ExpressionParser parser(
            tokens, pos, [](const std::string&) { return std::optional<std::uint32_t>(); }, true,
            where);
        Value value = parser.Parse();
        if (pos != tokens.size()) {
            Fail(where, "unexpected '" + tokens[pos].text + "' in #if");
        }
        return value.value != 0;
    }

    const SourceFiles& sources_;
    std::vector<std::string>& files_read_;
    std::vector<Token> tokens_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> expanding_;
    std::vector<Conditional> conditionals_;
    int files_opened_ = 0;
};

}  // namespace

// Tries the directory of the including file, if `search_local`, then the include directories in
// the order given; the first file that can be read wins. An absolute name is tried by itself.
std::optional<std::string> LocateFile(const std::string& name, const std::string& from_file,
                                      const SourceFiles& sources, bool search_local) {
    // Scripts written for DOS separate directories with backslashes.
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    fs::path wanted(portable);
    std::vector<fs::path> candidates;
    if (wanted.is_absolute()) {
        candidates.push_back(wanted);
    } else {
        if (search_local) {
            candidates.push_back(fs::path(from_file).parent_path() / wanted);
        }
        for (const std::string& dir : sources.include_dirs) {
            candidates.push_back(fs::path(dir) / wanted);
        }
    }
    for (const fs::path& candidate : candidates) {
        // Normalizing turns res/../inc/a.h and inc/a.h into the same string, which keeps such
        // duplicates out of the list of files read.
        std::string path = candidate.lexically_normal().string();
        // Reading serves as the existence test; the contents are dropped, so the caller has to
        // read the file itself.
        if (sources.read(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::vector<Token> Preprocess(const std::string& path, const SourceFiles& sources,
                              std::vector<std::string>& files_read) {
    return Preprocessor(sources, files_read).Run(path);
}

// `pos` is the caller's own cursor: after parsing it stands on the first token not used. `end` is
// the place reported when the tokens run out.
ExpressionParser::ExpressionParser(const std::vector<Token>& tokens, std::size_t& pos,
                                   SymbolLookup lookup, bool unknown_is_zero, Location end)
    : tokens_(tokens),
      pos_(pos),
      lookup_(std::move(lookup)),
      unknown_is_zero_(unknown_is_zero),
      end_(std::move(end)) {}

const Token* ExpressionParser::Peek() const {
    return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr;
}

Location ExpressionParser::Here() const {
    return pos_ < tokens_.size() ? tokens_[pos_].where : end_;
}

Value ExpressionParser::Parse() {
    return Binary(1);
}

// Starts above the level of `|`, so that operator is left to the caller: on `1 | 2` it returns 1
// and stops at `|`. Inside parentheses Unary calls Parse, so `(1 | 2)` still gives 3.
Value ExpressionParser::ParseWithoutOr() {
    return Binary(4);
}

namespace {

// Binary operators by precedence level, loosest first.
int LevelOf(const std::string& op) {
    static const std::map<std::string, int> levels = {
        {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
        {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
        {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
    auto found = levels.find(op);
    return found == levels.end() ? 0 : found->second;
}

std::int32_t Signed(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

}  // namespace

// Operands come from the next tighter level, and the loop folds operators of this level from the
// left: 10 - 4 - 3 is 6, then 3. For 2 + 3 * 4, the right operand of + is parsed at level 10 and
// is already 12.
Value ExpressionParser::Binary(int level) {
    if (level > 10) {
        return Unary();
    }
    Value left = Binary(level + 1);
    while (const Token* next = Peek()) {
        if (next->kind != TokenKind::Punct || LevelOf(next->text) != level) {
            break;
        }
        std::string op = next->text;
        Location where = next->where;
        ++pos_;
        Value right = Binary(level + 1);
        std::uint32_t a = left.value;
        std::uint32_t b = right.value;
        std::uint32_t r = 0;
        // Values are 32-bit and wrap around. Comparisons and division treat them as signed, so
        // 0xFFFFFFFF < 0 holds, while >> shifts in zeros. Shifts by 32 or more give 0, as C++
        // leaves them undefined.
        if (op == "||")
            r = (a || b) ? 1 : 0;
        else if (op == "&&")
            r = (a && b) ? 1 : 0;
        else if (op == "|")
            r = a | b;
        else if (op == "^")
            r = a ^ b;
        else if (op == "&")
            r = a & b;
        else if (op == "==")
            r = a == b;
        else if (op == "!=")
            r = a != b;
        else if (op == "<")
            r = Signed(a) < Signed(b);
        else if (op == ">")
            r = Signed(a) > Signed(b);
        else if (op == "<=")
            r = Signed(a) <= Signed(b);
        else if (op == ">=")
            r = Signed(a) >= Signed(b);
        else if (op == "<<")
            r = b >= 32 ? 0 : a << b;
        else if (op == ">>")
            r = b >= 32 ? 0 : a >> b;
        else if (op == "+")
            r = a + b;
        else if (op == "-")
            r = a - b;
        else if (op == "*")
            r = a * b;
        else {
            if (b == 0) {
                Fail(where, "division by zero");
            }
            // Widened to 64 bits because 0x80000000 / -1 would overflow in 32; here it is
            // 2147483648 and is stored as 0x80000000. Results are cut towards zero: -7 / 2 is -3
            // and -7 % 2 is -1.
            std::int64_t x = Signed(a);
            std::int64_t y = Signed(b);
            r = static_cast<std::uint32_t>(op == "/" ? x / y : x % y);
        }
        left = Value{r, left.is_long || right.is_long};
    }
    return left;
}

Value ExpressionParser::Unary() {
    const Token* token = Peek();
    if (token == nullptr) {
        Fail(end_, "expected a number");
    }
    // Prefix operators and parentheses both come back through Unary, so counting here bounds the
    // whole recursion. Leave undoes the count on the ways out below, thrown faults included.
    if (++depth_ > kMaxExpressionDepth) {
        Fail(token->where, "expression nested too deeply");
    }
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};

    ++pos_;
    if (token->kind == TokenKind::Number) {
        return Value{token->value, token->is_long};
    }
    if (token->kind == TokenKind::Word) {
        if (std::optional<std::uint32_t> v = lookup_(token->text)) {
            return Value{*v, false};
        }
        if (unknown_is_zero_) {
            return Value{0, false};
        }
        Fail(token->where, "undefined symbol '" + token->text + "'");
    }
    if (token->kind == TokenKind::Punct) {
        const std::string& op = token->text;
        if (op == "(") {
            Value inner = Parse();
            const Token* close = Peek();
            if (close == nullptr || close->text != ")" || close->kind != TokenKind::Punct) {
                Fail(Here(), "expected ')'");
            }
            ++pos_;
            return inner;
        }
        if (op == "-" || op == "+" || op == "~" || op == "!") {
            // Recursing applies prefix operators before binary ones, so -2 * 3 is (-2) * 3. The
            // long mark is kept: -1L is a long 0xFFFFFFFF.
            Value v = Unary();
            if (op == "-")
                v.value = 0u - v.value;
            if (op == "~")
                v.value = ~v.value;
            if (op == "!")
                v.value = v.value == 0 ? 1 : 0;
            return v;
        }
    }
    --pos_;
    Fail(token->where, token->kind == TokenKind::String
                           ? "expected a number, found a string"
                           : "expected a number, found '" + token->text + "'");
}

}  // namespace rc
