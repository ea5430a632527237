// Change notification: references mark their formulas dirty and broadcast, chains and cycles
// end, the area decides which moves count; and the order of recalculation.
#include <gtest/gtest.h>

#include <memory>

#include "document_fixture.h"
#include "kcalc/formula.h"

namespace {

// Records the names of the formula changes sent through a document.
class FormulaChanges {
  public:
    // The object's own address goes to the listener as the context that Heard casts back, so it
    // must stay where it is for as long as it listens.
    explicit FormulaChanges(KceDocument* document)
        : listener_(new ChangeListener(document->GetNotifier(), Heard, 0x0802, this)) {}
    // Swapping leaves names_ empty, so each call gives only the names heard since the one before:
    // "F,G" first, then just "F".
    std::string Take() {
        std::string out;
        out.swap(names_);
        return out;
    }

  private:
    static void Heard(const KcgChangeIds& change, void* context, void*) {
        auto* self = static_cast<FormulaChanges*>(context);
        self->names_ += (self->names_.empty() ? "" : ",") + std::string(change.formulaName);
    }
    std::unique_ptr<ChangeListener> listener_;
    std::string names_;
};

// Both tables have a Price, so a change to Saw tells a formula over Parts.Price from one over
// [ALL].Price.
class Recalculation : public testing::Test {
  protected:
    Recalculation() {
        parts = doc.AddTable("Parts");
        doc.AddAttribute(parts, "Price", 'N', 8);
        bolt = doc.AddRecord(parts, "Bolt", {"2.5"});
        tools = doc.AddTable("Tools");
        doc.AddAttribute(tools, "Price", 'N', 8);
        saw = doc.AddRecord(tools, "Saw", {"12"});
    }

