#pragma once

#include <optional>
#include <string_view>

// Reading numbers typed into edit boxes and grid cells, as "%d" and "%f" read
// them: leading blanks, then the longest number at the start; the rest of the
// text is ignored. Nothing when the text does not start with a number.
namespace kvw::ui {

// Values beyond the int range are refused.
[[nodiscard]] std::optional<int> ParseInteger(std::string_view text);

// Only finite decimal numbers count: "inf", "nan", hexadecimal and values
// beyond the float range are refused, so nothing absurd reaches a file.
[[nodiscard]] std::optional<float> ParseFloat(std::string_view text);

}  // namespace kvw::ui
