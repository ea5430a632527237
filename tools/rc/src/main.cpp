// korva_rc: compiles a resource script into a C++ source file holding the module's resource
// table.
//
//   korva_rc [-I dir]... [-d depfile] -s symbol -o output.cpp input.rc
//
// Faults in the script are reported as "file:line: error: message" and end the run with exit
// status 1, leaving any earlier output untouched.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler.h"
#include "emit.h"

namespace {

namespace fs = std::filesystem;

// Doubles as the existence test when LocateFile tries its candidates, so a missing file or a
// directory is an ordinary nullopt. An empty file gives an empty string: the insertion then sets
// failbit on `text`, which is not tested.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return text.str();
}

// Writes next to the target and renames, so a failed run never leaves half a file behind.
bool WriteWholeFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing first flushes the buffer, so a full disk shows up in the test below. It also
        // ends the stream's hold on the file before the rename.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Status 2 marks a bad command line; 1 is kept for faults in the script and files that cannot be
// written.
int Usage() {
    std::cerr << "usage: korva_rc [-I dir]... [-d depfile] -s symbol -o output.cpp input.rc\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    rc::SourceFiles sources;
    sources.read = ReadWholeFile;
    std::string input;
    std::string output;
    std::string depfile;
    std::string symbol;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and moves the loop's own index past it;
        // fails when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                return false;
            }
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (arg == "-I") {
            std::string dir;
            ok = value(dir);
            sources.include_dirs.push_back(dir);
        } else if (arg.starts_with("-I") && arg.size() > 2) {
            sources.include_dirs.push_back(arg.substr(2));
        } else if (arg == "-o") {
            ok = value(output);
        } else if (arg == "-d") {
            ok = value(depfile);
        } else if (arg == "-s") {
            ok = value(symbol);
        } else if (!arg.starts_with("-") && input.empty()) {
            // A second name without a dash finds `input` already set and ends in the usage
            // message.
            input = arg;
        } else {
            ok = false;
        }
        if (!ok) {
            return Usage();
        }
    }
    if (input.empty() || output.empty() || symbol.empty()) {
        return Usage();
    }
    if (!rc::IsIdentifier(symbol)) {
        std::cerr << "korva_rc: the symbol '" << symbol << "' is not a C++ identifier\n";
        return 2;
    }

    rc::CompileResult result = rc::Compile(input, sources);
    if (!result.ok) {
        std::cerr << result.error.where.file << ":" << result.error.where.line
                  << ": error: " << result.error.message << "\n";
        return 1;
    }
    // Passes on the file name without its directories: res/app.rc becomes app.rc.
    std::string name = fs::path(input).filename().string();
    if (!WriteWholeFile(output, rc::EmitTable(result.resources, symbol, name))) {
        std::cerr << "korva_rc: cannot write '" << output << "'\n";
        return 1;
    }
    // Written after the table, so a failure here ends with status 1 though the new output is
    // already in place.
    if (!depfile.empty()) {
        std::vector<std::string> inputs;
        for (const std::string& file : result.files_read) {
            // Makes the paths independent of the current directory: ../inc/a.h seen from /w/src
            // becomes /w/inc/a.h.
            inputs.push_back(fs::absolute(file).lexically_normal().string());
        }
        if (!WriteWholeFile(depfile, rc::EmitDepfile(output, inputs))) {
            std::cerr << "korva_rc: cannot write '" << depfile << "'\n";
            return 1;
        }
    }
    return 0;
}
