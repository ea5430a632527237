// The object-list side of the parse tree's context: lists of the class library, records of the
// data engine.
#include <kstore/tables.h>

#include "engine.h"
#include "kcalc/node.h"

void KcfNode::SetObjList(KcgList_KcgObjectP* list) {
    if (list == object_list_) {
        return;
    }
    if (object_list_ != nullptr) {
        DelObjList();
    }
    object_list_ = list;
}

// When memory for the list runs out the node holds no list.
void KcfNode::SetObjList(KceObjectList* records) {
    auto* list = new KcgList_KcgObjectP;
    if (list != nullptr) {
        kcalc::engine::ForEachRecord(
            records, [list](KceObject* record) { list->Append(static_cast<KcgObject*>(record)); });
    }
    if (object_list_ != nullptr) {
        DelObjList();
    }
    object_list_ = list;
}

void KcfNode::DelObjList() {
    delete object_list_;
    object_list_ = nullptr;
}
