/*
 * Checks the raw-layout helpers: byte offsets into a raw image or cube, the float to int16
 * conversion, and the encoding and decoding of one value for each layout code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filesys/raw_layout.h"

namespace kvw {
namespace {

TEST(RawLayoutTest, Offsets) {
    EXPECT_EQ(RawImageLineOffset(1, 3, 2), 6);  // a 3 x 2 int16 image: line 1 at byte 6
    // The expected offset is (second × third + first) × fourth × fifth: here (1 × 5 + 2) × 7 × 4 =
    // 196.
    EXPECT_EQ(RawSpectrumOffset(2, 1, 5, 7, 4), (1 * 5 + 2) * 7 * 4);
    // Here the order differs: (first × fourth + second) × third × fifth, so (3 × 4 + 1) × 5 × 2 =
    // 130.
    EXPECT_EQ(RawChannelLineOffset(3, 1, 5, 4, 2), (3 * 4 + 1) * 5 * 2);
    // Far past 2 GiB without overflow.
    EXPECT_EQ(RawSpectrumOffset(1023, 1023, 1024, 1024, 4), (1023LL * 1024 + 1023) * 1024 * 4);
    EXPECT_EQ(RawChannelLineOffset(1023, 1023, 1024, 1024, 4), (1023LL * 1024 + 1023) * 1024 * 4);
}

// Values are clamped to the int16 range and then cut toward zero, not rounded: 2.5 gives 2 and
// -0.9 gives 0.
TEST(RawLayoutTest, Int16LimitThenTruncate) {
    struct Case {
        float in;
        std::int16_t out;
    };
    const Case cases[] = {{2.9f, 2},          {-2.7f, -2},         {2.5f, 2},    {40000.0f, 32767},
                          {-40000.0f, -32768}, {32767.9f, 32767},   {-0.9f, 0},   {-3.1e38f, -32768}};
    for (const auto& c : cases) EXPECT_EQ(RawInt16FromFloat(c.in), c.out) << c.in;
}

TEST(RawLayoutTest, BytesOnDiskForEveryCode) {
    struct Case {
        int code;
        float value;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {6, 1.0f, {0x01, 0x00}},  {8, -2.0f, {0xFE, 0xFF}},  {10, 1.0f, {0x00, 0x01}},
        {12, 258.0f, {0x01, 0x02}}, {7, 1.0f, {0x00, 0x00, 0x80, 0x3F}}, {9, -2.0f, {0x00, 0x00, 0x00, 0xC0}},
        {11, 1.0f, {0x3F, 0x80, 0x00, 0x00}}, {13, 1.0f, {0x3F, 0x80, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // Every code listed must have a layout, since the result is dereferenced unchecked; the
        // expected bytes fix both the width and the byte order of each code, and decoding them
        // must give the value back exactly.
        const RawLayout layout = *RawLayoutOf(c.code);
        std::vector<std::uint8_t> bytes(c.bytes.size());
        EncodeRawValues(layout, &c.value, 1, bytes.data());
        EXPECT_EQ(bytes, c.bytes) << c.code;
        float back = 0.0f;
        DecodeRawValues(layout, c.bytes.data(), 1, &back);
        EXPECT_EQ(back, c.value) << c.code;
    }
}

TEST(RawLayoutTest, NoValueIsUndefined) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x80, 0x01, 0x83};  // -32768, -31999
    float values[2];
    DecodeRawValues(*RawLayoutOf(6), bytes.data(), 2, values);
    EXPECT_EQ(values[0], -32768.0f);
    EXPECT_EQ(values[1], -31999.0f);
}

}  // namespace
}  // namespace kvw
