#pragma once
// The title window's picture: the JPEG that is embedded in the program as ":/title/titel.jpg",
// decoded with libjpeg. DecodeJpeg is the plain decoder (no display needed); TitlePicture decodes
// the embedded file on every call and keeps nothing, so that the window that shows the picture
// holds the only copy. None of them shows the picture; that is the title window's business.

#include <QByteArray>
#include <QImage>

namespace qd {

// Decodes a complete JPEG (baseline or progressive, colour or grey) into an RGB32 image.
// Empty data, data that is not a JPEG, a corrupt or truncated stream, more than 8192 pixels per
// side or a colour model other than grey/YCbCr/RGB give a null image; the process never ends.
QImage DecodeJpeg(const QByteArray& data);

// The decoded title picture (600 x 400); a null image if the embedded file is missing or broken.
QImage TitlePicture();

// The title picture stretched to `pixels` without keeping its proportions, smoothly, as a picture
// control with stretching on shows it; a null image where TitlePicture gives one.
QImage StretchedTitlePicture(QSize pixels);

} // namespace qd
