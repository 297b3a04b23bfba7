#include "rewards/RewardPlayer.h"

#include "base/Canvas.h"
#include "rewards/Lernprog.h"

namespace qd {

RewardAnimation::RewardAnimation(TTimer& timer1, PaintSurface* zeichenFlaeche, QWidget* actionLabel)
    : Timer1(timer1), ZeichenFlaeche(zeichenFlaeche), ActionLabel(actionLabel)
{
    tick = QObject::connect(&Timer1, &TTimer::timeout, [this] { Timer1Timer(); });
}

RewardAnimation::~RewardAnimation()
{
    QObject::disconnect(tick);
}

void RewardAnimation::Start()
{
    // Enabled before the interval is set: a running animation with the same step time keeps its
    // schedule, any other case counts a fresh step time.
    Timer1.SetEnabled(true);
    GetThePicture(&AnimPicture1, &AnimPicture2, &AnimDx, &AnimDy, &AnimDelay);
    Timer1.SetInterval(AnimDelay + kBaseStepTime);
    AnimStep = 0;
    Timer1Timer();
}

void RewardAnimation::Timer1Timer()
{
    ZeichenFlaeche->setVisible(true);
    const int h = ZeichenFlaeche->height();
    const int left = 50 + AnimStep * AnimDx;
    const int top = h - 150 - AnimStep * AnimDy;
    Canvas canvas = ZeichenFlaeche->MakeCanvas();
    // Opaque and without erasing first: the silver background of the pictures does the erasing.
    canvas.Draw(left, top, AnimStep % 2 == 1 ? AnimPicture1 : AnimPicture2);
    ++AnimStep;
    if (AnimStep > kLastStep) {
        const QColor silver(192, 192, 192);
        canvas.SetPenColor(silver);
        canvas.SetBrushColor(silver);
        canvas.SetBrushStyle(BrushStyle::Solid);
        canvas.Rectangle(0, 0, ZeichenFlaeche->width(), ZeichenFlaeche->height());
        Timer1.SetEnabled(false);
        ZeichenFlaeche->setVisible(false);
        ActionLabel->setVisible(false);
    }
    ZeichenFlaeche->Changed();
}

} // namespace qd
