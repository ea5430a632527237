/*
 * Implements a doubly linked list of object pointers, the cursors that walk it and its form in an
 * object stream. Additions go through LinkBefore and removals through Unlink, which together keep
 * head_, tail_, count_ and the neighbours' links in step. The list owns its nodes but not its
 * elements: neither a removal nor the destructor deletes an element. A cursor holds a plain node
 * pointer, so it may be used only while its node is still linked.
 */
#include <kbase/alloc.h>
#include <kbase/list.h>
#include <kbase/objectstream.h>

namespace {

const char kListName[] = "KcgList_KcgObjectP";
const char kCursorName[] = "KcgListCursor_KcgObjectP";

}  // namespace

// ---- list ----

KcgList_KcgObjectP::KcgList_KcgObjectP(const KcgList_KcgObjectP& other) noexcept
    : KcgPersistent(other) {
    // Copies the pointers, not the objects, so both lists then refer to the same elements.
    LinkAllBefore(nullptr, other);
}

KcgList_KcgObjectP& KcgList_KcgObjectP::operator=(const KcgList_KcgObjectP& other) noexcept {
    // Without this test, assigning a list to itself would empty it before anything was copied.
    if (this != &other) {
        Empty();
        LinkAllBefore(nullptr, other);
    }
    return *this;
}

KcgList_KcgObjectP::~KcgList_KcgObjectP() {
    Empty();
}

KcgList_KcgObjectP::Node* KcgList_KcgObjectP::NewNode(KcgObject* element) {
    auto* node = static_cast<Node*>(KfgAlloc(sizeof(Node)));
    if (node != nullptr) {
        node->element = element;
    }
    return node;
}

// Links a new node in front of `next`, or at the tail when `next` is null. In an empty list both
// neighbours are null, so head_ and tail_ both become the new node. When no node can be allocated
// it returns false before touching any link.
bool KcgList_KcgObjectP::LinkBefore(Node* next, KcgObject* element) {
    Node* node = NewNode(element);
    if (node == nullptr) {
        return false;
    }
    node->next = next;
    node->previous = next != nullptr ? next->previous : tail_;
    if (node->previous != nullptr) {
        node->previous->next = node;
    } else {
        head_ = node;
    }
    if (next != nullptr) {
        next->previous = node;
    } else {
        tail_ = node;
    }
    ++count_;
    return true;
}

// Each element goes in front of the same `next`, so the elements keep their order. When memory
// runs out, those already linked stay.
void KcgList_KcgObjectP::LinkAllBefore(Node* next, const KcgList_KcgObjectP& other) {
    for (Node* node = other.head_; node != nullptr; node = node->next) {
        if (!LinkBefore(next, node->element)) {
            return;
        }
    }
}

// Joins the two neighbours, or moves head_ or tail_ where there is none, then frees the node.
// Callers must take what they need from the node first.
void KcgList_KcgObjectP::Unlink(Node* node) {
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        head_ = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    } else {
        tail_ = node->previous;
    }
    KfgFree(node);
    --count_;
}

KcgList_KcgObjectP::Node* KcgList_KcgObjectP::NodeOf(const KcgListCursor_KcgObjectP& cursor) const {
    return cursor.node_;
}

