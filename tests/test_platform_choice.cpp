// The window system the program starts on: X11 wherever there is an X display, Wayland only without
// one, and whatever the user chose always as chosen.
#include "app/Startup.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qd;

TEST(PlatformChoice, X11WhereverThereIsAnXDisplayUnlessTheUserChose)
{
    const char* const unset = nullptr;
    const struct {
        const char* name;
        const char* qpa;
        const char* display;
        const char* wayland;
        std::vector<const char*> args;
        const char* chosen;
    } cases[] = {
        {"X11 desktop", unset, ":0", unset, {"qd"}, "xcb"},
        {"Wayland desktop with XWayland", unset, ":0", "wayland-0", {"qd"}, "xcb;wayland"},
        {"Wayland desktop, no X display", unset, unset, "wayland-0", {"qd"}, "wayland"},
        {"empty DISPLAY is no X display", unset, "", "wayland-0", {"qd"}, "wayland"},
        {"empty platform is no choice", "", ":0", "wayland-0", {"qd"}, "xcb;wayland"},
        {"empty WAYLAND_DISPLAY is no Wayland", unset, ":0", "", {"qd"}, "xcb"},
        {"no display at all: Qt's own choice", unset, unset, unset, {"qd"}, ""},
        {"both empty", unset, "", "", {"qd"}, ""},
        {"the user chose Wayland", "wayland", ":0", "wayland-0", {"qd"}, ""},
        {"the user chose offscreen", "offscreen", unset, unset, {"qd"}, ""},
        {"-platform on the command line", unset, ":0", "wayland-0", {"qd", "-platform", "wayland"}, ""},
        {"--platform after -bkg", unset, ":0", unset, {"qd", "-bkg", "--platform", "offscreen"}, ""},
        {"-platform without a name is ignored by Qt", unset, ":0", unset, {"qd", "-platform"}, "xcb"},
        {"a name that merely looks alike", unset, ":0", unset, {"qd", "-platformx", "y"}, "xcb"},
        {"the program's own arguments", unset, unset, "wayland-1", {"qd", "-bkg", "cfg=x.cfg"}, "wayland"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ChoosePlatform(k.qpa, k.display, k.wayland, int(k.args.size()), k.args.data()), k.chosen)
            << k.name;
}
