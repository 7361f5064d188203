#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvw {

// A path split at its last "/": the directory is "/" for a file of the root
// directory and empty for a bare name; the name is what follows the slash.
struct PathSplit {
    std::string_view directory;
    std::string_view name;
    std::size_t nameStart = 0;  // position of the name in the path
};
[[nodiscard]] PathSplit SplitAtLastSlash(std::string_view path);

// Position, in the whole path, of the first "." of its last component; npos when
// that component has none. Dots in directory names never count.
[[nodiscard]] std::size_t FirstDotOfFileName(std::string_view path);

// The name as the assign operations store it: one without any "." in its last
// component gets one appended ("IMAGE" becomes "IMAGE."), because the formats
// tell a file's type by what follows that dot.
[[nodiscard]] std::string MakeFileName(std::string_view name);

}  // namespace kvw
