/*
 * Compiles a search text and tests records against its parse tree. The constructors hand the text
 * to Compile; after that Holds decides on one record, MatchingRecords applies it to the document's
 * tables and MatchingMembers to a given list. The entry points run this work inside Guarded, and
 * those that return a list pass its ownership to the caller. The evaluate overloads also clear
 * dirty_ by way of Evaluate, while EvalObj, GetEntireList and GetSubList leave it alone.
 */
#include <memory>

#include "engine.h"
#include "engine_state.h"
#include "kcalc/formula.h"
#include "parser.h"
#include "references.h"

using kcalc::Compiling;

namespace {

const char kSearchType[] = "KcfSearch";

// A new empty list for a result; running out of memory is raised, not handed on as null.
std::unique_ptr<KcgList_KcgObjectP> NewList() {
    std::unique_ptr<KcgList_KcgObjectP> list(new KcgList_KcgObjectP);
    if (!list) {
        throw std::bad_alloc();
    }
    return list;
}

void Append(KcgList_KcgObjectP& list, KceObject* record) {
    // Success is read from the length: if it has not grown, the record was not added, and raising
    // keeps a result from silently missing it.
    const DWORD before = list.GetLength();
    list.Append(static_cast<KcgObject*>(record));
    if (list.GetLength() == before) {
        throw std::bad_alloc();
    }
}

}  // namespace

const char* KcfSearch::GetType() {
    return kSearchType;
}

KcfSearch::KcfSearch(const char* default_table, const char* text, KceDocument* document,
                     const char* name)
    : KcfCompiled(document) {
    Compile(default_table, text, name, nullptr, this);
}

KcfSearch::KcfSearch(const char* text, KceDocument* document, const char* name)
    : KcfCompiled(document) {
    Compile(nullptr, text, name, nullptr, this);
}

KcfSearch::~KcfSearch() = default;

// Keeps a copy, so the caller's rectangle need not outlive the call; null lifts the limit.
void KcfSearch::SetArea(const KtshRect* area) {
    if (area == nullptr) {
        area_.reset();
    } else {
        area_ = *area;
    }
}

void KcfSearch::DelArea() {
    area_.reset();
}

// The root node keeps the list, and evaluate() asks the root for it later. Returns 0 when there is
// no tree to hold it.
Boolean KcfSearch::SetObjList(KcgList_KcgObjectP* list) {
    if (root_ == nullptr) {
        return 0;
    }
    root_->SetObjList(list);
    return 1;
}

Boolean KcfSearch::SetObjList(KceObjectList* records) {
    if (root_ == nullptr) {
        return 0;
    }
    root_->SetObjList(records);
    return 1;
}

void KcfSearch::DelObjList() {
    if (root_ != nullptr) {
        root_->DelObjList();
    }
}

void KcfSearch::ClearObjList() {
    if (root_ != nullptr) {
        root_->ClearObjList();
    }
}

Boolean KcfSearch::EvalObj(KceObject* record) {
    bool holds = false;
    Guarded([&] { holds = Holds(record); });
    return holds ? 1 : 0;
}

KcgList_KcgObjectP* KcfSearch::GetEntireList() {
    // Stays null if the work raises, which tells a failure from a search that matched nothing and
    // gives an empty list.
    KcgList_KcgObjectP* list = nullptr;
    Guarded([&] { list = MatchingRecords(); });
    return list;
}

KcgList_KcgObjectP* KcfSearch::GetSubList(KcgList_KcgObjectP* members) {
    KcgList_KcgObjectP* list = nullptr;
    Guarded([&] { list = MatchingMembers(members); });
    return list;
}

bool KcfSearch::Holds(KceObject* record) {
    if (root_ == nullptr || record == nullptr) {
        return false;
    }
    // Tested before the tree, so a record outside the area costs no evaluation.
    if (area_ && !kcalc::RecordInArea(record, &*area_)) {
        return 0;
    }
    bool holds = false;
    // When the root can decide directly, no result unit has to be created and deleted for the
    // record.
    if (root_->TruthFor(record, holds)) {
        return holds;
    }
    KcfUnit* unit = root_->evaluate(record);
    // The first element of a list decides; an empty list (a record outside the area) does not hold.
    double* numbers = nullptr;
    Boolean* truths = nullptr;
    double number = 0;
    Boolean truth = 0;
    // A number holds when it is above 0: 0.5 does, 0 and -1 do not. The list {-1, 5} does not
    // hold, and the size is checked before element 0 is read.
    if (unit->getVal(number)) {
        holds = number > 0;
    } else if (unit->getVal(numbers)) {
        holds = unit->getSize() > 0 && numbers[0] > 0;
    } else if (unit->getVal(truth)) {
        holds = truth == 1;
    } else if (unit->getVal(truths)) {
        holds = unit->getSize() > 0 && truths[0] == 1;
    }
    delete unit;
    return holds;
}

KcgList_KcgObjectP* KcfSearch::MatchingRecords() {
    auto list = NewList();
    kcalc::engine::ForEachTable(GetDoc(), [&](KceTable* table) {
        kcalc::engine::ForEachRecord(table, [&](KceObject* record) {
            if (Holds(record)) {
                Append(*list, record);
            }
        });
    });
    return list.release();
}

KcgList_KcgObjectP* KcfSearch::MatchingMembers(KcgList_KcgObjectP* members) {
    // A null list gives an empty result, not null. The order of the members is kept, and a
    // matching record listed twice is appended twice.
    auto list = NewList();
    if (members == nullptr) {
        return list.release();
    }
    for (KcgListCursor_KcgObjectP cursor(*members); cursor.IsValid(); cursor = cursor.GetNext()) {
        KceObject* record = kcalc::engine::AsRecord(members->GetElement(cursor));
        if (Holds(record)) {
            Append(*list, record);
        }
    }
    return list.release();
}

template <class Work>
KcgList_KcgObjectP* KcfSearch::Evaluate(Work&& work) {
    KcgList_KcgObjectP* result = nullptr;
    Guarded([&] {
        if (root_ == nullptr) {
            return;
        }
        // Cleared before the work, so that a mark set while records are being tested is not lost.
        // Without a tree it keeps its value and the result is null.
        dirty_ = 0;
        result = work();
    });
    return result;
}

KcgList_KcgObjectP* KcfSearch::evaluate() {
    return Evaluate([this] {
        KcgList_KcgObjectP* list = root_->GetObjList();
        // An empty list still counts as a list and gives an empty result; only null widens the
        // search to all tables.
        return list != nullptr ? MatchingMembers(list) : MatchingRecords();
    });
}

KcgList_KcgObjectP* KcfSearch::evaluate(KceObjectList* records) {
    return Evaluate([&] {
        auto list = NewList();
        kcalc::engine::ForEachRecord(records, [&](KceObject* record) {
            if (Holds(record)) {
                Append(*list, record);
            }
        });
        return list.release();
    });
}

KcgList_KcgObjectP* KcfSearch::evaluate(KcgList_KcgObjectP* list) {
    return Evaluate([&] { return MatchingMembers(list); });
}
