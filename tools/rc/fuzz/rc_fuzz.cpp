// Feeds arbitrary scripts to the compiler, which must report faults and never crash. The input
// is the script; it may include "a.h" and name the file "f.bin", which both read as the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler.h"
#include "emit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    rc::SourceFiles sources;
    sources.read = [&](const std::string& path) -> std::optional<std::string> {
        if (path == "main.rc" || path == "a.h" || path == "f.bin") {
            return script;
        }
        return std::nullopt;
    };
    rc::CompileResult result = rc::Compile("main.rc", sources);
    if (result.ok) {
        rc::EmitTable(result.resources, "fuzz_table", "main.rc");
    }
    return 0;
}
