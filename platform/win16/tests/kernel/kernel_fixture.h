// A fixture for kernel tests: the kernel reset before and after, and a temporary directory.
#pragma once

#include <win16/kernel_testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class KernelTest : public ::testing::Test {
  protected:
    // ResetKernel runs first, so handles, drive mappings or programs left by an earlier test
    // cannot reach this one.
    void SetUp() override {
        win16::testing::ResetKernel();
        // mkdtemp replaces the six X characters in place, so the path has to be in a writable
        // string, and dir_ is taken from it afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "win16-kernel-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The kernel goes first, ending programs the test started, before their directory is
        // removed.
        win16::testing::ResetKernel();
        // With an error_code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    const std::filesystem::path& dir() const { return dir_; }

    void WriteHostFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadHostFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::filesystem::path dir_;
};
