#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <cstdint>

#include "reports/layout/block.h"

namespace qr::layout {

/// A decoded image as the PDF takes it: 8-bit RGB samples, and 8-bit alpha samples when the
/// image has transparency. Qt decodes, so a damaged logo file is rejected by Qt with an error
/// instead of reaching the PDF library's own decoders.
struct RasterImage {
    int width = 0;
    int height = 0;
    QByteArray rgb;    // width * height * 3 bytes, rows top to bottom
    QByteArray alpha;  // width * height bytes, or empty when the image is opaque
    /// Tells images apart for the PDF writer, which stores each image once per document.
    std::uint64_t id = 0;
};

/// Decodes image file bytes (PNG, JPEG, or any format Qt reads). Images larger than
/// `maxPixels` are scaled down first, since a logo printed 160 points wide gains nothing
/// from a 4000-pixel original. Throws qr::Error when the bytes are not a readable image.
RasterImage decodeImage(const QByteArray& bytes, QSize maxPixels = {});

/// The largest size with the image's proportions that fits `maxWidth` x `maxHeight`; a small
/// image is enlarged.
QSizeF fitImageSize(QSize pixels, double maxWidth, double maxHeight);

/// An image scaled to fit a maximum size with its proportions kept; narrower rooms scale it
/// down further. It never splits.
class ImageBlock final : public Block {
public:
    ImageBlock(std::shared_ptr<const RasterImage> image, double maxWidth, double maxHeight);

    double measure(double width) const override;
    double preferredWidth() const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "image"; }

    /// The size the image is drawn at in a given width.
    QSizeF sizeAt(double width) const;

private:
    std::shared_ptr<const RasterImage> _image;
    double _maxWidth;
    double _maxHeight;
};

/// Decodes `bytes` and makes an image block; throws qr::Error for bytes that are not an image.
BlockPtr image(const QByteArray& bytes, double maxWidth, double maxHeight);

}  // namespace qr::layout
