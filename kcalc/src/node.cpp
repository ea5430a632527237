#include "kcalc/node.h"

#include "scanner.h"

KcfNode::KcfNode() : position_(kcalc::ScanPosition()) {}

KcfNode::~KcfNode() {
    DelObjList();
    DelArea();
}

void KcfNode::SetArea(KtshRect* area) {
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
        child->SetObjList(GetObjList());
    }
}

void KcfParentNode::DelObjList() {
    KcfNode::DelObjList();
    for (KcfNode* child : children_) {
        child->ClearObjList();
    }
}

void KcfParentNode::ClearObjList() {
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
    KcfNode::DelArea();
    for (KcfNode* child : children_) {
        child->ClearArea();
    }
}

void KcfParentNode::ClearArea() {
    KcfNode::ClearArea();
    for (KcfNode* child : children_) {
        child->ClearArea();
    }
}
