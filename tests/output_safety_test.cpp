// Faults met by the `kvwft` command as users run it, each in its own process:
// refused jobs, full disks, signals. After a failure the input and the output
// directory must be exactly as they were; after success the output is whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/dialog_texts.h"
#include "support/native_files.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKvwft = KVWFT_BINARY;

struct Outcome {
    int exitStatus = -1;  // -1 when a signal ended the process
    int endSignal = 0;
    std::string err;
};

// Starts kvwft with `args`, stdout to /dev/null and stderr to `errFd`, under
// umask 022 and, when given, a file-size limit.
pid_t Spawn(const std::vector<std::string>& args, int errFd, rlim_t fileSizeLimit) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::umask(022);
    if (fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(kKvwft)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(kKvwft, argv.data());
    ::_exit(127);
}

// Reads the rest of the child's stderr and waits for it.
Outcome Finish(pid_t pid, int errFd, std::string err) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(errFd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(errFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    Outcome outcome;
    outcome.err = std::move(err);
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.endSignal = WTERMSIG(status);
    return outcome;
}

using test::DialogTexts;

Outcome RunKvwft(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = Spawn(args, fds[1], fileSizeLimit);
    ::close(fds[1]);
    Outcome outcome = Finish(pid, fds[0], {});
    outcome.err = DialogTexts(outcome.err);
    return outcome;
}

// Runs kvwft with its progress shown and sends `signal` once stderr shows
// `marker`. The child's stderr is a packet pipe of one page, which holds one
// write: every progress line the child writes waits until this side has read
// the one before. Reading stops at the marker, so the child cannot get past
// its next line, and a new status (a phase, a slice file) is always drawn at
// once: the signal lands before the next slice file, wherever the machine's
// speed or load puts the child meanwhile. No timing is involved.
Outcome RunUntilMarkerThenSignal(std::vector<std::string> args, const std::string& marker, int signal) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_DIRECT) != 0) return {};
    ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
    args.insert(args.begin(), "--progress");
    const pid_t pid = Spawn(args, fds[1], RLIM_INFINITY);
    ::close(fds[1]);
    std::string seen;
    char buffer[4096];
    while (seen.find(marker) == std::string::npos) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(seen.find(marker), std::string::npos) << "the run ended before showing " << marker;
    ::kill(pid, signal);
    return Finish(pid, fds[0], seen);
}

// Every entry of a directory, hidden ones included, with its type and, for a
// regular file, its bytes and mode: what "as it was" means.
std::map<std::string, std::string> Snapshot(const fs::path& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(directory)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        std::string state = "mode " + std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            state += ", " + std::to_string(st.st_size) + " bytes hashing to " +
                     std::to_string(std::hash<std::string>{}(test::ReadText(entry.path().string())));
        }
        entries[entry.path().filename().string()] = state;
    }
    return entries;
}

std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& [name, state] : Snapshot(directory)) names.push_back(name);
    return names;
}

// Values of a cube that no coding can shrink much, so that every output kind
// really needs its full size.
std::vector<float> NoisyValues(std::size_t count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-30000, 30000);
    std::vector<float> values(count);
    for (float& v : values) v = static_cast<float>(value(random));
    return values;
}

std::string Command(const std::string& kind, const std::string& parameters) {
    return "DIZODIRU " + kind + " " + parameters + " ;";
}

class OutputSafetyTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data_);
        fs::create_directories(macros_);
        test::WriteNativeCube(D("cube.kv3"), 0, kLx, kLy, kLz, NoisyValues(kLx * kLy * kLz));
        test::WriteNativeCube(D("channels.kv3"), 1, kLx, kLy, kLz, NoisyValues(kLx * kLy * kLz));
        for (int c = 1; c <= kLz; ++c) {
            test::WriteNativeImage(D("s" + std::to_string(c) + ".kv2"), kLx, kLy, NoisyValues(kLx * kLy));
        }
        // A cube by spectra whose channel planes, as the Zyn coder reads them,
        // go up and down at every value: a word a value. 49 pixels a line keep
        // the zigzag going across lines and planes.
        std::vector<float> zigzag;
        for (int y = 0; y < kLy; ++y) {
            for (int x = 0; x < kZigzagLx; ++x) {
                for (int c = 0; c < kLz; ++c) zigzag.push_back(((c * kLy + y) * kZigzagLx + x) % 2 == 0 ? 0.0f : 20000.0f);
            }
        }
        test::WriteNativeCube(D("zigzag.kv3"), 0, kZigzagLx, kLy, kLz, zigzag);
    }

    std::string D(const std::string& name) const { return (data_ / name).string(); }

    // `kvwft macro` on a file holding `text`, kept apart from the data so
    // that its log is no change in their directory.
    std::vector<std::string> MacroArgs(const std::string& text) {
        const std::string file = (macros_ / ("job" + std::to_string(++macros))).string() + ".kvm";
        test::WriteBytes(file, text);
        return {"macro", file};
    }

    // The slice-set runs whose status changes with every slice file.
    std::vector<std::string> SlicesToCube(const std::string& tout, const std::string& fout) {
        return MacroArgs(Command("s3D", "tin=0 tout=" + tout + " lx=" + std::to_string(kLx) + " ly=" +
                                            std::to_string(kLy) + " nc=" + std::to_string(kLz) + " fin=" +
                                            D("s?.kv2") + " fout=" + D(fout)));
    }
    // From cube.kv3 (by spectra: through the ordering file) or channels.kv3.
    std::vector<std::string> CubeToSlices(const std::string& input = "cube.kv3") {
        const std::string tin = input == "cube.kv3" ? "0" : "5";
        return MacroArgs(Command("3Ds", "tin=" + tin + " tout=0 nc=" + std::to_string(kLz) + " fin=" + D(input) +
                                            " fout=" + D("o?.kv2")));
    }

    static constexpr int kLx = 48, kLy = 40, kLz = 6;
    static constexpr int kZigzagLx = 49;
    static constexpr std::size_t kZigzagValues = std::size_t{kZigzagLx} * kLy * kLz;
    test::TempDir dir;
    fs::path data_ = dir.Root() / "data";
    fs::path macros_ = dir.Root() / "macros";
    int macros = 0;
};

TEST_F(OutputSafetyTest, RefusedJobsTouchNothing) {
    ASSERT_EQ(RunKvwft({"run", Command("3D3D", "tin=0 tout=1 fin=" + D("cube.kv3") + " fout=" + D("c.VK3"))}).exitStatus, 0);
    test::WriteBytes(D("r.raw"), std::string(48 * 40 * 6 * 4, '\1'));
    test::WriteBytes(D("x.%%3"), std::string(48 * 40 * 6 * 4, '\1'));
    ASSERT_EQ(::mkfifo(D("fifo.kv3").c_str(), 0644), 0);
    fs::create_directory(D("dir.kv3"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = D("sock.kv3");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const std::string raw = "tin=13 lx=48 ly=40 fin=" + D("r.raw") + " tout=0 fout=" + D("o.kv3");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    std::vector<Case> cases = {
        {"Fifo", {"run", Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("fifo.kv3"))},
         "The output " + D("fifo.kv3") + " exists and is not a regular file\n"},
        {"Socket", {"run", Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("sock.kv3"))},
         "The output " + D("sock.kv3") + " exists and is not a regular file\n"},
        {"Directory", {"run", Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("dir.kv3"))},
         "The output " + D("dir.kv3") + " exists and is not a regular file\n"},
        {"ParameterFileOfTheInput",
         {"run", Command("3D3D", "tin=1 tout=0 fin=" + D("c.VK3") + " fout=" + D("c.%%3"))},
         "Input and output files are the same file\n"},
        {"RawInputIsTheOutputsParameterFile",
         {"run", Command("3D3D", "tin=8 lx=48 ly=40 nc=6 tout=1 fin=" + D("x.%%3") + " fout=" + D("x.VK3"))},
         "Input and output files are the same file\n"},
        {"NoChannels", {"run", Command("3D3D", raw + " nc=0")}, "lx, ly and nc must be positive numbers\n"},
        {"NanWidth", {"run", Command("3D3D", raw + " nc=6 lx=nan")}, "lx, ly and nc must be positive numbers\n"},
        {"InfiniteWidth", {"run", Command("3D3D", raw + " nc=6 lx=1e400")},
         "The raw file " + D("r.raw") + " holds 46080 bytes; its dimensions need 2061584301120\n"},
        {"ShortRawInput", {"run", Command("3D3D", raw + " nc=7")},
         "The raw file " + D("r.raw") + " holds 46080 bytes; its dimensions need 53760\n"},
        {"ShortRawImage", {"run", Command("2D2D", "tin=7 lx=48 ly=1000 tout=0 fin=" + D("r.raw") + " fout=" + D("o.kv2"))},
         "The raw file " + D("r.raw") + " holds 46080 bytes; its dimensions need 192000\n"},
        {"InfiniteFactor", {"run", Command("3D3D", raw + " nc=6 a=1e400")}, "a and b must be finite numbers\n"},
        {"SlicesWithoutDimensions",
         MacroArgs(Command("s3D", "tin=0 tout=0 nc=6 fin=" + D("s?.kv2") + " fout=" + D("o.kv3"))),
         "lx, ly and nc must be positive numbers\n"},
    };
    if (::geteuid() == 0) {
        cases.push_back({"DeviceAsRoot", {"run", Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=/dev/null")},
                         "The output /dev/null exists and is not a regular file\n"});
    }
    struct stat nullBefore {};
    ::stat("/dev/null", &nullBefore);
    const auto before = Snapshot(data_);
    for (const Case& c : cases) {
        const Outcome outcome = RunKvwft(c.args);
        EXPECT_EQ(outcome.exitStatus, 1) << c.name;
        EXPECT_EQ(outcome.err, c.err) << c.name;
        EXPECT_EQ(Snapshot(data_), before) << c.name;
    }
    struct stat nullAfter {};
    ::stat("/dev/null", &nullAfter);
    EXPECT_TRUE(S_ISCHR(nullAfter.st_mode));
    EXPECT_EQ(nullAfter.st_rdev, nullBefore.st_rdev);
    ::close(socketFd);
}

