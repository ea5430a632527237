// The selection.
#include <algorithm>

#include "internal.h"

// Keeps the selected drawing objects as a list of pointers, together with a kind that sums up what
// is selected and a rectangle around it. Add appends an object unless it is already there and sets
// the kind from the new length and the object. The rectangle does not follow the list by itself:
// ComputeRect walks the objects, unites what KceObjectRect gives for each and stores the result.
KSTORE_TYPE_IDENTITY(SelectionList, KcgList_KcgObjectP)

SelectionList::SelectionList(const SelectionList& other) noexcept
    : KcgList_KcgObjectP(other),
      rect(other.rect),
      handlesShown(other.handlesShown),
      kind(other.kind) {}

void SelectionList::Add(DrawingObject* object) {
    if (!object || IsSelected(object)) {
        return;
    }
    Append(object);
    // The length counts the object just appended, so a second object makes the kind
    // SELECTION_SEVERAL whatever the two are; the switch below runs only for a sole object.
    if (GetLength() > 1) {
        kind = SELECTION_SEVERAL;
        return;
    }
    switch (object->kind) {
        case KIND_RECORD_SYMBOL:
            kind = SELECTION_RECORD;
            break;
        case KIND_FORMULA_SYMBOL:
            kind = SELECTION_FORMULA;
            break;
        case KIND_LINK_SYMBOL:
            kind = SELECTION_LINK;
            break;
        default:
            kind = SELECTION_ONE;
            break;
    }
}

Boolean SelectionList::IsSelected(const DrawingObject* object) const {
    for (KcgListCursor_KcgObjectP c(*this); c.IsValid(); c = c.GetNext()) {
        if (GetElement(c) == object) {
            return 1;
        }
    }
    return 0;
}

void SelectionList::RemoveAt(KcgListCursor_KcgObjectP& cursor) {
    Remove(cursor);
}

DrawingObject* SelectionList::ElementAt(const KcgListCursor_KcgObjectP& cursor) const {
    // A cursor that is past the end gives null, which is how GetFirst answers for an empty
    // selection.
    return cursor.IsValid() ? static_cast<DrawingObject*>(GetElement(cursor)) : nullptr;
}

DrawingObject* SelectionList::GetFirst() const {
    KcgListCursor_KcgObjectP c(*this);
    return ElementAt(c);
}

void SelectionList::Clear() {
    Empty();
    kind = SELECTION_NONE;
    handlesShown = 0;
    rect = RECT{};
}

namespace {

bool IsAllZero(const RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Only an all-zero rectangle counts as absent: a horizontal or vertical line has a rectangle
// of no height or width and still takes part, so that its selection shows handles.
void UniteInto(RECT& into, const RECT& r) {
    if (IsAllZero(r)) {
        return;
    }
    if (IsAllZero(into)) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

}  // namespace

RECT KceObjectRect(const DrawingObject& object) {
    RECT r = object.rect;
    // Half the pen lies outside the outline on each side: with a pen of 5, half is 2 and a span of
    // 10 to 20 becomes 8 to 22.
    const int half = object.penWidth / 2;
    r.left = static_cast<std::int16_t>(r.left - half);
    r.top = static_cast<std::int16_t>(r.top - half);
    r.right = static_cast<std::int16_t>(r.right + half);
    r.bottom = static_cast<std::int16_t>(r.bottom + half);
    // These symbols lie relative to their parents, so each ancestor's left and top are added. The
    // depth limit ends the walk even if the parent chain loops.
    if (object.kind == KIND_RECORD_SYMBOL || object.kind == KIND_FORMULA_SYMBOL) {
        int depth = 0;
        for (const DrawingObject* a = object.parent; a && depth < 256; a = a->parent, ++depth) {
            r.left = static_cast<std::int16_t>(r.left + a->rect.left);
            r.right = static_cast<std::int16_t>(r.right + a->rect.left);
            r.top = static_cast<std::int16_t>(r.top + a->rect.top);
            r.bottom = static_cast<std::int16_t>(r.bottom + a->rect.top);
        }
    }
    return r;
}

RECT SelectionList::ComputeRect() {
    RECT united{};
    for (KcgListCursor_KcgObjectP c(*this); c.IsValid(); c = c.GetNext()) {
        if (const DrawingObject* object = ElementAt(c)) {
            UniteInto(united, KceObjectRect(*object));
        }
    }
    rect = united;
    return rect;
}
