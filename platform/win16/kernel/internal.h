// Shared pieces of the kernel services, not part of the layer's interface.
#pragma once

#include <win16/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace win16::kernel {

// Each service puts itself back into its start-up state for testing::ResetKernel.
void ResetMemorySwitches();
void ResetDosPaths();
void ResetFiles();
void ResetModules();
void ResetPrograms();
void ResetAtoms();
void ResetSystem();

// The drives and the Windows directory as a started program inherits them (KORVA_DRIVES).
std::string InheritedPaths();
// The next instance value, shared by modules and programs so that no two are alike.
DWORD NewInstanceValue();
// The running program's executable on the host, and its directory.
std::string ProgramHostFile();
std::string ProgramHostDirectory();
// The host files that a DOS file name may mean, in search order: a name with a directory (or
// drive) only there, a bare name in the current directory, the program's directory and the
// Windows directory. Each existing file is found regardless of case.
std::vector<std::string> SearchHostFiles(std::string_view dosName);
// The file part of a DOS name, upper case: "C:\A\kgrid.dll" gives "KGRID.DLL".
std::string UpperFileName(std::string_view dosName);
// The DOS file of a module (null: the program), empty when the handle is not a module; a module's
// count of uses, -1 when it is not a module.
std::string ModuleDosFile(HINSTANCE instance);
int ModuleUsage(HINSTANCE instance);
// ANSI case conversion of one character and of a string.
BYTE AnsiUpperChar(BYTE c);
BYTE AnsiLowerChar(BYTE c);
std::string AnsiUpperString(std::string_view text);
// ASCII comparison regardless of case.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace win16::kernel
