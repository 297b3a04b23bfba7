// make_rewards: draws the 58 reward pictures (29 subjects in two poses each) and writes them as
// 16-colour bitmaps (4 bits per pixel, uncompressed, 16-entry colour table) into a folder, by default
// resources/rewards. Run by hand; its output is committed.
//
//   make_rewards [FOLDER] [--sheet FILE.png] [--scale N] [--only NAME,NAME...]
//
// --sheet also writes a contact sheet of the bitmaps as written (read back from FOLDER), --only
// limits the sheet to the pairs whose first picture names are given.
//
// Every subject is drawn without antialiasing on silver with the 16 standard VGA colours and a few
// "mixed" colours that the reduction turns into a fixed 2x2 pixel pattern of two VGA colours (pink,
// brown, orange, skin...), since the 16 colours alone have no skin or pig tones.

#include "rewards/Lernprog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// --- colours ----------------------------------------------------------------------------------------

const QColor Black(0, 0, 0), Maroon(128, 0, 0), Green(0, 128, 0), Olive(128, 128, 0), Navy(0, 0, 128),
    Purple(128, 0, 128), Teal(0, 128, 128), Silver(192, 192, 192), Gray(128, 128, 128), Red(255, 0, 0),
    Lime(0, 255, 0), Yellow(255, 255, 0), Blue(0, 0, 255), Fuchsia(255, 0, 255), Aqua(0, 255, 255),
    White(255, 255, 255);

// The colour table of the bitmaps, in this order.
const QColor kVga[16] = {Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver,
                         Gray, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White};
enum Vga { kBlack, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
           kGray, kRed, kLime, kYellow, kBlue, kFuchsia, kAqua, kWhite };

// Mixed colours: drawn as a marker colour that no VGA colour has, turned into a 2x2 pattern of VGA
// colours (row by row) by the reduction.
struct Mixed { QColor marker; int pattern[4]; };
const Mixed kMixed[] = {
    {QColor(255, 128, 128), {kWhite, kRed, kRed, kWhite}},          // pink
    {QColor(128, 64, 1), {kMaroon, kOlive, kOlive, kMaroon}},       // brown
    {QColor(255, 128, 1), {kRed, kYellow, kYellow, kRed}},          // orange
    {QColor(255, 224, 160), {kYellow, kWhite, kWhite, kSilver}},    // skin
    {QColor(224, 224, 225), {kWhite, kSilver, kSilver, kWhite}},    // light gray
    {QColor(128, 96, 64), {kMaroon, kGray, kGray, kOlive}},         // hare brown
    {QColor(224, 224, 97), {kYellow, kSilver, kSilver, kYellow}},   // pale light
    {QColor(192, 128, 1), {kYellow, kMaroon, kOlive, kYellow}},     // golden
    {QColor(192, 255, 255), {kWhite, kAqua, kAqua, kWhite}},        // pale blue
};
const QColor Pink = kMixed[0].marker, Brown = kMixed[1].marker, Orange = kMixed[2].marker,
             Skin = kMixed[3].marker, LightGray = kMixed[4].marker, HareBrown = kMixed[5].marker,
             PaleLight = kMixed[6].marker, Golden = kMixed[7].marker, PaleBlue = kMixed[8].marker;
const QColor None;   // no outline or no fill

// --- drawing helpers --------------------------------------------------------------------------------

// Sets the fill and the outline for the shapes that follow.
void Set(QPainter& p, const QColor& fill, const QColor& line = Black, qreal width = 0)
{
    if (line.isValid()) {
        QPen pen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
}

void Ell(QPainter& p, qreal cx, qreal cy, qreal rx, qreal ry) { p.drawEllipse(QPointF(cx, cy), rx, ry); }

void Poly(QPainter& p, std::initializer_list<QPointF> pts) { p.drawPolygon(QPolygonF(QList<QPointF>(pts))); }

// An ellipse turned by deg degrees (clockwise on screen) around its centre.
void TurnedEll(QPainter& p, qreal cx, qreal cy, qreal rx, qreal ry, qreal deg)
{
    p.save();
    p.translate(cx, cy);
    p.rotate(deg);
    Ell(p, 0, 0, rx, ry);
    p.restore();
}

void Line(QPainter& p, QPointF a, QPointF b, const QColor& c = Black, qreal width = 0)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
}

// A thick round-ended line through the points (a limb, a tail), outlined in black.
void Stroke(QPainter& p, std::initializer_list<QPointF> pts, qreal width, const QColor& c,
            const QColor& outline = Black)
{
    const QPolygonF line{QList<QPointF>(pts)};
    if (outline.isValid()) {
        p.setPen(QPen(outline, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
    }
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
}

// A smile: the lower part of an ellipse.
void Smile(QPainter& p, qreal cx, qreal cy, qreal rx, qreal ry, const QColor& c = Black)
{
    p.setPen(QPen(c, 0));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry), 200 * 16, 140 * 16);
}

// An eye: white with a black pupil looking by (dx, dy), or shut (a line) when closed.
void Eye(QPainter& p, qreal cx, qreal cy, qreal r, bool closed = false, qreal dx = 0, qreal dy = 0)
{
    if (closed) {
        Line(p, {cx - r, cy}, {cx + r, cy}, Black, 1);
        return;
    }
    Set(p, White);
    Ell(p, cx, cy, r, r);
    Set(p, Black, None);
    Ell(p, cx + dx, cy + dy, r / 2 + 0.5, r / 2 + 0.5);
}

// --- the subjects: each one draws its pose 1 or 2 on a silver picture of w x h ---------------------

// A ballerina in a tutu: arms in an arch over the head / stretched out, one leg bent / lifted.
void Dancer(QPainter& p, int, int, int pose)
{
    // legs (skin) with pink shoes
    if (pose == 1) {
        Stroke(p, {{46, 60}, {46, 82}, {47, 100}}, 6, Skin);
        Stroke(p, {{54, 60}, {66, 76}, {49, 84}}, 6, Skin);
        Set(p, Fuchsia);
        Ell(p, 47, 102, 4, 3);
    } else {
        Stroke(p, {{47, 60}, {47, 82}, {48, 100}}, 6, Skin);
        Stroke(p, {{54, 60}, {72, 74}, {88, 84}}, 6, Skin);
        Set(p, Fuchsia);
        Ell(p, 48, 102, 4, 3);
        Ell(p, 90, 86, 4, 3);
    }
    // arms
    if (pose == 1) {
        Stroke(p, {{44, 33}, {32, 20}, {45, 8}}, 4, Skin);
        Stroke(p, {{56, 33}, {68, 20}, {55, 8}}, 4, Skin);
    } else {
        Stroke(p, {{44, 33}, {28, 30}, {12, 22}}, 4, Skin);
        Stroke(p, {{56, 33}, {72, 30}, {88, 22}}, 4, Skin);
    }
    // bodice and tutu
    Set(p, Fuchsia);
    Poly(p, {{43, 31}, {57, 31}, {56, 53}, {44, 53}});
    Set(p, Pink);
    Poly(p, {{40, 50}, {60, 50}, {78, 57}, {72, 61}, {66, 58}, {62, 63}, {56, 60}, {50, 64},
             {44, 60}, {38, 63}, {34, 58}, {28, 61}, {22, 57}});
    // head with a bun
    Set(p, Skin);
    Poly(p, {{47, 26}, {53, 26}, {53, 32}, {47, 32}});
    Set(p, Maroon);
    Ell(p, 50, 10, 4, 3);
    Set(p, Skin);
    Ell(p, 50, 20, 8, 8);
    Set(p, Maroon);
    p.drawChord(QRectF(42, 12, 16, 12), 0, 180 * 16);
    Set(p, Black, None);
    p.drawRect(QRectF(46, 20, 1, 2));
    p.drawRect(QRectF(53, 20, 1, 2));
    Smile(p, 50, 22, 3, 3, Red);
}

