/*
 * Checks the byte format for saving object graphs, and that reading rebuilds the same graph. After
 * a header byte, each object is a record that starts with a value code: a number and two flags
 * that tell a new class, a known class, an object already written, and null or untracked apart.
 * Tracked objects get ids in order from 0, which later references use. Most tests write with
 * Written or spell the bytes out, then feed them to a reader. The later ones cover damaged input,
 * deep nesting and lack of memory.
 */
#include "helpers.h"

#include <functional>

namespace kbase_test {
namespace {

using ObjectStream = KbaseTest;

// Runs the callback with a writer on a new, empty stream and returns all bytes. The result thus
// begins with the header 0x00, which the expected streams include.
Bytes Written(const std::function<void(KcgObjectWriter&)>& write) {
    KcgStream stream;
    {
        KcgObjectWriter writer(&stream);
        write(writer);
    }
    return BytesOf(stream.GetBytes());
}

// First mention of the list class: version 0, the name's length 18 as 0x12, then the letters
// without a terminator.
const Bytes kListClass = Concat({{0x00, 0x12}, Text("KcgList_KcgObjectP")});
// A list body opens with its element count in four bytes, low byte first. An empty list has
// nothing more.
const Bytes kEmptyBody = {0x00, 0x00, 0x00, 0x00};

// In the first byte, 0x80 is flag a, 0x40 is flag b, and the bits 0x30 count the bytes that
// follow. The low four bits are the top of the value and the rest comes high byte first. For 300,
// which is 0x12C, with a set: 0x80 + 0x10 + 0x01 = 0x91, then 0x2C.
TEST_F(ObjectStream, ValueCodeMatchesTheByteExamples) {
    struct Case {
        DWORD value;
        Boolean a, b;
        Bytes bytes;
    };
    // The values sit at the edges of the sizes: 4095 is the last to fit two bytes, 4096 needs
    // three, 1048576 needs four, and 0x0FFFFFFF is the largest possible.
    const Case cases[] = {
        {0, 0, 0, {0x00}},
        {0, 1, 1, {0xC0}},
        {1, 1, 1, {0xC1}},
        {5, 1, 0, {0x85}},
        {300, 1, 0, {0x91, 0x2C}},
        {2, 0, 1, {0x42}},
        {16, 0, 0, {0x10, 0x10}},
        {4095, 1, 0, {0x9F, 0xFF}},
        {4096, 1, 0, {0xA0, 0x10, 0x00}},
        {1048576, 0, 0, {0x30, 0x10, 0x00, 0x00}},
        {0x0FFFFFFF, 0, 0, {0x3F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        Bytes bytes =
            Written([&](KcgObjectWriter& w) { EXPECT_EQ(w.WriteValue(c.value, c.a, c.b), 1); });
        EXPECT_EQ(bytes, Concat({{0x00}, c.bytes})) << c.value;

        KcgStream input{std::span<const BYTE>(bytes)};
        KcgObjectReader reader(&input);
        DWORD value = 0;
        Boolean a = 0, b = 0;
        ASSERT_EQ(reader.ReadValue(value, a, b), 1);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST_F(ObjectStream, ValuesBeyondTwentyEightBitsAndMissingStreamsWriteNothing) {
    // 0x10000000 needs a 29th bit. It is refused before any byte goes out, so only the header is
    // there.
    EXPECT_EQ(Written([](KcgObjectWriter& w) { EXPECT_EQ(w.WriteValue(0x10000000, 0, 0), 0); }),
              Bytes{0x00});
    KcgObjectWriter no_stream(nullptr);
    EXPECT_EQ(no_stream.WriteValue(1, 0, 0), 0);
    KcgPersistent object;
    EXPECT_EQ(no_stream.WriteObj(&object, 1), 0);
    KcgObjectReader no_input(nullptr);
    DWORD value = 0;
    Boolean a = 0, b = 0;
    EXPECT_EQ(no_input.ReadValue(value, a, b), 0);
    EXPECT_EQ(no_input.ReadObj(nullptr), nullptr);
}

TEST_F(ObjectStream, AWriterOnAnEmptyStreamWritesTheHeader) {
    EXPECT_EQ(Written([](KcgObjectWriter&) {}), Bytes{0x00});
}

// Flag a alone is a back reference by object id, and flag b alone is a new object of a class
// already named, by class index. Both together mean null with value 0, or with value 1 that the
// record which follows is untracked.
TEST_F(ObjectStream, ListRecordsMatchTheByteExamples) {
    KcgList_KcgObjectP first;
    KcgList_KcgObjectP second;
    Bytes bytes = Written([&](KcgObjectWriter& w) {
        EXPECT_EQ(w.WriteObj(&first, 1), 1);
        EXPECT_EQ(w.WriteObj(&first, 1), 1);
        EXPECT_EQ(w.WriteObj(&second, 1), 1);
        // The second list already has id 1, yet with 0 as the last argument it is written out in
        // full again instead of as 0x81.
        EXPECT_EQ(w.WriteObj(&second, 0), 1);
        EXPECT_EQ(w.WriteObj(nullptr, 1), 1);
    });
    EXPECT_EQ(bytes, Concat({{0x00},
                             kListClass,
                             kEmptyBody,  // new tracked list
                             {0x80},      // the same again
                             {0x40},
                             kEmptyBody,  // a second list
                             {0xC1, 0x40},
                             kEmptyBody,  // untracked
                             {0xC0}}));   // null
}

TEST_F(ObjectStream, AListThatHoldsItselfRoundTrips) {
    KcgList_KcgObjectP list;
    list.Append(&list);
    Bytes bytes = Written([&](KcgObjectWriter& w) { EXPECT_EQ(w.WriteObj(&list, 1), 1); });
    // The element is 0x80, a reference to id 0. The writer must give the list its id before it
    // writes the body, or this would recurse.
    EXPECT_EQ(bytes, Concat({{0x00}, kListClass, {0x01, 0x00, 0x00, 0x00, 0x80}}));

    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    KcgPersistent* read = reader.ReadObj(nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetDynamicType(), KcgList_KcgObjectP::GetType());
    auto* back = static_cast<KcgList_KcgObjectP*>(read);
    ASSERT_EQ(back->GetLength(), 1u);
    // This holds only if the reader enters the new list in its table before reading the body,
    // since the reference sits inside that body.
    EXPECT_EQ(back->GetElement(KcgListCursor_KcgObjectP(*back)), back);
    EXPECT_FALSE(input.HasFailed());
    // Deleting a list frees its nodes and not its elements, so holding itself does no harm.
    delete back;
}

TEST_F(ObjectStream, ListsWriteOnlyPersistentElements) {
    KcgObject plain;
    TestNode node;
    node.value = 7;
    KcgList_KcgObjectP list;
    list.Append(&plain).Append(nullptr).Append(&node);
    Bytes bytes = Written([&](KcgObjectWriter& w) { EXPECT_EQ(w.WriteObj(&list, 1), 1); });
    // The count is 1, not 3: the plain object and the null are left out before counting. The node
    // follows with version 3, name length 8, value 7 low byte first, and its two null references,
    // which are written as 0xC0.
    EXPECT_EQ(bytes, Concat({{0x00},
                             kListClass,
                             {0x01, 0x00, 0x00, 0x00},
                             {0x03, 0x08},
                             Text("TestNode"),
                             {0x07, 0x00, 0xC0, 0xC0}}));
}

// Writing goes depth first: a gets id 0, b id 1, and c id 2 inside b. The cycle from c to a
// becomes 0x80, and a's own reference to c becomes 0x82.
TEST_F(ObjectStream, SharedAndCyclicReferencesComeBackAsTheSameObjects) {
    TestNode a, b, c;
    a.value = 1;
    b.value = 2;
    c.value = 3;
    a.left = &b;
    a.right = &c;
    b.left = &c;  // c shared by a and b
    c.left = &a;  // a cycle back to the top
    KcgStream stream;
    {
        KcgObjectWriter writer(&stream);
        ASSERT_EQ(writer.WriteObj(&a, 1), 1);
    }
    KcgStream input{stream.GetBytes()};
    KcgObjectReader reader(&input);
    auto* ra = static_cast<TestNode*>(reader.ReadObj(nullptr));
    ASSERT_NE(ra, nullptr);
    auto* rb = static_cast<TestNode*>(ra->left);
    auto* rc = static_cast<TestNode*>(ra->right);
    ASSERT_NE(rb, nullptr);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(ra->value, 1);
    EXPECT_EQ(rb->value, 2);
    EXPECT_EQ(rc->value, 3);
    EXPECT_EQ(rb->left, rc);
    EXPECT_EQ(rc->left, ra);
    EXPECT_EQ(rc->right, nullptr);
    EXPECT_EQ(rb->versionRead, TestNode::version);
    // The nodes do not delete what they refer to, so each one is deleted once by hand.
    delete ra;
    delete rb;
    delete rc;
}

TEST_F(ObjectStream, AClassIsNamedOnceAndLaterRecordsGetItsFirstVersion) {
    TestNode one, two;
    TestNode::version = 9;
    KcgStream stream;
    {
        KcgObjectWriter writer(&stream);
        writer.WriteObj(&one, 1);
        writer.WriteObj(&two, 1);
    }
    // Set back before reading, so the 9 found below can only come from the stream. SetUp does not
    // reset this value, and other tests expect 3 in their bytes.
    TestNode::version = 3;
    Bytes bytes = BytesOf(stream.GetBytes());
    // The first record carries version 9 and the name. The second is 0x40, class index 0, with no
    // version, so the reader must remember it for the class.
    EXPECT_EQ(bytes, Concat({{0x00, 0x09, 0x08},
                             Text("TestNode"),
                             {0x00, 0x00, 0xC0, 0xC0},
                             {0x40, 0x00, 0x00, 0xC0, 0xC0}}));
    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    auto* first = static_cast<TestNode*>(reader.ReadObj(nullptr));
    auto* second = static_cast<TestNode*>(reader.ReadObj(nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->versionRead, 9u);
    EXPECT_EQ(second->versionRead, 9u);
    delete first;
    delete second;
}

TEST_F(ObjectStream, ReadingIntoAGivenObject) {
    KcgList_KcgObjectP list;
    TestNode node;
    // Three records: the list in full, a back reference to it, and a node of another class.
    Bytes bytes = Written([&](KcgObjectWriter& w) {
        w.WriteObj(&list, 1);
        w.WriteObj(&list, 1);
        w.WriteObj(&node, 1);
    });
    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    KcgList_KcgObjectP into;
    EXPECT_EQ(reader.ReadObj(&into), &into);
    EXPECT_EQ(reader.ReadObj(&into), nullptr) << "a back reference read into an object";
    // Gives the list an element first, so that a refused read that still cleared or filled it
    // would show in the length.
    into.Append(&node);
    EXPECT_EQ(reader.ReadObj(&into), nullptr) << "a record of another class";
    EXPECT_EQ(into.GetLength(), 1u) << "into untouched";
}

TEST_F(ObjectStream, UnknownClassesAndNullRecordsGiveNull) {
    // A null record, then a class with version 0 and a name of seven letters that has no factory.
    // Both give null, and only HasFailed tells them from a stream that ended early.
    Bytes bytes = Concat({{0x00, 0xC0}, {0x00, 0x07}, Text("Unknown")});
    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    EXPECT_FALSE(input.HasFailed()) << "C0 is a null object, not an error";
    EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    EXPECT_FALSE(input.HasFailed()) << "the record was read whole";
}

TEST_F(ObjectStream, AListWithAnUnknownElementKeepsANullNode) {
    // A list of two: an empty list as class index 0 with count 0, then an object of an
    // unregistered class. The second keeps its place as a null node, so the length still matches
    // the count.
    Bytes bytes = Concat({{0x00},
                          kListClass,
                          {0x02, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00},
                          {0x00, 0x07},
                          Text("Unknown")});
    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    auto* list = static_cast<KcgList_KcgObjectP*>(reader.ReadObj(nullptr));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetLength(), 2u);
    KcgListCursor_KcgObjectP cursor(*list);
    auto* inner = list->GetElement(cursor);
    EXPECT_EQ(inner->GetDynamicType(), KcgList_KcgObjectP::GetType());
    EXPECT_EQ(list->GetElement(cursor.GetNext()), nullptr);
    delete inner;
    delete list;
}

KcgPersistent* FirstFactory() {
    auto* node = new TestNode;
    node->right = node;  // marks the factory that made it
    return node;
}
KcgPersistent* SecondFactory() {
    return new TestNode;
}

TEST_F(ObjectStream, TheFirstRegistrationOfANameWins) {
    static const char kTwice[] = "Twice";
    ASSERT_EQ(KfgRegister(kTwice, FirstFactory), 1);
    // Returns 1 although the name is taken, so the result does not tell a caller whether its
    // factory is the one in use.
    ASSERT_EQ(KfgRegister(kTwice, SecondFactory), 1);
    // The lookup goes by text: this literal is not the array that was registered. IsA, by
    // contrast, compares addresses.
    EXPECT_EQ(KfgFindFactory("Twice"), FirstFactory);
    EXPECT_EQ(KfgFindFactory("Never registered"), nullptr);
    EXPECT_EQ(KfgRegister(nullptr, SecondFactory), 0);
}

TEST_F(ObjectStream, MoreThan8192ObjectsSaveWithTheSameByteFormat) {
    constexpr int kCount = 10000;
    std::vector<TestNode> nodes(kCount);
    KcgList_KcgObjectP all;
    for (int i = 0; i < kCount; ++i) {
        nodes[i].value = static_cast<WORD>(i);
        // The index lies between 0 and i: for i = 2 it is 15838 % 3 = 1. The target has its id by
        // the time it is needed, so it is written as a back reference and the nodes never nest in
        // each other.
        nodes[i].left = &nodes[(i * 7919) % (i + 1)];  // an earlier node or itself
        all.Append(&nodes[i]);
    }
    KcgStream stream;
    {
        KcgObjectWriter writer(&stream);
        ASSERT_EQ(writer.WriteObj(&all, 1), 1);
        // Object 9001 (node 9000, after the list's id 0) as a back reference: three bytes.
        EXPECT_EQ(writer.WriteObj(&nodes[9000], 1), 1);
    }
    Bytes bytes = BytesOf(stream.GetBytes());
    // 9001 is 0x2329. It needs the three-byte form, and the first byte is 0x80 for a back
    // reference plus 0x20 for two more bytes.
    EXPECT_EQ(Bytes(bytes.end() - 3, bytes.end()), (Bytes{0xA0, 0x23, 0x29}));

    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    auto* list = static_cast<KcgList_KcgObjectP*>(reader.ReadObj(nullptr));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetLength(), static_cast<DWORD>(kCount));
    std::vector<TestNode*> read;
    for (KcgListCursor_KcgObjectP c(*list); c.IsValid(); c = c.GetNext()) {
        read.push_back(static_cast<TestNode*>(list->GetElement(c)));
    }
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(read[i]->value, i);
        ASSERT_EQ(read[i]->left, read[(i * 7919) % (i + 1)]) << i;
    }
    // The reference after the list still resolves, because the reader keeps its table of ids
    // between calls.
    EXPECT_EQ(reader.ReadObj(nullptr), read[9000]);
    for (TestNode* node : read) {
        delete node;
    }
    delete list;
}

// Room reserved for the ids ahead, before any object or after some, changes no byte; the writer
// tells the id of each object it wrote.
TEST_F(ObjectStream, ReservingRoomForIdsWritesTheSameBytes) {
    constexpr int kCount = 3000;
    std::vector<TestNode> nodes(kCount);
    for (int i = 0; i < kCount; ++i) {
        nodes[i].value = static_cast<WORD>(i);
        nodes[i].left = &nodes[(i * 7919) % (i + 1)];
    }
    // Takes the index at which to reserve. The value -1 matches no index, so that run never
    // reserves and serves as the standard for the others.
    const auto write = [&](int reserveAt) {
        return Written([&](KcgObjectWriter& w) {
            for (int i = 0; i < kCount; ++i) {
                if (i == reserveAt) {
                    EXPECT_EQ(w.Reserve(kCount), 1);
                }
                ASSERT_EQ(w.WriteObj(&nodes[i], 1), 1);
            }
            // The nodes are written directly, not through a list, so node i has id i.
            EXPECT_EQ(w.GetId(&nodes[0]), 0u);
            EXPECT_EQ(w.GetId(&nodes[kCount - 1]), DWORD(kCount - 1));
            TestNode unwritten;
            EXPECT_EQ(w.GetId(&unwritten), kNoId);
            EXPECT_EQ(w.GetId(nullptr), kNoId);
        });
    };
    const Bytes plain = write(-1);
    EXPECT_EQ(write(0), plain);
    EXPECT_EQ(write(kCount / 2), plain);
}

TEST_F(ObjectStream, AFailedBodyLeavesNoDanglingBackReference) {
    TestNode failing;
    failing.value = TestNode::kFailValue;
    Bytes bytes = Written([&](KcgObjectWriter& w) {
        w.WriteObj(&failing, 1);  // id 0
        w.WriteObj(&failing, 1);  // back reference 80
    });
    // The value 0xDEAD goes out low byte first. After it come the two null references and the back
    // reference 0x80.
    ASSERT_EQ(bytes,
              Concat({{0x00, 0x03, 0x08}, Text("TestNode"), {0xAD, 0xDE, 0xC0, 0xC0, 0x80}}));

    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    // The local object failing is still alive and SetUp cleared the counter, so the one
    // destruction counted is that of the reader's object.
    EXPECT_EQ(TestNode::destroyed, 1) << "the factory-made object was destroyed";
    // The failed body stopped at its value: skip its two null references, then the back
    // reference must lead nowhere instead of to the freed object.
    EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    // All four reads gave null, but each found its bytes, so the stream itself has not failed.
    EXPECT_FALSE(input.HasFailed());
}

TEST_F(ObjectStream, ATruncatedListStopsAtTheEndOfTheStream) {
    // A count of 2^32 - 1 with two elements present: the list keeps the two, fast.
    Bytes bytes = Concat({{0x00}, kListClass, {0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0xC0}});
    KcgStream input{std::span<const BYTE>(bytes)};
    KcgObjectReader reader(&input);
    auto* list = static_cast<KcgList_KcgObjectP*>(reader.ReadObj(nullptr));
    ASSERT_NE(list, nullptr);
    // The two 0xC0 bytes are null elements, and each still gets a node. Reading must end when the
    // stream fails, not when the count is reached.
    EXPECT_EQ(list->GetLength(), 2u);
    EXPECT_TRUE(input.HasFailed()) << "the caller can tell the document was cut short";
    // Both elements are null, so the list is all there is to free.
    delete list;
}

TEST_F(ObjectStream, TruncatedRecordsAreRefusedAtEveryLength) {
    TestNode a, b;
    a.value = 0x1234;
    a.left = &b;
    b.left = &a;
    KcgList_KcgObjectP list;
    list.Append(&a).Append(&b);
    Bytes bytes = Written([&](KcgObjectWriter& w) { w.WriteObj(&list, 1); });
    // Tries every proper prefix, from no bytes at all, where even the header is missing, up to one
    // byte short.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::size_t blocks = win16::testing::LiveGlobalBlocks();
        const std::size_t objects = kbase::testing::LiveObjects();
        {
            KcgStream input{std::span<const BYTE>(bytes.data(), length)};
            KcgObjectReader reader(&input);
            // Reading into a local list keeps the objects made before the cut reachable, so that
            // DeleteGraph can find and free them. It leaves this list itself alone.
            KcgList_KcgObjectP into;
            reader.ReadObj(&into);
            EXPECT_TRUE(input.HasFailed()) << length;
            DeleteGraph(into);
        }
        // Counted after the inner scope has closed, because the nodes of the local list are blocks
        // too.
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks) << length;
        EXPECT_EQ(kbase::testing::LiveObjects(), objects) << length;
    }
}

TEST_F(ObjectStream, NestingDeeperThanTheLimitIsRefusedBothWays) {
    // One list more than the limit allows, each holding the next, so that only the last one is too
    // deep.
    std::vector<KcgList_KcgObjectP> chain(kMaxNesting + 1);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i].Append(&chain[i + 1]);
    }
    KcgStream stream;
    KcgObjectWriter writer(&stream);
    EXPECT_EQ(writer.WriteObj(&chain[0], 0), 1) << "a list reports success...";
    // ...but the innermost body is not written: header, the first (untracked) list with its
    // class name and count, then (class index, count) for each further, tracked list within the
    // limit.
    EXPECT_EQ(stream.GetBytes().size(), 1u + 25u + 5u * (kMaxNesting - 1));

