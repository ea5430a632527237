// The evaluation context of the parse tree (held by the root, spread to every element, deleted
// once), and the once-per-evaluation results of column-wide nodes.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "kcalc/formula.h"
#include "kcalc/unit.h"

namespace {

struct TreeCase {
    const char* text;
};

class TreeContext : public testing::TestWithParam<TreeCase> {
  protected:
    TestDocument doc;
};

// The same calls on a single leaf and on a tree of several levels: every element holds what the
// root holds, nothing is freed twice or left behind (the sanitizer build checks the frees).
TEST_P(TreeContext, HeldByEveryElementAndFreedOnce) {
    KceTable* table = doc.AddTable("Parts");
    doc.AddAttribute(table, "Price", 'N', 8);
    KcfFormula formula(GetParam().text, doc.document, nullptr);
    ASSERT_EQ(formula.GetErr(), 0);

    auto* first = new KcgList_KcgObjectP;
    auto* second = new KcgList_KcgObjectP;
    EXPECT_EQ(formula.SetObjList(first), 1);
    EXPECT_EQ(formula.SetObjList(second), 1);  // the first list is deleted
    EXPECT_EQ(formula.GetObjList(), second);
    const KtshRect a{1, 2, 3, 4};
    const KtshRect b{5, 6, 7, 8};
    formula.SetArea(&a);
    formula.SetArea(&b);  // the first area is freed
    ASSERT_NE(formula.GetArea(), nullptr);
    EXPECT_EQ(formula.GetArea()->left, 5);
    formula.Clean();
    formula.DelArea();
    EXPECT_EQ(formula.GetArea(), nullptr);
    EXPECT_EQ(formula.IsDirty(), 1);

    // A list that is only forgotten stays with whoever still has it.
    formula.ClearObjList();
    EXPECT_EQ(formula.GetObjList(), nullptr);
    delete second;
    formula.SetArea(&a);  // freed with the formula
}

INSTANTIATE_TEST_SUITE_P(Shapes, TreeContext,
                         testing::Values(TreeCase{"PI"}, TreeCase{"Parts.Price"},
                                         TreeCase{"ROUND(Parts.Price * 2, 1) - -Parts.Price"}));

class CountingNode : public KcfParentNode {
  public:
    explicit CountingNode(int& computed) : KcfParentNode({}), computed_(computed) {}
    KcfUnit* evaluate() override {
        return OncePerEvaluation([this] { return new KcfFloat(++computed_); });
    }
    KcfUnit* evaluate(KceObject*) override { return evaluate(); }

  private:
    int& computed_;
};

TEST(OncePerEvaluation, ComputedOncePerPassUnlessVolatile) {
    int computed = 0;
    CountingNode node(computed);
    node.detach();
    kcalc::BeginEvaluationPass();
    for (int i = 0; i < 3; ++i) {
        KcfUnit* value = node.evaluate();
        double number = 0;
        value->getVal(number);
        EXPECT_EQ(number, 1);
        delete value;
    }
    kcalc::BeginEvaluationPass();
    delete node.evaluate();
    EXPECT_EQ(computed, 2);

    int changing = 0;
    CountingNode random(changing);
    random.detach();
    random.MarkVolatile();
    delete random.evaluate();
    delete random.evaluate();
    EXPECT_EQ(changing, 2);
}

}  // namespace
