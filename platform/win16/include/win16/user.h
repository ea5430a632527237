// USER: windows, messages, input, timers, painting, menus, accelerators and the window manager.
//
// One desktop and one message queue for the program, driven cooperatively from one thread.
// SendMessage calls the window procedure directly; posted messages, input, WM_PAINT and WM_TIMER
// come out of GetMessage/PeekMessage in Windows' order. Constants have Windows' documented values.
#pragma once

#include <win16/types.h>

#include <win16/user_input.h>
#include <win16/user_menu.h>
#include <win16/user_message.h>
#include <win16/user_paint.h>
#include <win16/user_window.h>
#include <win16/user_controls.h>
#include <win16/user_dialog.h>
#include <win16/user_clipboard.h>
#include <win16/user_help.h>
