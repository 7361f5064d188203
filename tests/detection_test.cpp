#include <gtest/gtest.h>

#include <vector>

#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/status_codes.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

class DetectionTest : public testing::Test {
protected:
    void SetUp() override { InitTable(table); }

    void MakeNativeImage(const std::string& name, int lx, int ly, int swapped = 0) {
        ASSERT_EQ(Assign2D(table, 1, lx, ly, "image comment", name), kOk);
        table.Slot(1).swapped = swapped;
        int handle = 0;
        ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
    }

    void MakeNativeCube(const std::string& name, int byChannels, int lx, int ly, int lz, int swapped = 0) {
        ASSERT_EQ(Assign3D(table, 1, byChannels, lx, ly, lz, "cube comment", name), kOk);
        table.Slot(1).swapped = swapped;
        int handle = 0;
        ASSERT_EQ(CreateFile(table, 1, 0, handle), kOk);
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
    }

    void MakeOldCube(const std::string& name, int lx, int ly, int lz) {
        ASSERT_EQ(Assign3D(table, 1, 0, lx, ly, lz, "old cube", name), kOk);
        int handle = 0;
        ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
        std::vector<float> spectrum(static_cast<std::size_t>(lz), 0.0f);
        ASSERT_EQ(WriteSpectrum3D(table, 1, lx - 1, ly - 1, lz, spectrum.data()), kOk);
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
    }

    test::TempDir dir;
    DataFileTable table;
    FileTypeInfo info;
};

TEST_F(DetectionTest, NativeImageAndItsLengthCheck) {
    const std::string name = dir.Path("IMAGE.kv2");  // extensions ignore letter case
    MakeNativeImage(name, 100, 50);
    ASSERT_EQ(GetFileType(table, name, info), kOk);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.nbdim, 2);
    EXPECT_EQ(info.lx, 100);
    EXPECT_EQ(info.ly, 50);
    EXPECT_EQ(info.lz, 1);
    EXPECT_EQ(info.swapped, 0);
    EXPECT_EQ(info.comment, "image comment");

    std::filesystem::resize_file(name, 20257);
    EXPECT_EQ(GetFileType(table, name, info), kFileTypeUnknown);
}

TEST_F(DetectionTest, NativeCubes) {
    struct Case {
        int byChannels;
        int swapped;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        const std::string name = dir.Path("CUBE.KV3");
        MakeNativeCube(name, c.byChannels, 6, 5, 4, c.swapped);
        ASSERT_EQ(GetFileType(table, name, info), kOk);
        EXPECT_EQ(info.kind, 0);
        EXPECT_EQ(info.nbdim, 3);
        EXPECT_EQ(info.lx, 6);
        EXPECT_EQ(info.ly, 5);
        EXPECT_EQ(info.lz, 4);
        EXPECT_EQ(info.byChannels, c.byChannels);
        EXPECT_EQ(info.swapped, c.swapped);
    }
}

TEST_F(DetectionTest, OldCubeAndItsCorruptParameterFile) {
    const std::string name = dir.Path("CUBE.VK3");
    MakeOldCube(name, 10, 10, 8);
    EXPECT_EQ(std::filesystem::file_size(name), 1600u);
    ASSERT_EQ(GetFileType(table, name, info), kOk);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.nbdim, 3);
    EXPECT_EQ(info.lz, 8);
    EXPECT_EQ(info.comment, "old cube");

    // Drop the last line of the parameter file: the fault is named, not hidden.
    std::string parameters = test::ReadText(dir.Path("CUBE.%%3"));
    parameters.resize(parameters.size() - 17);
    test::WriteBytes(dir.Path("CUBE.%%3"), parameters);
    EXPECT_EQ(GetFileType(table, name, info), 179);
}

TEST_F(DetectionTest, OldImageWithCorruptFirstLine) {
    test::WriteBytes(dir.Path("I.VK2"), std::string(8, '\0'));
    test::WriteBytes(dir.Path("I.%%%"), "two two\n");
    EXPECT_EQ(GetFileType(table, dir.Path("I.VK2"), info), 171);
}

