// krvmkzip: makes a zip archive of files and directories for the distribution disk.
//
//   krvmkzip ARCHIVE DIRECTORY [NAME...]
//
// Each NAME (a file or directory below DIRECTORY, every entry of DIRECTORY when none is given)
// goes in with its path below DIRECTORY and its Unix mode; links are kept as links.
#include "zip_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Add(pkunzip::ZipWriter& zip, const fs::path& base, const fs::path& relative) {
    fs::path full = base / relative;
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0) {
        std::fprintf(stderr, "krvmkzip: no %s\n", full.c_str());
        return false;
    }
    std::string name = relative.generic_string();
    if (S_ISLNK(st.st_mode)) {
        std::string to = fs::read_symlink(full).string();
        zip.add(name, {reinterpret_cast<const std::uint8_t*>(to.data()), to.size()}, st.st_mode,
                true);
    } else if (S_ISDIR(st.st_mode)) {
        std::vector<fs::path> children;
        for (const auto& e : fs::directory_iterator(full))
            children.push_back(relative / e.path().filename());
        std::sort(children.begin(), children.end());
        for (const fs::path& child : children)
            if (!Add(zip, base, child))
                return false;
    } else {
        std::ifstream in(full, std::ios::binary);
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        zip.add(name, data, st.st_mode);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: krvmkzip ARCHIVE DIRECTORY [NAME...]\n");
        return 1;
    }
    fs::path base = argv[2];
    std::vector<fs::path> names;
    for (int i = 3; i < argc; ++i)
        names.emplace_back(argv[i]);
    if (names.empty()) {
        for (const auto& e : fs::directory_iterator(base))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
    }
    pkunzip::ZipWriter zip;
    for (const fs::path& name : names)
        if (!Add(zip, base, name))
            return 1;
    std::vector<std::uint8_t> bytes = zip.finish();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? 0 : 1;
}
