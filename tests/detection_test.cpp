/*
 * Checks file-type detection and the parameter queries. GetFileType opens a file in the detection
 * slot and reports its kind, dimensions, channel order, byte order and comment in a FileTypeInfo.
 * Get2DParameters and Get3DParameters fill image or cube parameter sets the same way. Files are
 * made three ways: native ones by support writers, old-format and FITS ones through the library's
 * own create path, and Zyn and 64-bit FITS files from raw bytes or cfitsio. Tests also show that
 * detection leaves the detection slot's parameters as it found them and refuses to run while that
 * slot is open.
 */
#include <gtest/gtest.h>

#include <vector>

#include <fitsio.h>

#include "filesys/data_access.h"
#include "filesys/detection.h"
#include "filesys/status_codes.h"
#include "support/native_files.h"
#include "support/temp_dir.h"

namespace kvw {
namespace {

class DetectionTest : public testing::Test {
protected:
    void SetUp() override { InitTable(table); }

    // The native writers build the files directly, so detection is checked against files the
    // library did not write. The comments are checked later.
    static void MakeNativeImage(const std::string& name, int lx, int ly, int swapped = 0) {
        test::WriteNativeImage(name, lx, ly, {}, swapped, "image comment");
    }

    static void MakeNativeCube(const std::string& name, int byChannels, int lx, int ly, int lz, int swapped = 0) {
        test::WriteNativeCube(name, byChannels, lx, ly, lz, {}, swapped, "cube comment");
    }

    // Old-format files are made through the library in mode 1, which also writes the parameter
    // file.
    void MakeOldCube(const std::string& name, int lx, int ly, int lz) {
        ASSERT_EQ(Assign3D(table, 1, 0, lx, ly, lz, "old cube", name), kOk);
        int handle = 0;
        ASSERT_EQ(CreateFile(table, 1, 1, handle), kOk);
        std::vector<float> spectrum(static_cast<std::size_t>(lz), 0.0f);
        // Only the last spectrum is written, which is enough to give the file its full length.
        ASSERT_EQ(WriteSpectrum3D(table, 1, lx - 1, ly - 1, lz, spectrum.data()), kOk);
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
    }

