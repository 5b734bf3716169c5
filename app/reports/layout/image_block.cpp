/*
 * Turns image file bytes into raw RGB and alpha samples and lays them out as a block that keeps
 * its proportions. image() caps the pixel count by the printed size, decodeImage() decodes, scales
 * and unpacks, and the block shares the result. Measuring and drawing both go through sizeAt(), so
 * the height reserved matches the height drawn when the width is the same.
 */
#include "reports/layout/image_block.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/errors.h"
#include "reports/layout/canvas.h"

namespace qr::layout {

namespace {

// Printed images get this many pixels per point at most (about 290 dpi).
constexpr double kPixelsPerPoint = 4;

// Ids start at 1, leaving 0 for a RasterImage that was never given one. The atomic counter keeps
// ids distinct when images are decoded on several threads.
std::uint64_t nextImageId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace

RasterImage decodeImage(const QByteArray& bytes, QSize maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A logo has no use for more pixels than this; a bigger one would take gigabytes to decode.
    constexpr qint64 kMaxPixels = 50'000'000;
    // The size comes from the header, before any pixels are decoded; a format that does not report
    // it skips this check. The product is taken in 64 bits because 50,000 × 50,000 would overflow
    // an int.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        throw Error({}, QStringLiteral("the image is too large (%1 × %2 pixels); use one of at "
                                       "most 50 million pixels")
                            .arg(size.width())
                            .arg(size.height()));
    }
    QImage decoded;
    if (bytes.isEmpty() || !reader.read(&decoded) || decoded.isNull()) {
        throw Error({}, QStringLiteral("the image data (%1 bytes) is not an image that can be "
                                       "read (%2); use a PNG or JPEG file")
                            .arg(bytes.size())
                            .arg(reader.errorString()));
    }
    // A default QSize is invalid and means no cap. With a cap of 640 × 240, a 4000 × 1000 image
    // becomes 640 × 160; smaller images are left as they are.
    if (maxPixels.isValid() &&
        (decoded.width() > maxPixels.width() || decoded.height() > maxPixels.height())) {
        decoded = decoded.scaled(maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Asked before the conversion, since RGBA8888 has an alpha channel whatever the source had.
    const bool hasAlpha = decoded.hasAlphaChannel();
    const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
    RasterImage out;
    out.width = rgba.width();
    out.height = rgba.height();
    out.id = nextImageId();
    out.rgb.resize(qsizetype(out.width) * out.height * 3);
    if (hasAlpha) out.alpha.resize(qsizetype(out.width) * out.height);
    char* rgb = out.rgb.data();
    char* alpha = out.alpha.data();
    for (int y = 0; y < out.height; ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < out.width; ++x, line += 4) {
            *rgb++ = static_cast<char>(line[0]);
            *rgb++ = static_cast<char>(line[1]);
            *rgb++ = static_cast<char>(line[2]);
            if (hasAlpha) *alpha++ = static_cast<char>(line[3]);
        }
    }
    return out;
}

// The tighter side sets the scale: 200 × 100 pixels in a 160 × 160 box gives min(0.8, 1.6) = 0.8,
// so 160 × 80. An empty image or box gives 0 × 0, which draw() skips.
QSizeF fitImageSize(QSize pixels, double maxWidth, double maxHeight) {
    if (pixels.isEmpty() || maxWidth <= 0 || maxHeight <= 0) return QSizeF(0, 0);
    const double scale = std::min(maxWidth / pixels.width(), maxHeight / double(pixels.height()));
    return QSizeF(pixels.width() * scale, pixels.height() * scale);
}

ImageBlock::ImageBlock(std::shared_ptr<const RasterImage> image, double maxWidth, double maxHeight)
    : _image(std::move(image)), _maxWidth(maxWidth), _maxHeight(maxHeight) {}

QSizeF ImageBlock::sizeAt(double width) const {
    return fitImageSize(QSize(_image->width, _image->height), std::min(_maxWidth, width),
                        _maxHeight);
}

double ImageBlock::measure(double width) const {
    return sizeAt(width).height();
}

double ImageBlock::preferredWidth() const {
    return sizeAt(_maxWidth).width();
}

// The image sits at the top left of the rectangle, and the rectangle's height is not used.
void ImageBlock::draw(Canvas& canvas, const QRectF& rect) const {
    const QSizeF size = sizeAt(rect.width());
    if (size.isEmpty()) return;
    canvas.drawImage(QRectF(rect.topLeft(), size), *_image);
}

BlockPtr image(const QByteArray& bytes, double maxWidth, double maxHeight) {
    // A box 160 points wide allows 640 pixels; rounding up keeps a fractional size from losing a
    // pixel.
    const QSize cap(int(std::ceil(maxWidth * kPixelsPerPoint)),
                    int(std::ceil(maxHeight * kPixelsPerPoint)));
    auto decoded = std::make_shared<RasterImage>(decodeImage(bytes, cap));
    return std::make_shared<ImageBlock>(std::move(decoded), maxWidth, maxHeight);
}

}  // namespace qr::layout
