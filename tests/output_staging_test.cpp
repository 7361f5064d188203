#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "filesys/output_staging.h"
#include "filesys/status_codes.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starting the writeback of outputs as they are written changes no byte and
// holds one file open at most, whatever the number of outputs (a slice set may
// have hundreds); before its file exists an output is left alone.
TEST(OutputStagingTest, WritebackChangesNothingAndHoldsOneFileAtMost) {
    std::string pattern = (fs::temp_directory_path() / "kvwft_staging_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::size_t before = OpenDescriptors();
    {
        OutputStaging staging;
        staging.StartWriteback();  // nothing staged yet
        constexpr int kOutputs = 300;
        for (int i = 0; i < kOutputs; ++i) {
            std::string staged;
            ASSERT_EQ(staging.Stage((dir / ("slice" + std::to_string(i))).string(), staged), kOk);
            staging.StartWriteback();  // the file does not exist yet
            std::ofstream(staged, std::ios::binary) << std::string(10000, static_cast<char>('a' + i % 26));
            staging.StartWriteback();
            EXPECT_LE(OpenDescriptors(), before + 1) << "output " << i;
        }
        ASSERT_EQ(staging.Commit(), kOk);
        EXPECT_EQ(OpenDescriptors(), before);
        for (int i = 0; i < kOutputs; ++i) {
            const std::string expected(10000, static_cast<char>('a' + i % 26));
            ASSERT_EQ(Contents(dir / ("slice" + std::to_string(i))), expected);
        }
        staging.StartWriteback();  // after the commit: nothing to start
    }
    {
        OutputStaging staging;
        std::string staged;
        ASSERT_EQ(staging.Stage((dir / "discarded").string(), staged), kOk);
        std::ofstream(staged, std::ios::binary) << "data";
        staging.StartWriteback();
        staging.Discard();
        EXPECT_FALSE(fs::exists(dir / "discarded"));
        EXPECT_EQ(OpenDescriptors(), before);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace kvw
