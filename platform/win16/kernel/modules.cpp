// Modules: those built into the process by registration, and shared libraries through dlopen.

#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>
#include <win16/resource.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "kernel/internal.h"

namespace {

// Keeps a table of modules keyed by instance value and answers library loading, freeing and
// look-up from it. Built-in modules enter through RegisterModule and shared libraries through
// LoadLibrary and dlopen, while the program itself is added on the first ProgramInstance call. A
// use count decides when FreeLibrary closes a shared library; built-in modules and the program
// stay in the table. The table and the instance counter are process-wide state, used without
// locking.
struct Export {
    std::string name;
    WORD ordinal;
    FARPROC proc;
};

struct Module {
    std::string fileName;    // upper case, no directory: "KGRID.DLL"
    std::string moduleName;  // upper case, no extension: "KGRID"
    std::string hostFile;    // empty for modules built into the process
    std::vector<Export> exports;
    void* library = nullptr;  // dlopen handle of a shared library
    int usage = 1;
    bool builtIn = false;
};

// The map keeps a Module at the same address while others come and go, so a pointer from Find
// holds until its own entry is erased. `program` is 0 until ProgramInstance has run.
struct Modules {
    std::map<DWORD, Module> loaded;
    DWORD program = 0;
};

Modules& State() {
    static Modules modules;
    return modules;
}

DWORD& LastInstance() {
    // NewInstanceValue increments before it returns, so the first instance is 0x0100, which leaves
    // the smaller values for LoadLibrary's error codes.
    static DWORD last = 0x00FF;
    return last;
}

std::string StemOf(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

Module* Find(HINSTANCE instance) {
    auto& loaded = State().loaded;
    const auto it = loaded.find(instance.value);
    return it == loaded.end() ? nullptr : &it->second;
}

HINSTANCE Error(WORD code) {
    return HINSTANCE(DWORD(code));
}

std::vector<Export> CopyExports(std::span<const ModuleExport> exports) {
    std::vector<Export> copy;
    for (const ModuleExport& e : exports) {
        copy.push_back({e.name != nullptr ? e.name : "", e.ordinal, e.proc});
    }
    return copy;
}

// The host files a library name may mean, in the order they are tried.
std::vector<std::string> LibraryCandidates(const std::string& dosName) {
    const std::string file = win16::kernel::UpperFileName(dosName);
    // This subtraction needs the upper-case file part to be as long as the original.
    // "C:\LIB\KGRID.DLL" has 16 characters and "KGRID.DLL" 9, so `dir` is the first 7, "C:\LIB\",
    // and the names tried are the given one, "C:\LIB\kgrid.so" and "C:\LIB\libkgrid.so".
    const std::string dir = dosName.substr(0, dosName.size() - file.size());
    std::string stem = StemOf(file);
    std::transform(stem.begin(), stem.end(), stem.begin(), ::tolower);
    std::vector<std::string> hosts;
    for (const std::string& name : {dosName, dir + stem + ".so", dir + "lib" + stem + ".so"}) {
        for (std::string& host : win16::kernel::SearchHostFiles(name)) {
            hosts.push_back(std::move(host));
        }
    }
    return hosts;
}

HINSTANCE AddModule(Module module) {
    const DWORD value = win16::kernel::NewInstanceValue();
    State().loaded.emplace(value, std::move(module));
    return HINSTANCE(value);
}

}  // namespace

HINSTANCE LoadLibrary(LPCSTR fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        return Error(MODERR_FILE_NOT_FOUND);
    }
    std::string name(fileName);
    std::string file = win16::kernel::UpperFileName(name);
    // The dot is sought in the file part alone, because a directory such as "C:\V1.0\" may hold
    // one too.
    if (file.find('.') == std::string::npos) {
        name += ".DLL";
        file += ".DLL";
    }
    // Built-in modules win over files on disk and match by file name, whatever directory the
    // caller gave.
    for (auto& [value, module] : State().loaded) {
        if (module.builtIn && module.fileName == file) {
            ++module.usage;
            return HINSTANCE(value);
        }
    }
    const std::vector<std::string> hosts = LibraryCandidates(name);
    if (hosts.empty()) {
        return Error(MODERR_FILE_NOT_FOUND);
    }
    // Comparing host files lets two DOS names that lead to the same file share one module and one
    // use count.
    for (auto& [value, module] : State().loaded) {
        if (!module.builtIn && module.hostFile == hosts.front()) {
            ++module.usage;
            return HINSTANCE(value);
        }
    }
    // RTLD_NOW makes a library with unresolved functions fail here instead of at its first call,
    // and RTLD_LOCAL keeps its symbols from satisfying those of libraries loaded later.
    void* library = dlopen(hosts.front().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return Error(MODERR_INVALID_FORMAT);
    }
    Module module;
    module.fileName = file;
    module.moduleName = StemOf(file);
    module.hostFile = hosts.front();
    module.library = library;
    if (const auto* table = static_cast<const ModuleExport*>(dlsym(library, "win16_exports"))) {
        std::size_t count = 0;
        // The table ends at an entry with neither name nor ordinal; an entry with a null name and
        // a nonzero ordinal still counts.
        while (table[count].name != nullptr || table[count].ordinal != 0) {
            ++count;
        }
        module.exports = CopyExports(std::span(table, count));
    }
    return AddModule(std::move(module));
}

