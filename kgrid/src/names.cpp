// Names typed into the sheet.
#include <kview/controls.h>

#include <cstring>

#include "internal.h"

namespace {

// Checks names typed into the sheet, reports refused ones in a message box, and looks up formula
// names in a document. A name loses its trailing blanks, is measured, and is then judged by its
// OEM codes, first character before the rest. KcsNameAllowed shows the message itself, so its
// callers just give up; a caller that finds a duplicate has to call KcsReportBadName.
bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameCode(unsigned char c) {
    return c >= 128 && c <= 168;
}

bool NameIsGood(const char* text, bool strict) {
    if (!text) {
        return false;
    }
    std::string name(text);
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    if (name.empty() || name.size() >= KCE_NAME_SIZE) {
        return false;
    }
    // AnsiToOem writes one byte for each byte read, plus the closing zero, so a buffer of the same
    // length is enough.
    std::string oem(name.size(), '\0');
    AnsiToOem(name.c_str(), oem.data());
    const auto first = static_cast<unsigned char>(oem[0]);
    if (!IsLetter(first) && !IsNameCode(first)) {
        return false;
    }
    for (const char ch : oem) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || IsNameCode(c);
        const bool loose = !strict && (c == ' ' || c == '.');
        if (!plain && !loose) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool KcsNameAllowed(const char* text, bool strict) {
    if (NameIsGood(text, strict)) {
        return true;
    }
    KcsReportBadName();
    return false;
}

void KcsReportBadName() {
    MessageDialog box(KgridInstance());
    box.Show("Korva", "Invalid or Duplicate Name.", MB_OK | MB_ICONEXCLAMATION);
}

bool KcsFormulaNamed(KceDocument* document, const char* name) {
    if (!document) {
        return false;
    }
    const KcgList_KcgObjectP* symbols = document->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(*symbols); c.IsValid(); c = c.GetNext()) {
        const auto* symbol = static_cast<const DrawingObject*>(symbols->GetElement(c));
        HGLOBAL block = symbol ? symbol->area.formula.formula : HGLOBAL{};
        const auto* record = block ? static_cast<const FormulaRecord*>(GlobalLock(block)) : nullptr;
        // Compared while the block is locked and kept in a bool, so the unlock comes before either
        // way out.
        const bool same = record && KceNamesEqual(record->name, name);
        if (block) {
            GlobalUnlock(block);
        }
        if (same) {
            return true;
        }
    }
    return false;
}
