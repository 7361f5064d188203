#pragma once

#include <bit>
#include <cstdint>

namespace kvw {

// The undefined-pixel value. Files written by earlier versions hold exactly this
// bit pattern, so it is pinned here rather than left to a decimal literal.
inline constexpr float BlankValue = std::bit_cast<float>(std::uint32_t{0xFF6937D4u});
static_assert(BlankValue == -3.1e38f);

}  // namespace kvw
