// Bad and hostile inputs through the kvwft command itself, run as a separate
// process: no input may hang it, kill it or be changed by it, and a refused
// input leaves the directory of the run as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/dialog_texts.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSecondsBeforeAHangCounts = 20;
constexpr std::uintmax_t kBlock = 2880;

struct ProcessResult {
    bool exited = false;  // false: ended by a signal, `code` holding it
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the kvwft binary with `args`, under a file-size limit when one is given.
// A run that does not end within kSecondsBeforeAHangCounts is killed by SIGALRM.
ProcessResult RunKvwft(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    const test::TempDir streams;
    const std::string outPath = streams.Path("out");
    const std::string errPath = streams.Path("err");
    std::vector<char*> argv{const_cast<char*>(KVWFT_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(126);
        }
        ::alarm(kSecondsBeforeAHangCounts);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProcessResult result;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    result.out = test::ReadText(outPath);
    result.err = test::ReadText(errPath);
    return result;
}

// What reading must leave alone: every entry of a directory with its bytes and
// modification time (a FIFO's bytes are not read).
using DirectoryState = std::map<std::string, std::tuple<fs::file_type, std::string, std::int64_t>>;

DirectoryState StateOf(const fs::path& dir) {
    DirectoryState state;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        const std::int64_t mtime = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
        const bool regular = entry.is_regular_file();
        state[entry.path().filename().string()] = {entry.status().type(),
                                                   regular ? test::ReadText(entry.path().string()) : std::string(), mtime};
    }
    return state;
}

// Inputs carry a modification time long past, so that any write shows.
void Backdate(const std::string& path) {
    const timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// --- fixtures ---------------------------------------------------------------

std::string Card(std::string text) {
    text.resize(80, ' ');
    return text;
}

std::string IntCard(const std::string& keyword, long long value) {
    std::string text = std::to_string(value);
    return Card((keyword + "        ").substr(0, 8) + "= " + std::string(20 - text.size(), ' ') + text);
}

// A primary header of `blocks` 2880-byte blocks claiming the given array, with
// no data after it.
std::string ClaimingHeader(int bitpix, const std::vector<long long>& axes, std::size_t blocks = 1) {
    std::string header = Card("SIMPLE  =                    T") + IntCard("BITPIX", bitpix) +
                         IntCard("NAXIS", static_cast<long long>(axes.size()));
    for (std::size_t i = 0; i < axes.size(); ++i) header += IntCard("NAXIS" + std::to_string(i + 1), axes[i]);
    header += Card("END");
    header.resize(blocks * kBlock, ' ');
    return header;
}

// astropy's test file: a primary header of three blocks, mostly reserved blank
// cards, a 30 by 40 int16 image, then a binary table. A file written
// read-write by CFITSIO gets its END card moved into the blank space.
const std::string kChecksumFits = KVWFT_ASTROPY_TEST_DATA "/checksum.fits";
constexpr std::uintmax_t kChecksumDataStart = 3 * kBlock;
constexpr std::uintmax_t kChecksumDataBytes = 30 * 40 * 2;

class InputSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(kChecksumFits)) << kChecksumFits << " (Debian's python3-astropy) is missing";
    }

    // Puts the fixture in a fresh case directory: a copy of astropy's file cut
    // to `length` bytes, or the given bytes.
    std::string CopyChecksumFits(const std::string& name, std::uintmax_t length = 0) {
        const std::string path = dir_.Path(name);
        fs::copy_file(kChecksumFits, path);
        if (length > 0) fs::resize_file(path, length);
        Backdate(path);
        return path;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.Path(name);
        test::WriteBytes(path, bytes);
        Backdate(path);
        return path;
    }

    test::TempDir dir_;
};

// Substitutes the input and output paths into the arguments of a command.
std::vector<std::string> Command(std::vector<std::string> args, const std::string& in, const std::string& out) {
    for (std::string& arg : args) {
        for (const auto& [mark, path] : {std::pair<std::string, std::string>{"@in", in}, {"@out", out}}) {
            for (std::size_t at = arg.find(mark); at != std::string::npos; at = arg.find(mark, at + path.size())) {
                arg.replace(at, mark.size(), path);
            }
        }
    }
    return args;
}

// Every reading command, each with the conversion that fits the input's shape.
std::vector<std::vector<std::string>> ReadingCommands(bool cube) {
    const std::string convert = cube ? "DIZODIRU 3D3D tin=4 tout=0 fin=@in fout=@out ;"
                                     : "DIZODIRU 2D2D tin=3 tout=0 fin=@in fout=@out ;";
    return {{"info", "@in"}, {"minmax", "@in"}, {"dump", "@in", "1", "1"}, {"run", convert}};
}

