#pragma once
// The set square view of the exercise window: one of four pictures of a set square (a transparent
// right triangle with a centimetre ruler on its long edge and a double protractor scale around the
// middle of that edge), stretched into the drawing area, with the angle to be read drawn over it in
// red — the first leg along the long edge, the second leg from the protractor's centre across the
// scales, and a small arc between them.
// Eight variants: which picture (which way the set square is turned) and which half of the long edge
// carries the first leg. The drawing keeps no state; the pictures are loaded once, on first use.
// Not here: choosing the variant and the angle, the question text and the checking of the answer.

#include "base/Canvas.h"
#include "exercise/Metafile.h"

#include <QPoint>
#include <QRect>

namespace qd {

// One of the four set square pictures: its resource name, its bounding box and where the protractor
// centre O lies in it, and how far the set square is turned clockwise from "Geo1" (long edge at the
// top, body below).
struct GeoPictureInfo {
    const char* name;
    int left, top, right, bottom;   // bounding box in picture units (1/1000 inch)
    double ox, oy;                  // protractor centre O in picture units
    int turn;                       // clockwise turn in degrees
};
const GeoPictureInfo& GeoPictureTable(int picture);   // picture 1 to 4

// The picture, loaded from the program's resources on first use; empty if it cannot be loaded,
// which is a defect of the build.
const PlaceableMetafile& GeoPicture(int picture);

// Where everything of a set square exercise goes in a drawing area of W x H pixels.
struct GeoGeometry {
    int picture = 0;        // 1 to 4
    QRect target;           // the picture's rectangle: (0, 0) with width and height in pixels
    QPoint vertex;          // the angle's vertex, on the protractor centre O
    QPoint firstLegEnd;
    QPoint secondLegEnd;    // (X, Y), 300 px from the vertex
    QPoint arcStart, arcEnd;   // directions of the arc, which runs counterclockwise from start to end
};

// Geometry of variant 1 to 8 for an angle of s degrees (1 to 180). The second leg's direction is
// worked out in extended precision and its end point cut towards zero, as the drawing has always
// done. Throws std::out_of_range for a variant outside 1 to 8.
GeoGeometry GeoLayout(int W, int H, int variant, long double s);

// Draws the set square exercise onto c: clears the drawing area silver, draws the variant's picture
// stretched into its target rectangle and moved by the fraction of a pixel that puts its protractor
// centre exactly on the vertex (so the long edge lies under the red first leg), then the red first
// leg, the red arc in the box (cx - 49, cy - 49) to (cx + 50, cy + 50) and the red second leg. The
// caller erases the surface first (the "repaint at once" of the drawing area). Leaves the pen red and width 1, the brush
// silver and solid.
void DrawGeoOn(Canvas& c, int W, int H, int variant, long double s);

} // namespace qd
