// Shared pieces of the kbase tests: byte strings, a memory stream round trip, test classes.
#pragma once

#include <kbase/kbase.h>
#include <kbase/testing.h>
#include <win16/kernel_testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace kbase_test {

using Bytes = std::vector<BYTE>;

inline Bytes BytesOf(std::span<const BYTE> span) {
    return Bytes(span.begin(), span.end());
}

// "KcgList" -> its bytes, for building expected streams.
inline Bytes Text(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A small persistent class with a 16-bit value and up to two references to other objects,
// registered under its name. Its Read fails when the value read is kFailValue.
class TestNode : public KcgPersistent {
  public:
    static constexpr WORD kFailValue = 0xDEAD;

    WORD value = 0;
    KcgPersistent* left = nullptr;
    KcgPersistent* right = nullptr;
    DWORD versionRead = 0;
    static inline DWORD version = 3;
    static inline int destroyed = 0;

    ~TestNode() override { ++destroyed; }

    DWORD GetVersion() const override { return version; }
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override {
        return type == GetType() || KcgPersistent::IsA(type);
    }
    static const char* GetType();

    Boolean Write(KcgObjectWriter& writer) const override {
        if (writer.GetStream() != nullptr && writer.GetStream()->Write(value) != 0) {
            return 0;
        }
        return writer.WriteObj(left, 1) && writer.WriteObj(right, 1);
    }
    Boolean Read(KcgObjectReader& reader, DWORD version_read) override {
        versionRead = version_read;
        if (reader.GetStream() == nullptr || reader.GetStream()->Read(value) != 0 ||
            value == kFailValue) {
            return 0;
        }
        left = reader.ReadObj(nullptr);
        right = reader.ReadObj(nullptr);
        return 1;
    }
};

// Deletes every object reachable from the list through list elements and TestNode references,
// each once: what a reader made, for tests that read graphs no owner frees.
inline void DeleteGraph(const KcgList_KcgObjectP& list) {
    std::vector<KcgObject*> pending;
    std::unordered_set<KcgObject*> seen;
    auto visit_list = [&](const KcgList_KcgObjectP& l) {
        for (KcgListCursor_KcgObjectP c(l); c.IsValid(); c = c.GetNext()) {
            pending.push_back(l.GetElement(c));
        }
    };
    visit_list(list);
    while (!pending.empty()) {
        KcgObject* object = pending.back();
        pending.pop_back();
        if (object == nullptr || !seen.insert(object).second) {
            continue;
        }
        if (object->IsA(KcgList_KcgObjectP::GetType())) {
            visit_list(*static_cast<KcgList_KcgObjectP*>(object));
        } else if (object->IsA(TestNode::GetType())) {
            pending.push_back(static_cast<TestNode*>(object)->left);
            pending.push_back(static_cast<TestNode*>(object)->right);
        }
    }
    for (KcgObject* object : seen) {
        if (object != &list) {
            delete object;
        }
    }
}

// Every test starts from a clean kernel and checks that it gave back every block it took.
class KbaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        blocksBefore_ = win16::testing::LiveGlobalBlocks();
        TestNode::destroyed = 0;
        KcgObject::Error = 0;
    }
    void TearDown() override {
        win16::testing::FailNextAllocations(0);
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocksBefore_) << "blocks leaked";
    }

  private:
    std::size_t blocksBefore_ = 0;
};

}  // namespace kbase_test
