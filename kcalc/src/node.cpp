/*
 * Holds what parse tree nodes have in common: their position in the text, the area and object list
 * they work on, and a remembered result per evaluation pass. A parent shares one area and one list
 * with its children by pointer, so one node frees them and the others merely forget them. A
 * remembered result counts while its pass number equals the current one.
 */
#include "kcalc/node.h"

#include "kcalc/unit.h"
#include "scanner.h"

namespace kcalc {

namespace {
unsigned long evaluation_pass = 0;
}  // namespace

unsigned long EvaluationPass() {
    return evaluation_pass;
}
void BeginEvaluationPass() {
    // Raising the number makes the remembered results stale at once, without a walk through the
    // trees.
    ++evaluation_pass;
}

}  // namespace kcalc

// Nodes are created while the scanner reads, so its position at that moment can later be reported
// with an error.
KcfNode::KcfNode() : position_(kcalc::ScanPosition()) {}

KcfNode::~KcfNode() {
    DelObjList();
    DelArea();
}

void KcfNode::SetArea(KtshRect* area) {
    // Setting the same area again must do nothing, because the code below would free it and then
    // store the dead pointer.
    if (area == area_) {
        return;
    }
    if (area_ != nullptr) {
        DelArea();
    }
    area_ = area;
}

void KcfNode::DelArea() {
    delete area_;
    area_ = nullptr;
}

void KcfNode::ClearArea() {
    area_ = nullptr;
}

void KcfNode::ClearObjList() {
    object_list_ = nullptr;
}

KcfParentNode::KcfParentNode(std::vector<KcfNode*> children) : children_(std::move(children)) {}

KcfParentNode::~KcfParentNode() {
    // The context this node holds goes first and is cleared below, so that no child frees it.
    DelObjList();
    DelArea();
    for (KcfNode* child : children_) {
        delete child;
    }
    delete cached_;
}

// False means that there is no direct number, not that something failed; the caller then has to
// use evaluate.
bool KcfNode::NumberFor(KceObject*, double&) {
    return false;
}

bool KcfNode::TruthFor(KceObject*, bool&) {
    return false;
}

bool KcfParentNode::CachedNumber(double& value) const {
    if (IsVolatile() || cached_ == nullptr || cached_pass_ != kcalc::EvaluationPass()) {
        return false;
    }
    return cached_->getVal(value) != 0;
}

KcfUnit* KcfParentNode::CachedCopy() {
    if (IsVolatile() || cached_ == nullptr || cached_pass_ != kcalc::EvaluationPass()) {
        return nullptr;
    }
    // Evaluating a unit gives the caller a unit of its own, so deleting it leaves the remembered
    // one intact.
    return cached_->evaluate();
}

KcfUnit* KcfParentNode::Remember(KcfUnit* result) {
    if (IsVolatile() || result == nullptr) {
        return result;
    }
    KcfUnit* copy = result->evaluate();
    // The copy has to outlive the guarded frame of this evaluation, so it is detached. The result
    // itself still belongs to the caller.
    copy->detach();
    delete cached_;
    cached_ = copy;
    cached_pass_ = kcalc::EvaluationPass();
    return result;
}

void KcfParentNode::detach() {
    KcfNode::detach();
    for (KcfNode* child : children_) {
        child->detach();
    }
}

void KcfParentNode::SetObjList(KcgList_KcgObjectP* list) {
    KcfNode::SetObjList(list);
    for (KcfNode* child : children_) {
        child->SetObjList(list);
    }
}

void KcfParentNode::SetObjList(KceObjectList* records) {
    KcfNode::SetObjList(records);
    for (KcfNode* child : children_) {
        // Children get the list this node now holds rather than the records, so that the whole
        // subtree shares one list.
        child->SetObjList(GetObjList());
    }
}

void KcfParentNode::DelObjList() {
    if (GetObjList() == nullptr) {
        return;  // the children hold only what this node holds
    }
    KcfNode::DelObjList();
    for (KcfNode* child : children_) {
        child->ClearObjList();
    }
}

void KcfParentNode::ClearObjList() {
    if (GetObjList() == nullptr) {
        return;  // the children hold only what this node holds
    }
    KcfNode::ClearObjList();
    for (KcfNode* child : children_) {
        child->ClearObjList();
    }
}

void KcfParentNode::SetArea(KtshRect* area) {
    KcfNode::SetArea(area);
    for (KcfNode* child : children_) {
        child->SetArea(area);
    }
}

void KcfParentNode::DelArea() {
    if (GetArea() == nullptr) {
        return;  // the children hold only what this node holds
    }
    KcfNode::DelArea();
    for (KcfNode* child : children_) {
        // The area was freed just above, so the children drop their pointers without deleting it a
        // second time.
        child->ClearArea();
    }
}

void KcfParentNode::ClearArea() {
    if (GetArea() == nullptr) {
        return;  // the children hold only what this node holds
    }
    KcfNode::ClearArea();
    for (KcfNode* child : children_) {
        child->ClearArea();
    }
}
