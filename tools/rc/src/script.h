// The front half of the resource compiler: the preprocessor, the tokens of a script and the
// numeric expressions of both.
//
// The preprocessor follows the subset of C that resource scripts and their id headers use:
// #include "file" (next to the including file, then the include directories) and <file>
// (include directories; <windows.h> is skipped because its constants are built in),
// object-like #define and #undef, #if/#ifdef/#ifndef/#elif/#else/#endif with defined(), and
// #pragma (ignored). Files ending in .h, .hpp or .c contribute only their directives, as their
// declarations mean nothing to a script. Comments are C and C++ comments.
//
// Tokens: words ([A-Za-z_][A-Za-z0-9_.]*; a word holding a dot is a bare file name and is never
// a macro), numbers (decimal or 0x hex, optional L or U suffixes), strings ("..." with C escapes
// and "" for a quote; no terminator is added) and punctuation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rc {

struct Location {
    std::string file;
    int line = 0;
};

// A fault in the script. Raised inside the compiler and turned into a diagnostic by Compile();
// it never leaves the compiler's entry points.
struct ScriptError {
    Location where;
    std::string message;
};

enum class TokenKind { Word, Number, String, Punct };

struct Token {
    TokenKind kind = TokenKind::Punct;
    std::string text;         // the word, the punctuation or the bytes of a string
    std::uint32_t value = 0;  // a number's value
    bool is_long = false;     // a number written with an L suffix
    Location where;
};

// Reads a whole file; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

struct SourceFiles {
    std::vector<std::string> include_dirs;
    FileReader read;
};

// Runs the preprocessor over the script at `path` and returns its tokens. Every file read is
// added to `files_read`. Throws ScriptError.
std::vector<Token> Preprocess(const std::string& path, const SourceFiles& sources,
                              std::vector<std::string>& files_read);

// Finds `name` (where '\\' separates directories as '/' does) next to `from_file`, then in the
// include directories; nullopt when absent.
std::optional<std::string> LocateFile(const std::string& name, const std::string& from_file,
                                      const SourceFiles& sources, bool search_local);

// The value of an identifier in an expression; nullopt when it has none.
using SymbolLookup = std::function<std::optional<std::uint32_t>(const std::string& word)>;

struct Value {
    std::uint32_t value = 0;
    bool is_long = false;  // some literal of the expression carried an L suffix
};

// Evaluates C expressions (|| && | ^ & == != < > <= >= << >> + - * / %, unary - + ~ !,
// parentheses) over the tokens from `pos`, leaving `pos` after the expression. Unknown words are
// errors unless `unknown_is_zero` (as in #if). Throws ScriptError.
class ExpressionParser {
  public:
    ExpressionParser(const std::vector<Token>& tokens, std::size_t& pos, SymbolLookup lookup,
                     bool unknown_is_zero, Location end);

    Value Parse();
    // Stops before a top-level '|' so that a caller can treat '|' itself (style lists).
    Value ParseWithoutOr();

  private:
    Value Binary(int level);
    Value Unary();
    const Token* Peek() const;
    Location Here() const;

    const std::vector<Token>& tokens_;
    std::size_t& pos_;
    SymbolLookup lookup_;
    bool unknown_is_zero_;
    Location end_;
    int depth_ = 0;
};

}  // namespace rc
