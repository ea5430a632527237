// Tables for the interchange tests, files in a scratch directory (reached as C:\...), and the
// independent readers of the formats run as programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/tests/fixture.h"

namespace exchange_test {

// What a program printed on its standard output, and whether it ended with 0.
struct Output {
    bool ok = false;
    std::string text;
};
inline Output RunProgram(const std::string& command) {
    Output out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        return out;
    }
    char chunk[4096];
    std::size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        out.text.append(chunk, n);
    }
    out.ok = pclose(pipe) == 0;
    return out;
}

inline std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ExchangeTest : public data_test::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("korva-exchange-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        TablesTest::TearDown();
    }
    // The DOS name of a file in the scratch directory (drive C: is the host's root).
    std::string Dos(const std::string& name) const {
        std::string path = "C:" + (dir / name).string();
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
        return path;
    }
    std::filesystem::path Host(const std::string& name) const { return dir / name; }

    // A table of every type: Name C 12, Qty N 5, Price N 8.2, Due D 10, Ship D 8, Paid L 1,
    // At T 8, with three records.
    KceTable* MakeMixedTable(const char* name = "Parts") {
        KceTable* table = MakeTable(name);
        AddAttribute(owner, table, "Name", 'C', ' ', "", 12, 0);
        AddAttribute(owner, table, "Qty", 'N', ' ', "", 5, 0);
        AddAttribute(owner, table, "Price", 'N', ' ', "", 8, 2);
        AddAttribute(owner, table, "Due", 'D', ' ', "", 10, 0);
        AddAttribute(owner, table, "Ship", 'D', ' ', "", 8, 0);
        AddAttribute(owner, table, "Paid", 'L', ' ', "", 1, 0);
        AddAttribute(owner, table, "At", 'T', ' ', "", 8, 0);
        AddRecord(
            table, "r1",
            Row({"Bolt        ", "   12", "   -3.25", "07/04/1995", "12/31/99", "T", "12:30:00"})
                .c_str());
        AddRecord(
            table, "r2",
            Row({"Nut         ", "32768", " 1234.50", "02/29/2000", "01/15/31", "F", "00:00:01"})
                .c_str());
        AddRecord(
            table, "r3",
            Row({"            ", "    0", "    0.00", "  /  /    ", "  /  /  ", "F", "23:59:59"})
                .c_str());
        return table;
    }

    static std::string Row(std::initializer_list<const char*> fields) {
        std::string row;
        for (const char* field : fields) {
            row += field;
        }
        return row;
    }

    std::filesystem::path dir;
};

}  // namespace exchange_test
