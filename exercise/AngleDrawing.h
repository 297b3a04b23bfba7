#pragma once
// Angle drawing of the exercise window: the angle of a picture exercise (two black legs from the
// centre, a black arc of radius 40 marking the inside, the Greek letter beside the vertex) and the
// red overlay of a wrong estimate (a ray of 100 px and a cross-hatched sector of radius 25).
//
// These are plain functions on a Canvas: they draw the picture and nothing else. Erasing and
// showing the drawing area and remembering that an angle was drawn (AngleDrawn) belong to the
// exercise window that calls them.
//
// Geometry: a bearing is a direction in degrees clockwise on the screen from straight up. Points
// on a bearing are computed in extended precision (long double) and cut toward zero after the
// multiplication by the distance, so every picture comes out pixel for pixel the same on every run.

#include "base/Canvas.h"

#include <QPoint>
#include <QString>
#include <string>

namespace qd {

// Radians of the screen angle that belongs to a bearing: B / 360 * 2 pi - pi / 2 (0 is to the
// right, growing clockwise on the screen because y grows downwards).
long double BearingToRadians(long double bearingDeg);

// v cut toward zero (3.9 -> 3, -3.9 -> -3). Values beyond the int range are clamped and NaN gives
// 0, so no input is undefined behaviour.
int TruncToInt(long double v);

// The point at distance r from (xc, yc) along a bearing:
// (xc + trunc(cos(theta) * r), yc + trunc(sin(theta) * r)) with theta = BearingToRadians(bearing).
QPoint BearingPoint(int xc, int yc, long double bearingDeg, int r);

// End of the first leg for AngleTurn 1 to 8 (bearing 45 * AngleTurn): on the square of half side
// 150 around the vertex, so the diagonal legs are about 212 px long and the others 150 px. Other
// turns are taken modulo 8 (0 is 8), like the bearing they stand for.
QPoint FirstLegEnd(int xc, int yc, int angleTurn);

// Draws the angle of an exercise onto the whole area of width x height: clears it to silver, then
// legs, arc, letter (letterKey is a key letter "a", "b", "g", "d" or "e", shown in the "Symbol"
// font as a Greek letter) and, for multiples of 180 degrees, a short stroke through the vertex.
// Leaves the canvas with a black pen of width 1, a clear brush and the font "Symbol" 12 pt.
void ZeichneWinkelOn(Canvas& c, int width, int height, int angle, int angleTurn,
                     const QString& letterKey);

// The estimate typed into the answer box: the value of the decimal digits that follow any leading
// spaces; reading stops at the first other character ("30,5" -> 30, ",5" -> 0, "" -> 0, "-5" -> 0).
// Contract: a value that fits a 32-bit signed integer is returned as it is; a larger one (any
// number of digits) is returned reduced modulo 360, computed digit by digit. The reduction keeps
// the direction of the estimate, which is all the overlay shows. Values that fit are not reduced,
// because the ray's end point is cut to whole pixels and may move by one pixel between e and
// e mod 360 (e.g. 375 against 15).
int EstimateFromText(const std::string& text);

// Draws the red estimate overlay over a freshly drawn angle: a red ray of 100 px on the bearing
// 45 * AngleTurn + estimate, and a sector of radius 25 from the direction of the estimate
// counterclockwise to the first leg (that is the estimated angle clockwise from the first leg),
// outlined red and filled with a transparent red diagonal cross-hatch. An estimate that is a
// multiple of 360 (0 included) shows the whole small disc. The pen width is left as it is.
void ZeichneSchaetzungOn(Canvas& c, int width, int height, int angleTurn,
                         const std::string& estimateText);

} // namespace qd
