// Fuzz target: the object-stream reader on arbitrary bytes. It must refuse bad input with null,
// never crash, hang or grow without bound; everything it made is freed after each input.
#include <kbase/kbase.h>
#include <kbase/testing.h>
#include <win16/kernel_testing.h>

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

const char kFuzzRecordName[] = "FuzzRecord";

// A leaf whose body is a 16-bit length and that many bytes; its Read fails when they are not
// all there, so the reader's handling of failed bodies is exercised.
class FuzzRecord : public KcgPersistent {
  public:
    const char* GetDynamicType() const override { return GetType(); }
    Boolean IsA(const char* type) const override {
        return type == GetType() || KcgPersistent::IsA(type);
    }
    static const char* GetType() { return kFuzzRecordName; }

    Boolean Read(KcgObjectReader& reader, DWORD) override {
        KcgStream* stream = reader.GetStream();
        WORD length = 0;
        if (stream == nullptr || stream->Read(length) != 0) {
            return 0;
        }
        BYTE byte = 0;
        for (WORD i = 0; i < length; ++i) {
            if (stream->Read(byte) != 0) {
                return 0;
            }
        }
        return 1;
    }
};

KcgPersistent* NewFuzzRecord() {
    return new FuzzRecord;
}

const bool registered = KfgRegister(kFuzzRecordName, NewFuzzRecord);

// Frees every object reachable from the roots through list elements, each once. Only lists
// hold other objects here, and a list's Read never fails, so nothing the reader made is lost.
void DeleteGraph(const std::vector<KcgObject*>& roots, const KcgObject* keep) {
    std::unordered_set<KcgObject*> seen;
    std::vector<KcgObject*> pending(roots);
    while (!pending.empty()) {
        KcgObject* object = pending.back();
        pending.pop_back();
        if (object == nullptr || !seen.insert(object).second) {
            continue;
        }
        if (object->IsA(KcgList_KcgObjectP::GetType())) {
            auto* list = static_cast<KcgList_KcgObjectP*>(object);
            for (KcgListCursor_KcgObjectP c(*list); c.IsValid(); c = c.GetNext()) {
                pending.push_back(list->GetElement(c));
            }
        }
    }
    for (KcgObject* object : seen) {
        if (object != keep) {
            delete object;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The blocks and objects the reader makes are global memory that a leak checker cannot see
    // (the handle table still reaches them): an input that leaves any behind is a finding.
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    const std::size_t objects = kbase::testing::LiveObjects();
    {
        KcgStream stream{std::span<const BYTE>(data, size)};
        KcgList_KcgObjectP into;
        std::vector<KcgObject*> roots{&into};
        {
            KcgObjectReader reader(&stream);
            reader.ReadObj(&into);
            // Every ReadObj takes at least one byte or fails the stream, so this ends.
            while (!stream.HasFailed()) {
                roots.push_back(reader.ReadObj(nullptr));
            }
        }
        DeleteGraph(roots, &into);
    }
    if (win16::testing::LiveGlobalBlocks() != blocks || kbase::testing::LiveObjects() != objects) {
        __builtin_trap();
    }
    return 0;
}
