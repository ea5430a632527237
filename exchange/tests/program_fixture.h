// The program started on the headless desktop for the imports and the linking dialogs: the
// test's directory is drive D:, tables are made through the table layer.
#pragma once

#include <gtest/gtest.h>
#include <win16/testing_dialogs.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/tests/program_fixture.h"
#include "exchange/bytes.h"
#include "exchange/imports.h"

namespace exchange_test {

class ImportTest : public data_test::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        MapDriveD();
    }
    std::string Dos(const std::string& name) const { return "D:\\" + name; }
    std::filesystem::path Host(const std::string& name) const { return dir / name; }
    void Write(const std::string& name, const std::vector<BYTE>& bytes) const {
        std::ofstream out(Host(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The next New Table Name dialog gets `name`.
    static void NameNextTable(const std::string& name) {
        win16::testing::OnNextDialog([name](HWND dialog) {
            win16::testing::TypeInto(dialog, IDC_TABLE_NAME, name);
            win16::testing::PressEnter();
        });
    }
    static std::vector<std::string> AllFields(const KceTable* table) {
        std::vector<std::string> out;
        for (const KceObject* record = table->firstRecord; record; record = record->next) {
            out.push_back(Fields(record));
        }
        return out;
    }
    static std::vector<std::string> AttributeList(const KceTable* table) {
        std::vector<std::string> out;
        for (const TableAttribute* a = table->firstAttribute; a; a = a->next) {
            out.push_back(std::string(a->name) + " " + a->type + std::to_string(a->width) + "." +
                          std::to_string(a->decimals));
        }
        return out;
    }
};

// A dBASE III file built byte by byte: fields of (name, type, length, decimals), records of
// their texts (the deletion flag first).
struct DbfBytes {
    BYTE version = 3;
    std::vector<std::tuple<std::string, char, int, int>> fields;
    std::vector<std::string> records;
    std::vector<BYTE> Build() const {
        ByteWriter out;
        int length = 1;
        for (const auto& field : fields) {
            length += std::get<2>(field);
        }
        out.Byte(version);
        out.Byte(91);
        out.Byte(1);
        out.Byte(1);
        out.Dword(static_cast<std::uint32_t>(records.size()));
        out.Word(32 * static_cast<unsigned>(fields.size()) + 33);
        out.Word(static_cast<unsigned>(length));
        out.Zeros(20);
        for (const auto& [name, type, width, decimals] : fields) {
            out.Text(name);
            out.Zeros(11 - name.size());
            out.Byte(static_cast<BYTE>(type));
            out.Zeros(4);
            out.Byte(static_cast<unsigned>(width));
            out.Byte(static_cast<unsigned>(decimals));
            out.Zeros(14);
        }
        out.Byte(0x0D);
        for (const std::string& record : records) {
            out.Text(record);
        }
        out.Byte(0x1A);
        return out.Bytes();
    }
};

}  // namespace exchange_test
