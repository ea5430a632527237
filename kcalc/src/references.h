// The data references of the parse tree: KcfAttrRef (an attribute of records, kind 0),
// KcfObjectSet (the records of a table or of all tables, kind 1) and KcfFormulaRef (the last
// value of another formula, kind 8). The attribute and formula references made while a formula
// or search compiles listen to the document's changes and mark their owner dirty.
#pragma once

#include <kstore/change.h>

#include <memory>
#include <string>

#include "kcalc/unit.h"

class KceDocument;
class KceTable;
class TableAttribute;
class KcfFormula;
class KcfSearch;

namespace kcalc {

// Whether a record counts within an area: a record without a symbol always does, one with a
// symbol when the symbol's rectangle lies inside the area, borders included. No area: every one.
bool RecordInArea(const KceObject* record, const KtshRect* area);

// Marks a formula or search dirty and broadcasts its name (when it has one) as a formula change.
void MarkFormulaDirty(KcfFormula* formula);
void MarkSearchDirty(KcfSearch* search);

// The formula or search that a reference belongs to; at most one of the two.
struct ReferenceOwner {
    KcfFormula* formula = nullptr;
    KcfSearch* search = nullptr;
};

}  // namespace kcalc

// table.attribute, "[ALL]".attribute, or a special member ([OBJECT_WIDTH], [OBJECT_HEIGHT],
// [OBJECT_NAME], [VALUE]).
class KcfAttrRef final : public KcfUnit {
  public:
    // With an owner the reference listens to the document (mask 0x270F).
    KcfAttrRef(std::string table, std::string member, KceDocument* document,
               kcalc::ReferenceOwner owner);
    ~KcfAttrRef() override;

    // The attribute's values over the records in scope (504, 505).
    KcfUnit* evaluate() override;
    // One record's value; an empty KcfFloatL outside the area; KcfNAN for a record of another
    // table or without the attribute (504 under [ALL], for [VALUE], and for a null record).
    KcfUnit* evaluate(KceObject* record) override;
    // A number attribute of a record of the reference's table within the area.
    bool NumberFor(KceObject* record, double& value) override;

    const std::string& table() const { return table_; }
    const std::string& member() const { return member_; }

  private:
    static void OnChange(const KcgChangeIds& change, void* context, void*);
    KcfUnit* ValuesOverTable(KceTable* table);
    KcfUnit* ValuesOverAllTables();
    KcfUnit* ValuesOverObjectList();
    KcfUnit* SpecialValues(KceTable* table);
    [[noreturn]] void Raise(short code) const;

    // The attribute of a record's table and whether the table is the reference's, looked up
    // once per table in one evaluation: a search asks for every record of the table.
    struct Resolved {
        unsigned long pass = 0;
        const KceTable* table = nullptr;
        const TableAttribute* attribute = nullptr;
        bool ours = false;
        bool number = false;  // the attribute is of the number class
    };
    const Resolved& ResolveFor(const KceTable* table);

    std::unique_ptr<ChangeListener> listener_;
    std::string table_;
    std::string member_;
    int special_;
    KceDocument* document_;
    kcalc::ReferenceOwner owner_;
    Resolved resolved_;
};

// A table's records, or all tables' ("[ALL]"); what COUNT counts.
class KcfObjectSet final : public KcfUnit {
  public:
    KcfObjectSet(std::string table, KceDocument* document);
    ~KcfObjectSet() override;

    // A new set of the table found by name (null for "[ALL]"), sharing this node's object list
    // and area without owning them (505 for a table that is gone).
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject*) override { return evaluate(); }

    const std::string& table_name() const { return table_name_; }
    KceTable* table() const { return table_; }
    KceDocument* document() const { return document_; }

  private:
    std::string table_name_;
    KceTable* table_ = nullptr;
    KceDocument* document_;
    bool owns_context_ = true;
};

// formula.[VALUE] (or another member formulas accept): the formula's last computed value.
class KcfFormulaRef final : public KcfUnit {
  public:
    // With an owner the reference enters the formula's name in the dependency list being
    // collected and listens to formula changes (mask 0x280F).
    KcfFormulaRef(std::string formula, std::string member, KceDocument* document,
                  kcalc::ReferenceOwner owner);
    ~KcfFormulaRef() override;

    // A KcfFloat of the value; 505 when the document has no formula of that name any more.
    KcfUnit* evaluate() override;
    KcfUnit* evaluate(KceObject*) override { return evaluate(); }

    const std::string& formula() const { return formula_; }

  private:
    static void OnChange(const KcgChangeIds& change, void* context, void*);

    std::unique_ptr<ChangeListener> listener_;
    std::string formula_;
    std::string member_;
    KceDocument* document_;
    kcalc::ReferenceOwner owner_;
};
