#pragma once

#include <string>
#include <string_view>

namespace kvw {

// What a status's fixed text does not say, for the line a command line prints
// under it: the file concerned and the system's reason (`systemError`, an errno
// value, used only for statuses that come from a failed system call), or
// CFITSIO's own text for a FITS status. Empty when there is nothing to add.
[[nodiscard]] std::string StatusContext(int status, std::string_view file, int systemError);

}  // namespace kvw
