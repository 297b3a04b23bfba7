#pragma once
// PlaceableMetafile: a Windows metafile with the Aldus placeable header (the program's vector
// pictures), checked once when it is loaded and then played onto a painter any number of times,
// stretched so that its bounding box fills a target rectangle (x and y scaled independently).
//
// Load() takes nothing on trust: the key, the header checksum, the metafile header and every record's
// size are checked, and anything malformed (truncated, a record of size 0 or running past the end, a
// point count beyond its record, a use of an object slot that holds nothing) is rejected as a whole.
// A loaded picture is kept as a list of checked drawing steps, so playing it cannot fail.
//
// Played: the map mode, window origin and extent, SaveDC/RestoreDC, pens and brushes (create, select,
// delete), the polygon fill mode, polylines, polygons, MoveTo/LineTo. Records that create other
// objects (fonts, palettes, regions, pattern brushes) take their object slot but draw nothing; every
// other record (text, bitmaps, clipping, raster operations, ...) is skipped.
// Not done: the picture's own idea of its physical size (the "inch" field) — a picture is always
// drawn into the rectangle it is given.

#include <QByteArray>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

namespace qd {

// The part of a picture's coordinates that fills the target, as its map mode, window origin and
// window extent records set it.
struct MetafileWindow {
    int mapMode = 1;   // 7: isotropic, one scale for both axes
    QPointF org, ext;
};

class PlaceableMetafile {
public:
    // Replaces the picture by the one in data; on failure the object is empty and false is returned.
    bool Load(const QByteArray& data);
    bool IsLoaded() const { return loaded; }

    // The bounding box in picture units as stored: left(), top(), right() and bottom() are the
    // header's four values (QRect's width() is therefore one more than right - left).
    QRect BoundingBox() const { return box; }
    int UnitsPerInch() const { return inch; }
    int PolylineCount() const;
    // Every polyline's points in picture units, in drawing order (for checking a picture's content).
    std::vector<QPolygon> Polylines() const;

    // Draws the picture so that its window (the bounding box, unless the picture sets another)
    // fills target: the window's corners land on the centres of the target's corner pixels, and
    // every point is rounded to a whole device pixel, as the pictures were drawn for a pixel screen.
    // A pen of width 0 is one device pixel wide. The painter's state is left as it was.
    void Play(QPainter& painter, const QRectF& target) const;
    // Where Play(painter, target) puts the picture point p (in picture units) when it draws its first
    // line, in the painter's coordinates, before it is rounded to a whole device pixel. Both place
    // points the same way, in the window the picture sets (found when it is loaded).
    QPointF MapPoint(const QPainter& painter, const QRectF& target, QPointF p) const;

private:
    enum class Step : uint8_t {
        MapMode, WindowOrg, WindowExt, SaveDC, RestoreDC, PolyFillMode,
        CreatePen, CreateBrush, CreateOther, Select, Delete,
        Polyline, Polygon, MoveTo, LineTo,
    };
    struct Command {
        Step step;
        int a = 0, b = 0, c = 0;   // meaning by step (slot, style, x/y, ...)
        uint32_t color = 0;        // COLORREF 0x00bbggrr for pens and brushes
        int first = 0, count = 0;  // range in points for polylines and polygons
    };

    struct PlayState;

    bool Parse(const QByteArray& data);
    PlayState StartState() const;
    // Carries out a step that changes the drawing state (window, pens, saved states, position);
    // false for a step that draws, which is left to the caller.
    bool ApplyState(const Command& c, PlayState& state) const;

    bool loaded = false;
    QRect box;
    int inch = 0;
    int tableSize = 0;                 // size of the object table
    std::vector<Command> commands;
    std::vector<QPoint> points;
    MetafileWindow drawWindow;   // the window the first line is drawn in
};

// Loads the program's picture ":/geo/<name>.wmf" (for example "Geo1").
bool LoadMetafileResource(const QString& name, PlaceableMetafile& picture);

} // namespace qd
