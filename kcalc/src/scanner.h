// The formula scanner: a longest-match scanner over an ordered list of token rules (of two rules
// matching the same longest input the earlier wins; trailing context counts toward the length).
// Function names are keywords only where a "(" follows; the logical operators, "&" and the
// constants PI, E, T, F only with exactly one blank before them (a constant also at the start of a
// line) and a blank after them. One compilation at a time uses the one scanner of the engine.
#pragma once

#include <string>
#include <string_view>

namespace kcalc {

// Token numbers, shared with the grammar; single characters are their own codes.
enum Token : int {
    kTokenEndOfInput = 0,
    kTokenInteger = 257,
    kTokenReal = 258,
    kTokenString = 259,
    kTokenName = 260,
    kTokenNot = 261,
    kTokenTrue = 311,
    kTokenFalse = 312,
    kTokenPi = 313,
    kTokenE = 314,
    kTokenEnd = 332,
    kTokenEq = 334,
    kTokenLt = 335,
    kTokenGt = 336,
    kTokenLtEq = 337,
    kTokenGtEq = 338,
    kTokenNotEq = 339,
    kTokenOr = 340,
    kTokenAnd = 341,
    kTokenCat = 342,
};

// The end marker that the parse entry appends (after one blank) to every text.
inline constexpr std::string_view kEndMarker = "@#!";

class Scanner {
  public:
    // Takes a copy of the text followed by " @#!" and starts at its beginning.
    void Start(std::string_view text);
    // Frees the buffer; the mark and so the position stay until the next Start.
    void Finish();

    // The next token; raises 507 for a character that starts no token and 508 for a name followed
    // by "(" that is not a function of the language.
    int Next();

    // The text of the current token (a string's starts with its opening quote).
    const std::string& token_text() const { return token_; }
    // The text of the last name token.
    const std::string& name_value() const { return name_; }
    // The end of the last token that marked its position, from the start of the text.
    short position() const;

  private:
    struct Match {
        std::size_t length = 0;  // with trailing context
        std::size_t token = 0;   // without it
        int rule = 0;
    };

    char At(std::size_t i) const { return i < buffer_.size() ? buffer_[i] : '\0'; }
    Match Longest() const;
    void Consume(std::size_t length);
    int ScanString();

    std::string buffer_;
    std::size_t input_ = 0;
    std::size_t mark_ = 0;
    bool line_start_ = true;
    std::string token_;
    std::string name_;
};

// The engine's one scanner and its current position.
Scanner& TheScanner();
short ScanPosition();

}  // namespace kcalc
