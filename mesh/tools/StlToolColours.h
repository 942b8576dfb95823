#pragma once
// Colours of the solids in the STL tools' previews, as the scene's object
// colours hold them: 0x00BBGGRR, red in the low byte.

#include <array>
#include <cstdint>

namespace stl_colours {

inline constexpr uint32_t kBaseSolid = 0xFFFF00;  // cyan
inline constexpr uint32_t kToolSolid = 0x00FF00;  // green
inline constexpr uint32_t kSelected = 0x0000FF;   // red: results and the selected solid

// The colours of listed solids, taken by their file's running number.
inline constexpr std::array<uint32_t, 20> kPalette = {
    0xFFFFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x000000, 0x808080, 0xC0C0C0, 0x0000FF,
    0x7F7FFF, 0x0000CC, 0x6666CC, 0x000099, 0x4C4C99, 0x00007F, 0x3F3F7F, 0x00004C, 0x26264C, 0x003FFF};

inline uint32_t ForNumber(int32_t runningNumber)
{
    const int32_t n = runningNumber % static_cast<int32_t>(kPalette.size());
    return kPalette[static_cast<std::size_t>(n < 0 ? -n : n)];
}

}  // namespace stl_colours
