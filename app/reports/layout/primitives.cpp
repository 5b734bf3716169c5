/*
 * Implements the blocks for empty vertical space and for horizontal rules.
 */
#include "reports/layout/primitives.h"

#include <algorithm>

#include "reports/layout/canvas.h"

namespace qr::layout {

// The null tail drops the rest: a gap of 20 with 8 left becomes 8.
std::optional<SplitResult> GapBlock::split(double, double height) const {
    return SplitResult{std::make_shared<GapBlock>(std::clamp(height, 0.0, _height)), nullptr};
}

double RuleBlock::measure(double) const {
    return std::max(_band, _stroke.width);
}

void RuleBlock::draw(Canvas& canvas, const QRectF& rect) const {
    // Centred in the measured band, not in the height of `rect`: a 16-point band at top 100 puts
    // the line at 108.
    const double y = rect.top() + measure(rect.width()) / 2;
    canvas.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y), _stroke);
}

BlockPtr gap(double height) {
    return std::make_shared<GapBlock>(height);
}

BlockPtr rule(Stroke stroke, double bandHeight) {
    return std::make_shared<RuleBlock>(stroke, bandHeight);
}

}  // namespace qr::layout
