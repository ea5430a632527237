// A shared library as a Windows module: its ordinals in win16_exports.
#include <windows.h>

namespace {

int ImportEntry() {
    return 2;
}

}  // namespace

extern "C" int OnlyByName() {
    return 3;
}

extern "C" const ModuleExport win16_exports[] = {
    {"IMPORTGR", 2, reinterpret_cast<FARPROC>(ImportEntry)},
    {nullptr, 0, nullptr},
};
