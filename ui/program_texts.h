#pragma once

#include <span>
#include <string_view>

// The fixed texts the windows show: the presentation page, the macro
// instructions, the help pages, the about box and the slices help.
namespace kvw::ui {

[[nodiscard]] std::span<const std::string_view> PresentationLines();
[[nodiscard]] std::span<const std::string_view> MacroInstructionLines();
[[nodiscard]] std::span<const std::string_view> FileParametersLines();
[[nodiscard]] std::span<const std::string_view> FormatsHelpLines();
[[nodiscard]] std::span<const std::string_view> VersionsHelpLines();
[[nodiscard]] std::span<const std::string_view> AboutLines();
[[nodiscard]] std::span<const std::string_view> SlicesHelpLines();
[[nodiscard]] std::span<const std::string_view> ZynLimitExplanationLines();

// The version label above the pages.
inline constexpr std::string_view kVersionText = "version 2.00  KVwFT";

}  // namespace kvw::ui
