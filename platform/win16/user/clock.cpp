// The layer's clock as USER reads it: the kernel's tick count, which tests set and advance.
#include "user/state.h"

namespace win16::user {

namespace {

bool scripted = false;

}  // namespace

DWORD Now() {
    return GetTickCount();
}

// Under the testing API nothing but the test moves the clock or brings input, so a loop that
// would wait is a test that forgot a step.
bool InputIsScripted() {
    return scripted;
}

void SetInputScripted(bool on) {
    scripted = on;
}

}  // namespace win16::user