    TestDocument doc;
    KceTable* parts;
    KceTable* tools;
    KceObject* bolt;
    KceObject* saw;
};

// The price change marks F, F's own announcement marks G, and G announces itself in turn. F must
// be a formula of the document before G is built, or F.[VALUE] would not resolve.
TEST_F(Recalculation, AChainIsMarkedOnceAndEnds) {
    doc.AddFormula("F", 0);
    FormulaChanges sent(doc.document);  // hears each change before the formulas do
    KcfFormula f("Parts.Price * 2", doc.document, "F");
    KcfFormula g("F.[VALUE] * 2", doc.document, "G");
    // Both start clean, so the marks checked below can only come from the price change.
    f.Clean();
    g.Clean();
    doc.document->ObjectValuesChanged(parts, bolt);
    EXPECT_EQ(f.IsDirty(), 1);
    EXPECT_EQ(g.IsDirty(), 1);
    EXPECT_EQ(sent.Take(), "F,G");
    // F is marked and announced again; G, dirty already, passes nothing on.
    doc.document->ObjectValuesChanged(parts, bolt);
    EXPECT_EQ(sent.Take(), "F");
}

// The price marks A, A's announcement marks B, and B's announcement comes back to A. A is dirty by
// then and sends nothing more, so each name is heard once.
TEST_F(Recalculation, ACycleEnds) {
    doc.AddFormula("A", 0);
    doc.AddFormula("B", 0);
    FormulaChanges sent(doc.document);
    KcfFormula a("B.[VALUE] + Parts.Price", doc.document, "A");
    KcfFormula b("A.[VALUE] + 1", doc.document, "B");
    a.Clean();
    b.Clean();
    doc.document->ObjectValuesChanged(parts, bolt);
    EXPECT_EQ(a.IsDirty(), 1);
    EXPECT_EQ(b.IsDirty(), 1);
    EXPECT_EQ(sent.Take(), "A,B");
}

TEST_F(Recalculation, WhichChangesMarkAFormula) {
    KcfFormula over_parts("Parts.Price", doc.document, nullptr);
    KcfFormula over_all("[ALL].Price", doc.document, nullptr);
    KcfSearch search("Parts.Price", doc.document, nullptr);
    auto clean = [&] {
        over_parts.Clean();
        over_all.Clean();
        search.Clean();
    };
    // One digit for each reader, in the order over_parts, over_all, search: "010" means that only
    // the [ALL] formula was marked.
    auto dirty = [&] {
        return std::to_string(over_parts.IsDirty()) + std::to_string(over_all.IsDirty()) +
               std::to_string(search.IsDirty());
    };
    clean();
    doc.document->ObjectValuesChanged(tools, saw);  // another table's record
    EXPECT_EQ(dirty(), "010");
    clean();
    doc.document->ObjectValuesChanged(parts, bolt);
    EXPECT_EQ(dirty(), "111");
    clean();
    // Unlike a change to one record of Tools, a change to the table itself marks even the formula
    // that reads only Parts.
    doc.document->TableChanged(tools);
    EXPECT_EQ(dirty(), "111");
    clean();
    DrawingObject* symbol = doc.AddSymbol(bolt, RECT{10, 10, 20, 20});
    doc.document->SymbolGeometryChanged(parts, bolt, symbol, &symbol->rect);
    EXPECT_EQ(dirty(), "001");  // a move matters to formulas only with an area
    clean();
    doc.document->FormulaDefined("Unrelated");
    EXPECT_EQ(dirty(), "000");
}

// A formula with an area is marked when the symbol is inside it before the move or after it, but
// not both. The last move ends exactly on the area's own rectangle, which counts as inside.
TEST_F(Recalculation, OnlyMovesAcrossTheAreaBorderCount) {
    DrawingObject* symbol = doc.AddSymbol(bolt, RECT{10, 10, 20, 20});
    KcfFormula formula("Parts.Price", doc.document, nullptr);
    const KtshRect area{0, 0, 25, 25};
    formula.SetArea(&area);
    struct Move {
        RECT from;
        RECT to;
        Boolean marks;
    };
    for (const Move& move :
         {Move{{12, 12, 22, 22}, {10, 10, 20, 20}, 0}, Move{{30, 30, 40, 40}, {50, 50, 60, 60}, 0},
          Move{{10, 10, 20, 20}, {30, 30, 40, 40}, 1}, Move{{30, 30, 40, 40}, {0, 0, 25, 25}, 1}}) {
        formula.Clean();
        // The symbol already holds its new rectangle when the change is reported; the old one
        // travels only as the argument.
        symbol->rect = move.to;
        doc.document->SymbolGeometryChanged(parts, bolt, symbol, &move.from);
        EXPECT_EQ(formula.IsDirty(), move.marks) << move.to.left;
    }
    // Widths follow every change of size.
    KcfFormula width("Parts.[OBJECT_WIDTH]", doc.document, nullptr);
    width.Clean();
    // Old and current rectangle are the same here and the formula has no area, yet it is marked:
    // reading the width is enough.
    doc.document->SymbolGeometryChanged(parts, bolt, symbol, &symbol->rect);
    EXPECT_EQ(width.IsDirty(), 1);
}

TEST_F(Recalculation, ReadersComeAfterWhatTheyRead) {
    // The names must be known to the document before the formulas below are built, since their
    // references are resolved then.
    for (const char* name : {"A", "B", "C"}) {
        doc.AddFormula(name, 0);
    }
    KcfFormula c("B.[VALUE] + A.[VALUE]", doc.document, "C");
    KcfFormula b("A.[VALUE] * 2", doc.document, "B");
    KcfFormula a("Parts.Price", doc.document, "A");
    KcfFormula loose("1 + 2", doc.document, nullptr);
    KcfFormula* given[] = {&c, &loose, &b, &a};
    // C is given first but reads B and A, and B reads A, so A, B and C come out in that order. The
    // unnamed formula reads nothing and follows them, though it was given second.
    const std::vector<KcfFormula*> order = KcfRecalculationOrder(given);
    EXPECT_EQ(order, (std::vector<KcfFormula*>{&a, &b, &c, &loose}));

    // A cycle keeps the given order and loses nobody.
    KcfFormula x("Y.[VALUE]", doc.document, "X");
    KcfFormula y("X.[VALUE]", doc.document, "Y");
    EXPECT_NE(x.GetErr(), 0);  // X and Y are no formulas of the document yet
    doc.AddFormula("X", 0);
    doc.AddFormula("Y", 0);
    // The first pair was built before the names existed, so new objects are needed to get
    // references that resolve.
    KcfFormula x2("Y.[VALUE]", doc.document, "X");
    KcfFormula y2("X.[VALUE]", doc.document, "Y");
    KcfFormula* cycle[] = {&x2, &y2};
    // X reads Y, so y2 goes ahead of x2; Y's reading of X closes the cycle and cannot hold y2
    // back.
    EXPECT_EQ(KcfRecalculationOrder(cycle), (std::vector<KcfFormula*>{&y2, &x2}));
}

}  // namespace
