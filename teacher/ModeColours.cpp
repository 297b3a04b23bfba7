#include "teacher/ModeColours.h"

#include <algorithm>

namespace qd {
namespace {

const QColor kColours[] = {
    QColor(0, 90, 200),  QColor(220, 50, 30),  QColor(0, 150, 60),  QColor(150, 60, 180), QColor(230, 140, 0),
    QColor(0, 160, 170), QColor(120, 80, 40),  QColor(90, 90, 90),  QColor(200, 0, 120),  QColor(80, 120, 0),
};
constexpr size_t kCount = sizeof kColours / sizeof kColours[0];

} // namespace

const std::vector<std::string>& ProgramModeTitles()
{
    // As the exercise windows name their modes (exercise/Aufgabe.cpp); a test holds the two together.
    static const std::vector<std::string> titles{
        "Griechische Buchstaben", "Winkelarten (grafisch)", "Winkelarten (numerisch)", "Winkelarten (gemischt)",
        "Winkel mit dem Geodreieck ablesen", "falsche Winkelarten", "Winkel sch\xE4tzen",
    };
    return titles;
}

QColor ModeColour(const std::string& title, const std::vector<std::string>& titles)
{
    const std::vector<std::string>& own = ProgramModeTitles();
    const auto known = std::find(own.begin(), own.end(), title);
    if (known != own.end())
        return kColours[size_t(known - own.begin())];
    // The others share the colours after the program's, by their place among those shown.
    size_t place = 0;
    for (const std::string& t : titles) {
        if (t == title)
            break;
        if (std::find(own.begin(), own.end(), t) == own.end())
            ++place;
    }
    return kColours[own.size() + place % (kCount - own.size())];
}

} // namespace qd
