#include <kbase/objectstream.h>

#include <cstring>

namespace {

const char kWriterName[] = "KcgObjectWriter";

constexpr DWORD kValueLimit = 1u << 28;
constexpr std::size_t kMaxClassName = 255;

}  // namespace

KcgObjectWriter::KcgObjectWriter(KcgStream* stream) : stream_(stream) {
    WriteValue(0, 0, 0);
}

KcgObjectWriter::~KcgObjectWriter() = default;

Boolean KcgObjectWriter::WriteValue(DWORD value, Boolean a, Boolean b) {
    if (stream_ == nullptr || value >= kValueLimit) {
        return 0;
    }
    if (value < (1u << 4)) {  // the most common: a class index or a small id
        return stream_->Write(static_cast<std::uint8_t>((a ? 0x80 : 0) | (b ? 0x40 : 0) | value)) ==
               0;
    }
    int n = value < (1u << 4) ? 1 : value < (1u << 12) ? 2 : value < (1u << 20) ? 3 : 4;
    BYTE bytes[4];
    int shift = 8 * (n - 1);
    bytes[0] = static_cast<BYTE>((a ? 0x80 : 0) | (b ? 0x40 : 0) | ((n - 1) << 4) |
                                 ((value >> shift) & 0x0F));
    for (int i = 1; i < n; ++i) {
        shift -= 8;
        bytes[i] = static_cast<BYTE>((value >> shift) & 0xFF);
    }
    // One write of a constant size for each length, so that each is a plain copy.
    switch (n) {
        case 1:
            return stream_->Write(bytes, 1) == 0;
        case 2:
            return stream_->Write(bytes, 2) == 0;
        case 3:
            return stream_->Write(bytes, 3) == 0;
        default:
            return stream_->Write(bytes, 4) == 0;
    }
}

Boolean KcgObjectWriter::WriteClassRecord(const KcgPersistent& object) {
    const char* name = object.GetDynamicType();
    if (name == lastClassName_ && name != nullptr) {
        return WriteValue(lastClassIndex_, 0, 1);
    }
    DWORD version = 0;
    DWORD index = classes_.LookupID(name, version);
    if (index != kNoId) {
        lastClassName_ = name;
        lastClassIndex_ = index;
        return WriteValue(index, 0, 1);
    }
    std::size_t length = std::strlen(name);
    version = object.GetVersion();
    // The reader numbers every full class record, so a class this writer cannot number (no
    // memory) must not be written either.
    if (length == 0 || length > kMaxClassName || version >= kValueLimit ||
        !classes_.Register(name, version, nullptr)) {
        return 0;
    }
    auto length_byte = static_cast<BYTE>(length);
    return WriteValue(version, 0, 0) && stream_->Write(length_byte) == 0 &&
           stream_->Write(name, static_cast<DWORD>(length)) == 0;
}

Boolean KcgObjectWriter::WriteObj(const KcgPersistent* object, Boolean tracked) {
    if (stream_ == nullptr) {
        return 0;
    }
    if (object == nullptr) {
        return WriteValue(0, 1, 1);
    }
    if (tracked && nesting_ < kMaxNesting && objects_.GetCount() < kValueLimit) {
        // The reader numbers every tracked record, so an object this writer cannot number (no
        // memory) fails the write.
        bool added = false;
        const DWORD id = objects_.Enter(object, added);
        if (id == kNoId) {
            return 0;
        }
        if (!added) {
            return WriteValue(id, 1, 0);
        }
    } else if (tracked) {
        // Too deep for another body, or ids beyond what the value code carries: only a back
        // reference can still be written.
        const DWORD id = objects_.LookupID(object);
        return id != kNoId ? WriteValue(id, 1, 0) : 0;
    } else if (nesting_ >= kMaxNesting || !WriteValue(1, 1, 1)) {
        return 0;
    }
    if (!WriteClassRecord(*object)) {
        return 0;
    }
    ++nesting_;
    Boolean written = object->Write(*this);
    --nesting_;
    return written;
}

Boolean KcgObjectWriter::Reserve(DWORD objects) {
    return objects_.Reserve(objects);
}

DWORD KcgObjectWriter::GetId(const KcgPersistent* object) {
    return object != nullptr ? objects_.LookupID(object) : kNoId;
}

const char* KcgObjectWriter::GetDynamicType() const {
    return GetType();
}

Boolean KcgObjectWriter::IsA(const char* type) const {
    return type == GetType() || KcgObject::IsA(type);
}

const char* KcgObjectWriter::GetType() {
    return kWriterName;
}
