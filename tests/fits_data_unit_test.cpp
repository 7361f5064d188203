#include <gtest/gtest.h>

#include <fitsio.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "filesys/blank_value.h"
#include "filesys/data_file_table.h"
#include "filesys/fits_access.h"
#include "filesys/fits_data_unit.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// The program converts pixels of FITS data units itself; every value must come
// out as CFITSIO's own converters make it, byte for byte and status for status.
// CFITSIO here is the library the program runs with, so a change in it shows.

// A one-axis array of `count` values of `bitpix` in memory, with the BLANK
// card and null value that the program's integer outputs declare.
struct MemoryFits {
    fitsfile* fptr = nullptr;
    MemoryFits(int bitpix, long count, long long blank) {
        int status = 0;
        ffinit(&fptr, "mem://", &status);
        ffcrim(fptr, bitpix, 1, &count, &status);
        if (bitpix > 0) {
            ffpkyj(fptr, "BLANK", blank, "", &status);
            ffpnul(fptr, blank, &status);
        }
        EXPECT_EQ(status, 0);
    }
    ~MemoryFits() {
        int status = 0;
        ffclos(fptr, &status);
    }
    MemoryFits(const MemoryFits&) = delete;
    MemoryFits& operator=(const MemoryFits&) = delete;

    std::vector<std::uint8_t> Bytes(std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        int status = 0;
        ffgextn(fptr, 0, static_cast<LONGLONG>(n), bytes.data(), &status);
        EXPECT_EQ(status, 0);
        return bytes;
    }
};

struct BitpixCase {
    int bitpix;
    long long blank;
};

void PrintTo(const BitpixCase& c, std::ostream* os) { *os << "BITPIX " << c.bitpix; }

class FitsDataUnitTest : public ::testing::TestWithParam<BitpixCase> {};

const std::vector<float>& AwkwardValues() {
    static const std::vector<float> values = {
        0.0f, -0.0f, 2.7f, -2.7f, 2.5f, -2.5f, 0.49f, -0.49f, -0.5f, -0.6f, 255.4f, 255.49f, 255.5f, 256.0f,
        32767.4f, 32767.5f, 32768.0f, -32768.4f, -32768.5f, -32769.0f, 1e9f, -1e9f, 2147483520.0f, 2147483648.0f,
        -2147483648.0f, -2147483904.0f, 1e30f, -1e30f, 1e-40f, -1e-40f, 3.4e38f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), BlankValue, -3.2e38f};
    return values;
}

TEST_P(FitsDataUnitTest, EncodesEachValueAsCfitsioWritesIt) {
    const auto [bitpix, blank] = GetParam();
    const std::size_t width = FitsValueBytes(bitpix);
    const std::vector<float>& values = AwkwardValues();
    std::vector<std::uint8_t> cfitsioBytes;
    std::vector<float> fitting;  // the values CFITSIO stores without overflow
    std::vector<std::uint8_t> fittingBytes;
    int anyOverflow = 0;
    for (const float value : values) {
        MemoryFits file(bitpix, 1, blank);
        // As the program has always handed values to CFITSIO: NaN is undefined
        // in an integer file with BLANK.
        float given = bitpix > 0 && std::isnan(value) ? BlankValue : value;
        int cfitsioStatus = 0;
        ffppne(file.fptr, 0, 1, 1, &given, BlankValue, &cfitsioStatus);
        std::vector<std::uint8_t> own(width);
        const int ownStatus = EncodeFitsValues(bitpix, &value, 1, BlankValue, blank, own.data());
        EXPECT_EQ(ownStatus, cfitsioStatus) << value;
        const std::vector<std::uint8_t> bytes = file.Bytes(width);
        EXPECT_EQ(own, bytes) << value;
        cfitsioBytes.insert(cfitsioBytes.end(), bytes.begin(), bytes.end());
        if (cfitsioStatus != 0) anyOverflow = cfitsioStatus;
        if (cfitsioStatus == 0) {
            fitting.push_back(value);
            fittingBytes.insert(fittingBytes.end(), bytes.begin(), bytes.end());
        }
    }
    // All of them in one block, several at a time where the machine can: each
    // value's bytes as CFITSIO wrote it alone, and the overflow reported.
    std::vector<std::uint8_t> block(values.size() * width);
    EXPECT_EQ(EncodeFitsValues(bitpix, values.data(), values.size(), BlankValue, blank, block.data()), anyOverflow);
    EXPECT_EQ(block, cfitsioBytes);
    std::vector<std::uint8_t> fittingBlock(fitting.size() * width);
    EXPECT_EQ(EncodeFitsValues(bitpix, fitting.data(), fitting.size(), BlankValue, blank, fittingBlock.data()), 0);
    EXPECT_EQ(fittingBlock, fittingBytes);
}

