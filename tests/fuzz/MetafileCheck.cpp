// Fuzzing the set-square picture player with arbitrary bytes in place of a picture. Most random
// bytes fail at the header's key or checksum, so each input is also tried with both repaired: then
// the metafile header and the records behind it are what is exercised.
#include "FuzzChecks.h"

#include "exercise/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <iterator>

namespace qd::fuzz {
namespace {

const QColor kSilver(192, 192, 192);

// Plays the picture into `image` (of the size times its pixel ratio) over silver; false if the player
// left the painter's pen or brush changed.
bool Played(const PlaceableMetafile& m, QImage& image, QSize size, bool rotated)
{
    image.fill(kSilver);
    QPainter p(&image);
    if (rotated) {   // the player's path for painters that do more than scale and move
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.rotate(30);
        p.translate(-size.width() / 2.0, -size.height() / 2.0);
    }
    p.setPen(Qt::green);   // the player must leave the painter as it found it
    p.setBrush(Qt::blue);
    m.Play(p, QRectF(10, 10, size.width() - 20, size.height() - 20));
    return p.pen().color() == Qt::green && p.brush().color() == Qt::blue;
}

std::string CheckOne(PlaceableMetafile& m, const QByteArray& bytes)
{
    const bool loaded = m.Load(bytes);
    if (loaded != m.IsLoaded())
        return "Load's result differs from IsLoaded";
    if (!loaded) {
        if (!m.BoundingBox().isNull() || m.PolylineCount() != 0 || !m.Polylines().empty())
            return "a refused picture keeps content";
        QImage untouched(40, 30, QImage::Format_RGB32);
        untouched.fill(kSilver);
        const QImage before = untouched;
        QPainter p(&untouched);
        m.Play(p, QRectF(0, 0, 40, 30));
        p.end();
        if (untouched != before)
            return "a refused picture draws something";
        return {};
    }
    const QRect box = m.BoundingBox();
    if (box.right() <= box.left() || box.bottom() <= box.top())
        return "a loaded picture with an empty bounding box";
    if (size_t(m.PolylineCount()) != m.Polylines().size())
        return "PolylineCount and Polylines disagree";
    // The exercise window's drawing area at both scales, and a turned painter; twice each.
    // The images are kept from input to input: a fresh megabyte image for every play made the
    // system's page faults cost more than the plays.
    static const struct { QSize size; qreal dpr; bool rotated; } plays[] = {
        {{225, 217}, 1.0, false}, {{288, 278}, 2.0, false}, {{120, 90}, 1.0, true}};
    static QImage images[std::size(plays)][2];
    for (size_t i = 0; i < std::size(plays); ++i) {
        const auto& k = plays[i];
        for (QImage& image : images[i]) {
            if (image.isNull()) {
                image = QImage(k.size * k.dpr, QImage::Format_RGB32);
                image.setDevicePixelRatio(k.dpr);
            }
            if (!Played(m, image, k.size, k.rotated))
                return "playing changed the painter's pen or brush";
        }
        if (images[i][1] != images[i][0])
            return "playing the same picture twice gives different pictures";
    }
    return {};
}

} // namespace

std::string CheckMetafileInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PlaceableMetafile m;
    if (std::string why = CheckOne(m, bytes); !why.empty())
        return "as given: " + why;
    if (bytes.size() >= 22) {
        QByteArray repaired = bytes;
        const uchar key[6] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0};
        for (int i = 0; i < 6; ++i)
            repaired[i] = char(key[i]);
        uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= uint16_t(uchar(repaired[2 * i]) | (uchar(repaired[2 * i + 1]) << 8));
        repaired[20] = char(sum & 0xFF);
        repaired[21] = char(sum >> 8);
        // loaded over the picture of the first attempt, so a refusal must also empty a loaded picture
        if (std::string why = CheckOne(m, repaired); !why.empty())
            return "repaired: " + why;
        if (std::string why = CheckOne(m, bytes); !why.empty())
            return "as given, after the repaired one: " + why;
    }
    return {};
}

} // namespace qd::fuzz
