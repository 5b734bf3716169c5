#pragma once

#include <optional>

#include "reports/layout/block.h"
#include "reports/layout/style.h"

namespace qr::layout {

/// How a box looks and sizes itself.
struct BoxOptions {
    std::optional<double> width;   // fixed width; otherwise the width offered
    std::optional<double> height;  // fixed height; otherwise the child's height plus padding
    Insets padding;
    std::optional<Rgb> fill;
    std::optional<Stroke> border;  // drawn inside the box's edge
    double radius = 0;             // rounded corners when above 0
    /// Unset: the child gets the full inner width. Set: the child gets its preferred width
    /// and sits at this side (an image or a short label in a wider box).
    std::optional<HAlign> childAlign;
    /// Where the child sits when the box is taller than it (a fixed height or a row
    /// stretching the box).
    VAlign childVAlign = VAlign::Top;
};

/// A child in a frame: fixed sizes, padding, fill, border and rounded corners. A box moves
/// whole to the next page.
class BoxBlock final : public Block {
public:
    BoxBlock(BlockPtr child, BoxOptions options);

    double measure(double width) const override;
    double preferredWidth() const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return "box"; }
    QString describeOverflow(double width, double height) const override;

private:
    double outerWidth(double offered) const;
    double childWidth(double innerWidth) const;

    BlockPtr _child;
    BoxOptions _options;
};

/// Places a narrower child at the left, centre or right of the width offered, e.g. a
/// 300-point table centred in the content width. Splits when its child splits.
class AlignBlock final : public Block {
public:
    AlignBlock(BlockPtr child, HAlign align, std::optional<double> childWidth);

    double measure(double width) const override;
    double preferredWidth() const override;
    std::optional<SplitResult> split(double width, double height) const override;
    void draw(Canvas& canvas, const QRectF& rect) const override;
    const char* kind() const override { return _child->kind(); }
    QString describe() const override { return _child->describe(); }
    QString describeOverflow(double width, double height) const override;

private:
    double childWidth(double offered) const;

    BlockPtr _child;
    HAlign _align;
    std::optional<double> _childWidth;
};

/// A framed child; `child` may be null for an empty box of a given size.
BlockPtr box(BlockPtr child, BoxOptions options);
/// A child at its preferred width (or `childWidth`) placed across the width.
BlockPtr align(BlockPtr child, HAlign align, std::optional<double> childWidth = std::nullopt);

}  // namespace qr::layout
