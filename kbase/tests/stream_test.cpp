/*
 * Checks the byte stream in memory: a default-constructed KcgStream collects what is written, and
 * one built over bytes hands them back. Writes and reads return 0 on success, whereas Close,
 * Reserve, Rewrite and CanRewrite return 1. The growth and reservation cases make the next
 * allocations fail on purpose, which shows when a stream needs new memory.
 */
#include "helpers.h"

namespace kbase_test {
namespace {

using Streams = KbaseTest;

TEST_F(Streams, ScalarsMoveLeastSignificantByteFirst) {
    KcgStream out;
    EXPECT_EQ(out.Write(std::uint32_t{0x12345678}), 0);
    EXPECT_EQ(out.Write(std::int16_t{-2}), 0);
    EXPECT_EQ(out.Write(1.0), 0);
    EXPECT_EQ(out.Write(1.5f), 0);
    EXPECT_EQ(out.Write(std::int8_t{-1}), 0);
    EXPECT_EQ(out.Write(Boolean{1}), 0);
    EXPECT_EQ(out.Write(std::int32_t{-3}), 0);
    // The Boolean takes two bytes (01 00), so the total is 4 + 2 + 8 + 4 + 1 + 2 + 4 = 25.
    // Negative values are two's complement: -2 is 0xFFFE, stored FE FF.
    const Bytes expected = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0xC0, 0x3F,
                            0xFF, 0x01, 0x00, 0xFD, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(BytesOf(out.GetBytes()), expected);

    KcgStream in{std::span<const BYTE>(expected)};
    std::uint32_t u32 = 0;
    std::int16_t i16 = 0;
    double f64 = 0;
    float f32 = 0;
    std::int8_t i8 = 0;
    Boolean flag = 0;
    std::int32_t i32 = 0;
    EXPECT_EQ(in.Read(u32) | in.Read(i16) | in.Read(f64) | in.Read(f32) | in.Read(i8) |
                  in.Read(flag) | in.Read(i32),
              0);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(f64, 1.0);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(i8, -1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(i32, -3);
    EXPECT_FALSE(in.HasFailed());
}

TEST_F(Streams, ReadingPastTheEndFailsAndKeepsTheBytesRead) {
    const Bytes three = {1, 2, 3};
    KcgStream in{std::span<const BYTE>(three)};
    BYTE buffer[4] = {};
    EXPECT_NE(in.Read(buffer, 4), 0);
    // The three available bytes arrive although the call fails; the last 0 is the buffer's initial
    // value.
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 0}));
    EXPECT_TRUE(in.HasFailed());
}

TEST_F(Streams, AClosedStreamRefusesTransfers) {
    KcgStream out;
    EXPECT_EQ(out.Write(std::uint8_t{1}), 0);
    EXPECT_EQ(out.Close(), 1);
    EXPECT_EQ(out.IsValid(), 0);
    EXPECT_NE(out.Write(std::uint8_t{2}), 0);
    EXPECT_EQ(out.Close(), 1) << "closing again does nothing";
    // Closing keeps the collected bytes readable, and the refused write added nothing.
    EXPECT_EQ(BytesOf(out.GetBytes()), Bytes{1});
}

TEST_F(Streams, AStreamMovesOneWay) {
    KcgStream out;
    BYTE byte = 0;
    EXPECT_NE(out.Read(byte), 0);
    const Bytes one = {7};
    KcgStream in{std::span<const BYTE>(one)};
    EXPECT_NE(in.Write(std::uint8_t{1}), 0);
    // The refused write must not disturb reading: the first byte is still delivered.
    EXPECT_EQ(in.Read(byte), 0);
    EXPECT_EQ(byte, 7);
}

TEST_F(Streams, AMemoryStreamGrowsAcrossManyBuffers) {
    KcgStream out;
    for (DWORD i = 0; i < 100000; ++i) {
        ASSERT_EQ(out.Write(static_cast<std::uint8_t>(i)), 0);
    }
    ASSERT_EQ(out.GetBytes().size(), 100000u);
    // The cast keeps the low eight bits: 99999 - 390 * 256 = 159.
    EXPECT_EQ(out.GetBytes()[99999], static_cast<BYTE>(99999));
    win16::testing::FailNextAllocations(1000);
    Bytes big(200000);
    EXPECT_NE(out.Write(big.data(), static_cast<DWORD>(big.size())), 0);
    EXPECT_TRUE(out.HasFailed());
}

// Room reserved ahead keeps what was written and is taken by later writes without growing;
// only a memory write stream reserves, and running out of memory changes nothing.
TEST_F(Streams, AMemoryStreamReservesRoomAhead) {
    KcgStream out;
    ASSERT_EQ(out.Write(std::uint16_t{0xBEEF}), 0);
    // Just one allocation fails, so the first Reserve returns 0 and the same call then succeeds.
    // Unlike a failed write, a failed reservation leaves HasFailed false.
    win16::testing::FailNextAllocations(1);
    EXPECT_EQ(out.Reserve(1 << 20), 0);
    EXPECT_FALSE(out.HasFailed());
    EXPECT_EQ(out.Reserve(1 << 20), 1);
    EXPECT_EQ(out.Reserve(16), 1);  // already room
    // With allocations failing, the write can succeed only in room already held: 2 + 500000 bytes
    // fit in the reserved 1048576.
    win16::testing::FailNextAllocations(1000);
    Bytes big(500000, 7);
    EXPECT_EQ(out.Write(big.data(), static_cast<DWORD>(big.size())), 0);
    // Cancels the failures still pending.
    win16::testing::FailNextAllocations(0);
    ASSERT_EQ(out.GetBytes().size(), 500002u);
    EXPECT_EQ(out.GetBytes()[0], 0xEF);
    EXPECT_EQ(out.GetBytes()[1], 0xBE);
    EXPECT_EQ(out.GetBytes()[500001], 7);

    const Bytes bytes = {1, 2, 3};
    KcgStream in(bytes);
    EXPECT_EQ(in.Reserve(100), 0);
}

// A count whose value is known only later is written again in place: only in a memory write
// stream, and only over bytes already written.
TEST_F(Streams, AMemoryStreamRewritesA32BitValueInPlace) {
    KcgStream out;
    EXPECT_EQ(out.Rewrite(0, 1), 0) << "nothing written yet";
    ASSERT_EQ(
        out.Write(std::uint8_t{0xAA}) | out.Write(std::uint32_t{0}) | out.Write(std::uint8_t{0xBB}),
        0);
    EXPECT_EQ(out.CanRewrite(), 1);
    EXPECT_EQ(out.Rewrite(1, 0x12345678), 1);
    // Four bytes from offset 3 would end at 7, but only 6 are written.
    EXPECT_EQ(out.Rewrite(3, 7), 0) << "beyond the bytes written";
    // In 32 bits this offset plus 4 wraps to 3, so a bounds check on the wrapped sum would wrongly
    // accept it.
    EXPECT_EQ(out.Rewrite(0xFFFFFFFF, 7), 0);
    EXPECT_EQ(BytesOf(out.GetBytes()), (Bytes{0xAA, 0x78, 0x56, 0x34, 0x12, 0xBB}));
    EXPECT_FALSE(out.HasFailed());

    const Bytes bytes = {1, 2, 3, 4};
    KcgStream in(bytes);
    EXPECT_EQ(in.CanRewrite(), 0);
    EXPECT_EQ(in.Rewrite(0, 9), 0);
    out.Close();
    EXPECT_EQ(out.CanRewrite(), 0);
}

}  // namespace
}  // namespace kbase_test
