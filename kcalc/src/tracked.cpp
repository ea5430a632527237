#include "kcalc/tracked.h"

#include <kbase/alloc.h>

#include <new>

namespace {

KcfTracked* chain_head = nullptr;    // the newest live tracked object
KcfErrorFrame* innermost = nullptr;  // the innermost open error frame
long live_blocks = 0;                // tracked blocks allocated and not yet freed
bool next_on_heap = false;           // set by operator new for the constructor that follows

}  // namespace

// One zero-filled block of the class library's allocator each; running out of memory is raised
// (the entry point turns it into an error code), never handed on as a null object.
void* KcfTracked::operator new(std::size_t size) {
    void* block = KfgAlloc(static_cast<DWORD>(size));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    ++live_blocks;
    next_on_heap = true;
    return block;
}

void KcfTracked::operator delete(void* block, std::size_t) {
    --live_blocks;
    KfgFree(block);
}

long KcfTracked::LiveCount() {
    return live_blocks;
}

KcfTracked::KcfTracked() : older_(chain_head), on_heap_(next_on_heap) {
    next_on_heap = false;
    if (chain_head != nullptr) {
        chain_head->newer_ = this;
    }
    chain_head = this;
}

KcfTracked::~KcfTracked() {
    Unlink();
}

void KcfTracked::Unlink() {
    if (IsDetached()) {
        return;
    }
    if (newer_ != nullptr) {
        newer_->older_ = older_;
    } else {
        chain_head = older_;
    }
    if (older_ != nullptr) {
        older_->newer_ = newer_;
    }
    newer_ = older_ = this;
}

void KcfTracked::detach() {
    Unlink();
}

KcfErrorFrame::KcfErrorFrame() : previous_(innermost) {
    innermost = this;
}

KcfErrorFrame::~KcfErrorFrame() {
    innermost = previous_;
}

void KcfErrorFrame::Unwind() {
    while (chain_head != nullptr && chain_head != this) {
        KcfTracked* object = chain_head;
        object->ForgetTracked();
        if (object->on_heap_) {
            delete object;
        } else {
            object->Unlink();
        }
    }
}

void RaiseFormulaError(short code, short position) {
    throw KcfFormulaError{KcfErrorRecord{KcfCategoryFormula, 1, code, position}};
}

void RaiseWrongKind() {
    RaiseFormulaError(KcfWrongKind, KcfNoPosition);
}
