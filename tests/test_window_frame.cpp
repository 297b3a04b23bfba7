// The rule that sizes a window by its outer edge inside whatever frame the window manager draws:
// the designed outer size where the frame leaves the content room, else a window grown by what the
// frame takes more. The frames are those of real window managers (left, top, right, bottom).
#include "base/WindowFrame.h"

#include <gtest/gtest.h>

using namespace qd;

namespace {

const QMargins kNone(0, 0, 0, 0);
const QMargins kOpenbox(1, 20, 1, 1);
const QMargins kXfwm4(5, 29, 5, 5);
const QMargins kIceWM(5, 24, 5, 5);
const QMargins kMutter(0, 37, 0, 0);
const QMargins kKWin(0, 41, 0, 0);

} // namespace

TEST(WindowFrameRule, TheClientAreaKeepsTheOuterSizeUnlessTheContentWouldBeCut)
{
    const QSize exerciseLarge(952, 655), groupsLarge(941, 621);
    const QSize exerciseSmall(750, 540), groupsSmall(735, 508);
    const QSize title(608, 420), titleNeed(0, 420 - kLayoutFrameHeight);
    const struct {
        const char* what;
        QSize outer;
        QMargins frame;
        QSize need;
        QSize client;
    } cases[] = {
        // no window manager: all of it is client area
        {"exercise, none", exerciseLarge, kNone, groupsLarge, {952, 655}},
        {"exercise, openbox", exerciseLarge, kOpenbox, groupsLarge, {950, 634}},
        // the groups fill the client area exactly: nothing is cut, the window keeps its size
        {"exercise, xfwm4", exerciseLarge, kXfwm4, groupsLarge, {942, 621}},
        {"exercise, icewm", exerciseLarge, kIceWM, groupsLarge, {942, 626}},
        // taller caption bars: the score bar keeps its room, the window grows by the difference
        {"exercise, mutter", exerciseLarge, kMutter, groupsLarge, {952, 621}},
        {"exercise, kwin", exerciseLarge, kKWin, groupsLarge, {952, 621}},
        {"small exercise, openbox", exerciseSmall, kOpenbox, groupsSmall, {748, 519}},
        {"small exercise, xfwm4", exerciseSmall, kXfwm4, groupsSmall, {740, 508}},
        {"small exercise, kwin", exerciseSmall, kKWin, groupsSmall, {750, 508}},
        // the title window's menu and picture keep the height the layout's own frame leaves them
        {"title, openbox", title, kOpenbox, titleNeed, {606, 399}},
        {"title, icewm", title, kIceWM, titleNeed, {598, 393}},
        {"title, kwin", title, kKWin, titleNeed, {608, 393}},
        // a window that asks for nothing keeps its outer size under every frame
        {"log viewer, kwin", {595, 334}, kKWin, {}, {595, 293}},
        {"log viewer, xfwm4", {595, 334}, kXfwm4, {}, {585, 300}},
        // a frame larger than the window leaves no client area, never a negative one
        {"tiny window", {20, 30}, kKWin, {}, {20, 0}},
    };
    for (const auto& k : cases) {
        const QSize client = ClientSizeFor(k.outer, k.frame, k.need);
        EXPECT_EQ(client, k.client) << k.what;
        const QSize outer = client + QSize(k.frame.left() + k.frame.right(), k.frame.top() + k.frame.bottom());
        EXPECT_GE(outer.width(), k.outer.width()) << k.what << ": a window never shrinks below its design";
        EXPECT_GE(outer.height(), k.outer.height()) << k.what;
    }
}
