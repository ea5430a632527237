/*
 * Checks file-backed streams against real files: when buffered bytes reach the disk, how short,
 * missing and refused files behave, what happens without a buffer, and whether an object graph and
 * rewritten bytes come back unchanged. The fixture gives each test a new temporary directory,
 * removed afterwards, and its helpers turn a bare file name into a path, a size or a file with
 * given content. A writer is closed or destroyed before its file is read back, since bytes may
 * wait in its buffer until then.
 */
#include "helpers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kbase_test {
namespace {

// Files in a temporary directory, named by host path (drive C: is the host's root).
class FileStreams : public KbaseTest {
  protected:
    void SetUp() override {
        KbaseTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "kbase-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real directory name only after
        // this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        KbaseTest::TearDown();
    }
    std::string PathOf(const char* name) const { return (dir_ / name).string(); }
    std::uintmax_t SizeOf(const char* name) const {
        return std::filesystem::file_size(dir_ / name);
    }
    void WriteHostFile(const char* name, const Bytes& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // when the helper returns.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path dir_;
};

TEST_F(FileStreams, BytesReachTheFileAtEachFullBufferAndAtClose) {
    struct Case {
        DWORD count;
        std::uintmax_t before_close;
    };
    // 0x8000 bytes fill the buffer exactly and still wait, because it is flushed when one more
    // byte needs room; with 0x8001 the first 0x8000 are in the file and one waits. Create empties
    // the file left by the case before.
    for (const Case& c : {Case{5, 0}, Case{0x8000, 0}, Case{0x8001, 0x8000}}) {
        std::string path = PathOf("out.bin");
        KcgStream stream(path.c_str(), KcgOpenMode::Create);
        ASSERT_EQ(stream.IsValid(), 1);
        Bytes bytes(c.count, 0x5A);
        ASSERT_EQ(stream.Write(bytes.data(), c.count), 0);
        EXPECT_EQ(SizeOf("out.bin"), c.before_close) << c.count;
        EXPECT_EQ(stream.Close(), 1);
        EXPECT_EQ(SizeOf("out.bin"), c.count);
        EXPECT_EQ(stream.IsValid(), 0);
        EXPECT_EQ(stream.Close(), 1) << "a second Close writes nothing";
        EXPECT_EQ(SizeOf("out.bin"), c.count);
    }
}

TEST_F(FileStreams, AShortFileFailsAfterCopyingWhatItHas) {
    WriteHostFile("three.bin", {1, 2, 3});
    std::string path = PathOf("three.bin");
    KcgStream stream(path.c_str(), KcgOpenMode::Read);
    ASSERT_EQ(stream.IsValid(), 1);
    BYTE buffer[4] = {};
    // Three bytes are copied before Refill finds the end of the file, so the call fails but the
    // fourth byte keeps its initial 0.
    EXPECT_NE(stream.Read(buffer, 4), 0);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 0}));
    EXPECT_TRUE(stream.HasFailed());
}

TEST_F(FileStreams, StreamsThatCannotOpenAreNotValid) {
    std::string missing = PathOf("missing.bin");
    KcgStream absent(missing.c_str(), KcgOpenMode::Read);
    EXPECT_EQ(absent.IsValid(), 0);
    BYTE byte = 0;
    EXPECT_NE(absent.Read(byte), 0);

    WriteHostFile("both.bin", {1, 2});
    std::string both = PathOf("both.bin");
    KcgStream read_write(both.c_str(), KcgOpenMode::ReadWrite);  // refused, not fatal
    EXPECT_EQ(read_write.IsValid(), 0);
    EXPECT_NE(read_write.Write(std::uint8_t{9}), 0);
    EXPECT_NE(read_write.Read(byte), 0);
    EXPECT_EQ(read_write.Close(), 1);

    KcgStream unnamed(nullptr, KcgOpenMode::Create);
    EXPECT_EQ(unnamed.IsValid(), 0);
    EXPECT_NE(unnamed.Write(std::uint8_t{9}), 0);
}

TEST_F(FileStreams, WriteModeRewritesAnExistingFileFromItsStart) {
    WriteHostFile("old.bin", {1, 2, 3, 4});
    std::string path = PathOf("old.bin");
    {
        KcgStream stream(path.c_str(), KcgOpenMode::Write);
        ASSERT_EQ(stream.IsValid(), 1);
        // Little-endian, this writes 0B 0A over 01 02 and leaves 03 04, hence 0x04030A0B below.
        // The destructor flushes it at the end of the block, before the file is opened again.
        stream.Write(std::uint16_t{0x0A0B});
    }
    KcgStream back(path.c_str(), KcgOpenMode::Read);
    std::uint32_t value = 0;
    EXPECT_EQ(back.Read(value), 0);
    EXPECT_EQ(value, 0x04030A0Bu);
}

