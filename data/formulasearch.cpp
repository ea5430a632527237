#include "data/formulasearch.h"

#include <kcalc/formula.h>
#include <kstore/kstore.h>

#include <memory>
#include <unordered_set>

#include "app/adapter.h"
#include "app/document.h"
#include "data/formulakit.h"
#include "data/formulas.h"
#include "resources/korva_ids.h"

namespace {

// Kept until a new condition compiles.
std::string LastSearch;

class SearchFormula : public GenericFormula {
  public:
    // With a list the search covers it (and owns it); the hits go to `result`.
    SearchFormula(KcgList_KcgObjectP* list, KcgList_KcgObjectP** result)
        : list_(list), result_(result) {
        MyEditBox::pFocusEditBox = &condition_;
        Run(1, "SEARCH_FORMULA");
    }
    ~SearchFormula() override { delete list_; }

    MyEditBox* GetEditBox() override { return &condition_; }
    short DialogBoxStartUp() override {
        StartUp();
        condition_.AttachToDialogItem(this, IDC_SEARCH_CONDITION);
        MenuSelectionHandler(0);
        ok_.AttachToDialogItem(this, IDOK);
        cancel_.AttachToDialogItem(this, IDC_FORMULA_CANCEL);
        condition_.SetText(LastSearch.c_str());
        // The text to edit gets the focus once the dialog manager has given it to the first item.
        PostMessage(GetHandle(), WM_NEXTDLGCTL, WPARAM(condition_.GetHandle().value), TRUE);
        return 0;
    }
    void OnButton(short id);

  private:
    KcgList_KcgObjectP* list_;
    KcgList_KcgObjectP** result_;
    MyEditBox condition_;
    OwnerButton<SearchFormula> ok_{this}, cancel_{this};
};

void SearchFormula::OnButton(short id) {
    const HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    const auto restore = [previous] {
        SetCursor(previous ? previous : LoadCursor(HINSTANCE{}, IDC_ARROW));
    };
    if (id == IDOK) {
        const std::string text = condition_.WholeText();
        std::unique_ptr<KcfSearch> search(new KcfSearch(text.c_str(), CurrentDocument, nullptr));
        if (ShowFormulaError(search.get(), &condition_, GetHandle(), FORMULA_ERROR_SEARCH)) {
            restore();
            return;  // the dialog stays open, the caret at the error
        }
        LastSearch = text;
        if (list_) {
            search->SetObjList(list_);
            list_ = nullptr;
        }
        KcgList_KcgObjectP* hits = search->evaluate();
        ShowFormulaError(search.get(), &condition_, GetHandle(), FORMULA_ERROR_SEARCH);
        if (result_) {
            *result_ = hits ? hits : new KcgList_KcgObjectP;
        } else if (hits) {
            SelectSearchHits(*hits);
            delete hits;
        }
    } else if (id == IDC_FORMULA_CANCEL) {
        if (result_) {
            *result_ = new KcgList_KcgObjectP;
        }
    } else {
        restore();
        return;
    }
    Close();
    restore();
}

}  // namespace

void SearchByFormula() {
    SearchFormula dialog(nullptr, nullptr);
}

KcgList_KcgObjectP* SearchObjectsForSheet(KcgList_KcgObjectP* list) {
    KcgList_KcgObjectP* result = nullptr;
    {
        SearchFormula dialog(list ? list : new KcgList_KcgObjectP, &result);
    }
    return result ? result : new KcgList_KcgObjectP;
}

void SelectSearchHits(const KcgList_KcgObjectP& records) {
    if (GetSelectionKind() != SELECTION_NONE) {
        ClearSelection();
    }
    SelectionList* selection = GetSelection();
    if (!selection) {
        return;
    }
    // The selection starts empty, so an object is new to it unless this search added it: the
    // set keeps a search of many hits from asking the selection once per hit.
    std::unordered_set<const DrawingObject*> added;
    for (KcgListCursor_KcgObjectP c(records); c.IsValid(); c = c.GetNext()) {
        KcgObject* element = records.GetElement(c);
        if (!element || !element->IsA(KceObject::GetType())) {
            continue;
        }
        // A record without a symbol is never selected through a null symbol.
        DrawingObject* outer = static_cast<KceObject*>(element)->symbol;
        if (!outer) {
            continue;
        }
        while (outer->parent) {
            outer = outer->parent;
        }
        if (!added.insert(outer).second) {
            continue;
        }
        if (added.size() == 1) {
            selection->Add(outer);  // the kind of one object
        } else {
            selection->Append(outer);
            selection->kind = SELECTION_SEVERAL;
        }
    }
    ComputeSelectionRect();
    ShowSelectionHandles();
}

const std::string& LastSearchText() {
    return LastSearch;
}
