#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/context.h"

// The dump and modify page: the values of one image line or one pixel spectrum
// of a cube ordered by spectra, listed, and changed in place.
namespace kvw {

// The texts of the dialog shown for a cube ordered by channels, "ordred" as
// the dialog has always read.
inline constexpr const char* kDumpByChannelsTexts[] = {
    "ERROR  !", "The dump function is only available for 3D files ordered by spectra",
    "This file is ordred by channels !"};

// Returned by OpenDumpFile for a cube ordered by channels (nothing reported).
inline constexpr int kDumpByChannels = -2;

struct DumpFile {
    std::string name;
    int kind = 0;
    int nbdim = 2;
    int lx = 0;
    int ly = 0;
    int lz = 1;
    int byChannels = 0;  // only when opened with channelCubes
    std::string comment;
};

// 1-based coordinates: the line of an image, or x and y of a cube.
struct DumpPoint {
    int first = 1;
    int second = 1;
};

// Identifies the file and opens it read-only in slot 0 for dumping. Returns 0,
// a library status (already reported), or kDumpByChannels.
// With `channelCubes` (the command line) a cube ordered by channels is opened
// too, and a spectrum is read from its channel planes; it cannot be saved.
[[nodiscard]] int OpenDumpFile(Context& context, const std::string& name, DumpFile& file, bool channelCubes = false);

// The library's line number of line y (0 at the top) of channel `channel` of
// a cube by channels. FITS planes are read bottom up, as the
// conversions read them, so that a pixel is the same one in either ordering.
[[nodiscard]] int ChannelPlaneLine(const DumpFile& file, int channel, int y);

// A coordinate as typed: a number from 1 to `limit`, anything else gives 1.
[[nodiscard]] int ParseDumpCoordinate(const std::string& text, int limit);

// Reads the values at the point (image lines without blank mapping). Returns 0
// or the library status, reported.
[[nodiscard]] int ReadDumpValues(Context& context, const DumpFile& file, DumpPoint point, std::vector<float>& values);

// Writes the values back, changing only those given: value i keeps the file's
// exact present value where edits[i] is empty. The file is open for writing
// only during the save, and the save is complete (the file closed) when it
// returns; slot 0 then holds it read-only again. Returns 0 or the library
// status, reported.
[[nodiscard]] int SaveDumpValues(Context& context, const DumpFile& file, DumpPoint point,
                                 const std::vector<std::optional<float>>& edits);

// The listing lines: the file name, "Line %d" or "Pixel %d %d", one "%5d     %G"
// line per value, then six empty lines.
[[nodiscard]] std::vector<std::string> DumpListing(const DumpFile& file, DumpPoint point,
                                                   const std::vector<float>& values);

// The dimension text of the page: "lx=%d     ly=%d" or "lx= %d     ly= %d     lz= %d".
[[nodiscard]] std::string DumpDimensionsText(const DumpFile& file);

}  // namespace kvw