TEST_F(OutputSafetyTest, ReadOnlyOutputDirectory) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory anyway: nothing to refuse";
    const fs::path locked = dir.Root() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome outcome =
        RunKvwft({"run", Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + (locked / "o.kv3").string())});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.err, "KVE52 Create file : cannot create file\n");
    EXPECT_TRUE(Names(locked).empty());
}

TEST_F(OutputSafetyTest, OverwriteReplacesTheOutputWholeWithTheUsualMode) {
    test::WriteBytes(D("copy.kv3"), "an older file");
    const std::vector<std::string> names = Names(data_);
    const Outcome outcome = RunKvwft({"run", Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("copy.kv3"))});
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(test::ReadBytes(D("copy.kv3")), test::ReadBytes(D("cube.kv3")));
    EXPECT_EQ(fs::status(D("copy.kv3")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Names(data_), names);  // nothing hidden left
}

// One output of each kind, big enough to meet a limit of `bytes`: the engine
// routine of each is one that writes it straight from the input.
struct DiskFullCase {
    const char* name;
    std::function<std::vector<std::string>()> args;
    const char* output;  // the existing output that must survive
    rlim_t fileSizeLimit;
    const char* err;
};

TEST_F(OutputSafetyTest, FileSizeLimitFailsEveryOutputKindCleanly) {

    const auto run = [this](const std::string& parameters) {
        return [this, parameters] {
            return std::vector<std::string>{"run", Command("3D3D", "tin=0 fin=" + D("cube.kv3") + " " + parameters)};
        };
    };
    const DiskFullCase cases[] = {
        {"Native", run("tout=0 fout=" + D("out.kv3")), "out.kv3", 4096, "KVE192 Write parameters : cannot write variables\n"},
        {"OldFormat", run("tout=1 fout=" + D("out.VK3")), "out.VK3", 4096, "KVE112 Write 3D : cannot write data\n"},
        {"Fits", run("tout=3 fout=" + D("out.fits")), "out.fits", 8192, "KVE1000 CFITSIO error 106\n"},
        {"Raw", run("tout=7 fout=" + D("out.raw")), "out.raw", 4096, "KVE82 Write 2D : cannot write data\n"},
        // Room for the ordering file, not for the Zyn coding of a zigzag, a
        // word a value and a header more.
        {"Zyn",
         [this] {
             return std::vector<std::string>{
                 "run", Command("3D3D", "tin=0 tout=2 fin=" + D("zigzag.kv3") + " fout=" + D("out.zyn"))};
         },
         "out.zyn", kZigzagValues * 4 + 64, "KVE504 Error writing compressed file\n"},
        {"Slices", [this] { return CubeToSlices("channels.kv3"); }, "o3.kv2", 4096,
         "KVE192 Write parameters : cannot write variables\n"},
    };
    for (const DiskFullCase& c : cases) {
        test::WriteBytes(D(c.output), "the output of an earlier run");
        const auto before = Snapshot(data_);
        const Outcome outcome = RunKvwft(c.args(), c.fileSizeLimit);
        EXPECT_EQ(outcome.exitStatus, 1) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.err, c.err) << c.name;
        EXPECT_EQ(Snapshot(data_), before) << c.name;
        fs::remove(D(c.output));
    }
}

