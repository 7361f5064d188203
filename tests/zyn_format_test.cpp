/*
 * Tests the Zyn cube format: the header scanner checked against sscanf, the reader that fills a
 * file table slot from a header, the new-header writer, the two word decoders and the encoder.
 * Decoders and encoder work on raw file descriptors. ZynFileTest gives each test a fresh temporary
 * directory with helpers to write, create and read back files. Words are stored as 32-bit
 * big-endian values, decoded values come out as native 16-bit integers, and encoder input is
 * native floats. The progress fakes record or count callbacks and can stop a run at a chosen event
 * pump, while WordsByTheRules re-derives the encoder's word choice as a reference for random data.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "filesys/data_file_table.h"
#include "filesys/file_descriptor.h"
#include "filesys/status_codes.h"
#include "filesys/zyn_format.h"

namespace kvw {
namespace {

using Bytes = std::vector<unsigned char>;

// A fresh directory per test, removed afterwards.
class ZynFileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so after a successful call pattern names the created
    // directory; the ASSERT ends SetUp if creation fails.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvwft_zyn_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload never throws, so a failed cleanup cannot fail the test during
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Creates or truncates the file with mode 0600. EXPECT is used because ASSERT cannot appear in
    // a function returning a value, so a failed or short write is reported but the path is still
    // returned.
    std::string WriteFile(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        EXPECT_TRUE(fd.IsOpen());
        EXPECT_EQ(::write(fd.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        return path;
    }

    // The result of open, -1 on failure, is wrapped as it is; callers check IsOpen where it
    // matters.
    static FileDescriptor OpenRead(const std::string& path) { return FileDescriptor(::open(path.c_str(), O_RDONLY)); }
    // Opened read-write so the same descriptor can be written, seeked back and decoded, as
    // CubeRoundTrip does.
    FileDescriptor Create(const std::string& name) const {
        return FileDescriptor(::open(PathOf(name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    }

    // Reads until read returns 0 or an error, so a file that cannot be read gives an empty vector
    // rather than a failure.
    static Bytes ReadAll(const std::string& path) {
        FileDescriptor fd = OpenRead(path);
        Bytes bytes;
        unsigned char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd.Get(), buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }

    std::filesystem::path dir_;
};

// Words as the file stores them: most significant byte first.
Bytes WordBytes(const std::vector<std::uint32_t>& words) {
    // Example: 0x04000009 becomes the bytes 04 00 00 09.
    Bytes bytes;
    for (const std::uint32_t w : words) {
        bytes.push_back(static_cast<unsigned char>(w >> 24));
        bytes.push_back(static_cast<unsigned char>(w >> 16));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
        bytes.push_back(static_cast<unsigned char>(w));
    }
    return bytes;
}

// Trailing bytes short of a whole word are dropped; testing i + 3 < size avoids the unsigned wrap
// of size - 3 on small inputs.
std::vector<std::uint32_t> BytesToWords(const Bytes& bytes) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        words.push_back((std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                        (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]});
    }
    return words;
}

// Values are taken in host byte order, as the decoders write them; an odd last byte is dropped,
// and the memcpy is skipped for an empty result.
std::vector<std::int16_t> BytesToValues(const Bytes& bytes) {
    std::vector<std::int16_t> values(bytes.size() / 2);
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

// Records what a coder showed, and presses Abort at the given event pump.
class RecordingProgress : public ZynProgress {
public:
    void Start() override { log.push_back("start"); }
    void ClearDoneChannels() override { log.push_back("clear channels"); }
    void ShowDoneValues(std::int64_t value) override { log.push_back("lines " + std::to_string(value)); }
    void ShowEstimate(std::int64_t done, std::int64_t total, int bar) override {
        log.push_back("estimate " + std::to_string(done) + "/" + std::to_string(total) + " bar " +
                      std::to_string(bar));
    }
    void ShowFinal() override { log.push_back("final"); }
    void Repaint() override { log.push_back("repaint"); }
    bool ProcessEventsAndCheckStop() override {
        ++pumps;
        log.push_back("events");
        // With stopAtPump 0 the run never stops; otherwise that pump and every later one ask to
        // stop.
        return stopAtPump != 0 && pumps >= stopAtPump;
    }
    // The encoder asks how many words to emit between progress reports; tests set 1, 2, 3 or 1000.
    std::int64_t WordsPerReport() const override { return wordsPerReport; }

    std::vector<std::string> log;
    int pumps = 0;
    int stopAtPump = 0;  // 0: never
    std::int64_t wordsPerReport = 1;
};

// Counts only; for runs whose log would be huge.
class CountingProgress : public ZynProgress {
public:
    void Start() override {}
    void ClearDoneChannels() override {}
    // Only the last count shown is kept, so a huge run can be checked against its total.
    void ShowDoneValues(std::int64_t value) override { lastShown = value; }
    void ShowEstimate(std::int64_t, std::int64_t, int) override {}
    void ShowFinal() override { finals++; }
    void Repaint() override {}
    bool ProcessEventsAndCheckStop() override {
        ++pumps;
        return false;
    }
    std::int64_t WordsPerReport() const override { return wordsPerReport; }
    std::int64_t lastShown = -1;
    std::int64_t pumps = 0;
    int finals = 0;
    std::int64_t wordsPerReport = 1;
};

// Resizes the text to size, by default the whole header, padding with fill; longer text is cut.
std::string Padded(std::string text, std::size_t size = kZynHeaderBytes, char fill = ' ') {
    text.resize(size, fill);
    return text;
}

// ---------------------------------------------------------------------------
// Header scanning

const std::string kOldHeaderFields = " 128  64 6562.78   1 6560.5000";  // 30 columns

// kind is 0 when the header does not scan. The dimensions are checked only when kind is nonzero,
// and usable means scanned with usable dimensions.
struct ParseCase {
    const char* name;
    std::string header;
    ZynLead lead;
    int kind;
    int lx, ly, lz;
    bool usable;
};

TEST(ZynHeaderTest, ParsesBothVariantsAndRefusesTheRest) {
    const ParseCase cases[] = {
        {"new", Padded("new  256  256   32"), ZynLead::kNew, 12, 256, 256, 32, true},
        {"new, fields glued", Padded("new12345678901234"), ZynLead::kNew, 12, 12345, 67890, 1234, true},
        {"new, short fields", Padded("new 25 256 32"), ZynLead::kNew, 12, 25, 256, 32, true},
        {"new, negative", Padded("new  -64  256   32"), ZynLead::kNew, 12, -64, 256, 32, false},
        {"new, zero", Padded("new    0  256   32"), ZynLead::kNew, 12, 0, 256, 32, false},
        {"new, two fields", Padded("new  256  256"), ZynLead::kNew, 0, 0, 0, 0, false},
        {"new, letters", Padded("newer  256  256   32"), ZynLead::kNew, 0, 0, 0, 0, false},
        {"new only", "new", ZynLead::kNew, 0, 0, 0, 0, false},
        {"old", Padded(kOldHeaderFields + "NGC 1234"), ZynLead::kOld, 11, 128, 128, 64, true},
        {"old, negative", Padded(" -12  64 6562.78   1 6560.5000"), ZynLead::kOld, 11, -12, -12, 64, false},
        {"old, four fields", Padded(" 128  64 6562.78   1"), ZynLead::kOld, 0, 0, 0, 0, false},
        {"old, garbage", Padded(" KORVA cube"), ZynLead::kOld, 0, 0, 0, 0, false},
        {"old, blank", Padded(""), ZynLead::kOld, 0, 0, 0, 0, false},
        {"capital New", Padded("New  256  256   32"), ZynLead::kOther, 0, 0, 0, 0, false},
        {"native data", Padded("\x01\x02\x03\x04", 256, '\0'), ZynLead::kOther, 0, 0, 0, 0, false},
        {"empty", "", ZynLead::kOther, 0, 0, 0, 0, false},
        // A zero byte ends the text as it ends a C string.
        {"zero inside new", Padded(std::string("new  256\0  256   32", 18)), ZynLead::kNew, 0, 0, 0, 0, false},
    };
    // Parsed() must agree with kind: a nonzero kind means the header scanned.
    for (const auto& c : cases) {
        const ZynHeader h = ParseZynHeader(c.header);
        EXPECT_EQ(h.lead, c.lead) << c.name;
        EXPECT_EQ(h.kind, c.kind) << c.name;
        EXPECT_EQ(h.Parsed(), c.kind != 0) << c.name;
        if (c.kind != 0) {
            EXPECT_EQ(h.lx, c.lx) << c.name;
            EXPECT_EQ(h.ly, c.ly) << c.name;
            EXPECT_EQ(h.lz, c.lz) << c.name;
        }
        EXPECT_EQ(h.Parsed() && h.HasUsableDimensions(), c.usable) << c.name;
    }
    // The old variant's fifth field, 6560.5000, becomes xl1.
    EXPECT_FLOAT_EQ(ParseZynHeader(Padded(kOldHeaderFields)).xl1, 6560.5f);
    // ValueCount multiplies in 64 bits: 99999 * 99999 * 99999 = 999970000299999, far beyond 32
    // bits.
    EXPECT_EQ(ParseZynHeader(Padded("new999999999999999")).ValueCount(), 999970000299999LL);
}

// The scanner must accept exactly what the C library's sscanf accepts on the
// same (terminated) text, with the same values.
TEST(ZynHeaderTest, ScansAsTheCLibraryDoes) {
    // Cases at sscanf's edges: field widths that cut numbers, signs, hexadecimal floats,
    // infinities and NaN, mixed whitespace, and fields that end right at the header size.
    const std::string cases[] = {
        kOldHeaderFields,
        "  64  64    1e5   1     1e",
        " 1234567890123456789012345678901234567890",
        " -12 +34 -.5e-3  -7 0x1p3",
        " 12 34 inf 1 nan",
        " 12 34 infinity 1 -infinity",
        " 12 34 INFINIT 1 2",
        " 12 34 0x 1 2",
        " 12 34 0xg 1 2",
        " 12 34 0x. 1 2",
        " 12 34 0x1p+ 1 0X1.8P1",
        " 12 34 . 1 2",
        " 12 34 +.e 1 2",
        " 12 34 1.2.3 1 2",
        " 12 34 1e+5e 1 2",
        " 12 34 00000000012 1 2",
        " 12 34 1e99 1 -1e-99",
        " 12 34 nan(12) 1 2",
        " 12\t34\n5\r6\v7",
        " 12 34 5 6",
        " + 34 5 6 7",
        " 1- 34 5 6 7",
        " 12 34 5 6 -",
        "      -0   +0  -0.0   -0   -0.0",
        " 12 34 5 6 " + std::string(230, ' ') + "7",
        "new  256  256   32",
        "new12345678901234",
        "new 25 256 32",
        "new\t1\v2\f3",
        "new+-1 2 3",
        "new 1 2 +",
        "new-9999-9999-9999",
        "newnew 1 2 3",
    };
    for (const std::string& text : cases) {
        // Only the first kZynHeaderBytes bytes count, as for a header read from a file.
        const std::string header = text.substr(0, kZynHeaderBytes);
        const ZynHeader h = ParseZynHeader(header);
        const std::string terminated = header;  // std::string keeps a zero byte after its data
        // rfind with position 0 is a starts-with test, choosing the new-variant format.
        if (header.rfind("new", 0) == 0) {
            char word[4] = {};
            int lx = 0, ly = 0, lz = 0;
            // Up to 3 non-blank characters, then three integers of at most 5 characters each; the
            // header is kind 12 only when all four convert.
            const int fields = std::sscanf(terminated.c_str(), "%3s%5d%5d%5d", word, &lx, &ly, &lz);
            ASSERT_EQ(h.kind, fields == 4 ? 12 : 0) << text;
            if (fields == 4) {
                EXPECT_EQ(h.lx, lx) << text;
                EXPECT_EQ(h.ly, ly) << text;
                EXPECT_EQ(h.lz, lz) << text;
            }
        } else {
            int lx = 0, lz = 0, i4 = 0;
            float f3 = 0.0f, xl1 = 0.0f;
            // The old variant's widths are 4, 4, 8, 4 and 10 columns; ly is not read and must
            // equal lx.
            const int fields = std::sscanf(terminated.c_str(), "%4d%4d%8f%4d%10f", &lx, &lz, &f3, &i4, &xl1);
            ASSERT_EQ(h.kind, fields == 5 ? 11 : 0) << text;
            if (fields == 5) {
                EXPECT_EQ(h.lx, lx) << text;
                EXPECT_EQ(h.ly, lx) << text;
                EXPECT_EQ(h.lz, lz) << text;
                if (std::isnan(xl1)) {
                    EXPECT_TRUE(std::isnan(h.xl1)) << text;
                } else {
                    // memcmp compares the bits, so -0.0 against +0.0, or any rounding difference,
                    // fails.
                    EXPECT_EQ(std::memcmp(&h.xl1, &xl1, sizeof xl1), 0) << text << " " << h.xl1 << " " << xl1;
                }
            }
        }
    }
}

TEST(ZynHeaderTest, ScanningStopsAtByte256) {
    // Field 5 starts at byte 255: only its first digit belongs to the header.
    std::string header = " 12 34 5 6" + std::string(245, ' ') + "78";
    // 10 + 245 + 2 = 257 bytes, one more than the header.
    ASSERT_EQ(header.size(), 257u);
    const ZynHeader h = ParseZynHeader(header);
    ASSERT_EQ(h.kind, 11);
    // The field keeps only the "7" inside the 256 bytes; the "8" past them is ignored.
    EXPECT_EQ(h.xl1, 7.0f);
    // Here 10 + 246 spaces fill all 256 bytes, so the fifth field never starts and the header does
    // not scan.
    EXPECT_EQ(ParseZynHeader(" 12 34 5 6" + std::string(246, ' ') + "7").kind, 0);
}

struct CommentCase {
    const char* name;
    std::string header;
    std::string comment;
};

TEST(ZynHeaderTest, OldCommentRule) {
    // The rules: trailing blanks go but never below column 30, zero bytes after the fields become
    // spaces, trailing zero padding is trimmed, and a zero byte among the fields ends the text.
    // The limit is 157 characters, the 30 field columns plus 127.
    const CommentCase cases[] = {
        {"trailing spaces go", Padded(kOldHeaderFields + "NGC 1234 H-alpha  "), kOldHeaderFields + "NGC 1234 H-alpha"},
        {"never below column 30", Padded(" 128  64 6562.78   1 6560.5   "), " 128  64 6562.78   1 6560.5   "},
        {"zero bytes become spaces", Padded(kOldHeaderFields + std::string("M\0\0 31\0", 7)),
         kOldHeaderFields + "M   31"},
        {"zero padding trimmed", Padded(kOldHeaderFields + "M31", 256, '\0'), kOldHeaderFields + "M31"},
        {"157 characters at most", kOldHeaderFields + std::string(200, 'x'), kOldHeaderFields + std::string(127, 'x')},
        {"zero byte among the fields ends it", Padded(std::string(" 128\0 64", 8) + " 6562.78   1 6560.5000 M31"),
         " 128"},
        {"short header", kOldHeaderFields + "M31 ", kOldHeaderFields + "M31"},
        {"unscanned header still has one", Padded(" KORVA  M31"), " KORVA  M31" + std::string(19, ' ')},
        {"new has none", Padded("new  256  256   32 comment"), ""},
        {"other has none", Padded("xyz"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseZynHeader(c.header).comment, c.comment) << c.name;
}

// ---------------------------------------------------------------------------
// Slot reader

struct SlotCase {
    const char* name;
    int slotKind;
    std::string fileBytes;
    int status;
};

TEST_F(ZynFileTest, ReadZynHeaderStatuses) {
    // Kind 12 expects the new variant and kind 11 the old one. The other lead gives
    // kOpenWrongType, a header that does not scan or has a nonpositive dimension gives
    // kOpenNoZynHeader, and fewer than 256 bytes give kFileTypeNoLength.
    const SlotCase cases[] = {
        {"new in kind 12", 12, Padded("new  256  128   32"), kOk},
        {"old in kind 11", 11, Padded(kOldHeaderFields + "M31"), kOk},
        {"new in kind 11", 11, Padded("new  256  128   32"), kOpenWrongType},
        {"old in kind 12", 12, Padded(kOldHeaderFields), kOpenWrongType},
        {"unscanned new", 12, Padded("new  256"), kOpenNoZynHeader},
        {"unscanned old", 11, Padded(" M31"), kOpenNoZynHeader},
        {"neither in kind 12", 12, Padded("SIMPLE  ="), kOpenNoZynHeader},
        {"neither in kind 11", 11, Padded("SIMPLE  ="), kOpenNoZynHeader},
        {"zero dimension", 12, Padded("new  256    0   32"), kOpenNoZynHeader},
        {"negative dimension", 11, Padded(" -12  64 6562.78   1 6560.5000"), kOpenNoZynHeader},
        {"short file", 12, "new  256  128   32", kFileTypeNoLength},
        {"empty file", 11, "", kFileTypeNoLength},
    };
    for (const auto& c : cases) {
        DataFileTable table;
        InitTable(table);
        FileSlot& slot = table.Slot(3);
        slot.kind = c.slotKind;
        slot.comment = "assigned";
        const std::string path = WriteFile("cube.", Bytes(c.fileBytes.begin(), c.fileBytes.end()));
        slot.file = OpenRead(path);
        ::lseek(slot.file.Get(), 77, SEEK_SET);  // the reader starts from byte 0 whatever the position

        EXPECT_EQ(ReadZynHeader(table, 3), c.status) << c.name;
        // On failure the slot keeps its state: no dimensions and the comment set before the call.
        if (c.status != kOk) {
            EXPECT_EQ(slot.nbdim, 0) << c.name;
            EXPECT_EQ(slot.comment, "assigned") << c.name;
        }
    }
}

TEST_F(ZynFileTest, ReadZynHeaderSetsTheSlot) {
    DataFileTable table;
    InitTable(table);
    FileSlot& slot = table.Slot(0);
    slot.kind = 12;
    slot.comment = "assigned";
    const float resetXl1 = slot.xl1;
    const std::string header = Padded("new  256  128   32 whatever follows");
    slot.file = OpenRead(WriteFile("new.", Bytes(header.begin(), header.end())));
    ASSERT_EQ(ReadZynHeader(table, 0), kOk);
    EXPECT_EQ(slot.nbdim, 3);
    EXPECT_EQ(slot.byChannels, 1);
    EXPECT_EQ(slot.lx, 256);
    EXPECT_EQ(slot.ly, 128);
    EXPECT_EQ(slot.lz, 32);
    // A new header gives no comment and leaves xl1 at the value set by InitTable.
    EXPECT_EQ(slot.comment, "");
    EXPECT_EQ(slot.xl1, resetXl1);
    EXPECT_EQ(slot.kind, 12);
    // The reader leaves the file just past the 256-byte header, where the decoder starts.
    EXPECT_EQ(::lseek(slot.file.Get(), 0, SEEK_CUR), 256);

    FileSlot& old = table.Slot(1);
    old.kind = 11;
    old.file = OpenRead(WriteFile("old.", [] {
        const std::string h = Padded(kOldHeaderFields + "NGC 1234  ");
        return Bytes(h.begin(), h.end());
    }()));
    ASSERT_EQ(ReadZynHeader(table, 1), kOk);
    EXPECT_EQ(old.nbdim, 3);
    EXPECT_EQ(old.byChannels, 1);
    EXPECT_EQ(old.lx, 128);
    EXPECT_EQ(old.ly, 128);
    EXPECT_EQ(old.lz, 64);
    EXPECT_FLOAT_EQ(old.xl1, 6560.5f);
    // The old comment keeps the 30 field columns and drops the two trailing spaces.
    EXPECT_EQ(old.comment, kOldHeaderFields + "NGC 1234");
}

TEST(ZynSlotTest, ReadZynHeaderWithoutAFile) {
    DataFileTable table;
    InitTable(table);
    table.Slot(9).kind = 12;
    // Slot 9 has a kind but no file, which reads as a header too short; slots 10 and -1 are
    // refused as out of range.
    EXPECT_EQ(ReadZynHeader(table, 9), kFileTypeNoLength);
    EXPECT_EQ(ReadZynHeader(table, 10), kReadParamsBadSlot);
    EXPECT_EQ(ReadZynHeader(table, -1), kReadParamsBadSlot);
}

// ---------------------------------------------------------------------------
// Header writer

TEST(ZynHeaderTest, NewHeaderLayout) {
    const auto header = MakeZynNewHeader(256, 128, 32, "Orion bar");
    ASSERT_TRUE(header.has_value());
    const std::string text(header->begin(), header->end());
    // "new" is followed by three right-aligned fields five characters wide.
    EXPECT_EQ(text.substr(0, 18), "new  256  128   32");
    // The comment, then spaces to byte 255: no zero byte after the text.
    EXPECT_EQ(text.substr(18), "Orion bar" + std::string(229, ' '));

    const ZynHeader back = ParseZynHeader(text);
    EXPECT_EQ(back.kind, 12);
    EXPECT_EQ(back.lx, 256);
    EXPECT_EQ(back.ly, 128);
    EXPECT_EQ(back.lz, 32);

    const auto longComment = MakeZynNewHeader(1, 2, 3, std::string(300, 'c'));
    ASSERT_TRUE(longComment.has_value());
    const std::string longText(longComment->begin(), longComment->end());
    // The header has room for 238 characters of it.
    EXPECT_EQ(longText.substr(18), std::string(238, 'c'));
}

TEST(ZynHeaderTest, NewHeaderRefusesDimensionsItCannotCarry) {
    struct Case {
        int lx, ly, lz;
        bool written;
    };
    // Each dimension must lie between 1 and 99999. A five-digit ly or lz is written only when the
    // field before it has no leading blank, as in 12345 23628 or 10000 10000 10000; otherwise the
    // scanner would join the two fields.
    const Case cases[] = {
        {1, 1, 1, true},         {99999, 99999, 99999, true}, {100000, 1, 1, false},
        {1, 0, 1, false},        {1, 1, -5, false},           {-99999, 1, 1, false},
        // "new  25623628    1" would read back as 25623, 628, 1.
        {256, 23628, 1, false},  {12345, 23628, 1, true},     {9999, 9999, 10000, false},
        {10000, 10000, 10000, true}, {10000, 9999, 512, true},
    };
    for (const auto& c : cases) {
        const auto header = MakeZynNewHeader(c.lx, c.ly, c.lz, "");
        EXPECT_EQ(header.has_value(), c.written) << c.lx << " " << c.ly << " " << c.lz;
        if (header) {
            // A written header must scan back to the same three dimensions.
            const ZynHeader back = ParseZynHeader(std::string_view(header->data(), header->size()));
            EXPECT_EQ(back.lx, c.lx);
            EXPECT_EQ(back.ly, c.ly);
            EXPECT_EQ(back.lz, c.lz);
        }
    }
}

// ---------------------------------------------------------------------------
// Decoders

enum class Variant { kNew, kOld };

struct DecodeResult {
    int status;
    std::vector<std::int16_t> values;
};

class ZynDecodeTest : public ZynFileTest {
protected:
    // Writes the input bytes to "in.", decodes them into "out.tmp" with the chosen variant, and
    // returns the status together with the decoded values.
    DecodeResult Decode(Variant variant, const Bytes& data, std::int64_t count, ZynProgress& progress) {
        const std::string in = WriteFile("in.", data);
        FileDescriptor inFd = OpenRead(in);
        FileDescriptor outFd = Create("out.tmp");
        const int status = variant == Variant::kNew ? DecodeZynNew(inFd.Get(), outFd.Get(), count, progress)
                                                    : DecodeZynOld(inFd.Get(), outFd.Get(), count, progress);
        return {status, BytesToValues(ReadAll(PathOf("out.tmp")))};
    }
    DecodeResult Decode(Variant variant, const std::vector<std::uint32_t>& words, std::int64_t count) {
        SilentZynProgress silent;
        return Decode(variant, WordBytes(words), count, silent);
    }
};

struct ClassCase {
    const char* name;
    Variant variant;
    std::vector<std::uint32_t> words;
    std::vector<std::int16_t> values;
};

// Example: Repeat({1}, -1, 12) gives 1 followed by twelve -1.
std::vector<std::int16_t> Repeat(std::vector<std::int16_t> head, std::int16_t value, std::size_t times) {
    head.insert(head.end(), times, value);
    return head;
}

TEST_F(ZynDecodeTest, EachClassFromAHandBuiltWord) {
    const ClassCase cases[] = {
        // Differences +1, -2, then eleven zeros (2-bit fields 01, 10).
        {"A", Variant::kNew, {0x04000009u}, Repeat({1}, -1, 12)},
        // +3, -4, -1 in 3-bit fields 011, 100, 111.
        {"B", Variant::kNew, {0x080001E3u}, Repeat({3, -1}, -2, 7)},
        {"C", Variant::kNew, {0x10000087u}, Repeat({7}, -1, 6)},    // +7, -8
        {"D", Variant::kNew, {0x4000020Fu}, Repeat({15}, -1, 5)},   // +15, -16
        {"E", Variant::kNew, {0x8000081Fu}, Repeat({31}, -1, 4)},   // +31, -32
        {"F", Variant::kNew, {0x2000203Fu}, Repeat({63}, -1, 3)},   // +63, -64
        {"G", Variant::kNew, {0xC01801FFu}, {511, -1, 0}},          // +511, -512, +1
        {"H", Variant::kNew, {0x38001FFFu}, {8191, -1}},            // +8191, -8192
        // +70000 wraps to 4464; the field 0x1FFFFFF is -1.
        {"I", Variant::kNew, {0x02011170u, 0x03FFFFFFu}, {4464, 4463}},
        // The I field 2^24 counts as positive: +16777216 is 0 in 16 bits.
        {"I at 2^24", Variant::kNew, {0x02000005u, 0x03000000u}, {5, 5}},
        {"run", Variant::kNew, {0x02000007u, 0x00000003u}, {7, 7, 7, 7}},
        {"empty run", Variant::kNew, {0x00000000u, 0x02000002u}, {2}},
        {"same word, old: J", Variant::kOld, {0x00000005u}, {5}},
        {"J negative", Variant::kOld, {0x00000005u, 0x03FFFFFEu}, {5, 3}},
        {"J wide", Variant::kOld, {0x00010003u}, {3}},  // +65539
        {"old G", Variant::kOld, {0xC01801FFu}, {511, -1, 0}},
        {"old A", Variant::kOld, {0x04000009u}, Repeat({1}, -1, 12)},
        // Values continue across words and wrap at 16 bits.
        {"wrap", Variant::kNew, {0x02007FFFu, 0x40000001u}, {32767, -32768, -32768, -32768, -32768, -32768, -32768}},
    };
    // Values are running sums of the differences starting from 0, so +1, -2 and eleven zeros give
    // 1 followed by twelve -1. The count is the expected length, so nothing past it is written.
    for (const auto& c : cases) {
        const DecodeResult r = Decode(c.variant, c.words, static_cast<std::int64_t>(c.values.size()));
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.values, c.values) << c.name;
    }
}

TEST_F(ZynDecodeTest, EarlyEndFillsZeros) {
    const ClassCase cases[] = {
        // G word +10, 0, 0 then two stray bytes: the rest are zeros, not 10.
        {"new", Variant::kNew, {0xC000000Au}, {10, 10, 10, 0, 0, 0, 0}},
        {"old", Variant::kOld, {0xC000000Au}, {10, 10, 10, 0, 0, 0, 0}},
        {"nothing", Variant::kOld, {}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Bytes data = WordBytes(c.words);
        // Two stray bytes, fewer than a word, after the last whole word.
        data.push_back(0x40);
        data.push_back(0x01);
        SilentZynProgress silent;
        const DecodeResult r = Decode(c.variant, data, static_cast<std::int64_t>(c.values.size()), silent);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.values, c.values) << c.name;
    }
}

TEST_F(ZynDecodeTest, NewFileWithOnlyItsHeaderGivesZeros) {
    // A header-only file for 7 * 5 * 3 = 105 values, all of which must decode to zero.
    const auto header = MakeZynNewHeader(7, 5, 3, "empty");
    ASSERT_TRUE(header.has_value());
    const std::string in = WriteFile("header.", Bytes(header->begin(), header->end()));
    FileDescriptor inFd = OpenRead(in);
    // The decoder reads from the current position, so the header is skipped first.
    ASSERT_EQ(::lseek(inFd.Get(), kZynHeaderBytes, SEEK_SET), kZynHeaderBytes);
    FileDescriptor outFd = Create("out.tmp");
    SilentZynProgress silent;
    ASSERT_EQ(DecodeZynNew(inFd.Get(), outFd.Get(), 105, silent), 0);
    EXPECT_EQ(BytesToValues(ReadAll(PathOf("out.tmp"))), std::vector<std::int16_t>(105, 0));
}

TEST_F(ZynDecodeTest, WritesExactlyCountValues) {
    // A run of 2^25-1 values and a G word, decoded for 10 values only.
    const DecodeResult r = Decode(Variant::kNew, {0x02000004u, 0x01FFFFFFu, 0xC0000001u}, 10);
    EXPECT_EQ(r.status, 0);
    // Only 10 of the run's values are written, and the G word after it is never reached.
    EXPECT_EQ(r.values, std::vector<std::int16_t>(10, 4));
    const DecodeResult g = Decode(Variant::kOld, {0xC0000001u}, 2);
    EXPECT_EQ(g.values, (std::vector<std::int16_t>{1, 1}));
    // A count of zero or below writes nothing.
    EXPECT_TRUE(Decode(Variant::kNew, {0xC0000001u}, 0).values.empty());
    EXPECT_TRUE(Decode(Variant::kNew, {0xC0000001u}, -5).values.empty());
}

TEST_F(ZynDecodeTest, ProgressBeforeEachBlockAndAtTheEnd) {
    // 5000 G words are 15000 values over two blocks of input (4096 words each).
    std::vector<std::uint32_t> words(5000, 0xC0000000u);
    RecordingProgress progress;
    const DecodeResult r = Decode(Variant::kNew, WordBytes(words), 15000, progress);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.values.size(), 15000u);
    // "lines" reports the next value's 1-based index: 1 before the first block and 12289 after
    // 4096 words of 3 values each. The final count, 15000, follows "final".
    const std::vector<std::string> expected = {
        "start",  "lines 1",     "events",  "lines 12289", "estimate 12288/15000 bar 2",
        "events", "final",       "lines 15000", "repaint"};
    EXPECT_EQ(progress.log, expected);
}

TEST_F(ZynDecodeTest, ZeroFillCanBeStopped) {
    // The fill after the end of the file goes 8192 values at a time, each with
    // its own progress step, so a stop lands within one of them.
    RecordingProgress progress;
    progress.stopAtPump = 3;
    // An empty input leaves only the zero fill. Pump 3 asks to stop before its block, so the two
    // blocks written before it give 2 * 8192 = 16384 values.
    const DecodeResult r = Decode(Variant::kOld, Bytes{}, 1'000'000, progress);
    EXPECT_EQ(r.status, -1);
    const std::vector<std::string> expected = {
        "start", "lines 1", "events", "lines 8193", "estimate 8192/1000000 bar 2", "events",
        "lines 16385", "estimate 16384/1000000 bar 2", "events"};
    EXPECT_EQ(progress.log, expected);
    EXPECT_EQ(r.values.size(), 16384u);
}

TEST_F(ZynDecodeTest, StopBeforeTheFirstBlockWritesNothing) {
    for (const Variant variant : {Variant::kNew, Variant::kOld}) {
        RecordingProgress progress;
        progress.stopAtPump = 1;
        const DecodeResult r = Decode(variant, WordBytes({0xC0000001u}), 3, progress);
        EXPECT_EQ(r.status, -1);
        EXPECT_TRUE(r.values.empty());
        // Pump 1 comes before any block is written, so the output stays empty and the status is
        // -1.
        EXPECT_EQ(progress.log, (std::vector<std::string>{"start", "lines 1", "events"}));
    }
}

TEST_F(ZynDecodeTest, FailedWriteIsReported) {
    const std::string in = WriteFile("in.", WordBytes({0xC0000001u}));
    // On Linux every write to /dev/full fails, so each decoder must return kTempCannotWrite.
    FileDescriptor full(::open("/dev/full", O_WRONLY));
    ASSERT_TRUE(full.IsOpen());
    for (const Variant variant : {Variant::kNew, Variant::kOld}) {
        FileDescriptor inFd = OpenRead(in);
        SilentZynProgress silent;
        const int status = variant == Variant::kNew ? DecodeZynNew(inFd.Get(), full.Get(), 20000, silent)
                                                    : DecodeZynOld(inFd.Get(), full.Get(), 20000, silent);
        EXPECT_EQ(status, kTempCannotWrite);
    }
}

// On Linux ru_maxrss is the peak resident size in KiB.
long PeakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ZynDecodeTest, HugeClaimedCountKeepsMemoryFlat) {
    // A header-only file claiming three billion values (more than 32 bits
    // count) decodes to zeros in constant memory: 6 GB of values would show.
    const std::string in = WriteFile("in.", Bytes{});
    FileDescriptor null(::open("/dev/null", O_WRONLY));
    ASSERT_TRUE(null.IsOpen());
    constexpr std::int64_t kCount = 3'000'000'000LL;
    const long before = PeakResidentKiB();
    for (const Variant variant : {Variant::kNew, Variant::kOld}) {
        FileDescriptor inFd = OpenRead(in);
        CountingProgress progress;
        const int status = variant == Variant::kNew ? DecodeZynNew(inFd.Get(), null.Get(), kCount, progress)
                                                    : DecodeZynOld(inFd.Get(), null.Get(), kCount, progress);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(progress.lastShown, kCount);
        EXPECT_EQ(progress.finals, 1);
        // One pump for each 8192-value fill step: (3e9 + 8191) / 8192 = 366211.
        EXPECT_EQ(progress.pumps, (kCount + 8191) / 8192);
    }
    // The peak may grow by less than 4 MiB over both runs.
    EXPECT_LT(PeakResidentKiB() - before, 4096);
}

// ---------------------------------------------------------------------------
// Encoder

class ZynEncodeTest : public ZynFileTest {
protected:
    // The floats are written in native byte order, as the encoder reads them.
    std::string WriteFloats(const std::vector<float>& values) {
        Bytes bytes(values.size() * sizeof(float));
        if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
        return WriteFile("values.tmp", bytes);
    }

    // A negative count means all the values; a count larger than the file checks the short-input
    // error.
    int Encode(const std::vector<float>& values, std::vector<std::uint32_t>& words, ZynProgress& progress,
               std::int64_t count = -1) {
        FileDescriptor inFd = OpenRead(WriteFloats(values));
        FileDescriptor outFd = Create("out.");
        const int status = EncodeZyn(inFd.Get(), outFd.Get(),
                                     count < 0 ? static_cast<std::int64_t>(values.size()) : count, progress);
        words = BytesToWords(ReadAll(PathOf("out.")));
        return status;
    }
    std::vector<std::uint32_t> Encode(const std::vector<float>& values) {
        std::vector<std::uint32_t> words;
        SilentZynProgress silent;
        EXPECT_EQ(Encode(values, words, silent), 0);
        return words;
    }
};

// Builds head, then times copies of value, then tail: Floats({}, 0, 13, {100}) is 13 zeros then
// 100.
std::vector<float> Floats(std::initializer_list<float> head, float value = 0.0f, std::size_t times = 0,
                          std::initializer_list<float> tail = {}) {
    std::vector<float> v(head);
    v.insert(v.end(), times, value);
    v.insert(v.end(), tail);
    return v;
}

struct EncodeCase {
    const char* name;
    std::vector<float> values;
    std::vector<std::uint32_t> words;
};

TEST_F(ZynEncodeTest, WordChoice) {
    const EncodeCase cases[] = {
        // 5 lies outside the run, A and B ranges: one C word of 5, 0, 0, 0.
        {"5 5 5 5", {5, 5, 5, 5}, {0x10000005u}},
        {"13 zeros then 100", Floats({}, 0, 13, {100}), {0x0000000Du, 0xC0000064u}},
        // Shorter stretches of zeros are not runs.
        {"12 zeros then 100", Floats({}, 0, 12, {100}), {0x08000000u, 0xC0000000u, 0xC0000064u}},
        {"zeros to the end are a run", Floats({}, 0, 5), {0x00000005u}},
        {"run longer than 1000", Floats({7}, 7, 1500), {0x10000007u, 0x000003E8u, 0x000001EEu}},
        // -2 and 1 are A's extremes; 2 and -3 are not.
        {"A", Floats({1, -1, -1}, -1, 10), {0x04000009u}},
        {"B", {3, -1, -2}, {0x080001E3u}},
        {"I", {-30000, 30000}, {0x03FF8AD0u, 0x0200EA60u}},
        {"empty", {}, {}},
    };
    // Each case is encoded from a file of floats and compared word for word.
    for (const auto& c : cases) {
        const auto words = Encode(c.values);
        EXPECT_EQ(words, c.words) << c.name;
    }
}

TEST_F(ZynEncodeTest, FloatsTruncateAndWrapTo16Bits) {
    const std::vector<float> values = {2.9f,     -2.9f,   40000.0f, -40000.0f, 65536.0f, BlankValue,
                                       std::numeric_limits<float>::quiet_NaN(), 3e9f, -0.5f, 32767.9f};
    // Values are truncated toward zero and wrapped to 16 bits: 40000 - 65536 = -25536 and 65536
    // becomes 0. BlankValue, NaN, 3e9 and -0.5 all give 0, and 32767.9 gives 32767.
    const std::vector<std::int16_t> expected = {2, -2, -25536, 25536, 0, 0, 0, 0, 0, 32767};
    const auto words = Encode(values);
    FileDescriptor inFd = OpenRead(PathOf("out."));
    FileDescriptor outFd = Create("back.tmp");
    SilentZynProgress silent;
    // The encoder's words are decoded again as the new variant to see the stored values.
    ASSERT_EQ(DecodeZynNew(inFd.Get(), outFd.Get(), static_cast<std::int64_t>(values.size()), silent), 0);
    EXPECT_EQ(BytesToValues(ReadAll(PathOf("back.tmp"))), expected);
}

// A cube of 37 by 29 pixels by 5 channels whose values need every class, runs
// of every length and more than 1000 words.
std::vector<float> RoundTripCube() {
    // Each step gives 14 values that alternate last + step and last, so the differences alternate
    // +step and -step. From 0 with step 3 this is 3, 0, 3, 0 and so on.
    std::vector<float> v;
    const std::int64_t steps[] = {1, -2, 3, -4, 7, -8, 15, -16, 31, -32, 63, -64, 511, -512, 8191, -8192, 30000, -30000};
    for (int repeat = 0; repeat < 6; ++repeat) {
        for (const std::int64_t step : steps) {
            const float last = v.empty() ? 0.0f : v.back();
            for (int i = 0; i < 14; ++i) v.push_back(last + static_cast<float>(i % 2 == 0 ? step : 0));
        }
    }
    v.insert(v.end(), 1500, 123.0f);  // runs of 1000 and 500
    v.insert(v.end(), 14, -7.0f);
    v.insert(v.end(), 12, 8.0f);
    std::uint32_t seed = 12345;
    // The rest, up to 37 * 29 * 5 = 5365 values, comes from a linear congruential sequence. Its
    // top 16 bits, centred and scaled by 1.3, go past 16 bits at times and so wrap.
    while (v.size() < 37 * 29 * 5) {
        seed = seed * 1664525u + 1013904223u;
        v.push_back(static_cast<float>(static_cast<int>(seed >> 16) - 32768) * 1.3f);
    }
    return v;
}

TEST_F(ZynEncodeTest, CubeRoundTrip) {
    const std::vector<float> cube = RoundTripCube();
    ASSERT_EQ(cube.size(), 37u * 29u * 5u);
    const auto words = Encode(cube);
    ASSERT_GT(words.size(), 1000u);

    // Every class occurs, and a run of 1000.
    const std::uint32_t masks[] = {0xFC000000u, 0xF8000000u, 0xF0000000u, 0xC0000000u, 0xC0000000u,
                                   0xF0000000u, 0xC0000000u, 0xF0000000u, 0xFE000000u, 0xFE000000u};
    const std::uint32_t tags[] = {0x04000000u, 0x08000000u, 0x10000000u, 0x40000000u, 0x80000000u,
                                  0x20000000u, 0xC0000000u, 0x30000000u, 0x02000000u, 0x00000000u};
    // Each tag is tested under the mask at the same index, so the two arrays must stay aligned.
    for (std::size_t k = 0; k < std::size(tags); ++k) {
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](std::uint32_t w) { return (w & masks[k]) == tags[k]; }))
            << "class " << k;
    }
    // A run word holds its length, so a run of 1000 is the word 1000.
    EXPECT_NE(std::find(words.begin(), words.end(), 1000u), words.end());

    // The engine's order: header, then the words; the decoder starts at 256.
    const auto header = MakeZynNewHeader(37, 29, 5, "round trip");
    ASSERT_TRUE(header.has_value());
    FileDescriptor zyn = Create("cube.");
    // The header must be written whole, so the words start at byte 256.
    ASSERT_EQ(::write(zyn.Get(), header->data(), header->size()), kZynHeaderBytes);
    FileDescriptor values = OpenRead(PathOf("values.tmp"));
    SilentZynProgress silent;
    ASSERT_EQ(EncodeZyn(values.Get(), zyn.Get(), static_cast<std::int64_t>(cube.size()), silent), 0);

    // The same read-write descriptor is moved back to the first word for decoding.
    ASSERT_EQ(::lseek(zyn.Get(), kZynHeaderBytes, SEEK_SET), kZynHeaderBytes);
    FileDescriptor back = Create("back.tmp");
    ASSERT_EQ(DecodeZynNew(zyn.Get(), back.Get(), static_cast<std::int64_t>(cube.size()), silent), 0);
    const std::vector<std::int16_t> decoded = BytesToValues(ReadAll(PathOf("back.tmp")));
    ASSERT_EQ(decoded.size(), cube.size());
    for (std::size_t i = 0; i < cube.size(); ++i) {
        // The expected value truncates the float to 32 bits and then wraps it to 16, the rule
        // checked in FloatsTruncateAndWrapTo16Bits.
        const auto expected = static_cast<std::int16_t>(static_cast<std::int32_t>(cube[i]));
        ASSERT_EQ(decoded[i], expected) << "value " << i;
    }
}

// The encoder's rules as they read, one difference at a time: a pending list,
// a class widened one step at a time for a candidate out of its range, and
// after each word the narrowest class from the run class up that holds what
// is left pending.
std::vector<std::uint32_t> WordsByTheRules(std::span<const std::int16_t> values) {
    // holds is the most differences one word takes, shift is one field's width, tag marks the
    // class, [lower, upper) is the range a difference must lie in, and mask cuts a difference to
    // its field. Entry 0 is the run class: only zeros, up to 1000 of them, with the word being the
    // count.
    struct Class {
        std::size_t holds;
        int shift;
        std::uint32_t tag;
        std::int32_t upper, lower;
        std::uint32_t mask;
    };
    static const Class kClasses[] = {
        {1000, 0, 0x00000000u, 1, 0, 0x1FFFFFFu},          {13, 2, 0x04000000u, 2, -2, 3u},
        {9, 3, 0x08000000u, 4, -4, 7u},                     {7, 4, 0x10000000u, 8, -8, 15u},
        {6, 5, 0x40000000u, 16, -16, 31u},                  {5, 6, 0x80000000u, 32, -32, 63u},
        {4, 7, 0x20000000u, 64, -64, 127u},                 {3, 10, 0xC0000000u, 512, -512, 1023u},
        {2, 14, 0x30000000u, 8192, -8192, 16383u},          {1, 25, 0x02000000u, 0x1000000, -0x1000000, 0x1FFFFFFu},
    };
    // The range is half-open: the upper bound itself does not fit.
    const auto fits = [](int c, std::int32_t d) { return d >= kClasses[c].lower && d < kClasses[c].upper; };
    std::vector<std::uint32_t> words;
    std::vector<std::int32_t> pending;
    std::size_t next = 0;
    std::int32_t previous = 0;
    int c = 0;
    while (next < values.size() || !pending.empty()) {
        // Differences are taken while the current class has room. One out of range widens the
        // class by one, unless 13 or more are already pending, which only the run class allows;
        // then the run ends there. For 12 zeros then 100, widening stops at the class holding 9,
        // which is too small for the 12 pending.
        while (pending.size() < kClasses[c].holds && next < values.size()) {
            const std::int32_t candidate = values[next] - previous;
            if (fits(c, candidate)) {
                pending.push_back(candidate);
                previous = values[next++];
            } else if (pending.size() >= 13) {
                break;
            } else {
                ++c;
            }
        }
        // A run word is its own count; other classes take at most holds fields, so in the 12-zeros
        // example 9 zeros go out and 3 stay pending.
        const std::size_t used = c == 0 ? pending.size() : std::min(pending.size(), kClasses[c].holds);
        std::uint32_t word = c == 0 ? static_cast<std::uint32_t>(used) : kClasses[c].tag;
        for (std::size_t j = 0; c != 0 && j < used; ++j) {
            const std::uint32_t field = static_cast<std::uint32_t>(pending[j]) & kClasses[c].mask;
            // Field j goes at bit j * shift, the earliest difference in the lowest bits.
            word |= field << (static_cast<int>(j) * kClasses[c].shift);
        }
        words.push_back(word);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        // Restarting from the run class finds the narrowest class holding all that is pending. The
        // 3 leftover zeros then widen at 100 up to the class holding 3, whose word is followed by
        // one of that class holding 100.
        c = 0;
        while (!std::all_of(pending.begin(), pending.end(), [&](std::int32_t d) { return fits(c, d); })) ++c;
    }
    return words;
}

// Values whose differences come in stretches of one class or another, at the
// ends of its range as often as inside, with stretches of zeros around the
// lengths where runs begin and end (12, 13, 14, 999 to 1001).
std::vector<std::int16_t> StretchesOfEveryClass(std::size_t count, std::uint32_t seed) {
    static const std::int32_t kUpper[] = {1, 2, 4, 8, 16, 32, 64, 512, 8192, 65536};
    static const std::size_t kZeroStretches[] = {1, 2, 5, 11, 12, 13, 14, 26, 999, 1000, 1001, 2001};
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::vector<std::int16_t> values;
    std::int32_t value = 0;
    while (values.size() < count) {
        // A choice of 1 to 9 draws differences in that class's range; 0 gives zeros for 1 to 15
        // values, and 10 gives zeros for one of the listed lengths.
        std::size_t length = 1 + pick(15);
        const std::size_t c = pick(11);
        if (c == 10) length = kZeroStretches[pick(std::size(kZeroStretches))];
        for (std::size_t i = 0; i < length && values.size() < count; ++i) {
            std::int32_t d = 0;
            if (c > 0 && c < 10) {
                const std::int32_t upper = kUpper[c];
                // Both extremes of the range, upper - 1 and -upper, and the two values around its
                // middle.
                const std::int32_t ends[] = {upper - 1, -upper, upper / 2, -(upper / 2) - 1};
                // Otherwise a difference drawn uniformly from [-upper, upper).
                const auto inside = static_cast<std::int32_t>(pick(static_cast<std::size_t>(2 * upper))) - upper;
                d = pick(2) == 0 ? ends[pick(4)] : inside;
            }
            // Keep to 16 bits by turning back at the ends.
            if (value + d > 32767 || value + d < -32768) d = -d;
            if (value + d > 32767 || value + d < -32768) d = 0;
            value += d;
            values.push_back(static_cast<std::int16_t>(value));
        }
    }
    return values;
}

TEST_F(ZynEncodeTest, WordsAreThoseOfTheRulesTakenOneDifferenceAtATime) {
    struct Case {
        std::size_t count;
        std::uint32_t seed;
    };
    std::vector<Case> cases;
    // Every length up to 48 (the data ends inside a word's look-ahead), then
    // lengths across the encoder's blocks of 65536 values.
    for (std::size_t n = 0; n <= 48; ++n) cases.push_back({n, static_cast<std::uint32_t>(n)});
    // Lengths either side of the encoder's 65536-value blocks, and one of several blocks.
    for (const std::size_t n : {65535u, 65536u, 65537u, 66536u, 300000u}) {
        cases.push_back({n, 1000u + static_cast<std::uint32_t>(n)});
    }
    for (const Case& c : cases) {
        const std::vector<std::int16_t> values = StretchesOfEveryClass(c.count, c.seed);
        const std::vector<std::uint32_t> expected = WordsByTheRules(values);
        SilentZynProgress silent;
        FileDescriptor memoryOut = Create("memory.");
        // The span overload encodes 16-bit values held in memory, with no input file.
        ASSERT_EQ(EncodeZyn(std::span<const std::int16_t>(values), memoryOut.Get(), silent), 0);
        EXPECT_EQ(BytesToWords(ReadAll(PathOf("memory."))), expected) << c.count << " values from memory";
        // Reports every third word break the words' runs elsewhere.
        CountingProgress everyThirdWord;
        everyThirdWord.wordsPerReport = 3;
        std::vector<std::uint32_t> fromFile;
        // The same values as floats from a file, reported every third word; the words must not
        // change with how often progress is reported.
        ASSERT_EQ(Encode(std::vector<float>(values.begin(), values.end()), fromFile, everyThirdWord), 0);
        EXPECT_EQ(fromFile, expected) << c.count << " values from a file";
        // One pump before every third word, counting from the first: ceil(words / 3).
        EXPECT_EQ(everyThirdWord.pumps, (static_cast<std::int64_t>(expected.size()) + 2) / 3);
    }
}

TEST_F(ZynEncodeTest, ProgressBeforeEachWord) {
    struct Case {
        std::int64_t wordsPerReport;
        std::vector<std::string> log;
    };
    // With 2500 zeros the words are runs of 1000, 1000 and 500. The first report comes before any
    // value is done, later ones show the values done before the word, and the end always reports
    // 2500 and "final".
    const Case cases[] = {
        {1,
         {"start", "clear channels", "events", "estimate 1000/2500 bar 1", "events", "lines 2001",
          "estimate 2000/2500 bar 1", "events", "lines 2500", "final"}},
        // Before the first word and the third only; the end as ever.
        {2,
         {"start", "clear channels", "events", "lines 2001", "estimate 2000/2500 bar 1", "events", "lines 2500",
          "final"}},
        {1000, {"start", "clear channels", "events", "lines 2500", "final"}},
    };
    for (const Case& c : cases) {
        // 2500 zeros: run words of 1000, 1000 and 500.
        RecordingProgress progress;
        progress.wordsPerReport = c.wordsPerReport;
        std::vector<std::uint32_t> words;
        ASSERT_EQ(Encode(std::vector<float>(2500, 0.0f), words, progress), 0);
        EXPECT_EQ(words, (std::vector<std::uint32_t>{1000, 1000, 500}));
        EXPECT_EQ(progress.log, c.log) << c.wordsPerReport << " words per report";
    }
}

TEST_F(ZynEncodeTest, StopReturnsAtOnce) {
    RecordingProgress progress;
    progress.stopAtPump = 2;
    std::vector<std::uint32_t> words;
    // The second pump asks to stop and the encoder returns -1 without writing anything.
    EXPECT_EQ(Encode(std::vector<float>(2500, 0.0f), words, progress), -1);
    EXPECT_TRUE(words.empty());  // nothing collected is written
    EXPECT_EQ(progress.log.back(), "events");
    EXPECT_EQ(progress.pumps, 2);
}

TEST_F(ZynEncodeTest, FailedWriteAndShortInput) {
    SilentZynProgress silent;
    FileDescriptor full(::open("/dev/full", O_WRONLY));
    ASSERT_TRUE(full.IsOpen());
    {
        // Fewer than 1000 words: the failure shows at the final write.
        FileDescriptor inFd = OpenRead(WriteFloats({1, 2, 3}));
        EXPECT_EQ(EncodeZyn(inFd.Get(), full.Get(), 3, silent), kZynCannotWrite);
    }
    {
        std::vector<float> noisy(5000);
        // Values scattered by the multiplier 7919 give many more words than the short case, so a
        // write is attempted before the end and fails there.
        for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<float>((i * 7919) % 20000);
        FileDescriptor inFd = OpenRead(WriteFloats(noisy));
        EXPECT_EQ(EncodeZyn(inFd.Get(), full.Get(), 5000, silent), kZynCannotWrite);
    }
    std::vector<std::uint32_t> words;
    // Asking for more values than the file holds, 4 from 3 or 1 from none, gives kTempCannotRead.
    EXPECT_EQ(Encode({1, 2, 3}, words, silent, 4), kTempCannotRead);
    EXPECT_EQ(Encode({}, words, silent, 1), kTempCannotRead);
}

}  // namespace
}  // namespace kvw
