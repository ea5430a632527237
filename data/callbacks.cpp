/*
 * Routes the link tools' commands to their functions and sets the shell's call-backs; after New or
 * Open the go-back list is emptied before looks are applied.
 */
#include "data/callbacks.h"

#include "app/datacmd.h"
#include "app/frame.h"
#include "app/shell.h"
#include "data/basedon.h"
#include "data/conditions.h"
#include "data/goback.h"
#include "data/links.h"
#include "draw/preferences.h"
#include "resources/korva_ids.h"

// `object` is used for IDM_FOLLOW_LINK alone and cast without a check, so what comes with that
// command must be a DrawingObject; Execute Link passes null instead.
bool LinkDialogCommand(WORD command, void* object) {
    switch (command) {
        case IDM_DEFINE_LINK:
            DefineLinkCommand();
            return true;
        case IDM_EXECUTE_LINK:
            FollowLink(nullptr);
            return true;
        case IDM_FOLLOW_LINK:
            FollowLink(static_cast<const DrawingObject*>(object));
            return true;
        case IDM_GO_BACK:
            GoBack();
            return true;
        case IDM_GO_BACK_LEVELS:
            GoBackLevels();
            return true;
        case IDM_BASED_ON:
            BasedOnCommand();
            return true;
        default:
            return false;
    }
}

void AfterNewOrOpen() {
    EmptyNestList();
    if (preferenceFlags & PREF_DRAW_BASED_ON) {
        ApplyBasedOnAll(true);
    }
}

void HookDataCallbacks() {
    SetCommandCallback(&DialogCommandCallback);
    SetNewFileCallback(AfterNewOrOpen);
    EmptyNestList();  // a program run in-process after another starts with none
}
