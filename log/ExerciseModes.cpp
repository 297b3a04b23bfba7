#include "log/ExerciseModes.h"

namespace qd {

const std::array<ModeInfo, 7> Modes = {{
    {ModeGreek, "Griechische Buchstaben"},
    {ModeKindsDrawn, "Winkelarten (grafisch)"},
    {ModeKindsNumeric, "Winkelarten (numerisch)"},
    {ModeKindsMixed, "Winkelarten (gemischt)"},
    {ModeSetSquare, "Winkel mit dem Geodreieck ablesen"},
    {ModeFalseKinds, "falsche Winkelarten"},
    {ModeEstimate, "Winkel sch\xE4tzen"},
}};

std::string ModeTitle(int32_t code)
{
    for (const ModeInfo& m : Modes)
        if (m.code == code)
            return m.title;
    return {};
}

bool IsModeTitle(std::string_view title)
{
    for (const ModeInfo& m : Modes)
        if (title == m.title)
            return true;
    return false;
}

} // namespace qd
