// In-memory files for driving the compiler in tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compiler.h"

namespace rc_test {

// Keys are matched exactly, so they must be written with forward slashes and any directory prefix.
struct Files {
    std::map<std::string, std::string> files;

    rc::CompileResult Compile(const std::string& main = "main.rc") const {
        rc::SourceFiles sources;
        sources.include_dirs = {"inc"};
        // The lambda borrows this object, which must outlive the compile.
        sources.read = [this](const std::string& path) -> std::optional<std::string> {
            auto found = files.find(path);
            if (found == files.end()) {
                // Tells a missing file apart from an empty one.
                return std::nullopt;
            }
            return found->second;
        };
        return rc::Compile(main, sources);
    }
};

inline rc::CompileResult CompileScript(const std::string& script) {
    // The temporary Files lives until Compile returns.
    return Files{{{"main.rc", script}}}.Compile();
}

// Keeps embedded zero bytes.
inline std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The data of the one resource named `name` (a word) in a result.
inline const rc::Resource* Find(const rc::CompileResult& result, const std::string& name) {
    // The first match wins, and numeric names are skipped. The pointer is into `result`, so it
    // must not outlive it.
    for (const rc::Resource& r : result.resources) {
        if (!r.name.is_ordinal && r.name.name == name) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace rc_test
