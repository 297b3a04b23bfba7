#include "base/Platform.h"
#include "exercise/Serie.h"

namespace qd {

const std::array<const char*, 21> PraiseWords = {
    "Prima!", "Klasse!", "Gro\xDF" "artig!", "Einmalig!", "Gut!",    "Sauber!",  "Exzellent!",
    "Bestens!", "Juhuuu!", "Jippie!",      "Hurra!",     "Fabelhaft!", "Spitze!", "Okay!",
    "Grandios!", "Super!", "Ja! Ja!",      "Famos!",     "Wow!",       "Fein!",   "Stark!"};

const std::array<const char*, 16> FailureWords = {
    "Schade!", "Oh nein!", "Autsch!", "Ne! Ne!",  "Pech!",    "Nochmal!",  "Daneben!",   "St\xF6hn!",
    "Nein!",   "Uuuuuh!",  "So nicht!", "\xC4" "chz!", "Oh je!", "Au Backe!", "Oh Jammer!", "Aua! Aua!"};

void ChooseAngle(SeriesState& s, std::string& answer)
{
    const int a = RandomRange(5, 89);
    switch (RandomRange(1, 12)) {
    case 1: case 7: case 10: case 12:
        s.Angle = a < 15 ? a + RandomRange(0, 14) : a;
        answer = "1";
        break;
    case 2: case 8:
        s.Angle = 90;
        answer = "2";
        break;
    case 3: case 9: case 11:
        s.Angle = a + 90;
        answer = "3";
        break;
    case 4:
        s.Angle = 180;
        answer = "4";
        break;
    case 5:
        s.Angle = 2 * a + 180;
        answer = "5";
        break;
    default:
        s.Angle = 360;
        answer = "6";
        break;
    }
    s.AngleTurn = RandomRange(1, 8);
    s.AngleReal = s.Angle;
}

std::string GroupDigits(int32_t n)
{
    const std::string digits = std::to_string(n < 0 ? -int64_t(n) : int64_t(n));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string PluralForm(const std::string& caption)
{
    std::string out = caption;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    if (!out.empty())
        out.pop_back();
    return out;
}

void ChooseSetSquare(SeriesState& s)
{
    const int d = s.RightCount - s.WrongCount;
    s.SetSquareVariant = d <= 4 ? RandomRange(1, 2) : RandomRange(1, 8);
    s.Angle = d < 10 ? 5 * RandomRange(1, 36) : RandomRange(1, 180);
    s.AngleReal = s.Angle;
}

} // namespace qd
