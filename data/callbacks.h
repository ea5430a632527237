// What the shell calls back into the link tools: their commands, reached through the dialog
// command call-back, and the call-back after File > New and File > Open.
#pragma once

#include <windows.h>

// 601 Define Link..., 602 Execute Link, 603 Go Back, 607 following the given link symbol,
// 608 Go Back...; false for another command.
bool LinkDialogCommand(WORD command, void* object);
// The go-back stack is emptied; with the Draw Based On option the looks are applied.
void AfterNewOrOpen();
// Sets the dialog command call-back and the new-file call-back into the shell.
void HookDataCallbacks();
