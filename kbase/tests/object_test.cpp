/*
 * Checks what the library's classes inherit from their root: a flag telling heap objects from
 * others, type identity, default versions, copies, reads and writes, and one error word shared by
 * all. It also covers the allocator underneath. The memory tests note the live block and object
 * counts first and compare them after each step, so the order of their steps matters.
 */
#include "helpers.h"

#include <memory>

namespace kbase_test {
namespace {

using Objects = KbaseTest;

// Gives an object that is part of another one, a case apart from both heap and plain automatic
// objects.
struct Holder {
    KcgObject member;
};

TEST_F(Objects, HeapFlagRecordsHowTheObjectWasMade) {
    auto* on_heap = new KcgPersistent;
    ASSERT_NE(on_heap, nullptr);
    KcgPersistent automatic;  // right after a new: the flag was consumed
    Holder holder;
    EXPECT_EQ(on_heap->IsOnHeap(), 1);
    EXPECT_EQ(automatic.IsOnHeap(), 0);
    EXPECT_EQ(holder.member.IsOnHeap(), 0);

    // The source is on the heap and the copy is not, so a flag copied along with the rest would
    // show up as 1 here.
    KcgPersistent copy(*on_heap);
    EXPECT_EQ(copy.IsOnHeap(), 0) << "a copy records its own flag";
    *on_heap = automatic;
    EXPECT_EQ(on_heap->IsOnHeap(), 1) << "assignment keeps the flag";
    delete on_heap;
}

TEST_F(Objects, GivenStorageAllocatesNothingAndFlagsZeroFreeNothing) {
    // A buffer on the stack, aligned for the list, so that construction needs no memory from the
    // library.
    alignas(KcgList_KcgObjectP) unsigned char storage[sizeof(KcgList_KcgObjectP)];
    std::size_t before = win16::testing::LiveGlobalBlocks();
    const std::size_t objects = kbase::testing::LiveObjects();
    auto* list = new (storage) KcgList_KcgObjectP;
    EXPECT_EQ(static_cast<void*>(list), storage);
    EXPECT_EQ(list->IsOnHeap(), 0);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
    EXPECT_EQ(kbase::testing::LiveObjects(), objects) << "only objects made with new count";
    // The destructor is called by hand because delete would also try to free the stack buffer.
    list->~KcgList_KcgObjectP();  // flags 0: destroyed, storage kept
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);

    auto* heap_list = new KcgList_KcgObjectP;  // storage null: from the library's allocator
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before + 1);
    EXPECT_EQ(kbase::testing::LiveObjects(), objects + 1);
    // Deleting through the root pointer works only because the destructor is virtual.
    KcgObject* as_root = heap_list;
    delete as_root;  // flags 1: the virtual destructor, then the block goes back
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
    EXPECT_EQ(kbase::testing::LiveObjects(), objects);
}

TEST_F(Objects, NewYieldsNullWhenMemoryRunsOutAndTheFlagIsNotLeftSet) {
    const std::size_t objects = kbase::testing::LiveObjects();
    win16::testing::FailNextAllocations(1);
    // The library's operator new returns null instead of throwing, and C++ then skips the
    // constructor. Callers therefore have to test the result.
    auto* failed = new KcgPersistent;
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(kbase::testing::LiveObjects(), objects) << "a failed new makes no object";
    // Construction consumes the mark that new leaves. Had the failed new left it set, this
    // automatic object would take it and claim to be on the heap.
    KcgObject after;
    EXPECT_EQ(after.IsOnHeap(), 0);
}

