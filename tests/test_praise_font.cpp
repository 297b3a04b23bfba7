// The praise word's font: which installed fonts can show a word, the uniform draw among them that
// looks at as few families as it can, and that the child's thinking time ends before the search.
#include "SeriesFixture.h"
#include "exercise/PraiseFont.h"

#include <QFontDatabase>
#include <map>

namespace qd::test {
namespace {

TEST(PraiseFont, OnlyFontsThatShowTheWholeWordAsItIs)
{
    std::vector<const char*> words(PraiseWords.begin(), PraiseWords.end());
    words.push_back("Jetzt stimmt es!");
    for (const char* word : words) {
        EXPECT_TRUE(FontShowsWord("Liberation Sans", FromAnsi(word), 27)) << word;
        // symbol fonts that draw Latin letters as Greek ones or other signs
        for (const char* unreadable : {"Standard Symbols PS", "D050000L"})
            EXPECT_FALSE(FontShowsWord(unreadable, FromAnsi(word), 27)) << word << " in " << unreadable;
        EXPECT_FALSE(FontShowsWord("No Such Family Installed", FromAnsi(word), 27)) << "a substitute is not the family";
    }
    EXPECT_TRUE(FontShowsWord("Liberation Sans", QString::fromUtf8("Großartig!"), 27));
    EXPECT_FALSE(FontShowsWord("Liberation Sans", QString::fromUtf8("\u4E2D\u6587"), 27));
}

TEST(PraiseFont, DrawIsUniformAmongTheUsableAndProbesEachFamilyAtMostOnce)
{
    QStringList families;
    for (int i = 0; i < 10; ++i)
        families << QString("F%1").arg(i);
    const auto even = [](const QString& f) { return f.back().digitValue() % 2 == 0; };

    struct Case {
        const char* what;
        std::function<bool(const QString&)> usable;
        int usableCount;
    } cases[] = {
        {"all usable", [](const QString&) { return true; }, 10},
        {"half usable", even, 5},
        {"one usable", [](const QString& f) { return f == "F7"; }, 1},
        {"none usable", [](const QString&) { return false; }, 0},
    };
    RandSeed(12345);
    const int draws = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QString, int> chosen;
        long probes = 0;
        for (int i = 0; i < draws; ++i) {
            std::map<QString, int> probedNow;
            const QString f = DrawUsable(families, [&](const QString& family) {
                ++probes;
                ++probedNow[family];
                return c.usable(family);
            });
            for (const auto& [family, n] : probedNow)
                ASSERT_EQ(n, 1) << family.toStdString() << " probed twice in one draw";
            if (c.usableCount == 0) {
                ASSERT_TRUE(f.isEmpty());
                ASSERT_EQ(probedNow.size(), size_t(families.size())) << "every family tried before giving up";
            } else {
                ASSERT_TRUE(c.usable(f)) << f.toStdString();
                ++chosen[f];
            }
        }
        if (c.usableCount == 0)
            continue;
        ASSERT_EQ(chosen.size(), size_t(c.usableCount)) << "every usable family comes up";
        const double expected = double(draws) / c.usableCount;
        for (const auto& [family, n] : chosen)
            EXPECT_NEAR(n, expected, 0.12 * expected) << family.toStdString();
        // A random order revealed one at a time: (N + 1) / (usable + 1) probes on average.
        const double meanProbes = double(probes) / draws;
        EXPECT_NEAR(meanProbes, 11.0 / (c.usableCount + 1), 0.15) << "probes per draw";
    }
}

TEST(PraiseFont, TheInstalledFontsAreNotAllProbedForEachWord)
{
    const qsizetype installed = QFontDatabase::families(QFontDatabase::Latin).size();
    RandSeed(4711);
    const long before = FontProbeCount();
    const int words = 100;
    for (int i = 0; i < words; ++i) {
        const QString word = FromAnsi(PraiseWords[size_t(i) % PraiseWords.size()]);
        const QString family = RandomReadableFont(word, 27);
        ASSERT_TRUE(FontShowsWord(family, word, 27)) << family.toStdString();
    }
    // one more probe per word for the check just above
    const double perWord = double(FontProbeCount() - before - words) / words;
    RecordProperty("installed_latin_families", int(installed));
    EXPECT_LE(perWord, 3.0) << "of " << installed << " installed families";
    EXPECT_LT(perWord, 0.5 * double(installed));
}

// A family is looked at once per word and size, however often the word comes: a long series on a
// desktop with hundreds of families then stops asking the font configuration after the first rounds.
TEST(PraiseFont, AFamilyIsLookedAtOncePerWord)
{
    const qsizetype installed = QFontDatabase::families(QFontDatabase::Latin).size();
    RandSeed(815);
    const QString word = QString::fromUtf8("Großartig!");
    const long before = FontProbeCount();
    for (int i = 0; i < 3 * int(installed) + 50; ++i)
        ASSERT_FALSE(RandomReadableFont(word, 31).isEmpty());
    EXPECT_LE(FontProbeCount() - before, installed);
}

// The clock moves 100 ms for every family looked at: the thinking time must not see it.
TEST_F(SeriesFixture, ThinkingTimeEndsBeforeThePraiseFontIsChosen)
{
    SetTickSource([this] { return ticks + uint32_t(FontProbeCount()) * 100; });
    for (int mode : {ModeKindsDrawn, ModeSetSquare}) {
        SCOPED_TRACE(mode);
        Open(mode);
        const long probesBefore = FontProbeCount();
        for (int i = 0; i < 5; ++i) {
            ticks += 4000;
            AnswerRight();
            ASSERT_EQ(form->S.RightCount, i + 1);
            EXPECT_DOUBLE_EQ(form->S.LastThinkTime, 4.0) << "answer " << i;
        }
        EXPECT_GT(FontProbeCount(), probesBefore) << "the fonts were looked at";
        EXPECT_DOUBLE_EQ(form->S.TotalThinkTime, 20.0);
        form->close();
    }
}

} // namespace
} // namespace qd::test
