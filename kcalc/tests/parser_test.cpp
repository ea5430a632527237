// The grammar: which texts compile, the trees they build, and the errors with their positions.
#include <gtest/gtest.h>

#include "kcalc/tracked.h"
#include "kcalc/unit.h"
#include "parser.h"
#include "tree_text.h"

namespace {

// The tree of a text, or "!code@position" when it fails; nothing made is left alive either way.
std::string Parse(const std::string& text) {
    const long live = KcfTracked::LiveCount();
    std::string out;
    {
        KcfErrorFrame frame;
        try {
            KcfNode* root = kcalc::ParseFormula(text);
            out = TreeText(root);
            delete root;
        } catch (const KcfFormulaError& error) {
            frame.Unwind();
            out = "!" + std::to_string(error.record.code) + "@" +
                  std::to_string(error.record.position);
        }
    }
    EXPECT_EQ(KcfTracked::LiveCount(), live) << text;
    return out;
}

struct ParseCase {
    const char* text;
    const char* tree;
};

class ParserCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParserCases, Tree) {
    EXPECT_EQ(Parse(GetParam().text), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ParserCases,
    testing::Values(
        // No formula at all.
        ParseCase{"", "null"}, ParseCase{"   ", "null"},
        // Precedence: unary minus tightest, then ^ (left-associative), * /, + -, &.
        ParseCase{"(1 + 2) * 3", "Mul(Add(1,2),3)"}, ParseCase{"1 + 2 * 3", "Add(1,Mul(2,3))"},
        ParseCase{"-2^2", "Pow(Neg(2),2)"}, ParseCase{"2^3^2", "Pow(Pow(2,3),2)"},
        ParseCase{"2^-1", "Pow(2,Neg(1))"}, ParseCase{"+5 - -1", "Sub(5,Neg(1))"},
        ParseCase{"8 / 4 / 2", "Div(Div(8,4),2)"}, ParseCase{"1 - 2 + 3", "Add(Sub(1,2),3)"},
        ParseCase{"1 + 2 & 3", "Cat(Add(1,2),3)"},
        // Concatenations of two to four operands, and no more.
        ParseCase{R"("a" & "b" & "c")", R"(Cat(Cat("a","b"),"c"))"},
        ParseCase{R"("a" & "b" & "c" & "d")", R"(Cat(Cat("a","b"),Cat("c","d")))"},
        ParseCase{R"("a" & "b" & "c" & "d" & "e")", "!501@23"},
        ParseCase{R"(("a" & "b"))", "!501@11"}, ParseCase{R"(("a"))", "!501@5"},
        // Truth values: T and F compare only with data and each other.
        ParseCase{" T AND F", "And(T,F)"}, ParseCase{"T OR F AND T", "Or(T,And(F,T))"},
        ParseCase{"( T)", "T"},
        // Functions of this engine, with their argument counts.
        ParseCase{"ROUND(3.14159, 2)", "Round(3.14159,2)"},
        ParseCase{"MIN(1, MAX(2, 3))", "Min(1,Max(2,3))"}, ParseCase{"ROUND(1)", "!501@8"},
        ParseCase{"MAX(1, 2, 3)", "!501@9"},
        // Plain syntax errors, at the end of the last token that marked.
        ParseCase{"1 2", "!501@3"}, ParseCase{"1 +", "!501@3"}, ParseCase{"(1", "!501@2"},
        ParseCase{"1)", "!501@2"}, ParseCase{"* 2", "!501@1"}, ParseCase{R"("open)", "!501@9"},
        ParseCase{R"("x" + 1)", "!501@5"},
        // A later line replaces the root.
        ParseCase{"1 @#! 2", "2"},
        // NOT is parsed but has no node.
        ParseCase{" NOT T", "!506@6"},
        // T and F compare with data and each other only.
        ParseCase{"1 = T", "!501@5"}, ParseCase{R"("x" = T)", "!501@7"}));

TEST(Parser, DeepAndLongTextsCompile) {
    std::string sum = "1";
    while (sum.size() < 5000) {
        sum += " + 1";
    }
    KcfErrorFrame frame;
    KcfNode* root = kcalc::ParseFormula(sum);
    KcfUnit* value = root->evaluate();
    double result = 0;
    EXPECT_EQ(value->getVal(result), 1);
    EXPECT_EQ(result, 1251);
    delete value;
    delete root;

    // Nesting deeper than the parser's stack is a syntax error, not a crash.
    const std::string deep = std::string(20000, '(') + "1" + std::string(20000, ')');
    EXPECT_EQ(Parse(deep).substr(0, 5), "!501@");
}

}  // namespace
