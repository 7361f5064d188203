#pragma once

#include <ostream>

namespace kvw {

// `kvwft formats`: every input and output code of the 3-D and 2-D catalogues
// with its name, extensions, value type, ordering and byte order, as a table
// or (json) as one JSON object. Returns the exit status.
int RunFormats(bool json, std::ostream& out);

}  // namespace kvw
