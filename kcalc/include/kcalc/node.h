// Parse-tree elements.
//
// Every element of a compiled formula is a KcfNode: operator and function nodes (KcfParentNode)
// inside, values and data references (KcfUnit) as leaves. The evaluation context that the formula
// objects bind at the root - an object list (the records a formula works on) and an area (the
// rectangle whose records count) - is spread to every element. The root alone owns it: a Del at
// the root deletes it and clears the pointers below, a Clear only forgets it.
#pragma once

#include <cstdint>
#include <vector>

#include "kcalc/tracked.h"

class KcgList_KcgObjectP;
class KceObject;
class KceObjectList;
class KcfUnit;

// A rectangle of the drawing in 16-bit logical coordinates.
struct KtshRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

class KcfNode : public KcfTracked {
  public:
    ~KcfNode() override;

    virtual void SetObjList(KcgList_KcgObjectP* list);
    // Holds a new list of its own with every record of a data-engine record list, in order.
    virtual void SetObjList(KceObjectList* records);
    virtual void DelObjList();
    virtual void ClearObjList();
    KcgList_KcgObjectP* GetObjList() const { return object_list_; }

    virtual void SetArea(KtshRect* area);
    virtual void DelArea();
    virtual void ClearArea();
    KtshRect* GetArea() const { return area_; }

    // Each evaluation returns a new unit owned by the caller.
    virtual KcfUnit* evaluate() = 0;
    virtual KcfUnit* evaluate(KceObject* record) = 0;

    // Shortcuts for the common cases of evaluate(record), without making a unit: true with the
    // number (or truth value) when evaluate(record) would give a KcfFloat of it (a KcfBool of
    // it), and nothing evaluate(record) does is then left undone; false, having done nothing,
    // when the element cannot tell so cheaply, and the caller calls evaluate(record).
    virtual bool NumberFor(KceObject* record, double& value);
    virtual bool TruthFor(KceObject* record, bool& holds);

    // The source position current when the element was made.
    short position() const { return position_; }

    // Whether the element's value may change between two evaluations of the same data: its
    // subtree holds RAND, DATE or TIME.
    bool IsVolatile() const { return volatile_; }
    void MarkVolatile() { volatile_ = true; }

  protected:
    KcfNode();

  private:
    KcgList_KcgObjectP* object_list_ = nullptr;
    KtshRect* area_ = nullptr;
    short position_;
    bool volatile_ = false;
};

// An element with children; the node owns them. Operator and function nodes derive from it.
class KcfParentNode : public KcfNode {
  public:
    explicit KcfParentNode(std::vector<KcfNode*> children);
    ~KcfParentNode() override;

    std::size_t count() const { return children_.size(); }
    KcfNode* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }

    void detach() override;
    void SetObjList(KcgList_KcgObjectP* list) override;
    void SetObjList(KceObjectList* records) override;
    void DelObjList() override;
    void ClearObjList() override;
    void SetArea(KtshRect* area) override;
    void DelArea() override;
    void ClearArea() override;

  protected:
    void ForgetTracked() override { children_.clear(); }

    // Runs one operation of this node; an error raised without a position gets this node's.
    template <class Work>
    KcfUnit* AtThisNode(Work&& work) {
        try {
            return work();
        } catch (KcfFormulaError& error) {
            if (error.record.position == KcfNoPosition) {
                error.record.position = position();
            }
            throw;
        }
    }

    // The result of `compute` for this node once per evaluation of its formula or search (a
    // search evaluates its tree once per record, and a column total need not be summed again
    // for each); a volatile node computes every time. The result is a new unit of the caller's.
    template <class Compute>
    KcfUnit* OncePerEvaluation(Compute&& compute) {
        if (KcfUnit* copy = CachedCopy()) {
            return copy;
        }
        return Remember(compute());
    }

    // The number this node computed in the current evaluation, when it was a single number.
    bool CachedNumber(double& value) const;

  private:
    KcfUnit* CachedCopy();
    KcfUnit* Remember(KcfUnit* result);

    std::vector<KcfNode*> children_;
    KcfUnit* cached_ = nullptr;  // detached, owned by the node
    unsigned long cached_pass_ = 0;
};

namespace kcalc {
// Every evaluation by a formula or search entry point is one pass, numbered from 1.
unsigned long EvaluationPass();
void BeginEvaluationPass();
}  // namespace kcalc