    // A hostile stream of lists nested a million deep.
    Bytes hostile = Concat({{0x00}, kListClass, {0x01, 0x00, 0x00, 0x00}});
    for (int i = 0; i < 1000000; ++i) {
        // Class index 0 and a count of 1, which promises yet another list inside.
        hostile.insert(hostile.end(), {0x40, 0x01, 0x00, 0x00, 0x00});
    }
    KcgStream input{std::span<const BYTE>(hostile)};
    KcgObjectReader reader(&input);
    auto* top = static_cast<KcgList_KcgObjectP*>(reader.ReadObj(nullptr));
    ASSERT_NE(top, nullptr);
    std::vector<KcgList_KcgObjectP*> made;
    for (auto* list = top; list != nullptr;) {
        made.push_back(list);
        // Follows the only element down. The walk ends at a null element or at a list that does
        // not hold exactly one, which is where the reader stopped.
        list = list->GetLength() == 1 ? static_cast<KcgList_KcgObjectP*>(
                                            list->GetElement(KcgListCursor_KcgObjectP(*list)))
                                      : nullptr;
    }
    EXPECT_EQ(made.size(), kMaxNesting);
    // Each list is deleted separately, since deleting the outer one leaves its elements alive.
    for (auto* list : made) {
        delete list;
    }
}