TEST_P(FitsDataUnitTest, EncodesABlockAsCfitsioWritesIt) {
    const auto [bitpix, blank] = GetParam();
    // The values that fit every type, undefined ones among them.
    std::vector<float> values;
    for (int i = 0; i < 1000; ++i) {
        values.push_back(i % 13 == 0 ? BlankValue : static_cast<float>((i * 37) % 250) + 0.25f * static_cast<float>(i % 4));
    }
    MemoryFits file(bitpix, static_cast<long>(values.size()), blank);
    std::vector<float> given = values;
    int cfitsioStatus = 0;
    ffppne(file.fptr, 0, 1, static_cast<LONGLONG>(given.size()), given.data(), BlankValue, &cfitsioStatus);
    ASSERT_EQ(cfitsioStatus, 0);
    std::vector<std::uint8_t> own(values.size() * FitsValueBytes(bitpix));
    EXPECT_EQ(EncodeFitsValues(bitpix, values.data(), values.size(), BlankValue, blank, own.data()), 0);
    EXPECT_EQ(own, file.Bytes(own.size()));
}

INSTANTIATE_TEST_SUITE_P(Bitpix, FitsDataUnitTest,
                         ::testing::Values(BitpixCase{8, 255}, BitpixCase{16, -32768},
                                           BitpixCase{32, std::numeric_limits<std::int32_t>::min()},
                                           BitpixCase{-32, 0}, BitpixCase{-64, 0}),
                         [](const ::testing::TestParamInfo<BitpixCase>& param) {
                             const int bitpix = param.param.bitpix;
                             return bitpix < 0 ? "Minus" + std::to_string(-bitpix) : std::to_string(bitpix);
                         });

TEST(FitsDataUnitDecodeTest, ReadsFloatsAsCfitsioReadsThem) {
    // Every class of float bit pattern: NaNs, infinities, zeros, denormals,
    // the smallest and largest normals, and the program's own blank.
    const std::vector<std::uint32_t> words = {0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x80800000,
                                              0x3F800000, 0xBF800000, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000,
                                              0x7FC00000, 0xFFFFFFFF, 0x7F800001, std::bit_cast<std::uint32_t>(BlankValue),
                                              0x4B000001, 0x42C80000};
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    MemoryFits file(-32, static_cast<long>(words.size()), 0);
    int status = 0;
    ffpextn(file.fptr, 0, static_cast<LONGLONG>(bytes.size()), bytes.data(), &status);
    std::vector<float> cfitsio(words.size());
    int anyNull = 0;
    ffgpve(file.fptr, 0, 1, static_cast<LONGLONG>(words.size()), BlankValue, cfitsio.data(), &anyNull, &status);
    ASSERT_EQ(status, 0);
    std::vector<float> own(words.size());
    DecodeFitsFloat32(bytes.data(), words.size(), BlankValue, own.data());
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(own[i]), std::bit_cast<std::uint32_t>(cfitsio[i])) << std::hex << words[i];
    }
}

// A float array with BSCALE and BZERO is CFITSIO's to scale: the program's own
// reading is only for arrays without them.
TEST(FitsDataUnitDecodeTest, ScaledFloatArraysAreReadScaled) {
    test::TempDir dir;
    const std::string path = dir.Path("scaled.fits");
    {
        fitsfile* fptr = nullptr;
        int status = 0;
        long axes[2] = {3, 2};
        ffdkinit(&fptr, path.c_str(), &status);
        ffcrim(fptr, FLOAT_IMG, 2, axes, &status);
        ffpkyd(fptr, "BSCALE", 2.0, 10, "", &status);
        ffpkyd(fptr, "BZERO", 1.0, 10, "", &status);
        std::vector<std::uint8_t> bytes;
        for (const float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
            const auto word = std::bit_cast<std::uint32_t>(v);
            for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
        ffpextn(fptr, 0, static_cast<LONGLONG>(bytes.size()), bytes.data(), &status);
        ffclos(fptr, &status);
        ASSERT_EQ(status, 0);
    }
    FileSlot slot;
    slot.fileName = path;
    ASSERT_EQ(FitsOpen(slot), 0);
    std::vector<float> values(6);
    ASSERT_EQ(FitsReadValues(slot, 1, 6, values.data()), 0);
    EXPECT_EQ(values, (std::vector<float>{3.0f, 5.0f, 7.0f, 9.0f, 11.0f, 13.0f}));
    EXPECT_EQ(FitsClose(slot), 0);
}

}  // namespace
}  // namespace kvw
