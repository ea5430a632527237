// KcgList_KcgObjectP: the doubly linked list of object pointers every module uses, and its cursor.
//
// The list never owns its elements: it frees only its nodes (one KfgAlloc block each). The same
// pointer may stand in several nodes, and null elements are allowed. An insertion whose node
// cannot be allocated leaves the list as it was for that element; a multi-element insertion
// stops at the first failure and keeps what it linked. The other list given to Insert or Append
// must not be the list itself.
//
// A cursor stands on one node or is invalid (past either end, removed, or on an empty list).
// Cursor operations return new cursors; the cursor they are called on never moves. A cursor
// must not be used after its node was removed by RemoveFromHead or RemoveToTail.
//
// As a persistent object the list writes a 4-byte count of its elements that are persistent
// objects, then each of them as a tracked object; reading gives those elements back in order,
// shared objects as the same object.
#pragma once

#include <kbase/object.h>

class KcgListCursor_KcgObjectP;

class KcgList_KcgObjectP : public KcgPersistent {
  public:
    KcgList_KcgObjectP() noexcept = default;
    KcgList_KcgObjectP(const KcgList_KcgObjectP& other) noexcept;
    KcgList_KcgObjectP& operator=(const KcgList_KcgObjectP& other) noexcept;
    ~KcgList_KcgObjectP() override;

    // The number of nodes (32 bits, so that lists of a large document count right).
    DWORD GetLength() const { return count_; }
    // The element pointer held by the cursor's node; assigning through it replaces the
    // element. The cursor must be valid.
    KcgObject*& GetElement(const KcgListCursor_KcgObjectP& cursor) const;

    // Before the first node.
    KcgList_KcgObjectP& Insert(KcgObject* const& element);
    // Before the cursor's node; after the last node when the cursor is invalid.
    KcgList_KcgObjectP& Insert(KcgObject* const& element, const KcgListCursor_KcgObjectP& cursor);
    KcgList_KcgObjectP& Insert(const KcgList_KcgObjectP& other);
    KcgList_KcgObjectP& Insert(const KcgList_KcgObjectP& other,
                               const KcgListCursor_KcgObjectP& cursor);
    // After the last node.
    KcgList_KcgObjectP& Append(KcgObject* const& element);
    // After the cursor's node; before the first node when the cursor is invalid.
    KcgList_KcgObjectP& Append(KcgObject* const& element, const KcgListCursor_KcgObjectP& cursor);
    KcgList_KcgObjectP& Append(const KcgList_KcgObjectP& other);
    KcgList_KcgObjectP& Append(const KcgList_KcgObjectP& other,
                               const KcgListCursor_KcgObjectP& cursor);

    // Frees every node, never the elements.
    KcgList_KcgObjectP& Empty();
    // Frees the cursor's node (not its element) and makes the cursor invalid; an invalid cursor
    // changes nothing.
    KcgList_KcgObjectP& Remove(KcgListCursor_KcgObjectP& cursor);
    // Frees the first node, from the head, that holds the element; nothing when absent.
    KcgList_KcgObjectP& Remove(KcgObject* const& element);
    // Frees the nodes from the first through the cursor's node; an invalid cursor changes nothing.
    KcgList_KcgObjectP& RemoveFromHead(const KcgListCursor_KcgObjectP& cursor);
    // Frees the nodes from the cursor's node through the last; an invalid cursor changes nothing.
    KcgList_KcgObjectP& RemoveToTail(const KcgListCursor_KcgObjectP& cursor);

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    // Reads the elements back; stops when the stream fails. Always succeeds: an element that
    // could not be read is kept as null, and the stream's HasFailed() tells a truncated list.
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;

    static const char* GetType();

  private:
    friend class KcgListCursor_KcgObjectP;
    struct Node {
        KcgObject* element;
        Node* previous;
        Node* next;
    };

    static Node* NewNode(KcgObject* element);
    // Links a new node before `next`, or after the last node when `next` is null.
    bool LinkBefore(Node* next, KcgObject* element);
    // Links copies of the other list's elements before `next` (null: after the last node).
    void LinkAllBefore(Node* next, const KcgList_KcgObjectP& other);
    void Unlink(Node* node);
    Node* NodeOf(const KcgListCursor_KcgObjectP& cursor) const;

    DWORD count_ = 0;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

class KcgListCursor_KcgObjectP : public KcgObject {
  public:
    // On the list's first node; invalid on an empty list.
    explicit KcgListCursor_KcgObjectP(const KcgList_KcgObjectP& list) noexcept;

    Boolean IsValid() const { return node_ != nullptr; }
    KcgListCursor_KcgObjectP GetHead() const;
    KcgListCursor_KcgObjectP GetTail() const;
    // The node after (before) the current one; invalid past the end, and an invalid cursor
    // gives an invalid cursor.
    KcgListCursor_KcgObjectP GetNext() const;
    KcgListCursor_KcgObjectP GetPrev() const;

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;

    static const char* GetType();

  private:
    friend class KcgList_KcgObjectP;
    KcgListCursor_KcgObjectP(const KcgList_KcgObjectP* list,
                             KcgList_KcgObjectP::Node* node) noexcept;

    const KcgList_KcgObjectP* list_;
    KcgList_KcgObjectP::Node* node_;
};