// Runs `scenario` in a child process that has a tmpfs of `bytes` mounted at
// `mountPoint` in a mount namespace of its own (and a user namespace when not
// root), so that a really full file system fails the writes, whatever the
// machine's disks. Returns what the scenario reports, or nothing when the
// system allows no such namespace.
std::optional<std::string> InPrivateTmpfs(const fs::path& mountPoint, std::size_t bytes,
                                          const std::function<std::string()>& scenario) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report = "skip";
        const auto write = [](const std::string& file, const std::string& text) {
            test::WriteBytes(file, text);
        };
        const bool root = uid == 0;
        if (::unshare(CLONE_NEWNS | (root ? 0 : CLONE_NEWUSER)) == 0) {
            if (!root) {
                write("/proc/self/setgroups", "deny");
                write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
                write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
            }
            const std::string options = "size=" + std::to_string(bytes);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("kvwft-full", mountPoint.c_str(), "tmpfs", 0, options.c_str()) == 0) {
                report = scenario();
            }
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    const Outcome reported = Finish(pid, fds[0], {});
    if (reported.err == "skip") return std::nullopt;
    return reported.err;
}

// The same output kinds on a file system that is really full.
TEST_F(OutputSafetyTest, FullDiskFailsEveryOutputKindCleanly) {
    const fs::path full = dir.Root() / "full";
    fs::create_directory(full);
    const std::string out = full.string() + "/";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* output;
        std::size_t tmpfsBytes;
        const char* err;
    };
    const auto run = [this](const std::string& input, const std::string& parameters) {
        return std::vector<std::string>{"run", Command("3D3D", "tin=0 fin=" + D(input) + " " + parameters)};
    };
    const Case cases[] = {
        {"Native", run("cube.kv3", "tout=0 fout=" + out + "out.kv3"), "out.kv3", 16384, "KVE112 Write 3D : cannot write data\n"},
        {"OldFormat", run("cube.kv3", "tout=1 fout=" + out + "out.VK3"), "out.VK3", 16384, "KVE112 Write 3D : cannot write data\n"},
        {"Fits", run("cube.kv3", "tout=3 fout=" + out + "out.fits"), "out.fits", 16384, "KVE1000 CFITSIO error 106\n"},
        {"Raw", run("cube.kv3", "tout=7 fout=" + out + "out.raw"), "out.raw", 16384, "KVE82 Write 2D : cannot write data\n"},
        // The cube is ordered in memory; the Zyn coding of the zigzag does not fit.
        {"Zyn", run("zigzag.kv3", "tout=2 fout=" + out + "out.zyn"), "out.zyn", 16384, "KVE504 Error writing compressed file\n"},
        {"Slices",
         MacroArgs(Command("3Ds", "tin=5 tout=0 nc=" + std::to_string(kLz) + " fin=" + D("channels.kv3") +
                                      " fout=" + out + "o?.kv2")),
         "o3.kv2", 16384, "KVE82 Write 2D : cannot write data\n"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> report = InPrivateTmpfs(full, c.tmpfsBytes, [&] {
            test::WriteBytes(out + c.output, "the output of an earlier run");
            const auto before = Snapshot(full);
            const Outcome outcome = RunKvwft(c.args);
            return "exit " + std::to_string(outcome.exitStatus) + ": " + outcome.err +
                   (Snapshot(full) == before ? "unchanged" : "changed");
        });
        if (!report) GTEST_SKIP() << "no private mount namespace here, so no full file system to try";
        EXPECT_EQ(*report, std::string("exit 1: ") + c.err + "unchanged") << c.name;
    }
}

