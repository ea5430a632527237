/*
 * Checks how a linked list of object pointers changes under insertion, removal, copying and failed
 * allocation. Each test builds lists with Of, edits them through cursors, and compares the outcome
 * with Elements, which walks the nodes both ways. The lists point at four objects owned by the
 * fixture, so nodes come and go while the elements stay. The base fixture then checks that the
 * nodes' memory was given back.
 */
#include "helpers.h"

namespace kbase_test {
namespace {

class Lists : public KbaseTest {
  protected:
    // Members rather than heap objects: the tests compare their addresses, and they outlive the
    // lists declared in a test body.
    KcgObject a, b, c, d;

    // The elements from head to tail, checking the links both ways and the count.
    static std::vector<KcgObject*> Elements(const KcgList_KcgObjectP& list) {
        std::vector<KcgObject*> forward;
        for (KcgListCursor_KcgObjectP cursor(list); cursor.IsValid(); cursor = cursor.GetNext()) {
            forward.push_back(list.GetElement(cursor));
        }
        std::vector<KcgObject*> backward;
        for (auto cursor = KcgListCursor_KcgObjectP(list).GetTail(); cursor.IsValid();
             cursor = cursor.GetPrev()) {
            // Inserting at the front turns the tail-to-head walk into head-to-tail order, so the
            // two vectors can be compared directly.
            backward.insert(backward.begin(), list.GetElement(cursor));
        }
        EXPECT_EQ(forward, backward) << "links disagree";
        EXPECT_EQ(list.GetLength(), forward.size());
        return forward;
    }

    // Appends in the order given, one node per entry. The same pointer may appear twice and null
    // is a legal element, which the removal tests rely on.
    KcgList_KcgObjectP Of(std::initializer_list<KcgObject*> elements) {
        KcgList_KcgObjectP list;
        for (KcgObject* element : elements) {
            list.Append(element);
        }
        return list;
    }

