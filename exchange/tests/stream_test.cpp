// The buffered stream: run-length coding, reads that end at the buffer's end or the data's, and
// the modes it refuses.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include <filesystem>
#include <fstream>

#include "exchange/stream.h"

namespace {

using Bytes = std::vector<BYTE>;

TEST(RunLengthCoding, CodesRunsAndEveryFF) {
    const struct {
        Bytes plain, coded;
    } cases[] = {
        {{0x41, 0x41, 0x41, 0x41}, {0xFF, 4, 0x41}},
        {{0x41, 0x41, 0x41}, {0x41, 0x41, 0x41}},
        {{0xFF}, {0xFF, 1, 0xFF}},
        {{0xFF, 0xFF}, {0xFF, 2, 0xFF}},
        {Bytes(300, 0x41), {0xFF, 0xFF, 0x41, 0xFF, 0x2D, 0x41}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        Bytes coded;
        EncodeRle(c.plain, coded);
        EXPECT_EQ(coded, c.coded);
        StreamPtr stream = StreamOpenMemory(coded, 16);
        Bytes decoded(c.plain.size());
        EXPECT_EQ(StreamReadRle(*stream, decoded.data(), DWORD(decoded.size())), STREAM_OK);
        EXPECT_EQ(decoded, c.plain);
    }
}

TEST(RunLengthCoding, ReadsStopAtWhatWasAsked) {
    // FF 00 41 stands for nothing; a run past the bytes wanted stores only those.
    const Bytes coded = {0xFF, 0x00, 0x41, 0x42, 0xFF, 0x05, 0x43, 0x44};
    StreamPtr stream = StreamOpenMemory(coded, 4);
    Bytes out(3, 0);
    EXPECT_EQ(StreamReadRle(*stream, out.data(), 3), STREAM_OK);
    EXPECT_EQ(out, (Bytes{0x42, 0x43, 0x43}));
    BYTE next = 0;
    EXPECT_EQ(StreamRead(*stream, &next, 1), STREAM_OK);
    EXPECT_EQ(next, 0x44);
    // Skipping consumes exactly the coded bytes of the decoded length.
    StreamPtr skip = StreamOpenMemory(coded, 4);
    EXPECT_EQ(StreamReadRle(*skip, nullptr, 1), STREAM_OK);
    EXPECT_EQ(StreamRead(*skip, &next, 1), STREAM_OK);
    EXPECT_EQ(next, 0xFF);
}

TEST(BufferedStream, ReadsDeliverOnlyWhatTheDataHolds) {
    win16::testing::ResetKernel();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("korva-stream-" + std::to_string(::getpid()));
    Bytes data(4096);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = BYTE(i * 7);
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 4096);
    OFSTRUCT info{};
    const std::string dos = "C:" + file.string();
    StreamPtr stream = StreamOpen(dos.c_str(), info, STREAM_READ, 4096);
    ASSERT_TRUE(stream);
    // A read that ends exactly at the buffer's end delivers everything and is no error.
    Bytes out(4096);
    EXPECT_EQ(StreamRead(*stream, out.data(), 4096), STREAM_OK);
    EXPECT_EQ(out, data);
    BYTE more = 0;
    EXPECT_EQ(StreamRead(*stream, &more, 1), STREAM_END);
    StreamClose(stream);
    // A short last refill: the read past it ends, nothing stale is served.
    StreamPtr small = StreamOpen(dos.c_str(), info, STREAM_READ, 1000);
    Bytes chunk(1000);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(StreamRead(*small, chunk.data(), 1000), STREAM_OK);
    }
    EXPECT_EQ(StreamRead(*small, chunk.data(), 96), STREAM_OK);
    EXPECT_EQ(StreamRead(*small, chunk.data(), 1), STREAM_END);
    StreamClose(small);
    // Read and write at once is no mode of the stream.
    EXPECT_FALSE(StreamOpen(dos.c_str(), info, 2, 4096));
    std::filesystem::remove(file);
    // A memory stream never reads from a file.
    StreamPtr memory = StreamOpenMemory({}, 16);
    EXPECT_EQ(StreamRead(*memory, &more, 1), STREAM_END);
}

}  // namespace
