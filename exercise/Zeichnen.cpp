// TForm2's drawing steps around the plain drawing functions: erase, draw, show, remember.
#include "exercise/AngleDrawing.h"
#include "exercise/SetSquare.h"
#include "exercise/Spoken.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"

namespace qd {

void TForm2::ZeichneWinkel()
{
    PaintBox1->Erase();
    PaintBox1->setVisible(true);
    Canvas c = PaintBox1->MakeCanvas();
    ZeichneWinkelOn(c, PaintBox1->width(), PaintBox1->height(), S.Angle, S.AngleTurn,
                    FromAnsi(Label1->Caption()));
    PaintBox1->Changed();
    PaintBox1->setAccessibleDescription(AngleText(Label1->Caption()));
    S.AngleDrawn = true;
}

void TForm2::ZeichneSchaetzung()
{
    PaintBox1->setVisible(true);
    Canvas c = PaintBox1->MakeCanvas();
    const std::string estimate = ToAnsi(Edit1->text());
    ZeichneSchaetzungOn(c, PaintBox1->width(), PaintBox1->height(), S.AngleTurn, estimate);
    PaintBox1->Changed();
    PaintBox1->setAccessibleDescription(EstimateText(Label1->Caption(), EstimateFromText(estimate)));
}

void TForm2::DrawGeo()
{
    PaintBox1->Erase();
    Canvas c = PaintBox1->MakeCanvas();
    DrawGeoOn(c, PaintBox1->width(), PaintBox1->height(), S.SetSquareVariant, S.AngleReal);
    PaintBox1->Changed();
    PaintBox1->setAccessibleDescription(SetSquareText());
}

} // namespace qd
