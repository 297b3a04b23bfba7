#pragma once
// RewardAnimation: plays a reward animation of the exercise window on its surface ZeichenFlaeche:
// 16 steps (0 to 15) driven by the window's Timer1, even steps the second picture, odd steps the
// first, moving by AnimDx/AnimDy per step from (50, H - 150); after step 15 it clears the surface and
// hides it and the feedback label ActionLabel. It does not own the timer, the surface or the label,
// and it does not clear the surface when an animation is interrupted (the window does that).

#include "base/PaintSurface.h"
#include "rewards/TTimer.h"

#include <QImage>
#include <QMetaObject>
#include <QWidget>
#include <cstdint>

namespace qd {

class RewardAnimation {
public:
    RewardAnimation(TTimer& timer1, PaintSurface* zeichenFlaeche, QWidget* actionLabel);
    ~RewardAnimation();
    RewardAnimation(const RewardAnimation&) = delete;
    RewardAnimation& operator=(const RewardAnimation&) = delete;

    // A right answer: chooses a new pair, sets the step time and draws step 0 at once.
    void Start();
    // One animation step; Timer1's tick handler.
    void Timer1Timer();

    QImage AnimPicture1;
    QImage AnimPicture2;
    int32_t AnimDx = 0;
    int32_t AnimDy = 0;
    int32_t AnimDelay = 0;
    int32_t AnimStep = 0;

    static constexpr int kBaseStepTime = 125;   // milliseconds
    static constexpr int kLastStep = 15;

private:
    TTimer& Timer1;
    PaintSurface* ZeichenFlaeche;
    QWidget* ActionLabel;
    QMetaObject::Connection tick;
};

} // namespace qd
