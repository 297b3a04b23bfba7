// The title picture: the embedded file is the baseline colour JPEG the title window expects, it
// decodes to a 600 x 400 colour picture, and damaged data gives a null image, never a crash.
#include "app/TitlePicture.h"
#include "tools/JpegEncode.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qd;

namespace {

QByteArray EmbeddedFile()
{
    QFile file(QStringLiteral(":/title/titel.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Yellowish(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 110 && qBlue(c) < 140 && qRed(c) - qBlue(c) > 120;
}

bool Blue(QRgb c)
{
    return qBlue(c) > 150 && qBlue(c) > qRed(c) + 80 && qBlue(c) > qGreen(c) + 20;
}

// Four coloured quarters, so that a swapped channel order or a wrong row stride shows.
QImage Quarters()
{
    QImage img(64, 48, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 32, 24, QColor(220, 30, 30));
    p.fillRect(32, 0, 32, 24, QColor(30, 200, 40));
    p.fillRect(0, 24, 32, 24, QColor(20, 40, 230));
    p.fillRect(32, 24, 32, 24, QColor(250, 220, 60));
    return img;
}

void ExpectNear(QRgb got, QColor want, int tolerance, const char* where)
{
    EXPECT_NEAR(qRed(got), want.red(), tolerance) << where;
    EXPECT_NEAR(qGreen(got), want.green(), tolerance) << where;
    EXPECT_NEAR(qBlue(got), want.blue(), tolerance) << where;
}

} // namespace

TEST(TitlePicture, EmbeddedPictureIsBlueNameOnYellowToOrange)
{
    const QImage img = TitlePicture();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(600, 400));
    EXPECT_EQ(img.format(), QImage::Format_RGB32);

    for (QPoint corner : {QPoint(1, 1), QPoint(598, 1), QPoint(1, 398), QPoint(598, 398)}) {
        const QRgb c = img.pixel(corner);
        EXPECT_TRUE(Yellowish(c)) << "corner " << corner.x() << "," << corner.y() << ": " << qRed(c)
                                  << " " << qGreen(c) << " " << qBlue(c);
    }
    // The background turns from yellow (top left) to orange (bottom right).
    EXPECT_GT(qGreen(img.pixel(1, 1)), qGreen(img.pixel(598, 398)) + 50);

    // The name fills the middle band with blue and stays clear of the upper and lower fifth.
    int blueMiddle = 0, blueOutside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Blue(img.pixel(x, y)))
                (y > 120 && y < 280 ? blueMiddle : blueOutside)++;
    EXPECT_GT(blueMiddle, 8000);
    EXPECT_EQ(blueOutside, 0);
}

// Walks the marker segments up to the first frame header and checks it is the one of a baseline
// (sequential Huffman, 8-bit) colour picture of 600 x 400 with the three JFIF components Y, Cb, Cr.
TEST(TitlePicture, FileIsBaselineJpegWithThreeComponents)
{
    const QByteArray data = EmbeddedFile();
    ASSERT_GT(data.size(), 4);
    EXPECT_LT(data.size(), 200 * 1024);
    auto byte = [&](qsizetype i) { return quint8(data.at(i)); };
    ASSERT_EQ(byte(0), 0xFF);
    ASSERT_EQ(byte(1), 0xD8);   // SOI

    bool sawJfif = false;
    qsizetype pos = 2;
    while (pos + 4 <= data.size()) {
        ASSERT_EQ(byte(pos), 0xFF) << "marker expected at " << pos;
        const quint8 marker = byte(pos + 1);
        const int length = byte(pos + 2) << 8 | byte(pos + 3);
        ASSERT_LE(pos + 2 + length, data.size());
        if (marker == 0xE0 && data.mid(pos + 4, 5) == QByteArray("JFIF\0", 5))
            sawJfif = true;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                           && marker != 0xCC;
        if (frame) {
            EXPECT_EQ(marker, 0xC0) << "not a baseline frame (SOF0)";
            const qsizetype f = pos + 4;
            EXPECT_EQ(byte(f), 8);                                  // sample precision
            EXPECT_EQ(byte(f + 1) << 8 | byte(f + 2), 400);         // height
            EXPECT_EQ(byte(f + 3) << 8 | byte(f + 4), 600);         // width
            ASSERT_EQ(byte(f + 5), 3);                              // components
            EXPECT_EQ(length, 8 + 3 * 3);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(byte(f + 6 + 3 * c), c + 1) << "component id";
            EXPECT_TRUE(sawJfif) << "JFIF header (YCbCr colour) missing before the frame";
            return;
        }
        ASSERT_NE(marker, 0xDA) << "scan before any frame header";
        pos += 2 + length;
    }
    FAIL() << "no frame header found";
}

