#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/context.h"

// The minimum and maximum search of the file information page.
namespace kvw {

struct MinMaxResult {
    std::int64_t scanned = 0;
    std::int64_t nulls = 0;
    float min = 3.1e38f;
    float max = -3.1e38f;
    int minX = -1, minY = -1, minZ = -1;
    int maxX = -1, maxY = -1, maxZ = -1;
    int nbdim = 2;
    // What a caller needs to name the extremes in the file's own axes.
    int ly = 0;
    int byChannels = 0;
    int kind = 0;
};

// Identifies and opens the file in slot 0 and scans every value, letting the
// front end handle events (and so Abort) before each line or row of pixels.
// Returns 0 with the result, a library status (already reported), or -1 when
// the user stopped the search. The file stays open in slot 0.
[[nodiscard]] int SearchMinMax(Context& context, const std::string& name, MinMaxResult& result);

// The four result lines, exactly as the dialog shows them.
[[nodiscard]] std::vector<std::string> MinMaxLines(const MinMaxResult& result);

inline constexpr int kSearchStopped = -1;

}  // namespace kvw
