// What the shell calls back into the data tools: the command call-back of the Data menu's
// dialog commands, and the call-back after File > New and File > Open.
#pragma once

#include <windows.h>

// 601 Define Link..., 602 Execute Link, 603 Go Back, 607 following the given link symbol,
// 608 Go Back...; other commands do nothing here.
WORD DialogCommandCallback(WORD command, void* object);
// The go-back stack is emptied.
void AfterNewOrOpen();
// Sets both call-backs into the shell.
void HookDataCallbacks();
