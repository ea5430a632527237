/*
 * Turns a formula's text into tokens for the grammar. Start copies the text, a blank and the end
 * marker into the buffer; each Next call then has Longest measure the rules at input_ and consumes
 * the winner's own characters, leaving its trailing context for the next token. White space is
 * skipped, and strings are measured again by ScanString. Along the way line_start_ records whether
 * a constant may open a line, and mark_ holds the position reported with errors. All this state
 * lives in one static Scanner, so a new Start overwrites a scan still in progress.
 */
#include "scanner.h"

#include <algorithm>
#include <array>

#include "functions.h"
#include "kcalc/tracked.h"

namespace kcalc {

namespace {

// The numbers are priorities as well as names: at equal length the lower one wins, so renumbering
// changes the language. The gaps are in use: comparisons take 6 to 11, operators 69 to 72,
// constants 73 to 92 (five each) and special names 94 to 98.
enum Rule : int {
    kRuleWhiteSpace = 1,
    kRuleInteger = 2,
    kRuleRealWithFraction = 3,
    kRuleRealWithPoint = 4,
    kRuleString = 5,
    kRuleComparison = 6,
    kRuleEnd = 12,
    kRuleKeyword = 13,
    kRuleOperator = 69,
    kRuleConstant = 73,
    kRuleSingle = 93,
    kRuleSpecialName = 94,
    kRuleUnknownFunction = 99,
    kRuleName = 100,
    kRuleBadCharacter = 101,
};

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Whether the buffer holds `word` (in any case) at position i.
bool HasWordAt(const std::string& buffer, std::size_t i, std::string_view word) {
    // The min keeps the unsigned subtraction from wrapping when i lies past the end. Only the
    // buffer's side is raised to upper case below, so `word` has to be given in capitals.
    if (buffer.size() - std::min(i, buffer.size()) < word.size()) {
        return false;
    }
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (Upper(buffer[i + k]) != word[k]) {
            return false;
        }
    }
    return true;
}

struct Operator {
    std::string_view word;
    int token;
};
// Next finds the token by the offset of the rule number, so order and size are tied to Rule: a
// fifth operator would get 73, the number of the first constant.
constexpr std::array<Operator, 4> kOperators{{
    {"OR", kTokenOr},
    {"AND", kTokenAnd},
    {"NOT", kTokenNot},
    {"&", kTokenCat},
}};
constexpr std::array<Operator, 4> kConstants{{
    {"PI", kTokenPi},
    {"E", kTokenE},
    {"T", kTokenTrue},
    {"F", kTokenFalse},
}};
constexpr std::array<std::string_view, 5> kSpecialNames{"[ALL]", "[VALUE]", "[OBJECT_WIDTH]",
                                                        "[OBJECT_HEIGHT]", "[OBJECT_NAME]"};
constexpr std::string_view kSingles = "()*+,-./^";

}  // namespace

Scanner& TheScanner() {
    static Scanner scanner;
    return scanner;
}

short ScanPosition() {
    return TheScanner().position();
}

short Scanner::position() const {
    // Capped at the largest short: a mark of 40000 is reported as 32767.
    return static_cast<short>(std::min<std::size_t>(mark_, 32767));
}

void Scanner::Start(std::string_view text) {
    buffer_.assign(text);
    // The blank gives the last word its trailing context: "PI" alone becomes "PI @#!", and without
    // that blank no constant rule would match it.
    buffer_ += ' ';
    buffer_ += kEndMarker;
    input_ = 0;
    mark_ = 0;
    line_start_ = true;
    token_.clear();
    name_.clear();
}

void Scanner::Finish() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    input_ = 0;
}

