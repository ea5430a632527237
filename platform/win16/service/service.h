// The desktop service's two steps, apart so that a test can run them: making the socket, and
// serving on it until no program has been connected for `lingerMs`.
#pragma once

#include "desktop/wire.h"

namespace win16::desktop {

// The listening socket, or -1. `alreadyServed` tells that another service answers already.
int ListenOnDesktop(bool& alreadyServed);
int ServeDesktop(int listener, int lingerMs);

}  // namespace win16::desktop
