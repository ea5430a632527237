/*
 * Hands the class library a creation function for each toolkit class, in one chain.
 */
#include "data/toolkitclasses.h"

#include <kbase/objectstream.h>
#include <kview/controls.h>

namespace {

template <class T>
KcgPersistent* MakeToolkitObject() {
    return new T;
}

}  // namespace

bool RegisterToolkitClasses() {
    // The static initialiser runs on the first call only; && stops at the first failure, and that
    // false is kept for later calls.
    static const bool registered = KfgRegister(Menu::GetType(), &MakeToolkitObject<Menu>) &&
                                   KfgRegister(DialogBoxView::GetType(),
                                               &MakeToolkitObject<DialogBoxView>) &&
                                   KfgRegister(ListBox::GetType(), &MakeToolkitObject<ListBox>) &&
                                   KfgRegister(ComboBox::GetType(), &MakeToolkitObject<ComboBox>);
    return registered;
}
