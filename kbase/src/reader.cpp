/*
 * Turns a stream of compact records back into a graph of objects. The constructor takes one header
 * value off the stream; ReadObj then decodes a value code and from its two flags tells a null, a
 * back reference and a new object apart. A new object's class comes from ReadClassRecord, and its
 * own Read fills it and may call ReadObj again. Object ids and class indexes are not stored with a
 * definition: they follow from the order of registration, which must match the order of writing.
 */
#include <kbase/objectstream.h>

#include <cstring>

namespace {

const char kReaderName[] = "KcgObjectReader";

}  // namespace

KcgObjectReader::KcgObjectReader(KcgStream* stream) : stream_(stream) {
    DWORD value = 0;
    Boolean a = 0;
    Boolean b = 0;
    if (ReadValue(value, a, b)) {
        header_ = value;
    }
}

KcgObjectReader::~KcgObjectReader() = default;

// The first byte holds a in bit 7, b in bit 6, the number of further bytes in bits 5 and 4, and
// the value's top four bits below. Thus 0x91 0x2C gives a = 1, b = 0 and 0x12C, which is 300.
Boolean KcgObjectReader::ReadValue(DWORD& value, Boolean& a, Boolean& b) {
    BYTE first = 0;
    if (stream_ == nullptr || stream_->Read(first) != 0) {
        return 0;
    }
    a = (first >> 7) & 1;
    b = (first >> 6) & 1;
    int more = (first >> 4) & 3;
    DWORD v = first & 0x0F;
    BYTE rest[3];
    if (more != 0 && stream_->Read(rest, static_cast<DWORD>(more)) != 0) {
        return 0;
    }
    for (int i = 0; i < more; ++i) {
        v = (v << 8) | rest[i];
    }
    value = v;
    return 1;
}

bool KcgObjectReader::ReadClassRecord(DWORD value, Boolean b, ClassRecord& record) {
    if (b) {
        record.name = classes_.LookupByIndex(value, record.version, record.factory);
        return record.name != nullptr;
    }
    BYTE length = 0;
    char name[256];
    if (stream_->Read(length) != 0 || stream_->Read(name, length) != 0) {
        return false;
    }
    name[length] = '\0';
    // A class this reader cannot number would shift every later class index: refuse it.
    if (!classes_.Register(name, value, KfgFindFactory(name))) {
        return false;
    }
    // Looked up again so that record.name points at the registry's copy, since the local buffer
    // ends with this call.
    record.name = classes_.LookupByIndex(classes_.GetCount() - 1, record.version, record.factory);
    return true;
}

KcgPersistent* KcgObjectReader::ReadObj(KcgPersistent* into) {
    DWORD value = 0;
    Boolean a = 0;
    Boolean b = 0;
    if (!ReadValue(value, a, b)) {
        return nullptr;
    }
    bool tracked = true;
    if (a && b && value == 0) {
        return nullptr;  // a null object was written
    }
    if (a && b && value == 1) {
        tracked = false;
        // A writer puts a class record after the marker, nothing else.
        if (!ReadValue(value, a, b) || a) {
            return nullptr;
        }
    } else if (a) {
        // A back reference yields an existing object, so it cannot fill one the caller supplied.
        return into == nullptr ? objects_.LookupObj(value) : nullptr;
    }

    ClassRecord record{};
    if (!ReadClassRecord(value, b, record) || nesting_ >= kMaxNesting) {
        return nullptr;
    }
    KcgPersistent* object = into;
    if (into == nullptr) {
        object = record.factory != nullptr && MakesClass(record.name) ? record.factory() : nullptr;
        if (object == nullptr) {
            return nullptr;
        }
    } else if (std::strcmp(record.name, into->GetDynamicType()) != 0) {
        return nullptr;
    }

    // Registered before its body is read, so that a reference from inside the body back to this
    // object resolves.
    DWORD id = objects_.GetCount();
    bool registered = !tracked || objects_.Register(object);
    Boolean read = 0;
    if (registered) {
        ++nesting_;
        read = object->Read(*this, record.version);
        --nesting_;
    }
    if (read) {
        return object;
    }
    // A failed object must not be found by a later back reference: its id stays taken (the
    // writer numbered it) but leads nowhere.
    if (tracked && registered) {
        objects_.Forget(id);
    }
    if (into == nullptr) {
        delete object;
    }
    return nullptr;
}

Boolean KcgObjectReader::MakesClass(const char*) const {
    return 1;
}

const char* KcgObjectReader::GetDynamicType() const {
    return GetType();
}

Boolean KcgObjectReader::IsA(const char* type) const {
    return type == GetType() || KcgObject::IsA(type);
}

const char* KcgObjectReader::GetType() {
    return kReaderName;
}
