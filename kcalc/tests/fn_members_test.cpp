// The exported member forms of the comparisons and functions give what the parse-tree nodes give.
#include "fn_test_support.h"

#include "fn_operations.h"

namespace {

using fn_test::Applied;
using fn_test::Num;
using fn_test::Nums;
using fn_test::Str;

using Binary = KcfUnit* (KcfUnit::*)(KcfUnit*);

TEST(UnitMembers, ComparisonsDispatchOnBothKinds) {
    struct Case {
        Binary member;
        KcfUnit* left;
        KcfUnit* right;
        const char* expected;
    };
    // The operand kinds decide the form of the result: a list against a number is compared element
    // by element, so 1 < 3 and 5 < 3 give (T,F), while a truth value against a number is an error.
    const Case cases[] = {
        {&KcfUnit::Eq, Num(2), Num(2), "T"},
        {&KcfUnit::NotEq, Num(2), Num(2), "F"},
        {&KcfUnit::Lt, Nums({1, 5}), Num(3), "(T,F)"},
        {&KcfUnit::GtEq, Str("b"), Str("a"), "T"},
        {&KcfUnit::Lt, fn_test::Truth(1), Num(1), "!509"},
    };
    for (const Case& c : cases) {
        const Binary member = c.member;
        // The left operand is the object and the right one the argument, so swapping them would
        // turn Lt around.
        EXPECT_EQ(
            Applied({c.left, c.right},
                    [member](const std::vector<KcfUnit*>& x) { return (x[0]->*member)(x[1]); }),
            c.expected);
    }
}

TEST(UnitMembers, FunctionsOfOneArgumentMatchTheLibrary) {
    using Unary = KcfUnit* (KcfUnit::*)();
    struct Case {
        Unary member;
        KcfUnit* (*library)(KcfUnit*);
    };
    const Case cases[] = {
        {&KcfUnit::Sqrt, kcalc::op::Sqrt},     {&KcfUnit::Sum, kcalc::op::Sum},
        {&KcfUnit::Median, kcalc::op::Median}, {&KcfUnit::Std, kcalc::op::Std},
        {&KcfUnit::Abs, kcalc::op::Abs},       {&KcfUnit::Sort, kcalc::op::Sort},
    };
    // The values stand in descending order, so a Sort that did nothing would show. Each side gets
    // a newly built list, so neither run can affect the other, and the results are compared as
    // texts.
    for (const Case& c : cases) {
        const Unary member = c.member;
        const std::string viaMember =
            Applied({Nums({9, 4, 1})},
                    [member](const std::vector<KcfUnit*>& x) { return (x[0]->*member)(); });
        EXPECT_EQ(viaMember, Applied(c.library, Nums({9, 4, 1})));
    }
    // The member form also reports a wrong kind through its result.
    EXPECT_EQ(Applied({Str("x")}, [](const std::vector<KcfUnit*>& x) { return x[0]->Sqrt(); }),
              "!509");
}

}  // namespace
