// The byte readers on bytes from a string (char, signed here) and from a
// buffer (uint8_t): a byte of 0x80 or more must count as itself, never as a
// negative number spread over the bytes above it.
#include "media/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace harvola;

namespace {

TEST(ByteOrderTest, ReadsTheSameNumbersFromCharsAndFromBytes) {
    const struct {
        const char* name;
        std::string bytes;
        uint16_t bigEndian16;
        uint32_t bigEndian24, bigEndian32, littleEndian32, synchsafe28;
    } cases[] = {
        {"small bytes", "\x12\x34\x56\x78", 0x1234, 0x123456, 0x12345678, 0x78563412,
         0x12u << 21 | 0x34u << 14 | 0x56u << 7 | 0x78u},
        {"bytes with their top bit", "\xFF\xFE\x80\x01", 0xFFFE, 0xFFFE80, 0xFFFE8001, 0x0180FEFF,
         0x7Fu << 21 | 0x7Eu << 14 | 0x01u},  // the synchsafe number ignores top bits
        {"the largest synchsafe number", "\x7F\x7F\x7F\x7F", 0x7F7F, 0x7F7F7F, 0x7F7F7F7F, 0x7F7F7F7F, 0x0FFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* chars = c.bytes.data();
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(BigEndian16(chars), c.bigEndian16);
        EXPECT_EQ(BigEndian16(bytes), c.bigEndian16);
        EXPECT_EQ(BigEndian24(chars), c.bigEndian24);
        EXPECT_EQ(BigEndian24(bytes), c.bigEndian24);
        EXPECT_EQ(BigEndian32(chars), c.bigEndian32);
        EXPECT_EQ(BigEndian32(bytes), c.bigEndian32);
        EXPECT_EQ(LittleEndian32(chars), c.littleEndian32);
        EXPECT_EQ(LittleEndian32(bytes), c.littleEndian32);
        EXPECT_EQ(Synchsafe28(chars), c.synchsafe28);
        EXPECT_EQ(Synchsafe28(bytes), c.synchsafe28);
    }
}

}  // namespace
