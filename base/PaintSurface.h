#pragma once
// PaintSurface: a drawing area that keeps its picture in an off-screen image. The program draws into
// the image whenever it likes (through a Canvas); the widget only shows the image. The image follows
// the widget's size (new parts silver) and the screen's device pixel ratio, so lines stay sharp.

#include "base/Canvas.h"

#include <QImage>
#include <QWidget>

namespace qd {

class PaintSurface : public QWidget {
    Q_OBJECT
public:
    explicit PaintSurface(QWidget* parent = nullptr, const QString& name = {});

    QImage& Image() { return image; }
    const QImage& Image() const { return image; }
    Canvas MakeCanvas() { return Canvas(image); }
    // Erases the picture to the background colour (the "repaint at once" of a drawing area).
    void Erase();
    // Shows what has been drawn: called after drawing, schedules a widget update.
    void Changed() { update(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void Fit();
    QImage image;
    bool pressed = false;
};

} // namespace qd
