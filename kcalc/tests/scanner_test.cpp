// The scanner's token rules: longest match, blank-sensitive operators and constants, keywords only
// before "(", special names in any case, strings with escaped quotes, and its two errors.
#include <gtest/gtest.h>

#include <string>

#include "kcalc/tracked.h"
#include "scanner.h"

namespace {

using kcalc::TheScanner;

// The token stream of a text, one word per token; an error ends it as "!code@position".
std::string Tokens(const std::string& text) {
    kcalc::Scanner& scanner = TheScanner();
    scanner.Start(text);
    std::string out;
    try {
        for (int token = scanner.Next(); token != 0; token = scanner.Next()) {
            if (!out.empty()) {
                out += ' ';
            }
            switch (token) {
                case kcalc::kTokenInteger:
                    out += "INT:" + scanner.token_text();
                    break;
                case kcalc::kTokenReal:
                    out += "REAL:" + scanner.token_text();
                    break;
                case kcalc::kTokenString:
                    out += "STR:" + scanner.token_text();
                    break;
                case kcalc::kTokenName:
                    out += "NAME:" + scanner.name_value();
                    break;
                case kcalc::kTokenNot:
                    out += "NOT";
                    break;
                case kcalc::kTokenTrue:
                    out += "T";
                    break;
                case kcalc::kTokenFalse:
                    out += "F";
                    break;
                case kcalc::kTokenPi:
                    out += "PI";
                    break;
                case kcalc::kTokenE:
                    out += "E";
                    break;
                case kcalc::kTokenEnd:
                    out += "END";
                    break;
                case kcalc::kTokenEq:
                    out += "=";
                    break;
                case kcalc::kTokenLt:
                    out += "<";
                    break;
                case kcalc::kTokenGt:
                    out += ">";
                    break;
                case kcalc::kTokenLtEq:
                    out += "<=";
                    break;
                case kcalc::kTokenGtEq:
                    out += ">=";
                    break;
                case kcalc::kTokenNotEq:
                    out += "<>";
                    break;
                case kcalc::kTokenOr:
                    out += "OR";
                    break;
                case kcalc::kTokenAnd:
                    out += "AND";
                    break;
                case kcalc::kTokenCat:
                    out += "&";
                    break;
                default:
                    out += token < 256 ? std::string(1, char(token)) : "KW" + std::to_string(token);
            }
        }
    } catch (const KcfFormulaError& error) {
        out += (out.empty() ? "!" : " !") + std::to_string(error.record.code) + "@" +
               std::to_string(error.record.position);
    }
    scanner.Finish();
    return out;
}

struct ScanCase {
    const char* text;
    const char* tokens;
};

class ScannerCases : public testing::TestWithParam<ScanCase> {};

TEST_P(ScannerCases, Tokens) {
    EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ScannerCases,
    testing::Values(
        // Keywords only before "(" (blanks between allowed), in any case.
        ScanCase{"round(A.B, 2)", "KW304 ( NAME:A . NAME:B , INT:2 ) END"},
        ScanCase{"MAX  (1,2)", "KW306 ( INT:1 , INT:2 ) END"}, ScanCase{"ROUND", "NAME:ROUND END"},
        ScanCase{"ROUND.B", "NAME:ROUND . NAME:B END"}, ScanCase{"Min", "NAME:Min END"},
        // A name followed by "(" that is no function; the position is the last mark.
        ScanCase{"ROUNDX(1)", "!508@0"}, ScanCase{"FOO(1)", "!508@0"},
        ScanCase{"1 + FOO (1)", "INT:1 + !508@3"},
        // Operators need exactly one blank before them and a blank after them.
        ScanCase{"A AND B", "NAME:A AND NAME:B END"}, ScanCase{"a or b", "NAME:a OR NAME:b END"},
        ScanCase{"A AND(B)", "NAME:A !508@0"}, ScanCase{"A&B", "NAME:A !507@0"},
        ScanCase{"A & B", "NAME:A & NAME:B END"}, ScanCase{"A &B", "NAME:A !507@0"},
        ScanCase{"A  AND B", "NAME:A NAME:AND NAME:B END"},
        ScanCase{"A OR\tB", "NAME:A NAME:OR NAME:B END"}, ScanCase{" NOT T", "NOT T END"},
        ScanCase{"NOT T", "NAME:NOT T END"},
        // Constants: after one blank before blanks, a newline or ")"; at the start of a line.
        ScanCase{"X + PI", "NAME:X + PI END"}, ScanCase{"X +  PI", "NAME:X + NAME:PI END"},
        ScanCase{"X+PI", "NAME:X + NAME:PI END"}, ScanCase{"PI", "PI END"},
        ScanCase{"pi * 2", "PI * INT:2 END"}, ScanCase{"2*PI", "INT:2 * NAME:PI END"},
        ScanCase{"PI(1)", "!508@0"}, ScanCase{"( T)", "( T ) END"},
        ScanCase{"(T)", "( NAME:T ) END"}, ScanCase{"X\nE", "NAME:X E END"},
        ScanCase{"T = f", "T = F END"}, ScanCase{"x = E5", "NAME:x = NAME:E5 END"},
        // Special names are upper-cased; anything else after "[" is a bad character.
        ScanCase{"P.[value]", "NAME:P . NAME:[VALUE] END"},
        ScanCase{"[all].x", "NAME:[ALL] . NAME:x END"},
        ScanCase{"[Object_Width]", "NAME:[OBJECT_WIDTH] END"}, ScanCase{"[VAL]", "!507@0"},
        // Numbers carry no sign and no exponent.
        ScanCase{"1.5.2", "REAL:1.5 REAL:.2 END"}, ScanCase{"1e5", "INT:1 NAME:e5 END"},
        ScanCase{".5 5.", "REAL:.5 REAL:5. END"},
        // Strings: an escaped quote stays in the text; an open string runs to the end.
        ScanCase{R"("abc\"def")", R"(STR:"abc\"def END)"},
        ScanCase{R"("a b" & "c")", R"(STR:"a b & STR:"c END)"},
        ScanCase{R"("open)", R"(STR:"open @#!)"},
        // Comparisons, longest first.
        ScanCase{"A<=B<>C>=D<E>F=G",
                 "NAME:A <= NAME:B <> NAME:C >= NAME:D < NAME:E > NAME:F = NAME:G END"},
        // Characters that start no token.
        ScanCase{"1 # 2", "INT:1 !507@1"}, ScanCase{"_x", "!507@0"},
        ScanCase{"a_1 b", "NAME:a_1 NAME:b END"}, ScanCase{"caf\xC3\xA9", "NAME:caf !507@0"},
        ScanCase{"x ; y", "NAME:x !507@0"}, ScanCase{"", "END"}));

TEST(Scanner, NamesAndTokensAreNotCutShort) {
    const std::string long_name(700, 'a');
    EXPECT_EQ(Tokens(long_name), "NAME:" + long_name + " END");
    const std::string long_string = "\"" + std::string(30000, 'x') + "\"";
    EXPECT_EQ(Tokens(long_string), "STR:" + long_string.substr(0, 30001) + " END");
}

}  // namespace
