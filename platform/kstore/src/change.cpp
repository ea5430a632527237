// The change notifier and its listeners.
#include <algorithm>

#include "internal.h"

// Delivers change notices to registered listeners and runs idle listeners once the changes have
// settled. Listeners register themselves on construction and unregister on destruction; change
// listeners sit in one complete list and also in a list for each class bit their mask holds, so
// that a change of a single class visits only those. A send calls the admitted listeners at once,
// and when the outermost send or batch ends the idle listeners run. Send depth, batch depth and
// the idle flag are shared by these paths: they decide when idle work may start and when list
// entries may really be erased.
KSTORE_TYPE_IDENTITY(KceListener, KcgObject)
KSTORE_TYPE_IDENTITY(ChangeListener, KceListener)
KSTORE_TYPE_IDENTITY(RepaintListener, ChangeListener)
KSTORE_TYPE_IDENTITY(IdleListener, KceListener)
KSTORE_TYPE_IDENTITY(ChangeNotifier, KcgObject)

namespace {

constexpr int kMaxIdleRounds = 8;
constexpr int kFirstClassBit = 8;  // CHANGE_TABLE

// The index of the class bit of a class word that holds exactly one of the six class bits and
// nothing else; -1 otherwise.
int ClassIndex(WORD changeClass) {
    // Bits 8 to 13 are tried against the whole word: 0x0200 gives 1, while 0x0300 or 0 matches
    // none and gives -1.
    for (int i = 0; i < 6; ++i) {
        if (changeClass == WORD(1u << (kFirstClassBit + i))) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Whether a listener's mask holds the class bit of that index.
bool ChangeNotifier::HearsClass(const ChangeListener& listener, std::size_t index) {
    return (listener.mask_ & (ChangeMask{1} << (kFirstClassBit + index))) != 0;
}

KceListener::KceListener(ChangeNotifier* notifier, void* context, void* second)
    : context_(context), second_(second), notifier_(notifier) {}

KceListener::~KceListener() = default;

ChangeListener::ChangeListener(ChangeNotifier* notifier, ChangeCallback callback, ChangeMask mask,
                               void* context, void* second)
    : KceListener(notifier, context, second), callback_(callback), mask_(mask) {
    // Registering reads the mask to choose the class lists, so it has to follow the initializers.
    if (notifier) {
        notifier->Register(this);
    }
}

ChangeListener::~ChangeListener() {
    // The notifier pointer is null if there never was one or if it was destroyed first.
    if (ChangeNotifier* notifier = GetNotifier()) {
        notifier->Unregister(this);
    }
}

bool ChangeListener::Admits(const KcgChangeIds& change) const {
    // Both halves must match: a mask with the right class bit but without the operation's bit
    // refuses the change.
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

IdleListener::~IdleListener() {
    if (ChangeNotifier* notifier = GetNotifier()) {
        notifier->Unregister(this);
    }
}

ChangeNotifier::~ChangeNotifier() {
    // The complete list holds every registered change listener, so the class lists need no walk of
    // their own. Entries blanked during a send are null.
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
    for (std::size_t i = 0; i < listenersByClass_.size(); ++i) {
        if (HearsClass(*listener, i)) {
            listenersByClass_[i].push_back(listener);
        }
    }
}
void ChangeNotifier::Register(IdleListener* listener) {
    idleListeners_.push_back(listener);
}

template <class Listener>
void ChangeNotifier::Remove(std::vector<Listener*>& listeners, const Listener* listener) {
    const auto entry = std::find(listeners.begin(), listeners.end(), listener);
    if (entry == listeners.end()) {
        return;
    }
    // A running loop holds an index and a count taken at its start, so erasing would shift or
    // shorten the list under it. The entry is blanked instead and Compact drops it later.
    if (sendDepth_ == 0 && !runningIdle_) {
        listeners.erase(entry);
    } else {
        *entry = nullptr;
        removedDuringSend_ = true;
    }
}

void ChangeNotifier::Unregister(ChangeListener* listener) {
    Remove(changeListeners_, listener);
    // Picks the lists by the same mask test as Register; a mask altered in between would leave a
    // dangling pointer in a class list.
    for (std::size_t i = 0; i < listenersByClass_.size(); ++i) {
        if (HearsClass(*listener, i)) {
            Remove(listenersByClass_[i], listener);
        }
    }
}

void ChangeNotifier::Unregister(IdleListener* listener) {
    Remove(idleListeners_, listener);
}

void ChangeNotifier::Compact() {
    std::erase(changeListeners_, nullptr);
    for (auto& listeners : listenersByClass_) {
        std::erase(listeners, nullptr);
    }
    std::erase(idleListeners_, nullptr);
    removedDuringSend_ = false;
}

void ChangeNotifier::Send(const KcgChangeIds& change) {
    // Changes sent while loading are dropped, not queued, and do not wake the idle listeners
    // later.
    if (loading) {
        return;
    }
    changedInBatch_ = true;
    ++sendDepth_;
    // Listeners added by a callback join at the end and are not called for this change. The
    // list is indexed afresh each time: a callback may add listeners and so move its storage.
    const std::vector<ChangeListener*>& listeners = ListenersFor(change.changeClass);
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        ChangeListener* listener = listeners[i];
        if (listener && listener->callback_ && listener->Admits(change)) {
            listener->callback_(change, listener->context_, listener->second_);
        }
    }
    --sendDepth_;
    // A nested send leaves the blanks alone, because an outer loop may still be indexing the same
    // list.
    if (sendDepth_ == 0 && !runningIdle_ && removedDuringSend_) {
        Compact();
    }
    if (sendDepth_ == 0 && batchDepth_ == 0) {
        RunIdleListeners();
    }
}

const std::vector<ChangeListener*>& ChangeNotifier::ListenersFor(WORD changeClass) const {
    const int index = ClassIndex(changeClass);
    // A word with several class bits or none falls back to the complete list, where Admits does
    // the sorting out.
    return index < 0 ? changeListeners_ : listenersByClass_[index];
}

void ChangeNotifier::BeginBatch() {
    ++batchDepth_;
}

void ChangeNotifier::EndBatch() {
    // An unmatched call is ignored, keeping the depth from dropping below zero.
    if (batchDepth_ == 0) {
        return;
    }
    --batchDepth_;
    // When a batch closes inside a callback, the outermost Send starts the idle run instead.
    if (batchDepth_ == 0 && sendDepth_ == 0) {
        RunIdleListeners();
    }
}

void ChangeNotifier::RunIdleListeners() {
    if (runningIdle_) {
        return;  // changes sent by an idle listener are picked up by the running rounds
    }
    runningIdle_ = true;
    // Another round follows only if a callback sent a change during the last one; a batch without
    // changes runs none.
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
    // Ends the matter even if the eighth round sent changes, so listeners that keep triggering
    // each other cannot loop forever.
    changedInBatch_ = false;
    runningIdle_ = false;
    if (removedDuringSend_ && sendDepth_ == 0) {
        Compact();
    }
}
