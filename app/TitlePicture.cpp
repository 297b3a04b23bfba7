// libjpeg reports fatal errors through a callback that must not return. We leave it with longjmp,
// so the functions that call setjmp hold only plain C data: the QImage that receives the pixels is
// owned by the caller, and the decompressor is destroyed by the caller on every path.

#include "app/TitlePicture.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace qd {
namespace {

constexpr JDIMENSION kMaxSide = 8192;

struct ErrorManager {
    jpeg_error_mgr pub;      // first member: libjpeg hands us a pointer to it
    std::jmp_buf jump;
    bool damaged;            // pixels are missing or garbled; libjpeg only warned and went on
};

extern "C" void OnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Nothing is printed. libjpeg fills a stream that ends early, or whose coded data is broken, with
// grey and goes on with a warning; a picture with a missing or garbled part is no picture to us.
// Warnings about odd but intact files (stray bytes between markers, unknown versions) pass.
extern "C" void OnMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0)
        return;
    ++err->pub.num_warnings;
    switch (err->pub.msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        err->damaged = true;
        break;
    default:
        break;
    }
}

// Creates the decompressor and reads the header. False when the data is no usable picture.
bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorManager* err, const unsigned char* data,
                unsigned long size)
{
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        // Straight into the bytes of a QImage::Format_RGB32 pixel (0xffRRGGBB in native order),
        // grey pictures included: no second, three-byte copy of the picture on the way.
        cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
        break;
    default: return false;   // CMYK and YCCK: not a picture this program ever shows
    }
    jpeg_calc_output_dimensions(cinfo);
    return !err->damaged && cinfo->output_width > 0 && cinfo->output_height > 0
           && cinfo->output_width <= kMaxSide && cinfo->output_height <= kMaxSide;
}

// Decodes all rows into `bits` (one line every `stride` bytes, `output_components` bytes a pixel).
bool ReadPixels(jpeg_decompress_struct* cinfo, ErrorManager* err, unsigned char* bits, size_t stride)
{
    if (setjmp(err->jump))
        return false;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = bits + size_t(cinfo->output_scanline) * stride;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(cinfo);
    return !err->damaged;
}

} // namespace

QImage DecodeJpeg(const QByteArray& data)
{
    if (data.isEmpty())
        return {};

    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnFatalError;
    err.pub.emit_message = OnMessage;

    QImage image;
    if (ReadHeader(&cinfo, &err, reinterpret_cast<const unsigned char*>(data.constData()),
                   static_cast<unsigned long>(data.size()))) {
        image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
        if (image.isNull()
            || !ReadPixels(&cinfo, &err, image.bits(), size_t(image.bytesPerLine())))
            image = QImage();
    }
    jpeg_destroy_decompress(&cinfo);   // safe also when creation itself failed: cinfo is zeroed

    return image;
}

QImage TitlePicture()
{
    QFile file(QStringLiteral(":/title/titel.jpg"));
    return file.open(QIODevice::ReadOnly) ? DecodeJpeg(file.readAll()) : QImage();
}

QImage StretchedTitlePicture(QSize pixels)
{
    return TitlePicture().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace qd