Scanner::Match Scanner::Longest() const {
    Match best;
    auto consider = [&best](std::size_t token, std::size_t context, int rule) {
        const std::size_t length = token + context;
        // Context counts in the comparison but not in what is consumed. If SUM is a function, "SUM
        // (" scores 3 as a name and 5 as a keyword, so the keyword wins, yet the token is 3
        // characters long.
        if (length > best.length || (length == best.length && rule < best.rule)) {
            best = Match{length, token, rule};
        }
    };
    const std::size_t p = input_;
    auto run = [this](std::size_t from, auto predicate) {
        std::size_t n = 0;
        while (predicate(At(from + n))) {
            ++n;
        }
        return n;
    };
    auto blanks = [&run](std::size_t from) { return run(from, [](char c) { return c == ' '; }); };

    if (const std::size_t white = run(p, IsWhite); white > 0) {
        consider(white, 0, kRuleWhiteSpace);
    }
    const std::size_t digits = run(p, IsDigit);
    if (digits > 0) {
        consider(digits, 0, kRuleInteger);
    }
    if (At(p + digits) == '.') {
        // "1.5" scores 1 as an integer, 2 as "1." and 3 with its fraction, so it becomes one real.
        // ".5" is a real too, while a lone "." is left to the single characters.
        const std::size_t fraction = run(p + digits + 1, IsDigit);
        if (fraction > 0) {
            consider(digits + 1 + fraction, 0, kRuleRealWithFraction);
        }
        if (digits > 0) {
            consider(digits + 1, 0, kRuleRealWithPoint);
        }
    }
    if (At(p) == '"') {
        // This length only serves to pick the rule; a backslash before the quote can carry the
        // string further, which ScanString works out.
        consider(1 + run(p + 1, [](char c) { return c != '"' && c != '\0'; }), 0, kRuleString);
    }
    // = <> < > <= >=, in this order.
    const char c = At(p);
    const char next = At(p + 1);
    if (c == '=') {
        consider(1, 0, kRuleComparison);
    } else if (c == '<' && next == '>') {
        consider(2, 0, kRuleComparison + 1);
    } else if (c == '<' && next == '=') {
        consider(2, 0, kRuleComparison + 4);
    } else if (c == '>' && next == '=') {
        consider(2, 0, kRuleComparison + 5);
    }
    if (c == '<') {
        consider(1, 0, kRuleComparison + 2);
    } else if (c == '>') {
        consider(1, 0, kRuleComparison + 3);
    }
    if (buffer_.compare(p, kEndMarker.size(), kEndMarker) == 0) {
        consider(kEndMarker.size(), 0, kRuleEnd);
    }
    const std::size_t name =
        IsLetter(c) ? run(p, [](char x) { return IsLetter(x) || IsDigit(x) || x == '_'; }) : 0;
    if (name > 0) {
        const std::size_t gap = blanks(p + name);
        const bool call = At(p + name + gap) == '(';
        // For a known function this rule and the next have the same length, and 13 beats 99. Only
        // blanks may stand before the "(": with a tab there the word is a plain name.
        if (call && FunctionToken(std::string_view(buffer_).substr(p, name)) != 0) {
            consider(name, gap + 1, kRuleKeyword);
        }
        if (call) {
            consider(name, gap + 1, kRuleUnknownFunction);
        }
        consider(name, 0, kRuleName);
    }
    if (c == ' ') {
        for (std::size_t k = 0; k < kOperators.size(); ++k) {
            const std::size_t w = kOperators[k].word.size();
            if (HasWordAt(buffer_, p + 1, kOperators[k].word)) {
                // The token takes the blank before the word and leaves those after it, so in " PI
                // OR 1" the blank behind PI can still introduce OR. With two blanks before OR, the
                // white space rule takes both and OR is read as a name.
                if (const std::size_t after = blanks(p + 1 + w); after > 0) {
                    consider(1 + w, after, kRuleOperator + int(k));
                }
            }
        }
    }
    // The constants: after exactly one blank when blanks, a newline or ")" follow; at the start
    // of a line when blanks or a newline follow.
    for (std::size_t k = 0; k < kConstants.size(); ++k) {
        const std::string_view word = kConstants[k].word;
        // Each constant has five numbers, one for each context, and dividing the offset by 5 gives
        // its index back: " T)" gets 83 + 2 = 85, and (85 - 73) / 5 = 2 is the entry of T.
        const int rule = kRuleConstant + 5 * int(k);
        if (c == ' ' && HasWordAt(buffer_, p + 1, word)) {
            const std::size_t end = p + 1 + word.size();
            if (const std::size_t after = blanks(end); after > 0) {
                consider(1 + word.size(), after, rule);
            }
            if (At(end) == '\n') {
                consider(1 + word.size(), 1, rule + 1);
            }
            if (At(end) == ')') {
                consider(1 + word.size(), 1, rule + 2);
            }
        }
        if (line_start_ && HasWordAt(buffer_, p, word)) {
            const std::size_t end = p + word.size();
            if (const std::size_t after = blanks(end); after > 0) {
                consider(word.size(), after, rule + 3);
            }
            if (At(end) == '\n') {
                consider(word.size(), 1, rule + 4);
            }
        }
    }
    if (kSingles.find(c) != std::string_view::npos && c != '\0') {
        consider(1, 0, kRuleSingle);
    }
    for (std::size_t k = 0; k < kSpecialNames.size(); ++k) {
        if (HasWordAt(buffer_, p, kSpecialNames[k])) {
            consider(kSpecialNames[k].size(), 0, kRuleSpecialName + int(k));
        }
    }
    // Matches whatever is there, so the result has a length of at least 1 and Next either advances
    // or raises. With the highest number it loses every tie.
    consider(1, 0, kRuleBadCharacter);
    return best;
}

