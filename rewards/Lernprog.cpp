#include "rewards/Lernprog.h"

#include "base/Platform.h"

#include <stdexcept>

namespace qd {

const std::array<RewardPair, 29>& RewardPairs()
{
    static const std::array<RewardPair, 29> pairs{{
        {"DANCE_1", "DANCE_2", 100, 108, 108, 0, 0, 40},
        {"PLANE_1", "PLANE_2", 100, 100, 100, 2, 1, 0},
        {"AUTO_1", "AUTO_2", 100, 100, 100, 3, 0, 0},
        {"LAMPE_1", "LAMPE_2", 100, 105, 105, 0, 0, 0},
        {"V_1", "V_2", 100, 100, 100, 0, 0, 0},
        {"DAUM_1", "DAUM_2", 100, 100, 100, 0, 0, 0},
        {"SHUTTLE_1", "SHUTTLE_2", 80, 105, 105, 0, 3, 0},
        {"STIEFEL_1", "STIEFEL_2", 100, 100, 100, 2, -1, 0},
        {"ELE_1", "ELE_2", 92, 106, 102, 0, 0, 40},
        {"PIG_1", "PIG_2", 100, 100, 100, 3, 0, 30},
        {"BEE_1", "BEE_2", 95, 105, 105, 0, 0, 80},
        {"HUND_ZI1", "HUND_ZI2", 120, 119, 119, 0, 0, 120},
        {"HUND_ZE1", "HUND_ZE2", 120, 120, 120, 0, 0, 120},
        {"HUND_ZA1", "HUND_ZA2", 120, 120, 120, 0, 0, 120},
        {"TOMATO_1", "TOMATO_2", 102, 71, 71, 0, 0, 120},
        {"HUHN_1", "HUHN_2", 126, 93, 93, 0, 0, 120},
        {"STEIN_1", "STEIN_2", 100, 100, 100, 0, 0, 120},
        {"BIKE_1", "BIKE_2", 80, 106, 106, 0, -1, 180},
        {"RAK_1", "RAK_2", 114, 87, 87, 2, 1, 20},
        {"JOG_1", "JOG_2", 54, 150, 150, 0, 0, 120},
        {"ZO_HASE1", "ZO_HASE2", 110, 90, 90, 0, 0, 75},
        {"ZE_HASE1", "ZE_HASE2", 125, 80, 80, 0, 0, 200},
        {"ZI_HASE1", "ZI_HASE2", 128, 72, 72, 0, 0, 150},
        {"ZU_HASE1", "ZU_HASE2", 123, 77, 77, 0, 0, 100},
        {"ZY_HASE1", "ZY_HASE2", 101, 68, 68, 0, 0, 100},
        {"EI_1", "EI_2", 60, 100, 100, 0, 0, 250},
        {"PANDA_1", "PANDA_2", 52, 82, 82, 0, 0, 200},
        {"PINGU_1", "PINGU_2", 76, 86, 86, 0, 0, 200},
        {"JIB_1", "JIB_2", 100, 100, 100, 0, 0, 350},
    }};
    return pairs;
}

QString RewardPicturePath(const char* name)
{
    return QStringLiteral(":/rewards/%1.bmp").arg(QLatin1String(name));
}

namespace {
constexpr int kFirstDraws = 25;   // rows 0..24 of the choice, row 20 standing for the hares
constexpr int kHareRow = 20;
constexpr int kHares = 5;

void LoadPicture(QImage& picture, const char* name)
{
    if (!picture.load(RewardPicturePath(name)))
        throw std::runtime_error(std::string("Bitmap-Ressource nicht gefunden: ") + name);
}

// Lines 2 to 5, 16 and 23 are ours to fill; their lengths make the whole text 900 bytes, which the
// outside may rely on.
const char kAnimInfo[] =
    "  Ein besonderes Dankesch\xF6n f\xFCr die Mitarbeit an den Animationen geht an:\r"
    "      Klasse 5a (2), Klasse 5b, Klasse 5c (2), Klasse 6a, Klasse 6b,\r"
    "      Klasse 6c (2), Klasse 7a, Klasse 7b, die Zeichen-AG (2),\r"
    "      die Mal-AG, die Bastel-AG, die Foto-AG,\r"
    "      die Sch\xFClerzeitung und die Nachmittagsbetreuung\r"
    "\r"
    "  Wer eigene Animationen beisteuern m\xF6" "chte, ist herzlich eingeladen,\r"
    "  seine Ideen hier einzubringen. Dabei sollten die folgenden Bedingungen\r"
    "  eingehalten werden:\r"
    "\r"
    "      1.) Zwei Bilder pro Animation\r"
    "      2.) Ungef\xE4hre Bildgr\xF6\xDF" "e: 100 x 100 Pixel\r"
    "      3.) Dateiformat: 16-Farben-Bitmap\r"
    "\r"
    "  Die Dateien k\xF6nnen per e-Mail eingesandt werden an:\r"
    "      quindaro@example.org\r"
    "\r"
    "  Geeignete Beitr\xE4ge werden in die jeweils n\xE4" "chste Version aufgenommen,\r"
    "  die - falls gew\xFCnscht - per e-Mail zur\xFC" "ck gesandt werden kann.\r"
    "\r"
    "  Vielen Dank f\xFCr alle Beitr\xE4ge und Anregungen!\r"
    "\r"
    "  Das Quindaro-Team, Beispielschule";
static_assert(sizeof(kAnimInfo) == 900 + 1, "the credits text is 900 bytes long");
} // namespace
} // namespace qd

extern "C" {

void GetThePicture(QImage* firstPicture, QImage* secondPicture, int32_t* stepX, int32_t* stepY,
                   int32_t* extraDelay)
{
    qd::Randomize();
    *extraDelay = 0;
    int row = qd::Random(qd::kFirstDraws);
    if (row == qd::kHareRow)
        row += qd::Random(qd::kHares);
    else if (row > qd::kHareRow)
        row += qd::kHares - 1;
    const qd::RewardPair& pair = qd::RewardPairs()[row];
    *stepX = pair.stepX;
    *stepY = pair.stepY;
    *extraDelay = pair.extraDelay;
    qd::LoadPicture(*firstPicture, pair.first);
    qd::LoadPicture(*secondPicture, pair.second);
}

int32_t start()
{
    return static_cast<int32_t>(qd::TickCount());
}

int32_t stop(int32_t startTick)
{
    // Modulo 2^32: the counter may have wrapped, or passed 2^31, between start and stop.
    return static_cast<int32_t>(qd::TickCount() - static_cast<uint32_t>(startTick));
}

const char* GetAnimInfo()
{
    return qd::kAnimInfo;
}

} // extern "C"
