#pragma once
// Which of the exercise window's two layouts a screen gets, and how far the whole program must be
// made smaller where not even the small one fits. Sizes are in the units the windows are laid out
// in (logical pixels, after the desktop's scaling) and outer sizes, frame and caption included.

#include <QSize>

namespace qd {

inline constexpr QSize kSmallLayoutOuter{750, 540};   // scale 1.0
inline constexpr QSize kLargeLayoutOuter{952, 655};   // scale 1.28

// 1.28 where the screen's area (without its panels) holds the large window, otherwise 1.0. A
// screen of 768 pixels and more gets the large layout, one of 600 and less the small one; between
// them it is the window that must fit, not a height named in advance (1366 x 768 at 125 % is 614
// pixels high, and the large window would reach below it). `frameExcess` is what the window
// manager's frame adds beyond the frame the outer sizes were made for.
double LayoutScaleFor(QSize area, QSize frameExcess = {});

// 1 where the area holds the small window; below that the factor by which every size of the program
// must shrink (on top of the desktop's scaling) so that it does, cut down to whole hundredths so
// that the rounding of the area in the smaller units cannot take back the fit.
double ShrinkFactorFor(QSize area);

} // namespace qd