    test::TempDir dir;
    DataFileTable table;
    FileTypeInfo info;
};

TEST_F(DetectionTest, NativeImageAndItsLengthCheck) {
    // The lower-case extension is still recognised.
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

    // The file is resized so its length no longer fits a 100x50 native image, and detection then
    // refuses it.
    std::filesystem::resize_file(name, 20257);
    EXPECT_EQ(GetFileType(table, name, info), kFileTypeUnknown);
}

TEST_F(DetectionTest, NativeCubes) {
    struct Case {
        int byChannels;
        int swapped;
    };
    // All four combinations of channel order and byte order are written to the same name, each
    // overwriting the last.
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
    // 1600 bytes for 10 * 10 * 8 = 800 values means two bytes per value.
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
    // The parameter file's first line does not read as expected, and the specific status 171 is
    // returned instead of a generic one.
    EXPECT_EQ(GetFileType(table, dir.Path("I.VK2"), info), 171);
}

TEST_F(DetectionTest, FailuresAndUnidentifiedFiles) {
    // A cube under an image extension is refused. "NOEXT" is looked up as "NOEXT.", which does not
    // exist, so it fails to open.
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
    // The detection slot is preset with marker values that detection must leave in place.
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
    // A cube queried as an image is refused as incoherent.
    EXPECT_EQ(Get2DParameters(table, 0, ip, comment, name), kReadParamsIncoherent);
}

// FITS files written through the library, as every reader will meet them.
TEST_F(DetectionTest, FitsImagesAndCubes) {
    struct Case {
        const char* name;
        int nbdim;
        int kind;
        int byChannels;
    };
    // Each case is created with the given kind through slot 1, closed, and then detected.
    // Detection must report that kind again with the same sizes.
    const Case cases[] = {
        {"I16.fits", 2, 5, 0}, {"I64.FIT", 2, 3, 0}, {"C16.fits", 3, 5, 0}, {"C8.fit", 3, 4, 1}, {"C32.FITS", 3, 6, 1},
        {"CF.fits", 3, 2, 1},
    };
    for (const auto& c : cases) {
        const std::string name = dir.Path(c.name);
        if (c.nbdim == 2) {
            ASSERT_EQ(Assign2D(table, 1, 7, 5, "fits image", name), kOk);
        } else {
            ASSERT_EQ(Assign3D(table, 1, c.byChannels, 7, 5, 3, "fits cube", name), kOk);
        }
        int handle = 0;
        ASSERT_EQ(CreateFile(table, 1, c.kind, handle), kOk) << c.name;
        // FITS files report handle 100 instead of a descriptor.
        EXPECT_EQ(handle, 100);
        ASSERT_EQ(CloseFile(table, 1, false), kOk);
        ASSERT_EQ(GetFileType(table, name, info), kOk) << c.name;
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_EQ(info.nbdim, c.nbdim) << c.name;
        EXPECT_EQ(info.lx, 7) << c.name;
        EXPECT_EQ(info.ly, 5) << c.name;
        EXPECT_EQ(info.lz, c.nbdim == 3 ? 3 : 1) << c.name;
        EXPECT_EQ(info.byChannels, c.nbdim == 3 ? c.byChannels : 0) << c.name;
    }
    // The same FITS bytes under another extension are not identified.
    std::filesystem::copy_file(dir.Path("I16.fits"), dir.Path("I16.dat"));
    EXPECT_EQ(GetFileType(table, dir.Path("I16.dat"), info), kFileTypeUnknown);
}

TEST_F(DetectionTest, ZynHeaders) {
    // The helper builds a 320-byte header: the text padded with spaces to 256 bytes, then 64 NUL
    // bytes.
    auto header = [](std::string text) {
        text.resize(256, ' ');
        return text + std::string(64, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        int kind;
        int lx, ly, lz;
        const char* comment;
    };
    // Names already end in a dot, matching the dotted name detection looks for when given one
    // without an extension. An old header gives one size that serves as both lx and ly, and its
    // comment is the header text without padding.
    const Case cases[] = {
        {"NEW.", header("new  256  256   32"), kOk, 12, 256, 256, 32, ""},
        {"OLD.", header(" 128  24 6562.78   1 6600.0    NGC 7331 scan"), kOk, 11, 128, 128, 24,
         " 128  24 6562.78   1 6600.0    NGC 7331 scan"},
        // A space-led header that does not scan as five fields is not a Zyn file.
        {"BAD.", header(" not a header at all"), kFileTypeUnknown, 0, 0, 0, 0, ""},
        {"ZERO.", header("new    0  256   32"), kFileTypeUnknown, 0, 0, 0, 0, ""},
        {"TEXT.", header("hello"), kFileTypeUnknown, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        test::WriteBytes(dir.Path(c.name), c.bytes);
        FileTypeInfo found;
        ASSERT_EQ(GetFileType(table, dir.Path(c.name), found), c.status) << c.name;
        // Rejected headers are only checked for their status.
        if (c.status != kOk) continue;
        EXPECT_EQ(found.kind, c.kind) << c.name;
        EXPECT_EQ(found.nbdim, 3) << c.name;
        EXPECT_EQ(found.byChannels, 1) << c.name;
        EXPECT_EQ(found.lx, c.lx) << c.name;
        EXPECT_EQ(found.ly, c.ly) << c.name;
        EXPECT_EQ(found.lz, c.lz) << c.name;
        EXPECT_EQ(found.comment, c.comment) << c.name;
    }
}

TEST_F(DetectionTest, FitsOfAnotherBitpixIsNotIdentified) {
    const std::string name = dir.Path("B64.fits");
    fitsfile* f = nullptr;
    int status = 0;
    long axes[2] = {4, 3};
    // A 64-bit integer image is written with cfitsio directly, since the library offers no kind
    // for it.
    fits_create_diskfile(&f, name.c_str(), &status);
    fits_create_img(f, LONGLONG_IMG, 2, axes, &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GetFileType(table, name, info), kFileTypeUnknown);
    ASSERT_EQ(Assign2D(table, 0, 4, 3, "", name), kOk);
    int lx = 0, ly = 0, lz = 0, handle = 0;
    std::string comment;
    // Opening as kind 2 fails with a wrong-type code and leaves kind 7 in the slot. CloseAllFiles
    // still succeeds afterwards.
    EXPECT_EQ(OpenFile(table, 0, 2, lx, ly, lz, handle, comment), kOpenWrongType);
    EXPECT_EQ(table.Slot(0).kind, 7);
    EXPECT_EQ(CloseAllFiles(table), kOk);
}

TEST_F(DetectionTest, FitsImageLineZeroIsTheLastRow) {
    const std::string name = dir.Path("I.fits");
    ASSERT_EQ(Assign2D(table, 1, 2, 3, "", name), kOk);
    int handle = 0;
    ASSERT_EQ(CreateFile(table, 1, 2, handle), kOk);
    for (int y = 0; y < 3; ++y) {
        float line[2] = {static_cast<float>(10 * y), static_cast<float>(10 * y + 1)};
        // Line y holds 10*y and 10*y + 1.
        ASSERT_EQ(WriteLine2D(table, 1, y, 2, line, 1), kOk);
    }
    ASSERT_EQ(CloseFile(table, 1, false), kOk);
    fitsfile* f = nullptr;
    int status = 0;
    float first[2] = {};
    int anyNull = 0;
    fits_open_diskfile(&f, name.c_str(), READONLY, &status);
    fits_read_img_flt(f, 0, 1, 2, 0.0f, first, &anyNull, &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(first[0], 20.0f);  // FITS row 1 is the system's last line
}

}  // namespace
}  // namespace kvw
