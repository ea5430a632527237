/*
 * Turns the dialogs' extents and cross-reference texts into values and back, finds where an import
 * column's values belong in a record, and holds new records until the document takes them.
 * ResolveImportTarget yields the offset and width by which RecordKeyText later reads a record's
 * value. RecordBatch owns its list until HandOver, so a run that stops early only has to let the
 * batch go out of scope.
 */
#include "exchange/importrun.h"

#include <cstdio>
#include <cstring>

#include "app/adapter.h"
#include "app/files.h"
#include "app/messages.h"
#include "data/attributes.h"
#include "data/fieldformat.h"
#include "data/tables.h"
#include "exchange/imports.h"

namespace {

// Strips spaces only, so tabs stay; a text of nothing but spaces becomes empty.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

}  // namespace

StreamPtr FileImportSource::Open() {
    OFSTRUCT info{};
    return StreamOpen(path_.c_str(), info, STREAM_READ, 5000);
}

bool ParseExtentsText(std::string_view text, ImportRange& range) {
    if (text.size() < 20) {
        return false;
    }
    range.firstColumn = ColumnIndex(text.substr(0, 2));
    range.lastColumn = ColumnIndex(text.substr(2, 2));
    // Rows are counted from 1 in the text and from 0 in the range: "5" becomes 4, and "0" becomes
    // -1, which the check below refuses. The range is already filled in by then, so use it only on
    // true.
    range.firstRow = ReadWholeNumber(text.substr(4, 8)) - 1;
    range.lastRow = ReadWholeNumber(text.substr(12, 8)) - 1;
    return range.firstRow >= 0 && range.lastRow >= range.firstRow &&
           range.lastColumn >= range.firstColumn && range.firstColumn >= 0;
}

std::string CrossReferenceText(int format, const CrossReference& reference) {
    if (format == FORMAT_DBF) {
        return FitLeft(reference.source, 10) + " :" + reference.attribute;
    }
    return FitLeft(reference.source, 2) + " :" + reference.attribute;
}

CrossReference ParseCrossReference(int format, std::string_view text) {
    // The prefix is the padded source plus " :", 10 + 2 or 2 + 2. "AB :Name" gives "AB" and
    // "Name"; a text no longer than the prefix gives an empty attribute.
    const std::size_t prefix = format == FORMAT_DBF ? 12 : 4;
    CrossReference reference;
    reference.source = Trimmed(text.substr(0, std::min(text.size(), prefix - 2)));
    reference.attribute = text.size() > prefix ? std::string(text.substr(prefix)) : std::string();
    return reference;
}

void ShowUpdateCount(HWND owner, long count) {
    char text[64];
    std::snprintf(text, sizeof text, "Number of Objects Updated : %ld", count);
    MessageBox(owner, text, "Korva - Update Status", MB_OK);
}

bool ResolveImportTarget(const KceTable& table, std::string_view name, ImportTarget& target) {
    target = {};
    // The pseudo-column names are tried first, so they win over an attribute of the same name.
    if (KceNamesEqual(std::string(name).c_str(), PSEUDO_OBJECT_NAME)) {
        target = {FIELD_OBJECT_NAME, PSEUDO_COLUMN_WIDTH, 'C', 0, nullptr};
        return true;
    }
    if (KceNamesEqual(std::string(name).c_str(), PSEUDO_OBJECT_HEIGHT)) {
        target = {FIELD_OBJECT_HEIGHT, 10, 'N', 0, nullptr};
        return true;
    }
    if (KceNamesEqual(std::string(name).c_str(), PSEUDO_OBJECT_WIDTH)) {
        target = {FIELD_OBJECT_WIDTH, 10, 'N', 0, nullptr};
        return true;
    }
    int offset = 0;
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next) {
        if (KceNamesEqual(a->name, std::string(name).c_str())) {
            target = {offset, a->width, a->type, a->decimals, a};
            return true;
        }
        // Fields lie end to end in list order: after widths 7 and 9 the third starts at 16.
        offset += a->width;
    }
    return false;
}

RecordBatch::RecordBatch() : list_(new KcgList_KcgObjectP) {}

RecordBatch::~RecordBatch() {
    if (!list_) {
        return;
    }
    for (KcgListCursor_KcgObjectP cursor(*list_); cursor.IsValid(); cursor = cursor.GetNext()) {
        auto* record = static_cast<KceObject*>(list_->GetElement(cursor));
        // The buffer's handle is read from the record, so it goes before the record is released.
        if (record->fieldBuffer) {
            GlobalFree(record->fieldBuffer);
        }
        ReleaseRecord(record);
    }
    delete list_;
}

long RecordBatch::Count() const {
    return list_ ? static_cast<long>(list_->GetLength()) : 0;
}

void RecordBatch::HandOver(KceTable* table) {
    KcgList_KcgObjectP* list = list_;
    // Cleared first so that the destructor leaves the records alone. Call this once only, while
    // the batch still tests true.
    list_ = nullptr;
    if (list->GetLength() == 0) {
        delete list;
        return;
    }
    NotifyRecordsAdded(GetCurrentDocument(), table, list);
}

std::string RecordKeyText(const KceObject& record, const ImportTarget& key) {
    if (key.offset == FIELD_OBJECT_NAME) {
        // strnlen stops at the array's end when a name fills it without a terminator.
        return Trimmed({record.name, strnlen(record.name, sizeof record.name)});
    }
    if (key.Pseudo()) {
        char type = 0;
        std::string text;
        GetRecordPseudoColumn(
            &record, key.offset == FIELD_OBJECT_HEIGHT ? PSEUDO_OBJECT_HEIGHT : PSEUDO_OBJECT_WIDTH,
            type, text);
        char out[64];
        std::snprintf(out, sizeof out, "%.*f", 2, ReadNumber(text));
        return out;
    }
    std::string text;
    // A field that can't be read gives the same empty key as an empty text.
    if (GetFieldText(&record, key.offset, key.width, text) != 0) {
        return {};
    }
    return text;
}
