#include "data/callbacks.h"

#include "app/frame.h"
#include "data/goback.h"
#include "data/links.h"
#include "resources/korva_ids.h"

WORD DialogCommandCallback(WORD command, void* object) {
    switch (command) {
        case IDM_DEFINE_LINK:
            DefineLinkCommand();
            break;
        case IDM_EXECUTE_LINK:
            FollowLink(nullptr);
            break;
        case IDM_FOLLOW_LINK:
            FollowLink(static_cast<const DrawingObject*>(object));
            break;
        case IDM_GO_BACK:
            GoBack();
            break;
        case IDM_GO_BACK_LEVELS:
            GoBackLevels();
            break;
        default:
            break;
    }
    return 0;
}

void AfterNewOrOpen() {
    EmptyNestList();
}

void HookDataCallbacks() {
    SetCommandCallback(DialogCommandCallback);
    SetNewFileCallback(AfterNewOrOpen);
    EmptyNestList();  // a program run in-process after another starts with none
}