TEST_F(FileStreams, WithoutABufferEachTransferGoesStraightToTheFile) {
    std::string path = PathOf("direct.bin");
    {
        // Must come right before the constructor, whose first allocation is the buffer; the stream
        // then opens with a null start_ and writes directly.
        win16::testing::FailNextAllocations(1);  // the buffer
        KcgStream stream(path.c_str(), KcgOpenMode::Create);
        ASSERT_EQ(stream.IsValid(), 1);
        EXPECT_EQ(stream.Write(std::uint16_t{0x0102}), 0);
        EXPECT_EQ(SizeOf("direct.bin"), 2u) << "no buffer to wait in";
        Bytes big(0x10000);
        // One byte more than the 0xFFFF a direct transfer accepts, so it is refused before
        // anything is written.
        EXPECT_NE(stream.Write(big.data(), 0x10000), 0) << "too large for one transfer";
    }
    win16::testing::FailNextAllocations(1);
    KcgStream back(path.c_str(), KcgOpenMode::Read);
    std::uint16_t value = 0;
    EXPECT_EQ(back.Read(value), 0);
    EXPECT_EQ(value, 0x0102);
}

TEST_F(FileStreams, AnObjectGraphRoundTripsThroughAFileLargerThanTheBuffer) {
    constexpr int kCount = 20000;
    // Sized once, so the addresses stored in left and in the list stay valid.
    std::vector<TestNode> nodes(kCount);
    KcgList_KcgObjectP all;
    for (int i = 0; i < kCount; ++i) {
        nodes[i].value = static_cast<WORD>(i * 3);
        // Node 0 points to itself and every later node to an earlier one, so the graph has both a
        // self reference and shared targets.
        nodes[i].left = &nodes[i / 2];
        all.Append(&nodes[i]);
    }
    std::string path = PathOf("graph.krv");
    {
        KcgStream stream(path.c_str(), KcgOpenMode::Create);
        KcgObjectWriter writer(&stream);
        ASSERT_EQ(writer.WriteObj(&all, 1), 1);
        ASSERT_EQ(stream.Close(), 1);
    }
    ASSERT_GT(SizeOf("graph.krv"), 2u * KcgStream::kBufferSize);
    KcgStream stream(path.c_str(), KcgOpenMode::Read);
    KcgObjectReader reader(&stream);
    KcgList_KcgObjectP back;
    ASSERT_EQ(reader.ReadObj(&back), &back);
    ASSERT_EQ(back.GetLength(), static_cast<DWORD>(kCount));
    std::vector<TestNode*> read;
    for (KcgListCursor_KcgObjectP c(back); c.IsValid(); c = c.GetNext()) {
        read.push_back(static_cast<TestNode*>(back.GetElement(c)));
    }
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(read[i]->value, static_cast<WORD>(i * 3));
        // Equal pointers, not just equal values: a shared node must come back as one object.
        ASSERT_EQ(read[i]->left, read[i / 2]);
    }
    BYTE extra = 0;
    EXPECT_NE(stream.Read(extra), 0) << "nothing after the graph";
    DeleteGraph(back);
}

// A stream into the new file of a replace hands on full buffers as it goes and writes counts
// again wherever they now lie: in the file, across its end, or in the buffer. The file gets
// what a memory stream holds after the same writes; a write that fails keeps the old file.
TEST_F(FileStreams, AStreamIntoANewHostFileRewritesWhereverTheBytesLie) {
    constexpr DWORD kBuffer = KcgStream::kHostBufferSize;
    // In the host stream two full buffers have been handed on and 200 bytes wait, so the first
    // three places are rewritten in the file and the last one in the buffer, 100 bytes from its
    // start.
    const DWORD places[] = {0, kBuffer - 2, kBuffer + 10, 2 * kBuffer + 100};
    const auto fill = [&](KcgStream& stream) {
        Bytes bytes(2 * kBuffer + 200);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<BYTE>(i * 7);
        }
        EXPECT_EQ(stream.Write(bytes.data(), static_cast<DWORD>(bytes.size())), 0);
        EXPECT_EQ(stream.GetWritten(), bytes.size());
        for (DWORD place : places) {
            EXPECT_EQ(stream.Rewrite(place, 0xA1B2C3D4u + place), 1) << place;
        }
        // Four bytes from here would end one past the last byte written. The refusal does not mark
        // the stream as failed, which the HasFailed check below depends on.
        EXPECT_EQ(stream.Rewrite(DWORD(bytes.size()) - 3, 1), 0) << "beyond the bytes written";
    };
    KcgStream memory;
    fill(memory);
    const std::string path = PathOf("new.bin");
    ASSERT_TRUE(win16::ReplaceHostFile(path, [&](win16::HostFileWriter& file) {
        KcgStream stream(file);
        EXPECT_EQ(stream.CanRewrite(), 1);
        fill(stream);
        // Closing here hands on the last 200 bytes and lets a failed write turn the replacement
        // down.
        return stream.Close() == 1 && !stream.HasFailed();
    }));
    std::ifstream in(path, std::ios::binary);
    const Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, BytesOf(memory.GetBytes()));

    EXPECT_FALSE(win16::ReplaceHostFile(path, [&](win16::HostFileWriter& file) {
        KcgStream stream(file);
        fill(stream);
        return false;
    }));
    EXPECT_EQ(SizeOf("new.bin"), written.size());
    // The directory belongs to this test alone, so a second entry would be a leftover from one of
    // the replacements.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "nothing left beside the file";
}

}  // namespace
}  // namespace kbase_test