TEST(DecodeJpeg, KeepsColoursAndLayoutOfAColourPicture)
{
    const QByteArray jpeg = EncodeJpeg(Quarters(), 95);
    ASSERT_FALSE(jpeg.isEmpty());
    const QImage img = DecodeJpeg(jpeg);
    ASSERT_EQ(img.size(), QSize(64, 48));
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    ExpectNear(img.pixel(8, 8), QColor(220, 30, 30), 10, "top left");
    ExpectNear(img.pixel(56, 8), QColor(30, 200, 40), 10, "top right");
    ExpectNear(img.pixel(8, 40), QColor(20, 40, 230), 10, "bottom left");
    ExpectNear(img.pixel(56, 40), QColor(250, 220, 60), 10, "bottom right");
}

TEST(DecodeJpeg, GreyPictureBecomesGreyRgb)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(Qt::black);
    QPainter(&grey).fillRect(20, 0, 20, 30, QColor(200, 200, 200));
    const QByteArray jpeg = EncodeJpeg(grey, 95, true);
    ASSERT_FALSE(jpeg.isEmpty());
    const QImage img = DecodeJpeg(jpeg);
    ASSERT_EQ(img.size(), QSize(40, 30));
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    ExpectNear(img.pixel(5, 15), QColor(0, 0, 0), 6, "dark half");
    ExpectNear(img.pixel(35, 15), QColor(200, 200, 200), 6, "light half");
    EXPECT_EQ(qRed(img.pixel(35, 15)), qBlue(img.pixel(35, 15)));
}

TEST(DecodeJpeg, RefusesPicturesOfAbsurdSize)
{
    QImage wide(8193, 8, QImage::Format_Grayscale8);
    wide.fill(Qt::white);
    const QByteArray jpeg = EncodeJpeg(wide, 50, true);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_TRUE(DecodeJpeg(jpeg).isNull());
}

// Every damaged or foreign input gives a null image: libjpeg would otherwise end the process on an
// error, and would pad a short or garbled stream with grey and call it a picture.
TEST(DecodeJpeg, BadInputGivesNullImage)
{
    const QByteArray real = EmbeddedFile();
    ASSERT_GT(real.size(), 1000);
    ASSERT_FALSE(DecodeJpeg(real).isNull());

    QByteArray eoiInScan = real;   // end marker planted in the middle of the coded pixels
    eoiInScan[real.size() / 2] = char(0xFF);
    eoiInScan[real.size() / 2 + 1] = char(0xD9);

    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"random bytes", QByteArray::fromHex("1f8b0800deadbeef0042")},
        {"start marker only", QByteArray::fromHex("ffd8")},
        {"start and end marker only", QByteArray::fromHex("ffd8ffd9")},
        {"start marker then garbage", QByteArray::fromHex("ffd8") + QByteArray(300, '\x5a')},
        {"PNG header", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000002580000019008020000")},
        {"cut inside the header", real.left(120)},
        {"cut in the middle", real.left(real.size() / 2)},
        {"cut just before the end marker", real.left(real.size() - 2)},
        {"cut in the middle, end marker added", real.left(real.size() / 2) + QByteArray::fromHex("ffd9")},
        {"end marker inside the coded pixels", eoiInScan},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(DecodeJpeg(c.data).isNull()) << c.name;
}
