#include "exercise/Metafile.h"

#include "base/Canvas.h"

#include <QFile>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace qd {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableBytes = 22;   // the Aldus header in front of the metafile
constexpr int kHeaderBytes = 18;      // METAHEADER

// Record functions (low byte: number, high byte: count of parameter words in the common case).
enum : uint16_t {
    kEof = 0x0000,
    kSaveDC = 0x001E,
    kCreatePalette = 0x00F7,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDC = 0x0127,
    kSelectObject = 0x012D,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kCreateRegion = 0x06FF,
};

constexpr int kMmIsotropic = 7;
constexpr int kPsSolid = 0, kPsNull = 5;
constexpr int kBsSolid = 0, kBsHatched = 2;

uint16_t U16(const uchar* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t S16(const uchar* p) { return int16_t(U16(p)); }
uint32_t U32(const uchar* p) { return uint32_t(U16(p)) | (uint32_t(U16(p + 2)) << 16); }

QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// What a pen or brush slot holds while a picture plays.
struct Object {
    enum Kind { Empty, Pen, Brush, Other } kind = Empty;
    int style = 0, width = 0, hatch = 0;
    uint32_t color = 0;
};

struct DcState {
    Object pen{Object::Pen, 0, 0, 0, 0};          // the default black pen, one pixel
    Object brush{Object::Brush, kBsSolid, 0, 0, 0x00FFFFFF};
    MetafileWindow window;
    QPointF pos;
    Qt::FillRule fill = Qt::OddEvenFill;
};

Qt::PenStyle PenStyle(int s)
{
    switch (s) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case kPsNull: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QBrush MakeBrush(const Object& b)
{
    if (b.style == kBsSolid)
        return QBrush(FromColorRef(b.color));
    if (b.style == kBsHatched) {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(FromColorRef(b.color), hatches[std::clamp(b.hatch, 0, 5)]);
    }
    return Qt::NoBrush;   // hollow, and the pattern brushes this player does not draw
}

// The target in the coordinates a picture is played in: device pixels when the painter only scales
// and moves, so that points can be put on whole pixels (a high-density image gets its finer
// pixels); otherwise the painter's own units.
struct PlayFrame {
    bool snap;
    QRectF rect;
    // What the window spans: from the centre of the first pixel to that of the last when snapping.
    double SpanX() const { return snap ? std::max(0.0, rect.width() - 1) : rect.width(); }
    double SpanY() const { return snap ? std::max(0.0, rect.height() - 1) : rect.height(); }
};

PlayFrame FrameFor(const QPainter& painter, const QRectF& target)
{
    const QTransform device = painter.deviceTransform();
    const bool snap = device.type() <= QTransform::TxScale;
    return {snap, snap ? device.mapRect(target) : target};
}

// Pixels per picture unit on each axis; the isotropic mode takes the smaller scale for both.
void Scales(const PlayFrame& play, const MetafileWindow& w, double& sx, double& sy)
{
    sx = w.ext.x() != 0 ? play.SpanX() / w.ext.x() : 0;
    sy = w.ext.y() != 0 ? play.SpanY() / w.ext.y() : 0;
    if (w.mapMode == kMmIsotropic) {
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
    }
}

// Where the picture point p lands in the frame, before it is put on a whole pixel. Playing and
// MapPoint both place points through here.
QPointF MapToFrame(const PlayFrame& play, const MetafileWindow& w, QPointF p)
{
    double sx, sy;
    Scales(play, w, sx, sy);
    return {play.rect.left() + (p.x() - w.org.x()) * sx, play.rect.top() + (p.y() - w.org.y()) * sy};
}

} // namespace

// What playing keeps from step to step.
struct PlaceableMetafile::PlayState {
    DcState dc;
    std::vector<DcState> saved;
    std::vector<Object> objects;
};

namespace {

} // namespace

bool PlaceableMetafile::Load(const QByteArray& data)
{
    loaded = Parse(data);
    if (!loaded) {
        box = QRect();
        inch = 0;
        tableSize = 0;
        commands.clear();
        points.clear();
        drawWindow = {};
        return false;
    }
    // The window the first line is drawn in, for MapPoint.
    PlayState state = StartState();
    for (const Command& c : commands)
        if (!ApplyState(c, state))
            break;
    drawWindow = state.dc.window;
    return true;
}

PlaceableMetafile::PlayState PlaceableMetafile::StartState() const
{
    PlayState state;
    state.dc.window.org = QPointF(box.left(), box.top());
    state.dc.window.ext = QPointF(box.right() - box.left(), box.bottom() - box.top());
    state.objects.resize(size_t(tableSize));
    return state;
}

bool PlaceableMetafile::ApplyState(const Command& c, PlayState& state) const
{
    DcState& dc = state.dc;
    std::vector<DcState>& saved = state.saved;
    std::vector<Object>& objects = state.objects;
    switch (c.step) {
    case Step::MapMode: dc.window.mapMode = c.a; break;
    case Step::PolyFillMode: dc.fill = c.a == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
    case Step::WindowOrg: dc.window.org = QPointF(c.a, c.b); break;
    case Step::WindowExt:
        if (c.a != 0 && c.b != 0)   // Windows refuses an empty extent
            dc.window.ext = QPointF(c.a, c.b);
        break;
    case Step::SaveDC: saved.push_back(dc); break;
    case Step::RestoreDC: {
        // -k goes k levels back, a positive level counts from the first save.
        const qsizetype level = c.a < 0 ? qsizetype(saved.size()) + c.a : qsizetype(c.a) - 1;
        if (level >= 0 && level < qsizetype(saved.size())) {
            dc = saved[size_t(level)];
            saved.resize(size_t(level));
        }
        break;
    }
    case Step::CreatePen: objects[size_t(c.a)] = {Object::Pen, c.b, c.c, 0, c.color}; break;
    case Step::CreateBrush: objects[size_t(c.a)] = {Object::Brush, c.b, 0, c.c, c.color}; break;
    case Step::CreateOther: objects[size_t(c.a)] = {Object::Other}; break;
    case Step::Select: {
        const Object& o = objects[size_t(c.a)];
        if (o.kind == Object::Pen)
            dc.pen = o;
        else if (o.kind == Object::Brush)
            dc.brush = o;
        break;
    }
    case Step::Delete: objects[size_t(c.a)] = {}; break;   // a selected copy stays in use
    case Step::MoveTo: dc.pos = QPointF(c.a, c.b); break;
    case Step::LineTo:
    case Step::Polyline:
    case Step::Polygon:
        return false;
    }
    return true;
}

bool PlaceableMetafile::Parse(const QByteArray& data)
{
    commands.clear();
    points.clear();
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < kPlaceableBytes + kHeaderBytes || U32(d) != kPlaceableKey || U16(d + 4) != 0)
        return false;
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= U16(d + 2 * i);
    if (sum != U16(d + 20))
        return false;
    const int left = S16(d + 6), top = S16(d + 8), right = S16(d + 10), bottom = S16(d + 12);
    if (right <= left || bottom <= top)
        return false;   // nothing to stretch
    box = QRect(QPoint(left, top), QPoint(right, bottom));
    inch = U16(d + 14);

    const uchar* h = d + kPlaceableBytes;
    const uint16_t type = U16(h), headerWords = U16(h + 2), version = U16(h + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return false;
    tableSize = U16(h + 10);

    // Object slots in use, to refuse selecting or deleting one that holds nothing. Creation takes
    // the lowest free slot, as Windows does when it plays a metafile.
    std::vector<bool> used(size_t(tableSize), false);
    qsizetype at = kPlaceableBytes + kHeaderBytes;
    for (;;) {
        if (n - at < 6)
            return false;                              // truncated, no end record
        const uint32_t words = U32(d + at);
        const uint16_t function = U16(d + at + 4);
        if (words < 3 || qint64(words) * 2 > n - at)
            return false;
        const uchar* q = d + at + 6;                   // parameters
        const qint64 params = qint64(words) - 3;
        at += qsizetype(words) * 2;
        auto need = [&](qint64 k) { return params >= k; };
        auto slotInUse = [&](int i) { return i >= 0 && i < tableSize && used[size_t(i)]; };
        auto create = [&](Step step) -> Command* {
            const auto free = std::find(used.begin(), used.end(), false);
            if (free == used.end())
                return nullptr;                        // more objects than the header declares
            *free = true;
            commands.push_back({step});
            commands.back().a = int(free - used.begin());
            return &commands.back();
        };

        switch (function) {
        case kEof:
            return true;
        case kSetMapMode:
        case kSetPolyFillMode:
        case kRestoreDC:
            if (!need(1))
                return false;
            commands.push_back({function == kSetMapMode       ? Step::MapMode
                                : function == kSetPolyFillMode ? Step::PolyFillMode
                                                               : Step::RestoreDC,
                                S16(q)});
            break;
        case kSaveDC:
            commands.push_back({Step::SaveDC});
            break;
        case kSetWindowOrg:
        case kSetWindowExt:
        case kMoveTo:
        case kLineTo: {
            if (!need(2))
                return false;
            const Step s = function == kSetWindowOrg   ? Step::WindowOrg
                           : function == kSetWindowExt ? Step::WindowExt
                           : function == kMoveTo       ? Step::MoveTo
                                                       : Step::LineTo;
            commands.push_back({s, S16(q + 2), S16(q)});   // stored as y, x
            break;
        }
        case kCreatePenIndirect: {
            if (!need(5))
                return false;
            Command* c = create(Step::CreatePen);
            if (!c)
                return false;
            c->b = U16(q);
            c->c = S16(q + 2);
            c->color = U32(q + 6);
            break;
        }
        case kCreateBrushIndirect: {
            if (!need(4))
                return false;
            Command* c = create(Step::CreateBrush);
            if (!c)
                return false;
            c->b = U16(q);
            c->color = U32(q + 2);
            c->c = U16(q + 6);
            break;
        }
        case kCreatePalette:
        case kCreatePatternBrush:
        case kDibCreatePatternBrush:
        case kCreateFontIndirect:
        case kCreateRegion:
            if (!create(Step::CreateOther))
                return false;
            break;
        case kSelectObject:
        case kDeleteObject: {
            if (!need(1))
                return false;
            const int slot = U16(q);
            if (!slotInUse(slot))
                return false;
            if (function == kDeleteObject)
                used[size_t(slot)] = false;
            commands.push_back({function == kSelectObject ? Step::Select : Step::Delete, slot});
            break;
        }
        case kPolyline:
        case kPolygon: {
            if (!need(1))
                return false;
            const int count = S16(q);
            if (count < 0 || 1 + 2 * qint64(count) > params)
                return false;
            Command c{function == kPolyline ? Step::Polyline : Step::Polygon};
            c.first = int(points.size());
            c.count = count;
            for (int i = 0; i < count; ++i)
                points.emplace_back(S16(q + 2 + 4 * i), S16(q + 4 + 4 * i));
            commands.push_back(c);
            break;
        }
        default:
            break;   // drawn by nobody here; its size was checked, so the walk goes on safely
        }
    }
}

int PlaceableMetafile::PolylineCount() const
{
    return int(std::count_if(commands.begin(), commands.end(),
                             [](const Command& c) { return c.step == Step::Polyline; }));
}

std::vector<QPolygon> PlaceableMetafile::Polylines() const
{
    std::vector<QPolygon> out;
    for (const Command& c : commands)
        if (c.step == Step::Polyline)
            out.emplace_back(QList<QPoint>(points.begin() + c.first, points.begin() + c.first + c.count));
    return out;
}

void PlaceableMetafile::Play(QPainter& painter, const QRectF& target) const
{
    if (!loaded)
        return;
    painter.save();
    const PlayFrame play = FrameFor(painter, target);
    const bool snap = play.snap;
    if (snap) {
        const QTransform afterWorld = painter.worldTransform().inverted() * painter.deviceTransform();
        painter.setWorldTransform(afterWorld.inverted());
    }

    PlayState state = StartState();
    const DcState& dc = state.dc;
    auto map = [&](QPointF pt) {
        const QPointF r = MapToFrame(play, dc.window, pt);
        return snap ? QPointF(std::floor(r.x() + 0.5), std::floor(r.y() + 0.5)) : r;
    };
    auto usePen = [&] {
        const Object& o = dc.pen;
        QPen pen(FromColorRef(o.color));
        pen.setStyle(PenStyle(o.style));
        double sx, sy;
        Scales(play, dc.window, sx, sy);
        pen.setWidthF(o.width <= 0 ? 0.0 : std::max(1.0, o.width * std::abs(sx)));   // 0: cosmetic
        painter.setPen(pen);
    };
    std::vector<QPointF> buffer;
    // A line of width 0 is one pixel of the screen the pictures were made for: on a finer image,
    // one logical pixel, in whole device pixels, drawn as the program's own thin lines are, so that
    // the picture's lines and the lines drawn over it cover the same pixels.
    const int thin = snap && painter.device() ? ThinLineWidth(painter.device()->devicePixelRatio()) : 1;
    auto stamped = [&] { return thin > 1 && dc.pen.width <= 0 && dc.pen.style == kPsSolid; };
    auto stamp = [&](QPointF a, QPointF b) {
        StampLine(painter, a.toPoint(), b.toPoint(), thin, FromColorRef(dc.pen.color));
    };

    for (const Command& c : commands) {
        if (ApplyState(c, state))
            continue;
        switch (c.step) {
        case Step::LineTo: {
            const QPointF to(c.a, c.b);
            if (stamped()) {
                stamp(map(dc.pos), map(to));
            } else {
                usePen();
                painter.drawLine(map(dc.pos), map(to));
            }
            state.dc.pos = to;
            break;
        }
        case Step::Polyline:
        case Step::Polygon: {
            buffer.clear();
            for (int i = 0; i < c.count; ++i)
                buffer.push_back(map(points[size_t(c.first + i)]));
            if (c.step == Step::Polyline && stamped()) {
                for (size_t i = 1; i < buffer.size(); ++i)
                    stamp(buffer[i - 1], buffer[i]);
                break;
            }
            usePen();
            if (c.step == Step::Polyline) {
                if (buffer.size() >= 2)
                    painter.drawPolyline(buffer.data(), int(buffer.size()));
            } else if (!buffer.empty()) {
                painter.setBrush(MakeBrush(dc.brush));
                painter.drawPolygon(buffer.data(), int(buffer.size()), dc.fill);
            }
            break;
        }
        default:
            break;
        }
    }
    painter.restore();
}

QPointF PlaceableMetafile::MapPoint(const QPainter& painter, const QRectF& target, QPointF p) const
{
    if (!loaded)
        return target.topLeft();
    const PlayFrame play = FrameFor(painter, target);
    const QPointF at = MapToFrame(play, drawWindow, p);
    return play.snap ? painter.deviceTransform().inverted().map(at) : at;
}

bool LoadMetafileResource(const QString& name, PlaceableMetafile& picture)
{
    QFile file(":/geo/" + name + ".wmf");
    if (!file.open(QIODevice::ReadOnly))
        return picture.Load({});
    return picture.Load(file.readAll());
}

} // namespace qd
