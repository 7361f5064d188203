#include "filesys/file_names.h"

namespace kvw {

PathSplit SplitAtLastSlash(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {{}, path, 0};
    // A file of the root directory keeps "/" as its directory; an empty one
    // would send it to the current directory instead.
    return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1), slash + 1};
}

std::size_t FirstDotOfFileName(std::string_view path) { return path.find('.', SplitAtLastSlash(path).nameStart); }

std::string MakeFileName(std::string_view name) {
    std::string made(name);
    if (FirstDotOfFileName(name) == std::string_view::npos) made += '.';
    return made;
}

}  // namespace kvw
