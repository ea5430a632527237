// The statistical functions over value units.
#include <kbase/list.h>
#include <kstore/document.h>

#include "engine.h"
#include "fn_operations.h"
#include "fn_stats.h"
#include "fn_units.h"
#include "references.h"

namespace kcalc::op {

namespace {

// CountRecords compares a set's table name with this text exactly, and a match makes it walk every
// table of the document.
constexpr char kAllTablesName[] = "[ALL]";

// A reduction of a number or a list of numbers to one number; `single` gives the result of a
// single number, or null when the reduction refuses one.
KcfUnit* Reduce(KcfUnit* x, double (*single)(double), double (*list)(std::span<const double>)) {
    switch (x->getType()) {
        case KtfNAN:
            return new KcfNAN;
        case KtfFloat:
            // STD, STDP and VAR pass null here, so they refuse a KcfFloat but still take a
            // KcfFloatL that holds one number, for which their kernels give 0.
            if (single == nullptr) {
                RaiseWrongKind();
            }
            return new KcfFloat(single(NumbersOf(x)[0]));
        case KtfFloatL:
            return new KcfFloat(list(NumbersOf(x)));
        default:
            RaiseWrongKind();
    }
}

double Itself(double x) {
    return x;
}

// VARP gives 0 for a single number, the same answer its list kernel has for a list of one.
double NoSpread(double) {
    return 0.0;
}

// stats::Median reorders the vector it is given, while the span looks into the operand's own
// numbers, so the selection runs on a copy. For 3, 1, 2 the result is 2 and the operand keeps its
// order.
double MedianOf(std::span<const double> values) {
    std::vector<double> copy(values.begin(), values.end());
    return stats::Median(copy);
}

// The records of a table that lie in the area.
long RecordsInArea(KceTable* table, const KtshRect* area) {
    long count = 0;
    engine::ForEachRecord(table, [&](KceObject* record) {
        if (RecordInArea(record, area)) {
            ++count;
        }
    });
    return count;
}

// The sources are tried in a fixed order: an object list, then a table, then the name for all
// tables. The area narrows only the last two; a list counts at its full length, and an empty list
// gives 0 without falling through to the table.
double CountRecords(const KcfObjectSet& set) {
    if (const KcgList_KcgObjectP* list = set.GetObjList()) {
        return static_cast<double>(list->GetLength());
    }
    if (set.table() != nullptr) {
        return static_cast<double>(RecordsInArea(set.table(), set.GetArea()));
    }
    if (set.table_name() == kAllTablesName) {
        long total = 0;
        engine::ForEachTable(
            set.document(), [&](KceTable* table) { total += RecordsInArea(table, set.GetArea()); });
        return static_cast<double>(total);
    }
    // A set with no list, no table and some other name is an error reported at the set's position,
    // not a count of 0.
    RaiseFormulaError(KcfUnknownTable, set.position());
}

}  // namespace

KcfUnit* Sum(KcfUnit* x) {
    return Reduce(x, Itself, stats::Sum);
}
KcfUnit* Avg(KcfUnit* x) {
    return Reduce(x, Itself, stats::Average);
}
KcfUnit* Product(KcfUnit* x) {
    return Reduce(x, Itself, stats::Product);
}
KcfUnit* Median(KcfUnit* x) {
    return Reduce(x, Itself, MedianOf);
}
KcfUnit* Tmax(KcfUnit* x) {
    return Reduce(x, Itself, stats::Largest);
}
KcfUnit* Tmin(KcfUnit* x) {
    return Reduce(x, Itself, stats::Smallest);
}
KcfUnit* Std(KcfUnit* x) {
    return Reduce(x, nullptr, stats::SampleDeviation);
}
KcfUnit* Stdp(KcfUnit* x) {
    return Reduce(x, nullptr, stats::PopulationDeviation);
}
KcfUnit* Var(KcfUnit* x) {
    return Reduce(x, nullptr, stats::SampleVariance);
}
KcfUnit* Varp(KcfUnit* x) {
    return Reduce(x, NoSpread, stats::PopulationVariance);
}

// A single number comes back as a single KcfFloat, not as a list of one, so SORT keeps the kind of
// its operand.
KcfUnit* Sort(KcfUnit* x) {
    switch (x->getType()) {
        case KtfNAN:
            return new KcfNAN;
        case KtfFloat:
            return new KcfFloat(NumbersOf(x)[0]);
        case KtfFloatL:
            return new KcfFloatL(stats::Sorted(NumbersOf(x)));
        default:
            RaiseWrongKind();
    }
}

// Only the number of elements matters here, so an empty text counts as 1 and a not-a-number inside
// a list counts like any other element. A KcfNAN operand still gives a KcfNAN, not a number.
KcfUnit* Count(KcfUnit* x) {
    switch (x->getType()) {
        case KtfNAN:
            return new KcfNAN;
        case KtfFloat:
        case KtfString:
        case KtfBool:
            return new KcfFloat(1);
        case KtfFloatL:
            return new KcfFloat(static_cast<double>(NumbersOf(x).size()));
        case KtfStringL:
            return new KcfFloat(static_cast<double>(TextsOf(x).size()));
        case KtfBoolL:
            return new KcfFloat(static_cast<double>(TruthsOf(x).size()));
        case KtfObjectSet:
            return new KcfFloat(CountRecords(*static_cast<KcfObjectSet*>(x)));
        default:
            RaiseWrongKind();
    }
}

}  // namespace kcalc::op
