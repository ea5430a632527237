// The trace log: silent until a file is opened, lines indented by Begin and End, the level
// kept from wrapping either way, and Close ending it.
#include <kgrid/trace.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct TraceLog : ::testing::Test {
    // One log per test and process: ctest runs the tests of this file side by side.
    std::string path;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = (std::filesystem::temp_directory_path() /
                ("kgrid-trace-" + std::string(info->name()) + "-" + std::to_string(::getpid()) + ".log"))
                   .string();
        std::filesystem::remove(path);
        kcsTrace::Close();
        kcsTrace::IndentLevel = 0;
        kcsTrace::TraceOn = 0;
    }
    void TearDown() override {
        kcsTrace::Close();
        std::filesystem::remove(path);
    }
};

TEST_F(TraceLog, LinesAreIndentedBetweenBeginAndEnd) {
    kcsTrace::Warning("before", "x", 1);  // no file yet: nothing
    ASSERT_EQ(kcsTrace::Init(path.c_str(), "x", 1), 1);
    kcsTrace::Begin("A", "x", 10);
    kcsTrace::Warning("w", "x", 11);
    kcsTrace::Dump("u", static_cast<unsigned char>(200), "x", 12);
    kcsTrace::Dump("s", static_cast<signed char>(-56), "x", 13);
    kcsTrace::End("A", "x", 20);
    kcsTrace::End("B", "x", 21);  // no Begin: reported, the level stays at 0
    kcsTrace::SetTraceOff("x", 22);
    kcsTrace::Begin("C", "x", 23);  // off: nothing written and the level unchanged
    kcsTrace::SetTraceOn("x", 24);
    kcsTrace::Error("e", "x", 25);
    kcsTrace::Close();
    kcsTrace::Fatal("after", "x", 26);
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].rfind("TRACE INITIALIZED: VERSION ", 0), 0u);
    EXPECT_EQ(lines[1], "BEGIN: A IN x AT LINE 10");
    EXPECT_EQ(lines[2], " WARNING: w");
    EXPECT_EQ(lines[3], " DUMP: u=200");
    EXPECT_EQ(lines[4], " DUMP: s=-56");
    EXPECT_EQ(lines[5], "END: A IN x AT LINE 20");
    EXPECT_EQ(lines[6], "TRACE: Missing 'KMS_TRACE_BEGIN IN x AT LINE 21'");
    EXPECT_EQ(lines[7], "END: B IN x AT LINE 21");
    EXPECT_EQ(lines[8], "ERROR: e");
}

TEST_F(TraceLog, TheLevelStopsAtItsLargestValueAndABadFileKeepsItSilent) {
    EXPECT_EQ(kcsTrace::Init("/nonexistent-dir/trace.log", "x", 1), 0);
    EXPECT_EQ(kcsTrace::TraceFile, nullptr);
    ASSERT_EQ(kcsTrace::Init(path.c_str(), "x", 1), 1);
    for (int i = 0; i < 300; ++i) {
        kcsTrace::Begin("deep", "x", 1);
    }
    EXPECT_EQ(kcsTrace::IndentLevel, 255);
    // A second Init replaces the log (the first is closed, not leaked); the level stays.
    ASSERT_EQ(kcsTrace::Init(path.c_str(), "x", 2), 1);
    EXPECT_EQ(kcsTrace::IndentLevel, 255);
    kcsTrace::Info("i", "t", "x", 5);
    kcsTrace::Close();
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], std::string(255, ' ') + "INFO: i t IN x AT LINE 5");
}

}  // namespace