// Ctrl-C, a polite kill and a closed terminal, in the first phase of a
// reordering (slices sorted into the ordering file), in its second (slices
// written from it) and while a cube is rewritten over an existing one: each
// stops within a row, exits 128 + its number and leaves the directory as it
// was, existing outputs included.
TEST_F(OutputSafetyTest, SignalsStopARunAndLeaveNothing) {
    test::WriteBytes(D("over.kv3"), "the output of an earlier run");
    for (int c = 1; c <= kLz; ++c) test::WriteBytes(D("o" + std::to_string(c) + ".kv2"), "an earlier slice");
    struct Scenario {
        const char* name;
        std::function<std::vector<std::string>()> args;
        const char* marker;  // the status of the second slice file
    };
    const Scenario scenarios[] = {
        {"Sorting", [this] { return SlicesToCube("0", "new.kv3"); }, "s2.kv2"},
        {"Writing", [this] { return CubeToSlices(); }, "o2.kv2"},
        {"Overwriting", [this] { return SlicesToCube("5", "over.kv3"); }, "s2.kv2"},
    };
    for (const Scenario& scenario : scenarios) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const auto before = Snapshot(data_);
            const Outcome outcome = RunUntilMarkerThenSignal(scenario.args(), scenario.marker, signal);
            EXPECT_EQ(outcome.exitStatus, 128 + signal) << scenario.name << " " << signal << ": " << outcome.err;
            EXPECT_NE(outcome.err.find("Aborted by user"), std::string::npos) << scenario.name << " " << signal;
            EXPECT_EQ(Snapshot(data_), before) << scenario.name << " " << signal;
        }
    }
}

// A killed process cleans nothing up: at most the hidden directory it wrote
// in is left, never a file under an output's name, and an existing output is
// still the old one.
TEST_F(OutputSafetyTest, KillLeavesOnlyAHiddenTemporary) {
    test::WriteBytes(D("over.kv3"), "the output of an earlier run");
    const auto before = Snapshot(data_);
    for (const std::string& fout : {std::string("new.kv3"), std::string("over.kv3")}) {
        const Outcome outcome = RunUntilMarkerThenSignal(SlicesToCube("5", fout), "s2.kv2", SIGKILL);
        EXPECT_EQ(outcome.endSignal, SIGKILL) << fout;
        auto after = Snapshot(data_);
        for (auto it = after.begin(); it != after.end();) {
            it = it->first.starts_with(".kvwft-writing-") ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, before) << fout;
    }
}

TEST_F(OutputSafetyTest, MacroSaysWhatItDoesNotExecute) {
    const std::string last = Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("b.kv3"));
    const Outcome outcome = RunKvwft(MacroArgs(Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" +
                                                                   D("a.kv3")) +
                                               "\n" + last.substr(0, last.size() - 2) + "\n"));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.err, "Not executed: the text after the last \";\" of the macro: " +
                               last.substr(0, last.size() - 2) + "\n");
    EXPECT_TRUE(fs::exists(D("a.kv3")));
    EXPECT_FALSE(fs::exists(D("b.kv3")));
}

TEST_F(OutputSafetyTest, UnwritableMacroLogIsSaidOnceAndTheRunGoesOn) {
    fs::create_directory(macros_ / "KVw_mac.log");  // where the log would go
    const Outcome outcome = RunKvwft(MacroArgs(Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("a.kv3")) +
                                               Command("3D3D", "tin=0 tout=0 fin=" + D("cube.kv3") + " fout=" + D("b.kv3"))));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.err, "Cannot write the macro log KVw_mac.log\n");
    EXPECT_TRUE(fs::exists(D("a.kv3")));
    EXPECT_TRUE(fs::exists(D("b.kv3")));
}

TEST_F(OutputSafetyTest, ShortZynInputSaysHowManyValuesWereMissing) {
    ASSERT_EQ(RunKvwft({"run", Command("3D3D", "tin=0 tout=2 fin=" + D("zigzag.kv3") + " fout=" + D("cz."))}).exitStatus, 0);
    // The header and 100 words, a value each.
    fs::resize_file(D("cz."), 256 + 400);
    const Outcome outcome = RunKvwft({"run", Command("3D3D", "tin=2 tout=0 fin=" + D("cz.") + " fout=" + D("z.kv3"))});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.err, "The Zyn input ended early: 11660 of its 11760 values were set to 0\n");
    EXPECT_TRUE(fs::exists(D("z.kv3")));
}

}  // namespace
}  // namespace kvw
