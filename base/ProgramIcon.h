#pragma once
// The program's icon: the set square with the red angle, embedded as PNGs of the icon theme's sizes.
// Every window of the program shows it; the installed icon theme gets the same files (and the SVG
// they are rendered from). This does not register anything with the desktop.

#include <array>

class QIcon;

namespace qd {

inline constexpr std::array<int, 7> ProgramIconSizes = {16, 22, 24, 32, 48, 64, 128};

// The icon with all embedded sizes; the toolkit picks the size that fits (also on high-density
// screens). Made on the first call, the files are read when a size is first drawn.
const QIcon& ProgramIcon();

} // namespace qd
