/*
 * Checks the path of an image from encoded bytes to a drawn block: decodeImage turns the bytes
 * into RGB samples with an optional alpha mask, fitImageSize scales pixel sizes into a box, and
 * the image block uses such a size to measure and draw itself. Test images are made in memory and
 * encoded as PNG, which is lossless, so exact sample values can be compared.
 */
#include "reports/layout/image_block.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/errors.h"
#include "recording_canvas.h"

namespace qr::layout {
namespace {

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

TEST(ImageDecodeTest, GivesRgbSamplesAndAnAlphaMask) {
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(QColor(255, 0, 0, 128));
    source.setPixelColor(3, 1, QColor(0, 0, 255, 255));
    const RasterImage image = decodeImage(png(source));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    // Three bytes a pixel, row after row, so pixel n starts at byte 3 * n. The mask has one byte a
    // pixel, so the last pixel is rgb 21 to 23 and alpha 7.
    ASSERT_EQ(image.rgb.size(), 4 * 2 * 3);
    ASSERT_EQ(image.alpha.size(), 4 * 2);
    EXPECT_EQ(quint8(image.rgb[0]), 255);
    EXPECT_EQ(quint8(image.rgb[2]), 0);
    EXPECT_EQ(quint8(image.alpha[0]), 128);
    // The last pixel: blue and opaque.
    EXPECT_EQ(quint8(image.rgb[7 * 3 + 2]), 255);
    EXPECT_EQ(quint8(image.alpha[7]), 255);
}

TEST(ImageDecodeTest, OpaqueImageHasNoMask) {
    QImage source(3, 3, QImage::Format_RGB32);
    source.fill(Qt::green);
    const RasterImage image = decodeImage(png(source));
    EXPECT_TRUE(image.alpha.isEmpty());
    // 3 * 3 * 3 = 27: rows are packed. A QImage would pad each 9-byte row to 12, giving 36.
    EXPECT_EQ(image.rgb.size(), 27);
}

TEST(ImageDecodeTest, BytesThatAreNotAnImageAreAnError) {
    // The third input is a real PNG cut off after 30 bytes, inside its header chunk: a correct
    // signature alone must not be enough.
    for (const QByteArray& bytes : {QByteArray("not an image at all"), QByteArray(),
                                    png(QImage(8, 8, QImage::Format_RGB32)).left(30)}) {
        try {
            decodeImage(bytes);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("not an image")) << e.message().toStdString();
        }
    }
}

TEST(ImageDecodeTest, LargeImagesAreScaledDownToTheLimit) {
    QImage source(4000, 1000, QImage::Format_RGB32);
    source.fill(Qt::white);
    // The limit is a box to fit in, not a size to stretch to: 640 / 4000 = 0.16 is the smaller
    // factor, and 1000 * 0.16 = 160.
    const RasterImage image = decodeImage(png(source), QSize(640, 320));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 160);
}

struct FitCase {
    QSize pixels;
    QSizeF expected;
};

TEST(ImageFitTest, KeepsProportionsWithin160By80) {
    // The smaller of the two factors wins: 400 by 100 allows 0.4 and 0.8, so it becomes 160 by 40.
    // A zero width gives an empty size instead of a division by zero.
    for (const FitCase& c : {FitCase{{40, 20}, {160, 80}},    // small: enlarged
                             FitCase{{400, 100}, {160, 40}},  // wider than 2:1
                             FitCase{{100, 400}, {20, 80}},   // tall
                             FitCase{{0, 10}, {0, 0}}}) {
        const QSizeF got = fitImageSize(c.pixels, 160, 80);
        EXPECT_DOUBLE_EQ(got.width(), c.expected.width()) << c.pixels.width();
        EXPECT_DOUBLE_EQ(got.height(), c.expected.height()) << c.pixels.width();
    }
}

TEST(ImageBlockTest, ScalesToTheRoomAndDrawsAtItsTopLeft) {
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    const BlockPtr block = image(png(source), 160, 80);
    EXPECT_DOUBLE_EQ(block->preferredWidth(), 160);
    EXPECT_DOUBLE_EQ(block->measure(500), 80);
    // The block is 160 by 80 at most. In 100 points the height follows the width: 80 * 100 / 160 =
    // 50.
    EXPECT_DOUBLE_EQ(block->measure(100), 50);  // a narrower room scales it further
    RecordingCanvas canvas;
    block->draw(canvas, QRectF(5, 6, 100, 50));
    const auto images = canvas.ops(CanvasOp::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, QRectF(5, 6, 100, 50));
}

}  // namespace
}  // namespace qr::layout