TEST_F(Objects, IsAComparesAddressesNotTexts) {
    KcgList_KcgObjectP list;
    KcgListCursor_KcgObjectP cursor(list);
    KcgNameServer names;
    // A null stream is enough, since only the type is asked for.
    KcgObjectWriter writer(nullptr);
    KcgObjectReader reader(nullptr);
    KcgPersistent persistent;
    TestNode node;
    const char* persistent_type = KcgPersistent::GetType();

    EXPECT_EQ(list.IsA(persistent_type), 1);
    EXPECT_EQ(node.IsA(persistent_type), 1);
    EXPECT_EQ(persistent.IsA(persistent_type), 1);
    // These four descend from the root but are not persistent, so they must deny the one type and
    // accept the other.
    for (const KcgObject* other :
         std::initializer_list<const KcgObject*>{&cursor, &names, &writer, &reader}) {
        EXPECT_EQ(other->IsA(persistent_type), 0) << other->GetDynamicType();
        EXPECT_EQ(other->IsA(KcgObject::GetType()), 1) << other->GetDynamicType();
        EXPECT_EQ(other->IsA(other->GetDynamicType()), 1) << other->GetDynamicType();
    }
    // The string has the same characters at another address. Callers must pass the pointer from
    // GetType, never a text of their own.
    std::string same_text = "KcgPersistent";
    EXPECT_EQ(persistent.IsA(same_text.c_str()), 0);
    EXPECT_EQ(list.IsA(KcgListCursor_KcgObjectP::GetType()), 0);
}

TEST_F(Objects, LibraryClassesAnswerTheirNamesVersionsAndNoCopies) {
    KcgObject root;
    KcgPersistent persistent;
    KcgList_KcgObjectP list;
    KcgListCursor_KcgObjectP cursor(list);
    KcgNameServer names;
    KcgObjectWriter writer(nullptr);
    KcgObjectReader reader(nullptr);
    struct Row {
        const KcgObject* object;
        const char* name;
    };
    for (const Row& row : {Row{&root, "KcgObject"}, Row{&persistent, "KcgPersistent"},
                           Row{&list, "KcgList_KcgObjectP"},
                           Row{&cursor, "KcgListCursor_KcgObjectP"}, Row{&names, "KcgNameServer"},
                           Row{&writer, "KcgObjectWriter"}, Row{&reader, "KcgObjectReader"}}) {
        EXPECT_STREQ(row.object->GetDynamicType(), row.name);
        // Version 0 and a null Copy are the answers of a class that supplies neither.
        EXPECT_EQ(row.object->GetVersion(), 0u) << row.name;
        EXPECT_EQ(row.object->Copy(), nullptr) << row.name;
    }
}

TEST_F(Objects, DefaultReadAndWriteSucceedAndTouchNothing) {
    KcgStream stream;
    KcgObjectWriter writer(&stream);
    KcgPersistent persistent;
    EXPECT_EQ(persistent.Write(writer), 1);
    // The writer puts the header byte out when it is made on an empty stream, before Write is
    // called.
    EXPECT_EQ(BytesOf(stream.GetBytes()), Bytes{0x00}) << "only the header";

    const BYTE data[] = {0x00, 0x42};
    KcgStream input{std::span<const BYTE>(data)};
    // Making the reader takes the header byte 0x00, which leaves 0x42 as the next byte. If the
    // default Read consumed anything, the read below would miss it.
    KcgObjectReader reader(&input);
    EXPECT_EQ(persistent.Read(reader, 7), 1);
    BYTE next = 0;
    // The stream reports success as 0, while the Read and Write of objects report it as 1.
    EXPECT_EQ(input.Read(next), 0);
    EXPECT_EQ(next, 0x42) << "the body read nothing";
}

TEST_F(Objects, ErrorWordIsSharedAndKeepsItsValue) {
    KcgObject one;
    KcgPersistent two;
    EXPECT_EQ(one.GetError(), 0);
    // Set through one object and read through another of a different class: the value is static,
    // not kept per object.
    one.SetError(5);
    EXPECT_EQ(two.GetError(), 5);
    EXPECT_EQ(KcgObject::Error, 5);
    KcgObject::Error = 0;
}

TEST_F(Objects, AllocatorGivesZeroFilledBlocksAndNullWhenMemoryRunsOut) {
    auto* block = static_cast<BYTE*>(KfgAlloc(1000));
    // Stops the test on null, because the loop below reads through the pointer.
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(block[i], 0) << i;
    }
    KfgFree(block);
    KfgFree(nullptr);
    win16::testing::FailNextAllocations(1);
    EXPECT_EQ(KfgAlloc(16), nullptr);
    // A request for no bytes still gives a block, so null keeps meaning out of memory. The block
    // has to be freed like any other.
    void* empty = KfgAlloc(0);
    EXPECT_NE(empty, nullptr);
    KfgFree(empty);
}

}  // namespace
}  // namespace kbase_test
