/*
 * Turns formula text into a parse tree and evaluates that tree on demand. Compile fills the shared
 * CompileState, which the node factory reads for document, owner and default table, and to which
 * formula references add the names they read. On success the tree and those names move into the
 * KcfCompiled object, which frees them in its destructor. Evaluation goes through Guarded, which
 * opens a new pass first so that results remembered earlier no longer count. KcfRecalculationOrder
 * later walks the stored names to put a formula behind the ones it reads.
 */
#include "kcalc/formula.h"

#include <cstring>

#include "engine_state.h"
#include "parser.h"

namespace kcalc {

// One state is shared by the whole program and built at the first call. A compile has to end
// before the next begins, since both would write the same fields.
CompileState& Compiling() {
    static CompileState state;
    return state;
}

}  // namespace kcalc

using kcalc::Compiling;

// Puts the name in front and returns the new head, which the caller must store. Adding A and then
// B gives B, A; a name that is read twice is listed twice.
KcfDependency* AddDependency(KcfDependency* head, const std::string& name) {
    auto* node = new KcfDependency(name);
    node->next_ = head;
    if (head != nullptr) {
        head->previous_ = node;
    }
    return node;
}

// Takes a node from anywhere in the list: it walks back to the head first, so the nodes before it
// are freed too.
void DeleteDependencies(KcfDependency* node) {
    if (node == nullptr) {
        return;
    }
    while (node->previous_ != nullptr) {
        node = node->previous_;
    }
    while (node != nullptr) {
        // The link has to be read before the node that holds it is deleted.
        KcfDependency* next = node->next_;
        delete node;
        node = next;
    }
}

namespace {

const char kFormulaType[] = "KcfFormula";

}  // namespace

const char* KcfFormula::GetType() {
    return kFormulaType;
}

// ---- KcfCompiled --------------------------------------------------------------------------------

void KcfCompiled::Compile(const char* default_table, const char* text, const char* name,
                          KcfFormula* formula, KcfSearch* search) {
    kcalc::CompileState& state = Compiling();
    const bool compiled = kcalc::RunGuarded(error_code_, error_position_, true, [&] {
        // The fields must be set before ParseFormula runs, because the factory reads them while it
        // creates nodes.
        state.default_table = default_table;
        state.document = document_;
        state.formula = formula;
        state.search = search;
        // Starts an empty list, so that names from an earlier compile are not counted as read by
        // this formula.
        state.dependencies = nullptr;
        root_ = kcalc::ParseFormula(text != nullptr ? text : "");
        state.default_table = nullptr;
        text_ = text != nullptr ? text : "";
        // A null name leaves the present name in place.
        if (name != nullptr) {
            name_ = name;
        }
        if (root_ != nullptr) {
            // Takes the finished tree out of the guarded frame, which would otherwise release its
            // nodes.
            root_->detach();
        }
    });
    if (compiled) {
        error_code_ = KcfNoError;
        // Nothing has been computed from the new tree yet, so the formula starts out dirty.
        dirty_ = 1;
        // Ownership of the list moves here. The shared pointer is cleared below so that a later
        // compile cannot free the same nodes.
        dependencies_ = state.dependencies;
    } else {
        // The frame released the tree built so far; the names collected for it go too.
        root_ = nullptr;
        text_.reset();
        name_.reset();
        DeleteDependencies(state.dependencies);
        state.formula = nullptr;
        state.search = nullptr;
    }
    state.default_table = nullptr;
    state.dependencies = nullptr;
}

bool KcfCompiled::Guarded(const std::function<void()>& work) {
    // The pass number has to change before the work starts; otherwise nodes could answer with
    // results remembered from the previous evaluation.
    kcalc::BeginEvaluationPass();
    return kcalc::RunGuarded(error_code_, error_position_, false, work);
}

KcfCompiled::~KcfCompiled() {
    delete root_;
    DeleteDependencies(dependencies_);
}

void KcfCompiled::changeName(const char* name) {
    if (name != nullptr) {
        name_ = name;
    }
}

KcgList_KcgObjectP* KcfCompiled::GetObjList() const {
    return root_ ? root_->GetObjList() : nullptr;
}

// ---- KcfFormula ---------------------------------------------------------------------------------

KcfFormula::KcfFormula(const char* default_table, const char* text, KceDocument* document,
                       const char* name)
    : KcfCompiled(document) {
    Compile(default_table, text, name, this, nullptr);
}

KcfFormula::KcfFormula(const char* text, KceDocument* document, const char* name)
    : KcfCompiled(document) {
    // Without a default table, a bare name that is not a table fails with KcfUnknownName.
    Compile(nullptr, text, name, this, nullptr);
}

