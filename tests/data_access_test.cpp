/*
 * Checks the slot-based file layer against real files in a temporary directory: assigning
 * parameters to a slot, creating, opening, reading, writing, closing and deleting files, and the
 * status code each operation returns. The fixture fills a cube through slot 1 with values that
 * encode their own coordinates, closes it, and reopens it in another slot. Each read can then be
 * checked against 100*y + 10*x + channel. Several tests reach under the library with lseek and
 * chmod to show that the library reads by actual file position and never changes permissions. The
 * read-only test switches to an unprivileged user in a child process when run as root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <numeric>
#include <vector>

#include "filesys/data_access.h"
#include "filesys/file_names.h"
#include "filesys/status_codes.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

// Each test gets a fresh temporary directory and a table set up by InitTable in SetUp. MakeCube
// writes through slot 1 and OpenCube reads through slot 0 by default, so creating and reopening a
// cube use separate slots.
class DataAccessTest : public testing::Test {
protected:
    void SetUp() override { InitTable(table); }

    // A native cube by spectra whose value at (x, y, channel) is 100*y + 10*x + channel.
    std::string MakeCube(int lx, int ly, int lz, int byChannels = 0) {
        const std::string name = dir.Path("CUBE.KV3");
        // EXPECT is used rather than ASSERT because ASSERT_* can only appear in functions
        // returning void, and this helper returns the name.
        EXPECT_EQ(Assign3D(table, 1, byChannels, lx, ly, lz, "", name), kOk);
        // The flag is set explicitly so the cube does not inherit whatever the slot held;
        // ResetKeepsSwappedFlagAndBuffers shows that a slot reset keeps this flag.
        table.Slot(1).swapped = 0;
        int handle = -1;
        EXPECT_EQ(CreateFile(table, 1, 0, handle), kOk);
        // A by-channels cube gets no data here; the tests that make one only check that spectrum
        // access to it is refused.
        if (byChannels == 0) {
            std::vector<float> spectrum(static_cast<std::size_t>(lz));
            // The loops run y outer and x inner, so each spectrum is written right after the
            // previous one in the file. For example, in a 3x2x4 cube the spectrum at (1, 1) holds
            // 110, 111, 112, 113.
            for (int y = 0; y < ly; ++y) {
                for (int x = 0; x < lx; ++x) {
                    for (int c = 0; c < lz; ++c) spectrum[static_cast<std::size_t>(c)] = static_cast<float>(100 * y + 10 * x + c);
                    EXPECT_EQ(WriteSpectrum3D(table, 1, x, y, lz, spectrum.data()), kOk);
                }
            }
        }
        // The file is closed without deleting it, so the returned name can be reopened by
        // OpenCube.
        EXPECT_EQ(CloseFile(table, 1, false), kOk);
        return name;
    }

    // The file is opened in mode 0 as a native file. The sizes, handle and comment it reports are
    // thrown away, and only the status is returned so callers can ASSERT on it.
    int OpenCube(const std::string& name, int lx, int ly, int lz, int slot = 0) {
        EXPECT_EQ(Assign3D(table, slot, 0, lx, ly, lz, "", name), kOk);
        int a = 0, b = 0, c = 0, handle = 0;
        std::string comment;
        return OpenFile(table, slot, 0, a, b, c, handle, comment);
    }

    test::TempDir dir;
    DataFileTable table;
};

// Every operation checks its slot number before touching anything.
TEST_F(DataAccessTest, SlotNumberCheckedFirstByEveryOperation) {
    // Each case pairs an operation with the status it must give for a bad slot. The other
    // arguments are placeholders that would fail later checks: no file exists and the buffers are
    // dummies. So the expected code only comes out if the slot is checked first.
    struct Case {
        const char* operation;
        std::function<int(int)> call;
        int status;
    };
    float values[4] = {};
    int i = 0;
    int handle = 0;
    std::string text;
    // Both read-line variants share 90, and both spectrum-read variants share 100.
    // Assign2DLikeFrom passes the bad number as the source slot, so the source check is covered
    // too.
    const Case cases[] = {
        {"Assign2D", [&](int s) { return Assign2D(table, s, 1, 1, "", "x.KV2"); }, 20},
        {"Assign2DFull", [&](int s) { return Assign2DFull(table, s, AssignedImage(1, 1), "", "x"); }, 20},
        {"Assign2DLike", [&](int s) { return Assign2DLike(table, s, 0, "", "x"); }, 20},
        {"Assign2DLikeFrom", [&](int s) { return Assign2DLike(table, 0, s, "", "x"); }, 20},
        {"Assign3D", [&](int s) { return Assign3D(table, s, 0, 1, 1, 1, "", "x"); }, 30},
        {"Assign3DFull", [&](int s) { return Assign3DFull(table, s, AssignedCube(0, 1, 1, 1), "", "x"); }, 30},
        {"Assign3DLike", [&](int s) { return Assign3DLike(table, s, 0, 0, "", "x"); }, 30},
        {"ModifyParameters", [&](int s) { return ModifyParameters(table, s, 0); }, 290},
        {"OpenFile", [&](int s) { return OpenFile(table, s, 0, i, i, i, handle, text); }, 40},
        {"CreateFile", [&](int s) { return CreateFile(table, s, 0, handle); }, 50},
        {"CloseFile", [&](int s) { return CloseFile(table, s, true); }, 60},
        {"ReadParameters", [&](int s) { return ReadParameters(table, s); }, 260},
        {"WriteParameters", [&](int s) { return WriteParameters(table, s); }, 270},
        {"WriteLine2D", [&](int s) { return WriteLine2D(table, s, 0, 1, values, 1); }, 80},
        {"ReadLine2D", [&](int s) { return ReadLine2D(table, s, 0, 1, values, 1); }, 90},
        {"ReadLine2DNoBlank", [&](int s) { return ReadLine2DNoBlank(table, s, 0, 1, values, 1); }, 90},
        {"ReadSpectrum3D", [&](int s) { return ReadSpectrum3D(table, s, 0, 0, 1, values); }, 100},
        {"ReadSpectrum3DNoBlank", [&](int s) { return ReadSpectrum3DNoBlank(table, s, 0, 0, 1, values); }, 100},
        {"WriteSpectrum3D", [&](int s) { return WriteSpectrum3D(table, s, 0, 0, 1, values); }, 110},
    };
    for (const auto& c : cases) {
        // 10 lies just past the table and -1 just before it, and both must give the same code.
        for (int slot : {10, -1}) EXPECT_EQ(c.call(slot), c.status) << c.operation << " slot " << slot;
    }
}

TEST_F(DataAccessTest, AssignDefaultsAndFileNames) {
    // "IMAGE" has no extension, so a dot is appended. The slot also receives the 2D defaults
    // checked below: one channel, ix0 1, step 1 and nbiso 1000.
    ASSERT_EQ(Assign2D(table, 3, 7, 5, "c", dir.Path("IMAGE")), kOk);
    const FileSlot& s = table.Slot(3);
    EXPECT_EQ(s.fileName, dir.Path("IMAGE."));
    EXPECT_EQ(s.nbdim, 2);
    EXPECT_EQ(s.lz, 1);
    EXPECT_EQ(s.ix0, 1);
    EXPECT_EQ(s.step, 1.0f);
    EXPECT_EQ(s.nbiso, 1000);
    EXPECT_EQ(s.comment, "c");

    // A name that already has an extension is kept as given, even with two dots. Assigning a
    // by-channels cube fills in the xl1 and xil values checked next.
    ASSERT_EQ(Assign3D(table, 4, 1, 2, 3, 4, "", "A.B.VK3"), kOk);
    EXPECT_EQ(table.Slot(4).fileName, "A.B.VK3");
    EXPECT_EQ(table.Slot(4).xl1, 6600.0f);
    EXPECT_EQ(table.Slot(4).xil, 8.222f);
    EXPECT_EQ(table.Slot(4).byChannels, 1);

    struct NameCase {
        const char* in;
        const char* made;
    };
    // Only the last path component decides. "../data.v2/IMAGE" gets a dot because its only dot is
    // in the directory part, while "a.b/c.d" already has an extension.
    const NameCase names[] = {
        {"IMAGE", "IMAGE."}, {"IMAGE.KV2", "IMAGE.KV2"}, {"../data.v2/IMAGE", "../data.v2/IMAGE."}, {"a.b/c.d", "a.b/c.d"}};
    for (const auto& n : names) EXPECT_EQ(MakeFileName(n.in), n.made) << n.in;
}

TEST_F(DataAccessTest, LikeAssignsCopyParametersIncludingTheInterfringe) {
    const std::string name = MakeCube(3, 2, 4);
    ASSERT_EQ(OpenCube(name, 3, 2, 4), kOk);
    // These values are changed after the open, so the Like assign must copy them from slot 0 and
    // not reread them from the file.
    table.Slot(0).xik = 123.0f;
    table.Slot(0).vr1 = 9.0f;
    table.Slot(2).xik = 999.0f;  // left by an earlier command
    table.Slot(2).kind = 5;
    // Slot 2 is the target and slot 0 the source, with byChannels 1. The checks below show which
    // fields come from the source, which from the arguments, and which stay as slot 2 had them.
    ASSERT_EQ(Assign3DLike(table, 2, 0, 1, "new", "OUT"), kOk);
    EXPECT_EQ(table.Slot(2).xik, 123.0f);
    EXPECT_EQ(table.Slot(2).vr1, 9.0f);
    EXPECT_EQ(table.Slot(2).lz, 4);
    EXPECT_EQ(table.Slot(2).byChannels, 1);
    EXPECT_EQ(table.Slot(2).kind, 5);          // not copied
    EXPECT_EQ(table.Slot(2).fileName, "OUT");  // kept as given, no "." added
    // Slot 5 was never opened, so both Like variants refuse it, each with its own code.
    EXPECT_EQ(Assign2DLike(table, 2, 5, "", "x"), kAssign2DSourceNotOpen);
    EXPECT_EQ(Assign3DLike(table, 2, 5, 0, "", "x"), kAssign3DSourceNotOpen);
}

TEST_F(DataAccessTest, SpectrumCoordinatesAreClamped) {
    const std::string name = MakeCube(10, 10, 3);
    ASSERT_EQ(OpenCube(name, 10, 10, 3), kOk);
    struct Case {
        int x, y;
        float first;
    };
    // Coordinates are clamped into 0..9. (-5, -5) becomes (0, 0), giving 0. (12, 3) becomes (9,
    // 3), giving 300 + 90 = 390. (4, 99) becomes (4, 9), giving 900 + 40 = 940. (2, 1) is inside,
    // giving 120.
    const Case cases[] = {{-5, -5, 0.0f}, {12, 3, 390.0f}, {4, 99, 940.0f}, {2, 1, 120.0f}};
    for (const auto& c : cases) {
        float values[3] = {-1, -1, -1};
        ASSERT_EQ(ReadSpectrum3D(table, 0, c.x, c.y, 3, values), kOk);
        EXPECT_EQ(values[0], c.first) << c.x << "," << c.y;
        // Channel 2 of any spectrum is its channel 0 value plus 2.
        EXPECT_EQ(values[2], c.first + 2.0f) << c.x << "," << c.y;
    }
}

TEST_F(DataAccessTest, SpectraOfACubeByChannelsAreRefused) {
    const std::string name = MakeCube(4, 3, 2, 1);
    ASSERT_EQ(OpenCube(name, 4, 3, 2), kOk);
    EXPECT_EQ(table.Slot(0).byChannels, 1);
    float values[2] = {-1.0f, -1.0f};
    EXPECT_EQ(ReadSpectrum3D(table, 0, 0, 0, 2, values), kRead3DNotBySpectra);
    // The refusal comes before any read, so the buffer keeps its marker value.
    EXPECT_EQ(values[0], -1.0f);
    EXPECT_EQ(WriteSpectrum3D(table, 0, 0, 0, 2, values), kWrite3DNotBySpectra);
}

TEST_F(DataAccessTest, ReadsPastTheDataOrOnAClosedSlotFail) {
    const std::string name = MakeCube(2, 2, 2);
    float values[64] = {};
    // Slot 5 has never been opened and has no handle, so the seek fails first.
    EXPECT_EQ(ReadLine2D(table, 5, 0, 2, values, 1), kRead2DCannotSeek);  // nothing open there
    ASSERT_EQ(OpenCube(name, 2, 2, 2), kOk);
    EXPECT_EQ(ReadLine2D(table, 0, -1, 2, values, 1), kRead2DCannotSeek);
    // The block and comment follow the data, so reading far past fails short.
    EXPECT_EQ(ReadLine2D(table, 0, 100, 2, values, 1), kRead2DCannotRead);
    // A negative count passes the seek and fails at the read.
    EXPECT_EQ(ReadLine2D(table, 0, 0, -1, values, 1), kRead2DCannotRead);
}

TEST_F(DataAccessTest, SequentialAccessDoesNotSeek) {
    // Each spectrum of this 3x2x2 cube holds two 4-byte floats, so it takes 8 bytes.
    const std::string name = MakeCube(3, 2, 2);
    ASSERT_EQ(OpenCube(name, 3, 2, 2), kOk);
    float values[2];
    ASSERT_EQ(ReadSpectrum3D(table, 0, 0, 0, 2, values), kOk);
    // Move the position behind the library's back: the next read must go by
    // position, not assume, so it reads the spectrum at the moved position when
    // that is where (1, 0) lies, and seeks when it is not.
    const int fd = table.Slot(0).Handle();
    // A position of 8 after reading (0, 0) shows that the data starts at byte 0. Spectrum (1, 0)
    // starts at (0*3 + 1) * 8 = 8, so no seek is needed.
    ASSERT_EQ(::lseek(fd, 0, SEEK_CUR), 8);
    ASSERT_EQ(ReadSpectrum3D(table, 0, 1, 0, 2, values), kOk);
    EXPECT_EQ(values[0], 10.0f);
    // After the rewind, (2, 1) lies at (1*3 + 2) * 8 = 40, not 0. The read must seek there, and it
    // then finds 100 + 20 = 120.
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    ASSERT_EQ(ReadSpectrum3D(table, 0, 2, 1, 2, values), kOk);
    EXPECT_EQ(values[0], 120.0f);
}

TEST_F(DataAccessTest, CloseAndDelete) {
    // Closing a slot with nothing open succeeds, whether or not deletion is asked for.
    EXPECT_EQ(CloseFile(table, 4, false), kOk);  // nothing open
    EXPECT_EQ(CloseFile(table, 4, true), kOk);
    const std::string name = MakeCube(2, 2, 2);
    // The same file is open in two slots at once, and CloseAllFiles must close both.
    ASSERT_EQ(OpenCube(name, 2, 2, 2, 3), kOk);
    ASSERT_EQ(OpenCube(name, 2, 2, 2, 6), kOk);
    ASSERT_EQ(CloseAllFiles(table), kOk);
    EXPECT_FALSE(table.Slot(3).InUse());
    EXPECT_FALSE(table.Slot(6).InUse());
    EXPECT_EQ(table.Slot(3).Handle(), -1);
    EXPECT_EQ(table.Slot(3).lz, 2);  // parameters outlive the close
    ASSERT_EQ(OpenCube(name, 2, 2, 2, 3), kOk);
    // Closing with true also deletes the file.
    ASSERT_EQ(CloseFile(table, 3, true), kOk);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(DataAccessTest, CreateErrors) {
    int handle = 0;
    ASSERT_EQ(Assign3D(table, 1, 1, 2, 2, 2, "", dir.Path("C.VK3")), kOk);
    // A by-channels cube cannot be created in mode 1.
    EXPECT_EQ(CreateFile(table, 1, 1, handle), kCreateOldByChannels);
    // Assigning slot 1 again replaces the cube parameters. The parent directory does not exist, so
    // the create itself fails.
    ASSERT_EQ(Assign2D(table, 1, 2, 2, "", dir.Path("missing/dir/I.KV2")), kOk);
    EXPECT_EQ(CreateFile(table, 1, 0, handle), kCreateCannotCreate);
    // A directory where the file should be cannot be deleted.
    std::filesystem::create_directory(dir.Path("D.KV2"));
    ASSERT_EQ(Assign2D(table, 1, 2, 2, "", dir.Path("D.KV2")), kOk);
    EXPECT_EQ(CreateFile(table, 1, 0, handle), kCreateCannotDelete);
}

TEST_F(DataAccessTest, OpenErrors) {
    ASSERT_EQ(Assign2D(table, 0, 2, 2, "", dir.Path("NONE.KV2")), kOk);
    int i = 0, handle = 0;
    std::string comment;
    EXPECT_EQ(OpenFile(table, 0, 0, i, i, i, handle, comment), kOpenCannotOpen);
    // A native file asked for as an old-integer one has no parameter file.
    const std::string name = MakeCube(2, 2, 2);
    ASSERT_EQ(Assign3D(table, 0, 0, 2, 2, 2, "", name), kOk);
    EXPECT_EQ(OpenFile(table, 0, 1, i, i, i, handle, comment), kOldParamsCannotOpen);
}

// Opens the read-only cube, reads it and tries to write it. Returns 0 when it
// reads and the write fails as "cannot write", another number otherwise.
int ReadOnlyCheck(const std::string& name) {
    // The function uses its own table so it can run unchanged inside a child process. Each failing
    // step returns its own number, which becomes the child's exit code.
    DataFileTable table;
    InitTable(table);
    if (Assign3D(table, 0, 0, 2, 2, 2, "", name) != kOk) return 1;
    int a = 0, b = 0, c = 0, handle = 0;
    std::string comment;
    if (OpenFile(table, 0, 0, a, b, c, handle, comment) != kOk) return 2;
    float values[2] = {};
    // The spectrum at (1, 1) starts with 100 + 10 = 110.
    if (ReadSpectrum3D(table, 0, 1, 1, 2, values) != kOk || values[0] != 110.0f) return 3;
    if (WriteSpectrum3D(table, 0, 0, 0, 2, values) != kWrite3DCannotWrite) return 4;
    return 0;
}

// Permissions are never changed: a read-only input is read, and writing to it
// fails with the "cannot write" codes.
TEST_F(DataAccessTest, ReadOnlyFileOpensReadOnly) {
    const std::string name = MakeCube(2, 2, 2);
    // The mode becomes read-only for everyone (0444), and the last check in this test expects it
    // to stay that way.
    ASSERT_EQ(::chmod(name.c_str(), S_IRUSR | S_IRGRP | S_IROTH), 0);
    if (::geteuid() == 0) {
        // root writes anything, so check as an unprivileged user in a child.
        ASSERT_EQ(::chmod(dir.Root().c_str(), 0755), 0);
        // The block runs in a child process. The group is changed before the user because an
        // unprivileged process can no longer change its gid. Exit code 9 marks a failed switch and
        // cannot be confused with ReadOnlyCheck's 0 to 4. std::_Exit ends the child without
        // unwinding or running exit handlers, so the fixture's objects are not destroyed there.
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(9);
                std::_Exit(ReadOnlyCheck(name));
            },
            testing::ExitedWithCode(0), "");
    } else {
        EXPECT_EQ(ReadOnlyCheck(name), 0);
    }
    struct stat st {};
    // The file mode is read back after the open, read and failed write, to show that permissions
    // were left untouched.
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(0444));
}

}  // namespace
}  // namespace kvw
