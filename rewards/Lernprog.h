#pragma once
// Lernprog: the reward pictures, the stopwatch and the credits text, the four functions the program
// file exports by name for the outside (the program's own callers call them directly). The choice of
// a reward pair and the loading of its two pictures live here; playing them is RewardAnimation's job.

#include <QImage>
#include <array>
#include <cstdint>

namespace qd {

// One reward animation: two pictures of the same subject and how they move. The second picture has
// the first one's size except for the elephant ("ELE"), whose second pose is 4 pixels lower.
struct RewardPair {
    const char* first;    // resource name of the first picture, ":/rewards/<name>.bmp"
    const char* second;
    int width, height;    // of the first picture
    int height2;          // of the second picture
    int32_t stepX;        // pixels to the right per step
    int32_t stepY;        // pixels upwards per step
    int32_t extraDelay;   // milliseconds added to the base step time of 125 ms
};

// All 29 pairs in the order of the choice: the first draw r (0..24) picks row r for r < 20, one of
// the five hare rows 20..24 for r = 20 (by a second draw 0..4), and row r + 4 for r > 20.
const std::array<RewardPair, 29>& RewardPairs();

// Resource path of a picture by its name.
QString RewardPicturePath(const char* name);

} // namespace qd

extern "C" {
// Seeds the shared random generator from the time of day, chooses a pair and loads its two pictures
// into the caller's objects; the three numbers receive the movement and the extra step delay.
void GetThePicture(QImage* firstPicture, QImage* secondPicture, int32_t* stepX, int32_t* stepY,
                   int32_t* extraDelay);
// Millisecond tick count, to be handed back to stop().
int32_t start();
// Milliseconds since a value returned by start(); right for any interval below 2^31 ms, whatever
// the counter's value (it wraps at 2^32).
int32_t stop(int32_t startTick);
// The credits text about the animations: 900 Windows-1252 bytes, 23 lines separated by CR, owned by
// the module and constant.
const char* GetAnimInfo();
}