// A propeller plane climbing to the right; the propeller turns.
void Plane(QPainter& p, int, int, int pose)
{
    p.save();
    p.translate(50, 52);
    p.rotate(-15);
    Set(p, Navy);
    Poly(p, {{-6, -5}, {8, -5}, {-2, -24}, {-12, -24}});                  // far wing
    Set(p, Red);
    Poly(p, {{-44, -4}, {-38, -28}, {-29, -28}, {-24, -4}});            // tail fin
    Set(p, White);
    p.drawRoundedRect(QRectF(-46, -9, 86, 18), 9, 9);                   // fuselage
    Set(p, Red, None);
    p.drawRect(QRectF(-40, 2, 76, 3));                                  // stripe
    Set(p, Aqua);
    for (int x = -26; x <= 6; x += 8)
        p.drawRect(QRectF(x, -5, 5, 4));                                // windows
    Poly(p, {{18, -8}, {28, -8}, {34, -1}, {18, -1}});                  // cockpit
    Set(p, Blue);
    Poly(p, {{-4, 2}, {12, 2}, {0, 28}, {-14, 28}});                    // near wing
    Poly(p, {{-44, 2}, {-32, 2}, {-38, 12}, {-48, 12}});                // tail plane
    Set(p, Red);
    Ell(p, 41, 0, 5, 5);                                                // spinner
    Set(p, Gray);
    if (pose == 1) {
        Ell(p, 45, 0, 2, 17);
    } else {
        Ell(p, 45, 0, 2, 5);
        p.setPen(QPen(Gray, 0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(38, -17, 14, 34), -60 * 16, 120 * 16);
    }
    p.restore();
}

// A red car driving to the right; the wheels turn and it puffs.
void Auto(QPainter& p, int, int, int pose)
{
    Set(p, Red);
    QPainterPath body;
    body.addRoundedRect(QRectF(14, 50, 82, 22), 7, 7);
    body.addPolygon(QPolygonF({{32, 52}, {42, 32}, {72, 32}, {84, 52}}));
    p.drawPath(body.simplified());
    Set(p, Aqua);
    Poly(p, {{36, 50}, {44, 35}, {56, 35}, {56, 50}});
    Poly(p, {{60, 50}, {60, 35}, {71, 35}, {80, 50}});
    Line(p, {58, 52}, {58, 70});                                        // door
    Line(p, {62, 56}, {66, 56}, Black, 1);
    Set(p, Yellow);
    Ell(p, 92, 57, 3, 3);                                               // headlight
    Set(p, Maroon);
    p.drawRect(QRectF(14, 54, 3, 5));                                   // rear light
    Set(p, Gray);
    p.drawRect(QRectF(88, 66, 9, 4));
    p.drawRect(QRectF(12, 66, 8, 4));
    for (int cx : {34, 78}) {
        Set(p, Black);
        Ell(p, cx, 72, 11, 11);
        Set(p, Silver);
        Ell(p, cx, 72, 6, 6);
        const qreal a0 = pose == 1 ? 0 : 45;
        for (int k = 0; k < 4; ++k) {
            const qreal a = qDegreesToRadians(a0 + 90 * k);
            Line(p, {qreal(cx), 72}, {cx + 6 * qCos(a), 72 + 6 * qSin(a)}, Black);
        }
    }
    Set(p, White, Gray);
    if (pose == 1) {
        Ell(p, 8, 66, 3, 3);
    } else {
        Ell(p, 7, 64, 5, 4);
        Ell(p, 4, 56, 3, 3);
    }
}

// A desk lamp, switched off / on.
void Lampe(QPainter& p, int, int, int pose)
{
    if (pose == 2) {
        Set(p, PaleLight, None);
        Poly(p, {{60, 56}, {88, 44}, {98, 100}, {48, 100}});            // light cone
    }
    Set(p, Red);
    p.drawRoundedRect(QRectF(10, 92, 44, 10), 4, 4);                    // foot
    Stroke(p, {{32, 92}, {20, 56}, {58, 30}}, 4, Red);                  // arm
    Set(p, Gray);
    Ell(p, 32, 92, 4, 4);
    Ell(p, 20, 56, 4, 4);
    Set(p, pose == 2 ? Yellow : White);
    Ell(p, 76, 52, 8, 8);                                               // bulb
    Set(p, Red);
    Poly(p, {{52, 26}, {64, 18}, {90, 44}, {60, 58}});                  // shade
    Set(p, Gray);
    Ell(p, 58, 30, 4, 4);
    if (pose == 2) {                                                    // rays
        for (int a : {10, 35, 60, 85, 110})
            Line(p, {76 + 12 * qCos(qDegreesToRadians(a)), 52 + 12 * qSin(qDegreesToRadians(a))},
                 {76 + 19 * qCos(qDegreesToRadians(a)), 52 + 19 * qSin(qDegreesToRadians(a))},
                 Yellow, 2);
    }
}

// Cuff of a sleeve at the wrist.
void Cuff(QPainter& p, qreal x1, qreal x2, qreal y1, qreal y2)
{
    Set(p, Blue);
    p.drawRect(QRectF(x1, y1, x2 - x1, y2 - y1));
    Line(p, {x1 + 2, y1 + 3}, {x2 - 2, y1 + 3}, Navy);
}

// A hand making a V: the two fingers spread, then spread wider.
void VHand(QPainter& p, int, int, int pose)
{
    const QPointF index = pose == 1 ? QPointF(32, 12) : QPointF(24, 16);
    const QPointF middle = pose == 1 ? QPointF(62, 10) : QPointF(70, 14);
    Cuff(p, 36, 66, 84, 98);
    // finger outlines, palm, then finger fills so that the fingers join the palm
    p.setPen(QPen(Black, 15, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(41, 58), index);
    p.drawLine(QPointF(55, 58), middle);
    Set(p, Yellow);
    p.drawRoundedRect(QRectF(32, 50, 38, 38), 10, 10);
    Ell(p, 63, 56, 7, 6);                                               // ring finger, folded
    Ell(p, 67, 65, 6, 5);                                               // little finger, folded
    p.setPen(QPen(Yellow, 13, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(41, 60), index);
    p.drawLine(QPointF(55, 60), middle);
    Stroke(p, {{35, 80}, {58, 66}}, 10, Yellow);                         // thumb over them
    Set(p, White, Olive);
    TurnedEll(p, index.x() + (pose == 1 ? 1 : 2), index.y() + 3, 3, 2, pose == 1 ? -75 : -60);
    TurnedEll(p, middle.x() - (pose == 1 ? 1 : 2), middle.y() + 3, 3, 2, pose == 1 ? 75 : 60);
    if (pose == 2) {
        for (auto [a, b] : {std::pair{QPointF(10, 32), QPointF(16, 36)}, {QPointF(86, 30), QPointF(80, 35)}})
            Line(p, a, b, Olive, 2);
    }
}

// A fist with the thumb up; it gives the thumb a little push and shines.
void Daumen(QPainter& p, int, int, int pose)
{
    p.save();
    if (pose == 2) {
        p.translate(52, 90);
        p.rotate(-8);
        p.translate(-52, -94);
    }
    Cuff(p, 38, 70, 86, 98);
    Stroke(p, {{43, 52}, {42, 14}}, 14, Yellow);                        // thumb
    Set(p, Yellow);
    p.drawRoundedRect(QRectF(32, 44, 40, 44), 10, 10);                  // fist
    p.setPen(QPen(Yellow, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(43, 52), QPointF(42, 40));
    for (int k = 0; k < 4; ++k) {                                       // bent fingers
        Set(p, Yellow);
        p.drawRoundedRect(QRectF(58, 45 + 10 * k, 22, 10), 5, 5);
    }
    Set(p, White, Olive);
    TurnedEll(p, 46, 17, 2, 4, 0);                                      // nail
    p.restore();
    if (pose == 2) {
        for (int a : {-150, -110, -70, -30})
            Line(p, {42 + 18 * qCos(qDegreesToRadians(a)), 16 + 18 * qSin(qDegreesToRadians(a))},
                 {42 + 25 * qCos(qDegreesToRadians(a)), 16 + 25 * qSin(qDegreesToRadians(a))}, Olive, 2);
    }
}

// The space shuttle on its tank and boosters, lifting off; the flames flicker.
void Shuttle(QPainter& p, int, int, int pose)
{
    const int flame = pose == 1 ? 12 : 22;
    for (int cx : {26, 54}) {                                           // booster flames
        Set(p, Orange, None);
        Poly(p, {{qreal(cx - 4), 80}, {qreal(cx + 4), 80}, {qreal(cx), 80.0 + flame}});
        Set(p, Yellow, None);
        Poly(p, {{qreal(cx - 2), 80}, {qreal(cx + 2), 80}, {qreal(cx), 80.0 + flame * 0.6}});
    }
    Set(p, Orange, None);                                               // main engine flame
    Poly(p, {{34, 82}, {46, 82}, {40, 82.0 + flame + 4}});
    Set(p, Yellow, None);
    Poly(p, {{37, 82}, {43, 82}, {40, 82.0 + flame * 0.6}});
    if (pose == 2) {
        Set(p, White, Gray);
        for (auto c : {QPointF(12, 98), QPointF(68, 97), QPointF(20, 102), QPointF(60, 102)})
            Ell(p, c.x(), c.y(), 6, 3);
    }
    Set(p, Orange);                                                     // tank
    p.drawRoundedRect(QRectF(32, 4, 16, 74), 8, 8);
    Set(p, White);
    for (int x : {21, 50}) {                                            // boosters
        Poly(p, {{qreal(x), 20}, {x + 4.5, 10}, {x + 9.0, 20}, {x + 9.0, 76}, {qreal(x), 76}});
        Set(p, Gray);
        Poly(p, {{x + 1.0, 76}, {x + 8.0, 76}, {x + 9.0, 80}, {qreal(x), 80}});
        Set(p, White);
    }
    Poly(p, {{35, 26}, {40, 16}, {45, 26}, {45, 54}, {60, 74}, {60, 79}, {20, 79}, {20, 74}, {35, 54}});
    Set(p, Black);
    Poly(p, {{37, 22}, {40, 16}, {43, 22}});                            // nose
    p.drawRect(QRectF(37, 26, 6, 2));                                   // cockpit windows
    Line(p, {40, 44}, {40, 78}, Gray);
    Set(p, Gray);
    Poly(p, {{22, 76}, {58, 76}, {58, 79}, {22, 79}});
}

// A red rubber boot walking: flat / toe lifted.
void Stiefel(QPainter& p, int, int, int pose)
{
    p.save();
    if (pose == 2) {
        p.translate(22, 84);
        p.rotate(-14);
        p.translate(-22, -84);
    }
    Set(p, Red);
    QPainterPath boot;
    boot.moveTo(24, 12);
    boot.lineTo(54, 12);
    boot.lineTo(56, 54);
    boot.cubicTo(66, 60, 82, 58, 90, 70);
    boot.lineTo(92, 80);
    boot.lineTo(20, 80);
    boot.closeSubpath();
    p.drawPath(boot);
    Set(p, White);
    p.drawRect(QRectF(23, 10, 33, 7));                                  // rim
    Set(p, Black);
    p.drawRoundedRect(QRectF(18, 79, 76, 7), 3, 3);                     // sole
    Line(p, {58, 64}, {76, 64}, Maroon, 1);
    Set(p, White, None);                                                // shine of the rubber
    p.drawRect(QRectF(46, 22, 3, 20));
    p.restore();
    if (pose == 2) {                                                    // a splash of mud
        Set(p, Brown, None);
        Ell(p, 88, 92, 3, 2);
        Ell(p, 80, 95, 2, 2);
        Ell(p, 95, 86, 2, 2);
    }
}

// An elephant, trumpeting with its trunk up / trunk down (that picture is 4 pixels lower).
void Elefant(QPainter& p, int, int h, int pose)
{
    const qreal g = h - 3;   // ground
    Set(p, Gray);
    for (qreal x : {44.0, 74.0})                                        // far legs
        p.drawRect(QRectF(x, g - 30, 10, 28));
    Stroke(p, {{87, g - 46}, {90, g - 30}}, 2, Gray);                   // tail
    Set(p, Black, None);
    Ell(p, 90, g - 29, 2, 3);
    Set(p, Gray);
    Ell(p, 58, g - 42, 32, 24);                                         // body
    for (qreal x : {34.0, 62.0})                                        // near legs
        p.drawRect(QRectF(x, g - 28, 12, 28));
    Set(p, White);
    for (qreal x : {36.0, 64.0})
        Ell(p, x + 6, g - 2, 4, 2);
    if (pose == 1)
        Stroke(p, {{12, g - 50}, {6, g - 66}, {6, g - 86}, {14, g - 96}}, 8, Gray);
    else
        Stroke(p, {{12, g - 50}, {6, g - 32}, {9, g - 10}, {15, g - 6}}, 8, Gray);
    Set(p, Gray);
    Ell(p, 24, g - 58, 17, 17);                                         // head
    Set(p, Gray);
    Ell(p, 38, g - 56, 12, 18);                                         // ear
    Set(p, Pink, None);
    Ell(p, 39, g - 55, 7, 12);
    Set(p, Gray, None);
    p.drawRect(QRectF(8, g - 56, 12, 10));                              // trunk root over the head outline
    Set(p, White);
    Poly(p, {{16, g - 46}, {22, g - 45}, {10, g - 38}});                // tusk
    Set(p, Black, None);
    Ell(p, 18, g - 63, 2, 2);
    if (pose == 1) {                                                    // trumpeting
        for (int k = 0; k < 3; ++k)
            Line(p, {20.0 + 7 * k, g - 104 + 4 * k}, {24.0 + 8 * k, g - 108 + 4 * k}, Black, 1);
    }
}

// A pink pig trotting to the right, legs swapped.
void Pig(QPainter& p, int, int, int pose)
{
    const qreal s = pose == 1 ? 5 : -5;
    for (qreal x : {28.0, 64.0})                                        // far legs
        Stroke(p, {{x + 6, 70}, {x + 6 - s, 86}}, 7, Pink);
    for (qreal x : {28.0, 64.0})                                        // near legs
        Stroke(p, {{x, 72}, {x + s, 88}}, 8, Pink);
    p.setPen(QPen(Black, 3));                                           // curly tail
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 44, 10, 10), 0, 300 * 16);
    p.setPen(QPen(Pink, 1));
    p.drawArc(QRectF(8, 44, 10, 10), 0, 300 * 16);
    Set(p, Pink);
    Ell(p, 48, 62, 32, 19);                                             // body
    Ell(p, 78, 52, 16, 15);                                             // head
    Set(p, Pink, None);
    Ell(p, 70, 58, 8, 8);
    Set(p, Pink);
    Poly(p, {{70, 40}, {74, 27}, {84, 36}, {80, 41}});                  // ear, tipped forward
    Set(p, Fuchsia);
    Ell(p, 93, 56, 5, 7);                                               // snout
    Set(p, Black, None);
    Ell(p, 92, 53, 1, 1.5);
    Ell(p, 94, 59, 1, 1.5);
    Ell(p, 81, 47, 2, 2);                                               // eye
    Smile(p, 84, 58, 4, 3, Black);
}

// A bee seen from the front, beating its wings.
void Bee(QPainter& p, int, int, int pose)
{
    Set(p, PaleBlue);
    if (pose == 1) {
        TurnedEll(p, 26, 40, 11, 22, -35);
        TurnedEll(p, 69, 40, 11, 22, 35);
    } else {
        TurnedEll(p, 20, 62, 10, 22, -100);
        TurnedEll(p, 75, 62, 10, 22, 100);
    }
    Set(p, Black);
    Poly(p, {{44, 92}, {51, 92}, {47.5, 103}});                         // sting
    Set(p, Yellow);
    QPainterPath body;
    body.addEllipse(QPointF(47.5, 66), 21, 29);
    p.drawPath(body);
    p.save();
    p.setClipPath(body);
    Set(p, Black, None);
    for (int y : {55, 69, 83})
        p.drawRect(QRectF(20, y, 56, 7));
    p.restore();
    Line(p, {42, 16}, {34, 4}, Black, 1);                               // antennae
    Line(p, {53, 16}, {61, 4}, Black, 1);
    Set(p, Black);
    Ell(p, 34, 4, 2, 2);
    Ell(p, 61, 4, 2, 2);
    Set(p, Yellow);
    Ell(p, 47.5, 27, 15, 14);                                           // head
    Eye(p, 41, 24, 4);
    Eye(p, 54, 24, 4);
    Smile(p, 47.5, 29, 6, 5);
}

// --- dogs -----------------------------------------------------------------------------------------------

// A dog's head looking right: round head, muzzle, nose, floppy ear; mouth shut, open or with tongue.
enum class Mouth { Shut, Open, Tongue };
void DogHead(QPainter& p, QPointF c, qreal r, const QColor& fur, const QColor& ear, Mouth mouth)
{
    const qreal x = c.x(), y = c.y();
    if (mouth == Mouth::Open) {                                         // lower jaw dropped
        Set(p, fur);
        Poly(p, {{x + r * 0.4, y + r * 0.5}, {x + r * 1.3, y + r * 0.75}, {x + r * 1.2, y + r * 1.05},
                 {x + r * 0.4, y + r * 0.9}});
        Set(p, Red);
        Poly(p, {{x + r * 0.5, y + r * 0.55}, {x + r * 1.25, y + r * 0.72}, {x + r * 0.6, y + r * 0.8}});
    }
    Set(p, fur);
    Ell(p, x, y, r, r);
    Ell(p, x + r * 0.9, y + r * 0.35, r * 0.7, r * 0.45);               // muzzle
    Set(p, fur, None);
    Ell(p, x + r * 0.35, y + r * 0.3, r * 0.45, r * 0.4);
    if (mouth == Mouth::Tongue) {
        Set(p, Red);
        p.drawRoundedRect(QRectF(x + r * 0.75, y + r * 0.7, r * 0.35, r * 0.6), 3, 3);
    }
    Line(p, {x + r * 0.55, y + r * 0.72}, {x + r * 1.45, y + r * 0.6}, Black);
    Set(p, Black);
    Ell(p, x + r * 1.55, y + r * 0.22, r * 0.2, r * 0.17);              // nose
    Eye(p, x + r * 0.35, y - r * 0.2, r * 0.2, false, 1.5, 0);
    Set(p, ear);
    TurnedEll(p, x - r * 0.35, y - r * 0.05, r * 0.32, r * 0.75, 18);  // floppy ear
}

// A brown dog sitting, wagging its tail (and showing its tongue).
void HundZi(QPainter& p, int, int, int pose)
{
    if (pose == 1)
        Stroke(p, {{34, 94}, {22, 84}, {14, 68}}, 6, Brown);
    else
        Stroke(p, {{34, 98}, {20, 104}, {6, 100}}, 6, Brown);
    Set(p, Brown);
    Ell(p, 46, 92, 22, 20);                                             // haunch
    Ell(p, 66, 74, 16, 28);                                             // chest
    Ell(p, 52, 112, 12, 4);                                             // hind paw
    Stroke(p, {{68, 84}, {70, 112}}, 8, Brown);                         // front legs
    Stroke(p, {{80, 84}, {82, 112}}, 8, Brown);
    Set(p, Red);
    p.drawRoundedRect(QRectF(62, 54, 24, 6), 3, 3);                     // collar
    Set(p, Yellow);
    Ell(p, 74, 62, 3, 3);
    DogHead(p, {78, 38}, 18, Brown, Maroon, pose == 1 ? Mouth::Shut : Mouth::Tongue);
}

// A spotted dog standing and barking: mouth open with a "woof" / shut.
void HundZe(QPainter& p, int, int, int pose)
{
    Stroke(p, {{26, 62}, {14, 50}, {12, 38}}, 5, White);                // tail
    for (qreal x : {34.0, 72.0})                                        // far legs
        Stroke(p, {{x, 72}, {x + 2, 106}}, 7, LightGray);
    Set(p, White);
    Ell(p, 54, 66, 32, 16);                                             // body
    Poly(p, {{70, 58}, {80, 34}, {94, 44}, {86, 66}});                  // neck
    Set(p, White, None);
    Ell(p, 80, 60, 8, 8);
    for (qreal x : {28.0, 78.0})                                        // near legs
        Stroke(p, {{x, 74}, {x - 1, 110}}, 8, White);
    Set(p, Black, None);
    for (auto c : {QPointF(40, 60), QPointF(56, 70), QPointF(64, 58), QPointF(30, 70), QPointF(48, 54),
                   QPointF(72, 70), QPointF(29, 92), QPointF(78, 98)})
        Ell(p, c.x(), c.y(), 3, 2.5);
    DogHead(p, {86, 34}, 15, White, Black, pose == 1 ? Mouth::Open : Mouth::Shut);
    if (pose == 1) {                                                    // woof
        Line(p, {110, 36}, {115, 32}, Black, 1);
        Line(p, {111, 42}, {116, 42}, Black, 1);
        Line(p, {110, 48}, {115, 52}, Black, 1);
    }
}

// A golden dog galloping: legs stretched out / gathered under it, ears flying.
void HundZa(QPainter& p, int, int, int pose)
{
    if (pose == 1) {
        Stroke(p, {{36, 70}, {20, 86}, {6, 92}}, 7, Golden);            // far hind leg
        Stroke(p, {{84, 70}, {100, 84}, {114, 84}}, 7, Golden);         // far front leg
    } else {
        Stroke(p, {{34, 72}, {36, 92}, {44, 100}}, 7, Golden);
        Stroke(p, {{84, 72}, {88, 92}, {96, 98}}, 7, Golden);
    }
    Stroke(p, {{26, 58}, {14, 48}, {6, 50}}, 6, Golden);                // tail
    Set(p, Golden);
    Ell(p, 60, 62, 34, 16);                                             // body
    if (pose == 1) {
        Stroke(p, {{40, 70}, {26, 90}, {10, 98}}, 8, Golden);
        Stroke(p, {{80, 70}, {96, 88}, {112, 90}}, 8, Golden);
    } else {
        Stroke(p, {{40, 72}, {44, 92}, {54, 100}}, 8, Golden);
        Stroke(p, {{80, 72}, {78, 94}, {88, 100}}, 8, Golden);
    }
    DogHead(p, {92, 40}, 14, Golden, Brown, Mouth::Tongue);
    if (pose == 1) {                                                    // speed lines
        for (int k = 0; k < 3; ++k)
            Line(p, {2.0, 30.0 + 8 * k}, {14.0, 30.0 + 8 * k}, Gray, 1);
    }
}

// A tomato with a face; it squashes a little and blinks.
void Tomato(QPainter& p, int, int, int pose)
{
    const qreal rx = pose == 1 ? 44 : 47, ry = pose == 1 ? 27 : 24, cy = pose == 1 ? 41 : 44;
    Set(p, Red);
    Ell(p, 51, cy, rx, ry);
    p.setPen(QPen(Maroon, 0));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(20, cy - ry + 2, 30, 2 * ry - 4), 100 * 16, 70 * 16);
    p.drawArc(QRectF(52, cy - ry + 2, 30, 2 * ry - 4), 10 * 16, 70 * 16);
    Set(p, White, None);
    TurnedEll(p, 28, cy - ry * 0.45, 7, 3, -30);                        // shine
    Set(p, Green, Black);
    const qreal ty = cy - ry + 2;
    Poly(p, {{51, ty - 6}, {56, ty - 1}, {68, ty - 2}, {58, ty + 3}, {62, ty + 9}, {51, ty + 4},
             {40, ty + 9}, {44, ty + 3}, {34, ty - 2}, {46, ty - 1}});
    Stroke(p, {{51, ty - 2}, {53, ty - 9}}, 3, Green);
    const bool blink = pose == 2;
    Eye(p, 41, cy - 2, 4, blink);
    Eye(p, 61, cy - 2, 4, blink);
    Smile(p, 51, cy + 3, 7, 6);
}

// A hen: head up / pecking at grains.
void Huhn(QPainter& p, int, int, int pose)
{
    Stroke(p, {{56, 72}, {54, 86}}, 3, Yellow);                         // legs and toes
    Stroke(p, {{68, 72}, {70, 86}}, 3, Yellow);
    for (qreal x : {54.0, 70.0}) {
        Line(p, {x, 87}, {x + 7, 88}, Olive, 1);
        Line(p, {x, 87}, {x - 5, 88}, Olive, 1);
    }
    Set(p, Maroon);                                                     // tail feathers
    Poly(p, {{30, 52}, {12, 20}, {22, 22}, {26, 14}, {34, 26}, {40, 20}, {44, 44}});
    Set(p, Brown);
    Ell(p, 56, 56, 34, 22);                                             // body
    const QPointF head = pose == 1 ? QPointF(96, 28) : QPointF(106, 66);
    Poly(p, {{78, 42}, {head.x() - 9, head.y() - 4}, {head.x() + 4, head.y() + 8}, {90, 60}});   // neck
    Set(p, Brown, None);
    Ell(p, 80, 52, 10, 10);
    Set(p, Maroon);                                                     // wing
    Poly(p, {{40, 50}, {64, 44}, {76, 50}, {72, 60}, {56, 68}, {38, 64}, {48, 58}});
    Line(p, {52, 56}, {70, 50}, Black);
    Line(p, {50, 62}, {68, 56}, Black);
    const qreal dir = pose == 1 ? 0 : 60;                               // the head turns down to peck
    p.save();
    p.translate(head);
    p.rotate(dir);
    Set(p, Red);
    Ell(p, -4, -11, 4, 4);                                              // comb
    Ell(p, 2, -12, 4, 4);
    Ell(p, 7, -10, 3, 3);
    Set(p, Yellow);
    Poly(p, {{9, -4}, {19, 0}, {9, 3}});                                // beak
    Set(p, Red);
    Ell(p, 8, 7, 3, 4);                                                 // wattle
    Set(p, Brown);
    Ell(p, 0, 0, 10, 10);
    Set(p, Black, None);
    Ell(p, 3, -3, 1.5, 1.5);
    p.restore();
    Set(p, Yellow, Olive);
    for (auto c : {QPointF(110, 86), QPointF(118, 84), QPointF(100, 88), QPointF(122, 89)})
        Ell(p, c.x(), c.y(), 1.5, 1.5);
}

// A grey stone on the ground with a face: it looks to the left / blinks.
void Stein(QPainter& p, int, int, int pose)
{
    Set(p, Gray, None);
    Ell(p, 50, 90, 42, 5);                                              // shadow
    Set(p, Gray);
    Poly(p, {{12, 88}, {8, 68}, {18, 46}, {36, 32}, {60, 30}, {80, 40}, {92, 60}, {90, 88}});
    Set(p, LightGray, None);
    Poly(p, {{20, 50}, {36, 36}, {56, 34}, {44, 42}, {28, 56}});
    Set(p, Green, None);                                                // moss
    Ell(p, 66, 36, 9, 4);
    Ell(p, 74, 40, 6, 3);
    Line(p, {78, 60}, {84, 70});                                        // cracks
    Line(p, {84, 70}, {82, 80});
    Line(p, {20, 74}, {28, 82});
    Set(p, Black, None);
    for (auto c : {QPointF(30, 62), QPointF(70, 80), QPointF(58, 86), QPointF(22, 84), QPointF(86, 62)})
        p.drawRect(QRectF(c.x(), c.y(), 2, 2));
    const bool blink = pose == 2;
    Eye(p, 40, 60, 6, blink, -2, 0);
    Eye(p, 60, 60, 6, blink, -2, 0);
    Smile(p, 50, 66, 8, 6);
}

// A child riding a bicycle; the pedals and wheels turn.
void Bike(QPainter& p, int, int, int pose)
{
    const QPointF rear(17, 88), front(63, 88), crank(38, 88), seat(32, 64), head(54, 62);
    const qreal a = pose == 1 ? 0 : 90;
    const QPointF pedalNear = crank + QPointF(8 * qCos(qDegreesToRadians(a + 60)), 8 * qSin(qDegreesToRadians(a + 60)));
    const QPointF pedalFar = crank - (pedalNear - crank);
    const QPointF hip(32, 58);
    // far leg
    const QPointF kneeFar = pose == 1 ? QPointF(44, 66) : QPointF(46, 70);
    Stroke(p, {hip, kneeFar, pedalFar}, 5, Navy);
    for (QPointF c : {rear, front}) {
        Set(p, None, Black, 3);
        Ell(p, c.x(), c.y(), 14, 14);
        for (int k = 0; k < 4; ++k) {
            const qreal r = qDegreesToRadians(a / 2 + 45 * k);
            Line(p, c + QPointF(13 * qCos(r), 13 * qSin(r)), c - QPointF(13 * qCos(r), 13 * qSin(r)), Gray);
        }
    }
    p.setPen(QPen(Red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({rear, crank, seat}));
    p.drawPolyline(QPolygonF({crank, head, front}));
    p.drawLine(seat, head);
    Line(p, head, {52, 54}, Black, 2);
    Line(p, {52, 54}, {59, 52}, Black, 3);
    Set(p, Black);
    p.drawRoundedRect(QRectF(26, 60, 12, 4), 2, 2);                     // saddle
    Line(p, crank, pedalFar, Black, 2);
    Line(p, crank, pedalNear, Black, 2);
    // the rider
    Stroke(p, {hip, {45, 36}}, 10, Blue);                               // body
    Set(p, Skin);
    Ell(p, 51, 25, 9, 9);                                               // head
    Set(p, Lime);
    p.drawChord(QRectF(41, 13, 20, 16), 0, 180 * 16);                   // helmet
    Set(p, Black, None);
    Ell(p, 56, 24, 1.5, 1.5);
    Stroke(p, {{45, 38}, {52, 46}, {58, 52}}, 4, Skin);                 // arm
    const QPointF kneeNear = pose == 1 ? QPointF(48, 70) : QPointF(46, 64);
    Stroke(p, {hip, kneeNear, pedalNear}, 6, Navy);                     // near leg
    Set(p, Black);
    Ell(p, pedalNear.x() + 2, pedalNear.y(), 4, 2);
    Set(p, Black);
    Ell(p, crank.x(), crank.y(), 3, 3);
}

// A rocket flying to the upper right; its flame flickers.
void Rakete(QPainter& p, int, int, int pose)
{
    Set(p, Yellow, None);
    for (auto c : pose == 1 ? std::vector<QPointF>{{10, 12}, {96, 78}, {26, 74}}
                            : std::vector<QPointF>{{14, 20}, {100, 70}, {20, 66}}) {
        Poly(p, {{c.x(), c.y() - 4}, {c.x() + 1, c.y() - 1}, {c.x() + 4, c.y()}, {c.x() + 1, c.y() + 1},
                 {c.x(), c.y() + 4}, {c.x() - 1, c.y() + 1}, {c.x() - 4, c.y()}, {c.x() - 1, c.y() - 1}});
    }
    p.save();
    p.translate(60, 44);
    p.rotate(-30);
    const qreal flame = pose == 1 ? 16 : 28;
    Set(p, Orange, None);
    Poly(p, {{-24, -8}, {-24 - flame, 0}, {-24, 8}});
    Set(p, Yellow, None);
    Poly(p, {{-24, -4}, {-24 - flame * 0.6, 0}, {-24, 4}});
    Set(p, Red);
    Poly(p, {{-22, -9}, {-12, -9}, {-28, -22}, {-34, -20}});             // fins
    Poly(p, {{-22, 9}, {-12, 9}, {-28, 22}, {-34, 20}});
    Set(p, White);
    QPainterPath body;
    body.moveTo(-26, -10);
    body.lineTo(18, -10);
    body.quadTo(34, -8, 42, 0);
    body.quadTo(34, 8, 18, 10);
    body.lineTo(-26, 10);
    body.closeSubpath();
    p.drawPath(body);
    Set(p, Red);
    QPainterPath nose;
    nose.moveTo(24, -9.5);
    nose.quadTo(34, -8, 42, 0);
    nose.quadTo(34, 8, 24, 9.5);
    nose.quadTo(20, 0, 24, -9.5);
    p.drawPath(nose);
    Set(p, Aqua, Gray, 2);
    Ell(p, 4, 0, 5, 5);                                                 // window
    Set(p, Red);
    p.drawRect(QRectF(-14, -1.5, 10, 3));
    p.restore();
}

// A jogger running to the right, leaning forward; arms and legs swap.
void Jogger(QPainter& p, int, int, int pose)
{
    const QPointF hip(25, 78), shoulder(31, 34);
    struct Limbs { QPointF elbow, hand, knee, ankle, toe; };
    const Limbs forward{{41, 50}, {49, 38}, {41, 98}, {34, 122}, {41, 124}};    // arm and knee forward
    const Limbs back{{19, 52}, {10, 44}, {20, 110}, {4, 114}, {3, 106}};         // arm back, foot kicked up
    const Limbs stand{{}, {}, {33, 110}, {30, 140}, {39, 143}};                // the leg on the ground
    const Limbs& farArm = pose == 1 ? forward : back;
    const Limbs& nearArm = pose == 1 ? back : forward;
    const Limbs& farLeg = pose == 1 ? back : forward;
    const Limbs& nearLeg = stand;
    auto leg = [&](const Limbs& l) {
        Stroke(p, {hip, l.knee, l.ankle}, 6, Skin);
        Set(p, White);
        TurnedEll(p, (l.ankle.x() + l.toe.x()) / 2, (l.ankle.y() + l.toe.y()) / 2 + 1, 7, 3,
                  qRadiansToDegrees(qAtan2(l.toe.y() - l.ankle.y(), l.toe.x() - l.ankle.x())));
    };
    Stroke(p, {shoulder, farArm.elbow, farArm.hand}, 4, Skin);
    leg(farLeg);
    Stroke(p, {shoulder, hip}, 14, Red);                                // shirt
    Set(p, Navy);
    Poly(p, {{16, 72}, {34, 72}, {37, 88}, {27, 88}, {25, 82}, {19, 88}, {14, 86}});   // shorts
    leg(nearLeg);
    Set(p, Navy);
    Poly(p, {{19, 76}, {33, 76}, {35, 86}, {27, 86}});
    Stroke(p, {shoulder, nearArm.elbow, nearArm.hand}, 4, Skin);
    Set(p, Skin);
    Ell(p, 33, 16, 9, 10);                                              // head
    Set(p, Maroon, None);
    p.drawChord(QRectF(24, 5, 18, 14), 20 * 16, 200 * 16);             // hair
    Set(p, Red, None);
    p.drawRect(QRectF(24, 10, 18, 3));                                  // headband
    Set(p, Black, None);
    Ell(p, 38, 16, 1.5, 1.5);
    Smile(p, 37, 19, 3, 3);
}

// --- hares --------------------------------------------------------------------------------------------

// A hare's head looking right with two long ears at the given angles (degrees from "straight up",
// positive to the back), eye open or shut.
void HareHead(QPainter& p, QPointF c, qreal r, qreal ear1, qreal ear2, const QColor& fur, bool eyeShut = false)
{
    for (qreal a : {ear2, ear1}) {
        p.save();
        p.translate(c.x() - r * 0.2, c.y() - r * 0.5);
        p.rotate(-a);
        Set(p, fur);
        Ell(p, 0, -r * 1.2, r * 0.38, r * 1.3);
        Set(p, Pink, None);
        Ell(p, 0, -r * 1.2, r * 0.18, r * 0.95);
        p.restore();
    }
    Set(p, fur);
    Ell(p, c.x(), c.y(), r * 1.15, r * 0.9);
    Eye(p, c.x() + r * 0.35, c.y() - r * 0.2, r * 0.22, eyeShut, 1, 0);
    Set(p, Fuchsia, None);
    Ell(p, c.x() + r * 1.05, c.y() + r * 0.05, r * 0.18, r * 0.15);     // nose
    for (qreal dy : {-2.0, 2.0})
        Line(p, {c.x() + r * 0.9, c.y() + r * 0.25}, {c.x() + r * 1.6, c.y() + r * 0.25 + dy * 2}, Black);
}

void Puff(QPainter& p, qreal x, qreal y, qreal r)
{
    Set(p, White);
    Ell(p, x, y, r, r);
}

// A brown hare sitting, wiggling its ears.
void ZoHase(QPainter& p, int, int, int pose)
{
    Puff(p, 16, 64, 7);
    Set(p, HareBrown);
    Ell(p, 44, 62, 28, 22);                                             // body
    Ell(p, 38, 72, 20, 14);                                             // haunch
    Ell(p, 48, 84, 20, 4);                                              // hind foot
    Stroke(p, {{68, 64}, {70, 84}}, 6, HareBrown);                      // front leg
    Stroke(p, {{62, 66}, {62, 84}}, 6, HareBrown);
    if (pose == 1)
        HareHead(p, {78, 40}, 13, -5, 15, HareBrown);
    else
        HareHead(p, {78, 40}, 13, 20, 60, HareBrown);
}

// A grey hare hopping: crouched / in the air, stretched out.
void ZeHase(QPainter& p, int, int, int pose)
{
    if (pose == 1) {
        Puff(p, 30, 56, 6);
        Set(p, Gray);
        Ell(p, 56, 58, 28, 17);
        Ell(p, 48, 74, 18, 4);
        Stroke(p, {{78, 64}, {82, 74}}, 5, Gray);
        HareHead(p, {84, 46}, 12, 40, 55, Gray);
    } else {
        p.save();
        p.translate(62, 48);
        p.rotate(-12);
        Stroke(p, {{-24, 10}, {-40, 14}, {-52, 16}}, 6, Gray);          // hind legs kicking back
        Puff(p, -32, 0, 6);
        Set(p, Gray);
        Ell(p, 0, 4, 34, 13);
        Stroke(p, {{24, 12}, {38, 20}, {48, 22}}, 5, Gray);             // front legs reaching forward
        p.restore();
        HareHead(p, {98, 32}, 12, 55, 65, Gray);
    }
}

// A white rabbit eating a carrot, bite by bite.
void ZiHase(QPainter& p, int, int, int pose)
{
    p.save();                                                           // the carrot, tip at the mouth
    p.translate(98, 52);
    p.rotate(24);
    const qreal bitten = pose == 1 ? 0 : 6;                             // it gets shorter
    Set(p, Green, None);
    Poly(p, {{20, -1}, {28, -6}, {24, 0}, {29, 4}, {20, 1}});
    Set(p, Orange);
    Poly(p, {{bitten, -1.5 - bitten / 6}, {21, -4}, {21, 4}, {bitten, 1.5 + bitten / 6}});
    p.restore();
    Puff(p, 14, 46, 6);
    Set(p, LightGray);
    Ell(p, 44, 52, 30, 16);
    Ell(p, 40, 64, 20, 5);
    Stroke(p, {{70, 60}, {86, 66}}, 5, LightGray);
    HareHead(p, {88, 46}, 12, 55, 70, LightGray);
    if (pose == 2) {                                                     // chewing crumbs
        Set(p, Orange, None);
        Ell(p, 100, 62, 1.5, 1.5);
        Ell(p, 106, 66, 1.5, 1.5);
    }
}

// A brown hare running fast: legs stretched / gathered.
void ZuHase(QPainter& p, int, int, int pose)
{
    if (pose == 1) {
        Stroke(p, {{34, 50}, {18, 56}, {4, 62}}, 6, Brown);             // hind legs back
        Stroke(p, {{80, 50}, {96, 58}, {108, 58}}, 5, Brown);           // front legs forward
    } else {
        Stroke(p, {{40, 52}, {46, 64}, {58, 68}}, 6, Brown);
        Stroke(p, {{80, 52}, {80, 64}, {90, 68}}, 5, Brown);
    }
    Puff(p, 26, 38, 6);
    Set(p, Brown);
    Ell(p, 58, 44, 32, 13);
    HareHead(p, {96, 32}, 11, 70, 78, Brown);
    if (pose == 1) {
        for (int k = 0; k < 3; ++k)
            Line(p, {2.0, 24.0 + 7 * k}, {14.0, 24.0 + 7 * k}, Gray, 1);
    }
}

// A little grey hare asleep, its ear twitching, with z's.
void ZyHase(QPainter& p, int, int, int pose)
{
    Puff(p, 12, 48, 6);
    Set(p, Gray);
    Ell(p, 40, 50, 28, 14);
    Ell(p, 46, 62, 16, 3);
    HareHead(p, {74, 46}, 11, pose == 1 ? 80 : 60, 95, Gray, true);
    p.setPen(QPen(Navy, 1));
    QFont f("DejaVu Sans", 9, QFont::Bold);
    f.setPixelSize(pose == 1 ? 9 : 11);
    p.setFont(f);
    p.drawText(QPointF(pose == 1 ? 84 : 82, pose == 1 ? 20 : 16), "z");
    p.setFont([&] { QFont g = f; g.setPixelSize(pose == 1 ? 13 : 9); return g; }());
    p.drawText(QPointF(pose == 1 ? 90 : 92, pose == 1 ? 12 : 24), "Z");
}

// An egg, rocking / cracked open with a chick looking out.
void Ei(QPainter& p, int, int, int pose)
{
    QPainterPath egg;
    egg.moveTo(6, 70);
    egg.arcTo(QRectF(6, 32, 48, 76), 180, -180);
    egg.arcTo(QRectF(6, 44, 48, 52), 0, -180);
    egg.closeSubpath();
    if (pose == 1) {
        p.save();
        p.translate(30, 96);
        p.rotate(-8);
        p.translate(-30, -96);
        Set(p, White);
        p.drawPath(egg);
        p.setPen(QPen(Black, 0));
        p.drawPolyline(QPolygonF({{24, 42}, {28, 48}, {24, 52}, {29, 58}}));
        p.restore();
        Line(p, {54, 50}, {58, 48}, Gray, 1);                           // wobble marks
        Line(p, {56, 58}, {59, 58}, Gray, 1);
        return;
    }
    const QPolygonF crack({{0, 58}, {10, 52}, {16, 60}, {24, 51}, {31, 60}, {38, 51}, {45, 60}, {52, 52}, {60, 58},
                           {60, 100}, {0, 100}});
    QPainterPath below;
    below.addPolygon(crack);
    Set(p, Yellow);                                                     // chick
    Ell(p, 30, 46, 15, 15);
    Set(p, Orange);
    Poly(p, {{27, 49}, {33, 49}, {30, 55}});
    Eye(p, 24, 42, 2.5, false, 0, 0);
    Eye(p, 36, 42, 2.5, false, 0, 0);
    Set(p, White);
    p.drawPath(egg.intersected(below));
    Poly(p, {{14, 30}, {20, 36}, {27, 30}, {34, 36}, {42, 30}, {40, 20}, {30, 15}, {19, 19}});   // top of the shell
    Line(p, {4, 18}, {9, 22}, Gray, 1);
    Line(p, {52, 18}, {47, 22}, Gray, 1);
}

// A panda sitting, waving.
void Panda(QPainter& p, int, int, int pose)
{
    Set(p, Black);
    Ell(p, 14, 74, 9, 6);                                               // feet
    Ell(p, 38, 74, 9, 6);
    Set(p, White);
    Ell(p, 26, 56, 18, 20);                                             // body
    Stroke(p, {{12, 48}, {8, 64}}, 8, Black, None);                     // left arm
    if (pose == 1)
        Stroke(p, {{40, 48}, {44, 64}}, 8, Black, None);
    else
        Stroke(p, {{40, 48}, {47, 30}}, 8, Black, None);
    Set(p, Black);
    Ell(p, 12, 10, 6, 6);                                               // ears
    Ell(p, 40, 10, 6, 6);
    Set(p, White);
    Ell(p, 26, 24, 18, 15);                                             // head
    Set(p, Black, None);
    TurnedEll(p, 19, 24, 4, 6, 30);
    TurnedEll(p, 33, 24, 4, 6, -30);
    Set(p, White, None);
    Ell(p, 19, 23, 1.5, 1.5);
    Ell(p, 33, 23, 1.5, 1.5);
    Set(p, Black, None);
    Ell(p, 26, 31, 3, 2);
    Smile(p, 26, 32, 3, 3);
    if (pose == 2) {
        Line(p, {44, 22}, {50, 18}, Gray, 1);
        Line(p, {38, 22}, {40, 16}, Gray, 1);
    }
}

// A penguin flapping its flippers.
void Pingu(QPainter& p, int, int, int pose)
{
    Set(p, Orange);
    Ell(p, 28, 82, 8, 3);
    Ell(p, 48, 82, 8, 3);
    Set(p, Black);
    if (pose == 1) {
        Poly(p, {{20, 42}, {8, 70}, {18, 62}});
        Poly(p, {{56, 42}, {68, 70}, {58, 62}});
    } else {
        Poly(p, {{20, 48}, {4, 24}, {22, 40}});
        Poly(p, {{56, 48}, {72, 24}, {54, 40}});
    }
    Set(p, Navy);
    Ell(p, 38, 50, 22, 31);                                             // body
    Set(p, White, None);
    Ell(p, 38, 58, 15, 22);                                             // belly
    Ell(p, 31, 32, 7, 7);                                               // face
    Ell(p, 45, 32, 7, 7);
    Ell(p, 38, 40, 10, 8);
    Eye(p, 32, 31, 3, pose == 2, 1, 0);
    Eye(p, 44, 31, 3, pose == 2, -1, 0);
    Set(p, Orange);
    Poly(p, {{33, 37}, {43, 37}, {38, 45}});                            // beak
}

// A jack-in-the-box: the clown just peeks out / springs up high.
void Jib(QPainter& p, int, int, int pose)
{
    const qreal headY = pose == 1 ? 40 : 22;
    Set(p, Blue);
    Poly(p, {{32, 56}, {90, 56}, {96, 28}, {38, 28}});                  // open lid
    Set(p, Silver, Gray, 2);                                            // spring
    QPolygonF spring;
    const int turns = 6;
    for (int k = 0; k <= turns; ++k)
        spring << QPointF(k % 2 ? 50 : 64, 60 - (60 - headY - 10) * k / turns);
    p.setPen(QPen(Gray, 2));
    p.drawPolyline(spring);
    Set(p, Yellow);                                                     // ruff
    Poly(p, {{44, headY + 10}, {50, headY + 6}, {57, headY + 12}, {64, headY + 6}, {70, headY + 10},
             {64, headY + 14}, {50, headY + 14}});
    Set(p, White);
    Ell(p, 57, headY, 11, 11);                                          // face
    Set(p, Red, None);
    Ell(p, 57, headY + 2, 3, 3);                                        // nose
    Eye(p, 52, headY - 3, 2.5);
    Eye(p, 62, headY - 3, 2.5);
    Smile(p, 57, headY + 2, 6, 5, Red);
    Set(p, Lime);                                                       // hat
    Poly(p, {{46, headY - 6}, {68, headY - 6}, {57, headY - 20}});
    Set(p, Red);
    Ell(p, 57, headY - 20, 3, 3);
    Set(p, Maroon);                                                     // the box
    Poly(p, {{80, 64}, {92, 56}, {92, 88}, {80, 96}});
    Poly(p, {{20, 64}, {32, 56}, {92, 56}, {80, 64}});
    Set(p, Black, None);
    Poly(p, {{30, 62}, {36, 58}, {86, 58}, {78, 62}});
    Set(p, Red);
    p.drawRect(QRectF(20, 64, 60, 32));
    Set(p, Yellow, None);                                               // a star on the front
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
        const qreal r = k % 2 ? 5 : 12, ang = qDegreesToRadians(-90 + 36 * k);
        star << QPointF(50 + r * qCos(ang), 80 + r * qSin(ang));
    }
    p.drawPolygon(star);
    Set(p, Gray);                                                       // crank
    Line(p, {92, 74}, {97, 74}, Black, 2);
    Ell(p, 97, 78, 1.5, 4);
}

using DrawFn = void (*)(QPainter&, int w, int h, int pose);
const std::map<std::string, DrawFn> kSubjects = {
    {"DANCE_1", Dancer},   {"PLANE_1", Plane},   {"AUTO_1", Auto},       {"LAMPE_1", Lampe},
    {"V_1", VHand},        {"DAUM_1", Daumen},   {"SHUTTLE_1", Shuttle}, {"STIEFEL_1", Stiefel},
    {"ELE_1", Elefant},    {"PIG_1", Pig},       {"BEE_1", Bee},         {"HUND_ZI1", HundZi},
    {"HUND_ZE1", HundZe},  {"HUND_ZA1", HundZa}, {"TOMATO_1", Tomato},   {"HUHN_1", Huhn},
    {"STEIN_1", Stein},    {"BIKE_1", Bike},     {"RAK_1", Rakete},      {"JOG_1", Jogger},
    {"ZO_HASE1", ZoHase},  {"ZE_HASE1", ZeHase}, {"ZI_HASE1", ZiHase},   {"ZU_HASE1", ZuHase},
    {"ZY_HASE1", ZyHase},  {"EI_1", Ei},         {"PANDA_1", Panda},     {"PINGU_1", Pingu},
    {"JIB_1", Jib},
};

// --- reduction to 16 colours and the bitmap file -------------------------------------------------------

int Nearest(QRgb c)
{
    int best = 0, bestDist = INT_MAX;
    for (int i = 0; i < 16; ++i) {
        const int dr = qRed(c) - kVga[i].red(), dg = qGreen(c) - kVga[i].green(), db = qBlue(c) - kVga[i].blue();
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

// Colour-table index of every pixel: mixed colours as their pattern, the rest to the nearest VGA colour.
std::vector<uint8_t> Reduce(const QImage& img)
{
    std::vector<uint8_t> idx(size_t(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            int i = -1;
            for (const Mixed& m : kMixed)
                if (m.marker.rgb() == c)
                    i = m.pattern[(y % 2) * 2 + x % 2];
            idx[size_t(y) * img.width() + x] = uint8_t(i >= 0 ? i : Nearest(c));
        }
    }
    return idx;
}

void Put16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void Put32(QByteArray& b, uint32_t v) { Put16(b, uint16_t(v & 0xFFFF)); Put16(b, uint16_t(v >> 16)); }

// A Windows bitmap file: BITMAPFILEHEADER, BITMAPINFOHEADER, 16 colours, 4-bit rows bottom-up.
QByteArray Bitmap(int w, int h, const std::vector<uint8_t>& idx)
{
    const uint32_t rowBytes = ((uint32_t(w) * 4 + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 16 * 4;
    QByteArray b;
    b.append("BM");
    Put32(b, offset + rowBytes * h);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);                 // BI_RGB
    Put32(b, rowBytes * h);
    Put32(b, 3780);              // 96 dots per inch
    Put32(b, 3780);
    Put32(b, 16);
    Put32(b, 0);
    for (const QColor& c : kVga) {
        b.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(int(rowBytes), '\0');
        for (int x = 0; x < w; ++x) {
            const uint8_t v = idx[size_t(y) * w + x];
            row[x / 2] = char(row[x / 2] | (x % 2 ? v : v << 4));
        }
        b.append(row);
    }
    return b;
}

QImage Draw(DrawFn fn, int w, int h, int pose)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Silver);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    fn(p, w, h, pose);
    return img;
}

// All pictures as written, pairs side by side with their names, scaled up.
QImage ContactSheet(const QString& folder, const QStringList& only, int scale)
{
    std::vector<const qd::RewardPair*> pairs;
    for (const qd::RewardPair& pair : qd::RewardPairs())
        if (only.isEmpty() || only.contains(QLatin1String(pair.first)))
            pairs.push_back(&pair);
    const int cellW = (2 * 128 + 12) * scale + 16, cellH = 150 * scale + 30, cols = scale > 2 ? 3 : 5;
    const int rows = int(pairs.size() + cols - 1) / cols;
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(230, 230, 230));
    QPainter p(&sheet);
    p.setFont(QFont("DejaVu Sans", 10));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const int x0 = int(i % cols) * cellW + 8, y0 = int(i / cols) * cellH + 4;
        int x = x0;
        for (const char* name : {pairs[i]->first, pairs[i]->second}) {
            const QImage pic(folder + '/' + name + ".bmp");
            p.drawImage(QRect(x, y0 + 18, pic.width() * scale, pic.height() * scale), pic);
            p.setPen(Qt::black);
            p.drawText(QPointF(x, y0 + 14), QString("%1 %2x%3").arg(name).arg(pic.width()).arg(pic.height()));
            x += pic.width() * scale + 12 * scale;
        }
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString folder = "resources/rewards", sheetFile;
    QStringList only;
    int scale = 2;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--sheet" && i + 1 < args.size())
            sheetFile = args[++i];
        else if (args[i] == "--scale" && i + 1 < args.size())
            scale = std::max(1, args[++i].toInt());
        else if (args[i] == "--only" && i + 1 < args.size())
            only = args[++i].split(',');
        else
            folder = args[i];
    }
    QDir().mkpath(folder);
    for (const qd::RewardPair& pair : qd::RewardPairs()) {
        const auto subject = kSubjects.find(pair.first);
        if (subject == kSubjects.end()) {
            std::fprintf(stderr, "no drawing for %s\n", pair.first);
            return 1;
        }
        for (int pose : {1, 2}) {
            const int h = pose == 1 ? pair.height : pair.height2;
            const QImage img = Draw(subject->second, pair.width, h, pose);
            const char* name = pose == 1 ? pair.first : pair.second;
            QFile f(folder + '/' + name + ".bmp");
            if (!f.open(QIODevice::WriteOnly) || f.write(Bitmap(pair.width, h, Reduce(img))) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
    }
    if (!sheetFile.isEmpty()) {
        // Read back from the folder just written, not the embedded copies of the last build.
        const QImage sheet = ContactSheet(folder, only, scale);
        if (!sheet.save(sheetFile)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(sheetFile));
            return 1;
        }
    }
    return 0;
}
