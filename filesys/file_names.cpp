#include "filesys/file_names.h"

namespace kvw {

std::size_t FirstDotOfFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return path.find('.', start);
}

std::string MakeFileName(std::string_view name) {
    std::string made(name);
    if (FirstDotOfFileName(name) == std::string_view::npos) made += '.';
    return made;
}

}  // namespace kvw