    using Want = std::vector<KcgObject*>;
};

TEST_F(Lists, SingleInsertionsFollowTheCursorRules) {
    KcgList_KcgObjectP empty_insert;
    empty_insert.Insert(&a);
    EXPECT_EQ(Elements(empty_insert), (Want{&a}));
    KcgList_KcgObjectP empty_append;
    empty_append.Append(&a);
    EXPECT_EQ(Elements(empty_append), (Want{&a}));

    KcgList_KcgObjectP list = Of({&a, &b});
    KcgListCursor_KcgObjectP first(list);
    // Stepping past the tail is how these tests obtain an invalid cursor on a list that has nodes.
    KcgListCursor_KcgObjectP invalid = first.GetTail().GetNext();
    ASSERT_FALSE(invalid.IsValid());

    list.Insert(&c, invalid);  // invalid: after the last node
    EXPECT_EQ(Elements(list), (Want{&a, &b, &c}));
    list.Append(&d, invalid);  // invalid: before the first node
    EXPECT_EQ(Elements(list), (Want{&d, &a, &b, &c}));
    list.Append(&a, first.GetTail());  // after the last node
    EXPECT_EQ(Elements(list), (Want{&d, &a, &b, &c, &a}));
    // The cursor first stays with a's node, not with a position: d was put in front since, so this
    // insertion lands between d and a.
    list.Insert(&b, first);  // before a's node
    EXPECT_EQ(Elements(list), (Want{&d, &b, &a, &b, &c, &a}));
    // Without a cursor, Insert works at the head and Append at the tail.
    list.Insert(nullptr);
    EXPECT_EQ(Elements(list), (Want{nullptr, &d, &b, &a, &b, &c, &a}));
}

TEST_F(Lists, ListInsertionsKeepOrderAndEmptyListsChangeNothing) {
    KcgList_KcgObjectP list = Of({&a, &d});
    KcgList_KcgObjectP run = Of({&b, &c});
    KcgList_KcgObjectP empty;
    KcgListCursor_KcgObjectP on_d = KcgListCursor_KcgObjectP(list).GetNext();
    KcgListCursor_KcgObjectP invalid = on_d.GetNext();

    // The run goes in as a block in its own order, so b, c stand before d and not c, b.
    list.Insert(run, on_d);
    EXPECT_EQ(Elements(list), (Want{&a, &b, &c, &d}));
    list.Append(run, invalid);
    EXPECT_EQ(Elements(list), (Want{&b, &c, &a, &b, &c, &d}));
    list.Insert(run);
    EXPECT_EQ(Elements(list), (Want{&b, &c, &b, &c, &a, &b, &c, &d}));
    // The last cursor is made only after the earlier calls have run, because C++17 evaluates the
    // object of a call before its arguments. The steps give b c, then b c b c, then the run after
    // the first b: b, b c, c b c.
    list.Empty().Append(run).Insert(run, invalid).Append(run, KcgListCursor_KcgObjectP(list));
    EXPECT_EQ(Elements(list), (Want{&b, &b, &c, &c, &b, &c}));
    EXPECT_EQ(Elements(run), (Want{&b, &c})) << "the other list is unchanged";

    Want before = Elements(list);
    list.Insert(empty).Append(empty).Insert(empty, on_d).Append(empty, invalid);
    EXPECT_EQ(Elements(list), before);
}

TEST_F(Lists, RemovalsFreeNodesNeverElements) {
    KcgList_KcgObjectP only = Of({&a});
    KcgListCursor_KcgObjectP cursor(only);
    // Remove takes the caller's cursor and changes it: with the only node gone, it is left
    // invalid, so passing it again below does nothing.
    only.Remove(cursor);
    EXPECT_FALSE(cursor.IsValid());
    EXPECT_EQ(Elements(only), Want{});
    EXPECT_FALSE(KcgListCursor_KcgObjectP(only).IsValid());
    only.Remove(cursor);  // invalid: nothing
    EXPECT_EQ(only.GetLength(), 0u);

    // Both a and null appear twice, so that removing the first match can be told from removing all
    // matches.
    KcgList_KcgObjectP list = Of({&a, nullptr, &b, &a, nullptr});
    list.Remove(&a);
    EXPECT_EQ(Elements(list), (Want{nullptr, &b, &a, nullptr})) << "only the first a";
    list.Remove(&c);
    EXPECT_EQ(Elements(list), (Want{nullptr, &b, &a, nullptr})) << "absent: nothing";
    list.Remove(nullptr);
    EXPECT_EQ(Elements(list), (Want{&b, &a, nullptr})) << "the first null";
}

TEST_F(Lists, RemoveFromHeadAndToTail) {
    KcgList_KcgObjectP list = Of({&a, &b, &c, &d});
    KcgListCursor_KcgObjectP on_b = KcgListCursor_KcgObjectP(list).GetNext();
    // The cursor's own node goes too: a and b are removed, not just a.
    list.RemoveFromHead(on_b);
    EXPECT_EQ(Elements(list), (Want{&c, &d}));

    KcgList_KcgObjectP whole = Of({&a, &b, &c});
    whole.RemoveFromHead(KcgListCursor_KcgObjectP(whole).GetTail());
    EXPECT_EQ(Elements(whole), Want{});

    KcgList_KcgObjectP tail = Of({&a, &b, &c, &d});
    // The cursor stands on c, one before the tail, so c and d go.
    tail.RemoveToTail(KcgListCursor_KcgObjectP(tail).GetTail().GetPrev());
    EXPECT_EQ(Elements(tail), (Want{&a, &b}));
    tail.RemoveToTail(KcgListCursor_KcgObjectP(tail));
    EXPECT_EQ(Elements(tail), Want{});

    KcgList_KcgObjectP kept = Of({&a, &b});
    KcgListCursor_KcgObjectP invalid = KcgListCursor_KcgObjectP(kept).GetTail().GetNext();
    // Both calls return the list, and an invalid cursor makes each remove nothing rather than
    // everything.
    kept.RemoveFromHead(invalid).RemoveToTail(invalid);
    EXPECT_EQ(Elements(kept), (Want{&a, &b}));
}

TEST_F(Lists, CursorsNeverMoveAndInvalidCursorsStayInvalid) {
    KcgList_KcgObjectP list = Of({&a, &b});
    KcgListCursor_KcgObjectP first(list);
    KcgListCursor_KcgObjectP last = first.GetNext();
    EXPECT_EQ(list.GetElement(first), &a) << "GetNext did not move the cursor";
    EXPECT_EQ(list.GetElement(last.GetHead()), &a);
    EXPECT_EQ(list.GetElement(first.GetTail()), &b);
    // Moving past either end gives a cursor with no node to move on from, so GetPrev cannot return
    // to b.
    KcgListCursor_KcgObjectP past = last.GetNext();
    EXPECT_FALSE(past.IsValid());
    EXPECT_FALSE(past.GetPrev().IsValid()) << "an invalid cursor does not come back";
    EXPECT_FALSE(first.GetPrev().IsValid());

    KcgList_KcgObjectP empty;
    KcgListCursor_KcgObjectP on_empty(empty);
    EXPECT_FALSE(on_empty.IsValid());
    EXPECT_FALSE(on_empty.GetTail().IsValid());
    EXPECT_FALSE(on_empty.GetHead().IsValid());
}

TEST_F(Lists, CopiesShareElementsButNotNodes) {
    KcgList_KcgObjectP source = Of({&a, &b});
    KcgList_KcgObjectP copy(source);
    // GetElement gives a reference into the node, so this replaces the element held by the copy.
    // With shared nodes, source would show c as well.
    copy.GetElement(KcgListCursor_KcgObjectP(copy)) = &c;
    EXPECT_EQ(Elements(copy), (Want{&c, &b}));
    EXPECT_EQ(Elements(source), (Want{&a, &b}));

    KcgList_KcgObjectP assigned = Of({&d});
    // The old node holding d has to be freed here, or the block count in TearDown is off.
    assigned = source;
    EXPECT_EQ(Elements(assigned), (Want{&a, &b}));
    // Assignment must not empty the target before reading from the source, since both are the same
    // list here.
    assigned = assigned;
    EXPECT_EQ(Elements(assigned), (Want{&a, &b}));
}

TEST_F(Lists, AFailedAllocationLeavesTheListConsistent) {
    KcgList_KcgObjectP list = Of({&a});
    KcgList_KcgObjectP run = Of({&b, &c, &d});
    win16::testing::FailNextAllocations(1);
    list.Append(&b);
    EXPECT_EQ(Elements(list), (Want{&a}));
    win16::testing::FailNextAllocations(1);
    // The node for b fails and the insertion ends there. Skipping only the failed node would leave
    // c, d, a.
    list.Insert(run, KcgListCursor_KcgObjectP(list));
    EXPECT_EQ(Elements(list), (Want{&a})) << "the run stops at its first failed node";
    // The failure is used up by a single allocation, so it has to be armed again for each step.
    win16::testing::FailNextAllocations(1);
    KcgList_KcgObjectP copy(run);
    EXPECT_EQ(Elements(copy), Want{});
    list.Append(&c);
    EXPECT_EQ(Elements(list), (Want{&a, &c})) << "usable afterwards";
}

}  // namespace
}  // namespace kbase_test
