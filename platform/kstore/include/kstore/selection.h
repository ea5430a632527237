// The document's selection: the selected drawing objects, their rectangle, whether the eight
// handles are shown, and the kind word that commands and menus test.
#pragma once

#include <kbase/list.h>
#include <windows.h>

class DrawingObject;

enum SelectionKind : WORD {
    SELECTION_NONE = 0,
    SELECTION_ONE = 1,
    SELECTION_SEVERAL = 2,
    SELECTION_RECORD = 3,
    SELECTION_FORMULA = 4,
    SELECTION_TABLE = 5,
    SELECTION_NO_OBJECTS = 6,
    SELECTION_LINK = 7,
};

class SelectionList : public KcgList_KcgObjectP {
  public:
    SelectionList() noexcept = default;
    SelectionList(const SelectionList& other) noexcept;

    // Adds the object at the end (nothing when it is selected already) and sets the kind from
    // what is selected: one record symbol 3, one formula symbol 4, one link symbol 7, one other
    // object 1, several 2.
    void Add(DrawingObject* object);
    Boolean IsSelected(const DrawingObject* object) const;
    // Removes the element at the cursor; the cursor becomes invalid.
    void RemoveAt(KcgListCursor_KcgObjectP& cursor);
    DrawingObject* ElementAt(const KcgListCursor_KcgObjectP& cursor) const;
    DrawingObject* GetFirst() const;
    // Empties the selection; kind 0, handles hidden, rectangle empty.
    void Clear();
    // The union of the selected objects' rectangles (each widened by half its pen width, record
    // and formula symbols inside groups shifted to absolute coordinates); stored and returned.
    RECT ComputeRect();

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    RECT rect{};
    WORD handlesShown = 0;
    WORD kind = SELECTION_NONE;
};

// An object's rectangle as the selection counts it.
RECT KceObjectRect(const DrawingObject& object);