KcfFormula::~KcfFormula() = default;

KtshRect* KcfFormula::GetArea() const {
    return root_ ? root_->GetArea() : nullptr;
}

Boolean KcfFormula::SetArea(const KtshRect* area) {
    if (root_ == nullptr || area == nullptr) {
        return 0;
    }
    // The tree gets its own copy because it deletes its area later; the caller keeps the one
    // passed in.
    root_->SetArea(new KtshRect(*area));
    return 1;
}

void KcfFormula::DelArea() {
    if (root_ != nullptr) {
        dirty_ = 1;
        root_->DelArea();
    }
}

// Unlike DelArea, this forgets the area without freeing it, so another holder must still own it.
void KcfFormula::ClearArea() {
    if (root_ != nullptr) {
        dirty_ = 1;
        root_->ClearArea();
    }
}

Boolean KcfFormula::SetObjList(KcgList_KcgObjectP* list) {
    if (root_ == nullptr) {
        return 0;
    }
    dirty_ = 1;
    root_->SetObjList(list);
    return 1;
}

Boolean KcfFormula::SetObjList(KceObjectList* records) {
    if (root_ == nullptr) {
        return 0;
    }
    dirty_ = 1;
    root_->SetObjList(records);
    return 1;
}

void KcfFormula::DelObjList() {
    if (root_ != nullptr) {
        dirty_ = 1;
        root_->DelObjList();
    }
}

void KcfFormula::ClearObjList() {
    if (root_ != nullptr) {
        dirty_ = 1;
        root_->ClearObjList();
    }
}

KcfUnit* KcfFormula::evaluate() {
    return Evaluate(nullptr, false);
}

KcfUnit* KcfFormula::evaluate(KceObject* record) {
    // The flag keeps a null record apart from a call without a record: null is still passed to the
    // tree, where an attribute reference raises an error for it.
    return Evaluate(record, true);
}

KcfUnit* KcfFormula::Evaluate(KceObject* record, bool with_record) {
    KcfUnit* result = nullptr;
    Guarded([&] {
        // Empty text compiles without a tree, and such a formula has the value 0.
        if (root_ == nullptr) {
            result = new KcfFloat(0.0);
            return;
        }
        // Cleared before the tree runs, so a change reported during the evaluation can set it
        // again.
        dirty_ = 0;
        result = with_record ? root_->evaluate(record) : root_->evaluate();
    });
    return kcalc::Handover(result);
}

// ---- recalculation order ------------------------------------------------------------------------

std::vector<KcfFormula*> KcfRecalculationOrder(std::span<KcfFormula* const> formulas) {
    enum class State { kWaiting, kVisiting, kPlaced };
    std::vector<State> state(formulas.size(), State::kWaiting);
    std::vector<KcfFormula*> order;
    order.reserve(formulas.size());
    // Gives the position of the first formula with this name, or the size of the span when none
    // has it. Unnamed and null entries are passed over.
    auto index_of = [&formulas](const char* name) -> std::size_t {
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            const char* own = formulas[i] ? formulas[i]->getName() : nullptr;
            if (own != nullptr && std::strcmp(own, name) == 0) {
                return i;
            }
        }
        return formulas.size();
    };
    // Depth first, with an explicit stack: a formula is placed once everything it reads is.
    struct Step {
        std::size_t formula;
        KcfDependency* next;
    };
    for (std::size_t start = 0; start < formulas.size(); ++start) {
        if (formulas[start] == nullptr || state[start] != State::kWaiting) {
            continue;
        }
        std::vector<Step> stack{{start, formulas[start]->GetFormDep()}};
        state[start] = State::kVisiting;
        while (!stack.empty()) {
            Step& step = stack.back();
            // The names are used up, so what this formula reads is already in the order, apart
            // from formulas still open in a cycle.
            if (step.next == nullptr) {
                state[step.formula] = State::kPlaced;
                order.push_back(formulas[step.formula]);
                stack.pop_back();
                continue;
            }
            const std::size_t read = index_of(step.next->name());
            // Must advance before the push below, which can move the stack's storage and leave
            // step dangling.
            step.next = step.next->next();
            // Names outside the span and formulas already visited are skipped, which also ends
            // cycles: if A and B read each other and A comes first, the order is B, A.
            if (read < formulas.size() && formulas[read] != nullptr &&
                state[read] == State::kWaiting) {
                state[read] = State::kVisiting;
                stack.push_back({read, formulas[read]->GetFormDep()});
            }
        }
    }
    return order;
}