std::string Shown(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

// Runs a command that must refuse the input: exit 1 with exactly `message`, the
// input and everything beside it untouched, no output created.
void ExpectRefused(const fs::path& dir, const std::vector<std::string>& args, const std::string& message,
                   rlim_t fileSizeLimit = RLIM_INFINITY) {
    const DirectoryState before = StateOf(dir);
    const ProcessResult r = RunKvwft(args, fileSizeLimit);
    EXPECT_TRUE(r.exited) << Shown(args) << ": ended by signal " << r.code;
    EXPECT_EQ(r.code, 1) << Shown(args) << ": " << r.err;
    EXPECT_EQ(test::DialogTexts(r.err), message + "\n") << Shown(args);
    EXPECT_TRUE(StateOf(dir) == before) << Shown(args) << ": the directory changed";
}

TEST_F(InputSafetyTest, ReadingAstropysFileChangesNoByteOfIt) {
    const std::string in = CopyChecksumFits("checksum.fits");
    const test::TempDir elsewhere;
    const std::string out = elsewhere.Path("image.KV2");
    const std::vector<std::vector<std::string>> commands = {
        {"info", "@in"}, {"header", "@in"}, {"minmax", "@in"}, {"dump", "@in", "3"},
        {"run", "DIZODIRU 2D2D tin=3 tout=0 fin=@in fout=@out ;"}};
    for (const std::vector<std::string>& command : commands) {
        const std::vector<std::string> args = Command(command, in, out);
        const DirectoryState before = StateOf(dir_.Root());
        const ProcessResult r = RunKvwft(args);
        EXPECT_TRUE(r.exited && r.code == 0) << Shown(args) << ": " << r.code << " " << r.err;
        EXPECT_EQ(test::DialogTexts(r.err), "") << Shown(args);
        EXPECT_TRUE(StateOf(dir_.Root()) == before) << Shown(args) << ": the input changed";
    }
    // The conversion read the real pixels: 30 by 40 values and the native block.
    EXPECT_EQ(fs::file_size(out), 30u * 40u * 4u + 256u);
    // Compared without the FITS pixel lines, which only a FITS file gets.
    const std::string fromFits = RunKvwft({"minmax", in}).out;
    EXPECT_EQ(RunKvwft({"minmax", out}).out, fromFits.substr(0, fromFits.find("Mini at FITS pixel")));
}

TEST_F(InputSafetyTest, TruncatedFitsIsRefusedByEveryReadingCommand) {
    const std::string shortData = "KVE48 Open file : file shorter than its header says";
    const struct {
        const char* name;
        std::uintmax_t length;
        std::string message;
    } cuts[] = {
        {"MidHeader", kChecksumDataStart - 1000, "KVE293 Get file type : cannot identify the data file type"},
        {"HeaderOnly", kChecksumDataStart, shortData},
        {"MidData", kChecksumDataStart + kChecksumDataBytes / 2, shortData},
        // Every pixel is there, but not the whole last record that CFITSIO reads.
        {"LastBlock", kChecksumDataStart + kChecksumDataBytes + 100, shortData},
    };
    for (const auto& cut : cuts) {
        const std::string in = CopyChecksumFits(std::string(cut.name) + ".fits", cut.length);
        for (const std::vector<std::string>& command : ReadingCommands(false)) {
            ExpectRefused(dir_.Root(), Command(command, in, dir_.Path("out.KV2")), cut.message);
        }
        fs::remove(in);
    }
}

TEST_F(InputSafetyTest, HostileHeadersAreRefusedWithoutHarm) {
    const std::string shortData = "KVE48 Open file : file shorter than its header says";
    const struct {
        const char* name;
        std::string bytes;
        bool cube;
        std::string message;
        rlim_t fileSizeLimit;
    } cases[] = {
        // CFITSIO's close of a file open for writing aborted the process on this.
        {"Bitpix64BeyondAnyFile", ClaimingHeader(64, {2147483647, 2147483648}), false, shortData, RLIM_INFINITY},
        {"FloatsAfterAHeaderOnly", ClaimingHeader(-32, {2048, 2048}), false, shortData, RLIM_INFINITY},
        {"AxisOfZero", ClaimingHeader(-32, {0, 4}), false, "KVE182 Read parameters : not a 2D or 3D FITS file",
         RLIM_INFINITY},
        // Filling it in would take a petabyte: the limit turns any growth into a failure.
        {"PetabyteCube", ClaimingHeader(8, {100000, 100000, 100000}, 2), true, shortData, 1 << 20},
    };
    for (const auto& c : cases) {
        const std::string in = Write(std::string(c.name) + ".fits", c.bytes);
        for (const std::vector<std::string>& command : ReadingCommands(c.cube)) {
            ExpectRefused(dir_.Root(), Command(command, in, dir_.Path("out.KV3")), c.message, c.fileSizeLimit);
        }
        fs::remove(in);
    }
}

TEST_F(InputSafetyTest, AFifoIsNoInput) {
    const std::string in = dir_.Path("pipe.fits");
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    const std::string cannotOpen = "KVE41 Open file : cannot open file";
    std::vector<std::vector<std::string>> commands = ReadingCommands(false);
    commands.push_back({"header", "@in"});
    commands.push_back({"run", "DIZODIRU 2D2D tin=7 tout=0 lx=2 ly=2 fin=@in fout=@out ;"});
    for (const std::vector<std::string>& command : commands) {
        ExpectRefused(dir_.Root(), Command(command, in, dir_.Path("out.KV2")), cannotOpen);
    }
    // The line under the message says why, not a stale errno of the open that succeeded.
    EXPECT_EQ(RunKvwft({"info", in}).err, cannotOpen + "\n" + in + ": Illegal seek\n");
}

TEST_F(InputSafetyTest, RawInputsMayBeCharacterDevices) {
    const std::string out = dir_.Path("zeros.KV2");
    const ProcessResult r = RunKvwft({"run", "DIZODIRU 2D2D tin=7 tout=0 lx=3 ly=2 fin=/dev/zero fout=" + out + " ;"});
    EXPECT_TRUE(r.exited && r.code == 0) << r.code << " " << r.err;
    EXPECT_EQ(RunKvwft({"minmax", out}).out, "Nb of scanned values : 6\nNb of null values found : 0\n"
                                             "Mini : 0    at location x= 1  y= 1\nMaxi : 0    at location x= 1  y= 1\n");
}

}  // namespace
}  // namespace kvw
