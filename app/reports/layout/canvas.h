#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringView>
#include <optional>

#include "reports/layout/style.h"

namespace qr::layout {

struct RasterImage;

/// Where blocks paint. Coordinates are points from the top-left corner of the page, y going
/// down, so layout code never deals with PDF's bottom-up axis. A PDF back end and a
/// recording back end for tests implement it.
class Canvas {
public:
    virtual ~Canvas() = default;

    /// Starts a new page of the given size; every drawing call goes to the current page.
    virtual void beginPage(QSizeF size) = 0;
    /// Finishes the current page.
    virtual void endPage() = 0;

    /// One run of text in one font and colour, starting at `baselineStart` (left end of the
    /// baseline). The text is unbroken: layout has already cut it into lines.
    virtual void drawText(QPointF baselineStart, QStringView text, const Font& font, Rgb color) = 0;
    /// A filled rectangle without outline (table row fills, backgrounds).
    virtual void fillRect(const QRectF& rect, Rgb color) = 0;
    /// A rectangle outline; the stroke is centred on the rectangle's edges.
    virtual void strokeRect(const QRectF& rect, const Stroke& stroke) = 0;
    /// A rectangle with rounded corners, filled, outlined or both.
    virtual void drawRoundedRect(const QRectF& rect, double radius, std::optional<Rgb> fill,
                                 std::optional<Stroke> stroke) = 0;
    /// A straight line.
    virtual void drawLine(QPointF from, QPointF to, const Stroke& stroke) = 0;
    /// A decoded image stretched to `rect` (layout has already kept its proportions).
    virtual void drawImage(const QRectF& rect, const RasterImage& image) = 0;
};

}  // namespace qr::layout
