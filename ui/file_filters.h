#pragma once

#include <QString>

#include <string_view>

namespace kvw::ui {

// Turns a filter written as "description|patterns|description|patterns" into
// Qt's "description (patterns);;..." form. Names on this system are case
// sensitive, so each pattern is offered in upper and lower case; "*.*" (all
// files) becomes "*", and an empty pattern (files without an extension, which
// the library names with a final ".") becomes "*.".
[[nodiscard]] QString QtFileFilter(std::string_view filter);

}  // namespace kvw::ui