TEST_F(DetectionTest, FailuresAndUnidentifiedFiles) {
    MakeNativeCube(dir.Path("CUBE.KV2"), 0, 2, 2, 2);  // a cube named as an image
    test::WriteBytes(dir.Path("EMPTY.KV2"), "");
    test::WriteBytes(dir.Path("TEXT.TXT"), "hello");
    test::WriteBytes(dir.Path("NOEXT"), "hello");  // detection sees "NOEXT." and tries a Zyn header
    struct Case {
        const char* name;
        int status;
    };
    const Case cases[] = {
        {"CUBE.KV2", kFileTypeUnknown}, {"EMPTY.KV2", kFileTypeNoLength}, {"TEXT.TXT", kFileTypeUnknown},
        {"MISSING.KV2", kOpenCannotOpen}, {"NOEXT", kOpenCannotOpen},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileType(table, dir.Path(c.name), info), c.status) << c.name;
}

TEST_F(DetectionTest, SlotNineIsLeftAsFound) {
    const std::string name = dir.Path("IMAGE.KV2");
    MakeNativeImage(name, 4, 3);
    table.Slot(kDetectionSlot).lx = 77;
    table.Slot(kDetectionSlot).xik = 5.0f;
    ASSERT_EQ(GetFileType(table, name, info), kOk);
    EXPECT_FALSE(table.Slot(kDetectionSlot).InUse());
    EXPECT_EQ(table.Slot(kDetectionSlot).lx, 77);
    EXPECT_EQ(table.Slot(kDetectionSlot).xik, 5.0f);

    // In use: refused, and untouched.
    ASSERT_EQ(Assign2D(table, kDetectionSlot, 4, 3, "", name), kOk);
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    ASSERT_EQ(OpenFile(table, kDetectionSlot, 0, lx, ly, lz, handle, comment), kOk);
    const int fd = table.Slot(kDetectionSlot).Handle();
    EXPECT_EQ(GetFileType(table, name, info), kFileTypeSlotBusy);
    ImageParameters image;
    CubeParameters cube;
    std::string queried = name;
    EXPECT_EQ(Get2DParameters(table, 0, image, comment, queried), kGet2DSlotBusy);
    EXPECT_EQ(Get3DParameters(table, 0, cube, comment, queried), kGet3DSlotBusy);
    EXPECT_EQ(table.Slot(kDetectionSlot).Handle(), fd);
}

TEST_F(DetectionTest, ParameterQueries) {
    const std::string image = dir.Path("IMAGE.KV2");
    MakeNativeImage(image, 4, 3);
    const std::string cube = dir.Path("CUBE.KV3");
    MakeNativeCube(cube, 1, 4, 3, 2);

    ImageParameters ip;
    std::string comment;
    std::string name = dir.Path("IMAGE.KV2");
    ASSERT_EQ(Get2DParameters(table, 0, ip, comment, name), kOk);  // 0 x 0 assigned: 47 counts as success
    EXPECT_EQ(ip.lx, 4);
    EXPECT_EQ(ip.nbiso, 1000);
    EXPECT_EQ(comment, "image comment");

    CubeParameters cp;
    cp.vr1 = 12.5f;  // native cubes store vr1: the file's value replaces the one passed in
    name = dir.Path("CUBE.KV3");
    ASSERT_EQ(Get3DParameters(table, 0, cp, comment, name), kOk);
    EXPECT_EQ(cp.byChannels, 1);
    EXPECT_EQ(cp.lz, 2);
    EXPECT_EQ(cp.xl1, 6600.0f);
    EXPECT_EQ(cp.vr1, 0.0f);

    name = dir.Path("CUBE.KV3");
    EXPECT_EQ(Get2DParameters(table, 0, ip, comment, name), kReadParamsIncoherent);
}

}  // namespace
}  // namespace kvw