// The length must be at least 1, since the last consumed character decides line_start_: white
// space ending in a newline sets it, white space ending in an indent clears it.
void Scanner::Consume(std::size_t length) {
    token_.assign(buffer_, input_, length);
    input_ += length;
    line_start_ = buffer_[input_ - 1] == '\n';
}

int Scanner::Next() {
    for (;;) {
        if (At(input_) == '\0') {
            return kTokenEndOfInput;
        }
        const Match match = Longest();
        const std::size_t start = input_;
        if (match.rule == kRuleString) {
            return ScanString();
        }
        if (match.rule == kRuleUnknownFunction) {
            RaiseFormulaError(KcfUnknownFunction, position());
        }
        // The position raised is the last mark, not the place of the bad character: in "12+abc#"
        // the "+" sets the mark to 3, the name leaves it there, and "#" is reported at 3.
        if (match.rule == kRuleBadCharacter) {
            RaiseFormulaError(KcfBadCharacter, position());
        }
        Consume(match.token);
        if (match.rule == kRuleWhiteSpace) {
            continue;
        }
        if (match.rule == kRuleName) {
            name_ = token_;
            return kTokenName;
        }
        if (match.rule >= kRuleComparison && match.rule < kRuleEnd) {
            // The order must follow the offsets used in Longest: "<=" is rule 6 + 4, and entry 4
            // is kTokenLtEq.
            static constexpr int kComparisons[] = {kTokenEq, kTokenNotEq, kTokenLt,
                                                   kTokenGt, kTokenLtEq,  kTokenGtEq};
            return kComparisons[match.rule - kRuleComparison];
        }
        if (match.rule == kRuleEnd) {
            return kTokenEnd;
        }
        // Every other token marks its position, but ".".
        if (!(match.rule == kRuleSingle && buffer_[start] == '.')) {
            mark_ = input_;
        }
        switch (match.rule) {
            case kRuleInteger:
                return kTokenInteger;
            case kRuleRealWithFraction:
            case kRuleRealWithPoint:
                return kTokenReal;
            case kRuleKeyword:
                return FunctionToken(token_);
            case kRuleSingle:
                return buffer_[start];
            default:
                break;
        }
        // The ranges are tested from the highest down, so a lower bound is enough for each; what
        // remains at the end is an operator. Special names match in any case and are stored in
        // capitals, so "[value]" is handed on as "[VALUE]".
        if (match.rule >= kRuleSpecialName) {
            std::transform(token_.begin(), token_.end(), token_.begin(), Upper);
            name_ = token_;
            return kTokenName;
        }
        if (match.rule >= kRuleConstant) {
            return kConstants[(match.rule - kRuleConstant) / 5].token;
        }
        return kOperators[match.rule - kRuleOperator].token;
    }
}

// A string runs to the next '"'. When its text ends in a backslash, the '"' that follows is part
// of it (both stay in the text) and it runs on to the next '"'. The closing quote is dropped; a
// string without one runs to the end of the buffer, and the parser then fails on it.
int Scanner::ScanString() {
    std::size_t end = input_;
    for (;;) {
        ++end;  // the opening (or continuing) quote
        while (At(end) != '"' && At(end) != '\0') {
            ++end;
        }
        // The test for a quote ends the loop at the end of the buffer, where a trailing backslash
        // has nothing to continue to.
        if (buffer_[end - 1] != '\\' || At(end) != '"') {
            break;
        }
    }
    token_.assign(buffer_, input_, end - input_);
    input_ = end;
    line_start_ = buffer_[input_ - 1] == '\n';
    // Without a closing quote input_ stays where At gives a null character, so the following Next
    // returns kTokenEndOfInput instead of kTokenEnd.
    if (At(input_) == '"') {
        ++input_;
    }
    mark_ = input_;
    return kTokenString;
}

}  // namespace kcalc
