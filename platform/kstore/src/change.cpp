// The change notifier and its listeners.
#include <algorithm>

#include "internal.h"

KSTORE_TYPE_IDENTITY(KceListener, KcgObject)
KSTORE_TYPE_IDENTITY(ChangeListener, KceListener)
KSTORE_TYPE_IDENTITY(RepaintListener, ChangeListener)
KSTORE_TYPE_IDENTITY(IdleListener, KceListener)
KSTORE_TYPE_IDENTITY(ChangeNotifier, KcgObject)

namespace {
constexpr int kMaxIdleRounds = 8;
}

KceListener::KceListener(ChangeNotifier* notifier, void* context, void* second)
    : context_(context), second_(second), notifier_(notifier) {}

KceListener::~KceListener() {
    if (notifier_) {
        notifier_->Unregister(this);
    }
}

ChangeListener::ChangeListener(ChangeNotifier* notifier, ChangeCallback callback, ChangeMask mask,
                               void* context, void* second)
    : KceListener(notifier, context, second), callback_(callback), mask_(mask) {
    if (notifier) {
        notifier->Register(this);
    }
}

bool ChangeListener::Admits(const KcgChangeIds& change) const {
    return (mask_ & change.changeClass) != 0 && (mask_ & change.operation) != 0;
}

RepaintListener::RepaintListener(ChangeNotifier* notifier, ChangeCallback callback, void* context,
                                 void* second)
    : ChangeListener(notifier, callback, CHANGE_MASK_ALL, context, second) {}

IdleListener::IdleListener(ChangeNotifier* notifier, IdleCallback callback, void* context,
                           void* second)
    : KceListener(notifier, context, second), callback_(callback) {
    if (notifier) {
        notifier->Register(this);
    }
}

ChangeNotifier::~ChangeNotifier() {
    for (ChangeListener* listener : changeListeners_) {
        if (listener) {
            listener->notifier_ = nullptr;
        }
    }
    for (IdleListener* listener : idleListeners_) {
        if (listener) {
            listener->notifier_ = nullptr;
        }
    }
}

void ChangeNotifier::Register(ChangeListener* listener) {
    changeListeners_.push_back(listener);
}
void ChangeNotifier::Register(IdleListener* listener) {
    idleListeners_.push_back(listener);
}

// During a broadcast the entry is only cleared, so that the running loops keep their places.
void ChangeNotifier::Unregister(KceListener* listener) {
    auto clear = [&](auto& listeners) {
        for (auto& entry : listeners) {
            if (entry == listener) {
                entry = nullptr;
            }
        }
    };
    clear(changeListeners_);
    clear(idleListeners_);
    if (sendDepth_ == 0 && !runningIdle_) {
        Compact();
    } else {
        removedDuringSend_ = true;
    }
}

void ChangeNotifier::Compact() {
    std::erase(changeListeners_, nullptr);
    std::erase(idleListeners_, nullptr);
    removedDuringSend_ = false;
}

void ChangeNotifier::Send(const KcgChangeIds& change) {
    if (loading) {
        return;
    }
    changedInBatch_ = true;
    ++sendDepth_;
    // Listeners added by a callback join at the end and are not called for this change.
    const std::size_t count = changeListeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ChangeListener* listener = changeListeners_[i];
        if (listener && listener->callback_ && listener->Admits(change)) {
            listener->callback_(change, listener->context_, listener->second_);
        }
    }
    --sendDepth_;
    if (sendDepth_ == 0 && !runningIdle_ && removedDuringSend_) {
        Compact();
    }
    if (sendDepth_ == 0 && batchDepth_ == 0) {
        RunIdleListeners();
    }
}

void ChangeNotifier::BeginBatch() {
    ++batchDepth_;
}

void ChangeNotifier::EndBatch() {
    if (batchDepth_ == 0) {
        return;
    }
    --batchDepth_;
    if (batchDepth_ == 0 && sendDepth_ == 0) {
        RunIdleListeners();
    }
}

void ChangeNotifier::RunIdleListeners() {
    if (runningIdle_) {
        return;  // changes sent by an idle listener are picked up by the running rounds
    }
    runningIdle_ = true;
    for (int round = 0; round < kMaxIdleRounds && changedInBatch_; ++round) {
        changedInBatch_ = false;
        const std::size_t count = idleListeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            IdleListener* listener = idleListeners_[i];
            if (listener && listener->callback_) {
                listener->callback_(listener->context_, listener->second_);
            }
        }
    }
    changedInBatch_ = false;
    runningIdle_ = false;
    if (removedDuringSend_ && sendDepth_ == 0) {
        Compact();
    }
}
