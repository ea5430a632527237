// The outward face of the formula engine: KcfFormula and KcfSearch.
//
// A KcfFormula is one formula text compiled once, at construction, into a parse tree against a
// document, and evaluated on demand into a new KcfUnit owned by the caller. A KcfSearch is a
// condition compiled the same way and evaluated over records into a new list of the records for
// which it holds. Both report a failed compilation or evaluation as an error code (501 to 509,
// GetErr) and a character position in their text (GetPos), and carry a dirty flag that change
// notification sets and evaluation clears.
//
// Ownership: each object owns its text, name, dependency list and parse tree; the tree owns the
// object list handed to SetObjList and the area handed to KcfFormula::SetArea. Units and lists
// returned by evaluate belong to the caller. Records and the document belong to the data engine.
//
// The engine is single-threaded and not re-entrant: one compilation or evaluation at a time.
#pragma once

#include <kbase/list.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kcalc/node.h"
#include "kcalc/unit.h"

class KceDocument;
class KceObject;
class KceObjectList;

// One name in a formula's list of the formulas it references, newest reference first.
class KcfDependency {
  public:
    explicit KcfDependency(std::string name) : name_(std::move(name)) {}
    KcfDependency* next() const { return next_; }
    KcfDependency* previous() const { return previous_; }
    const char* name() const { return name_.c_str(); }

  private:
    friend KcfDependency* AddDependency(KcfDependency* head, const std::string& name);
    friend void DeleteDependencies(KcfDependency* node);
    KcfDependency* next_ = nullptr;
    KcfDependency* previous_ = nullptr;
    std::string name_;
};

// Puts a new node before `head` and returns it as the new head.
KcfDependency* AddDependency(KcfDependency* head, const std::string& name);
// Deletes the whole list that the node belongs to; null does nothing.
void DeleteDependencies(KcfDependency* node);

class KcfFormula;
class KcfSearch;

// What formulas and searches share: the compiled tree, the text, the error, the document, the
// name, the dependency list and the dirty flag.
class KcfCompiled : public KcgObject {
  public:
    ~KcfCompiled() override;
    KcfCompiled(const KcfCompiled&) = delete;
    KcfCompiled& operator=(const KcfCompiled&) = delete;

    const char* getName() const { return name_ ? name_->c_str() : nullptr; }
    // Keeps a copy of the new name; null is refused and keeps the old one.
    void changeName(const char* name);
    // The copy of the text; null after a failed compilation.
    const char* GetStr() const { return text_ ? text_->c_str() : nullptr; }
    short GetPos() const { return error_position_; }
    // 0 when no error occurred, else the code of the last error (never reset).
    short GetErr() const { return error_code_ == KcfNoError ? 0 : error_code_; }
    KceDocument* GetDoc() const { return document_; }
    KcfDependency* GetFormDep() const { return dependencies_; }

    Boolean IsDirty() const { return dirty_; }
    void Clean() { dirty_ = 0; }
    void SetDirty() { dirty_ = 1; }

    // The object list held by the tree, null without a tree.
    KcgList_KcgObjectP* GetObjList() const;

  protected:
    explicit KcfCompiled(KceDocument* document) : document_(document) {}

    // Compiles the text for its owner (one of the two); a failure leaves no tree, no text, no
    // name, and the error code and position.
    void Compile(const char* default_table, const char* text, const char* name, KcfFormula* formula,
                 KcfSearch* search);
    // Runs an evaluation under an error frame; false after an error.
    bool Guarded(const std::function<void()>& work);

    KcfNode* root_ = nullptr;
    Boolean dirty_ = 0;

  private:
    std::optional<std::string> text_;
    short error_position_ = 0;
    short error_code_ = 0;
    KceDocument* document_ = nullptr;
    std::optional<std::string> name_;
    KcfDependency* dependencies_ = nullptr;
};

class KcfFormula : public KcfCompiled {
  public:
    // Compiles the text against the document; members of the default table may be named bare.
    KcfFormula(const char* default_table, const char* text, KceDocument* document,
               const char* name);
    KcfFormula(const char* text, KceDocument* document, const char* name);
    ~KcfFormula() override;

    static const char* GetType();
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override {
        return type == GetType() || KcgObject::IsA(type);
    }

    // The evaluation context, held by the tree. Without a tree the calls do nothing (and return
    // 0). Every change of the context but SetArea marks the formula dirty.
    KtshRect* GetArea() const;
    // Binds a copy of the rectangle; 0 without a tree or without a rectangle.
    Boolean SetArea(const KtshRect* area);
    void DelArea();
    void ClearArea();
    // The tree takes the list (deleting one it held); 0 without a tree.
    Boolean SetObjList(KcgList_KcgObjectP* list);
    // The tree takes a new list of its own of the records of a data-engine list.
    Boolean SetObjList(KceObjectList* records);
    void DelObjList();
    void ClearObjList();

    // A new unit owned by the caller: a KcfFloat 0.0 without a tree; null after an error, which
    // GetErr and GetPos then report (from then on: an error code is never reset).
    KcfUnit* evaluate();
    // The same with one record as the current record.
    KcfUnit* evaluate(KceObject* record);

  private:
    KcfUnit* Evaluate(KceObject* record, bool with_record);
};

class KcfSearch : public KcfCompiled {
  public:
    KcfSearch(const char* default_table, const char* text, KceDocument* document, const char* name);
    KcfSearch(const char* text, KceDocument* document, const char* name);
    ~KcfSearch() override;

    static const char* GetType();
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override {
        return type == GetType() || KcgObject::IsA(type);
    }

    // The search's own area, not the tree's; without one every record passes the area test.
    // None of the context calls touches the dirty flag.
    void SetArea(const KtshRect* area);
    void DelArea();
    const KtshRect* GetArea() const { return area_ ? &*area_ : nullptr; }
    Boolean SetObjList(KcgList_KcgObjectP* list);
    Boolean SetObjList(KceObjectList* records);
    void DelObjList();
    void ClearObjList();

    // Whether one record satisfies the condition: it passes the area test and the condition
    // gives a number above 0 or a true truth value (for a list, its first element, and an
    // empty list does not hold). 0 without a tree, for a null record, and after an error.
    Boolean EvalObj(KceObject* record);
    // New lists, owned by the caller, of the records that satisfy the condition: of every table
    // of the document in the engine's order, and of the given list in its order. Null after an
    // error. (Called from outside evaluate, these three keep errors as evaluate does.)
    KcgList_KcgObjectP* GetEntireList();
    KcgList_KcgObjectP* GetSubList(KcgList_KcgObjectP* list);

    // The records of the tree's object list (or of the whole document) that satisfy the
    // condition; null without a tree or after an error.
    KcgList_KcgObjectP* evaluate();
    KcgList_KcgObjectP* evaluate(KceObjectList* records);
    KcgList_KcgObjectP* evaluate(KcgList_KcgObjectP* list);

  private:
    template <class Work>
    KcgList_KcgObjectP* Evaluate(Work&& work);
    // The same three inside an evaluation, whose frame takes their errors.
    bool Holds(KceObject* record);
    KcgList_KcgObjectP* MatchingRecords();
    KcgList_KcgObjectP* MatchingMembers(KcgList_KcgObjectP* list);

    std::optional<KtshRect> area_;
};

// The order in which to recalculate formulas: each formula after the formulas of the list that it
// references by name (its dependency list), so that a formula that reads another formula's value
// is evaluated after that one. Formulas in a cycle keep their given order among themselves.
std::vector<KcfFormula*> KcfRecalculationOrder(std::span<KcfFormula* const> formulas);
