// The library's side of the FITS interoperability check (fits_interop.py):
//
//   fits_interop_tool write DIR         writes every kind of FITS file the library
//                                       writes, with DIR/manifest.tsv describing them
//                                       and DIR/NAME.f32 holding their values
//   fits_interop_tool read FILE OUT     reads FILE, prints what the header gave
//                                       ("kind nbdim byChannels lx ly lz") and
//                                       writes its values to OUT
//
// Values files hold float32 in the machine's byte order, in the library's logical
// order: index (c*ly + y)*lx + x for pixel x of line y (0 at the top) of channel c.
// Exit status 0 on success, 1 with a message on stderr otherwise.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "filesys/data_file_table.h"
#include "filesys/fits_access.h"
#include "filesys/status_codes.h"
#include "support/fits_test_support.h"

namespace {

using kvw::BlankValue;
using kvw::FileKind;
using kvw::fits_test::Shape;

// Dimensions that all differ, lz below ly so cubes ordered by spectra read back as
// such, and large enough that the data spans several FITS blocks.
constexpr int kLx = 17;
constexpr int kLy = 11;
constexpr int kLz = 4;

int BitpixOf(FileKind kind) {
    switch (kind) {
        case FileKind::kFitsFloat32: return -32;
        case FileKind::kFitsFloat64: return -64;
        case FileKind::kFitsInt8: return 8;
        case FileKind::kFitsInt16: return 16;
        case FileKind::kFitsInt32: return 32;
        default: return 0;
    }
}

// Values that use the whole range of each integer kind but its BLANK value (all
// exact as floats), for the float kinds fractions, large and tiny magnitudes,
// and a few blanks in every kind.
std::vector<float> Pattern(FileKind kind, std::size_t count) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const long n = static_cast<long>(i);
        switch (kind) {
            case FileKind::kFitsInt8: values[i] = static_cast<float>((n * 37) % 255); break;
            case FileKind::kFitsInt16: values[i] = static_cast<float>((n * 997) % 65535 - 32767); break;
            case FileKind::kFitsInt32: values[i] = static_cast<float>((n * 123457) % 16777216 - 8388608); break;
            default: {
                const float magnitude = i % 11 == 0 ? 1.0e30f : i % 13 == 0 ? 1.0e-30f : 100.0f;
                values[i] = magnitude * std::sin(static_cast<float>(i) * 0.37f);
            }
        }
        if (i % 97 == 5) values[i] = BlankValue;
    }
    return values;
}

bool WriteValues(const std::string& path, const std::vector<float>& values) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
    return static_cast<bool>(out);
}

int Fail(const std::string& what) {
    std::cerr << "cannot " << what << "\n";
    return 1;
}

int Fail(const std::string& what, int status) { return Fail(what + ": " + kvw::ErrorMessage(status)); }

int WriteAll(const std::string& dir) {
    std::ofstream manifest(dir + "/manifest.tsv");
    manifest << "name\tkind\tbitpix\tnbdim\tbyChannels\tlx\tly\tlz\tmin\tmax\tcomment\n";
    kvw::DataFileTable table;
    kvw::InitTable(table);
    constexpr int kSlot = kvw::kOutputSlot;
    for (FileKind kind : {FileKind::kFitsFloat32, FileKind::kFitsFloat64, FileKind::kFitsInt8, FileKind::kFitsInt16,
                          FileKind::kFitsInt32}) {
        for (Shape shape : {Shape::kImage, Shape::kCubeByChannels, Shape::kCubeBySpectra}) {
            const std::string name = std::string(kvw::fits_test::ShapeName(shape)) + "Bitpix" +
                                     std::to_string(BitpixOf(kind));
            const std::string comment = "KVwFT interoperability check: " + name;
            kvw::FileSlot& slot = table.Slot(kSlot);
            kvw::fits_test::SetUpSlot(slot, dir + "/" + name + ".fits", shape, static_cast<int>(kind), kLx, kLy, kLz,
                                      comment);
            std::vector<float> values = Pattern(kind, kvw::fits_test::ValueCount(slot));
            // The extremes as the engine finds them: blanks left out.
            float min = 0.0f;
            float max = 0.0f;
            bool first = true;
            for (float v : values) {
                if (v == BlankValue) continue;
                min = first ? v : std::min(min, v);
                max = first ? v : std::max(max, v);
                first = false;
            }
            if (int status = kvw::FitsCreate(slot); status != 0) return Fail("create " + name, status);
            if (int status = kvw::FitsWriteHeader(slot); status != 0) return Fail("write the header of " + name, status);
            std::vector<float> copy = values;
            if (int status = kvw::fits_test::TransferAll(slot, copy, true); status != 0) return Fail("write the data of " + name, status);
            if (int status = kvw::ModifyFitsParameters(table, kSlot, min, max); status != 0) {
                return Fail("set DATAMIN and DATAMAX of " + name, status);
            }
            if (int status = kvw::FitsClose(slot); status != 0) return Fail("close " + name, status);
            if (!WriteValues(dir + "/" + name + ".f32", values)) return Fail("write the values of " + name);
            char extremes[64];
            std::snprintf(extremes, sizeof extremes, "%.9g\t%.9g", static_cast<double>(min), static_cast<double>(max));
            manifest << name << "\t" << static_cast<int>(kind) << "\t" << BitpixOf(kind) << "\t" << slot.nbdim << "\t"
                     << slot.byChannels << "\t" << slot.lx << "\t" << slot.ly << "\t" << slot.lz << "\t" << extremes
                     << "\t" << comment << "\n";
        }
    }
    return manifest ? 0 : Fail("write the manifest");
}

int ReadOne(const std::string& path, const std::string& out) {
    kvw::FileSlot slot;
    slot.fileName = path;
    std::vector<float> values;
    if (int status = kvw::fits_test::ReadWholeFile(slot, values); status != 0) return Fail("read " + path, status);
    std::cout << slot.kind << " " << slot.nbdim << " " << slot.byChannels << " " << slot.lx << " " << slot.ly << " "
              << slot.lz << "\n";
    return WriteValues(out, values) ? 0 : Fail("write the values to " + out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "write") return WriteAll(args[1]);
    if (args.size() == 3 && args[0] == "read") return ReadOne(args[1], args[2]);
    std::cerr << "usage: fits_interop_tool write DIR | read FILE OUT\n";
    return 1;
}
