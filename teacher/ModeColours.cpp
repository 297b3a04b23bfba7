#include "teacher/ModeColours.h"

#include "log/ExerciseModes.h"

namespace qd {
namespace {

const QColor kColours[] = {
    QColor(0, 90, 200),  QColor(220, 50, 30),  QColor(0, 150, 60),  QColor(150, 60, 180), QColor(230, 140, 0),
    QColor(0, 160, 170), QColor(120, 80, 40),  QColor(90, 90, 90),  QColor(200, 0, 120),  QColor(80, 120, 0),
};
constexpr size_t kCount = sizeof kColours / sizeof kColours[0];

} // namespace

QColor ModeColour(const std::string& title, const std::vector<std::string>& titles)
{
    for (size_t k = 0; k < Modes.size(); ++k)
        if (title == Modes[k].title)
            return kColours[k];
    // The others share the colours after the program's, by their place among those shown.
    size_t place = 0;
    for (const std::string& t : titles) {
        if (t == title)
            break;
        if (!IsModeTitle(t))
            ++place;
    }
    return kColours[Modes.size() + place % (kCount - Modes.size())];
}

} // namespace qd