// Gives a reference to the pointer inside the node, so a caller can replace the element in place.
// The cursor must stand on a node.
KcgObject*& KcgList_KcgObjectP::GetElement(const KcgListCursor_KcgObjectP& cursor) const {
    return NodeOf(cursor)->element;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Insert(KcgObject* const& element) {
    LinkBefore(head_, element);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Insert(KcgObject* const& element,
                                               const KcgListCursor_KcgObjectP& cursor) {
    // A cursor on no node gives null here, which puts the element at the tail.
    LinkBefore(NodeOf(cursor), element);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Insert(const KcgList_KcgObjectP& other) {
    // head_ is read once, before the linking starts, so inserting A, B into a list holding C gives
    // A, B, C and not B, A, C.
    LinkAllBefore(head_, other);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Insert(const KcgList_KcgObjectP& other,
                                               const KcgListCursor_KcgObjectP& cursor) {
    LinkAllBefore(NodeOf(cursor), other);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Append(KcgObject* const& element) {
    LinkBefore(nullptr, element);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Append(KcgObject* const& element,
                                               const KcgListCursor_KcgObjectP& cursor) {
    Node* node = NodeOf(cursor);
    // After the last node `next` is null, so the element becomes the new tail. A cursor on no node
    // puts it at the head instead, the opposite of Insert.
    LinkBefore(node != nullptr ? node->next : head_, element);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Append(const KcgList_KcgObjectP& other) {
    LinkAllBefore(nullptr, other);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Append(const KcgList_KcgObjectP& other,
                                               const KcgListCursor_KcgObjectP& cursor) {
    Node* node = NodeOf(cursor);
    LinkAllBefore(node != nullptr ? node->next : head_, other);
    return *this;
}

KcgList_KcgObjectP& KcgList_KcgObjectP::Empty() {
    while (head_ != nullptr) {
        Unlink(head_);
    }
    return *this;
}

// Clears the cursor, since its node is freed; other cursors on that node are not updated. Take
// GetNext() beforehand to go on walking, because a cleared cursor has no next.
KcgList_KcgObjectP& KcgList_KcgObjectP::Remove(KcgListCursor_KcgObjectP& cursor) {
    if (cursor.node_ != nullptr) {
        Unlink(cursor.node_);
        cursor.node_ = nullptr;
    }
    return *this;
}

// Removes only the first node holding this pointer; a later duplicate stays.
KcgList_KcgObjectP& KcgList_KcgObjectP::Remove(KcgObject* const& element) {
    for (Node* node = head_; node != nullptr; node = node->next) {
        if (node->element == element) {
            Unlink(node);
            break;
        }
    }
    return *this;
}

// Removes everything from the head up to and including the cursor's node. `stop` is fetched first
// because that node is freed in the loop. With A, B, C, D and the cursor on B, C becomes the head.
KcgList_KcgObjectP& KcgList_KcgObjectP::RemoveFromHead(const KcgListCursor_KcgObjectP& cursor) {
    Node* last = NodeOf(cursor);
    if (last != nullptr) {
        Node* stop = last->next;
        while (head_ != stop) {
            Unlink(head_);
        }
    }
    return *this;
}

// The mirror of RemoveFromHead: with A, B, C, D and the cursor on B, only A is left.
KcgList_KcgObjectP& KcgList_KcgObjectP::RemoveToTail(const KcgListCursor_KcgObjectP& cursor) {
    Node* first = NodeOf(cursor);
    if (first != nullptr) {
        Node* stop = first->previous;
        while (tail_ != stop) {
            Unlink(tail_);
        }
    }
    return *this;
}

DWORD KcgList_KcgObjectP::GetVersion() const {
    return 0;
}

const char* KcgList_KcgObjectP::GetDynamicType() const {
    return GetType();
}

Boolean KcgList_KcgObjectP::IsA(const char* type) const {
    // Types are compared by address, so the argument must come from a GetType() call; equal text
    // elsewhere does not match.
    return type == GetType() || KcgPersistent::IsA(type);
}

const char* KcgList_KcgObjectP::GetType() {
    return kListName;
}

namespace {

// The filter for what can be streamed: null for a null element or one that is not persistent.
const KcgPersistent* AsPersistent(const KcgObject* object) {
    if (object == nullptr || !object->IsA(KcgPersistent::GetType())) {
        return nullptr;
    }
    return static_cast<const KcgPersistent*>(object);
}

}  // namespace

Boolean KcgList_KcgObjectP::Write(KcgObjectWriter& writer) const {
    // The count precedes the elements in the stream, so it takes a pass of its own. Both passes
    // must use the same filter, or the reader would expect the wrong number of records: five
    // elements, one null and one not persistent, give a count of 3.
    std::uint32_t persistent = 0;
    for (Node* node = head_; node != nullptr; node = node->next) {
        if (AsPersistent(node->element) != nullptr) {
            ++persistent;
        }
    }
    if (KcgStream* stream = writer.GetStream()) {
        stream->Write(persistent);
    }
    // The elements' own results do not count: a list always reports success, and a writer
    // whose stream failed marks the stream failed for the caller to see.
    for (Node* node = head_; node != nullptr; node = node->next) {
        if (const KcgPersistent* element = AsPersistent(node->element)) {
            // Written as tracked, so an element that occurs twice becomes one full record and a
            // back reference.
            writer.WriteObj(element, 1);
        }
    }
    return 1;
}

Boolean KcgList_KcgObjectP::Read(KcgObjectReader& reader, DWORD) {
    // Drops the old nodes without deleting their elements. If the count cannot be read, the list
    // stays empty and the result is still 1.
    Empty();
    KcgStream* stream = reader.GetStream();
    if (stream == nullptr) {
        return 1;
    }
    std::uint32_t count = 0;
    if (stream->Read(count) != 0) {
        return 1;
    }
    // The count comes from the file: trust it only as far as the stream goes on delivering.
    for (std::uint32_t i = 0; i < count; ++i) {
        // A null result while the stream still delivers does not end the loop: it is linked as a
        // null element and holds its position.
        KcgObject* element = reader.ReadObj(nullptr);
        bool ended = stream->HasFailed();
        // An object read whole before the end is still linked: the list's owner frees it.
        if ((ended && element == nullptr) || !LinkBefore(nullptr, element) || ended) {
            break;
        }
    }
    return 1;
}

// ---- cursor ----

KcgListCursor_KcgObjectP::KcgListCursor_KcgObjectP(const KcgList_KcgObjectP& list) noexcept
    : list_(&list), node_(list.head_) {}

KcgListCursor_KcgObjectP::KcgListCursor_KcgObjectP(const KcgList_KcgObjectP* list,
                                                   KcgList_KcgObjectP::Node* node) noexcept
    : list_(list), node_(node) {}

KcgListCursor_KcgObjectP KcgListCursor_KcgObjectP::GetHead() const {
    return {list_, list_->head_};
}

KcgListCursor_KcgObjectP KcgListCursor_KcgObjectP::GetTail() const {
    return {list_, list_->tail_};
}

KcgListCursor_KcgObjectP KcgListCursor_KcgObjectP::GetNext() const {
    // Stepping past the last element gives a cursor on no node, and stepping on from there stays
    // on none; it does not wrap round to the head.
    return {list_, node_ != nullptr ? node_->next : nullptr};
}

KcgListCursor_KcgObjectP KcgListCursor_KcgObjectP::GetPrev() const {
    return {list_, node_ != nullptr ? node_->previous : nullptr};
}

const char* KcgListCursor_KcgObjectP::GetDynamicType() const {
    return GetType();
}

Boolean KcgListCursor_KcgObjectP::IsA(const char* type) const {
    return type == GetType() || KcgObject::IsA(type);
}

const char* KcgListCursor_KcgObjectP::GetType() {
    return kCursorName;
}