TEST_F(ObjectStream, GarbageAfterAnUntrackedMarkerIsRefused) {
    // After the marker 0xC1 the reader needs a record of a new object, by class name or index, so
    // a reference, a second marker or the end is refused. 0x45 asks for class index 5 when no
    // class has been named.
    const Bytes cases[] = {
        {0x00, 0xC1, 0x80},        // marker then a back reference
        {0x00, 0xC1, 0xC1, 0x40},  // marker twice
        {0x00, 0xC1},              // marker at the end
        {0x00, 0x45},              // a class index never named
        {0x00, 0x93},              // a back reference to an id never given
    };
    for (const Bytes& bytes : cases) {
        KcgStream input{std::span<const BYTE>(bytes)};
        KcgObjectReader reader(&input);
        EXPECT_EQ(reader.ReadObj(nullptr), nullptr);
    }
}

TEST_F(ObjectStream, RunningOutOfMemoryFailsTheWriteInsteadOfMisnumbering) {
    TestNode node;
    KcgStream stream;
    KcgObjectWriter writer(&stream);
    win16::testing::FailNextAllocations(1);  // the object table cannot grow
    // The write has to fail as a whole. An object sent out without its id would shift the ids that
    // follow, and later references would lead to the wrong objects.
    EXPECT_EQ(writer.WriteObj(&node, 1), 0);
    win16::testing::FailNextAllocations(0);
    KcgStream other;
    KcgObjectWriter second(&other);
    KcgPersistent first;
    // Written untracked, so it needs no object id and the memory involved is that of the class
    // table.
    ASSERT_EQ(second.WriteObj(&first, 0), 1);  // the class table exists, with one class
    win16::testing::FailNextAllocations(1);    // the name copy of the next class fails
    // Also untracked, so the failure must come from naming the class. Going on without an entry
    // would leave the writer's class indexes out of step with the reader's.
    EXPECT_EQ(second.WriteObj(&node, 0), 0);
}

}  // namespace
}  // namespace kbase_test
