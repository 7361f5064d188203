#pragma once

#include <string>
#include <string_view>

namespace kvw {

// A JSON string literal of `text`, quotes included: control characters are
// escaped, every other byte passes as it is (names and comments are bytes).
[[nodiscard]] std::string JsonString(std::string_view text);

// A float as a JSON number with enough digits to read back the same value;
// "null" for infinities and NaN, which JSON has no words for.
[[nodiscard]] std::string JsonFloat(double value);

}  // namespace kvw