// A library loaded twice has usage 2: the first call leaves 1, the second reaches 0 and unloads
// it. Built-in modules and the program never drop below 1, which also keeps their null `library`
// from dlclose. The erase comes last because `module` points into the map.
void FreeLibrary(HINSTANCE instance) {
    Module* module = Find(instance);
    if (module == nullptr) {
        return;
    }
    const bool stays = module->builtIn || instance.value == State().program;
    if (stays && module->usage <= 1) {
        return;
    }
    if (--module->usage == 0) {
        DetachResources(instance);  // the table lives in the library about to go
        dlclose(module->library);
        State().loaded.erase(instance.value);
    }
}

FARPROC GetProcAddress(HINSTANCE instance, LPCSTR procName) {
    const Module* module = Find(instance);
    if (module == nullptr || procName == nullptr) {
        return nullptr;
    }
    // A pointer value below 0x10000 is an ordinal, not an address, and must not be read as a
    // string. Real names are matched regardless of case in the export table first; the dlsym
    // fallback further down needs the exact case.
    const auto value = reinterpret_cast<std::uintptr_t>(procName);
    if (value < 0x10000) {
        for (const Export& e : module->exports) {
            if (e.ordinal == value) {
                return e.proc;
            }
        }
        return nullptr;
    }
    for (const Export& e : module->exports) {
        if (win16::kernel::EqualNoCase(e.name, procName)) {
            return e.proc;
        }
    }
    if (module->library != nullptr) {
        return reinterpret_cast<FARPROC>(dlsym(module->library, procName));
    }
    return nullptr;
}

HINSTANCE GetModuleHandle(LPCSTR moduleName) {
    if (moduleName == nullptr) {
        return nullptr;
    }
    const std::string name = win16::kernel::UpperFileName(moduleName);
    for (const auto& [value, module] : State().loaded) {
        if (module.moduleName == name || module.fileName == name) {
            return HINSTANCE(value);
        }
    }
    return nullptr;
}

namespace win16 {

HINSTANCE RegisterModule(std::string_view fileName, std::span<const ModuleExport> exports) {
    const std::string file = kernel::UpperFileName(fileName);
    // Registering the same file name again returns the existing instance and ignores the new
    // exports.
    for (const auto& [value, module] : State().loaded) {
        if (module.builtIn && module.fileName == file) {
            return HINSTANCE(value);
        }
    }
    Module module;
    module.fileName = file;
    module.moduleName = StemOf(file);
    module.exports = CopyExports(exports);
    module.builtIn = true;
    return AddModule(std::move(module));
}

HINSTANCE ProgramInstance() {
    auto& state = State();
    if (state.program == 0) {
        const std::string host = kernel::ProgramHostFile();
        Module module;
        module.fileName = kernel::UpperFileName(std::filesystem::path(host).filename().string());
        module.moduleName = StemOf(module.fileName);
        module.hostFile = host;
        state.program = AddModule(std::move(module)).value;
    }
    return HINSTANCE(state.program);
}

}  // namespace win16

namespace win16::kernel {

DWORD NewInstanceValue() {
    return ++LastInstance();
}

// The file of a module, or empty when the handle is not a module.
std::string ModuleDosFile(HINSTANCE instance) {
    if (!instance) {
        instance = ProgramInstance();
    }
    const Module* module = Find(instance);
    if (module == nullptr) {
        return {};
    }
    if (module->builtIn) {
        // A built-in module lives in the program's file; it is named beside it.
        const std::string dir = HostToDos(ProgramHostDirectory());
        // A root directory such as "C:\" already ends in a backslash, so none is added.
        return dir.empty() ? module->fileName
                           : dir + (dir.back() == '\\' ? "" : "\\") + module->fileName;
    }
    return HostToDos(module->hostFile);
}

int ModuleUsage(HINSTANCE instance) {
    const Module* module = Find(instance);
    return module == nullptr ? -1 : module->usage;
}

// Closes shared libraries whatever their use count. The instance counter is not wound back, so a
// handle kept from before the reset does not match a module loaded after it.
void ResetModules() {
    auto& loaded = State().loaded;
    for (auto it = loaded.begin(); it != loaded.end();) {
        Module& module = it->second;
        if (module.builtIn || it->first == State().program) {
            module.usage = 1;
            ++it;
        } else {
            DetachResources(HINSTANCE(it->first));
            dlclose(module.library);
            it = loaded.erase(it);
        }
    }
}

}  // namespace win16::kernel
