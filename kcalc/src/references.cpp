/*
 * Evaluates references to attributes, object sets and other formulas, and marks their owner dirty
 * when the document changes underneath them. An attribute reference takes its records from the
 * object list if one is set, else from its table or from all tables, and gathers the values of one
 * class into a list unit. References with an owner hold a change listener, whose callback gets the
 * reference back as its context. Dirty marks are sent on as formula changes, so they travel from a
 * formula to those that read it.
 */
#include "references.h"

#include <kstore/document.h>

#include <cstring>

#include "engine.h"
#include "engine_state.h"
#include "kcalc/formula.h"

namespace kcalc {

namespace {

constexpr char kAllTables[] = "[ALL]";
constexpr ChangeMask kAttributeMask = 0x270F;
constexpr ChangeMask kFormulaMask = 0x280F;

// Zero stands for an ordinary attribute; the other codes are members that are answered without
// looking up an attribute.
enum SpecialMember : int { kAttribute = 0, kWidth = 1, kHeight = 2, kName = 3, kValue = 4 };

// The match is exact, so other spellings, such as lower case, are taken for attribute names. The
// value member is the one accepted in two spellings.
int SpecialCode(const std::string& member) {
    if (member == "[OBJECT_WIDTH]") {
        return kWidth;
    }
    if (member == "[OBJECT_HEIGHT]") {
        return kHeight;
    }
    if (member == "[OBJECT_NAME]") {
        return kName;
    }
    if (member == "[VALUE]" || member == "[Value]") {
        return kValue;
    }
    return kAttribute;
}

// The rectangle must lie wholly within the area, and touching its edge counts as inside. With an
// area from 0 to 100, a right edge at 100 is in and one at 101 is out.
bool Inside(const RECT& rect, const KtshRect& area) {
    return rect.left >= area.left && rect.top >= area.top && rect.right <= area.right &&
           rect.bottom <= area.bottom;
}

// The context is passed to the callback as a raw pointer, so it must live as long as the listener.
// A reference ensures this by owning its listener. Without a document there is nothing to listen
// to and the result is null.
std::unique_ptr<ChangeListener> Listen(KceDocument* document, ChangeMask mask,
                                       ChangeCallback callback, void* context) {
    if (document == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ChangeListener> listener(
        new ChangeListener(document->GetNotifier(), callback, mask, context));
    if (!listener) {
        throw std::bad_alloc();
    }
    return listener;
}

// Values of one class read from records, gathered into the unit of that class.
class ValueCollector {
  public:
    // The attribute name is kept by reference, so the string must outlive the collector. The
    // callers pass their own member_, which does.
    ValueCollector(engine::AttributeClass kind, const std::string& attribute)
        : kind_(kind), attribute_(attribute) {}

    // A record and its table's attribute of the collector's name.
    void Add(const KceObject* record, const TableAttribute* attribute) {
        switch (kind_) {
            case engine::kNumberClass:
                numbers_.push_back(engine::NumberValue(record, attribute));
                break;
            case engine::kLogicalClass:
                truths_.push_back(engine::LogicalValue(record, attribute_));
                break;
            default:
                texts_.push_back(engine::TextValue(record, attribute_));
        }
    }

    void Reserve(std::size_t count) {
        if (kind_ == engine::kNumberClass) {
            numbers_.reserve(count);
        }
    }

    // Every record of the table, read as a whole column where the class allows it.
    void AddTable(const KceTable* table, const TableAttribute* attribute) {
        // Reads the column without testing an area, so callers use this when no area is set.
        if (kind_ == engine::kNumberClass) {
            table->AppendNumbers(attribute, numbers_);
            return;
        }
        for (const KceObject* record = table->firstRecord; record; record = record->next) {
            Add(record, attribute);
        }
    }

    // Moves the gathered values out, so it is meant to be called once, after the last Add.
    KcfUnit* Make() {
        switch (kind_) {
            case engine::kNumberClass:
                return new KcfFloatL(std::move(numbers_));
            case engine::kLogicalClass:
                return new KcfBoolL(std::move(truths_));
            default:
                return new KcfStringL(std::move(texts_));
        }
    }

  private:
    engine::AttributeClass kind_;
    const std::string& attribute_;
    std::vector<double> numbers_;
    std::vector<Boolean> truths_;
    std::vector<std::string> texts_;
};

// Dates are left out here. A caller that can read them as texts has to change the class first.
bool Readable(engine::AttributeClass kind) {
    return kind == engine::kTextClass || kind == engine::kNumberClass ||
           kind == engine::kLogicalClass;
}

// A formula is tried before a search; a reference with neither marks nothing.
void MarkOwner(const ReferenceOwner& owner) {
    if (owner.formula != nullptr) {
        MarkFormulaDirty(owner.formula);
    } else if (owner.search != nullptr) {
        MarkSearchDirty(owner.search);
    }
}

// Needs an owner: without a formula the search is used unchecked. OnChange returns early when both
// are null.
const KtshRect* OwnerArea(const ReferenceOwner& owner) {
    return owner.formula ? owner.formula->GetArea() : owner.search->GetArea();
}

}  // namespace

bool RecordInArea(const KceObject* record, const KtshRect* area) {
    RECT rect;
    // The order of the tests matters, since rect is filled by SymbolRect before Inside reads it. A
    // record without a symbol rectangle counts as inside, so an area does not remove it.
    return area == nullptr || !engine::SymbolRect(record, rect) || Inside(rect, *area);
}

void MarkFormulaDirty(KcfFormula* formula) {
    // The mark must be set before the change is sent: if the message comes back through a cycle,
    // the formula is found dirty and the chain stops.
    formula->SetDirty();
    engine::SendFormulaChange(formula->GetDoc(), formula->getName());
}

void MarkSearchDirty(KcfSearch* search) {
    search->SetDirty();
    engine::SendFormulaChange(search->GetDoc(), search->getName());
}

}  // namespace kcalc

using kcalc::engine::AttributeClass;

// ---- KcfAttrRef ---------------------------------------------------------------------------------

KcfAttrRef::KcfAttrRef(std::string table, std::string member, KceDocument* document,
                       kcalc::ReferenceOwner owner)
    : KcfUnit(KtfAttrRef, 1),
      table_(std::move(table)),
      member_(std::move(member)),
      special_(kcalc::SpecialCode(member_)),
      document_(document),
      owner_(owner) {
    // A reference without an owner has nobody to mark, so it takes no listener.
    if (owner.formula != nullptr || owner.search != nullptr) {
        listener_ = kcalc::Listen(document, kcalc::kAttributeMask, OnChange, this);
    }
}

KcfAttrRef::~KcfAttrRef() = default;

void KcfAttrRef::Raise(short code) const {
    // Uses the position stored in the node, because the scanner has long moved on when a tree is
    // evaluated.
    RaiseFormulaError(code, position());
}

KcfUnit* KcfAttrRef::evaluate() {
    KcfUnit* values = nullptr;
    // A given object list takes precedence over the reference's table. Sizes, names and values
    // cannot be asked of such a list and raise an error.
    if (GetObjList() != nullptr) {
        if (special_ != kcalc::kAttribute) {
            Raise(KcfUnknownAttribute);
        }
        values = ValuesOverObjectList();
    } else if (KceTable* table = kcalc::engine::FindTable(document_, table_)) {
        values = special_ != kcalc::kAttribute ? SpecialValues(table) : ValuesOverTable(table);
    } else if (table_ != kcalc::kAllTables) {
        // The table is looked up again at each evaluation, so one that was there at compile time
        // may be gone by now.
        Raise(KcfUnknownTable);
    } else {
        values = special_ != kcalc::kAttribute ? SpecialValues(nullptr) : ValuesOverAllTables();
    }
    // The helpers return null when the member cannot be read as values, and that becomes one
    // common error here.
    if (values == nullptr) {
        Raise(KcfUnknownAttribute);
    }
    return values;
}

KcfUnit* KcfAttrRef::ValuesOverTable(KceTable* table) {
    const TableAttribute* attribute = kcalc::engine::FindAttribute(table, member_);
    const AttributeClass kind = kcalc::engine::ClassOf(attribute);
    if (!kcalc::Readable(kind)) {
        return nullptr;
    }
    kcalc::ValueCollector values(kind, member_);
    // The count is an upper bound; with an area set, fewer values may follow.
    values.Reserve(table->recordCount);
    if (GetArea() == nullptr) {
        values.AddTable(table, attribute);
        return values.Make();
    }
    kcalc::engine::ForEachRecord(table, [&](KceObject* record) {
        if (kcalc::RecordInArea(record, GetArea())) {
            values.Add(record, attribute);
        }
    });
    return values.Make();
}

// The tables that have the attribute with the class of the first of them that fixes one; the
// records of the other tables are left out.
KcfUnit* KcfAttrRef::ValuesOverAllTables() {
    // Means that no class has been fixed yet. If the first table with the attribute holds numbers
    // and the next one texts, the numbers are gathered and the second table is left out.
    AttributeClass kind = kcalc::engine::kOtherClass;
    std::vector<std::pair<KceObject*, const TableAttribute*>> records;
    kcalc::engine::ForEachTable(document_, [&](KceTable* table) {
        const TableAttribute* attribute = kcalc::engine::FindAttribute(table, member_);
        if (attribute == nullptr) {
            return;
        }
        const AttributeClass own = kcalc::engine::ClassOf(attribute);
        if (kind == kcalc::engine::kOtherClass) {
            kind = own;
        }
        if (own != kind) {
            return;
        }
        kcalc::engine::ForEachRecord(table, [&](KceObject* record) {
            if (kcalc::RecordInArea(record, GetArea())) {
                records.emplace_back(record, attribute);
            }
        });
    });
    // A date attribute ends here as an error, while the object list form reads dates as texts.
    if (!kcalc::Readable(kind)) {
        return nullptr;
    }
    // The collector needs its class from the start, which is why the records were gathered first.
    kcalc::ValueCollector values(kind, member_);
    for (const auto& [record, attribute] : records) {
        values.Add(record, attribute);
    }
    return values.Make();
}

// The records given to the formula: those of the reference's table (any table for "[ALL]")
// whose attribute has the class of the first such record; dates are read as texts.
KcfUnit* KcfAttrRef::ValuesOverObjectList() {
    const bool all = table_ == kcalc::kAllTables;
    AttributeClass kind = kcalc::engine::kOtherClass;
    std::vector<std::pair<KceObject*, const TableAttribute*>> records;
    KcgList_KcgObjectP& list = *GetObjList();
    for (KcgListCursor_KcgObjectP cursor(list); cursor.IsValid(); cursor = cursor.GetNext()) {
        KceObject* record = kcalc::engine::AsRecord(list.GetElement(cursor));
        // Objects that are not records, and records of other tables, are passed over without an
        // error.
        if (record == nullptr || !(all || kcalc::engine::SameTableName(record->table, table_))) {
            continue;
        }
        const TableAttribute* attribute = kcalc::engine::FindAttribute(record->table, member_);
        const AttributeClass own = kcalc::engine::ClassOf(attribute);
        if (own == kcalc::engine::kOtherClass) {
            continue;
        }
        // The class is fixed before the area is tested, so a record outside the area can still
        // decide which class is read.
        if (kind == kcalc::engine::kOtherClass) {
            kind = own;
        }
        if (own == kind && kcalc::RecordInArea(record, GetArea())) {
            records.emplace_back(record, attribute);
        }
    }
    // With no usable record the result is an empty number list, not an error. If records matched
    // but lay outside the area, the list is empty too but has their class.
    if (kind == kcalc::engine::kOtherClass) {
        return new KcfFloatL({});
    }
    // Dates use the text collector, but the records were still matched as dates, so texts and
    // dates do not mix in one list.
    kcalc::ValueCollector values(
        kind == kcalc::engine::kDateClass ? kcalc::engine::kTextClass : kind, member_);
    for (const auto& [record, attribute] : records) {
        values.Add(record, attribute);
    }
    return values.Make();
}

// Widths, heights or names of the records of one table (null: of all tables) within the area.
KcfUnit* KcfAttrRef::SpecialValues(KceTable* table) {
    // Records have no value member; the null makes evaluate raise KcfUnknownAttribute.
    if (special_ == kcalc::kValue) {
        return nullptr;
    }
    std::vector<double> sizes;
    std::vector<std::string> names;
    // Fills one of the two vectors, since special_ stays the same for the whole walk. The choice
    // of unit at the end follows the same test.
    auto add = [&](KceObject* record) {
        if (!kcalc::RecordInArea(record, GetArea())) {
            return;
        }
        if (special_ == kcalc::kName) {
            names.emplace_back(record->name);
        } else if (special_ == kcalc::kWidth) {
            sizes.push_back(document_->GetObjectWidth(record));
        } else {
            sizes.push_back(document_->GetObjectHeight(record));
        }
    };
    if (table != nullptr) {
        kcalc::engine::ForEachRecord(table, add);
    } else {
        kcalc::engine::ForEachTable(
            document_, [&](KceTable* each) { kcalc::engine::ForEachRecord(each, add); });
    }
    if (special_ == kcalc::kName) {
        return new KcfStringL(std::move(names));
    }
    return new KcfFloatL(std::move(sizes));
}

KcfUnit* KcfAttrRef::evaluate(KceObject* record) {
    // A null record is an error here, not a request for the whole table.
    if (record == nullptr) {
        Raise(KcfUnknownAttribute);
    }
    if (special_ != kcalc::kAttribute) {
        if (special_ == kcalc::kValue) {
            Raise(KcfUnknownAttribute);
        }
        if (!kcalc::RecordInArea(record, GetArea())) {
            // A record outside the area gives an empty number list, even when its name was asked
            // for.
            return new KcfFloatL({});
        }
        if (special_ == kcalc::kName) {
            return new KcfString(record->name);
        }
        return new KcfFloat(special_ == kcalc::kWidth ? document_->GetObjectWidth(record)
                                                      : document_->GetObjectHeight(record));
    }
    const bool all = table_ == kcalc::kAllTables;
    TableAttribute* attribute = kcalc::engine::FindAttribute(record->table, member_);
    // For a named table, a record that belongs elsewhere or lacks the attribute gives a KcfNAN
    // unit, so evaluation can go on without an error.
    if (!all && (attribute == nullptr || !kcalc::engine::SameTableName(record->table, table_))) {
        return new KcfNAN;
    }
    if (!kcalc::RecordInArea(record, GetArea())) {
        return new KcfFloatL({});
    }
    switch (kcalc::engine::ClassOf(attribute)) {
        case kcalc::engine::kTextClass:
            return new KcfString(kcalc::engine::TextValue(record, member_));
        case kcalc::engine::kNumberClass:
            return new KcfFloat(kcalc::engine::NumberValue(record, attribute));
        case kcalc::engine::kLogicalClass:
            return new KcfBool(kcalc::engine::LogicalValue(record, member_));
        default:
            // Dates reach this branch as well: for a single record they are refused, unlike in an
            // object list.
            Raise(KcfUnknownAttribute);
    }
}

// Remembers the lookup for one table within one pass, so a run of 1000 records from the same table
// needs a single search by name. A new pass looks again, because the table's attributes may have
// changed in between. The next call can overwrite the entry behind the returned reference.
const KcfAttrRef::Resolved& KcfAttrRef::ResolveFor(const KceTable* table) {
    const unsigned long pass = kcalc::EvaluationPass();
    if (resolved_.pass != pass || resolved_.table != table) {
        resolved_.pass = pass;
        resolved_.table = table;
        resolved_.attribute = kcalc::engine::FindAttribute(table, member_);
        resolved_.ours =
            table_ == kcalc::kAllTables || kcalc::engine::SameTableName(table, table_);
        resolved_.number = resolved_.attribute != nullptr &&
                           kcalc::engine::ClassOf(resolved_.attribute) == kcalc::engine::kNumberClass;
    }
    return resolved_;
}

// Reads a plain number without creating a unit. On false, value is untouched and the caller has to
// use evaluate(record), which also decides between an error and an empty result.
bool KcfAttrRef::NumberFor(KceObject* record, double& value) {
    if (record == nullptr || special_ != kcalc::kAttribute) {
        return false;
    }
    const Resolved& resolved = ResolveFor(record->table);
    if (!resolved.number || !resolved.ours || !kcalc::RecordInArea(record, GetArea())) {
        return false;
    }
    value = record->GetValueNumber(resolved.attribute);
    return true;
}

// Marks the owner when a change can alter what the reference yields.
void KcfAttrRef::OnChange(const KcgChangeIds& change, void* context, void*) {
    // The context is the reference itself, as passed to Listen in the constructor.
    const auto* self = static_cast<const KcfAttrRef*>(context);
    const kcalc::ReferenceOwner& owner = self->owner_;
    if (owner.formula == nullptr && owner.search == nullptr) {
        return;
    }
    switch (change.changeClass) {
        case CHANGE_TABLE:
        case CHANGE_DOCUMENT:
            // A change to a table or to the document can affect names, attributes and records
            // alike, so the owner is marked without a closer look.
            kcalc::MarkOwner(owner);
            return;
        case CHANGE_RECORD:
            // Record changes go on to the tests below, which sort out those that cannot matter.
            break;
        default:
            return;
    }
    // A record of another table matters only to a reference over all tables.
    if (self->table_ != kcalc::kAllTables &&
        !kcalc::engine::SameTableName(change.recordTable, self->table_)) {
        return;
    }
    // The area is taken from the owner's tree, or is null when no area limits the reference.
    const KtshRect* area = kcalc::OwnerArea(owner);
    switch (change.operation) {
        case CHANGE_ADDED:
        case CHANGE_DELETED:
            // A record that comes or goes outside the area leaves the result as it was.
            if (kcalc::RecordInArea(change.record, area)) {
                kcalc::MarkOwner(owner);
            }
            return;
        case CHANGE_CHANGED:
            if (change.detail == CHANGE_DETAIL_GEOMETRY &&
                (self->special_ == kcalc::kWidth || self->special_ == kcalc::kHeight)) {
                // Widths and heights follow the symbol's size, wherever it stands.
                kcalc::MarkOwner(owner);
            } else if (area != nullptr && change.detail == CHANGE_DETAIL_GEOMETRY) {
                // Only a move across the border of the area changes what counts.
                RECT after;
                // Prefers the rectangle sent with the change. The comma expression copies it and
                // yields true; otherwise the record's current symbol is asked.
                const bool has_after = change.symbol != nullptr
                                           ? (after = change.symbol->rect, true)
                                           : kcalc::engine::SymbolRect(change.record, after);
                const bool inside_before = kcalc::Inside(change.previousRect, *area);
                // A record without a rectangle counts as inside, in line with RecordInArea. In an
                // area from 0 to 100, a symbol moving from 10–20 to 30–40 changes nothing, while a
                // move to 90–110 leaves the area and marks the owner.
                const bool inside_after = !has_after || kcalc::Inside(after, *area);
                if (inside_before != inside_after) {
                    kcalc::MarkOwner(owner);
                }
            } else if (change.detail == CHANGE_DETAIL_VALUES ||
                       change.detail == CHANGE_DETAIL_PROGRAM ||
                       (area == nullptr && owner.search != nullptr)) {
                // Changed values mark the owner without an area test. A search without an area is
                // also marked for other kinds of detail.
                kcalc::MarkOwner(owner);
            }
            return;
        case CHANGE_OTHER:
            kcalc::MarkOwner(owner);
            return;
        default:
            return;
    }
}

// ---- KcfObjectSet -------------------------------------------------------------------------------

KcfObjectSet::KcfObjectSet(std::string table, KceDocument* document)
    : KcfUnit(KtfObjectSet, 1), table_name_(std::move(table)), document_(document) {}

KcfObjectSet::~KcfObjectSet() {
    // A set made by evaluate borrows its list and area. It must forget them before the base
    // destructor runs, which would delete them under the node that lent them.
    if (!owns_context_) {
        ClearObjList();
        ClearArea();
    }
}

KcfUnit* KcfObjectSet::evaluate() {
    KceTable* table = kcalc::engine::FindTable(document_, table_name_);
    // No table is normal for "[ALL]", and the set then carries a null table. For another name it
    // means the table is gone.
    if (table == nullptr && table_name_ != kcalc::kAllTables) {
        RaiseFormulaError(KcfUnknownTable, position());
    }
    auto* set = new KcfObjectSet(table_name_, document_);
    set->table_ = table;
    // Marks the context as borrowed, so this node stays its owner and the set can be deleted
    // freely after use.
    set->owns_context_ = false;
    set->SetObjList(GetObjList());
    set->SetArea(GetArea());
    return set;
}

// ---- KcfFormulaRef ------------------------------------------------------------------------------

KcfFormulaRef::KcfFormulaRef(std::string formula, std::string member, KceDocument* document,
                             kcalc::ReferenceOwner owner)
    : KcfUnit(KtfFormulaRef, 1),
      formula_(std::move(formula)),
      member_(std::move(member)),
      document_(document),
      owner_(owner) {
    if (owner.formula != nullptr || owner.search != nullptr) {
        kcalc::CompileState& state = kcalc::Compiling();
        // Records the name in the formula being compiled; Compile later keeps the list for the
        // recalculation order. This works because references are constructed while the parser
        // runs.
        state.dependencies = AddDependency(state.dependencies, formula_);
        listener_ = kcalc::Listen(document, kcalc::kFormulaMask, OnChange, this);
    }
}

KcfFormulaRef::~KcfFormulaRef() = default;

KcfUnit* KcfFormulaRef::evaluate() {
    double value = 0;
    // The value is asked of the document by name at each evaluation, so no pointer to the other
    // formula is kept that could go stale.
    if (!kcalc::engine::FormulaValue(document_, formula_, value)) {
        RaiseFormulaError(KcfUnknownTable, position());
    }
    return new KcfFloat(value);
}

// A change of the referenced formula makes the owner dirty and is passed on under the owner's
// name; an owner that is dirty already passes nothing on, which ends chains and cycles.
void KcfFormulaRef::OnChange(const KcgChangeIds& change, void* context, void*) {
    const auto* self = static_cast<const KcfFormulaRef*>(context);
    // The comparison is limited to the size of the name field in the change, so it does not read
    // past a name that fills the field completely.
    if (change.changeClass != CHANGE_FORMULA ||
        std::strncmp(change.formulaName, self->formula_.c_str(), sizeof change.formulaName) != 0) {
        return;
    }
    if (KcfFormula* formula = self->owner_.formula) {
        // If A and B read each other and both are clean, a change of B marks A, A's message marks
        // B, and B's message finds A dirty and ends there.
        if (!formula->IsDirty()) {
            kcalc::MarkFormulaDirty(formula);
        }
    } else if (KcfSearch* search = self->owner_.search) {
        if (!search->IsDirty()) {
            kcalc::MarkSearchDirty(search);
        }
    }
}
