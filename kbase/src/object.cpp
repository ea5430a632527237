#include <kbase/alloc.h>
#include <kbase/object.h>
#include <kbase/testing.h>

namespace {

const char kObjectName[] = "KcgObject";
const char kPersistentName[] = "KcgPersistent";

// Set by KcgObject::operator new once it has a block, consumed by the next KcgObject
// constructor: the object being built in that block. One thread, so nothing comes between.
Boolean nextObjectOnHeap = 0;

// The objects made with `new` and not yet deleted.
std::size_t liveObjects = 0;

}  // namespace

short KcgObject::Error = 0;

void* KcgObject::operator new(std::size_t size) noexcept {
    void* block = KfgAlloc(static_cast<DWORD>(size));
    // Only a block that will really hold an object marks it: after a failed allocation no
    // constructor runs to consume the flag.
    if (block != nullptr) {
        nextObjectOnHeap = 1;
        ++liveObjects;
    }
    return block;
}

void* KcgObject::operator new(std::size_t, void* storage) noexcept {
    return storage;
}

void KcgObject::operator delete(void* block) noexcept {
    if (block != nullptr) {
        --liveObjects;
    }
    KfgFree(block);
}

void KcgObject::operator delete(void*, void*) noexcept {}

KcgObject::KcgObject() noexcept : heapFlag_(nextObjectOnHeap) {
    nextObjectOnHeap = 0;
}

KcgObject::KcgObject(const KcgObject&) noexcept : KcgObject() {}

KcgObject& KcgObject::operator=(const KcgObject&) noexcept {
    return *this;
}

KcgObject::~KcgObject() = default;

DWORD KcgObject::GetVersion() const {
    return 0;
}

const char* KcgObject::GetDynamicType() const {
    return GetType();
}

Boolean KcgObject::IsA(const char* type) const {
    return type == GetType();
}

KcgObject* KcgObject::Copy() const {
    return nullptr;
}

const char* KcgObject::GetType() {
    return kObjectName;
}

KcgPersistent::~KcgPersistent() = default;

DWORD KcgPersistent::GetVersion() const {
    return 0;
}

const char* KcgPersistent::GetDynamicType() const {
    return GetType();
}

Boolean KcgPersistent::IsA(const char* type) const {
    return type == GetType() || KcgObject::IsA(type);
}

Boolean KcgPersistent::Read(KcgObjectReader&, DWORD) {
    return 1;
}

Boolean KcgPersistent::Write(KcgObjectWriter&) const {
    return 1;
}

const char* KcgPersistent::GetType() {
    return kPersistentName;
}

std::size_t kbase::testing::LiveObjects() {
    return liveObjects;
}
